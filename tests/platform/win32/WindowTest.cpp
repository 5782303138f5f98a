// Real windows on SDL's offscreen driver: geometry, showing, SDL events through the queue, the
// user's resize, the cursor and the display modes.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

#include "RecordingWindow.h"
#include "SdlEvents.h"
#include "win32/Win32.h"
#include "win32/Win32PictureFit.h"
#include "win32/Win32Sdl.h"
#include "Win32TestDoubles.h"

namespace {

const DWORD kFixed = 0x06CA0000;      // caption, system menu, minimise box, clipping
const DWORD kResizable = 0x06CF0000;  // the overlapped window with clipping
// Has WS_VISIBLE and no caption: a window of this style shows as soon as it is made and can become
// full screen.
const DWORD kFullScreen = 0x96080000;

// windows_ is built before SetUp and destroyed after TearDown, so the class is registered for the
// whole test, and the windows go only once keys and display mode are back to normal.
class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(windows_.atom(), 0);
    // Discards what an earlier test left in the queue without delivering it. The log is cleared
    // after this, because reading the queue can itself send messages to a procedure.
    DrainMessages(false);
    SeenMessages().clear();
  }
  void TearDown() override {
    // Keys and display mode are shared by all tests, so they are reset here even when a test
    // stopped early at an ASSERT.
    Win32TestKeys() = Win32FakeKeys();
    ChangeDisplaySettingsW(nullptr, 0);
  }

  // A fixed window with a 640 x 480 client area whose top-left corner is at (100, 80).
  HWND MakeFixed(DWORD style = kFixed) {
    // AdjustWindowRect adds 3 at the left, right and bottom and 26 at the top, which turns this
    // into 97, 54, 743, 563. Make takes the outer size, here 646 x 509.
    RECT r{100, 80, 740, 560};
    AdjustWindowRect(&r, style, FALSE);
    return windows_.Make(style, r.left, r.top, r.right - r.left, r.bottom - r.top);
  }

  // ASSERT_EQ returns from Push alone: a refused event fails the test, but the lines after the
  // call still run. SDL_PushEvent gives 1 on success, 0 when a filter drops the event and a
  // negative value on error.
  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

  RecordingClass windows_{u"WindowTest"};
};

}  // namespace

TEST_F(Window, OpensWithTheClientSizeAskedAndStaysHiddenUntilShown) {
  HWND w = MakeFixed();
  ASSERT_NE(w, nullptr) << SDL_GetError();
  SDL_Window* sdl = Win32SdlWindow(w);
  ASSERT_NE(sdl, nullptr);
  EXPECT_EQ(Win32WindowOfSdl(sdl), w);
  EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL);
  int sw = 0, sh = 0;
  SDL_GetWindowSize(sdl, &sw, &sh);
  EXPECT_EQ(sw, 640);
  EXPECT_EQ(sh, 480);
  RECT client, outer;
  ASSERT_TRUE(GetClientRect(w, &client));
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 480);
  ASSERT_TRUE(GetWindowRect(w, &outer));
  EXPECT_EQ(outer.left, 97);
  EXPECT_EQ(outer.top, 54);
  EXPECT_EQ(outer.right, 743);
  EXPECT_EQ(outer.bottom, 563);
  POINT p{0, 0};
  ClientToScreen(w, &p);
  EXPECT_EQ(p.x, 100);
  EXPECT_EQ(p.y, 80);

  EXPECT_FALSE(IsWindowVisible(w));
  EXPECT_EQ(SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN, 0u);
  // ShowWindow returns whether the window was visible before the call, hence false first and true
  // the second time.
  EXPECT_FALSE(ShowWindow(w, SW_SHOW));
  EXPECT_TRUE(ShowWindow(w, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_NE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN, 0u);
  EXPECT_TRUE(UpdateWindow(w));

  EXPECT_TRUE(SetWindowTextW(w, u"Murloft - Caf\u00e9"));
  EXPECT_STREQ(SDL_GetWindowTitle(sdl), "Murloft - Caf\xC3\xA9");
  // Showing the window has added WS_VISIBLE to the style it was made with.
  EXPECT_EQ(GetWindowLongPtrW(w, GWL_STYLE), LONG_PTR(kFixed | WS_VISIBLE));
}

