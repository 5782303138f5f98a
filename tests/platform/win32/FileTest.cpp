/*
 * Checks the file, folder, environment and text-conversion calls of the Win32 layer against a real
 * POSIX file system. The file tests build a tree under a fresh temporary folder with narrow paths,
 * then reach it through wide paths whose case or separators differ. What the calls did is judged
 * by their return values, by the bytes read back or by std::filesystem.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "win32/Win32.h"

namespace fs = std::filesystem;

namespace {

class TempFolder {
 public:
  TempFolder() {
    char tmpl[] = "/tmp/orvane_win32_XXXXXX";
    // mkdtemp fills in the X's inside tmpl itself, so the array must be writable; path_ keeps a
    // copy because tmpl ends with the constructor.
    path_ = mkdtemp(tmpl);
  }
  ~TempFolder() { fs::remove_all(path_); }
  const std::string& path() const { return path_; }
  std::u16string Wide(const std::string& rel) const { return Utf8ToWide((path_ + "/" + rel).c_str()); }

 private:
  std::string path_;
};

// ASSERT_NE needs a void function and leaves only this helper, so a failed open does not stop the
// calling test.
void WriteText(const std::string& path, const char* text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs(text, f);
  std::fclose(f);
}

std::string ReadAll(FILE* f) {
  std::string s;
  char buf[64];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  return s;
}

}  // namespace

TEST(Utf, RoundTripsAcrossPlanes) {
  const char* samples[] = {"plain", "caf\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC", "\xF0\x9F\x8E\xB2 dice"};
  for (const char* s : samples) {
    std::u16string w = Utf8ToWide(s);
    EXPECT_EQ(WideToUtf8(w.c_str()), s);
  }
  // Four UTF-8 bytes hold one character above U+FFFF, which takes a surrogate pair in UTF-16.
  EXPECT_EQ(Utf8ToWide("\xF0\x9F\x8E\xB2").size(), 2u);
  // A high surrogate with no partner becomes U+FFFD, the bytes EF BF BD. The expected literal is
  // split because "a" would otherwise be read as another hex digit of the escape.
  const WCHAR lone[] = {0xD800, u'a', 0};
  EXPECT_EQ(WideToUtf8(lone), "\xEF\xBF\xBD" "a");
}

TEST(WFopen, TurnsBackslashesAndFindsNamesWithoutCase) {
  TempFolder tmp;
  fs::create_directories(tmp.path() + "/Data_full_Win32/Sub");
  WriteText(tmp.path() + "/Data_full_Win32/Sub/Murloft.INI", "abc");

  struct Case {
    const char* rel;
    bool found;
  } cases[] = {
      {"Data_full_Win32\\Sub\\Murloft.INI", true},
      {"data_FULL_win32\\sub\\murloft.ini", true},
      {"Data_full_Win32/Sub/../Sub/MURLOFT.ini", true},
      {"Data_full_Win32\\Sub\\Murloft.ini.bak", false},
      {"Missing\\Murloft.INI", false},
  };
  for (const Case& c : cases) {
    std::u16string p = tmp.Wide(c.rel);
    FILE* f = _wfopen(p.c_str(), u"rb");
    EXPECT_EQ(f != nullptr, c.found) << c.rel;
    if (f) {
      EXPECT_EQ(ReadAll(f), "abc");
      std::fclose(f);
    }
  }
}

TEST(WFopen, WritesIntoAFolderNamedWithOtherCase) {
  TempFolder tmp;
  fs::create_directories(tmp.path() + "/Saves");
  // Only the folder exists, so its name is matched without case while the new file keeps the
  // spelling given here.
  std::u16string p = tmp.Wide("SAVES\\new.sav");
  FILE* f = _wfopen(p.c_str(), u"wb");
  ASSERT_NE(f, nullptr);
  std::fputs("x", f);
  std::fclose(f);
  EXPECT_TRUE(fs::exists(tmp.path() + "/Saves/new.sav"));
  EXPECT_EQ(_wfopen(nullptr, u"rb"), nullptr);
}

TEST(Folders, CreateAndDelete) {
  TempFolder tmp;
  std::u16string dir = tmp.Wide("A");
  EXPECT_TRUE(CreateDirectoryW(dir.c_str(), nullptr));
  EXPECT_TRUE(CreateDirectoryW(dir.c_str(), nullptr));  // already there
  WriteText(tmp.path() + "/A/f", "1");
  // Names the file A/f with both parts in the other case; the second delete fails because the
  // first removed it.
  std::u16string file = tmp.Wide("a\\F");
  EXPECT_TRUE(DeleteFileW(file.c_str()));
  EXPECT_FALSE(DeleteFileW(file.c_str()));
  WriteText(tmp.path() + "/plain", "1");
  // An existing folder counts as success, but a plain file holding the name does not.
  std::u16string blocked = tmp.Wide("plain");
  EXPECT_FALSE(CreateDirectoryW(blocked.c_str(), nullptr));
}

TEST(Environment, ReadsWithCapacity) {
  setenv("ORVANE_TEST_VAR", "/home/player", 1);
  WCHAR buf[64];
  EXPECT_EQ(GetEnvironmentVariableW(u"ORVANE_TEST_VAR", buf, 64), 12u);
  EXPECT_EQ(std::u16string(buf), u"/home/player");
  // The 12 characters need 13 units with the terminator, so a capacity of 12 gives 0.
  EXPECT_EQ(GetEnvironmentVariableW(u"ORVANE_TEST_VAR", buf, 12), 0u);
  EXPECT_EQ(GetEnvironmentVariableW(u"ORVANE_NO_SUCH_VAR", buf, 64), 0u);
}
