/*
 * Checks that C3DTextureRaw decodes TGA, PNG, JPEG and headerless raw images alike from memory, a
 * pack and a disk file, and that the settings in the world's data steer the result. A typical test
 * builds the file bytes with the fixture helpers, sets the rules in world.data, loads, compares
 * the code, sides and bottom-up pixels, then calls Free so that the image can take the next load.
 * The rules must be in place before a load, because the power-of-two check and the reduction are
 * part of it. Failures are also read back through world.data->lastResult.
 */
#include <gtest/gtest.h>

#include "C3DTextureRaw.h"
#include "ImageFixtures.h"
#include "OrvaneResult.h"

namespace {

Bytes RawImageBytes(size_t size) {
  Bytes bytes(size);
  // The i / 256 term shifts the pattern by one each 256 bytes: byte 0 is 0 and byte 256 is 1792 +
  // 1, which is 1 as a BYTE. Without it each block of 256 would be the same, and misplaced blocks
  // would go unnoticed.
  for (size_t i = 0; i < size; ++i) bytes[i] = BYTE(i * 7 + i / 256);
  return bytes;
}

// One image file in every format, with the pixels each must give.
struct FormatCase {
  // The extension picks the decoder, so it has to match the format of the file bytes.
  const char* name;
  Bytes file;
  int width, height, bits;
  Bytes pixels;  // bottom-up; empty for JPEG, compared loosely
};

// TGA and raw rows are expected in file order, while PNG stores its top row first and so is
// expected flipped. JPEG is lossy, so its pixels stay empty here.
std::vector<FormatCase> FormatCases() {
  Bytes tgaPixels = PatternPixels(4, 2, 4);
  Bytes pngPixels = PatternPixels(5, 3, 3);
  Bytes raw = RawImageBytes(kRawImageBytes);
  return {
      {"image.tga", MakeTga(4, 2, 32, tgaPixels), 4, 2, 32, tgaPixels},
      {"image.png", MakePng8(5, 3, 3, pngPixels), 5, 3, 24, FlipRows(pngPixels, 5, 3, 3)},
      {"image.jpg", MakeJpeg(16, 8, 1, BlockPixels(16, 8, 1)), 16, 8, 8, {}},
      {"image.raw", raw, 256, 256, 24, raw},
  };
}

class TextureRawSources : public ::testing::Test {
 protected:
  // Takes the load's result and frees the image at the end, so one object can serve the three
  // sources in turn.
  void Check(const FormatCase& c, C3DTextureRaw* image, HRESULT result, const Bytes& memoryPixels) {
    EXPECT_EQ(result, RESULT_OK);
    EXPECT_EQ(image->GetWidth(), c.width);
    EXPECT_EQ(image->GetHeight(), c.height);
    EXPECT_EQ(image->GetBitsPerPixel(), c.bits);
    // For JPEG the memory load is compared with itself; the check gains its force in the pack and
    // file loads, which must give the same bytes.
    EXPECT_EQ(PixelsOf(*image), c.pixels.empty() ? memoryPixels : c.pixels);
    image->Free();
  }

  TestWorld world;
  TempFolder folder;
};

TEST_F(TextureRawSources, EveryFormatLoadsAlikeFromMemoryPackAndFile) {
  std::vector<FormatCase> cases = FormatCases();
  // The leading entry keeps the images away from the start of the pack's data, so a reader that
  // ignores an entry's offset would fail.
  std::vector<PackEntry> entries = {{"first.bin", BytesOf("leading entry")}};
  for (const FormatCase& c : cases) entries.push_back({std::string("tex\\") + c.name, c.file});
  entries.push_back({"last.bin", Bytes(5000, 0xAB)});
  OpenPack pack(MakePack(entries));

  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::u16string name = Utf8ToWide(c.name);
    C3DTextureRaw image(world.data.get());
    HRESULT fromMemory = image.LoadFromMemory(c.file.data(), DWORD(c.file.size()), name.c_str());
    Bytes memoryPixels = PixelsOf(image);
    Check(c, &image, fromMemory, memoryPixels);

    // The entry was packed under "tex\\" and is looked up as "TEX\\", so the search must ignore
    // case. It has to come before LoadFromPacker, which gets nothing but the handle.
    ASSERT_EQ(PackFindEntry((u"TEX\\" + name).c_str(), &pack.handle), RESULT_OK);
    Check(c, &image, image.LoadFromPacker(&pack.handle), memoryPixels);

    folder.Write(c.name, c.file);
    Check(c, &image, image.LoadFromFile(folder.WideFile(c.name).c_str()), memoryPixels);
  }
}

