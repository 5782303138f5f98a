/*
 * Turns a level's text into lines whose values stay raw strings; numbers are parsed only when a
 * caller asks for a key. Lookups scan the lines in order and hand out pointers into them, valid
 * only while the description lives and its lines stay unchanged.
 */
#include "MiniGamesDescription.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

std::vector<float> DescriptionLine::Numbers(const std::string& key) const {
  std::vector<float> out;
  const auto found = keys.find(key);
  if (found == keys.end()) return out;
  std::istringstream in(found->second);
  std::string item;
  // The sliding blocks' cell lists separate their pairs with ';'.
  while (std::getline(in, item, ',')) {
    // Pairs come out flat: "0,0;1,0" splits at commas into "0", "0;1" and "0", giving 0, 0, 1, 0.
    const size_t semicolon = item.find(';');
    if (semicolon == std::string::npos) {
      out.push_back(std::strtof(item.c_str(), nullptr));
    } else {
      out.push_back(std::strtof(item.substr(0, semicolon).c_str(), nullptr));
      out.push_back(std::strtof(item.substr(semicolon + 1).c_str(), nullptr));
    }
  }
  return out;
}

std::vector<const DescriptionLine*> MiniGameDescription::All(const std::string& word) const {
  std::vector<const DescriptionLine*> out;
  for (const DescriptionLine& line : lines)
    if (line.word == word) out.push_back(&line);
  return out;
}

const DescriptionLine* MiniGameDescription::First(const std::string& word) const {
  for (const DescriptionLine& line : lines)
    if (line.word == word) return &line;
  return nullptr;
}

std::vector<std::vector<float>> MiniGameDescription::LayerBoxes() const {
  std::vector<std::vector<float>> boxes;
  // A layer without a box still adds an empty entry, so indices here match the layers' own order.
  for (const DescriptionLine* layer : All("layer")) boxes.push_back(layer->Numbers("box"));
  return boxes;
}

bool ReadMiniGameDescription(const std::string& path, MiniGameDescription* level, std::string* why) {
  std::ifstream in(path);
  if (!in) {
    *why = "cannot read " + path;
    return false;
  }
  *level = MiniGameDescription();
  std::string text;
  while (std::getline(in, text)) {
    // Without a '#', find returns npos and substr keeps the whole line.
    std::istringstream words(text.substr(0, text.find('#')));
    DescriptionLine line;
    if (!(words >> line.word)) continue;
    std::string word;
    while (words >> word) {
      const size_t equal = word.find('=');
      // Splits at the first '='; a repeated key keeps its last value.
      if (equal != std::string::npos) line.keys[word.substr(0, equal)] = word.substr(equal + 1);
    }
    level->lines.push_back(line);
  }
  // On this failure level still holds the lines read.
  if (!level->First("layer")) {
    *why = path + " holds no layer";
    return false;
  }
  return true;
}
