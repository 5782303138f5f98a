#include <gtest/gtest.h>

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
  EXPECT_FALSE(stream.Read(&c, 1, 1));
  EXPECT_FALSE(stream.Seek(0, 0));
  EXPECT_EQ(stream.Close(), RESULT_OK);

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
    stream.Abandon();
    EXPECT_FALSE(std::filesystem::exists(tmp.File("out.bin.tmp")));
    EXPECT_EQ(stream.Close(), RESULT_OK) << "nothing left to close";
  }
  EXPECT_EQ(tmp.Read("out.bin"), "old");
  {
    CStreamFile stream(STREAM_WRITE, path.c_str());
    ASSERT_EQ(stream.Open(), RESULT_OK);
    stream.Write("abc", 1, 3);
  }
  EXPECT_EQ(tmp.Read("out.bin"), "old") << "destroyed before its Close";
  EXPECT_FALSE(std::filesystem::exists(tmp.File("out.bin.tmp")));
}

TEST(StreamFile, AStaleTemporaryIsReplaced) {
  TempFolder tmp;
  tmp.Write("out.bin", std::string("old"));
  tmp.Write("out.bin.tmp", std::string("left by a killed save, longer than the new one"));
  std::u16string path = tmp.WideFile("out.bin");
  CStreamFile stream(STREAM_WRITE, path.c_str());
  ASSERT_EQ(stream.Open(), RESULT_OK);
  EXPECT_TRUE(stream.Write("new", 1, 3));
  EXPECT_EQ(stream.Close(), RESULT_OK);
  EXPECT_EQ(tmp.Read("out.bin"), "new");
  EXPECT_FALSE(std::filesystem::exists(tmp.File("out.bin.tmp")));
}

TEST(StreamFile, ReadSeekTellAndEof) {
  TempFolder tmp;
  tmp.Write("data.bin", std::string("0123456789"));
  // The data's file names are written in any letter case: the file is found whatever the case.
  std::u16string path = tmp.WideFile("DATA.BIN");
  CStreamFile stream(STREAM_READ, path.c_str());
  ASSERT_EQ(stream.Open(), RESULT_OK);
  char buffer[16] = {};
  EXPECT_TRUE(stream.Read(buffer, 2, 3));
  EXPECT_EQ(std::string(buffer, 6), "012345");
  EXPECT_EQ(stream.Tell(), 6);
  EXPECT_TRUE(stream.Seek(-2, 2));
  EXPECT_TRUE(stream.Read(buffer, 1, 2));
  EXPECT_FALSE(stream.IsEOF());
  EXPECT_FALSE(stream.Read(buffer, 1, 1));
  EXPECT_TRUE(stream.IsEOF());
  EXPECT_TRUE(stream.Rewind());
  EXPECT_FALSE(stream.IsEOF());
  EXPECT_TRUE(stream.Seek(3, 1));
  EXPECT_TRUE(stream.Read(buffer, 1, 1));
  EXPECT_EQ(buffer[0], '3');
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
    EXPECT_TRUE(out.Write(&w, 2, 1));
    EXPECT_TRUE(out.Write(&d, 4, 1));
    EXPECT_TRUE(out.Write("xy", 1, 2));
    EXPECT_EQ(out.Close(), RESULT_OK);
  }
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
  CStreamFile stream(STREAM_READ | STREAM_WRITE, path.c_str());
  ASSERT_EQ(stream.Open(), RESULT_OK);
  ASSERT_TRUE(stream.Seek(2, 0));
  EXPECT_TRUE(stream.Write("XY", 1, 2));
  EXPECT_EQ(stream.Close(), RESULT_OK);
  EXPECT_EQ(tmp.Read("profile.sav"), "abXYef");
}
