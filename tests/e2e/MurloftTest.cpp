// The program murloft run as the player runs it, on the X server that ctest starts for this test:
// it opens its window, shows the intro pictures, then the main menu's dialog lines over the intro
// menu scene, ends with 0 when its window is asked to close (or on SIGINT), and a second
// start with an empty command line raises the first and ends with -1.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "ChildProcess.h"
#include "WindowImage.h"
#include "X11Session.h"
#include "XDisplayProblem.h"

namespace {

constexpr char kTitle[] = "Murloft";
// LIGHT COLOR_CLEAR_R, _G, _B of the demo settings.
constexpr unsigned kClearColour = 0x141828;
// The gamma ramp of the presented frame may move a channel by a step or two.
constexpr int kColourTolerance = 3;
// Generous bounds: a sanitized build on a software renderer starts slowly on a busy machine.
constexpr int kStartMs = 60000;
constexpr int kFrameMs = 20000;
constexpr int kEndMs = 30000;
constexpr int kPollMs = 50;


bool NearColour(unsigned a, unsigned b) {
  for (int shift = 0; shift < 24; shift += 8) {
    int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
    if (d > kColourTolerance || d < -kColourTolerance) return false;
  }
  return true;
}

std::string Hex(unsigned rgb) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%06X", rgb);
  return text;
}

class MurloftRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x.Connected()) << XDisplayFailure();
    char folder[] = "/tmp/murloft-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    log_ = folder_ + "/murloft.out";
    // A single-instance lock of its own, no message box waiting for a click, no sound card, and
    // nothing written into the user's home.
    std::vector<std::pair<std::string, std::string>> values = {{"XDG_RUNTIME_DIR", folder_},
                                                               {"HOME", folder_},
                                                               {"SDL_VIDEODRIVER", "x11"},
                                                               {"SDL_AUDIODRIVER", "dummy"},
                                                               {"ORVANE_NO_MESSAGE_BOX", "1"}};
    if (!std::getenv("LSAN_OPTIONS"))
      values.push_back({"LSAN_OPTIONS", "suppressions=" ORVANE_LSAN_SUPPRESSIONS});
    environment_ = EnvironmentWith(values);
  }

  void TearDown() override {
    first.Kill();
    second.Kill();
    if (!folder_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(folder_, ignored);
    }
  }

  // Starts the program with an empty command line, in the build folder beside its data.
  bool Start(ChildProcess& child) {
    return child.Start(ORVANE_MURLOFT_PATH, {ORVANE_MURLOFT_PATH}, ORVANE_MURLOFT_FOLDER, environment_, log_);
  }

  // The same from a session with no display at all, as from a text console: no X or Wayland
  // display and no video driver asked for.
  bool StartWithoutDisplay(ChildProcess& child) {
    std::vector<std::string> environment;
    for (const std::string& entry : environment_) {
      bool display = false;
      for (const char* name : {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="})
        display = display || entry.compare(0, std::strlen(name), name) == 0;
      if (!display) environment.push_back(entry);
    }
    return child.Start(ORVANE_MURLOFT_PATH, {ORVANE_MURLOFT_PATH}, ORVANE_MURLOFT_FOLDER, environment, log_);
  }

  // What the program wrote, for failure messages.
  std::string Output() const {
    std::ifstream in(log_);
    std::stringstream text;
    text << in.rdbuf();
    return "\n--- output of murloft ---\n" + text.str();
  }

  // The program's window once it is shown; 0 when it ended or did not show one in time.
  unsigned long WaitForWindow(ChildProcess& child) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartMs);
    while (std::chrono::steady_clock::now() < deadline && child.Running()) {
      if (unsigned long w = x.FindWindow(child.Pid(), kTitle)) return w;
      std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    return 0;
  }

  // Waits until the intro pictures show: the window's middle is neither the clear colour nor black.
  // The last colour read otherwise.
  bool WaitForPicture(unsigned long window, unsigned* seen) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFrameMs);
    *seen = 0xFFFFFFFFu;
    while (std::chrono::steady_clock::now() < deadline) {
      int width = 0, height = 0;
      if (!x.Size(window, &width, &height)) return false;
      if (x.Pixel(window, width / 2, height / 2, seen) && !NearColour(*seen, kClearColour) && !NearColour(*seen, 0))
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    return false;
  }

  // Waits until the main menu shows: four points around the middle show the intro menu scene
  // (neither the clear colour nor black) and the rows down the middle half cross at least three
  // separate dialog lines. What was seen otherwise.
  bool WaitForMainMenu(unsigned long window, std::string* seen) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFrameMs);
    while (std::chrono::steady_clock::now() < deadline) {
      int width = 0, height = 0;
      if (!x.Size(window, &width, &height)) return false;
      // Away from the edges, which a small screen or a panel may hide, and from the dialog's
      // column of lines in the middle.
      const int points[4][2] = {{width / 4, height / 4},
                                {3 * width / 4, height / 4},
                                {width / 4, 3 * height / 4},
                                {3 * width / 4, 3 * height / 4}};
      bool scene = true;
      for (const auto& p : points) {
        unsigned rgb = 0;
        if (!x.Pixel(window, p[0], p[1], &rgb) || NearColour(rgb, kClearColour) || NearColour(rgb, 0)) {
          scene = false;
          *seen = "the point (" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ") shows " + Hex(rgb);
          break;
        }
      }
      int lines = 0;
      bool inLine = false;
      for (int gy = 8; scene && gy < 88; ++gy) {
        bool face = false;
        for (int gx = 8; !face && gx < 24; ++gx) {
          unsigned rgb = 0;
          face = x.Pixel(window, width * gx / 32, height * gy / 96, &rgb) && IsDialogFace(rgb);
        }
        if (face && !inLine) ++lines;
        inLine = face;
      }
      if (scene && lines >= 3) return true;
      if (scene) *seen = std::to_string(lines) + " dialog lines";
      std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    return false;
  }

  X11Session x;
  ChildProcess first;
  ChildProcess second;

 private:
  std::string folder_;
  std::string log_;
  std::vector<std::string> environment_;
};

}  // namespace

