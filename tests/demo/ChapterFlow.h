// The demo chapter played through by the game's own frames, as a player plays it: the intro, the
// main menu, a new story, every page of every text read to its end, each search and mini-game
// passed by the game's skip command, a pause and an over-click penalty in the room, the quiz
// answered wrong then right, the end of the story and the main menu after it, then the credits
// and the legal page. Each screen the game holds still on (no state pending, no cross-fade, no
// page typing) is handed to the visitor once, in the order a player sees them.
#pragma once

#include <functional>
#include <string>

#include "ChapterWorld.h"

struct FlowScreen {
  std::string name;  // "012_level0_text": the order, the level, what it shows; also its picture's name
  ScreenState state = ScreenState::kDeveloperReload;  // the world's screen state
  INT level = -1;    // the current level, -1 before the story
  INT mode = -1;     // the level's mode in level play
  // One more frame of it, drawn only, between the renderer's BeginScene and EndScene.
  std::function<void()> draw;
};

// Plays the chapter on the world as it loaded (the language it is in); a flow that stops moving
// fails the test with the screen it stopped on.
void PlayChapter(ChapterWorld& chapter, const std::function<void(const FlowScreen&)>& visit);
