// The translation of SDL events into window messages, checked without any display.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "win32/Win32.h"
#include "win32/Win32EventTranslate.h"
#include "SdlEvents.h"

namespace {

// Made-up values with no window behind them. They differ so that a message sent to the wrong
// window, or naming the wrong one, shows.
const HWND kWindow = reinterpret_cast<HWND>(uintptr_t(0x10010));
const HWND kOther = reinterpret_cast<HWND>(uintptr_t(0x10020));

// The usual starting state: kWindow has the focus, and its client area is 800 by 600 with its
// corner at 100, 50 on the screen. Expected values below depend on these numbers; the wheel rows'
// 110, 70 is this corner plus 10, 20.
Win32EventContext Context() {
  Win32EventContext c;
  c.window = kWindow;
  c.focus = kWindow;
  c.clientX = 100;
  c.clientY = 50;
  c.clientWidth = 800;
  c.clientHeight = 600;
  return c;
}

// The last message of a translation is the one that matters for most rows; a WM_SETCURSOR may
// come before it.
struct Row {
  const char* name;
  // The event and the context are the input; the fields after them are what the last message must
  // hold.
  SDL_Event event;
  Win32EventContext context;
  Win32Delivery delivery;
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Changes a copy of the usual state. The parameter is a plain function pointer, so the lambdas
// passed in cannot capture anything.
Win32EventContext With(void (*change)(Win32EventContext&)) {
  Win32EventContext c = Context();
  change(c);
  return c;
}

}  // namespace

// Mouse rows: the flags tell which buttons are down after the event, so a left release with left
// and right held leaves MK_RBUTTON alone. The X button's number goes in the high word. A second
// click is a double click only if the window's class asked for them. The wheel counts 120 a notch
// in the high word: two notches toward the user are -240, stored as 0xFF10, half a notch is 60,
// and a flipped wheel changes the sign.
TEST(EventTranslate, TableOfEventsAndTheirLastMessage) {
  // Key rows: lParam holds the repeat count in the low word, the scan code from bit 16, the
  // extended flag in bit 24, alt in bit 29, "was down" in bit 30 and "released" in bit 31. The up
  // arrow's 0x01480001 is count 1, code 0x48, extended. The virtual key follows the layout while
  // the scan code follows the position: q on the A key gives 'Q' with 0x1E. Alt makes a system key
  // unless control is held too. F10 is one even alone, and the release of alt stays one with bit
  // 29 clear.
  const Uint16 shift = KMOD_LSHIFT, alt = KMOD_LALT, ctrl = KMOD_LCTRL;
  // Window rows are sent, not posted. The minimised row carries size 0, while the maximised and
  // restored rows take 800 by 600 from the context. A move to -20, 30 keeps its sign within its 16
  // bits: the low word is 0xFFEC. Gaining the focus names the window that had it; losing it gives
  // 0, as the event does not tell who gets it.
  const Row rows[] = {
      {"move", MotionEvent(12, 34, 0), Context(), Win32Delivery::kPost, kWindow, WM_MOUSEMOVE, 0, MAKELPARAM(12, 34)},
      {"move with left held and shift", MotionEvent(1, 2, SDL_BUTTON_LMASK), With([](Win32EventContext& c) { c.keyMods = KMOD_LSHIFT; }),
       Win32Delivery::kPost, kWindow, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, MAKELPARAM(1, 2)},
      {"move with right and middle", MotionEvent(5, 5, SDL_BUTTON_RMASK | SDL_BUTTON_MMASK), Context(), Win32Delivery::kPost, kWindow,
       WM_MOUSEMOVE, MK_RBUTTON | MK_MBUTTON, MAKELPARAM(5, 5)},
      {"left down", ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 7, 8), Context(), Win32Delivery::kPost, kWindow, WM_LBUTTONDOWN,
       MK_LBUTTON, MAKELPARAM(7, 8)},
      {"left up clears its flag", ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 7, 8),
       With([](Win32EventContext& c) { c.buttons = SDL_BUTTON_LMASK | SDL_BUTTON_RMASK; }), Win32Delivery::kPost, kWindow,
       WM_LBUTTONUP, MK_RBUTTON, MAKELPARAM(7, 8)},
      {"right down", ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 3, 4), Context(), Win32Delivery::kPost, kWindow, WM_RBUTTONDOWN,
       MK_RBUTTON, MAKELPARAM(3, 4)},
      {"right up", ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 3, 4), Context(), Win32Delivery::kPost, kWindow, WM_RBUTTONUP, 0,
       MAKELPARAM(3, 4)},
      {"middle down", ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 3, 4), Context(), Win32Delivery::kPost, kWindow,
       WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(3, 4)},
      {"middle up", ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 3, 4), Context(), Win32Delivery::kPost, kWindow, WM_MBUTTONUP, 0,
       MAKELPARAM(3, 4)},
      {"x button carries its number", ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X2, 3, 4), Context(), Win32Delivery::kPost, kWindow,
       WM_XBUTTONDOWN, MK_XBUTTON2 | (XBUTTON2 << 16), MAKELPARAM(3, 4)},
      {"double click without CS_DBLCLKS is a press", ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1, 2), Context(),
       Win32Delivery::kPost, kWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1)},
      {"double click with CS_DBLCLKS", ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1, 2),
       With([](Win32EventContext& c) { c.doubleClicks = true; }), Win32Delivery::kPost, kWindow, WM_LBUTTONDBLCLK, MK_LBUTTON,
       MAKELPARAM(1, 1)},
      {"wheel away one notch, screen position", WheelEvent(1, 1.0f), Context(), Win32Delivery::kPost, kWindow, WM_MOUSEWHEEL,
       WPARAM(120) << 16, MAKELPARAM(110, 70)},
      {"wheel toward two notches", WheelEvent(-2, -2.0f), Context(), Win32Delivery::kPost, kWindow, WM_MOUSEWHEEL,
       WPARAM(WORD(SHORT(-240))) << 16, MAKELPARAM(110, 70)},
      {"flipped wheel", WheelEvent(1, 1.0f, SDL_MOUSEWHEEL_FLIPPED), Context(), Win32Delivery::kPost, kWindow, WM_MOUSEWHEEL,
       WPARAM(WORD(SHORT(-120))) << 16, MAKELPARAM(110, 70)},
      {"half a notch of a touchpad", WheelEvent(0, 0.5f), Context(), Win32Delivery::kPost, kWindow, WM_MOUSEWHEEL, WPARAM(60) << 16,
       MAKELPARAM(110, 70)},
      {"letter down", KeyEvent(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, 0), Context(), Win32Delivery::kPost, kWindow, WM_KEYDOWN, 'A',
       LPARAM(0x001E0001)},
      {"letter auto-repeat sets bit 30", KeyEvent(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, 0, 1), Context(), Win32Delivery::kPost, kWindow,
       WM_KEYDOWN, 'A', LPARAM(0x401E0001)},
      {"letter up sets bits 30 and 31", KeyEvent(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A, 0), Context(), Win32Delivery::kPost, kWindow,
       WM_KEYUP, 'A', LPARAM(0xC01E0001u)},
      {"letter follows the layout", KeyEvent(SDL_KEYDOWN, SDLK_q, SDL_SCANCODE_A, 0), Context(), Win32Delivery::kPost, kWindow,
       WM_KEYDOWN, 'Q', LPARAM(0x001E0001)},
      {"digit", KeyEvent(SDL_KEYDOWN, SDLK_7, SDL_SCANCODE_7, shift), Context(), Win32Delivery::kPost, kWindow, WM_KEYDOWN, '7',
       LPARAM(0x00080001)},
      {"escape", KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0), Context(), Win32Delivery::kPost, kWindow, WM_KEYDOWN,
       VK_ESCAPE, LPARAM(0x00010001)},
      {"F1", KeyEvent(SDL_KEYDOWN, SDLK_F1, SDL_SCANCODE_F1, 0), Context(), Win32Delivery::kPost, kWindow, WM_KEYDOWN, VK_F1,
       LPARAM(0x003B0001)},
      {"left shift is VK_SHIFT", KeyEvent(SDL_KEYDOWN, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, shift), Context(), Win32Delivery::kPost, kWindow,
       WM_KEYDOWN, VK_SHIFT, LPARAM(0x002A0001)},
      {"right control is extended", KeyEvent(SDL_KEYDOWN, SDLK_RCTRL, SDL_SCANCODE_RCTRL, KMOD_RCTRL), Context(), Win32Delivery::kPost,
       kWindow, WM_KEYDOWN, VK_CONTROL, LPARAM(0x011D0001)},
      {"up arrow is extended", KeyEvent(SDL_KEYDOWN, SDLK_UP, SDL_SCANCODE_UP, 0), Context(), Win32Delivery::kPost, kWindow, WM_KEYDOWN,
       VK_UP, LPARAM(0x01480001)},
      {"keypad 5", KeyEvent(SDL_KEYDOWN, SDLK_KP_5, SDL_SCANCODE_KP_5, KMOD_NUM), Context(), Win32Delivery::kPost, kWindow, WM_KEYDOWN,
       VK_NUMPAD5, LPARAM(0x004C0001)},
      {"punctuation by position", KeyEvent(SDL_KEYDOWN, SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 0), Context(), Win32Delivery::kPost,
       kWindow, WM_KEYDOWN, VK_OEM_1, LPARAM(0x00270001)},
      {"apostrophe key", KeyEvent(SDL_KEYDOWN, SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, 0), Context(), Win32Delivery::kPost, kWindow,
       WM_KEYDOWN, VK_OEM_7, LPARAM(0x00280001)},
      {"alt down is a system key with bit 29", KeyEvent(SDL_KEYDOWN, SDLK_LALT, SDL_SCANCODE_LALT, alt), Context(), Win32Delivery::kPost,
       kWindow, WM_SYSKEYDOWN, VK_MENU, LPARAM(0x20380001)},
      {"alt+enter", KeyEvent(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, alt), Context(), Win32Delivery::kPost, kWindow,
       WM_SYSKEYDOWN, VK_RETURN, LPARAM(0x201C0001)},
      {"enter released under alt", KeyEvent(SDL_KEYUP, SDLK_RETURN, SDL_SCANCODE_RETURN, alt), Context(), Win32Delivery::kPost, kWindow,
       WM_SYSKEYUP, VK_RETURN, LPARAM(0xE01C0001u)},
      {"alt released", KeyEvent(SDL_KEYUP, SDLK_LALT, SDL_SCANCODE_LALT, 0), Context(), Win32Delivery::kPost, kWindow, WM_SYSKEYUP,
       VK_MENU, LPARAM(0xC0380001u)},
      {"control+alt types (AltGr)", KeyEvent(SDL_KEYDOWN, SDLK_e, SDL_SCANCODE_E, KMOD_LCTRL | KMOD_RALT), Context(),
       Win32Delivery::kPost, kWindow, WM_KEYDOWN, 'E', LPARAM(0x00120001)},
      {"F10 alone is a system key", KeyEvent(SDL_KEYDOWN, SDLK_F10, SDL_SCANCODE_F10, 0), Context(), Win32Delivery::kPost, kWindow,
       WM_SYSKEYDOWN, VK_F10, LPARAM(0x00440001)},
      {"control+key", KeyEvent(SDL_KEYDOWN, SDLK_c, SDL_SCANCODE_C, ctrl), Context(), Win32Delivery::kPost, kWindow, WM_KEYDOWN, 'C',
       LPARAM(0x002E0001)},
      {"close button", WindowEvent(SDL_WINDOWEVENT_CLOSE), Context(), Win32Delivery::kSend, kWindow, WM_SYSCOMMAND, SC_CLOSE, 0},
      {"new size", WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 640, 480), Context(), Win32Delivery::kSend, kWindow, WM_SIZE,
       SIZE_RESTORED, MAKELPARAM(640, 480)},
      {"new size while maximised", WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1000, 700),
       With([](Win32EventContext& c) { c.maximized = true; }), Win32Delivery::kSend, kWindow, WM_SIZE, SIZE_MAXIMIZED,
       MAKELPARAM(1000, 700)},
      {"minimised", WindowEvent(SDL_WINDOWEVENT_MINIMIZED), Context(), Win32Delivery::kSend, kWindow, WM_SIZE, SIZE_MINIMIZED, 0},
      {"maximised", WindowEvent(SDL_WINDOWEVENT_MAXIMIZED), Context(), Win32Delivery::kSend, kWindow, WM_SIZE, SIZE_MAXIMIZED,
       MAKELPARAM(800, 600)},
      {"restored from minimised", WindowEvent(SDL_WINDOWEVENT_RESTORED), With([](Win32EventContext& c) { c.minimized = true; }),
       Win32Delivery::kSend, kWindow, WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600)},
      {"moved", WindowEvent(SDL_WINDOWEVENT_MOVED, -20, 30), Context(), Win32Delivery::kSend, kWindow, WM_MOVE, 0,
       MAKELPARAM(-20, 30)},
      {"focus gained from another window ends with WM_SETFOCUS", WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED),
       With([](Win32EventContext& c) { c.focus = kOther; }), Win32Delivery::kSend, kWindow, WM_SETFOCUS, WPARAM(kOther), 0},
      {"focus lost ends with WM_KILLFOCUS", WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), Context(), Win32Delivery::kSend, kWindow,
       WM_KILLFOCUS, 0, 0},
  };
  for (const Row& row : rows) {
    // All rows share the checks below, so the name tells which one failed.
    SCOPED_TRACE(row.name);
    std::vector<Win32Translated> out = Win32TranslateSdlEvent(row.event, row.context);
    // Must stop the test here, since back() on an empty list is undefined.
    ASSERT_FALSE(out.empty());
    const Win32Translated& t = out.back();
    // As an int, a mismatch is printed as a readable number.
    EXPECT_EQ(int(t.delivery), int(row.delivery));
    EXPECT_EQ(t.window, row.window);
    EXPECT_EQ(t.message, row.message);
    EXPECT_EQ(t.wParam, row.wParam);
    EXPECT_EQ(t.lParam, row.lParam);
  }
}