TEST_F(Window, MovesAndResizesWithTheirMessages) {
  HWND w = MakeFixed();
  ASSERT_NE(w, nullptr);
  // Making the window has already logged messages; they would spoil the exact lists compared
  // below.
  SeenMessages().clear();
  RECT outer;
  GetWindowRect(w, &outer);
  // Centring as the managed world does it: same size, moved, no z-order change.
  ASSERT_TRUE(SetWindowPos(w, HWND_NOTOPMOST, outer.left + 50, outer.top + 20, outer.right - outer.left, outer.bottom - outer.top,
                           SWP_SHOWWINDOW));
  // No WM_SIZE, since the size passed is the one it had. WM_SHOWWINDOW comes because the window
  // was still hidden. The position in WM_MOVE is the client area's corner, 100 + 50 and 80 + 20,
  // not the frame's.
  EXPECT_EQ(MessagesOf(w), (std::vector<UINT>{WM_MOVE, WM_SHOWWINDOW}));
  EXPECT_EQ(SeenMessages()[0].lParam, MAKELPARAM(150, 100));
  RECT now;
  GetWindowRect(w, &now);
  EXPECT_EQ(now.left, outer.left + 50);
  EXPECT_EQ(now.right, outer.right + 50);

  SeenMessages().clear();
  // SWP_NOMOVE makes the two zeros count for nothing. The frame takes 6 of the width and 29 of the
  // height, so 806 x 629 leaves a client area of 800 x 600.
  ASSERT_TRUE(SetWindowPos(w, nullptr, 0, 0, 806, 629, SWP_NOMOVE | SWP_NOZORDER));
  EXPECT_EQ(MessagesOf(w), (std::vector<UINT>{WM_SIZE}));
  EXPECT_EQ(SeenMessages()[0].lParam, MAKELPARAM(800, 600));
  int sw = 0, sh = 0;
  SDL_GetWindowSize(Win32SdlWindow(w), &sw, &sh);
  EXPECT_EQ(sw, 800);
  EXPECT_EQ(sh, 600);
  DrainMessages();
  RECT client;
  GetClientRect(w, &client);
  EXPECT_EQ(client.right, 800) << "SDL's own size event for it changes nothing";
}

TEST_F(Window, MinimiseAndRestoreReportTheirSizes) {
  HWND w = MakeFixed();
  ShowWindow(w, SW_SHOW);
  // Cleared after showing, so that the log holds just the two size changes. The ASSERT on the list
  // below also guards the indexing that follows it.
  SeenMessages().clear();
  ShowWindow(w, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(w));
  RECT client;
  GetClientRect(w, &client);
  EXPECT_EQ(client.right, 0);
  ShowWindow(w, SW_RESTORE);
  EXPECT_FALSE(IsIconic(w));
  ASSERT_EQ(MessagesOf(w), (std::vector<UINT>{WM_SIZE, WM_SIZE}));
  EXPECT_EQ(SeenMessages()[0].wParam, WPARAM(SIZE_MINIMIZED));
  EXPECT_EQ(SeenMessages()[1].wParam, WPARAM(SIZE_RESTORED));
  EXPECT_EQ(SeenMessages()[1].lParam, MAKELPARAM(640, 480));
}

TEST_F(Window, PointerEventsBecomeMessagesWithTheirParameters) {
  HWND w = MakeFixed();
  ShowWindow(w, SW_SHOW);
  // Takes the messages that showing the window caused, so the first one peeked below is the mouse
  // move.
  DrainMessages();
  SeenMessages().clear();
  Push(MotionEvent(30, 40, 0, IdOf(w)));
  Push(ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 31, 41, 1, IdOf(w)));
  Push(ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 31, 41, 1, IdOf(w)));

  MSG m;
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  // Nothing is dispatched in this test, so the log holds only what was sent straight to the
  // procedure. The first peek has read all three SDL events, although it returns one message.
  EXPECT_EQ(MessagesOf(w), (std::vector<UINT>{WM_SETCURSOR, WM_SETCURSOR})) << "sent while the events are read";
  EXPECT_EQ(m.message, UINT(WM_MOUSEMOVE));
  EXPECT_EQ(m.hwnd, w);
  EXPECT_EQ(m.lParam, MAKELPARAM(30, 40));
  // Client x 30 plus the client area's left edge at 100.
  EXPECT_EQ(m.pt.x, 130) << "the message carries the screen position";
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, UINT(WM_LBUTTONDOWN));
  EXPECT_EQ(m.wParam, WPARAM(MK_LBUTTON));
  // A negative value means the high bit is set, that is, the button is held. Taking the release
  // message clears it again.
  EXPECT_LT(GetKeyState(VK_LBUTTON), 0) << "the key state follows the messages taken";
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, UINT(WM_LBUTTONUP));
  EXPECT_EQ(m.wParam, 0u);
  EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
}

