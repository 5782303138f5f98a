// The game played from start to quit as a person plays it: the real murloft on the test's own X
// server, driven by XTest pointer and key events on its window and judged by screenshots of it,
// by the sound it mixed (recorded by SDL's disk driver) and by the files it kept under the run's
// own data home. The dialog's pages are told apart by the panels they show; a second start finds
// what the first one chose.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ChapterDescription.h"
#include "GameSession.h"

namespace {

// LIGHT COLOR_CLEAR_R, _G, _B of the demo settings: the dialog's background.
constexpr uint32_t kClearColour = 0x969696;
// Generous bounds: a sanitized build on a software renderer is slow on a busy machine.
constexpr int kScreenMs = 60000;
constexpr int kEndMs = 30000;
// Sound levels (root mean square of 16-bit samples): music and clicks are far above the first,
// a muted mix is exactly 0.
constexpr double kHeard = 300;
constexpr double kSilent = 20;
constexpr int kOptionsFileSize = 326;
// The room of the chapter's scene, in its own units, and its parts' quads; its camera stays at
// the fitted zoom.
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

bool Near(uint32_t a, uint32_t b, int tolerance = 6) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
    if (d > tolerance || d < -tolerance) return false;
  }
  return true;
}

// The dialog's items are all wider than high; the moon of the menu scene is not one.
std::vector<Panel> PanelsOf(const WindowImage& image) {
  std::vector<Panel> panels;
  for (const Panel& p : image.Panels(image.Width() / 16, image.Height() / 40))
    if (2 * p.box.Width() >= 3 * p.box.Height()) panels.push_back(p);
  return panels;
}

bool Lit(const Panel& p) { return p.brightness > 180; }

bool OneColumn(const std::vector<Panel>& panels) {
  for (const Panel& p : panels)
    if (std::abs(p.box.CenterX() - panels[0].box.CenterX()) > 4 || std::abs(p.box.Width() - panels[0].box.Width()) > 4)
      return false;
  return true;
}

// A picture of the intro: the middle is neither the background nor black.
bool ShowsPicture(const WindowImage& image) {
  const uint32_t middle = image.At(image.Width() / 2, image.Height() / 2);
  return !Near(middle, kClearColour, 3) && !Near(middle, 0, 3);
}

// Play first, options next to last, quit last (extras between them where the chapter has them):
// lit panels of one width in a column.
bool ShowsMainMenu(const WindowImage& image) {
  auto panels = PanelsOf(image);
  return panels.size() >= 3 && panels.size() <= 4 && OneColumn(panels) &&
         std::all_of(panels.begin(), panels.end(), Lit);
}

const Panel& PlayButton(const std::vector<Panel>& menu) { return menu.front(); }
const Panel& OptionsButton(const std::vector<Panel>& menu) { return menu[menu.size() - 2]; }
const Panel& QuitButton(const std::vector<Panel>& menu) { return menu.back(); }

// Three slider rows (music, sounds, brightness), wider than the buttons below them: full screen,
// language, credits and, where the chapter offers them, the legal notices.
constexpr size_t kLanguageButton = 4;
bool ShowsOptions(const WindowImage& image) {
  auto panels = PanelsOf(image);
  return panels.size() >= 6 && panels.size() <= 7 && panels[0].box.Width() > panels[3].box.Width() + 20 &&
         std::abs(panels[0].box.Width() - panels[2].box.Width()) <= 4;
}

// One row of two panels: the current language lit, the other dimmed.
bool ShowsLanguages(const WindowImage& image) {
  auto panels = PanelsOf(image);
  return panels.size() == 2 && std::abs(panels[0].box.CenterY() - panels[1].box.CenterY()) <= 4 &&
         Lit(panels[0]) != Lit(panels[1]);
}

// The question over two answers in a column, the question wider.
bool ShowsQuestion(const WindowImage& image) {
  auto panels = PanelsOf(image);
  return panels.size() == 3 && panels[0].box.Width() > panels[1].box.Width() + 20 &&
         std::abs(panels[1].box.Width() - panels[2].box.Width()) <= 4;
}

// The label over the entry line, both of one width.
bool ShowsNameEntry(const WindowImage& image) {
  auto panels = PanelsOf(image);
  return panels.size() == 2 && panels[1].box.y0 > panels[0].box.y1 &&
         std::abs(panels[0].box.Width() - panels[1].box.Width()) <= 4;
}

