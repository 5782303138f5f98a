// The real program played from outside for the play-through: started with a home, a data home
// and a runtime folder of the run's own and its sound recorded by SDL's disk driver, driven by
// XTest input on its window, and judged by screenshots of that window. Each wait is bounded and
// waits for what the screen shows; a failed wait keeps its last screenshot for the reader.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "DiskAudio.h"
#include "WindowImage.h"
#include "X11Session.h"
#include "XTestInput.h"

struct _XDisplay;

class GameSession {
 public:
  using ScreenTest = std::function<bool(const WindowImage&)>;

  // program: the murloft binary; folder: where it runs (beside its data); runFolder: the run's
  // own folder (created and removed by the caller); shots: where failed waits leave screenshots.
  GameSession(std::string program, std::string folder, std::string runFolder, std::string shots);
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  bool Ready() const { return display_ != nullptr && input_.Ready() && x_.Connected(); }

  // Starts the program with an empty command line, holding Shift until its window shows (the
  // player's way to ask for a window over full screen when windowed is true; never when the
  // environment sets ORVANE_PLAY_FULL_SCREEN). Its sound goes to
  // a file of this start's own. False with the reason when no window showed in time.
  bool Start(bool windowed, std::string* why);
  bool WaitForExit(int timeoutMs, int* exitCode);
  bool Running() { return child_ && child_->Running(); }
  // The program's process while it runs (0 before the first start), for a benchmark's readings.
  pid_t Pid() const { return child_ ? child_->Pid() : 0; }
  void Kill();

  unsigned long Window() const { return window_; }
  // The window's size now.
  bool Size(int* width, int* height);
  bool Capture(WindowImage* image);

  // Waits until the test holds on every screenshot for a while with the dialog panels unchanged
  // (no fade or slide running; the whole picture where there are no panels). seen gets the last
  // screenshot. On a timeout the last screenshot is saved as <what>.ppm among the shots and false
  // is returned.
  bool WaitForScreen(const std::string& what, const ScreenTest& test, int timeoutMs, WindowImage* seen);
  // Waits until the screen differs from `before` in the rectangle by more than `share`.
  // Keeps a picture among the shots as <what>.ppm, for the reader of a failed run.
  void SaveShot(const std::string& what, const WindowImage& image) const { image.SavePpm(shots_ + "/" + what + ".ppm"); }
  bool WaitForChange(const std::string& what, const WindowImage& before, const PixelBox& area, double share,
                     int timeoutMs, WindowImage* seen);

  bool Click(int x, int y);
  // The pointer's own steps, for drags: a move in window coordinates, the left button held, let go.
  bool MoveTo(int x, int y) { return input_.MoveTo(window_, x, y); }
  bool Press() { return input_.Press(); }
  bool Release() { return input_.Release(); }
  // Presses at (x, y) and holds until a screenshot passes the test (a slider shows the value the
  // held button sets), then releases; seen gets that screenshot. False when none did in time.
  bool PressUntil(int x, int y, const ScreenTest& test, int timeoutMs, WindowImage* seen);
  // Types the text a key at a time, each waiting until the entry's rectangle shows it.
  bool TypeInto(const std::string& text, const PixelBox& entry, int timeoutMs);
  bool Key(const char* keysymName) { return input_.Key(keysymName); }
  // The window manager's close request, as the window's close button sends it.
  bool RequestClose() { return x_.RequestClose(window_); }

  // The sound recorded by the current start.
  DiskAudio& Audio() { return *audio_; }
  // What the program printed in all its starts, for failure messages.
  std::string Output() const;
  const std::string& DataHome() const { return dataHome_; }
  const std::string& Home() const { return home_; }

 private:
  std::string program_;
  std::string folder_;
  std::string run_;
  std::string shots_;
  std::string home_;
  std::string dataHome_;
  std::string output_;
  int starts_ = 0;
  _XDisplay* display_ = nullptr;
  X11Session x_;
  XTestInput input_;
  std::unique_ptr<ChildProcess> child_;
  std::unique_ptr<DiskAudio> audio_;
  unsigned long window_ = 0;
};
