// The construction and tutorial files' readers: what they keep, and counts that the file cannot
// hold.
#include <gtest/gtest.h>

#include <vector>

#include "CStreamMemory.h"
#include "ConstructionFile.h"
#include "OrvaneResult.h"

namespace {

// Serializes into a scratch buffer of 4096 bytes and cuts it to the stream's final position, so
// the returned size is exactly what the writer produced. The size checks and the cut loops below
// rely on that.
std::vector<BYTE> Written(const ConstructionFile& file) {
  std::vector<BYTE> out(4096);
  CStreamMemory stream(STREAM_WRITE, static_cast<void*>(out.data()), out.size());
  stream.Open();
  EXPECT_TRUE(WriteConstructionFile(&stream, file));
  out.resize(size_t(stream.Tell()));
  return out;
}

// Hands back the reader's own result, with the stream limited to the bytes given, so a shortened
// vector acts as a shortened file.
HRESULT Read(const std::vector<BYTE>& bytes, ConstructionFile* file) {
  CStreamMemory stream(STREAM_READ, static_cast<const void*>(bytes.data()), bytes.size());
  stream.Open();
  return ReadConstructionFile(&stream, file);
}

}  // namespace

TEST(ConstructionFile, ReadsWhatWasWritten) {
  ConstructionFile file;
  file.buildNumber = 536;
  file.firstLevel = 1;
  file.levelCodes = {0x4001, 0xC005};
  file.tooltipCodes = {0x2001};
  file.bytes[0] = 0;
  file.moreBonusCell[0] = 256;
  file.moreGamesCell[1] = 128;
  std::vector<BYTE> bytes = Written(file);
  // Twelve fixed bytes, two level codes of 4, the tooltip count, one tooltip code, the two single
  // bytes and 16 bytes of cells: 46 in all.
  EXPECT_EQ(bytes.size(), size_t(12 + 8 + 4 + 4 + 2 + 16));
  ConstructionFile read;
  ASSERT_EQ(Read(bytes, &read), RESULT_OK);
  EXPECT_EQ(read.buildNumber, 536u);
  EXPECT_EQ(read.firstLevel, 1u);
  EXPECT_EQ(read.levelCodes, file.levelCodes);
  EXPECT_EQ(read.tooltipCodes, file.tooltipCodes);
  EXPECT_EQ(read.bytes[0], 0);
  // Not set above, so this 1 is the value a fresh ConstructionFile starts with, carried through
  // the file.
  EXPECT_EQ(read.bytes[1], 1);
  EXPECT_EQ(read.moreBonusCell[0], 256u);
  EXPECT_EQ(read.moreGamesCell[1], 128u);

  // Read into the object that still holds the codes from the first file: the reader has to replace
  // the lists, not append to them.
  ConstructionFile empty;
  ASSERT_EQ(Read(Written(empty), &read), RESULT_OK);
  EXPECT_TRUE(read.levelCodes.empty());
  EXPECT_TRUE(read.tooltipCodes.empty());
}

TEST(ConstructionFile, CountsBeyondTheBytesLeftAndCutFilesAreRefused) {
  ConstructionFile file;
  file.levelCodes = {0x4001};
  file.tooltipCodes = {0x2002, 0x2001};
  const std::vector<BYTE> good = Written(file);
  // The level count is at 4. One level code of 4 bytes after the 12 fixed bytes puts the tooltip
  // count at 12 + 4 = 16.
  for (size_t at : {size_t(4), size_t(16)}) {
    std::vector<BYTE> bytes = good;
    bytes[at] = bytes[at + 1] = bytes[at + 2] = bytes[at + 3] = 0xFF;
    ConstructionFile read;
    EXPECT_EQ(Read(bytes, &read), RESULT_FAIL) << "a huge count at " << at;
    // The count must be compared with the bytes left before any list is sized by it. When the
    // tooltip count is the bad one, the single level code may already be stored, hence a small
    // bound and not zero.
    EXPECT_LT(read.levelCodes.capacity() + read.tooltipCodes.capacity(), 4u) << "nothing allocated for it";
  }
  // The loop stops one byte short of the full size, so even a file lacking only its last byte has
  // to fail.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    ConstructionFile read;
    EXPECT_EQ(Read(std::vector<BYTE>(good.begin(), good.begin() + long(cut)), &read), RESULT_FAIL) << cut;
  }
}

// With the last byte missing the read fails and table[0] is still 0, so the values may reach the
// caller's table only once the whole file has been read. The full stream then fills it, entry 49
// being 100 + 49 = 149.
TEST(ConstructionFile, TheTutorialTableIsTakenOnlyWhole) {
  DWORD values[kTutorialTableSize];
  for (int i = 0; i < kTutorialTableSize; ++i) values[i] = DWORD(100 + i);
  std::vector<BYTE> bytes(4 * kTutorialTableSize);
  CStreamMemory out(STREAM_WRITE, static_cast<void*>(bytes.data()), bytes.size());
  out.Open();
  ASSERT_TRUE(WriteTutorialFile(&out, values));
  DWORD table[kTutorialTableSize] = {};
  CStreamMemory cut(STREAM_READ, static_cast<const void*>(bytes.data()), bytes.size() - 1);
  cut.Open();
  EXPECT_EQ(ReadTutorialFile(&cut, table), RESULT_FAIL);
  EXPECT_EQ(table[0], 0u);
  CStreamMemory whole(STREAM_READ, static_cast<const void*>(bytes.data()), bytes.size());
  whole.Open();
  EXPECT_EQ(ReadTutorialFile(&whole, table), RESULT_OK);
  EXPECT_EQ(table[49], 149u);
}
