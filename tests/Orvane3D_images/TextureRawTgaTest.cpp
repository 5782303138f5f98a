#include <gtest/gtest.h>

#include "C3DTextureRaw.h"
#include "ImageFixtures.h"
#include "OrvaneResult.h"

namespace {

LoadedImage LoadTga(const Bytes& file) { return LoadMemory(file, u"image.tga"); }

class TgaDepthTest : public ::testing::TestWithParam<int> {};

TEST_P(TgaDepthTest, UncompressedPixelsComeOutRgbInFileRowOrder) {
  int bits = GetParam();
  int channels = bits / 8;
  Bytes pixels = PatternPixels(5, 3, channels);
  LoadedImage image = LoadTga(MakeTga(5, 3, BYTE(bits), pixels));
  ASSERT_EQ(image.result, RESULT_OK);
  EXPECT_EQ(image.width, 5);
  EXPECT_EQ(image.height, 3);
  EXPECT_EQ(image.bits, bits);
  // TGA rows are already bottom-up: the file's first row stays the first row in memory.
  EXPECT_EQ(image.pixels, pixels);
}

TEST_P(TgaDepthTest, RunLengthPacketsRepeatAndCopyPixels) {
  int bits = GetParam();
  int channels = bits / 8;
  Bytes a = {10, 20, 30, 40}, b = {50, 60, 70, 80}, c = {90, 100, 110, 120};
  a.resize(size_t(channels));
  b.resize(size_t(channels));
  c.resize(size_t(channels));
  // A run of 3 a, a literal packet of b and c, then a run of 2 c: 4 x 2 pixels.
  Bytes data = {0x82};
  data = Concat(data, SwapRedBlue(a, channels));
  data.push_back(0x01);
  data = Concat(data, SwapRedBlue(Concat(b, c), channels));
  data.push_back(0x81);
  data = Concat(data, SwapRedBlue(c, channels));
  Bytes expected;
  for (const Bytes* p : {&a, &a, &a, &b, &c, &c, &c}) expected = Concat(expected, *p);
  // The last pixel comes from a single-pixel literal packet.
  data.push_back(0x00);
  data = Concat(data, SwapRedBlue(b, channels));
  expected = Concat(expected, b);

  LoadedImage image = LoadTga(Concat(TgaHeader(10, 4, 2, BYTE(bits)), data));
  ASSERT_EQ(image.result, RESULT_OK);
  EXPECT_EQ(image.width, 4);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.bits, bits);
  EXPECT_EQ(image.pixels, expected);
}

// Pixels in runs of three that cross the row ends, so that run-length packets do too.
Bytes RunPixels(int width, int height, int channels) {
  Bytes pixels;
  for (int i = 0; i < width * height; ++i) {
    for (int c = 0; c < channels; ++c) pixels.push_back(PatternByte(i / 3, 0, c));
  }
  return pixels;
}

