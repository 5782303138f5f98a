/*
 * Reads level texts line by line, choosing what to do by a line's first word and taking values by
 * key. Keys and Numbers do the splitting for both readers. The order of lines matters: a mode line
 * without parts finds only the layers above it, and a match3 line only the boxes above it.
 * ReadSceneDescription first gathers the pick positions, and ReadPickBoxes then moves them to the
 * middles of the collision model's boxes, so it must run last and once per scene.
 */
#include "ChapterDescription.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// The "key=value" words of a line after its first word.
std::map<std::string, std::string> Keys(const std::string& line, std::string* first) {
  std::map<std::string, std::string> keys;
  std::istringstream words(line.substr(0, line.find('#')));
  // A blank or comment-only line leaves the caller's fresh string empty, which matches no branch
  // in the readers.
  words >> *first;
  std::string word;
  while (words >> word) {
    const size_t equal = word.find('=');
    if (equal != std::string::npos) keys[word.substr(0, equal)] = word.substr(equal + 1);
  }
  return keys;
}

std::vector<float> Numbers(const std::string& text) {
  std::vector<float> out;
  // strtof gives 0 for an item that is not a number, so such an item still holds its place in the
  // list.
  std::istringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) out.push_back(std::strtof(item.c_str(), nullptr));
  return out;
}

// The kind of part each search mode asks for when its line lists none.
std::string KindOfMode(int mode) {
  // An empty result, as for mode 2, means that no parts are filled in for the search.
  switch (mode) {
    case 0: return "XO";
    case 1: return "MU";
    case 3: return "BO";
    default: return "";
  }
}

// The pick boxes of the collision model beside the level ("layer <name> <x> <y> <w> <h> list",
// one a layer in the level's order, about its pick position), when there is one.
void ReadPickBoxes(const std::string& levelPath, SceneDescription* scene) {
  // For example, level_0.txt is paired with level_0.col.txt.
  const size_t dot = levelPath.rfind(".txt");
  if (dot == std::string::npos) return;
  std::ifstream in(levelPath.substr(0, dot) + ".col.txt");
  std::string line;
  size_t layer = 0;
  // Boxes and layers are paired by position alone; the name is read only to step over it.
  while (in && std::getline(in, line) && layer < scene->layers.size()) {
    std::istringstream words(line.substr(0, line.find('#')));
    std::string verb, name;
    float x = 0, y = 0, w = 0, h = 0;
    if (!(words >> verb) || verb != "layer" || !(words >> name >> x >> y >> w >> h)) continue;
    ScenePart& part = scene->layers[layer++];
    // The box is given by its corner relative to the pick position: a position of 100 with x = -20
    // and w = 60 gives a middle of 100 - 20 + 30 = 110 and a half width of 30.
    part.x += x + w / 2;
    part.y += y + h / 2;
    part.halfWidth = w / 2;
    part.halfHeight = h / 2;
  }
}

}  // namespace

bool ReadSceneDescription(const std::string& path, SceneDescription* scene, std::string* why) {
  std::ifstream in(path);
  if (!in) {
    *why = "cannot read " + path;
    return false;
  }
  *scene = SceneDescription();
  std::string line;
  while (std::getline(in, line)) {
    std::string first;
    auto keys = Keys(line, &first);
    if (first == "layer") {
      ScenePart part;
      part.layer = int(scene->layers.size());
      part.kind = keys["kind"];
      part.id = std::atoi(keys["id"].c_str());
      // A pick position wins over the draw position. With neither key, the lookup yields an empty
      // string, the list is empty and the part stays at 0, 0.
      auto pick = Numbers(keys.count("pick") ? keys["pick"] : keys["draw"]);
      if (pick.size() >= 2) part.x = pick[0], part.y = pick[1];
      scene->layers.push_back(part);
    } else if (first == "mode") {
      SceneSearch search;
      // The mode number is a bare word without '=', which Keys drops, so the line is split again
      // here.
      std::istringstream words(line);
      std::string word;
      words >> word >> search.mode;
      if (keys.count("parts")) {
        for (float layer : Numbers(keys["parts"])) search.layers.push_back(int(layer));
      } else {
        for (const ScenePart& p : scene->layers)
          if (!KindOfMode(search.mode).empty() && p.kind == KindOfMode(search.mode)) search.layers.push_back(p.layer);
      }
      scene->searches.push_back(search);
    } else if (first == "answer") {
      // Taken before the count goes up, which makes it 0-based: "right" on the third answer line
      // gives 2.
      if (keys.count("right")) scene->rightAnswer = scene->answers;
      ++scene->answers;
    }
  }
  // Only the first search has to have parts. By now *scene has been overwritten, even when this
  // returns false.
  if (scene->searches.empty() || scene->searches[0].layers.empty()) {
    *why = path + " names no search with parts";
    return false;
  }
  ReadPickBoxes(path, scene);
  return true;
}

bool ReadBoardDescription(const std::string& path, BoardDescription* board, std::string* why) {
  std::ifstream in(path);
  if (!in) {
    *why = "cannot read " + path;
    return false;
  }
  *board = BoardDescription();
  std::vector<std::vector<float>> boxes;
  std::string line;
  while (std::getline(in, line)) {
    std::string first;
    auto keys = Keys(line, &first);
    if (first == "layers") {
      board->pictureWidth = std::strtof(keys["width"].c_str(), nullptr);
      board->pictureHeight = std::strtof(keys["height"].c_str(), nullptr);
    } else if (first == "layer" && keys.count("box")) {
      boxes.push_back(Numbers(keys["box"]));
    } else if (first == "match3") {
      const int layer = std::atoi(keys["board"].c_str());
      // A bad index or an incomplete box is passed over here; if no other match3 line sets the
      // box, its zero width fails the final check.
      if (layer >= 0 && layer < int(boxes.size()) && boxes[size_t(layer)].size() == 4) {
        board->boxX0 = boxes[size_t(layer)][0], board->boxY0 = boxes[size_t(layer)][1];
        board->boxX1 = boxes[size_t(layer)][2], board->boxY1 = boxes[size_t(layer)][3];
      }
    } else if (first == "match3param") {
      auto size = Numbers(keys["size"]);
      if (size.size() == 2) board->columns = int(size[0]), board->rows = int(size[1]);
    }
  }
  // Missing keys read as 0 and missing lines leave the defaults of 0, so this one test catches
  // both.
  if (board->pictureWidth <= 0 || board->columns <= 0 || board->rows <= 0 || board->boxX1 <= board->boxX0) {
    *why = path + " gives no board";
    return false;
  }
  return true;
}
