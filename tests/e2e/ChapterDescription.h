// What the play-through reads of the demo chapter's own level descriptions (demo/levels,
// demo/raw): where each part of a find-the-objects room lies and the box a click takes it in (its
// collision model beside the level, "<level>.col.txt"), which parts each search asks for, and the
// board of a match-three level, all in the level's own units.
#pragma once

#include <string>
#include <vector>

struct ScenePart {
  int layer = 0;         // its index among the level's layers
  std::string kind;      // BG, XO, MU, BO...
  int id = 0;            // the game string of its name
  float x = 0, y = 0;    // the middle of its pick box in the room (its pick position without one)
  // Half the size of its pick box (the level's collision model), 0 when the level has none.
  float halfWidth = 0, halfHeight = 0;
};

struct SceneSearch {
  int mode = 0;
  std::vector<int> layers;  // the parts it asks for, by layer index
};

struct SceneDescription {
  std::vector<ScenePart> layers;
  std::vector<SceneSearch> searches;  // in the order they are played
  int rightAnswer = -1;               // the quiz's right answer, 0-based; -1 without a quiz
  int answers = 0;
};

struct BoardDescription {
  float pictureWidth = 0, pictureHeight = 0;
  float boxX0 = 0, boxY0 = 0, boxX1 = 0, boxY1 = 0;  // the board in the picture
  int columns = 0, rows = 0;
};

// Reads a find-the-objects level description and, when there is one beside it, its collision
// model; false with the reason when it cannot be read or names no part.
bool ReadSceneDescription(const std::string& path, SceneDescription* scene, std::string* why);
// Reads a match-three level description; false with the reason.
bool ReadBoardDescription(const std::string& path, BoardDescription* board, std::string* why);