TEST_F(TextureRawSources, PackReadsStopAtTheEntrysEnd) {
  // Each entry lacks its last bytes; the entry after it would supply enough to finish the image.
  Bytes tga = MakeTga(4, 4, 24, PatternPixels(4, 4, 3));
  // A raw image has no header, so one missing byte can be noticed only by the entry's length.
  Bytes raw = RawImageBytes(kRawImageBytes);
  // A PNG ends with the 12-byte IEND chunk. The cut takes off exactly those bytes and the filler
  // entry holds them, so reading on past the entry would complete the image.
  Bytes png = MakePng8(8, 8, 3, PatternPixels(8, 8, 3));
  OpenPack pack(MakePack({{"cut.tga", Bytes(tga.begin(), tga.end() - 3)},
                          {"cut.raw", Bytes(raw.begin(), raw.end() - 1)},
                          {"cut.png", Bytes(png.begin(), png.end() - 12)},
                          {"filler", Bytes(png.end() - 12, png.end())},
                          {"more", Bytes(300000, 0x11)}}));
  for (const char16_t* name : {u"cut.tga", u"cut.raw", u"cut.png"}) {
    SCOPED_TRACE(WideToUtf8(name));
    ASSERT_EQ(PackFindEntry(name, &pack.handle), RESULT_OK);
    C3DTextureRaw image(world.data.get());
    EXPECT_EQ(image.LoadFromPacker(&pack.handle), RESULT_FAIL);
    EXPECT_EQ(image.GetPixels(), nullptr);
    EXPECT_EQ(image.GetWidth(), 0);
  }
}

TEST_F(TextureRawSources, PackWithoutAnOpenFileIsRefused) {
  C3DTextureRaw image(world.data.get());
  EXPECT_EQ(image.LoadFromPacker(nullptr), RESULT_FAIL);
  PackHandle closed = {};
  EXPECT_EQ(image.LoadFromPacker(&closed), RESULT_FAIL);
}

TEST_F(TextureRawSources, MissingFileReportsTheOpenFailure) {
  C3DTextureRaw image(world.data.get());
  EXPECT_EQ(image.LoadFromFile(folder.WideFile("nothing.png").c_str()), RESULT_OPEN_FAILED);
  EXPECT_EQ(world.data->lastResult, RESULT_OPEN_FAILED);
  // Both loads report the same code; without this reset the last check could pass on the value
  // left by the first.
  world.data->lastResult = 0;
  EXPECT_EQ(image.LoadFromFile(nullptr), RESULT_OPEN_FAILED);
  EXPECT_EQ(world.data->lastResult, RESULT_OPEN_FAILED);
}

// The same PNG bytes go in under each name, so the name alone decides the outcome. The extension
// is what follows the last dot of the last path part, in any case, with both slashes as
// separators: "dir.png/file" has none, and "a.png.bak" has the wrong one.
TEST(TextureRaw, DecoderFollowsTheNamesExtension) {
  TestWorld world;
  Bytes png = MakePng8(2, 2, 1, PatternPixels(2, 2, 1));
  struct Case {
    const char16_t* name;
    HRESULT result;
  };
  for (Case c : {Case{u"a.png", RESULT_OK}, Case{u"A.PNG", RESULT_OK}, Case{u"dir\\sub.d/a.Png", RESULT_OK},
                 Case{u"a.png.bak", RESULT_FAIL}, Case{u"a", RESULT_FAIL}, Case{u"dir.png\\file", RESULT_FAIL},
                 Case{u"dir.png/file", RESULT_FAIL}, Case{u"a.jpeg", RESULT_FAIL}, Case{u"a.tga", RESULT_FAIL},
                 Case{u"a.bmp", RESULT_FAIL}, Case{nullptr, RESULT_FAIL}}) {
    SCOPED_TRACE(c.name ? WideToUtf8(c.name) : "null");
    C3DTextureRaw image(world.data.get());
    EXPECT_EQ(image.LoadFromMemory(png.data(), DWORD(png.size()), c.name), c.result);
    EXPECT_EQ(image.GetPixels() != nullptr, c.result == RESULT_OK);
    image.Free();
  }
}

