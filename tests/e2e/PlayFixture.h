// The fixture of the play-throughs: the real murloft started under the run's own home and data
// home, its waits bounded, its failed waits' screenshots kept beside the test for each screen size.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "GameSession.h"
#include "PlayScreens.h"

class PlayThrough : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/murloft-play-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    run_ = folder;
    // Failed waits leave their screenshots beside the test, for the reader of a failed run, one
    // folder for each screen size and for full screen.
    const char* screen = std::getenv("ORVANE_X_SCREEN");
    game_.reset(new GameSession(ORVANE_MURLOFT_PATH, ORVANE_MURLOFT_FOLDER, run_,
                                std::string("play-through-shots-") + (screen ? screen : "default") +
                                    (std::getenv("ORVANE_PLAY_FULL_SCREEN") ? "-full" : "")));
    ASSERT_TRUE(game_->Ready()) << "no X display with the XTest extension";
  }

  void TearDown() override {
    game_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(run_, ignored);
  }

  bool Wait(const std::string& what, const GameSession::ScreenTest& test, WindowImage* seen) {
    return game_->WaitForScreen(what, test, kScreenMs, seen);
  }

  // Waits for the screen the test names showing the dialog of `reference` unchanged (but for its
  // first `skip` wide panels, see SameDialog). A failed
  // wait keeps the reference beside its last screenshot and says how far each of the reference's
  // wide panels differed on the last one.
  ::testing::AssertionResult WaitForSame(const std::string& what, const GameSession::ScreenTest& test,
                                         const WindowImage& reference, WindowImage* seen, size_t skip = 0) {
    WindowImage last;
    if (Wait(what, [&](const WindowImage& i) { last = i; return test(i) && SameDialog(i, reference, skip); }, seen))
      return ::testing::AssertionSuccess();
    game_->SaveShot(what + "-reference", reference);
    if (last.Empty()) return ::testing::AssertionFailure() << what << ": no screenshot taken";
    auto failure = ::testing::AssertionFailure() << what << ": the screen test " << (test(last) ? "held" : "failed")
                                                  << "; changed share of each wide panel:";
    for (const Panel& p : PanelsOf(reference))
      if (p.box.Width() > 2 * p.box.Height())
        failure << " " << last.ChangedShare(reference, p.box.x0, p.box.y0, p.box.x1, p.box.y1);
    return failure;
  }

  // The energy of the second of sound recorded from `from` on, once it is all there.
  double SecondAfter(int64_t from) {
    DiskAudio& audio = game_->Audio();
    const int64_t to = from + DiskAudio::FramesOf(1000);
    if (!audio.WaitForFrames(to, kScreenMs)) return -1;
    return audio.Energy(from, to);
  }

  // What the second after `from` keeps playing: a tune goes on through it, while a short sound
  // (a click, the room's clock ticking now and then) does not raise it.
  double MusicAfter(int64_t from) {
    DiskAudio& audio = game_->Audio();
    const int64_t to = from + DiskAudio::FramesOf(1000);
    if (!audio.WaitForFrames(to, kScreenMs)) return -1;
    return audio.SteadyEnergy(from, to, DiskAudio::FramesOf(50));
  }

  // The loudest 50 ms of the second after `from`.
  double LoudestAfter(int64_t from) {
    DiskAudio& audio = game_->Audio();
    const int64_t to = from + DiskAudio::FramesOf(1000);
    if (!audio.WaitForFrames(to, kScreenMs)) return -1;
    return audio.PeakEnergy(from, to, DiskAudio::FramesOf(50));
  }

  // The energy of the second of sound recorded before `to`.
  double SecondBefore(int64_t to) {
    const int64_t from = to - DiskAudio::FramesOf(1000);
    return from < 0 ? -1 : game_->Audio().Energy(from, to);
  }

  // Waits until a screenshot passes the test; seen gets it. Boards whose buttons and targets move
  // on are never still: these waits ask only for the test.
  bool WaitFor(const std::string& what, const GameSession::ScreenTest& test, WindowImage* seen, int ms = kScreenMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    WindowImage now;
    while (std::chrono::steady_clock::now() < deadline && game_->Running()) {
      if (game_->Capture(&now) && test(now)) {
        *seen = now;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    game_->SaveShot(what, now);
    return false;
  }

  // Whether the window's picture leaves `before` within the time, in the whole window or in the
  // area (no still picture asked); the last picture is kept as <what>.ppm when it does not.
  bool ChangesWithin(const WindowImage& before, int ms) {
    return ChangesWithin(before, PixelBox{0, 0, before.Width(), before.Height()}, ms);
  }
  bool ChangesWithin(const WindowImage& before, const PixelBox& area, int ms, const char* what = nullptr) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    WindowImage now;
    while (std::chrono::steady_clock::now() < deadline && game_->Running()) {
      if (game_->Capture(&now) && now.ChangedShare(before, area.x0, area.y0, area.x1, area.y1) > 0.02) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    if (what) game_->SaveShot(what, now);
    return false;
  }

  // What a screen without a page must hold unchanged to count as shown: the whole window (the
  // scene's room), or the menu bar beside a board whose buttons and targets move on.
  enum class Still { kWindow, kMenuBar };

  // Presses Return, the key of a page's next arrow, on each still page until a lit screen without
  // one shows, its fade over (seen gets it; pages, when given, the number of pages turned). A
  // press the page did not take (one in its fade) is pressed again once the page has stood
  // unchanged a while; loading screens go on by themselves.
  // With tutorial, a level's first visit: its board may stand a while before its tutorial's page
  // comes over it (the level readies itself first), so a screen without a page counts only after
  // a tutorial page.
  bool PassPages(WindowImage* seen, int* pages = nullptr, bool tutorial = false, Still still = Still::kMenuBar) {
    int turned = 0;
    bool tutorialSeen = !tutorial;
    WindowImage last;
    for (int presses = 0; presses < 3 * kMostTextPages; ++presses) {
      WindowImage first, page;
      auto since = std::chrono::steady_clock::now();
      const bool shown = WaitFor("page", [&](const WindowImage& now) {
        PixelBox arrow;
        const bool button = PageButton(now, &arrow);
        if (!button && (!ShowsRoom(now) || !tutorialSeen)) {
          first = WindowImage();
          return false;
        }
        const int barWidth = now.Width() * kMenubarWidth / kVirtualWidth;
        const bool unchanged = !first.Empty() && PageButton(first, &arrow) == button &&
                               (button || still == Still::kWindow
                                    ? now.ChangedShare(first) < 0.002
                                    : now.ChangedShare(first, 0, 0, barWidth, now.Height()) < 0.01);
        if (!unchanged) {
          first = now;
          since = std::chrono::steady_clock::now();
          return false;
        }
        return std::chrono::steady_clock::now() - since >= std::chrono::milliseconds(kSteadyMs);
      }, &page);
      if (!shown) return false;
      last = page;
      PixelBox arrow;
      if (!PageButton(page, &arrow)) {
        *seen = page;
        if (pages) *pages = turned;
        return true;
      }
      tutorialSeen = tutorialSeen || TutorialPage(page);
      if (!game_->Key("Return")) return false;
      if (ChangesWithin(page, kRetryMs)) ++turned;
    }
    game_->SaveShot("pages-unturned", last);
    return false;
  }

  // Where the run stands, with the seconds since it began, for the reader of a slow run.
  void Progress(const std::string& what) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun_).count();
    std::printf("[ %6.1f s ] %s\n", seconds, what.c_str());
    std::fflush(stdout);
  }

  // Presses the options' music row well left of its first tick, on its label (the slider's lowest
  // value), and holds until the row shows that value: the frame that draws it comes after the
  // volume went to 0, whatever frames the program read the press in. muted gets the sound's
  // length at that picture.
  bool MusicToLowest(const Panel& music, int64_t* muted) {
    WindowImage lowest;
    if (!game_->PressUntil(music.box.x0 + music.box.Width() / 8, music.box.CenterY(),
                           [&](const WindowImage& i) { return SliderAtLowest(i, music); }, kScreenMs, &lowest))
      return false;
    *muted = game_->Audio().Frames();
    return true;
  }

  // From the main menu: the options' music slider to its lowest, the options closed; menu gets
  // the main menu again.
  void MuteTheMusic(WindowImage* menuImage) {
    auto menu = PanelsOf(*menuImage);
    ASSERT_TRUE(game_->Click(OptionsButton(menu).box.CenterX(), OptionsButton(menu).box.CenterY()));
    WindowImage options;
    ASSERT_TRUE(Wait("options", ShowsOptions, &options)) << game_->Output();
    int64_t muted = 0;
    ASSERT_TRUE(MusicToLowest(PanelsOf(options)[0], &muted)) << game_->Output();
    PixelBox close;
    ASSERT_TRUE(NavigationButton(options, &close));
    ASSERT_TRUE(game_->Click(close.CenterX(), close.CenterY()));
    ASSERT_TRUE(Wait("main-menu-muted", ShowsMainMenu, menuImage)) << game_->Output();
  }

  // The first start, to the main menu: the window (on a screen lower than the game's window, the
  // window shrinks to fit it), the intro's picture, then the menu with its music; menu gets it.
  void StartToTheMainMenu(WindowImage* menu) {
    std::string why;
    ASSERT_TRUE(game_->Start(true, &why)) << why << game_->Output();
    WindowImage intro;
    ASSERT_TRUE(Wait("intro", ShowsPicture, &intro)) << "no intro picture" << game_->Output();
    ASSERT_TRUE(Wait("main-menu", ShowsMainMenu, menu)) << game_->Output();
    // Measured once the game draws: a full-screen window covers the screen from its renderer's start.
    int width = 0, height = 0;
    ASSERT_TRUE(game_->WindowSize(&width, &height));
    if (const char* expected = std::getenv("ORVANE_PLAY_WINDOW")) {
      EXPECT_EQ(std::to_string(width) + "x" + std::to_string(height), expected);
    }
    // Full screen on a screen of another shape: the picture as wide as the screen, black bars
    // above and below it.
    if (const char* expected = std::getenv("ORVANE_PLAY_PICTURE")) {
      PixelBox picture;
      ASSERT_TRUE(game_->Picture(&picture));
      EXPECT_EQ(std::to_string(picture.Width()) + "x" + std::to_string(picture.Height()), expected);
      WindowImage whole;
      ASSERT_TRUE(game_->CaptureWindow(&whole));
      EXPECT_LT(whole.MeanBrightness(0, 0, whole.Width(), picture.y0), 2.0) << "the bar above";
      EXPECT_LT(whole.MeanBrightness(0, picture.y1, whole.Width(), whole.Height()), 2.0) << "the bar below";
      EXPECT_GT(whole.MeanBrightness(0, picture.y0, whole.Width(), picture.y0 + 8), 10.0) << "the picture's top row";
      EXPECT_GT(whole.MeanBrightness(0, picture.y1 - 8, whole.Width(), picture.y1), 5.0) << "its bottom row";
    }
    EXPECT_GT(SecondAfter(game_->Audio().Frames()), kHeard) << "no music in the main menu";
  }

  std::string SaveFolder() const { return run_ + "/data/Murloft Murloft/"; }
  std::string OptionsFile() const { return SaveFolder() + "Murloft.v2.5.options.sav"; }

  // The bytes of a file the program wrote; empty when there is none.
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Quits through the main menu's quit and the question's yes; the program ends with 0.
  void QuitThroughTheMenu(const WindowImage& menu) {
    auto panels = PanelsOf(menu);
    ASSERT_GE(panels.size(), 3u);
    ASSERT_TRUE(game_->Click(QuitButton(panels).box.CenterX(), QuitButton(panels).box.CenterY()));
    WindowImage question;
    ASSERT_TRUE(Wait("quit-question", ShowsQuestion, &question)) << game_->Output();
    auto answers = PanelsOf(question);
    ASSERT_TRUE(game_->Click(answers[1].box.CenterX(), answers[1].box.CenterY()));
    int code = -1;
    ASSERT_TRUE(game_->WaitForExit(kEndMs, &code)) << "no end after the quit" << game_->Output();
    EXPECT_EQ(code, 0) << game_->Output();
  }

  std::string run_;
  std::unique_ptr<GameSession> game_;
  std::chrono::steady_clock::time_point begun_ = std::chrono::steady_clock::now();
  // A page that has not begun to change this long after its key took none.
  static constexpr int kRetryMs = 2500;
  static constexpr int kPollMs = 40;
  // How long a screen stands unchanged to count as shown.
  static constexpr int kSteadyMs = 300;
};
