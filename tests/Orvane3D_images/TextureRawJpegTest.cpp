/*
 * Checks JPEG loading by encoding small pictures with MakeJpeg, decoding them again and comparing
 * result, sides, depth and pixels. Most cases go through both FromMemory and FromFile, since the
 * two ways in must agree. Decoded buffers hold the bottom row first, so expected pixels are
 * flipped before comparing.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "C3DTextureRaw.h"
#include "ImageFixtures.h"
#include "OrvaneResult.h"

namespace {

LoadedImage FromMemory(const Bytes& file) { return LoadMemory(file, u"photo.jpg"); }

LoadedImage FromFile(const Bytes& file) { return LoadFile(file, "photo.jpg"); }

// Largest difference between two equally long buffers.
int MaxDifference(const Bytes& a, const Bytes& b) {
  int most = 0;
  // Stops at the end of the shorter buffer, so a missing tail goes unnoticed here; callers compare
  // the sizes first.
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) most = std::max(most, std::abs(int(a[i]) - int(b[i])));
  return most;
}

struct JpegCase {
  int components;
  bool progressive;
};

class JpegKindsTest : public ::testing::TestWithParam<JpegCase> {};

TEST_P(JpegKindsTest, DecodesBottomUpFromMemoryAndFileAlike) {
  JpegCase c = GetParam();
  Bytes pixels = BlockPixels(32, 24, c.components);
  Bytes file = MakeJpeg(32, 24, c.components, pixels, 100, c.progressive);
  Bytes expected = FlipRows(pixels, 32, 24, c.components);
  for (const LoadedImage& image : {FromMemory(file), FromFile(file)}) {
    ASSERT_EQ(image.result, RESULT_OK);
    EXPECT_EQ(image.width, 32);
    EXPECT_EQ(image.height, 24);
    EXPECT_EQ(image.bits, 8 * c.components);
    ASSERT_EQ(image.pixels.size(), expected.size());
    // JPEG loses a little even at quality 100, so each sample may be off by up to 4.
    EXPECT_LE(MaxDifference(image.pixels, expected), 4);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, JpegKindsTest,
                         ::testing::Values(JpegCase{1, false}, JpegCase{3, false}, JpegCase{3, true}));

TEST(TextureRawJpeg, TopOfThePictureIsTheLastRow) {
  // White above black, 8 rows each.
  Bytes pixels(8 * 16, 0);
  // 64 bytes are 8 rows of 8 one-byte pixels. The edge falls between two 8 x 8 blocks, so each
  // block is flat.
  std::fill(pixels.begin(), pixels.begin() + 64, 255);
  LoadedImage image = FromMemory(MakeJpeg(8, 16, 1, pixels));
  ASSERT_EQ(image.result, RESULT_OK);
  EXPECT_LE(image.pixels.front(), 4);
  EXPECT_GE(image.pixels.back(), 251);
}

TEST(TextureRawJpeg, LargerFilesReadInSeveralChunksMatchTheMemoryDecode) {
  Bytes pixels = PatternPixels(200, 150, 3);
  Bytes file = MakeJpeg(200, 150, 3, pixels, 95);
  // Keeps the premise true: a file of 12288 bytes or less would not test repeated reading.
  ASSERT_GT(file.size(), 3u * 4096);
  LoadedImage memory = FromMemory(file);
  LoadedImage onDisk = FromFile(file);
  ASSERT_EQ(memory.result, RESULT_OK);
  ASSERT_EQ(onDisk.result, RESULT_OK);
  // Both decode the same bytes, so no tolerance is needed.
  EXPECT_EQ(memory.pixels, onDisk.pixels);
}

TEST(TextureRawJpeg, FourComponentPicturesAreRefused) {
  Bytes file = MakeJpeg(16, 16, 4, BlockPixels(16, 16, 4));
  ExpectRefused(FromMemory(file));
  ExpectRefused(FromFile(file));
}

TEST(TextureRawJpeg, DamagedHeadersFailWithoutEndingTheProcess) {
  Bytes good = MakeJpeg(16, 16, 3, BlockPixels(16, 16, 3));
  Bytes scrambled = good;
  // Starts at 2 to keep the start marker, so the failure comes from what follows it: the next 0xFF
  // becomes 0x58.
  for (size_t i = 2; i < 200; ++i) scrambled[i] ^= 0xA7;
  struct Case {
    const char* what;
    Bytes file;
  };
  std::vector<Case> cases = {
      {"empty", {}},
      {"not a JPEG", Bytes(64, 0x42)},
      {"start marker only", {0xFF, 0xD8}},
      {"cut inside the header", Bytes(good.begin(), good.begin() + 100)},
      {"header scrambled", scrambled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectRefused(FromMemory(c.file));
    ExpectRefused(FromFile(c.file));
  }
}

TEST(TextureRawJpeg, DataEndingEarlyDecodesWhatThereIs) {
  // The end-of-image marker is supplied where the data stops: the picture keeps its size.
  Bytes pixels = PatternPixels(64, 64, 3);
  Bytes good = MakeJpeg(64, 64, 3, pixels, 90);
  Bytes cut(good.begin(), good.begin() + long(good.size() * 3 / 4));
  // Compared with the whole file's decoding, not the source pixels, which the compression has
  // changed.
  LoadedImage whole = FromMemory(good);
  for (const LoadedImage& image : {FromMemory(cut), FromFile(cut)}) {
    ASSERT_EQ(image.result, RESULT_OK);
    EXPECT_EQ(image.width, 64);
    EXPECT_EQ(image.height, 64);
    // The top rows, stored last, came before the cut.
    size_t topRow = size_t(63) * 64 * 3;
    // Row 63 starts at byte 63 x 192 = 12096 and runs to the end at 12288.
    EXPECT_EQ(Bytes(image.pixels.begin() + long(topRow), image.pixels.end()),
              Bytes(whole.pixels.begin() + long(topRow), whole.pixels.end()));
  }
}

}  // namespace
