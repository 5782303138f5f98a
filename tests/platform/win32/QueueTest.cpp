// Classes, message-only windows, the queue, timers, properties, focus messages and the default
// procedure: everything that works without SDL.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "RecordingWindow.h"
#include "win32/Win32.h"
#include "Win32TestDoubles.h"

namespace {

// Gives each test its own registered class and a drained queue. The message record, the fake clock
// and the fake keys are shared by the whole process, so they are cleared or replaced around each
// test.
class Queue : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed registration gives atom 0, and no window could be made from the class; the fatal
    // check in SetUp keeps the test body from running.
    ASSERT_NE(windows_.atom(), 0);
    DrainMessages(false);
    SeenMessages().clear();
  }
  void TearDown() override {
    // Assigning fresh objects undoes whatever a test set, so that a frozen clock or a held Ctrl
    // does not carry over into the next test.
    Win32TestClock() = Win32FakeClock();
    Win32TestKeys() = Win32FakeKeys();
    DrainMessages(false);
  }
  // HWND_MESSAGE as the parent makes a message-only window, which is never shown and so needs no
  // display.
  HWND Make() { return windows_.Make(0, 0, 0, 100, 100, HWND_MESSAGE, u"queue"); }

  RecordingClass windows_{u"QueueTest"};
};

// With 1000 counts a second the counter reads directly in milliseconds. Time then moves only when
// a test writes the counter, which makes due times exact.
void StartFakeClock(LONGLONG ms) {
  Win32FakeClock& c = Win32TestClock();
  c.active = true;
  c.frequency = 1000;
  c.counter = ms;
}

}  // namespace

TEST_F(Queue, ClassesAreNamedWithoutCaseAndKeepTheirWindows) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"queuetest";
  // Differs only in case from the class the fixture has already registered, so the name must count
  // as taken.
  EXPECT_EQ(RegisterClassW(&wc), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_ALREADY_EXISTS));
  wc.lpfnWndProc = nullptr;
  wc.lpszClassName = u"NoProcedure";
  EXPECT_EQ(RegisterClassW(&wc), 0);

  HWND w = Make();
  ASSERT_NE(w, nullptr);
  // The window made above still uses the class, so unregistering must fail and leave the class in
  // place.
  EXPECT_FALSE(UnregisterClassW(u"QUEUETEST", nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_HAS_WINDOWS));
  EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", nullptr, 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CANNOT_FIND_WND_CLASS));

  WNDCLASSEXW ex{};
  ex.cbSize = sizeof ex;
  ex.lpfnWndProc = DefWindowProcW;
  ex.lpszClassName = u"QueueTestEx";
  ATOM atom = RegisterClassExW(&ex);
  ASSERT_NE(atom, 0);
  // The atom travels in the pointer argument in place of a name, so the class lookup must tell the
  // two apart before reading any text.
  HWND byAtom = CreateWindowExW(0, MAKEINTATOM(atom), nullptr, 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(byAtom, nullptr);
  EXPECT_TRUE(DestroyWindow(byAtom));
  EXPECT_TRUE(UnregisterClassW(MAKEINTATOM(atom), nullptr));
}

