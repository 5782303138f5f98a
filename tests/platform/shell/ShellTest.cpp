/*
 * Checks which requests ShellExecuteExW accepts and what it passes on, first with a recorder in
 * the opener's place, then with a script named xdg-open found through PATH. OpenRequest builds the
 * request for both fixtures, and Code reads the result the call leaves in it. The recorder switch
 * and the environment belong to the whole process, so SetUp sets them and the spawn fixture's
 * TearDown puts them back. The script runs as another process, so those tests poll for its file
 * and for its end.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "shell/Shell.h"
#include "ShellRecorder.h"

namespace fs = std::filesystem;

namespace {

// The request as the dialog base fills it.
SHELLEXECUTEINFOW OpenRequest(const WCHAR* file) {
  SHELLEXECUTEINFOW info{};
  // Both this fixed 60 and sizeof info pass as the record's size; 12 is refused further down.
  info.cbSize = 60;
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = u"open";
  info.lpFile = file;
  info.nShow = SW_SHOW;
  return info;
}

// The handle is really a number: above 32 means success, otherwise it is one of the SE_ERR codes.
uintptr_t Code(const SHELLEXECUTEINFOW& info) { return reinterpret_cast<uintptr_t>(info.hInstApp); }

class ShellRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without the recorder an accepted address would start a real opener.
    ShellUseRecorder(true);
    ShellClearRecordedUrls();
  }
  void TearDown() override { ShellClearRecordedUrls(); }
};

TEST_F(ShellRecorderTest, WebAddressesAreAccepted) {
  // The scheme's capitals stay as they are. The space becomes %20, and U+00E9 is written as its
  // two UTF-8 bytes, C3 A9, hence %C3%A9.
  struct Case {
    const WCHAR* file;
    const char* recorded;
  } cases[] = {
      {u"http://www.example.com/", "http://www.example.com/"},
      {u"https://example.com/games?lang=fr", "https://example.com/games?lang=fr"},
      {u"HTTPS://Example.com", "HTTPS://Example.com"},
      {u"https://example.com/more games/caf\u00e9", "https://example.com/more%20games/caf%C3%A9"},
  };
  for (const Case& c : cases) {
    SHELLEXECUTEINFOW info = OpenRequest(c.file);
    EXPECT_TRUE(ShellExecuteExW(&info)) << c.recorded;
    EXPECT_GT(Code(info), 32u);
    // The request asks for a process handle, but a caller gets none even on success.
    EXPECT_EQ(info.hProcess, nullptr);
  }
  std::vector<std::string> recorded = ShellRecordedUrls();
  ASSERT_EQ(recorded.size(), 4u);
  for (size_t i = 0; i < recorded.size(); ++i) EXPECT_EQ(recorded[i], cases[i].recorded);
}

TEST_F(ShellRecorderTest, EverythingElseIsRefused) {
  // Other schemes, local paths, web schemes with no host, a line break inside the address, an
  // option and a null pointer all get the same error code.
  const WCHAR* refused[] = {u"file:///etc/passwd",
                            u"javascript:alert(1)",
                            u"/usr/bin/xterm",
                            u"Data_full_Win32\\readme.txt",
                            u"",
                            u"ftp://example.com/",
                            u"mailto:someone@example.com",
                            u"http://",
                            u"https:///path",
                            u"http://example.com/\r\nsecond",
                            u"--help",
                            nullptr};
  for (const WCHAR* file : refused) {
    SHELLEXECUTEINFOW info = OpenRequest(file);
    EXPECT_FALSE(ShellExecuteExW(&info));
    EXPECT_EQ(Code(info), uintptr_t(SE_ERR_ACCESSDENIED));
  }
  EXPECT_TRUE(ShellRecordedUrls().empty());
}

TEST_F(ShellRecorderTest, OnlyTheOpenVerbWithoutParameters) {
  SHELLEXECUTEINFOW info = OpenRequest(u"https://example.com/");
  info.lpVerb = u"print";
  EXPECT_FALSE(ShellExecuteExW(&info));
  EXPECT_EQ(Code(info), uintptr_t(SE_ERR_NOASSOC));

  // Each case starts from a fresh request, so one changed field alone decides the result.
  info = OpenRequest(u"https://example.com/");
  info.lpParameters = u"--new-window";
  EXPECT_FALSE(ShellExecuteExW(&info));

  info = OpenRequest(u"https://example.com/");
  info.cbSize = 12;
  EXPECT_FALSE(ShellExecuteExW(&info));
  EXPECT_FALSE(ShellExecuteExW(nullptr));

  // A null verb, empty parameters and the full record size are all accepted together here.
  info = OpenRequest(u"https://example.com/a");
  info.lpVerb = nullptr;
  info.lpParameters = u"";
  info.cbSize = sizeof info;
  EXPECT_TRUE(ShellExecuteExW(&info));
  info = OpenRequest(u"https://example.com/b");
  info.lpVerb = u"OPEN";
  EXPECT_TRUE(ShellExecuteExW(&info));
  EXPECT_EQ(ShellRecordedUrls().size(), 2u);
}

// The real back end, with a stand-in opener on PATH that writes its arguments to a file.
class ShellSpawnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so the template has to be a writable array.
    char tmpl[] = "/tmp/orvane_shell_XXXXXX";
    dir_ = mkdtemp(tmpl);
    out_ = dir_ + "/opened.txt";
    std::string script = dir_ + "/xdg-open";
    // The script writes to a .tmp file and renames it, so the waiting test cannot read half an
    // answer.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$FAKE_OPENER_OUT.tmp\"\n"
                             "mv \"$FAKE_OPENER_OUT.tmp\" \"$FAKE_OPENER_OUT\"\n";
    chmod(script.c_str(), 0700);
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
    // The folder goes in front to win over an installed xdg-open; the rest stays because the
    // script needs mv.
    setenv("PATH", (dir_ + ":" + oldPath_).c_str(), 1);
    setenv("FAKE_OPENER_OUT", out_.c_str(), 1);
    ShellUseRecorder(false);
  }
  void TearDown() override {
    ShellUseRecorder(true);
    setenv("PATH", oldPath_.c_str(), 1);
    unsetenv("FAKE_OPENER_OUT");
    fs::remove_all(dir_);
  }

  // The opener's output, once it has written it (up to a generous wait).
  std::string WaitForOutput() {
    // 200 tries of 50 ms make about ten seconds.
    for (int i = 0; i < 200; ++i) {
      std::ifstream in(out_);
      if (in) {
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "(nothing)";
  }

  std::string dir_, out_, oldPath_;
};

// Children of this process that have ended but were not waited for.
int ZombieChildren() {
  int count = 0;
  DIR* proc = opendir("/proc");
  if (!proc) return 0;
  while (dirent* e = readdir(proc)) {
    if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
    std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
    std::string line;
    std::getline(stat, line);
    // The program name stands in parentheses and may contain some itself, so parsing starts after
    // the last one: "12 (a) b) Z 34" gives state Z and parent 34.
    size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int ppid = 0;
    if (sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == getpid() && state == 'Z') ++count;
  }
  closedir(proc);
  return count;
}

TEST_F(ShellSpawnTest, OpenerGetsTheAddressAsItsOneArgument) {
  // A shell on the way would split this at the semicolon or run the parts in $( ) and backquotes.
  const WCHAR* tricky = u"https://example.com/?a=1;touch$(id)&b=`x`|y'z\"";
  SHELLEXECUTEINFOW info = OpenRequest(tricky);
  ASSERT_TRUE(ShellExecuteExW(&info));
  EXPECT_GT(Code(info), 32u);
  EXPECT_EQ(WaitForOutput(), "1|https://example.com/?a=1;touch$(id)&b=`x`|y'z\"");
  EXPECT_TRUE(ShellRecordedUrls().empty());

  // The opener may still be ending after its rename, so the count is polled; -1 makes the loop
  // look at least once.
  int zombies = -1;
  for (int i = 0; i < 200 && zombies != 0; ++i) {
    zombies = ZombieChildren();
    if (zombies) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(zombies, 0);
}

TEST_F(ShellSpawnTest, RefusedAddressStartsNothing) {
  SHELLEXECUTEINFOW info = OpenRequest(u"file:///etc/passwd");
  EXPECT_FALSE(ShellExecuteExW(&info));
  // A wrongly started opener gets time to write its file before its absence counts.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(fs::exists(out_));
}

TEST_F(ShellSpawnTest, MissingOpenerFails) {
  // This folder is never made, so the search for xdg-open finds nothing.
  setenv("PATH", (dir_ + "/empty").c_str(), 1);
  SHELLEXECUTEINFOW info = OpenRequest(u"https://example.com/");
  EXPECT_FALSE(ShellExecuteExW(&info));
  EXPECT_EQ(Code(info), uintptr_t(SE_ERR_NOASSOC));
}

}  // namespace