// The round navigation button in the lower-right corner: the red close or the green next.
bool NavigationButton(const WindowImage& image, PixelBox* box) {
  const int w = image.Width(), h = image.Height();
  PixelBox found{w, h, 0, 0};
  for (int y = h * 4 / 5; y < h; ++y)
    for (int x = w * 4 / 5; x < w; ++x) {
      const uint32_t p = image.At(x, y);
      const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
      if (!((r > 150 && g < 90 && b < 90) || (g > 120 && r < 110 && b < 120 && g > r + 40))) continue;
      found.x0 = std::min(found.x0, x), found.y0 = std::min(found.y0, y);
      found.x1 = std::max(found.x1, x + 1), found.y1 = std::max(found.y1, y + 1);
    }
  if (found.Width() < 10 || found.Height() < 10) return false;
  *box = found;
  return true;
}

// The round button of a text or tutorial page in the lower-right corner: the green next arrow or,
// on a last page, the red close; a page's own colour may fill the corner around it.
bool PageButton(const WindowImage& image, PixelBox* box) {
  const int w = image.Width(), h = image.Height();
  for (int red = 0; red < 2; ++red) {
    PixelBox found{w, h, 0, 0};
    for (int y = h * 4 / 5; y < h; ++y)
      for (int x = w * 4 / 5; x < w; ++x) {
        const uint32_t p = image.At(x, y);
        const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
        if (red ? !(r > 150 && g < 90 && b < 90) : !(g > 120 && r < 110 && b < 120 && g > r + 40)) continue;
        found.x0 = std::min(found.x0, x), found.y0 = std::min(found.y0, y);
        found.x1 = std::max(found.x1, x + 1), found.y1 = std::max(found.y1, y + 1);
      }
    if (found.Width() >= 10 && found.Height() >= 10 && found.Width() <= w / 8 && found.Height() <= h / 6) {
      *box = found;
      return true;
    }
  }
  return false;
}

// The over-click rule's red screen: nearly all the window that red.
bool ShowsPenalty(const WindowImage& image) {
  int red = 0, all = 0;
  for (int y = 0; y < image.Height(); y += 8)
    for (int x = 0; x < image.Width(); x += 8, ++all) {
      const uint32_t p = image.At(x, y);
      red += (p >> 16 & 0xFF) > 150 && (p >> 8 & 0xFF) < 90 && (p & 0xFF) < 90;
    }
  return red * 10 > all * 9;
}

// Where a part of the room shows in a window of that size: the room is drawn at the zoom that
// fits it beside the menu bar and above the toolbar, from the menu bar's edge and the top, in the
// virtual screen the window scales. Its box is the part's quad, a little inside.
PixelBox RoomBox(const ScenePart& part, int width, int height) {
  const float zoom = std::max(float(kVirtualWidth - kMenubarWidth) / kRoomWidth,
                              float(kVirtualHeight - kToolbarHeight) / kRoomHeight);
  const float sx = float(width) / kVirtualWidth, sy = float(height) / kVirtualHeight;
  auto x = [&](float room) { return int((kMenubarWidth + room * zoom) * sx); };
  auto y = [&](float room) { return int(room * zoom * sy); };
  const float half = kPartSize / 2 - 8;
  return PixelBox{x(part.x - half), y(part.y - half), x(part.x + half), y(part.y + half)};
}

// The lit room of the scene: its picture fills the window, far brighter than the dark pages of
// texts and loading.
bool ShowsRoom(const WindowImage& image) {
  return image.MeanBrightness(0, 0, image.Width(), image.Height()) > 40;
}

