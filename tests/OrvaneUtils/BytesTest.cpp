/*
 * Checks byte swapping, XOR with a repeating key and the little-endian key layout against fixed
 * values.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "OrvaneBytes.h"

TEST(Bytes, Swaps) {
  EXPECT_EQ(ByteSwap16(0x1234), 0x3412);
  EXPECT_EQ(ByteSwap16(0x00FF), 0xFF00);
  EXPECT_EQ(ByteSwap32(0x12345678u), 0x78563412u);
  EXPECT_EQ(ByteSwap32(ByteSwap32(0xDEADBEEFu)), 0xDEADBEEFu);
}

TEST(Bytes, XorIsCyclicAndItsOwnInverse) {
  const BYTE key[4] = {0x01, 0x02, 0x04, 0x08};
  // XOR with zero gives the key itself, so the result shows the key starting over at the fifth
  // byte.
  BYTE data[6] = {0, 0, 0, 0, 0, 0};
  XorBuffer(data, 6, key, 4);
  const BYTE expected[6] = {0x01, 0x02, 0x04, 0x08, 0x01, 0x02};
  EXPECT_EQ(std::memcmp(data, expected, 6), 0);
  XorBuffer(data, 6, key, 4);
  for (BYTE b : data) EXPECT_EQ(b, 0);

  BYTE untouched[2] = {7, 9};
  // A key length of 0 leaves the data unchanged.
  XorBuffer(untouched, 2, key, 0);
  EXPECT_EQ(untouched[0], 7);
  EXPECT_EQ(untouched[1], 9);
}

TEST(Bytes, KeyBytesAreLittleEndian) {
  BYTE bytes[4];
  ScrambleKeyBytes(0x5A3C96E1u, bytes);
  EXPECT_EQ(bytes[0], 0xE1);
  EXPECT_EQ(bytes[1], 0x96);
  EXPECT_EQ(bytes[2], 0x3C);
  EXPECT_EQ(bytes[3], 0x5A);
  // Reading the bytes back must restore the number.
  EXPECT_EQ(ReadLE32(bytes), 0x5A3C96E1u);
}
