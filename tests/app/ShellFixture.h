// Runs of the process shell inside a test: built-in settings made from texts, a data folder with
// a pack, a lock folder of the test program's own, the test renderer in place of the program's
// modules, and a game world that keeps a record of what it saw and ends the run as scripted.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CMurloftWorld.h"
#include "ToolFiles.h"
#include "win32/Win32.h"
#include "Win32TestDoubles.h"

// How the scripted world ends its run.
enum class ShellEnding {
  kPostClose,    // posts WM_CLOSE: taken from the queue, it ends the loop
  kCloseButton,  // sends WM_CLOSE, as the window's close button does
  kFailUpdate,   // its Update fails
  kNone,         // the frame hook decides
};

struct ShellScript {
  int endAfterFrames = 3;
  ShellEnding ending = ShellEnding::kPostClose;
  // Load fails, leaving this error text (none: an empty one).
  bool failLoad = false;
  const WCHAR* loadErrorText = nullptr;
  // Called in every frame after the world's own update.
  void (*onFrame)(int frame, CMurloftWorld* world) = nullptr;
  // A run that goes on this long ends anyway (the test then fails on its count).
  int frameLimit = 4000;
};

// What the scripted world saw.
struct ShellRecord {
  int frames = 0;
  int timerMessages = 0;
  // WM_TIMER messages seen before each frame, so that frames can be told to come from the timer.
  std::vector<int> timerMessagesBeforeFrame;
  bool loaded = false;
  RECT client{};
  DWORD style = 0;
  std::u16string title;
  BYTE fullscreen = 0;
  bool callbackInstalled = false;
  INT platformIndex = -1;
  BYTE forceMultiPageFont = 0;
  int beginScenes = 0;
  int endScenes = 0;
  // "Load", "Unload" with what was still there, "deleted".
  std::vector<std::string> events;
};

ShellScript& Script();
ShellRecord& Record();

// The world's window while the shell runs.
HWND ShellWindow(CMurloftWorld* world);

// Texts of the two built-in settings blocks; the test renderer is registered, the scripted world
// created. The test's folder holds Data_full_Win32\Murloft_full_Win32.pak.
class ShellTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Settings with the given extra lines under [WORLD] and [CAMERA] and the application name.
  void UseSettings(const std::string& world, const std::string& camera = "", const std::string& applicationName = "Murloft");
  // wWinMain with the command line.
  int RunShell(const std::u16string& commandLine = u"-test");

  static std::string folder_;
  static std::string dataFolder_;

 private:
  Bytes engineBlock_;
  Bytes gameBlock_;
};

// The texts of the boxes asked for since the test began.
std::vector<Win32MessageBoxRecord> BoxesShown();