TEST_F(Queue, CreationSendsItsMessagesAndCanBeRefused) {
  HWND w = Make();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(MessagesOf(w), (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}));
  // Entry 2 is WM_SIZE, whose lParam packs the client width in the low word and the height in the
  // high word.
  EXPECT_EQ(SeenMessages()[2].lParam, MAKELPARAM(100, 100));

  // An answer of -1 to WM_CREATE refuses the window. It is then torn down with WM_DESTROY and
  // WM_NCDESTROY, without ever getting WM_SIZE or WM_MOVE.
  SetCreateAnswer(-1);
  SeenMessages().clear();
  EXPECT_EQ(CreateWindowExW(0, u"QueueTest", nullptr, 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr), nullptr);
  // The refused creation returns no handle to filter by, so the messages of all windows are
  // gathered.
  std::vector<UINT> seen;
  for (const SeenMessage& s : SeenMessages()) seen.push_back(s.message);
  EXPECT_EQ(seen, (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
}

TEST_F(Queue, PostedMessagesComeInOrderThroughTheFilters) {
  HWND a = Make(), b = Make();
  ASSERT_TRUE(PostMessageW(a, WM_USER + 1, 1, 10));
  ASSERT_TRUE(PostMessageW(b, WM_USER + 2, 2, 20));
  ASSERT_TRUE(PostMessageW(nullptr, WM_USER + 3, 3, 30));
  ASSERT_TRUE(PostMessageW(a, WM_APP, 4, 40));

  MSG m;
  // PM_NOREMOVE leaves the message queued; the same one is taken for good near the end, after the
  // filtered reads have picked out the others.
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, UINT(WM_USER + 1));
  ASSERT_TRUE(PeekMessageW(&m, b, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, UINT(WM_USER + 2));
  // A window filter of -1 matches only messages posted to the thread, those with a null hwnd, so
  // it passes over the two still waiting for a.
  ASSERT_TRUE(PeekMessageW(&m, reinterpret_cast<HWND>(intptr_t(-1)), 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, UINT(WM_USER + 3));
  EXPECT_EQ(m.hwnd, nullptr);
  EXPECT_EQ(DispatchMessageW(&m), 0) << "a message for the thread reaches no procedure";
  // The range holds just WM_APP, so this message is taken ahead of WM_USER + 1, which was posted
  // first and stays queued.
  ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_APP, WM_APP, PM_REMOVE));
  EXPECT_EQ(m.message, UINT(WM_APP));
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, UINT(WM_USER + 1));
  EXPECT_EQ(m.hwnd, a);
  SeenMessages().clear();
  DispatchMessageW(&m);
  ASSERT_EQ(SeenMessages().size(), 1u);
  EXPECT_EQ(SeenMessages()[0].wParam, 1u);
  EXPECT_EQ(SeenMessages()[0].lParam, 10);
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));

  EXPECT_FALSE(PostMessageW(reinterpret_cast<HWND>(uintptr_t(0x12345670)), WM_USER, 0, 0));
  // A sent message bypasses the queue and returns the procedure's own result; 11 matches 5 + 6,
  // the two parameters.
  EXPECT_EQ(SendMessageW(a, WM_USER + 7, 5, 6), 11);
}

TEST_F(Queue, QuitComesAfterThePostedMessagesWhateverTheFilter) {
  HWND a = Make();
  PostMessageW(a, WM_USER, 0, 0);
  PostQuitMessage(3);
  MSG m;
  // The posted WM_USER lies outside this range, so it is skipped and stays queued, while the quit
  // is delivered in spite of the filter.
  ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_EQ(m.message, UINT(WM_QUIT)) << "WM_QUIT is taken whatever the range";
  EXPECT_EQ(m.wParam, 3u);
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, UINT(WM_USER));

  PostMessageW(a, WM_USER, 0, 0);
  PostQuitMessage(0);
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, UINT(WM_USER));
  // Looking without removing keeps the quit pending, so GetMessageW below still finds it, answers
  // FALSE and uses it up.
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, UINT(WM_QUIT));
  EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), FALSE);
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) << "one quit per PostQuitMessage";
}

TEST_F(Queue, TimersFireInOrderOfDueTimeOnlyWhenTheQueueIsEmpty) {
  StartFakeClock(1000);
  HWND w = Make();
  // The clock stands at 1000, so timer 1 is due at 1030 and timer 2, with its raised period, at
  // 1010. At 1009 neither may fire.
  EXPECT_EQ(SetTimer(w, 1, 30, nullptr), 1u);
  EXPECT_EQ(SetTimer(w, 2, 1, nullptr), 2u) << "1 ms is raised to 10";
  MSG m;
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  Win32TestClock().counter = 1009;
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  Win32TestClock().counter = 1010;
  PostMessageW(w, WM_USER, 0, 0);
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, UINT(WM_USER)) << "posted messages go before timers";
  // A timer seen with PM_NOREMOVE stays due, so the next call gets the same WM_TIMER. Only taking
  // it moves timer 2 on to 1020.
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, UINT(WM_TIMER));
  EXPECT_EQ(m.wParam, 2u);
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.wParam, 2u);
  EXPECT_EQ(m.hwnd, w);
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) << "taken: due again 10 ms later";

  // Long after: each timer gives one message, the earliest due first, no pile-up.
  Win32TestClock().counter = 1500;
  // By 1500 timer 2 has been due since 1020 and timer 1 since 1030, hence the order 2, 1. The loop
  // ends because a taken timer is next due a period after now, not at each period it missed.
  std::vector<WPARAM> ids;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) ids.push_back(m.wParam);
  EXPECT_EQ(ids, (std::vector<WPARAM>{2, 1}));

  EXPECT_TRUE(KillTimer(w, 2));
  EXPECT_FALSE(KillTimer(w, 2));
  Win32TestClock().counter = 2000;
  ids.clear();
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) ids.push_back(m.wParam);
  EXPECT_EQ(ids, (std::vector<WPARAM>{1}));
}