// With no header to consult, the size is the whole test: 256 * 256 * 3 = 196608 bytes load, and
// one byte fewer or more is refused.
TEST(TextureRaw, RawImagesMustHoldExactlyOneImage) {
  TestWorld world;
  TempFolder folder;
  Bytes raw = RawImageBytes(kRawImageBytes);
  folder.Write("exact.RAW", raw);
  folder.Write("short.raw", Bytes(raw.begin(), raw.end() - 1));
  folder.Write("long.raw", Concat(raw, {0}));
  C3DTextureRaw image(world.data.get());
  ASSERT_EQ(image.LoadFromFile(folder.WideFile("exact.RAW").c_str()), RESULT_OK);
  EXPECT_EQ(image.GetWidth(), 256);
  EXPECT_EQ(image.GetHeight(), 256);
  EXPECT_EQ(image.GetBitsPerPixel(), 24);
  EXPECT_EQ(PixelsOf(image), raw);
  image.Free();
  EXPECT_EQ(image.LoadFromFile(folder.WideFile("short.raw").c_str()), RESULT_FAIL);
  EXPECT_EQ(image.LoadFromFile(folder.WideFile("long.raw").c_str()), RESULT_FAIL);
  EXPECT_EQ(image.LoadFromMemory(raw.data(), DWORD(raw.size() - 1), u"m.raw"), RESULT_FAIL);
  ASSERT_EQ(image.LoadFromMemory(raw.data(), DWORD(raw.size()), u"m.raw"), RESULT_OK);
  // The image must hold its own copy, since the caller's buffer may go away after the load.
  EXPECT_NE(image.GetPixels(), raw.data());
  image.Free();
}

class PowerOfTwoRule : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets a fresh fixture, so a test that turns the switch off does not affect the
    // others.
    world.data->powerOfTwoTextures = 1;
    odd = MakeTga(300, 200, 24, PatternPixels(300, 200, 3));
    folder.Write("odd.tga", odd);
  }

  TestWorld world;
  TempFolder folder;
  Bytes odd;
};

// File and pack loads report RESULT_NOT_POW2, memory loads RESULT_NOT_POW2_GL. The decoded pixels
// survive this failure, unlike a failed decode, hence the Free after each load.
TEST_F(PowerOfTwoRule, SidesThatAreNotPowersOfTwoFailByTheirSource) {
  C3DTextureRaw image(world.data.get());
  EXPECT_EQ(image.LoadFromFile(folder.WideFile("odd.tga").c_str()), RESULT_NOT_POW2);
  EXPECT_EQ(world.data->lastResult, RESULT_NOT_POW2);
  // The decoded pixels stay for the caller to free.
  EXPECT_EQ(image.GetWidth(), 300);
  EXPECT_NE(image.GetPixels(), nullptr);
  image.Free();

  EXPECT_EQ(image.LoadFromMemory(odd.data(), DWORD(odd.size()), u"odd.tga"), RESULT_NOT_POW2_GL);
  EXPECT_EQ(world.data->lastResult, RESULT_NOT_POW2_GL);
  image.Free();

  OpenPack pack(MakePack({{"odd.tga", odd}}));
  ASSERT_EQ(PackFindEntry(u"odd.tga", &pack.handle), RESULT_OK);
  EXPECT_EQ(image.LoadFromPacker(&pack.handle), RESULT_NOT_POW2);
  image.Free();
}