TEST_F(Window, TypedTextBecomesWmCharAfterItsKey) {
  HWND w = MakeFixed();
  ShowWindow(w, SW_SHOW);
  SetFocus(w);
  DrainMessages();
  Push(KeyEvent(SDL_KEYDOWN, SDLK_e, SDL_SCANCODE_E, 0, 0, IdOf(w)));
  // The two UTF-8 bytes C3 A9 are one character, U+00E9, and arrive as a single WM_CHAR.
  Push(TextEvent("\xC3\xA9", IdOf(w)));
  Push(KeyEvent(SDL_KEYUP, SDLK_e, SDL_SCANCODE_E, 0, 0, IdOf(w)));

  std::vector<std::pair<UINT, WPARAM>> got;
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    got.emplace_back(m.message, m.wParam);
    // Translating the key must not add a second WM_CHAR: the wanted list has only the one that
    // came from the text event.
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  std::vector<std::pair<UINT, WPARAM>> want{{WM_KEYDOWN, 'E'}, {WM_CHAR, 0xE9}, {WM_KEYUP, 'E'}};
  EXPECT_EQ(got, want);
  EXPECT_GE(GetKeyState('E'), 0);
  EXPECT_EQ(GetKeyState('E') & 1, 1) << "one press toggles";
}

TEST_F(Window, AltEnterArrivesAsASystemKeyWithItsRepeatCount) {
  HWND w = MakeFixed();
  ShowWindow(w, SW_SHOW);
  DrainMessages();
  // The Alt modifier on the event is enough to make this a system key; no press of Alt itself is
  // pushed.
  Push(KeyEvent(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, 0, IdOf(w)));
  MSG m;
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, UINT(WM_SYSKEYDOWN));
  EXPECT_EQ(m.wParam, 13u);
  // The low 16 bits of lParam hold the repeat count, 1 for a single press, and bit 29 tells that
  // Alt was down.
  EXPECT_EQ(m.lParam & 1, 1);
  EXPECT_TRUE(m.lParam & (1 << 29));
}

TEST_F(Window, CloseButtonReachesTheProcedureAndTheDefaultDestroysTheWindow) {
  HWND w = MakeFixed();
  ShowWindow(w, SW_SHOW);
  DrainMessages();
  // The close is sent, not posted: the queue itself stays empty.
  EXPECT_EQ(PressCloseButton(w), 0);
  std::vector<UINT> seen = MessagesOf(w);
  // Each message is logged before its default handling, so the nested ones follow in order:
  // WM_SYSCOMMAND leads to WM_CLOSE, which leads to the destruction. Only the first two and the
  // last are pinned down, leaving the middle open.
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(seen[0], UINT(WM_SYSCOMMAND));
  EXPECT_EQ(seen[1], UINT(WM_CLOSE));
  EXPECT_EQ(seen.back(), UINT(WM_NCDESTROY));
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(Win32SdlWindow(w), nullptr);
}

