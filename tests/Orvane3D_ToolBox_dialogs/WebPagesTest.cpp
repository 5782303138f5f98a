/*
 * Checks which addresses ShellOpenUrl passes to the browser opener and which it refuses. A
 * recorder takes the openings, so the results are read from its list, from the log file and from
 * the message queue, where a requested end of the program appears as WM_QUIT. The recorder and the
 * queue can keep entries from earlier tests, so the fixture empties both first.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DialogsFixture.h"
#include "MenusManager.h"
#include "shell/Shell.h"
#include "ShellRecorder.h"
#include "win32/Win32.h"

namespace {

// Takes every message waiting; whether a WM_QUIT was among them.
bool TakeQuit() {
  // The loop runs until the queue is empty, so a second call reports only what came after the
  // first.
  bool quit = false;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) quit = true;
  }
  return quit;
}

class WebPages : public DialogsTest {
 protected:
  void SetUp() override {
    DialogsTest::SetUp();
    // The recorder stands in for the browser: no test ever starts one.
    ShellUseRecorder(true);
    ShellClearRecordedUrls();
    TakeQuit();
    // The process id keeps test programs running side by side from sharing one log.
    log = std::filesystem::temp_directory_path() / ("dialogs_web_" + std::to_string(getpid()) + ".log");
    std::filesystem::remove(log);
    const std::string path = log.string();
    // The loop includes i == path.size(), and that turn writes the closing 0.
    for (size_t i = 0; i <= path.size() && i + 1 < kWorldPathLength; ++i)
      wd->logPath[i] = i < path.size() ? WCHAR(path[i]) : 0;
  }
  void TearDown() override {
    ShellClearRecordedUrls();
    std::filesystem::remove(log);
    DialogsTest::TearDown();
  }
  // A log that was never written cannot be opened and reads as an empty string.
  std::string Log() const {
    std::ifstream in(log);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::filesystem::path log;
};

TEST_F(WebPages, AWebAddressReachesTheOpenerAsOneArgument) {
  EXPECT_EQ(ShellOpenUrl(u"https://www.example.org/games?id=7&lang=fr", 0, wd), RESULT_OK);
  EXPECT_EQ(ShellOpenUrl(u"http://example.org/a b", 0, wd), RESULT_OK);
  // The blank is encoded: the address stays one argument of the opener, never split by a shell.
  EXPECT_EQ(ShellRecordedUrls(),
            (std::vector<std::string>{"https://www.example.org/games?id=7&lang=fr", "http://example.org/a%20b"}));
  EXPECT_FALSE(TakeQuit());
  EXPECT_EQ(Log().find("refused"), std::string::npos);
}

TEST_F(WebPages, TheQuitFlagEndsTheProgramAfterTheOpening) {
  EXPECT_EQ(ShellOpenUrl(u"https://example.org/", 1, wd), RESULT_OK);
  EXPECT_EQ(ShellRecordedUrls().size(), 1u);
  EXPECT_TRUE(TakeQuit());
}

TEST_F(WebPages, PathsAndOtherSchemesAreLoggedAndRefused) {
  // Local paths, schemes other than http and https, a web address with a line break, and an empty
  // string.
  const WCHAR* refused[] = {
      u"/etc/passwd",
      u"file:///etc/passwd",
      u"C:\\Windows\\notepad.exe",
      u"..\\..\\save\\profile.dat",
      u"javascript:alert(1)",
      u"ftp://example.org/file",
      u"mailto:someone@example.org",
      u"https://example.org/\nrm -rf ~",
      u"",
  };
  for (const WCHAR* address : refused) {
    // The quit flag is set on purpose, to show that a refusal leaves it without effect.
    EXPECT_EQ(ShellOpenUrl(address, 1, wd), RESULT_FAIL) << WideToUtf8(address);
    // The game goes on: a refused page does not end it.
    EXPECT_FALSE(TakeQuit()) << WideToUtf8(address);
  }
  EXPECT_EQ(ShellOpenUrl(nullptr, 1), RESULT_FAIL);
  EXPECT_TRUE(ShellRecordedUrls().empty());
  const std::string text = Log();
  EXPECT_NE(text.find("# ShellOpenUrl refused! (\"file:///etc/passwd\")"), std::string::npos);
  EXPECT_NE(text.find("javascript:alert(1)"), std::string::npos);
}

}  // namespace
