/*
 * Checks PNG decoding to a whole image, decoding row by row into a sink, and saving. Most pictures
 * are built in memory by MakePng or MakePng8, so the expected bytes are known exactly and compared
 * without tolerance. The whole decoding then serves as the reference for the row decoding, which
 * gets the same files and must give the same pixels, top row first. The save tests write into a
 * temporary folder and also look for leftover .tmp files. One of them lowers a limit of the whole
 * process, which has to be restored before anything else writes.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <iterator>

#include "C3DTextureRaw.h"
#include "C3DTextureRawDecoders.h"
#include "ImageFixtures.h"
#include "OrvaneResult.h"

namespace {

LoadedImage DecodePngBytes(const Bytes& file) { return LoadMemory(file, u"pic.png"); }

struct ChannelCase {
  int channels;
  bool interlaced;
};

class PngChannelsTest : public ::testing::TestWithParam<ChannelCase> {};

// With 7 pixels a row, the rows of 1, 2 and 3 channels take 7, 14 and 21 bytes, none a multiple of
// 4, so any row padding would break the comparison.
TEST_P(PngChannelsTest, EightBitImagesDecodeBottomUp) {
  ChannelCase c = GetParam();
  Bytes pixels = PatternPixels(7, 5, c.channels);
  LoadedImage image = DecodePngBytes(MakePng8(7, 5, c.channels, pixels, c.interlaced));
  ASSERT_EQ(image.result, RESULT_OK);
  EXPECT_EQ(image.width, 7);
  EXPECT_EQ(image.height, 5);
  EXPECT_EQ(image.bits, 8 * c.channels);
  EXPECT_EQ(image.pixels, FlipRows(pixels, 7, 5, c.channels));
}

INSTANTIATE_TEST_SUITE_P(Kinds, PngChannelsTest,
                         ::testing::Values(ChannelCase{1, false}, ChannelCase{2, false}, ChannelCase{3, false},
                                           ChannelCase{4, false}, ChannelCase{3, true}, ChannelCase{4, true}));

TEST(TextureRawPng, TopRowOfThePictureIsTheLastBufferRow) {
  // One red row above one blue row.
  Bytes pixels = {255, 0, 0, 0, 0, 255};
  LoadedImage image = DecodePngBytes(MakePng8(1, 2, 3, pixels));
  ASSERT_EQ(image.result, RESULT_OK);
  // Only the rows change places; within a pixel the order stays red, green, blue.
  EXPECT_EQ(image.pixels, (Bytes{0, 0, 255, 255, 0, 0}));
}

// Files whose samples the decoder turns into 8-bit grey, grey and alpha, RGB or RGBA.
struct TransformCase {
  const char* what;
  PngPicture picture;
  // The samples as the file stores them, before any expansion; small ones share a byte.
  Bytes packedRows;
  int bits;
  // Every case is a single row high, so these bytes need no flipping.
  Bytes pixels;
};

std::vector<TransformCase> TransformCases() {
  std::vector<png_color> four = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}};
  std::vector<TransformCase> cases;
  PngPicture palette = PictureOf(4, 1, PNG_COLOR_TYPE_PALETTE, 2);
  palette.palette = four;
  // Indices 0, 1, 2 and 3 in one byte.
  cases.push_back({"palette to RGB", palette, {0x1B}, 24, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120}});
  // 0x1B is 00 01 10 11 in pairs of bits. With two colours left, indices 2 and 3 have no entry.
  palette.palette.resize(2);
  cases.push_back({"indices beyond the palette read as black", palette, {0x1B}, 24,
                   {10, 20, 30, 40, 50, 60, 0, 0, 0, 0, 0, 0}});
  PngPicture transparent = PictureOf(2, 1, PNG_COLOR_TYPE_PALETTE);
  transparent.palette = {{1, 2, 3}, {4, 5, 6}};
  // One alpha for two colours: index 0 gets 0x40, and index 1, which has none, becomes opaque.
  transparent.transparency = {0x40};
  cases.push_back({"palette transparency to alpha", transparent, {1, 0}, 32, {4, 5, 6, 255, 1, 2, 3, 0x40}});
  // 0xA5 is 10100101; each set bit becomes 255.
  cases.push_back({"1-bit grey", PictureOf(8, 1, PNG_COLOR_TYPE_GRAY, 1), {0xA5}, 8, {255, 0, 255, 0, 0, 255, 0, 255}});
  // Each 4-bit value is repeated in both halves of the byte, so 3 becomes 0x33 and 15 becomes
  // 0xFF.
  cases.push_back({"4-bit grey", PictureOf(2, 1, PNG_COLOR_TYPE_GRAY, 4), {0x3F}, 8, {0x33, 0xFF}});
  PngPicture greyKey = PictureOf(2, 1, PNG_COLOR_TYPE_GRAY);
  greyKey.greyTransparency = true;
  // A sample equal to this value gets alpha 0, any other 255.
  greyKey.transparentGrey.gray = 7;
  cases.push_back({"grey transparency to alpha", greyKey, {7, 9}, 16, {7, 0, 9, 255}});
  // 16-bit samples are scaled to 8 bits with rounding, v x 255 / 65535 to the nearest: 0x12FF and
  // 0x0081 go up although their high bytes are 0x12 and 0x00.
  const unsigned samples[] = {0x0000, 0x0080, 0x0081, 0x1234, 0x12FF, 0x5678, 0x807F, 0x8080, 0x9ABC, 0xDEF0,
                              0xFF7F, 0xFF80, 0xFFFF};
  Bytes wide, rounded;
  for (unsigned v : samples) {
    // PNG stores 16-bit samples with the high byte first.
    wide.push_back(BYTE(v >> 8));
    wide.push_back(BYTE(v));
    // Adding 32767, half the divisor, rounds to the nearest: 0x12FF is 4863, and (4863 x 255 +
    // 32767) / 65535 gives 19, or 0x13.
    rounded.push_back(BYTE((v * 255 + 32767) / 65535));
  }
  cases.push_back({"16-bit grey samples are rounded", PictureOf(int(std::size(samples)), 1, PNG_COLOR_TYPE_GRAY, 16),
                   wide, 8, rounded});
  cases.push_back({"16-bit RGBA samples are rounded", PictureOf(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16),
                   {0x12, 0x34, 0x12, 0xFF, 0x80, 0x7F, 0xDE, 0xF0}, 32, {0x12, 0x13, 0x80, 0xDE}});
  return cases;
}

TEST(TextureRawPng, SamplesAreExpandedOrScaledToEightBits) {
  for (const TransformCase& c : TransformCases()) {
    SCOPED_TRACE(c.what);
    LoadedImage image = DecodePngBytes(MakePng(c.picture, c.packedRows));
    ASSERT_EQ(image.result, RESULT_OK);
    EXPECT_EQ(image.bits, c.bits);
    EXPECT_EQ(image.pixels, c.pixels);
  }
}

TEST(TextureRawPng, DamagedFilesFailCleanly) {
  Bytes good = MakePng8(6, 6, 3, PatternPixels(6, 6, 3));
  // The undamaged file must load, or the refusals below would prove nothing.
  ASSERT_EQ(DecodePngBytes(good).result, RESULT_OK);
  struct Case {
    const char* what;
    Bytes file;
  };
  // The cuts follow the PNG layout: 8 bytes of signature, then a header chunk whose fields start
  // at byte 16, and a 12-byte end chunk at the very end.
  std::vector<Case> cases = {
      {"empty", {}},
      {"first byte wrong", Concat({0x88}, Bytes(good.begin() + 1, good.end()))},
      {"signature damaged", Concat({0x89, 'P', 'N', 'X'}, Bytes(good.begin() + 4, good.end()))},
      {"signature only", Bytes(good.begin(), good.begin() + 8)},
      {"cut inside the header", Bytes(good.begin(), good.begin() + 20)},
      {"cut inside the image data", Bytes(good.begin(), good.end() - 30)},
      {"end chunk missing", Bytes(good.begin(), good.end() - 12)},
  };
  Bytes badCrc = good;
  // The header chunk starts at byte 8: 4 bytes of length, 4 of type and 13 of fields put its check
  // value at 29 to 32.
  badCrc[29] ^= 0xFF;  // the header chunk's check value
  cases.push_back({"header check value wrong", badCrc});
  Bytes badData = good;
  // The signature, the header chunk and the end chunk stay whole, so the refusal has to come from
  // what lies between them.
  for (size_t i = 45; i < badData.size() - 20; ++i) badData[i] ^= 0x5A;
  cases.push_back({"image data scrambled", badData});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectRefused(DecodePngBytes(c.file));
  }
}

TEST(TextureRawPng, SidesBeyondSixteenBitsAreRefused) {
  // PNG allows such a width, but sides are handed on as 16-bit values, where 70000 would turn into
  // 4464.
  ExpectRefused(DecodePngBytes(MakePng(PictureOf(70000, 1, PNG_COLOR_TYPE_GRAY), Bytes(70000, 3))));
}

// What a row-by-row decoding of a file gave: its result, and the rows turned into the whole
// decoding's bottom-up layout.
struct RowDecoding : ImageRowSink {
  // Has to come before the first Row, which works out its row length from these values.
  bool Begin(WORD w, WORD h, BYTE bits) override {
    width = w;
    height = h;
    bitsPerPixel = bits;
    return true;
  }
  bool Row(WORD top, const BYTE* pixels) override {
    // The number of rows received so far is also the index the next one must carry, so a skipped,
    // repeated or reordered row shows here.
    EXPECT_EQ(top, rows) << "rows come in order, top first";
    ++rows;
    const size_t pitch = size_t(width) * (bitsPerPixel / 8);
    // The row is copied during the call, so the pointer need not stay valid afterwards.
    topDown.insert(topDown.end(), pixels, pixels + pitch);
    return true;
  }
  HRESULT result = 0;
  int width = 0, height = 0, bitsPerPixel = 0, rows = 0;
  Bytes topDown;
};

// Puts the file between four bytes of lead and four of tail, as if it lay inside a larger one. The
// decoder must start at the current position, not at the beginning, and is told the size without
// the tail.
RowDecoding DecodeRowsOf(const Bytes& file, WorldData* world, const char16_t* name = u"pic.png") {
  RowDecoding decoding;
  FILE* f = std::tmpfile();
  std::fputs("lead", f);
  std::fwrite(file.data(), 1, file.size(), f);
  std::fputs("tail", f);
  // Skips the lead. A stream open for both also needs this seek between writing and reading.
  std::fseek(f, 4, SEEK_SET);
  C3DTextureRaw image(world);
  decoding.result = image.DecodeRows(f, DWORD(file.size()), name, &decoding);
  std::fclose(f);
  return decoding;
}

TEST(TextureRawPng, RowsDecodedOneAtATimeAreThoseOfTheWholeDecoding) {
  std::vector<Bytes> files;
  for (const TransformCase& c : TransformCases()) files.push_back(MakePng(c.picture, c.packedRows));
  for (int channels = 1; channels <= 4; ++channels) files.push_back(MakePng8(7, 5, channels, PatternPixels(7, 5, channels)));
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(i);
    TestWorld world;
    // The reference: the same bytes decoded in one go.
    LoadedImage whole = DecodePngBytes(files[i]);
    RowDecoding rows = DecodeRowsOf(files[i], world.data.get());
    ASSERT_EQ(rows.result, RESULT_OK);
    EXPECT_EQ(rows.width, whole.width);
    EXPECT_EQ(rows.height, whole.height);
    EXPECT_EQ(rows.bitsPerPixel, whole.bits);
    EXPECT_EQ(rows.rows, whole.height);
    // The sink holds the top row first and the whole image the bottom row first, so one of them is
    // flipped.
    EXPECT_EQ(FlipRows(rows.topDown, rows.width, rows.height, rows.bitsPerPixel / 8), whole.pixels);
  }
}

TEST(TextureRawPng, RowsAreRefusedWhereOnlyTheWholeDecodingCanAnswer) {
  // 4 x 4 passes a power-of-two rule and 6 x 3 does not, so each case below can break the one rule
  // it names.
  Bytes square = MakePng8(4, 4, 3, PatternPixels(4, 4, 3));
  Bytes good = MakePng8(6, 3, 3, PatternPixels(6, 3, 3));
  struct Case {
    const char* what;
    Bytes file;
    const char16_t* name;
    bool powerOfTwo;
    DWORD shift;
  };
  const Case cases[] = {
      {"interlaced", MakePng8(4, 4, 3, PatternPixels(4, 4, 3), true), u"pic.png", false, 0},
      {"cut inside the image data", Bytes(good.begin(), good.end() - 30), u"pic.png", false, 0},
      {"not a PNG by its name", good, u"pic.tga", false, 0},
      {"sides the power-of-two rule refuses", good, u"pic.png", true, 0},
      {"a picture the texture rules shrink", square, u"pic.png", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld world;
    world.data->powerOfTwoTextures = c.powerOfTwo;
    world.data->textureSizeShift = c.shift;
    world.data->maxTextureWidth = world.data->maxTextureHeight = 2048;
    world.data->lastResult = 0;
    EXPECT_EQ(DecodeRowsOf(c.file, world.data.get(), c.name).result, RESULT_FAIL);
    // A refusal here must leave the world's last result untouched, unlike a failed load or save,
    // because the caller can still try the whole decoding.
    EXPECT_EQ(world.data->lastResult, 0) << "the whole decoding reports";
  }
  TestWorld world;
  // The counterpart of the last case: the same picture and size limits with no shift, which shows
  // that the shift alone caused the refusal.
  world.data->maxTextureWidth = world.data->maxTextureHeight = 2048;
  EXPECT_EQ(DecodeRowsOf(square, world.data.get()).result, RESULT_OK) << "the same rules without the shift";
}

// Each test gets its own world and an empty folder, so no file or last result carries over.
class PngSaveTest : public ::testing::Test {
 protected:
  TestWorld world;
  TempFolder folder;
};

TEST_F(PngSaveTest, SavedImageReadsBackUpsideDown) {
  for (int channels = 1; channels <= 4; ++channels) {
    SCOPED_TRACE(channels);
    Bytes pixels = PatternPixels(9, 4, channels);
    C3DTextureRaw image(world.data.get());
    ASSERT_EQ(image.CreateCopy(9, 4, BYTE(8 * channels), pixels.data()), RESULT_OK);
    std::u16string path = folder.WideFile("out.png");
    ASSERT_EQ(image.SaveAsPng(path.c_str()), RESULT_OK);
    image.Free();
    // The .tmp name beside the target must be gone once the save has succeeded.
    EXPECT_FALSE(std::filesystem::exists(folder.File("out.png.tmp")));

    // Read back through a second object, so nothing kept in the first can hide a bad file.
    C3DTextureRaw back(world.data.get());
    ASSERT_EQ(back.LoadFromFile(path.c_str()), RESULT_OK);
    EXPECT_EQ(back.GetBitsPerPixel(), 8 * channels);
    ASSERT_EQ(back.GetByteCount(), pixels.size());
    // The first buffer row was written as the top row, and loading puts the top row last.
    EXPECT_EQ(Bytes(back.GetPixels(), back.GetPixels() + back.GetByteCount()), FlipRows(pixels, 9, 4, channels));
    back.Free();
  }
}

TEST_F(PngSaveTest, RefusesWhatItCannotWrite) {
  Bytes pixels = PatternPixels(2, 2, 3);
  C3DTextureRaw image(world.data.get());
  ASSERT_EQ(image.CreateCopy(2, 2, 24, pixels.data()), RESULT_OK);
  EXPECT_EQ(image.SaveAsPng(folder.WideFile("out.jpg").c_str()), RESULT_FAIL);
  // The ending is matched without regard to case.
  EXPECT_EQ(image.SaveAsPng(folder.WideFile("OUT.PNG").c_str()), RESULT_OK);
  EXPECT_EQ(image.SaveAsPng(nullptr), RESULT_FAIL);

  // Cleared because the refusals above may have set it; the check below must see this save's own
  // report.
  world.data->lastResult = 0;
  EXPECT_EQ(image.SaveAsPng(folder.WideFile("missing/out.png").c_str()), RESULT_WRITE_OPEN_FAILED);
  EXPECT_EQ(world.data->lastResult, RESULT_WRITE_OPEN_FAILED);
  image.Free();

  // 2 x 2 pixels of 12 bits take 6 bytes.
  Bytes odd(6, 1);
  C3DTextureRaw twelveBits(world.data.get());
  // The vector keeps owning these bytes, so the test calls no Free on this image.
  twelveBits.Attach(2, 2, 12, odd.data());
  EXPECT_EQ(twelveBits.SaveAsPng(folder.WideFile("odd.png").c_str()), RESULT_FAIL);
  // The refusal must come without leaving either the target or its temporary file.
  EXPECT_FALSE(std::filesystem::exists(folder.File("odd.png")));
  EXPECT_FALSE(std::filesystem::exists(folder.File("odd.png.tmp")));

  C3DTextureRaw empty(world.data.get());
  EXPECT_EQ(empty.SaveAsPng(folder.WideFile("empty.png").c_str()), RESULT_FAIL);
}

TEST_F(PngSaveTest, TargetThatCannotBeReplacedKeepsNoTemporaryFile) {
  // A folder holding the target's name lets the temporary file be written but not put in its
  // place.
  std::filesystem::create_directory(folder.File("taken.png"));
  Bytes pixels = PatternPixels(2, 2, 3);
  C3DTextureRaw image(world.data.get());
  ASSERT_EQ(image.CreateCopy(2, 2, 24, pixels.data()), RESULT_OK);
  EXPECT_EQ(image.SaveAsPng(folder.WideFile("taken.png").c_str()), RESULT_WRITE_OPEN_FAILED);
  EXPECT_TRUE(std::filesystem::is_directory(folder.File("taken.png")));
  EXPECT_FALSE(std::filesystem::exists(folder.File("taken.png.tmp")));
  image.Free();
}

// Lowers the largest file this process may write, so that a save fails halfway.
class FileSizeLimit {
 public:
  // Going over the limit raises SIGXFSZ, which by default ends the process; with the signal
  // ignored, the write fails with an error instead.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    // Only the soft limit is lowered. An ordinary process could not raise the hard one again, and
    // the destructor would fail to restore it.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The limit goes back first, so the signal cannot strike under the old handler while the limit
    // is still low.
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit saved_;
  sighandler_t oldHandler_;
};

TEST_F(PngSaveTest, WriteFailingHalfwayRemovesThePartialFileAndKeepsTheOldOne) {
  folder.Write("big.png", std::string("old contents"));
  // Noise does not compress: the file would be far beyond the limit.
  Bytes noise(128 * 128 * 4);
  unsigned state = 12345;
  // The unsigned arithmetic wraps by definition and the seed is fixed, so the noise is the same on
  // every run. The top byte is taken because the low bits of such a generator repeat quickly.
  for (BYTE& b : noise) b = BYTE((state = state * 1103515245u + 12345u) >> 24);
  C3DTextureRaw image(world.data.get());
  ASSERT_EQ(image.CreateCopy(128, 128, 32, noise.data()), RESULT_OK);
  HRESULT result;
  {
    // 4096 bytes against 65536 of noise. The limit holds for the whole process, so the block ends
    // right after the save, before the checks print or read anything.
    FileSizeLimit limit(4096);
    result = image.SaveAsPng(folder.WideFile("big.png").c_str());
  }
  image.Free();
  EXPECT_EQ(result, RESULT_FAIL);
  EXPECT_FALSE(std::filesystem::exists(folder.File("big.png.tmp")));
  // The old file must survive whole, so a save may not touch the target before the new contents
  // are complete.
  EXPECT_EQ(folder.Read("big.png"), "old contents");
}

}  // namespace