TEST_F(Window, FocusEventsOfTheWindowSystemActivate) {
  HWND w = MakeFixed();
  ShowWindow(w, SW_SHOW);
  // Takes the focus away first, so that the gain pushed below is a real change.
  SetFocus(nullptr);
  DrainMessages();
  SeenMessages().clear();
  Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED, 0, 0, IdOf(w)));
  Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED, 0, 0, IdOf(w)));
  DrainMessages();
  EXPECT_EQ(MessagesOf(w), (std::vector<UINT>{WM_ACTIVATE, WM_SETFOCUS})) << "a second gain changes nothing";
  EXPECT_EQ(GetFocus(), w);
  SeenMessages().clear();
  Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST, 0, 0, IdOf(w)));
  DrainMessages();
  EXPECT_EQ(MessagesOf(w), (std::vector<UINT>{WM_ACTIVATE, WM_KILLFOCUS}));
  // WM_ACTIVATE comes first both ways; only the low word of its wParam tells losing from gaining.
  EXPECT_EQ(LOWORD(SeenMessages()[0].wParam), WA_INACTIVE);
  EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(Window, ADragOfTheUserIsOfferedAsWmSizingAndItsAnswerApplied) {
  SetSizingRatio(0.75f);
  RECT r{0, 0, 800, 600};
  // This style's frame takes 16 of the width and 39 of the height, so the window starts at 816 x
  // 639 outside for 800 x 600 inside.
  AdjustWindowRect(&r, kResizable, FALSE);
  HWND w = windows_.Make(kResizable, 0, 0, r.right - r.left, r.bottom - r.top);
  ASSERT_NE(w, nullptr);
  ShowWindow(w, SW_SHOW);
  DrainMessages();
  SeenMessages().clear();
  // SDL reports a drag twice: as a resize, then as the new size.
  Push(WindowEvent(SDL_WINDOWEVENT_RESIZED, 1000, 600, IdOf(w)));
  Push(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1000, 600, IdOf(w)));
  DrainMessages();
  ASSERT_FALSE(SeenMessages().empty());
  EXPECT_EQ(SeenMessages()[0].message, UINT(WM_SIZING));
  EXPECT_EQ(SeenMessages()[0].wParam, WPARAM(WMSZ_RIGHT));
  // Checks every WM_SIZE but would also pass with none; the rectangles read afterwards prove that
  // the new size was applied.
  for (const SeenMessage& s : SeenMessages()) {
    if (s.message == WM_SIZE) {
      EXPECT_EQ(HIWORD(s.lParam), 723) << "the size the procedure refused is never reported";
    }
  }
  RECT outer;
  GetWindowRect(w, &outer);
  EXPECT_EQ(outer.right - outer.left, 1016);
  EXPECT_EQ(outer.bottom - outer.top, 762) << "the window rectangle keeps 4:3";
  RECT client;
  GetClientRect(w, &client);
  EXPECT_EQ(client.right, 1000);
  EXPECT_EQ(client.bottom, 723);

  // A fixed window is not offered a drag.
  HWND fixed = MakeFixed();
  SeenMessages().clear();
  Push(WindowEvent(SDL_WINDOWEVENT_RESIZED, 1000, 600, IdOf(fixed)));
  DrainMessages();
  for (const SeenMessage& s : SeenMessages()) EXPECT_NE(s.message, UINT(WM_SIZING));
}

TEST_F(Window, CursorCounterDrivesSdlsCursor) {
  HWND w = MakeFixed();
  ASSERT_NE(w, nullptr);
  // ShowCursor returns the counter after the change, so one less is the value before it.
  int start = ShowCursor(TRUE) - 1;
  // The cursor shows while the counter is 0 or more: this loop stops at -1, the next one at 0, the
  // two values either side of the switch.
  while (ShowCursor(FALSE) >= 0) {
  }
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  while (ShowCursor(TRUE) < 0) {
  }
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  while (ShowCursor(FALSE) > start) {
  }

  RECT screen, clip{110, 90, 300, 200};
  ASSERT_TRUE(ClipCursor(&clip));
  RECT got;
  ASSERT_TRUE(GetClipCursor(&got));
  EXPECT_EQ(got.left, 110);
  EXPECT_EQ(got.bottom, 200);
  // The clip is in screen coordinates, SDL's area in those of the window. With the client corner
  // at 100, 80 the clip's 110, 90 becomes 10, 10, and its size is 300 - 110 by 200 - 90.
  const SDL_Rect* area = SDL_GetWindowMouseRect(Win32SdlWindow(w));
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->x, 10);
  EXPECT_EQ(area->y, 10);
  EXPECT_EQ(area->w, 190);
  EXPECT_EQ(area->h, 110);
  ASSERT_TRUE(ClipCursor(nullptr));
  EXPECT_EQ(SDL_GetWindowMouseRect(Win32SdlWindow(w)), nullptr);
  // With the clip lifted, the area reported is the whole screen.
  ASSERT_TRUE(GetClipCursor(&screen));
  EXPECT_EQ(screen.right, GetSystemMetrics(SM_CXSCREEN));
}