namespace {
// A timer procedure is a plain function with no pointer for the caller's data, so its calls are
// recorded in a variable outside the test.
std::vector<UINT_PTR> procCalls;
void TimerCallback(HWND, UINT message, UINT_PTR id, DWORD) {
  if (message == WM_TIMER) procCalls.push_back(id);
}
}  // namespace

TEST_F(Queue, TimerZeroOfAWindowAndThreadTimersWithProcedures) {
  StartFakeClock(0);
  HWND w = Make();
  EXPECT_NE(SetTimer(w, 0, 33, nullptr), 0u) << "id 0 of a window is a timer like any other";
  // With no window the id passed in is not used: SetTimer picks a new one, and that return value
  // is what KillTimer needs. Two such timers must therefore get different ids.
  UINT_PTR thread = SetTimer(nullptr, 0, 50, TimerCallback);
  EXPECT_NE(thread, 0u);
  UINT_PTR second = SetTimer(nullptr, 0, 50, TimerCallback);
  EXPECT_NE(second, thread);
  EXPECT_TRUE(KillTimer(nullptr, second));

  // The window's timer is due at 33 and the thread's only at 50, so exactly one message is ready
  // here.
  Win32TestClock().counter = 33;
  MSG m;
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, UINT(WM_TIMER));
  EXPECT_EQ(m.wParam, 0u);
  SeenMessages().clear();
  DispatchMessageW(&m);
  EXPECT_EQ(MessagesOf(w), (std::vector<UINT>{WM_TIMER}));

  Win32TestClock().counter = 50;
  // At 50 the window's timer is not due again until 66, and the -1 filter takes messages without a
  // window, so this can only be the thread timer.
  ASSERT_TRUE(PeekMessageW(&m, reinterpret_cast<HWND>(intptr_t(-1)), 0, 0, PM_REMOVE));
  EXPECT_EQ(m.hwnd, nullptr);
  procCalls.clear();
  // The message has no window, so dispatching it must reach the callback given to SetTimer.
  DispatchMessageW(&m);
  EXPECT_EQ(procCalls, (std::vector<UINT_PTR>{thread}));
  EXPECT_TRUE(KillTimer(w, 0));
  EXPECT_TRUE(KillTimer(nullptr, thread));
}