TEST_F(PowerOfTwoRule, FailedDecodeReadsAsThePowerOfTwoCode) {
  C3DTextureRaw image(world.data.get());
  // Forty zero bytes are enough for the 18-byte TGA header, but they give image type 0 and zero
  // sides. The code is the same as for odd sides, so a caller can tell the two apart only by the
  // null pixels.
  Bytes bad(40, 0);
  EXPECT_EQ(image.LoadFromMemory(bad.data(), DWORD(bad.size()), u"bad.tga"), RESULT_NOT_POW2_GL);
  EXPECT_EQ(image.GetPixels(), nullptr);
}

TEST_F(PowerOfTwoRule, WithoutTheSwitchOddSidesLoadUnreduced) {
  world.data->powerOfTwoTextures = 0;
  // A shift of 1 would halve the image to 150 x 100. The maxima are set because zero maxima also
  // prevent a reduction; this way the odd sides alone explain the unchanged size.
  world.data->textureSizeShift = 1;
  world.data->maxTextureWidth = world.data->maxTextureHeight = 2048;
  C3DTextureRaw image(world.data.get());
  ASSERT_EQ(image.LoadFromFile(folder.WideFile("odd.tga").c_str()), RESULT_OK);
  EXPECT_EQ(image.GetWidth(), 300);
  EXPECT_EQ(image.GetHeight(), 200);
  image.Free();
}

// The reduction as the world's rules ask for it, computed here over the unreduced pixels.
Bytes BlockMeans(const Bytes& pixels, int width, int newWidth, int newHeight, int fx, int fy, int channels) {
  Bytes out;
  for (int i = 0; i < newHeight; ++i) {
    for (int j = 0; j < newWidth; ++j) {
      for (int b = 0; b < channels; ++b) {
        unsigned sum = 0;
        // Output pixel (i, j) covers fy source rows from i * fy and fx columns from j * fx: with
        // fy = 2, row 1 reads source rows 2 and 3.
        for (int y = i * fy; y < (i + 1) * fy; ++y) {
          for (int x = j * fx; x < (j + 1) * fx; ++x) sum += pixels[size_t((y * width + x) * channels + b)];
        }
        // The mean is cut, not rounded: a sum of 7 over 4 pixels gives 1.
        out.push_back(BYTE(sum / unsigned(fx * fy)));
      }
    }
  }
  return out;
}

struct ReductionCase {
  int width, height, channels;
  // Each side is shifted right, kept at 1 or more, then limited by its own maximum. For 64 x 32
  // with shift 1 and maxima 16 and 64, the shift gives 32 x 16 and the width limit 16 x 16.
  DWORD shift, maxWidth, maxHeight;
  int newWidth, newHeight;
};

class Reduction : public ::testing::TestWithParam<ReductionCase> {};

TEST_P(Reduction, ShrinksByShiftAndMaximaWithBlockMeans) {
  ReductionCase c = GetParam();
  Bytes top = PatternPixels(c.width, c.height, c.channels);
  Bytes file = MakePng8(c.width, c.height, c.channels, top);
  // The means are taken over the picture as it lies in memory, bottom row first.
  Bytes full = FlipRows(top, c.width, c.height, c.channels);

  TestWorld world;
  world.data->textureSizeShift = c.shift;
  world.data->maxTextureWidth = c.maxWidth;
  world.data->maxTextureHeight = c.maxHeight;
  C3DTextureRaw image(world.data.get());
  ASSERT_EQ(image.LoadFromMemory(file.data(), DWORD(file.size()), u"r.png"), RESULT_OK);
  EXPECT_EQ(image.GetWidth(), c.newWidth);
  EXPECT_EQ(image.GetHeight(), c.newHeight);
  EXPECT_EQ(image.GetBitsPerPixel(), 8 * c.channels);
  // These divide evenly, as a side is either unchanged or a power of two cut to a smaller one. 512
  // x 256 to 256 x 128 gives 2 and 2, so each output byte averages four.
  int fx = c.width / c.newWidth, fy = c.height / c.newHeight;
  Bytes expected = (fx == 1 && fy == 1) ? full : BlockMeans(full, c.width, c.newWidth, c.newHeight, fx, fy, c.channels);
  EXPECT_EQ(PixelsOf(image), expected);
  image.Free();
}