// An event that repeats what the context already says must not reach the window a second time: 800
// by 600 at 100, 50 is the state Context() gives. The other rows have no window, or nothing to
// turn into a message.
TEST(EventTranslate, EventsThatGiveNothing) {
  struct Case {
    const char* name;
    SDL_Event event;
    Win32EventContext context;
  };
  Win32EventContext noWindow = Context();
  // A null window is how the translation is told that the event belongs to none of the program's
  // windows.
  noWindow.window = nullptr;
  const Case cases[] = {
      {"event of an unknown window", MotionEvent(1, 1, 0), noWindow},
      {"size already known", WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600), Context()},
      {"position already known", WindowEvent(SDL_WINDOWEVENT_MOVED, 100, 50), Context()},
      {"focus gained when already focused", WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), Context()},
      {"focus lost by a window without it", WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
       With([](Win32EventContext& c) { c.focus = kOther; })},
      {"minimised twice", WindowEvent(SDL_WINDOWEVENT_MINIMIZED), With([](Win32EventContext& c) { c.minimized = true; })},
      {"restored when not minimised", WindowEvent(SDL_WINDOWEVENT_RESTORED), Context()},
      {"exposed", WindowEvent(SDL_WINDOWEVENT_EXPOSED), Context()},
      {"key without a platform code", KeyEvent(SDL_KEYDOWN, SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0), Context()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(Win32TranslateSdlEvent(c.event, c.context).empty());
  }
}