TEST_F(Queue, DestroyingAWindowDropsItsMessagesAndTimersAndItsHandleStaysUnknown) {
  StartFakeClock(0);
  HWND w = Make();
  SetTimer(w, 5, 10, nullptr);
  PostMessageW(w, WM_USER, 0, 0);
  SetPropW(w, u"pWorld", reinterpret_cast<HANDLE>(uintptr_t(0x1234)));
  SeenMessages().clear();
  EXPECT_TRUE(DestroyWindow(w));
  EXPECT_EQ(MessagesOf(w), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
  // The timer would have been due at 10, so an empty queue at 100 shows that both it and the
  // posted WM_USER went with the window.
  Win32TestClock().counter = 100;
  MSG m;
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(IsWindow(w));
  EXPECT_FALSE(DestroyWindow(w));
  EXPECT_EQ(RemovePropW(w, u"pWorld"), nullptr);
  // A new window is made at once, when a freed handle would be the likeliest to come back. Were it
  // reused, code holding the old handle would act on the wrong window.
  HWND next = Make();
  EXPECT_NE(next, w) << "handles are not reused";
  EXPECT_FALSE(IsWindow(w));
}

TEST_F(Queue, PropertiesArePointerSizedAndNamedWithoutCase) {
  HWND w = Make();
  int target = 0;
  // Wider than 32 bits, so storing a property in a 32-bit field would cut it and fail the
  // comparison below.
  HANDLE big = reinterpret_cast<HANDLE>(uintptr_t(0x123456789ABCull));
  EXPECT_EQ(GetPropW(w, u"pWorld"), nullptr);
  EXPECT_TRUE(SetPropW(w, u"pWorld", &target));
  EXPECT_EQ(GetPropW(w, u"PWORLD"), &target);
  EXPECT_TRUE(SetPropW(w, u"pworld", big));
  EXPECT_EQ(GetPropW(w, u"pWorld"), big) << "set again replaces";
  // An integer atom is a key of its own and lives beside the named property, which is removed
  // afterwards without touching it.
  EXPECT_TRUE(SetPropW(w, MAKEINTATOM(42), &target));
  EXPECT_EQ(GetPropW(w, MAKEINTATOM(42)), &target);
  EXPECT_EQ(RemovePropW(w, u"pWorld"), big);
  EXPECT_EQ(GetPropW(w, u"pWorld"), nullptr);
  EXPECT_EQ(RemovePropW(w, u"pWorld"), nullptr);
  EXPECT_FALSE(SetPropW(nullptr, u"x", &target));
  EXPECT_FALSE(SetPropW(w, nullptr, &target));
}

TEST_F(Queue, FocusMovesWithActivationMessages) {
  HWND a = Make(), b = Make();
  SeenMessages().clear();
  EXPECT_EQ(SetFocus(a), nullptr);
  EXPECT_EQ(GetFocus(), a);
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_EQ(MessagesOf(a), (std::vector<UINT>{WM_ACTIVATE, WM_SETFOCUS}));
  EXPECT_EQ(LOWORD(SeenMessages()[0].wParam), WA_ACTIVE);
  EXPECT_EQ(SeenMessages()[1].focusThen, a) << "GetFocus already answers the window inside WM_SETFOCUS";

  SeenMessages().clear();
  EXPECT_EQ(SetFocus(b), a);
  // Activation changes hands first, then focus: a goes inactive, b becomes active, a loses focus,
  // b gains it. The wParam of each focus message names the other window, the one gaining for
  // WM_KILLFOCUS and the one losing for WM_SETFOCUS.
  ASSERT_EQ(SeenMessages().size(), 4u);
  EXPECT_EQ(SeenMessages()[0].window, a);
  EXPECT_EQ(SeenMessages()[0].message, UINT(WM_ACTIVATE));
  EXPECT_EQ(LOWORD(SeenMessages()[0].wParam), WA_INACTIVE);
  EXPECT_EQ(SeenMessages()[1].window, b);
  EXPECT_EQ(SeenMessages()[2].message, UINT(WM_KILLFOCUS));
  EXPECT_EQ(SeenMessages()[2].wParam, WPARAM(b));
  EXPECT_EQ(SeenMessages()[3].message, UINT(WM_SETFOCUS));
  EXPECT_EQ(SeenMessages()[3].wParam, WPARAM(a));

  SeenMessages().clear();
  // The focused window gives up activation and focus before it hears of its destruction. Neither
  // passes to a, although a still exists, so both queries answer null.
  DestroyWindow(b);
  EXPECT_EQ(MessagesOf(b), (std::vector<UINT>{WM_ACTIVATE, WM_KILLFOCUS, WM_DESTROY, WM_NCDESTROY}));
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST_F(Queue, DefaultProcedureClosesAndTitles) {
  HWND a = Make();
  EXPECT_TRUE(SetWindowTextW(a, u"Murloft - Game"));
  WCHAR title[64];
  EXPECT_EQ(GetWindowTextW(a, title, 64), 14);
  EXPECT_EQ(std::u16string(title), u"Murloft - Game");
  // The capacity counts the terminator, so 5 leaves room for four characters, and the result is
  // the length copied.
  EXPECT_EQ(GetWindowTextW(a, title, 5), 4);
  EXPECT_EQ(std::u16string(title), u"Murl");

  SeenMessages().clear();
  // The default procedure carries this through in nested steps: SC_CLOSE sends WM_CLOSE, whose
  // default handling destroys the window, all before SendMessageW returns.
  SendMessageW(a, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(MessagesOf(a), (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
  EXPECT_FALSE(IsWindow(a));

  HWND b = Make();
  SeenMessages().clear();
  // Bit 29 of lParam (0x20000000) says that Alt is held. The later call differs only in that bit,
  // and its window must survive.
  SendMessageW(b, WM_SYSKEYDOWN, VK_F4, LPARAM(0x203E0001));
  EXPECT_FALSE(IsWindow(b)) << "Alt+F4 closes";
  HWND c = Make();
  SendMessageW(c, WM_SYSKEYDOWN, VK_F4, LPARAM(0x003E0001));
  EXPECT_TRUE(IsWindow(c)) << "F4 without Alt does not";
}

TEST_F(Queue, TranslateMessageTypesTheControlCharactersRightAfterTheirKey) {
  HWND w = Make();
  struct Case {
    WPARAM key;
    bool ctrl;
    std::u16string typed;
  };
  // Ctrl with a letter gives its place in the alphabet, so A is 1 and Z is 26 (0x1a). A plain
  // letter and Delete give no character from TranslateMessage here.
  const Case cases[] = {
      {VK_BACK, false, u"\b"}, {VK_RETURN, false, u"\r"}, {VK_ESCAPE, false, u"\x1b"}, {VK_TAB, false, u"\t"},
      {'A', false, u""},       {'A', true, u"\x01"},      {'Z', true, u"\x1a"},      {VK_BACK, true, u"\x7f"},
      {VK_DELETE, false, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.key));
    Win32TestKeys().active = true;
    Win32TestKeys().down[VK_CONTROL] = c.ctrl;
    // Posted before the key is translated, this marks the end of the characters. Taking it stops
    // the loop below and leaves the queue empty for the next case.
    PostMessageW(w, WM_USER, 0, 0);
    MSG key{};
    key.hwnd = w;
    key.message = WM_KEYDOWN;
    key.wParam = c.key;
    key.lParam = 1;
    EXPECT_TRUE(TranslateMessage(&key));
    std::u16string typed;
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) && m.message == WM_CHAR) {
      typed += char16_t(m.wParam);
      // Each character carries the lParam of the key message it came from.
      EXPECT_EQ(m.lParam, 1);
    }
    EXPECT_EQ(typed, c.typed);
    EXPECT_EQ(m.message, UINT(WM_USER)) << "the characters come before what was posted earlier";
  }
  MSG up{};
  up.hwnd = w;
  up.message = WM_KEYUP;
  up.wParam = VK_BACK;
  // A key release is a key message, so the answer is TRUE although no character is made; WM_USER
  // is not one and gives FALSE. The last peek confirms that neither queued anything.
  EXPECT_TRUE(TranslateMessage(&up));
  up.message = WM_USER;
  EXPECT_FALSE(TranslateMessage(&up));
  MSG m;
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Queue, PostedKeysDoNotMoveTheKeyState) {
  Win32ResetKeyState();
  HWND w = Make();
  PostMessageW(w, WM_KEYDOWN, 'K', 1);
  MSG m;
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  // GetKeyState is negative while a key is down. Reading a posted WM_KEYDOWN must not count as a
  // press, since no real key moved.
  EXPECT_GE(GetKeyState('K'), 0);
}

TEST(Cursor, CounterShowsWhileZeroOrMore) {
  // ShowCursor returns the counter after the change, so taking 1 off gives the value before this
  // call. From 0 the calls give 1, 0, -1, -2, -1, 0, which leaves the counter as it was found.
  int start = ShowCursor(TRUE) - 1;
  EXPECT_EQ(ShowCursor(FALSE), start);
  EXPECT_EQ(ShowCursor(FALSE), start - 1);
  EXPECT_EQ(ShowCursor(FALSE), start - 2);
  EXPECT_EQ(ShowCursor(TRUE), start - 1);
  EXPECT_EQ(ShowCursor(TRUE), start);
}

TEST(Frame, AdjustWindowRectForTheStylesOfTheGame) {
  struct Case {
    const char* name;
    DWORD style;
    BOOL menu;
    RECT want;
  };
  // Each wanted rectangle is the 1024 x 768 client area grown by its frame. The resizable window
  // adds 8 on every side and 23 of caption, so its top is -31; the fixed one adds 3, giving -26,
  // and a menu takes 20 more, giving -46.
  const Case cases[] = {
      {"full screen popup", 0x96080000, FALSE, {0, 0, 1024, 768}},
      {"resizable window", 0x06CF0000, FALSE, {-8, -31, 1032, 776}},
      {"fixed window", 0x06CA0000, FALSE, {-3, -26, 1027, 771}},
      {"fixed window with a menu", 0x06CA0000, TRUE, {-3, -46, 1027, 771}},
      {"bordered popup", WS_POPUP | WS_BORDER, FALSE, {-1, -1, 1025, 769}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RECT r{0, 0, 1024, 768};
    ASSERT_TRUE(AdjustWindowRect(&r, c.style, c.menu));
    EXPECT_EQ(r.left, c.want.left);
    EXPECT_EQ(r.top, c.want.top);
    EXPECT_EQ(r.right, c.want.right);
    EXPECT_EQ(r.bottom, c.want.bottom);
  }
  // The border takes 1 and the client edge 2 more, so the left side moves to -3.
  RECT edge{0, 0, 10, 10};
  AdjustWindowRectEx(&edge, WS_POPUP | WS_BORDER, FALSE, WS_EX_CLIENTEDGE);
  EXPECT_EQ(edge.left, -3);
  EXPECT_FALSE(AdjustWindowRect(nullptr, 0, FALSE));
}

TEST(Metrics, TheFakeAnswersFirst) {
  Win32TestMetrics().values[SM_CYSCREEN] = 720;
  Win32TestMetrics().values[SM_CXSCREEN] = 1280;
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 720);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
  // Only the two screen sizes were set, so this and the frame widths come from the layer's own
  // values, the ones the frame test above adds up. An unknown index gives 0.
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 23);
  EXPECT_EQ(GetSystemMetrics(SM_CXSIZEFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER), 8);
  EXPECT_EQ(GetSystemMetrics(12345), 0);
  RECT desk;
  // The desktop window's rectangle must follow the same faked screen size.
  ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &desk));
  EXPECT_EQ(desk.right, 1280);
  EXPECT_EQ(desk.bottom, 720);
  // The fake values are shared by the process and would otherwise reach later tests.
  Win32TestMetrics().values.clear();
}

