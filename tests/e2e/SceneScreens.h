// What the scene's play-through knows of the find-the-objects scene's screens beyond the room:
// the parts each search asks for, the hint dial, the collection panel, the quiz's answers and the
// match-three board that follows the scene, each told apart in a screenshot of the window.
#pragma once

#include <string>
#include <vector>

#include "ChapterDescription.h"
#include "WindowImage.h"

// The toolbar's height while it shows pictures (TOOLBAR_HEIGHT_IMAGES_AND_TEXTS_SIZE).
constexpr int kPictureToolbarHeight = 90;
// The hint dial on the menubar strip (TIMER_POS_X, TIMER_POS_Y, TIMER_WIDTH), virtual units.
constexpr int kDialX = 30;
constexpr int kDialY = 736;
constexpr int kDialWidth = 64;
// How far the hint's halo reaches about the hinted part (HINT_WIDTH 256, its ring at about three
// quarters of its half), room units.
constexpr float kHintRingReach = 110;
// The menubar's pause button (PAUSE_BUTTON_POS_X, _Y and BUTTON_WIDTH), virtual units.
constexpr int kPauseX = 30;
constexpr int kPauseY = 645;
constexpr int kButtonWidth = 64;
// The menubar's zoom button (ZOOM_BUTTON_POS_X, ZOOM_BUTTON_POS_Y), virtual units, and the
// room's highest zoom (CAMERA MAX_ZOOM_REF_RATIO), window pixels a room unit.
constexpr int kZoomX = 30;
constexpr int kZoomY = 554;
constexpr float kMaxZoom = 2.0f;
// The collection panel's tab while the panel is closed (models/tooltip_0.txt, about the layers of
// raw/tooltip_0.txt) and how far the panel slides out (the menubar's width and the tooltip's
// slide), virtual units.
constexpr int kTabX0 = 64, kTabY0 = 224, kTabX1 = 96, kTabY1 = 288;
constexpr int kPanelY0 = 160, kPanelY1 = 352;
constexpr int kPanelSlide = 64 + 16;

// The kind of part a search mode asks for when its line lists none (XO, MU, CO, BO).
const char* KindOfSearch(int mode);
// The layers a search asks for: its own list, else every part of its mode's kind.
std::vector<int> SearchLayers(const SceneDescription& scene, size_t search);

// Where a part of the room shows above a toolbar of that height: the room at the zoom that
// covers the screen beside the menu bar and above the bar, its lower edge on the bar's top.
PixelBox RoomBoxAbove(const ScenePart& part, int toolbarHeight, int width, int height);

// Where a part of the room shows once the zoom button has zoomed the fitted view of the list by
// name (the text bar) to the highest zoom about the window's middle, in a window of that size.
PixelBox ZoomedRoomBox(const ScenePart& part, int width, int height);
// The box lies in the room's part of the window, right of the menu bar and above the text bar.
bool InZoomedView(const PixelBox& box, int width, int height);
// The menubar's zoom button.
PixelBox ZoomButton(int width, int height);

// The game strings of the quiz's answers of a level description, in their order; empty when the
// level has no quiz.
std::vector<int> QuizAnswerTexts(const std::string& path);
// A game string of a strings file of the chapter ("<id> = <text>" lines); empty when it has none.
std::string GameString(const std::string& path, int id);
// The answers' order by their texts' length in letters, shortest first: the order of their widths
// on screen.
std::vector<size_t> ByLength(const std::vector<std::string>& texts);
std::vector<size_t> ByWidth(const std::vector<PixelBox>& boxes);

// The menubar's pause button (PAUSE_BUTTON_POS_X, PAUSE_BUTTON_POS_Y, BUTTON_WIDTH).
PixelBox PauseButton(int width, int height);
// The pause menu: resume, help, options and main menu as the main menu's column of lit buttons,
// over black where the main menu shows its scene.
bool ShowsPauseMenu(const WindowImage& image);

// The options of the pause menu: the three slider rows over the full screen button.
bool ShowsPlayOptions(const WindowImage& image);

// A rectangle of the virtual screen in the window's pixels.
PixelBox VirtualBox(int x0, int y0, int x1, int y1, int width, int height);

// The hint dial is full: its ring burns gold all round (a charging ring is blue, and dark where it
// has not filled).
bool HintDialFull(const WindowImage& image);
PixelBox HintDial(int width, int height);

// The collection panel's tab, closed or slid out.
PixelBox PanelTab(bool open, int width, int height);

// The quiz over the darkened scene: the question at the top, the answers below it, each the box
// of its text's ink, in reading order. Empty when the screen is no quiz.
std::vector<PixelBox> QuizAnswers(const WindowImage& image);

// The match-three board of level 1 shows: its cells, read by colour, hold several kinds.
bool ShowsBoard(const WindowImage& image, const BoardDescription& board, std::vector<int>* kinds);
PixelBox BoardBox(const BoardDescription& board, int width, int height);
