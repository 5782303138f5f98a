/*
 * Runs file streams against real files in a temporary folder and compares the bytes on disk
 * before, during and after each stream's life. A stream opened for writing alone gathers its
 * output in a neighbour named after the target plus ".tmp", and a successful Close moves that into
 * the target's place. A failed write, Abandon or destruction without Close leaves the target as it
 * was and removes the temporary. A stream opened for both reading and writing changes the file
 * directly instead. The remaining cases cover positions, end of file, byte swapping and the reason
 * kept after a failure.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "CStreamFile.h"
#include "OrvaneResult.h"
#include "TempFolder.h"

TEST(StreamFile, MissingFileDoesNotOpenForReading) {
  TempFolder tmp;
  std::u16string path = tmp.WideFile("missing.bin");
  CStreamFile stream(STREAM_READ, path.c_str());
  EXPECT_EQ(stream.Open(), RESULT_FAIL);
  char c;
  // After a failed Open the other calls have to cope with having no file: Read and Seek report
  // failure, while Close has nothing to do and succeeds.
  EXPECT_FALSE(stream.Read(&c, 1, 1));
  EXPECT_FALSE(stream.Seek(0, 0));
  EXPECT_EQ(stream.Close(), RESULT_OK);

  // Common Linux file systems allow 255 bytes for one name, so a name of 300 letters makes Open
  // fail even in a mode that may create its file.
  std::u16string tooLong(300, u'a');
  CStreamFile longPath(STREAM_WRITE, tooLong.c_str());
  EXPECT_EQ(longPath.Open(), RESULT_FAIL);
}

TEST(StreamFile, WritingReplacesTheFileOnlyOnClose) {
  TempFolder tmp;
  tmp.Write("save.sav", std::string("old contents"));
  std::u16string path = tmp.WideFile("save.sav");
  CStreamFile stream(STREAM_WRITE, path.c_str());
  ASSERT_EQ(stream.Open(), RESULT_OK);
  EXPECT_TRUE(stream.Write("new", 1, 3));
  // Between Write and Close a reader of the target still sees the old contents, while Tell already
  // counts the three bytes written.
  EXPECT_EQ(tmp.Read("save.sav"), "old contents");
  EXPECT_EQ(stream.Tell(), 3);
  EXPECT_EQ(stream.Close(), RESULT_OK);
  EXPECT_EQ(tmp.Read("save.sav"), "new");
  EXPECT_FALSE(std::filesystem::exists(tmp.File("save.sav.tmp")));
}

TEST(StreamFile, FailedWriteKeepsTheOldFile) {
  TempFolder tmp;
  tmp.Write("save.sav", std::string("precious"));
  std::u16string path = tmp.WideFile("save.sav");
  CStreamFile stream(STREAM_WRITE, path.c_str());
  ASSERT_EQ(stream.Open(), RESULT_OK);
  EXPECT_TRUE(stream.Write("partial", 1, 7));
  // SIZE_MAX * 2 does not fit a size_t, so the write is refused. The refusal sticks: Close then
  // fails and drops the seven good bytes too, since a half-written save must not replace a whole
  // one.
  EXPECT_FALSE(stream.Write("x", SIZE_MAX, 2));
  EXPECT_EQ(stream.Close(), RESULT_FAIL);
  EXPECT_EQ(tmp.Read("save.sav"), "precious");
  EXPECT_FALSE(std::filesystem::exists(tmp.File("save.sav.tmp")));
}

TEST(StreamFile, AnAbandonedOrUnclosedWriteKeepsTheOldFile) {
  TempFolder tmp;
  tmp.Write("out.bin", std::string("old"));
  std::u16string path = tmp.WideFile("out.bin");
  {
    CStreamFile stream(STREAM_WRITE, path.c_str());
    ASSERT_EQ(stream.Open(), RESULT_OK);
    stream.Write("abc", 1, 3);
    // The temporary has to go at the call itself, not at the destructor, which is why its absence
    // is checked while the stream still lives.
    stream.Abandon();
    EXPECT_FALSE(std::filesystem::exists(tmp.File("out.bin.tmp")));
    EXPECT_EQ(stream.Close(), RESULT_OK) << "nothing left to close";
  }
  EXPECT_EQ(tmp.Read("out.bin"), "old");
  {
    CStreamFile stream(STREAM_WRITE, path.c_str());
    ASSERT_EQ(stream.Open(), RESULT_OK);
    // The scope ends here without a Close, so the destructor has to discard the three bytes rather
    // than put them in place.
    stream.Write("abc", 1, 3);
  }
  EXPECT_EQ(tmp.Read("out.bin"), "old") << "destroyed before its Close";
  EXPECT_FALSE(std::filesystem::exists(tmp.File("out.bin.tmp")));
}

TEST(StreamFile, AStaleTemporaryIsReplaced) {
  TempFolder tmp;
  tmp.Write("out.bin", std::string("old"));
  // The leftover is longer than the three new bytes on purpose: if Open kept its contents, the old
  // tail would follow "new" in the final file.
  tmp.Write("out.bin.tmp", std::string("left by a killed save, longer than the new one"));
  std::u16string path = tmp.WideFile("out.bin");
  CStreamFile stream(STREAM_WRITE, path.c_str());
  ASSERT_EQ(stream.Open(), RESULT_OK);
  EXPECT_TRUE(stream.Write("new", 1, 3));
  EXPECT_EQ(stream.Close(), RESULT_OK);
  EXPECT_EQ(tmp.Read("out.bin"), "new");
  EXPECT_FALSE(std::filesystem::exists(tmp.File("out.bin.tmp")));
}

TEST(StreamFile, AFailedWriteTellsTheSystemsReason) {
  TempFolder tmp;
  std::u16string path = tmp.WideFile("save.sav");
  {
    CStreamFile stream(STREAM_WRITE, path.c_str());
    ASSERT_EQ(stream.Open(), RESULT_OK);
    EXPECT_TRUE(stream.Write("new", 1, 3));
    EXPECT_EQ(stream.Close(), RESULT_OK);
    EXPECT_EQ(stream.GetFailureReason(), nullptr) << "nothing failed";
  }
  // Each case puts an obstacle at a different step: Open, the rename inside Close, or a Write. The
  // reason has to survive until it is asked for, after the failed call.
  struct Case {
    const char* what;
    const char* temporaryFolder;  // a folder in the temporary's place, or null
    const char* targetFolder;     // a folder with a file in the file's place, or null
    bool oversizeWrite;
    // Only the first case fails in Open; the other two open normally and fail at Close.
    HRESULT open;
    // Held as a std::string because strerror may reuse its buffer at the next call, which would
    // change the expected text behind a stored pointer.
    std::string reason;
  } cases[] = {
      {"no temporary can be made", "a.sav.tmp", nullptr, false, RESULT_FAIL, std::strerror(EISDIR)},
      {"the rename is refused", nullptr, "b.sav", false, RESULT_OK, std::strerror(EISDIR)},
      {"a write beyond the sizes", nullptr, nullptr, true, RESULT_OK, std::strerror(EOVERFLOW)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The target's name has to fit the obstacle: the folder "a.sav.tmp" blocks the temporary of
    // "a.sav". The oversize case has no folder and gets a name of its own, "c.sav".
    const std::string name = c.targetFolder ? c.targetFolder : (c.temporaryFolder ? "a.sav" : "c.sav");
    if (c.temporaryFolder) std::filesystem::create_directory(tmp.File(c.temporaryFolder));
    if (c.targetFolder) {
      std::filesystem::create_directory(tmp.File(c.targetFolder));
      // The file inside keeps the folder from being empty, so a plain remove could not clear the
      // way for the rename either.
      tmp.Write(std::string(c.targetFolder) + "/inside", std::string("x"));
    }
    std::u16string target = tmp.WideFile(name);
    CStreamFile stream(STREAM_WRITE, target.c_str());
    ASSERT_EQ(stream.Open(), c.open);
    if (c.open == RESULT_OK) {
      EXPECT_TRUE(stream.Write("new", 1, 3));
      if (c.oversizeWrite) EXPECT_FALSE(stream.Write("x", SIZE_MAX, 2));
      EXPECT_EQ(stream.Close(), RESULT_FAIL);
    }
    ASSERT_NE(stream.GetFailureReason(), nullptr);
    EXPECT_EQ(std::string(stream.GetFailureReason()), c.reason);
  }
}

TEST(StreamFile, ATemporaryLeftBehindIsRemovedAndOnlyThat) {
  TempFolder tmp;
  tmp.Write("out.bin", std::string("old"));
  tmp.Write("out.bin.tmp", std::string("left by a killed save"));
  std::u16string path = tmp.WideFile("out.bin");
  // The result tells whether a temporary was removed: true the first time, false once there is
  // none. The path given is the target's, without ".tmp".
  EXPECT_TRUE(CStreamFile::RemoveLeftTemporary(path.c_str()));
  EXPECT_FALSE(std::filesystem::exists(tmp.File("out.bin.tmp")));
  EXPECT_EQ(tmp.Read("out.bin"), "old");
  EXPECT_FALSE(CStreamFile::RemoveLeftTemporary(path.c_str())) << "none left";
}

TEST(StreamFile, ReadSeekTellAndEof) {
  TempFolder tmp;
  tmp.Write("data.bin", std::string("0123456789"));
  // The data's file names are written in any letter case: the file is found whatever the case.
  std::u16string path = tmp.WideFile("DATA.BIN");
  CStreamFile stream(STREAM_READ, path.c_str());
  ASSERT_EQ(stream.Open(), RESULT_OK);
  char buffer[16] = {};
  // Two bytes times three elements moves the position by 6.
  EXPECT_TRUE(stream.Read(buffer, 2, 3));
  EXPECT_EQ(std::string(buffer, 6), "012345");
  EXPECT_EQ(stream.Tell(), 6);
  // Origins count as in fseek: 0 is the start, 1 the current position, 2 the end. Two before the
  // end is 8, so the next read takes "89" and stops at 10.
  EXPECT_TRUE(stream.Seek(-2, 2));
  EXPECT_TRUE(stream.Read(buffer, 1, 2));
  // Reaching position 10 is not yet end of file. The state is set by the read that finds no byte,
  // and Rewind clears it.
  EXPECT_FALSE(stream.IsEOF());
  EXPECT_FALSE(stream.Read(buffer, 1, 1));
  EXPECT_TRUE(stream.IsEOF());
  EXPECT_TRUE(stream.Rewind());
  EXPECT_FALSE(stream.IsEOF());
  EXPECT_TRUE(stream.Seek(3, 1));
  EXPECT_TRUE(stream.Read(buffer, 1, 1));
  EXPECT_EQ(buffer[0], '3');
  // 5 is no valid origin, and SIZE_MAX * 2 overflows; both calls are refused.
  EXPECT_FALSE(stream.Seek(0, 5));
  EXPECT_FALSE(stream.Read(buffer, SIZE_MAX, 2));
  EXPECT_FALSE(stream.Write("x", 1, 1));  // opened for reading only
}

TEST(StreamFile, SwapFlagsOnWriteAndRead) {
  TempFolder tmp;
  std::u16string path = tmp.WideFile("big_endian.bin");
  {
    CStreamFile out(STREAM_WRITE | STREAM_SWAP_WRITE, path.c_str());
    ASSERT_EQ(out.Open(), RESULT_OK);
    const WORD w = 0x0102;
    const DWORD d = 0x03040506;
    // The element size decides what is swapped: a little-endian host holds 0x0102 as 02 01 and the
    // file gets 01 02, the DWORD is reversed over four bytes, and the single characters stay in
    // order.
    EXPECT_TRUE(out.Write(&w, 2, 1));
    EXPECT_TRUE(out.Write(&d, 4, 1));
    EXPECT_TRUE(out.Write("xy", 1, 2));
    EXPECT_EQ(out.Close(), RESULT_OK);
  }
  // The length 8 is 2 + 4 + 2 bytes. The escape \x06 ends before the "x", which is no hex digit.
  EXPECT_EQ(tmp.Read("big_endian.bin"), std::string("\x01\x02\x03\x04\x05\x06xy", 8));

  CStreamFile in(STREAM_READ | STREAM_SWAP_READ, path.c_str());
  ASSERT_EQ(in.Open(), RESULT_OK);
  WORD w;
  DWORD d;
  ASSERT_TRUE(in.Read(&w, 2, 1));
  ASSERT_TRUE(in.Read(&d, 4, 1));
  EXPECT_EQ(w, 0x0102);
  EXPECT_EQ(d, 0x03040506u);
}

TEST(StreamFile, ReadWriteModeChangesInPlace) {
  TempFolder tmp;
  tmp.Write("profile.sav", std::string("abcdef"));
  std::u16string path = tmp.WideFile("profile.sav");
  // With both flags the existing file is opened without being emptied, so the two bytes written at
  // offset 2 replace "cd" and the rest stays.
  CStreamFile stream(STREAM_READ | STREAM_WRITE, path.c_str());
  ASSERT_EQ(stream.Open(), RESULT_OK);
  ASSERT_TRUE(stream.Seek(2, 0));
  EXPECT_TRUE(stream.Write("XY", 1, 2));
  EXPECT_EQ(stream.Close(), RESULT_OK);
  EXPECT_EQ(tmp.Read("profile.sav"), "abXYef");
}
