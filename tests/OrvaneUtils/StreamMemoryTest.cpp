/*
 * Exercises streams over a caller's block of memory, mostly at the edges of the block. A seek may
 * put the position outside the block, and it is the following read or write that refuses it.
 * Transfers are whole or not at all: one that does not fit moves no bytes and leaves the position
 * alone. Further cases cover overflowing sizes, constant blocks, byte swapping, and streams that
 * are null or closed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "CStreamMemory.h"
#include "OrvaneResult.h"

TEST(StreamMemory, ReadsStopAtTheEndAndEofNeedsASeekBeyond) {
  BYTE block[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  CStreamMemory stream(STREAM_READ, block, sizeof block);
  ASSERT_EQ(stream.Open(), RESULT_OK);
  WORD words[4];
  // Four words take 8 of the 10 bytes. The last comes from bytes 6 and 7, which a little-endian
  // host reads as 0x0706.
  EXPECT_TRUE(stream.Read(words, 2, 4));
  EXPECT_EQ(words[3], 0x0706);
  BYTE three[3] = {0xAA, 0xAA, 0xAA};
  // Three bytes from position 8 would end at 11, past the block. The buffer keeps its 0xAA and the
  // position stays, so the two bytes left can still be read.
  EXPECT_FALSE(stream.Read(three, 1, 3));
  EXPECT_EQ(three[0], 0xAA);
  EXPECT_EQ(stream.Tell(), 8);
  EXPECT_TRUE(stream.Read(three, 2, 1));
  EXPECT_EQ(stream.Tell(), 10);
  // Position 10, just behind the last byte, is not end of file and still allows an empty read. One
  // further, at 11, it is, and even an empty read fails.
  EXPECT_FALSE(stream.IsEOF());
  EXPECT_TRUE(stream.Read(three, 1, 0));
  EXPECT_TRUE(stream.Seek(1, 1));
  EXPECT_TRUE(stream.IsEOF());
  EXPECT_FALSE(stream.Read(three, 1, 0));
}

TEST(StreamMemory, PositionsOutsideTheBlockNeverRead) {
  BYTE block[10] = {};
  struct Case {
    LONG offset;
    INT origin;
    bool seeks;
    size_t readBytes;
    bool reads;
    LONG tellAfter;
  };
  // Each row seeks in a fresh stream, then reads. From the end, -3 gives 7, and three bytes reach
  // 10. The refused origin 7 leaves the position at 0, so one byte can be read and Tell gives 1.
  // The lowest LONG is written as -2147483647 - 1 because 2147483648 itself does not fit an int.
  const Case cases[] = {
      {0, 0, true, 10, true, 10},    {4, 0, true, 6, true, 10},      {4, 0, true, 7, false, 4},
      {-1, 0, true, 1, false, -1},   {-1, 0, true, 0, false, -1},     {-3, 2, true, 3, true, 10},
      {11, 0, true, 0, false, 11},   {-2147483647 - 1, 1, true, 1, false, -2147483647 - 1},
      {10, 0, true, 0, true, 10},    {0, 7, false, 1, true, 1},
  };
  for (const Case& c : cases) {
    CStreamMemory stream(STREAM_READ, block, sizeof block);
    ASSERT_EQ(stream.Open(), RESULT_OK);
    EXPECT_EQ(stream.Seek(c.offset, c.origin), c.seeks) << c.offset;
    BYTE out[16];
    EXPECT_EQ(stream.Read(out, 1, c.readBytes), c.reads) << c.offset << " " << c.readBytes;
    EXPECT_EQ(stream.Tell(), c.tellAfter) << c.offset;
  }
}

TEST(StreamMemory, SizeTimesCountOverflowFails) {
  BYTE block[16] = {};
  CStreamMemory stream(STREAM_READ | STREAM_WRITE, block, sizeof block);
  ASSERT_EQ(stream.Open(), RESULT_OK);
  // Without an overflow check these products would look harmless: (SIZE_MAX / 2 + 1) * 2 wraps to
  // 0, an empty read, and SIZE_MAX * SIZE_MAX wraps to 1, which fits the block.
  EXPECT_FALSE(stream.Read(block, (SIZE_MAX / 2) + 1, 2));
  EXPECT_FALSE(stream.Read(block, SIZE_MAX, SIZE_MAX));
  EXPECT_FALSE(stream.Write(block, (SIZE_MAX / 4) + 1, 4));
  EXPECT_EQ(stream.Tell(), 0);
}

TEST(StreamMemory, WritesStayInsideAndReadOnlyBlocksRefuseThem) {
  BYTE block[6] = {};
  CStreamMemory stream(STREAM_WRITE, block, sizeof block);
  ASSERT_EQ(stream.Open(), RESULT_OK);
  EXPECT_TRUE(stream.Write("abcd", 1, 4));
  // Four bytes are written, so three more would need 7 of 6. The refusal leaves the last two bytes
  // free for "ef", written as one element of two.
  EXPECT_FALSE(stream.Write("xyz", 1, 3));
  EXPECT_TRUE(stream.Write("ef", 2, 1));
  EXPECT_EQ(std::memcmp(block, "abcdef", 6), 0);
  EXPECT_TRUE(stream.Seek(-1, 0));
  EXPECT_FALSE(stream.Write("!", 1, 1));

  const BYTE constant[4] = {1, 2, 3, 4};
  // The block is handed over as const, so writing is refused although the flags ask for it;
  // reading still works.
  CStreamMemory readOnly(STREAM_READ | STREAM_WRITE, static_cast<const void*>(constant), sizeof constant);
  ASSERT_EQ(readOnly.Open(), RESULT_OK);
  EXPECT_FALSE(readOnly.Write("z", 1, 1));
  BYTE out[4];
  EXPECT_TRUE(readOnly.Read(out, 4, 1));
}

TEST(StreamMemory, SwapsOnlyTwoAndFourByteElements) {
  const BYTE block[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
  CStreamMemory swapped(STREAM_READ | STREAM_SWAP_READ, block, sizeof block);
  ASSERT_EQ(swapped.Open(), RESULT_OK);
  DWORD d;
  ASSERT_TRUE(swapped.Read(&d, 4, 1));
  EXPECT_EQ(d, 0x11223344u);
  WORD w[2];
  ASSERT_TRUE(swapped.Read(w, 2, 2));
  EXPECT_EQ(w[0], 0x5566);
  EXPECT_EQ(w[1], 0x7788);

  BYTE eight[8];
  std::memcpy(eight, block, 8);
  // Eight-byte elements are not swapped: the call returns false and leaves the bytes as they were.
  EXPECT_FALSE(swapped.SwapBytes(eight, 8, 1));
  EXPECT_EQ(std::memcmp(eight, block, 8), 0);

  CStreamMemory plain(STREAM_READ, block, sizeof block);
  ASSERT_EQ(plain.Open(), RESULT_OK);
  ASSERT_TRUE(plain.Read(&d, 4, 1));
  EXPECT_EQ(d, 0x44332211u);
  // A stream without a swap flag refuses to swap even a size it could handle.
  EXPECT_FALSE(plain.SwapBytes(&d, 4, 1));
  EXPECT_EQ(d, 0x44332211u);
}

TEST(StreamMemory, ClosedOrNullBlocksFail) {
  CStreamMemory none(STREAM_READ, static_cast<const void*>(nullptr), 4);
  EXPECT_EQ(none.Open(), RESULT_FAIL);
  BYTE out[1];
  EXPECT_FALSE(none.Read(out, 1, 1));

  BYTE block[4] = {1, 2, 3, 4};
  CStreamMemory stream(STREAM_READ, block, sizeof block);
  ASSERT_EQ(stream.Open(), RESULT_OK);
  EXPECT_EQ(stream.Close(), RESULT_OK);
  // Close ends a memory stream for good: opening it again fails, and its position reads as 0.
  EXPECT_EQ(stream.Open(), RESULT_FAIL);
  EXPECT_FALSE(stream.Read(out, 1, 1));
  EXPECT_EQ(stream.Tell(), 0);
}
