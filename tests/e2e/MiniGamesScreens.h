// How the mini-games' play-through tells the screens after the scene apart: the quiz, the
// mini-games' boards and buttons, the solved dialog, the outro and the credits.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "PlayScreens.h"

// Pure plain colours of the developer marks: the quiz's right answer green, the wrong ones red.
bool PlainGreen(uint32_t p);
bool PlainRed(uint32_t p);

// A quiz answer drawn in the colour the test picks, among the answers' slots (below the question,
// above the lower fifth).
bool QuizAnswer(const WindowImage& image, const std::function<bool(uint32_t)>& pick, PixelBox* box);

// A mini-game's SOLVE or SKIP button shows its charged face, in colour, where the charging one is
// grey.
bool ChargedFace(const WindowImage& image, const PixelBox& button);

// The yellow heart of the shooting gallery's bullseye.
bool BullseyeCentre(uint32_t p);

// The buttons of a dialog over a backdrop that touches them (the outro scene's manor): the faces
// of its framed lines, top to bottom.
std::vector<PixelBox> MenuButtons(const WindowImage& image);
bool ShowsMenuButtons(const WindowImage& image);

// A question over the menu scene: the question's wide rectangle over its two answers, one width.
bool ShowsQuestionButtons(const WindowImage& image);

// The credits page: its text scrolls over the dialog's plain background, right of the column of
// its makers' round logos.
PixelBox CreditsLogos(int width, int height);
PixelBox CreditsText(int width, int height);
bool ShowsCredits(const WindowImage& image);

// The lines of white letters a button's label has inside the box: a profile's name over its play
// time, or a single line.
int LabelLines(const WindowImage& image, const PixelBox& box);