// WM_SETCURSOR is sent while the pointer message is posted, so the window can set its cursor
// before it handles the move or press. Its lParam has the hit area in the low word and the message
// that caused it in the high word.
TEST(EventTranslate, PointerMessagesInsideTheClientAreaAskForTheCursorFirst) {
  std::vector<Win32Translated> inside = Win32TranslateSdlEvent(MotionEvent(10, 10, 0), Context());
  ASSERT_EQ(inside.size(), 2u);
  EXPECT_EQ(int(inside[0].delivery), int(Win32Delivery::kSend));
  EXPECT_EQ(inside[0].message, UINT(WM_SETCURSOR));
  EXPECT_EQ(inside[0].wParam, WPARAM(kWindow));
  EXPECT_EQ(inside[0].lParam, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));

  std::vector<Win32Translated> press = Win32TranslateSdlEvent(ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5), Context());
  ASSERT_EQ(press.size(), 2u);
  EXPECT_EQ(press[0].lParam, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));

  // Outside the client area (the mouse captured) there is no cursor question.
  std::vector<Win32Translated> outside = Win32TranslateSdlEvent(MotionEvent(-5, 700, SDL_BUTTON_LMASK), Context());
  // The point -5, 700 lies outside 800 by 600 in both directions, and the move still arrives.
  ASSERT_EQ(outside.size(), 1u);
  EXPECT_EQ(outside[0].message, UINT(WM_MOUSEMOVE));
}

