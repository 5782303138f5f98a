// The screens of the demo chapter, as the construction file and the world's parts list them: each
// made ready as the game makes it ready before showing it, handed to the visitor, then put back.
// The menu scenes, every page of the dialog box, the tooltip panels (unlocked and shown full: every
// item they list collected first) and the levels.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ChapterWorld.h"

class ScreenLayeredBase;

struct ChapterScreen {
  std::string name;  // "level_0", "tooltip_1", "menu_0" ...: also its picture's name
  // Its layers, when it is a layered screen (the first one is its background).
  ScreenLayeredBase* layers = nullptr;
  // One frame of it, updated then drawn, between the renderer's BeginScene and EndScene.
  std::function<void()> draw;
  // The string indices its data names for the popups (a panel's item and completion texts).
  std::vector<DWORD> texts;
};

// Visits every screen of the chapter in order; a screen that cannot be made ready fails the test
// (with its name) and is left out.
void WalkChapter(ChapterWorld& chapter, const std::function<void(const ChapterScreen&)>& visit);