TEST_F(Window, DisplayModesOfTheScreen) {
  int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  ASSERT_GT(w, 0);
  ASSERT_GT(h, 0);
  DEVMODEW current{};
  current.dmSize = sizeof current;
  ASSERT_TRUE(EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &current));
  EXPECT_EQ(int(current.dmPelsWidth), w);
  EXPECT_EQ(int(current.dmPelsHeight), h);
  EXPECT_EQ(current.dmBitsPerPel, 32u);

  DEVMODEW odd{};
  odd.dmSize = 212;
  odd.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
  odd.dmBitsPerPel = 32;
  odd.dmPelsWidth = 0;
  odd.dmPelsHeight = 45;
  // Refused for its width of 0. The later calls use the screen's own size, so that only the colour
  // depth can decide.
  EXPECT_EQ(ChangeDisplaySettingsW(&odd, CDS_FULLSCREEN), DISP_CHANGE_BADMODE);
  odd.dmBitsPerPel = 8;
  odd.dmPelsWidth = DWORD(w);
  odd.dmPelsHeight = DWORD(h);
  EXPECT_EQ(ChangeDisplaySettingsW(&odd, CDS_FULLSCREEN), DISP_CHANGE_BADMODE) << "no palette modes";
  odd.dmBitsPerPel = 32;
  // CDS_TEST asks whether the mode would be accepted without switching to it; the next call does
  // switch, and the null mode goes back.
  EXPECT_EQ(ChangeDisplaySettingsW(&odd, CDS_TEST), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(ChangeDisplaySettingsW(&odd, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(ChangeDisplaySettingsW(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
}

TEST_F(Window, APopupCoveringTheScreenIsFullScreen) {
  int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  HWND popup = windows_.Make(kFullScreen, 0, 0, w, h);
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(IsWindowVisible(popup)) << "WS_VISIBLE shows it";
  EXPECT_NE(SDL_GetWindowFlags(Win32SdlWindow(popup)) & SDL_WINDOW_FULLSCREEN, 0u);
  // Full screen follows the geometry: once the popup no longer covers the screen, the flag goes.
  SetWindowPos(popup, nullptr, 0, 0, w / 2, h / 2, SWP_NOZORDER);
  EXPECT_EQ(SDL_GetWindowFlags(Win32SdlWindow(popup)) & SDL_WINDOW_FULLSCREEN, 0u);
  HWND framed = MakeFixed();
  SetWindowPos(framed, nullptr, 0, 0, w, h, SWP_NOZORDER | SWP_SHOWWINDOW);
  EXPECT_EQ(SDL_GetWindowFlags(Win32SdlWindow(framed)) & SDL_WINDOW_FULLSCREEN, 0u) << "a captioned window never is";
}

// Full screen in a mode of another shape than the desktop's: the window covers the whole desktop
// and shows its client area, of the mode's size, scaled onto it between bars; the desktop's sizes
// SDL reports are no resize, and a click is taken back to the picture's pixels.
TEST_F(Window, APopupCoveringAModesScreenShowsItsPictureScaledOnTheDesktop) {
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  // Keeps the fractions used below, down to an eighth of the height, above zero.
  ASSERT_GT(w, 8);
  ASSERT_GT(h, 8);
  DEVMODEW mode{};
  mode.dmSize = 212;
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  // Half the width but a quarter of the height gives a shape twice as wide as the desktop's. A
  // 1920 x 1080 desktop would get 960 x 270, which at full width is 540 high and leaves 540 rows
  // for the bars.
  mode.dmPelsWidth = DWORD(w / 2);
  mode.dmPelsHeight = DWORD(h / 4);
  ASSERT_EQ(ChangeDisplaySettingsW(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL) << "any size is offered";
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), w / 2);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), h / 4);
  HWND popup = windows_.Make(kFullScreen, 0, 0, w / 2, h / 4);
  ASSERT_NE(popup, nullptr);
  SDL_Window* sdl = Win32SdlWindow(popup);
  EXPECT_NE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN, 0u);
  SDL_Rect picture{};
  ASSERT_TRUE(Win32ScaledPicture(sdl, w, h, &picture));
  const Win32PictureFit fit = Win32FitPicture(w / 2, h / 4, w, h);
  EXPECT_EQ(picture.x, fit.x);
  EXPECT_EQ(picture.y, fit.y);
  EXPECT_EQ(picture.w, fit.width);
  EXPECT_EQ(picture.h, fit.height);
  EXPECT_GT(fit.y, 0) << "a wider picture leaves bars above and below";

  DrainMessages();
  SeenMessages().clear();
  Push(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, w, h, IdOf(popup)));
  // Goes from the picture's middle to the desktop pixel where it is drawn. The layer has to take
  // the same way back for the click to come out at w / 4, h / 8.
  const POINT middle = Win32PictureToSurface(fit, w / 2, h / 4, w / 4, h / 8);
  Push(ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, middle.x, middle.y, 1, IdOf(popup)));
  // Released in the desktop's top left corner, which lies in the upper bar and so has a negative y
  // in the picture.
  Push(ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 0, 0, 1, IdOf(popup)));
  MSG m;
  // The same message as lower and upper bound picks out the press and leaves anything else queued
  // for the drain below.
  ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE));
  EXPECT_EQ(m.lParam, MAKELPARAM(w / 4, h / 8)) << "the click where the picture's middle is drawn";
  ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE));
  EXPECT_EQ(GET_Y_LPARAM(m.lParam), Win32SurfaceToPicture(fit, w / 2, h / 4, 0, 0).y);
  EXPECT_LT(GET_Y_LPARAM(m.lParam), 0) << "the bar is above the picture";
  DrainMessages();
  for (const SeenMessage& seen : SeenMessages()) EXPECT_NE(seen.message, UINT(WM_SIZE));
  RECT client;
  ASSERT_TRUE(GetClientRect(popup, &client));
  EXPECT_EQ(client.right, w / 2);
  EXPECT_EQ(client.bottom, h / 4);

  EXPECT_EQ(ChangeDisplaySettingsW(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
  // The popup keeps its w / 2 by h / 4 size, which no longer covers the screen now that the
  // desktop's mode is back.
  EXPECT_EQ(SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN, 0u) << "the desktop's mode: it is a window again";
  EXPECT_FALSE(Win32ScaledPicture(sdl, w, h, nullptr));
  // Lets the size events of leaving full screen be handled first, so the check below proves that
  // they left the client area alone.
  DrainMessages();
  ASSERT_TRUE(GetClientRect(popup, &client));
  EXPECT_EQ(client.right, w / 2);
  EXPECT_EQ(client.bottom, h / 4);
}

TEST_F(Window, MessageOnlyWindowsAndTheDesktopHaveNoSdlWindow) {
  HWND m = windows_.Make(0, 0, 0, 10, 10, HWND_MESSAGE);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(Win32SdlWindow(m), nullptr);
  EXPECT_EQ(Win32SdlWindow(GetDesktopWindow()), nullptr);
  // Searched before the real window exists, so the message-only one is the sole candidate.
  EXPECT_EQ(FindWindowW(u"WindowTest", nullptr), nullptr) << "message-only windows are not found";
  HWND real = MakeFixed();
  // Class names match whatever their case. A null class or title matches anything; "test" is the
  // title Make gives by default.
  EXPECT_EQ(FindWindowW(u"windowtest", nullptr), real);
  EXPECT_EQ(FindWindowW(u"WindowTest", u"test"), real);
  EXPECT_EQ(FindWindowW(nullptr, u"test"), real);
  EXPECT_EQ(FindWindowW(u"WindowTest", u"other"), nullptr);
}

namespace {
std::vector<HWND> destroyed;
// The hook is a plain function that gets only the handle, so it notes it in a list at namespace
// scope.
void NoteDestroyed(HWND w) { destroyed.push_back(w); }
}  // namespace

TEST_F(Window, WrappedWindowsAndDestroyHooks) {
  Win32AddWindowDestroyHook(NoteDestroyed);
  SDL_Window* own = SDL_CreateWindow("wrapped", 0, 0, 320, 200, SDL_WINDOW_HIDDEN);
  ASSERT_NE(own, nullptr);
  HWND wrapped = Win32WrapSdlWindow(own);
  EXPECT_EQ(Win32SdlWindow(wrapped), own);
  EXPECT_TRUE(IsWindow(wrapped));
  RECT client;
  ASSERT_TRUE(GetClientRect(wrapped, &client));
  EXPECT_EQ(client.right, 320);
  // A wrapped window belongs to whoever made the SDL window, so DestroyWindow refuses it.
  // Win32ReleaseWrappedWindow ends the handle and runs the hooks but leaves the SDL window alive,
  // and the test destroys that itself afterwards.
  EXPECT_FALSE(DestroyWindow(wrapped)) << "the layer does not own it";
  destroyed.clear();
  Win32ReleaseWrappedWindow(wrapped);
  EXPECT_EQ(destroyed, std::vector<HWND>{wrapped});
  EXPECT_EQ(Win32SdlWindow(wrapped), nullptr);
  SDL_DestroyWindow(own);

  HWND w = MakeFixed();
  // Emptied again so that the comparison proves the hook ran exactly once, for this window.
  destroyed.clear();
  DestroyWindow(w);
  EXPECT_EQ(destroyed, std::vector<HWND>{w});
}

TEST_F(Window, ChildWindowsAreNotOffered) {
  HWND parent = MakeFixed();
  // Make returns the null handle and keeps nothing to destroy. The last error is read straight
  // afterwards, before another call can replace it.
  EXPECT_EQ(windows_.Make(WS_CHILD, 0, 0, 10, 10, parent), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
}
