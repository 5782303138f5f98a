// What the mini-games' play-through reads of a mini-game's level description (demo/raw): its
// lines as their first word and "key=value" words, the layers' boxes and places, in the level's
// own units.
#pragma once

#include <map>
#include <string>
#include <vector>

struct DescriptionLine {
  std::string word;                          // layer, match3, slidingblock...
  std::map<std::string, std::string> keys;   // its key=value words
  // The numbers of a key's comma-separated value ("4,2" -> 4, 2); empty when the key is absent.
  std::vector<float> Numbers(const std::string& key) const;
};

struct MiniGameDescription {
  std::vector<DescriptionLine> lines;  // in the file's order, comments dropped
  // The lines of that first word, in order.
  std::vector<const DescriptionLine*> All(const std::string& word) const;
  // The first line of that word; null when there is none.
  const DescriptionLine* First(const std::string& word) const;
  // The layers' boxes (x0, y0, x1, y1; empty for a layer without one).
  std::vector<std::vector<float>> LayerBoxes() const;
};

// Reads a level description; false with the reason when it cannot be read or holds no layer.
bool ReadMiniGameDescription(const std::string& path, MiniGameDescription* level, std::string* why);
