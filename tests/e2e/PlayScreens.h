// What the play-throughs know of the chapter's screens: the demo's sizes, settings and sound
// levels, and how each screen of the game is told apart in a screenshot of its window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "ChapterDescription.h"
#include "WindowImage.h"

// LIGHT COLOR_CLEAR_R, _G, _B of the demo settings: where nothing is drawn (the credits' and the
// legal page's ground).
constexpr uint32_t kClearColour = 0x141828;
// Generous bounds: a sanitized build on a software renderer is slow on a busy machine.
constexpr int kScreenMs = 60000;
constexpr int kEndMs = 30000;
// Sound levels (root mean square of 16-bit samples): music and clicks are far above the first,
// a muted mix is exactly 0.
constexpr double kHeard = 300;
constexpr double kSilent = 20;
constexpr int kOptionsFileSize = 326;
// The room of the chapter's scene, in its own units, and the size taken for a part whose level
// gives it no pick box; its camera starts at the fitted zoom.
constexpr int kRoomWidth = 1024;
constexpr int kRoomHeight = 768;
constexpr float kPartSize = 64;
// The virtual screen and, in it, the demo settings' menu bar (MENUBAR_TEXTURE_FILE_NAME's width)
// and text toolbar (TOOLBAR_HEIGHT_SIMPLE_TEXTS_SIZE).
constexpr int kVirtualWidth = 1024;
constexpr int kVirtualHeight = 768;
constexpr int kMenubarWidth = 64;
constexpr int kToolbarHeight = 45;
// ABUSE_OVER_CLICK of the demo settings (2 unless given): misses in a row that are punished.
constexpr int kOverClicks = 2;
// A page the test's Return did not turn shows the same after this long.
constexpr int kPageMs = 5000;
constexpr int kMostTextPages = 20;

// The options' language and credits buttons, among its panels.
constexpr size_t kLanguageButton = 4;
constexpr size_t kCreditsButton = 5;

bool Near(uint32_t a, uint32_t b, int tolerance = 6);

// The dialog's items are all wider than high; the moon of the menu scene is not one.
std::vector<Panel> PanelsOf(const WindowImage& image);

bool Lit(const Panel& p);

bool OneColumn(const std::vector<Panel>& panels);

// A picture of the intro: the middle is neither the background nor black.
bool ShowsPicture(const WindowImage& image);

// Play first, options next to last, quit last (extras between them where the chapter has them):
// lit panels of one width in a column.
bool ShowsMainMenu(const WindowImage& image);

// The main menu's buttons among its panels.
const Panel& PlayButton(const std::vector<Panel>& menu);
const Panel& OptionsButton(const std::vector<Panel>& menu);
const Panel& QuitButton(const std::vector<Panel>& menu);

// Three slider rows (music, sounds, brightness), wider than the buttons below them: full screen,
// language, credits and, where the chapter offers them, the legal notices.
bool ShowsOptions(const WindowImage& image);

// One row of two panels: the current language lit, the other dimmed.
bool ShowsLanguages(const WindowImage& image);

// The question over two answers in a column, the question wider.
bool ShowsQuestion(const WindowImage& image);

// The label over the entry line, both of one width.
bool ShowsNameEntry(const WindowImage& image);

// The bounding box of the pixels of the area the test picks; false when fewer than `least`.
bool ColourBox(const WindowImage& image, const PixelBox& area, const std::function<bool(uint32_t)>& pick,
               PixelBox* box, int least = 20);

// The round navigation button in the lower-right corner: the red close or the green next.
bool NavigationButton(const WindowImage& image, PixelBox* box);

// The round button of a text or tutorial page in the lower-right corner: the green next arrow or,
// on a last page, the red close; a page's own colour may fill the corner around it.
bool PageButton(const WindowImage& image, PixelBox* box);

// A tutorial page: its red close button stands left of the corner (where the next arrow is).
bool TutorialPage(const WindowImage& image);

// The over-click rule's red screen: the room tinted red around the dark plate of the penalty's
// sign, over most of the window.
bool ShowsPenalty(const WindowImage& image);

// Where a part of the room shows in a window of that size: the room is drawn at the zoom that
// fits it beside the menu bar and above the toolbar, from the menu bar's edge and the top, in the
// virtual screen the window scales. Its box is the part's quad, a little inside.
PixelBox RoomBox(const ScenePart& part, int width, int height);
// Half the size of the box a part is clicked and watched in, in room units: its pick box a little
// inside, or a part of kPartSize without one.
void PartHalfBox(const ScenePart& part, float* halfWidth, float* halfHeight);

// The lit room of the scene: its picture fills the window, far brighter than the dark pages of
// texts and loading.
bool ShowsRoom(const WindowImage& image);

// The dialog's panels as bright as those of the reference, one for one: no loading screen or fade
// dims them (a language's loading can hold a dimmed frame still for a while).
bool AsLitAs(const WindowImage& image, const WindowImage& reference);

// The stretch of a slider row its ticks take: the gold of the row's right half, lit or dimmed.
bool SliderTicks(const WindowImage& image, const Panel& row, int* first, int* last);

// The slider of the row at its lowest value: its ticks dimmed but for the first one (the lit gold
// is about twice as bright as the dimmed).
bool SliderAtLowest(const WindowImage& image, const Panel& row);

// The dialog shows the same items in both pictures: same panels, same texts and slider ticks (the
// menu scene behind them may have moved).
// The menu scenes behind a dialog move their camera, and a lit part of the backdrop (the moon,
// round where the dialog's items are wide) can pass for a panel or touch one: the dialog is the
// wide panels of the picture b, each unchanged in a inside its frame. The first `skip` of them
// are not compared (a row the run has changed since b).
bool SameDialog(const WindowImage& a, const WindowImage& b, size_t skip = 0);