TEST_F(MurloftRun, ShowsTheIntroThenTheMainMenuRaisesItselfForASecondStartAndEndsOnAClose) {
  ASSERT_TRUE(Start(first)) << "cannot start " << ORVANE_MURLOFT_PATH;
  unsigned long window = WaitForWindow(first);
  ASSERT_NE(window, 0u) << "no window titled " << kTitle << Output();
  unsigned colour = 0;
  EXPECT_TRUE(WaitForPicture(window, &colour)) << "the middle shows " << Hex(colour) << Output();
  std::string seen;
  EXPECT_TRUE(WaitForMainMenu(window, &seen)) << seen << Output();
  // Still the main menu a while later: frames keep coming.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(WaitForMainMenu(window, &seen)) << seen << Output();

  // A window over the program's; the second start must bring the first one back on top. A window
  // manager may refuse a raise that it did not see a click for: the order is checked without one.
  const bool stackingChecked = !x.WindowManagerRunning();
  int width = 0, height = 0;
  ASSERT_TRUE(x.Size(window, &width, &height));
  unsigned long cover = stackingChecked ? x.CreateCover(0, 0, width, height) : 0;
  if (stackingChecked) {
    EXPECT_TRUE(x.StandsAbove(cover, window));
  }
  ASSERT_TRUE(Start(second));
  int code = 0;
  ASSERT_TRUE(second.WaitForExit(kEndMs, &code)) << "the second start did not end" << Output();
  EXPECT_EQ(code, -1) << Output();
  EXPECT_TRUE(first.Running()) << "the first instance goes on" << Output();
  if (stackingChecked) {
    EXPECT_TRUE(x.StandsAbove(window, cover)) << "the first instance's window was raised";
  }
  x.DestroyWindow(cover);

  ASSERT_TRUE(x.RequestClose(window));
  ASSERT_TRUE(first.WaitForExit(kEndMs, &code)) << "no end after the close request" << Output();
  EXPECT_EQ(code, 0) << Output();
}

TEST_F(MurloftRun, EndsOnSigint) {
  ASSERT_TRUE(Start(first));
  ASSERT_NE(WaitForWindow(first), 0u) << Output();
  ASSERT_TRUE(first.Signal(SIGINT));
  int code = 0;
  ASSERT_TRUE(first.WaitForExit(kEndMs, &code)) << "no end after SIGINT" << Output();
  EXPECT_EQ(code, 0) << Output();
}

// With no display the program must end with its loading error, not run on with a window no one
// sees: such a run would also hold the single-instance lock that turns later starts away.
TEST_F(MurloftRun, EndsWithTheLoadingErrorWhereNoDisplayAnswers) {
  ASSERT_TRUE(StartWithoutDisplay(first));
  int code = 0;
  ASSERT_TRUE(first.WaitForExit(kEndMs, &code)) << "still running with no display" << Output();
  EXPECT_EQ(code, -1) << Output();
  EXPECT_NE(Output().find("An error occurred while loading."), std::string::npos) << Output();
  EXPECT_NE(Output().find("no window can be shown"), std::string::npos) << Output();
}