TEST(EventTranslate, CoordinatesStaySignedAndClampInsteadOfWrapping) {
  struct Case {
    int x, y;
    // What the packed words must read back as signed 16-bit numbers.
    int wantX, wantY;
  };
  const Case cases[] = {
      {0, 0, 0, 0},           {-1, -2, -1, -2},           {32767, -32768, 32767, -32768},
      {40000, 5, 32767, 5},   {5, -40000, 5, -32768},     {70000, -70000, 32767, -32768},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    // Plain truncation would turn 40000 into -25536 and throw the pointer to the other side;
    // clamping keeps it at 32767.
    LPARAM p = Win32PackPoint(c.x, c.y);
    EXPECT_EQ(GET_X_LPARAM(p), c.wantX);
    EXPECT_EQ(GET_Y_LPARAM(p), c.wantY);
    // LPARAM has 64 bits here. The point -1, -2 packs to 0xFFFEFFFF, and sign extension would fill
    // the upper half with ones.
    EXPECT_EQ(p >> 32, 0) << "packed in the low 32 bits, zero-extended";
  }
  // The same limits hold for a whole event, not just for the packing function.
  std::vector<Win32Translated> far = Win32TranslateSdlEvent(MotionEvent(-50000, 99999, 0), Context());
  ASSERT_FALSE(far.empty());
  EXPECT_EQ(GET_X_LPARAM(far.back().lParam), -32768);
  EXPECT_EQ(GET_Y_LPARAM(far.back().lParam), 32767);
}

