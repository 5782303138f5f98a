#include "GameSession.h"

#include <X11/Xlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

constexpr char kTitle[] = "Murloft";
constexpr int kStartMs = 90000;
constexpr int kPollMs = 40;
// Two screenshots this close are one still picture (the gamma ramp and the cursor aside).
constexpr double kStillShare = 0.002;
// How long a picture must stand still to be a still picture and not one frame seen twice.
constexpr int kSteadyMs = 300;

using Clock = std::chrono::steady_clock;

// The dialog's panels stand still between the two pictures (none faded or sliding); the menu
// scene behind them may move.
bool StillDialog(const WindowImage& now, const WindowImage& last) {
  const std::vector<Panel> panels = now.Panels();
  if (panels.empty()) return now.ChangedShare(last) < kStillShare;
  for (const Panel& p : panels)
    if (now.ChangedShare(last, p.box.x0, p.box.y0, p.box.x1, p.box.y1) >= kStillShare) return false;
  return true;
}

bool Expired(Clock::time_point deadline) { return Clock::now() >= deadline; }

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs)); }

}  // namespace

GameSession::GameSession(std::string program, std::string folder, std::string runFolder, std::string shots)
    : program_(std::move(program)), folder_(std::move(folder)), run_(std::move(runFolder)), shots_(std::move(shots)) {
  home_ = run_ + "/home";
  dataHome_ = run_ + "/data";
  output_ = run_ + "/murloft.out";
  mkdir(home_.c_str(), 0700);
  mkdir(dataHome_.c_str(), 0700);
  mkdir(shots_.c_str(), 0755);
  display_ = XOpenDisplay(nullptr);
}

GameSession::~GameSession() {
  Kill();
  if (display_) XCloseDisplay(display_);
}

bool GameSession::Start(bool windowed, std::string* why) {
  // The run at full screen plays every start the player's default way.
  if (std::getenv("ORVANE_PLAY_FULL_SCREEN")) windowed = false;
  Kill();
  ++starts_;
  audio_.reset(new DiskAudio(run_ + "/sound-" + std::to_string(starts_) + ".raw"));
  std::vector<std::pair<std::string, std::string>> values = {{"XDG_RUNTIME_DIR", home_},
                                                             {"HOME", home_},
                                                             {"XDG_DATA_HOME", dataHome_},
                                                             {"SDL_VIDEODRIVER", "x11"},
                                                             {"SDL_AUDIODRIVER", "disk"},
                                                             {"SDL_DISKAUDIOFILE", audio_->Path()},
                                                             {"ORVANE_NO_MESSAGE_BOX", "1"}};
  if (!std::getenv("LSAN_OPTIONS")) values.push_back({"LSAN_OPTIONS", "suppressions=" ORVANE_LSAN_SUPPRESSIONS});
  if (windowed && !input_.KeyDown("Shift_L")) {
    *why = "cannot hold Shift";
    return false;
  }
  child_.reset(new ChildProcess());
  if (!child_->Start(program_, {program_}, folder_, EnvironmentWith(values), output_)) {
    if (windowed) input_.KeyUp("Shift_L");
    *why = "cannot start " + program_;
    return false;
  }
  window_ = 0;
  auto deadline = Clock::now() + std::chrono::milliseconds(kStartMs);
  while (!Expired(deadline) && child_->Running()) {
    if ((window_ = x_.FindWindow(child_->Pid(), kTitle)) != 0) break;
    Pause();
  }
  if (windowed) input_.KeyUp("Shift_L");
  if (!window_) {
    *why = "no window titled " + std::string(kTitle);
    return false;
  }
  return true;
}

bool GameSession::WaitForExit(int timeoutMs, int* exitCode) {
  return child_ && child_->WaitForExit(timeoutMs, exitCode);
}

void GameSession::Kill() {
  if (child_) child_->Kill();
}

bool GameSession::Size(int* width, int* height) { return x_.Size(window_, width, height); }

bool GameSession::Capture(WindowImage* image) { return image->Capture(display_, window_); }

bool GameSession::WaitForScreen(const std::string& what, const ScreenTest& test, int timeoutMs, WindowImage* seen) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // The program draws slower than we poll, so two screenshots in a row can be one frame of a
  // fade: the picture must hold, unchanged from the first of the run, for a span several frames
  // long.
  WindowImage first, now;
  Clock::time_point since;
  while (true) {
    if (Capture(&now)) {
      if (!test(now)) {
        first = WindowImage();
      } else if (first.Empty() || !StillDialog(now, first)) {
        first = now;
        since = Clock::now();
      } else if (Clock::now() - since >= std::chrono::milliseconds(kSteadyMs)) {
        *seen = now;
        return true;
      }
    }
    if (Expired(deadline) || !Running()) break;
    Pause();
  }
  SaveShot(what, now);
  return false;
}

bool GameSession::WaitForChange(const std::string& what, const WindowImage& before, const PixelBox& area,
                                double share, int timeoutMs, WindowImage* seen) {
  return WaitForScreen(
      what,
      [&](const WindowImage& image) {
        return image.ChangedShare(before, area.x0, area.y0, area.x1, area.y1) > share;
      },
      timeoutMs, seen);
}

bool GameSession::Click(int x, int y) { return input_.ClickAt(window_, x, y); }

bool GameSession::PressUntil(int x, int y, const ScreenTest& test, int timeoutMs, WindowImage* seen) {
  if (!input_.MoveTo(window_, x, y) || !input_.Press()) return false;
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  bool passed = false;
  WindowImage now;
  while (!passed && !Expired(deadline) && Running()) {
    passed = Capture(&now) && test(now);
    if (!passed) Pause();
  }
  const bool released = input_.Release();
  if (!passed) SaveShot("press", now);
  if (passed) *seen = now;
  return passed && released;
}

bool GameSession::TypeInto(const std::string& text, const PixelBox& entry, int timeoutMs) {
  // The program reads one character a frame: the next key waits until the last one shows.
  for (char c : text) {
    WindowImage before;
    if (!Capture(&before) || !input_.Type(std::string(1, c))) return false;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    WindowImage now;
    bool shown = false;
    while (!shown && !Expired(deadline) && Running()) {
      shown = Capture(&now) && now.ChangedShare(before, entry.x0, entry.y0, entry.x1, entry.y1) > 0.0;
      if (!shown) Pause();
    }
    if (!shown) {
      now.SavePpm(shots_ + "/typing.ppm");
      return false;
    }
  }
  return true;
}

std::string GameSession::Output() const {
  std::ifstream in(output_);
  std::stringstream text;
  text << in.rdbuf();
  return "\n--- output of murloft ---\n" + text.str();
}