// Top-down files (origin bit 0x20, what most tools write), raw and run-length, with and without an
// image identifier: the picture's top row comes out last, as in every image in memory.
TEST_P(TgaDepthTest, TopDownFilesAndIdentifiersReadAsTheirWriterMeantThem) {
  const int bits = GetParam(), channels = bits / 8, width = 5, height = 4;
  const Bytes pixels = RunPixels(width, height, channels);  // top row first
  const Bytes raw = MakeTga(width, height, BYTE(bits), pixels);
  const Bytes packed = Concat(TgaHeader(10, width, height, BYTE(bits)), TgaRunLengthPackets(pixels, channels));
  ASSERT_LT(packed.size(), raw.size());
  const std::string comment = "Made with a paint program";
  struct Case {
    const char* what;
    Bytes file;
    Bytes expected;
  };
  const Bytes bottomUp = FlipRows(pixels, width, height, channels);
  const Case cases[] = {
      {"raw, bottom-up", raw, pixels},
      {"run-length, bottom-up", packed, pixels},
      {"raw, top-down", TopDownTga(raw), bottomUp},
      {"run-length, top-down", TopDownTga(packed), bottomUp},
      {"raw, top-down, identifier", TopDownTga(raw, comment), bottomUp},
      {"run-length, top-down, identifier", TopDownTga(packed, comment), bottomUp},
      {"raw, bottom-up, identifier", [&] {
         Bytes f = TopDownTga(raw, std::string(255, 'x'));
         f[17] &= BYTE(~0x20);
         return f;
       }(), pixels},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadedImage image = LoadTga(c.file);
    ASSERT_EQ(image.result, RESULT_OK);
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.height, height);
    EXPECT_EQ(image.bits, bits);
    EXPECT_EQ(image.pixels, c.expected);
    LoadedImage fromFile = LoadFile(c.file, "image.tga");
    EXPECT_EQ(fromFile.pixels, c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, TgaDepthTest, ::testing::Values(24, 32));

TEST(TextureRawTga, LongRunFillsWholeImageFromOnePacket) {
  Bytes data = {0xFF, 1, 2, 3};  // 128 pixels of (3, 2, 1)
  LoadedImage image = LoadTga(Concat(TgaHeader(10, 16, 8, 24), data));
  ASSERT_EQ(image.result, RESULT_OK);
  ASSERT_EQ(image.pixels.size(), 128u * 3);
  for (size_t i = 0; i < image.pixels.size(); i += 3) {
    ASSERT_EQ(image.pixels[i], 3);
    ASSERT_EQ(image.pixels[i + 1], 2);
    ASSERT_EQ(image.pixels[i + 2], 1);
  }
}

struct BadTga {
  const char* what;
  Bytes file;
};

std::vector<BadTga> BadTgaFiles() {
  Bytes good = MakeTga(2, 2, 24, PatternPixels(2, 2, 3));
  std::vector<BadTga> cases;
  auto with = [&](const char* what, size_t at, BYTE value) {
    Bytes file = good;
    file[at] = value;
    cases.push_back({what, file});
  };
  with("identifier longer than the data", 0, 200);
  with("colour map present", 1, 1);
  with("grey image type", 2, 3);
  with("colour-mapped image type", 2, 1);
  with("run-length grey image type", 2, 11);
  with("colour map field set", 5, 4);
  with("x origin set", 8, 1);
  with("16 bits per pixel", 16, 16);
  with("8 bits per pixel", 16, 8);
  with("zero width", 12, 0);
  with("zero height", 14, 0);
  cases.push_back({"empty", {}});
  cases.push_back({"header cut short", Bytes(good.begin(), good.begin() + 17)});
  cases.push_back({"pixels cut short", Bytes(good.begin(), good.end() - 1)});
  cases.push_back({"header only", Bytes(good.begin(), good.begin() + 18)});
  // Run-length data: a run that overshoots the 4 pixels, a literal that does, data ending early.
  cases.push_back({"run overshoots", Concat(TgaHeader(10, 2, 2, 24), {0x84, 1, 2, 3})});
  cases.push_back({"last run overshoots", Concat(TgaHeader(10, 2, 2, 24), {0x82, 1, 2, 3, 0x81, 4, 5, 6})});
  cases.push_back({"literal overshoots", Concat(TgaHeader(10, 2, 1, 24), {0x02, 1, 2, 3, 4, 5, 6, 7, 8, 9})});
  cases.push_back({"literal cut short", Concat(TgaHeader(10, 2, 2, 24), {0x03, 1, 2, 3, 4, 5, 6})});
  cases.push_back({"packets end early", Concat(TgaHeader(10, 2, 2, 24), {0x81, 1, 2, 3})});
  cases.push_back({"run pixel cut short", Concat(TgaHeader(10, 2, 2, 32), {0x83, 1, 2, 3})});
  // Sides far beyond what the bytes could hold are refused before anything is allocated.
  cases.push_back({"huge uncompressed", Concat(TgaHeader(2, 0xFFFF, 0xFFFF, 32), Bytes(64, 0))});
  cases.push_back({"huge run-length", Concat(TgaHeader(10, 0xFFFF, 0xFFFF, 32), Bytes(64, 0xFF))});
  return cases;
}

TEST(TextureRawTga, MalformedFilesFailCleanly) {
  for (const BadTga& bad : BadTgaFiles()) {
    SCOPED_TRACE(bad.what);
    ExpectRefused(LoadTga(bad.file));
  }
}

TEST(TextureRawTga, TrailingBytesAfterThePixelsAreIgnored) {
  Bytes pixels = PatternPixels(2, 2, 4);
  LoadedImage image = LoadTga(Concat(MakeTga(2, 2, 32, pixels), Bytes(10, 0xEE)));
  ASSERT_EQ(image.result, RESULT_OK);
  EXPECT_EQ(image.pixels, pixels);
}

}  // namespace