// The stretch of a slider row its ticks take: the dark pixels of the row's right half.
bool SliderTicks(const WindowImage& image, const Panel& row, int* first, int* last) {
  *first = row.box.x1;
  *last = row.box.x0;
  for (int x = row.box.CenterX(); x < row.box.x1; ++x)
    for (int y = row.box.y0 + row.box.Height() / 4; y < row.box.y1 - row.box.Height() / 4; ++y) {
      const uint32_t p = image.At(x, y);
      if (((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3 < 150) {
        *first = std::min(*first, x);
        *last = std::max(*last, x);
      }
    }
  return *first < *last;
}

// The dialog shows the same items in both pictures: same panels, same texts and slider ticks (the
// menu scene behind them may have moved).
// The menu scenes behind a dialog move their camera, and a lit part of the backdrop (the moon,
// round where the dialog's items are wide) can pass for a panel or touch one: the dialog is the
// wide panels of the picture b, each unchanged in a inside its frame.
bool SameDialog(const WindowImage& a, const WindowImage& b) {
  size_t compared = 0;
  for (const Panel& p : PanelsOf(b)) {
    if (p.box.Width() <= 2 * p.box.Height()) continue;
    const int insetX = std::max(8, p.box.Width() / 20), insetY = std::max(4, p.box.Height() / 10);
    if (a.ChangedShare(b, p.box.x0 + insetX, p.box.y0 + insetY, p.box.x1 - insetX, p.box.y1 - insetY) > 0.01)
      return false;
    ++compared;
  }
  return compared > 0;
}

class PlayThrough : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/murloft-play-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    run_ = folder;
    // Failed waits leave their screenshots beside the test, for the reader of a failed run, one
    // folder for each screen size.
    const char* screen = std::getenv("ORVANE_X_SCREEN");
    game_.reset(new GameSession(ORVANE_MURLOFT_PATH, ORVANE_MURLOFT_FOLDER, run_,
                                std::string("play-through-shots-") + (screen ? screen : "default")));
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

  // Waits for the screen the test names showing the dialog of `reference` unchanged. A failed
  // wait keeps the reference beside its last screenshot and says how far each of the reference's
  // wide panels differed on the last one.
  ::testing::AssertionResult WaitForSame(const std::string& what, const GameSession::ScreenTest& test,
                                         const WindowImage& reference, WindowImage* seen) {
    WindowImage last;
    if (Wait(what, [&](const WindowImage& i) { last = i; return test(i) && SameDialog(i, reference); }, seen))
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

  // Presses Return, the key of a page's next arrow, on each text page (a still screen with the
  // arrow) until a still screen without one shows; seen gets it. A press the page does not take
  // (one that falls in its fade) is pressed again once the screen has stood still for a while.
  // pages (may be null) gets the number of pages and loading screens passed.
  bool PassTextPages(WindowImage* seen, int* pages = nullptr) {
    for (int presses = 0; presses < kMostTextPages; ++presses) {
      WindowImage page;
      if (!WaitForStill("text-page", &page)) return false;
      PixelBox arrow;
      const bool button = PageButton(page, &arrow);
      if (!button && ShowsRoom(page)) {
        *seen = page;
        if (pages) *pages = presses;
        return true;
      }
      // A loading screen goes on by itself.
      if (button && !game_->Key("Return")) return false;
      WindowImage next;
      game_->WaitForChange("next-page", page, PixelBox{0, 0, page.Width(), page.Height()}, 0.02, kPageMs, &next);
    }
    return false;
  }

  // Two screenshots in a row alike: no fade running.
  bool WaitForStill(const std::string& what, WindowImage* seen) {
    WindowImage last;
    return Wait(what, [&](const WindowImage& now) {
      const bool still = !last.Empty() && now.ChangedShare(last) < 0.002;
      last = now;
      return still;
    }, seen);
  }

  // From the main menu: the options' music slider to its lowest, the options closed; menu gets
  // the main menu again.
  void MuteTheMusic(WindowImage* menuImage) {
    auto menu = PanelsOf(*menuImage);
    ASSERT_TRUE(game_->Click(OptionsButton(menu).box.CenterX(), OptionsButton(menu).box.CenterY()));
    WindowImage options;
    ASSERT_TRUE(Wait("options", ShowsOptions, &options)) << game_->Output();
    const Panel music = PanelsOf(options)[0];
    ASSERT_TRUE(game_->PressUntilChanged(music.box.x0 + music.box.Width() / 8, music.box.CenterY(), options,
                                         music.box, kScreenMs))
        << game_->Output();
    PixelBox close;
    ASSERT_TRUE(NavigationButton(options, &close));
    ASSERT_TRUE(game_->Click(close.CenterX(), close.CenterY()));
    ASSERT_TRUE(Wait("main-menu-muted", ShowsMainMenu, menuImage)) << game_->Output();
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
};

}  // namespace

TEST_F(PlayThrough, FirstStartSetsTheOptionsAndQuitsThenASecondStartFindsThem) {
  std::string why;
  ASSERT_TRUE(game_->Start(true, &why)) << why << game_->Output();
  // On a screen lower than the game's window the window shrinks to fit it.
  int width = 0, height = 0;
  ASSERT_TRUE(game_->Size(&width, &height));
  if (const char* expected = std::getenv("ORVANE_PLAY_WINDOW")) {
    EXPECT_EQ(std::to_string(width) + "x" + std::to_string(height), expected);
  }
  WindowImage image;
  ASSERT_TRUE(Wait("intro", ShowsPicture, &image)) << "no intro picture" << game_->Output();
  WindowImage menuEnglish;
  ASSERT_TRUE(Wait("main-menu", ShowsMainMenu, &menuEnglish)) << game_->Output();
  EXPECT_GT(SecondAfter(game_->Audio().Frames()), kHeard) << "no music in the main menu";

  // The options: the music slider down to its first tick silences the music.
  auto menu = PanelsOf(menuEnglish);
  ASSERT_TRUE(game_->Click(OptionsButton(menu).box.CenterX(), OptionsButton(menu).box.CenterY()));
  WindowImage optionsEnglish;
  ASSERT_TRUE(Wait("options", ShowsOptions, &optionsEnglish)) << game_->Output();
  auto options = PanelsOf(optionsEnglish);
  int first = 0, last = 0;
  ASSERT_TRUE(SliderTicks(optionsEnglish, options[0], &first, &last));
  // Well left of the first tick, on the row's label: the slider's lowest value.
  const int lowest = options[0].box.x0 + options[0].box.Width() / 8;
  ASSERT_TRUE(game_->PressUntilChanged(lowest, options[0].box.CenterY(), optionsEnglish, options[0].box, kScreenMs))
      << "the music slider did not follow the press" << game_->Output();
  const int64_t muted = game_->Audio().Frames();
  // The mixer's buffers still hold a little music at the mark.
  EXPECT_LT(SecondAfter(muted + DiskAudio::FramesOf(500)), kSilent) << "music after its volume went to 0";

  // The language page, with the click heard over the muted music; French chosen.
  const int64_t clicked = game_->Audio().Frames();
  ASSERT_TRUE(game_->Click(options[kLanguageButton].box.CenterX(), options[kLanguageButton].box.CenterY()));
  WindowImage languages;
  ASSERT_TRUE(Wait("languages", ShowsLanguages, &languages)) << game_->Output();
  EXPECT_GT(LoudestAfter(clicked), kHeard) << "no click heard";
  auto flags = PanelsOf(languages);
  const Panel& other = Lit(flags[0]) ? flags[1] : flags[0];
  ASSERT_TRUE(game_->Click(other.box.CenterX(), other.box.CenterY()));
  WindowImage optionsFrench;
  ASSERT_TRUE(Wait("options-french", ShowsOptions, &optionsFrench)) << game_->Output();
  auto french = PanelsOf(optionsFrench);
  EXPECT_GT(optionsFrench.ChangedShare(optionsEnglish, french[kLanguageButton].box.x0, french[kLanguageButton].box.y0, french[kLanguageButton].box.x1,
                                       french[kLanguageButton].box.y1),
            0.01)
      << "the options still in the first language";

  // Closed: the main menu in French.
  PixelBox close;
  ASSERT_TRUE(NavigationButton(optionsFrench, &close));
  ASSERT_TRUE(game_->Click(close.CenterX(), close.CenterY()));
  WindowImage menuFrench;
  ASSERT_TRUE(Wait("main-menu-french", ShowsMainMenu, &menuFrench)) << game_->Output();
  menu = PanelsOf(menuFrench);
  EXPECT_GT(menuFrench.ChangedShare(menuEnglish, menu[0].box.x0, menu[0].box.y0, menu[0].box.x1, menu[0].box.y1), 0.01);
  ASSERT_NO_FATAL_FAILURE(QuitThroughTheMenu(menuFrench));

  struct stat file;
  ASSERT_EQ(stat(OptionsFile().c_str(), &file), 0) << "no options file under the data home";
  EXPECT_EQ(file.st_size, kOptionsFileSize);

  // The second start: French and no music.
  ASSERT_TRUE(game_->Start(true, &why)) << why << game_->Output();
  WindowImage again;
  // The backdrop moves under the dialog: wait for a picture of the whole menu, as the first start
  // left it.
  ASSERT_TRUE(WaitForSame("main-menu-again", ShowsMainMenu, menuFrench, &again))
      << "the main menu looks other than the first start left it" << game_->Output();
  EXPECT_LT(SecondAfter(game_->Audio().Frames()), kSilent) << "music at a volume of 0";
  menu = PanelsOf(again);
  ASSERT_TRUE(game_->Click(OptionsButton(menu).box.CenterX(), OptionsButton(menu).box.CenterY()));
  WindowImage optionsAgain;
  ASSERT_TRUE(WaitForSame("options-again", ShowsOptions, optionsFrench, &optionsAgain))
      << "the options other than they were set" << game_->Output();
  ASSERT_TRUE(NavigationButton(optionsAgain, &close));
  ASSERT_TRUE(game_->Click(close.CenterX(), close.CenterY()));
  ASSERT_TRUE(Wait("main-menu-closing", ShowsMainMenu, &again)) << game_->Output();
  ASSERT_NO_FATAL_FAILURE(QuitThroughTheMenu(again));
}

TEST_F(PlayThrough, ANameTypedIntoTheEntryIsKeptForItsProfile) {
  std::string why;
  ASSERT_TRUE(game_->Start(true, &why)) << why << game_->Output();
  WindowImage image;
  ASSERT_TRUE(Wait("main-menu", ShowsMainMenu, &image)) << game_->Output();
  auto menu = PanelsOf(image);
  ASSERT_TRUE(game_->Click(PlayButton(menu).box.CenterX(), PlayButton(menu).box.CenterY()));
  WindowImage entry;
  ASSERT_TRUE(Wait("name-entry", ShowsNameEntry, &entry)) << "no name asked on the first play" << game_->Output();
  const PixelBox line = PanelsOf(entry)[1].box;
  ASSERT_TRUE(game_->TypeInto("Ada", line, kScreenMs)) << "a typed letter did not show" << game_->Output();
  WindowImage typed;
  ASSERT_TRUE(game_->Capture(&typed));
  // Backspace takes the last letter off, a letter typed again puts it back as it was.
  ASSERT_TRUE(game_->Key("BackSpace"));
  WindowImage erased;
  ASSERT_TRUE(game_->WaitForChange("erased", typed, line, 0.0, kScreenMs, &erased)) << game_->Output();
  ASSERT_TRUE(game_->TypeInto("a", line, kScreenMs)) << game_->Output();
  WindowImage again;
  ASSERT_TRUE(WaitForSame("retyped", [](const WindowImage&) { return true; }, typed, &again))
      << "the entry differs from the name typed first" << game_->Output();
  ASSERT_TRUE(game_->Key("Return"));

  // The story starts from the chapter's virgin profile.
  WindowImage started;
  EXPECT_TRUE(Wait("story", [](const WindowImage& i) { return !ShowsNameEntry(i) && !ShowsMainMenu(i); }, &started))
      << "the story did not start" << game_->Output();
  ASSERT_TRUE(game_->RequestClose());
  int code = -1;
  ASSERT_TRUE(game_->WaitForExit(kEndMs, &code)) << "no end after the close request" << game_->Output();
  EXPECT_EQ(code, 0) << game_->Output();

  // The name is kept among the options (UTF-16), and the first slot's profile is written.
  const std::string options = Contents(OptionsFile());
  EXPECT_NE(options.find(std::string("A\0d\0a\0\0\0", 8)), std::string::npos) << "no name Ada in the options: " << [&] {
    std::string narrow;  // the file's UTF-16 letters, for the failure's reader
    for (size_t i = 0; i + 1 < options.size(); i += 2)
      narrow += (options[i] >= 32 && options[i] < 127 && options[i + 1] == 0) ? options[i] : '.';
    return narrow;
  }();
  struct stat file;
  EXPECT_EQ(stat((SaveFolder() + "Murloft.v2.5.profile_full_0.sav").c_str(), &file), 0) << "no profile for the slot";
}

TEST_F(PlayThrough, ANewStoryOpensTheRoomWhereTheFirstSearchIsFoundClickByClickAndMissesArePunished) {
  SceneDescription scene;
  std::string why;
  ASSERT_TRUE(ReadSceneDescription(std::string(ORVANE_DEMO_FOLDER) + "/levels/level_0.txt", &scene, &why)) << why;
  ASSERT_FALSE(scene.searches.empty());
  ASSERT_FALSE(scene.searches[0].layers.empty());
  ASSERT_TRUE(game_->Start(true, &why)) << why << game_->Output();
  WindowImage menuImage;
  ASSERT_TRUE(Wait("main-menu", ShowsMainMenu, &menuImage)) << game_->Output();
  // The music off first, so that the scene's sounds stand out of silence.
  ASSERT_NO_FATAL_FAILURE(MuteTheMusic(&menuImage));
  auto menu = PanelsOf(menuImage);
  ASSERT_TRUE(game_->Click(PlayButton(menu).box.CenterX(), PlayButton(menu).box.CenterY()));
  WindowImage entry;
  ASSERT_TRUE(Wait("name-entry", ShowsNameEntry, &entry)) << game_->Output();
  ASSERT_TRUE(game_->TypeInto("Ada", PanelsOf(entry)[1].box, kScreenMs)) << game_->Output();
  ASSERT_TRUE(game_->Key("Return"));

  // The story's first text and the scene's tutorial, a page at a time, then the room.
  WindowImage room;
  ASSERT_TRUE(PassTextPages(&room)) << "the room did not show" << game_->Output();
  int width = 0, height = 0;
  ASSERT_TRUE(game_->Size(&width, &height));

  // The first wanted part of the first search, clicked where the chapter places it: it leaves the
  // room with its found sound.
  const ScenePart& wanted = scene.layers[size_t(scene.searches[0].layers[0])];
  const PixelBox part = RoomBox(wanted, width, height);
  const int64_t clicked = game_->Audio().Frames();
  ASSERT_TRUE(game_->Click(part.CenterX(), part.CenterY()));
  WindowImage found;
  EXPECT_TRUE(game_->WaitForChange("found", room, part, 0.2, kScreenMs, &found))
      << "the clicked part stayed in the room" << game_->Output();
  EXPECT_GT(LoudestAfter(clicked), kHeard) << "no found sound";
  const PixelBox bar{0, height * (kVirtualHeight - kToolbarHeight) / kVirtualHeight, width, height};
  WindowImage listed;
  EXPECT_TRUE(game_->WaitForChange("found-listed", room, bar, 0.005, kScreenMs, &listed))
      << "the toolbar's list did not change" << game_->Output();

  // Misses in a row, as fast as the over-click rule counts them, where no part lies: the game
  // stops for a moment behind its red penalty screen, then the room comes back.
  const PixelBox empty = RoomBox(ScenePart{0, "", 0, 400, 400}, width, height);
  for (int i = 0; i < kOverClicks; ++i) ASSERT_TRUE(game_->Click(empty.CenterX(), empty.CenterY()));
  WindowImage penalty;
  EXPECT_TRUE(Wait("penalty", ShowsPenalty, &penalty)) << "no penalty for the misses" << game_->Output();
  ASSERT_TRUE(Wait("room-after-penalty", [](const WindowImage& i) { return ShowsRoom(i) && !ShowsPenalty(i); },
                   &room))
      << game_->Output();

  // The rest of the first search's parts: the search ends with its text and the next one's.
  for (size_t k = 1; k < scene.searches[0].layers.size(); ++k) {
    const PixelBox next = RoomBox(scene.layers[size_t(scene.searches[0].layers[k])], width, height);
    WindowImage before;
    ASSERT_TRUE(game_->Capture(&before));
    ASSERT_TRUE(game_->Click(next.CenterX(), next.CenterY()));
    EXPECT_TRUE(game_->WaitForChange("found-" + std::to_string(k), before, next, 0.2, kScreenMs, &found))
        << "part " << k << " of the first search stayed in the room" << game_->Output();
  }
  // The last part fades out of the room before the search's text comes over it.
  WindowImage searchText;
  EXPECT_TRUE(Wait("search-text", [](const WindowImage& i) {
    PixelBox arrow;
    return PageButton(i, &arrow);
  }, &searchText))
      << "no text after the first search" << game_->Output();
  WindowImage secondSearch;
  int pages = 0;
  ASSERT_TRUE(PassTextPages(&secondSearch, &pages)) << "the room did not come back for the next search" << game_->Output();
  EXPECT_GE(pages, 1) << "no text between the searches";
  EXPECT_GT(secondSearch.ChangedShare(room, bar.x0, bar.y0, bar.x1, bar.y1), 0.05)
      << "the toolbar shows the same for the next search" << game_->Output();

  ASSERT_TRUE(game_->RequestClose());
  int code = -1;
  ASSERT_TRUE(game_->WaitForExit(kEndMs, &code)) << "no end after the close request" << game_->Output();
  EXPECT_EQ(code, 0) << game_->Output();
}