TEST(EventTranslate, WheelDeltaIsSignedInTheHighWordAndClamped) {
  std::vector<Win32Translated> out = Win32TranslateSdlEvent(WheelEvent(-1, -1.0f), Context());
  // A single message: the wheel asks no cursor question, unlike a move.
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(out[0].wParam), -WHEEL_DELTA);
  // 1000 notches are 120000, which does not fit in 16 bits. Wrapped, it would read -11072 and
  // scroll the other way, so it stops at 32767.
  out = Win32TranslateSdlEvent(WheelEvent(1000, 1000.0f), Context());
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(out[0].wParam), 32767);

  // With no vertical part there must be no empty WM_MOUSEWHEEL beside the horizontal message.
  SDL_Event sideways = WheelEvent(0, 0.0f);
  sideways.wheel.x = 1;
  sideways.wheel.preciseX = 1.0f;
  out = Win32TranslateSdlEvent(sideways, Context());
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].message, UINT(WM_MOUSEHWHEEL));
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(out[0].wParam), WHEEL_DELTA);
}

TEST(EventTranslate, TypedTextTravelsAsUtf16) {
  // e acute, then a character beyond 16 bits
  std::vector<Win32Translated> out = Win32TranslateSdlEvent(TextEvent("\xC3\xA9\xF0\x9F\x98\x80"), Context());
  // The whole text comes as one item, not as one message per character.
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(int(out[0].delivery), int(Win32Delivery::kText));
  // Six UTF-8 bytes become three UTF-16 units: one for U+00E9 and a surrogate pair for U+1F600.
  EXPECT_EQ(out[0].text, std::u16string(u"\u00E9\U0001F600"));
}

TEST(EventTranslate, FocusMovesInThePlatformsOrder) {
  // The focus goes from kOther to kWindow, whose minimised flag is set. Both activation messages
  // come before both focus messages, and within each pair the window that loses comes first.
  std::vector<Win32Translated> out = Win32FocusMessages(kOther, false, kWindow, true);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].window, kOther);
  EXPECT_EQ(out[0].message, UINT(WM_ACTIVATE));
  EXPECT_EQ(LOWORD(out[0].wParam), WA_INACTIVE);
  // The messages name the other side: the loser is told who takes over, and the winner, in the
  // last one, who had the focus before.
  EXPECT_EQ(out[0].lParam, LPARAM(kWindow));
  EXPECT_EQ(out[1].window, kWindow);
  EXPECT_EQ(out[1].message, UINT(WM_ACTIVATE));
  EXPECT_EQ(LOWORD(out[1].wParam), WA_ACTIVE);
  EXPECT_EQ(HIWORD(out[1].wParam), 1) << "the minimised flag rides in the high word";
  EXPECT_EQ(out[2].message, UINT(WM_KILLFOCUS));
  EXPECT_EQ(out[2].wParam, WPARAM(kWindow));
  EXPECT_EQ(out[3].message, UINT(WM_SETFOCUS));
  EXPECT_EQ(out[3].wParam, WPARAM(kOther));

  // The same window on both sides is no change, so nothing is sent.
  EXPECT_TRUE(Win32FocusMessages(kWindow, false, kWindow, false).empty());
  // With no window to take the focus from, two of the four messages remain.
  EXPECT_EQ(Win32FocusMessages(nullptr, false, kWindow, false).size(), 2u);
}

// The arguments are the old width and height, then the new ones. The direction does not matter:
// going from 600 down to 500 is still the bottom edge. With no change the result is 0, which names
// no edge.
TEST(EventTranslate, SizingEdgeFollowsWhatChanged) {
  EXPECT_EQ(Win32SizingEdge(800, 600, 900, 600), UINT(WMSZ_RIGHT));
  EXPECT_EQ(Win32SizingEdge(800, 600, 800, 500), UINT(WMSZ_BOTTOM));
  EXPECT_EQ(Win32SizingEdge(800, 600, 900, 700), UINT(WMSZ_BOTTOMRIGHT));
  EXPECT_EQ(Win32SizingEdge(800, 600, 800, 600), 0u);
}

TEST(EventTranslate, QuitNeedsNoWindow) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  // This context is never given a window. A move without one gives nothing, but the quit must
  // still get through.
  Win32EventContext c;
  std::vector<Win32Translated> out = Win32TranslateSdlEvent(e, c);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(int(out[0].delivery), int(Win32Delivery::kQuit));
}