// The shift of 0xFFFFFFFF matters because C++ leaves a shift by the operand's width or more
// undefined, so the count has to be bounded before use.
INSTANTIATE_TEST_SUITE_P(
    Cases, Reduction,
    ::testing::Values(ReductionCase{512, 256, 3, 1, 2048, 2048, 256, 128},   // halved by the shift
                      ReductionCase{1024, 1024, 1, 0, 512, 512, 512, 512},   // cut to the device maxima
                      ReductionCase{64, 32, 4, 0, 16, 64, 16, 32},           // one side over its maximum
                      ReductionCase{64, 32, 2, 1, 16, 64, 16, 16},           // shift, then the maximum
                      ReductionCase{8, 4, 3, 2, 2048, 2048, 2, 1},
                      ReductionCase{8, 4, 4, 10, 2048, 2048, 1, 1},          // sides never reach 0
                      ReductionCase{8, 4, 1, 0xFFFFFFFF, 2048, 2048, 1, 1},
                      ReductionCase{32, 32, 3, 0, 2048, 2048, 32, 32},       // nothing to do
                      ReductionCase{300, 200, 3, 1, 2048, 2048, 300, 200},   // sides not powers of two
                      ReductionCase{256, 256, 3, 1, 0, 0, 256, 256},         // no device maxima yet
                      ReductionCase{256, 256, 3, 1, 1000, 2048, 256, 256})); // maximum not a power of two

TEST(TextureRaw, CreateCopyOwnsACopyAndAttachBorrows) {
  TestWorld world;
  Bytes pixels = PatternPixels(3, 2, 2);
  C3DTextureRaw image(world.data.get());
  ASSERT_EQ(image.Init(), RESULT_OK);
  ASSERT_EQ(image.CreateCopy(3, 2, 16, pixels.data()), RESULT_OK);
  EXPECT_NE(image.GetPixels(), pixels.data());
  EXPECT_EQ(PixelsOf(image), pixels);
  EXPECT_EQ(image.Free(), RESULT_OK);
  EXPECT_EQ(image.GetPixels(), nullptr);

  // Without source pixels the buffer is zero-filled: 2 x 2 at 8 bits is 4 bytes.
  ASSERT_EQ(image.CreateCopy(2, 2, 8, nullptr), RESULT_OK);
  EXPECT_EQ(PixelsOf(image), Bytes(4, 0));

  // Attaching replaces the image's own buffer; a later load leaves the borrowed one alone.
  ASSERT_EQ(image.Attach(3, 2, 16, pixels.data()), RESULT_OK);
  EXPECT_EQ(image.GetPixels(), pixels.data());
  EXPECT_EQ(image.GetByteCount(), pixels.size());
  Bytes png = MakePng8(2, 2, 1, {1, 2, 3, 4});
  ASSERT_EQ(image.LoadFromMemory(png.data(), DWORD(png.size()), u"a.png"), RESULT_OK);
  // The PNG's rows {1, 2} and {3, 4} come out bottom-up.
  EXPECT_EQ(PixelsOf(image), (Bytes{3, 4, 1, 2}));
  // Loading again replaces the image's own pixels.
  ASSERT_EQ(image.LoadFromMemory(png.data(), DWORD(png.size()), u"a.png"), RESULT_OK);
  image.Free();
  // The caller still owns the attached buffer, and neither the loads nor Free may have written to
  // it.
  EXPECT_EQ(pixels, PatternPixels(3, 2, 2));
}

TEST(TextureRaw, ImageWithoutAWorldStillDecodes) {
  Bytes png = MakePng8(4, 4, 3, PatternPixels(4, 4, 3));
  // With no world there are no size rules to apply and nowhere to record a failure, so the
  // returned code is the sole report.
  C3DTextureRaw image(nullptr);
  ASSERT_EQ(image.LoadFromMemory(png.data(), DWORD(png.size()), u"a.png"), RESULT_OK);
  EXPECT_EQ(image.GetWidth(), 4);
  image.Free();
  EXPECT_EQ(image.LoadFromFile(u"/nonexistent/a.png"), RESULT_OPEN_FAILED);
}

}  // namespace