TEST(MessageBox, WrittenAndRecordedWithoutBlocking) {
  // Set so that MessageBoxW answers at once; a real box would hold the test until someone closed
  // it.
  setenv("ORVANE_NO_MESSAGE_BOX", "1", 1);
  Win32TestMessageBoxes().clear();
  testing::internal::CaptureStderr();
  int answer = MessageBoxW(nullptr, u"The Data path is unreachable.\n\nThe application will now exit.", u"Warning (v2,536)",
                           MB_ICONWARNING | MB_SETFOREGROUND);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(answer, IDOK);
  EXPECT_NE(err.find("Warning (v2,536): The Data path is unreachable."), std::string::npos);
  // With nobody to press a button the default one is the answer: the second of Yes and No is No.
  EXPECT_EQ(MessageBoxW(nullptr, u"?", u"Q", MB_YESNO | MB_DEFBUTTON2), IDNO);
  ASSERT_EQ(Win32TestMessageBoxes().size(), 2u);
  EXPECT_EQ(Win32TestMessageBoxes()[0].caption, u"Warning (v2,536)");
  EXPECT_EQ(Win32TestMessageBoxes()[0].type, UINT(MB_ICONWARNING | MB_SETFOREGROUND));
}

TEST(Gdi, StockObjectsAndUnknownHandles) {
  HGDIOBJ black = GetStockObject(BLACK_BRUSH);
  EXPECT_NE(black, nullptr);
  EXPECT_NE(black, GetStockObject(WHITE_BRUSH));
  // Deleting a stock object reports success, while a handle that was never given out is refused.
  EXPECT_TRUE(DeleteObject(black));
  EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(uintptr_t(0x999990))));
  EXPECT_EQ(GetStockObject(-1), nullptr);
}
