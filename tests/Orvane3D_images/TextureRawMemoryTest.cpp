// The image code when the engine's allocator runs dry. This program brings its own allocation
// wrappers, which fail on request and remember the largest request.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "C3DTextureRaw.h"
#include "ImageFixtures.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"

namespace {

int g_allocationsLeft = -1;  // -1: no limit
size_t g_largestRequest = 0;

bool MayAllocate(size_t size) {
  g_largestRequest = std::max(g_largestRequest, size);
  if (g_allocationsLeft < 0) return true;
  if (g_allocationsLeft == 0) return false;
  --g_allocationsLeft;
  return true;
}

// Lets the next count allocations through, then fails every one after them.
class AllocationLimit {
 public:
  explicit AllocationLimit(int count) {
    g_allocationsLeft = count;
    g_largestRequest = 0;
  }
  ~AllocationLimit() { g_allocationsLeft = -1; }
};

}  // namespace

void* EngineAlloc(size_t size, const char*, int) { return MayAllocate(size) ? std::malloc(size) : nullptr; }
void* EngineCalloc(size_t count, size_t size, const char*, int) {
  return MayAllocate(count * size) ? std::calloc(count, size) : nullptr;
}
void* EngineRealloc(void* pointer, size_t size, const char*, int) {
  return MayAllocate(size) ? std::realloc(pointer, size) : nullptr;
}
void EngineFree(void* pointer, const char*, int) { std::free(pointer); }

namespace {

struct NamedFile {
  const char16_t* name;
  Bytes file;
};

std::vector<NamedFile> Files() {
  return {{u"a.tga", MakeTga(4, 4, 24, PatternPixels(4, 4, 3))},
          {u"a.tga", Concat(TgaHeader(10, 4, 4, 32), {0x8F, 1, 2, 3, 4})},
          {u"a.png", MakePng8(4, 4, 4, PatternPixels(4, 4, 4))},
          {u"a.jpg", MakeJpeg(8, 8, 3, BlockPixels(8, 8, 3))},
          {u"a.raw", Bytes(kRawImageBytes, 9)}};
}

TEST(TextureRawMemory, EveryFailedAllocationWhileDecodingGivesOutOfMemory) {
  for (const NamedFile& f : Files()) {
    SCOPED_TRACE(WideToUtf8(f.name));
    for (int allowed = 0;; ++allowed) {
      ASSERT_LT(allowed, 20);
      TestWorld world;
      C3DTextureRaw image(world.data.get());
      HRESULT result;
      {
        AllocationLimit limit(allowed);
        result = image.LoadFromMemory(f.file.data(), DWORD(f.file.size()), f.name);
      }
      if (result == RESULT_OK) {
        image.Free();
        break;
      }
      EXPECT_EQ(result, RESULT_OUT_OF_MEMORY);
      EXPECT_EQ(world.data->lastResult, RESULT_OUT_OF_MEMORY);
      EXPECT_EQ(image.GetPixels(), nullptr);
      EXPECT_EQ(image.GetWidth(), 0);
    }
  }
}

TEST(TextureRawMemory, CreateCopyWithoutMemoryIsOutOfMemory) {
  TestWorld world;
  Bytes pixels(16, 1);
  C3DTextureRaw image(world.data.get());
  AllocationLimit limit(0);
  EXPECT_EQ(image.CreateCopy(2, 2, 32, pixels.data()), RESULT_OUT_OF_MEMORY);
  EXPECT_EQ(world.data->lastResult, RESULT_OUT_OF_MEMORY);
  EXPECT_EQ(image.GetPixels(), nullptr);
  EXPECT_EQ(image.GetWidth(), 0);
}

TEST(TextureRawMemory, ReductionWithoutMemoryKeepsTheDecodedImage) {
  TestWorld world;
  world.data->textureSizeShift = 1;
  world.data->maxTextureWidth = world.data->maxTextureHeight = 2048;
  Bytes file = MakeTga(8, 8, 24, PatternPixels(8, 8, 3));
  C3DTextureRaw image(world.data.get());
  HRESULT result;
  {
    AllocationLimit limit(1);  // the decoder's buffer, not the reduced one
    result = image.LoadFromMemory(file.data(), DWORD(file.size()), u"a.tga");
  }
  EXPECT_EQ(result, RESULT_OUT_OF_MEMORY);
  EXPECT_EQ(world.data->lastResult, RESULT_OUT_OF_MEMORY);
  EXPECT_EQ(image.GetWidth(), 8);
  EXPECT_EQ(PixelsOf(image), PatternPixels(8, 8, 3));
  image.Free();
}

TEST(TextureRawMemory, SavingWithoutMemoryLeavesNoFile) {
  TestWorld world;
  TempFolder folder;
  Bytes pixels = PatternPixels(4, 4, 3);
  C3DTextureRaw image(world.data.get());
  ASSERT_EQ(image.CreateCopy(4, 4, 24, pixels.data()), RESULT_OK);
  {
    AllocationLimit limit(0);
    EXPECT_EQ(image.SaveAsPng(folder.WideFile("a.png").c_str()), RESULT_OUT_OF_MEMORY);
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
  image.Free();
}

// 463 bytes that the JPEG fuzz target found when the decoder took any side up to 65535: a frame
// of 62991 x 4096 whose decoding asked for 774 MB.
const BYTE kFuzzFoundJpeg[] = {
    0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0xFF, 0xDB, 0x00, 0x43,
    0x00, 0x08, 0x06, 0x06, 0x07, 0x06, 0x05, 0x08, 0x07, 0x07, 0x07, 0x09, 0x09, 0x08, 0x0A, 0x0C, 0x14, 0x0D, 0x0C, 0x0B, 0x0B, 0x0C, 0x19, 0x12,
    0x13, 0x0F, 0x14, 0x1D, 0x1A, 0x1F, 0x1E, 0x1D, 0x1A, 0x1C, 0x1C, 0x20, 0x24, 0x2E, 0x27, 0x20, 0x22, 0x2C, 0x23, 0x1C, 0x1C, 0x28, 0x37, 0x29,
    0x2C, 0x30, 0x31, 0x34, 0x34, 0x34, 0x1F, 0x27, 0x39, 0x3D, 0x38, 0x32, 0x3C, 0x2E, 0x33, 0x34, 0x32, 0xFF, 0xDB, 0x00, 0x43, 0x01, 0x09, 0x09,
    0x09, 0x0C, 0x0B, 0x0C, 0x18, 0x0D, 0x0D, 0x18, 0x32, 0x21, 0x1C, 0x21, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32,
    0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32,
    0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x10, 0x00, 0xF6, 0x0F, 0x03,
    0x01, 0x11, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0xFF, 0xC4, 0x00, 0x1F, 0x00, 0x00, 0x01, 0x05, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0xFF, 0xC4, 0x00, 0xB5, 0x10, 0x00,
    0x02, 0x01, 0x03, 0x03, 0x02, 0x04, 0x03, 0x05, 0x05, 0x04, 0x04, 0x00, 0x00, 0x01, 0x7D, 0x01, 0x02, 0x03, 0xB9, 0xBA, 0xC2, 0xC3, 0xC4, 0xC5,
    0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA,
    0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFF, 0xC4, 0x00, 0x1F, 0x01, 0x00, 0x03, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
    0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0xC1, 0x00, 0x48, 0x49, 0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x63, 0x64, 0x65, 0x66, 0x67,
    0x68, 0x69, 0x6A, 0x14, 0x1D, 0x1A, 0x1F, 0x1E, 0x1D, 0x1A, 0x1C, 0x1C, 0x20, 0x24, 0x2E, 0x27, 0x20, 0x22, 0x2C, 0x23, 0x1C, 0x1C, 0x28, 0x37,
    0x29, 0x2C, 0x30, 0x31, 0x34, 0x34, 0x34, 0x1F, 0x27, 0x39, 0x3D, 0x38, 0x32, 0x3C, 0x2E, 0x33, 0x34, 0x32, 0xFF, 0xDB, 0x00, 0x43, 0x01, 0x09,
    0x09, 0x09, 0x0C, 0x0B, 0x0C, 0x18, 0x0D, 0x0D, 0x18, 0x32, 0x21, 0x1C, 0x21, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32,
    0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0xC9, 0xCA, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0x03, 0x00,
    0x00, 0x00, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xF2, 0xF3, 0xF4, 0x02, 0x00, 0x00, 0x00, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFF, 0xDA, 0x00,
    0x0C, 0x03, 0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x00, 0x3F, 0x00, 0xF2, 0x8A, 0xFA, 0x43, 0xC5, 0x3D, 0x6E, 0xA8, 0xC0, 0xE5, 0x2A, 0x4D, 0xCE,
    0xFA, 0xBF, 0x0F, 0x3B, 0x0F, 0xFF, 0xD9};

// Header fields that promise far more pixels than the data could hold, or a side no renderer
// holds, are refused before the pixel buffer is asked for.
TEST(TextureRawMemory, ImpossibleSidesNeverReachTheAllocator) {
  // A valid 1 x 1 PNG whose header claims 65535 x 65535 RGBA.
  Bytes png = WithPngSides(MakePng8(1, 1, 4, {1, 2, 3, 4}), 0xFFFF, 0xFFFF);
  // A whole 16 x 16 colour JPEG, a few hundred bytes, whose frame header claims 65000 x 65000:
  // decoded, the missing data would come out grey, 12 GB of it.
  Bytes jpeg = MakeJpeg(16, 16, 3, BlockPixels(16, 16, 3), 90);
  ASSERT_LT(jpeg.size(), 1000u);
  // Blank rows compress to almost nothing: sides above what a renderer holds, data to match.
  const int wide = int(kImageSideLimit) + 16;
  Bytes widePng = MakePng8(wide, 1, 1, Bytes(size_t(wide), 0));
  std::vector<NamedFile> files = {{u"huge.png", png},
                                  {u"huge.tga", Concat(TgaHeader(2, 0xFFFF, 0xFFFF, 32), Bytes(4096, 0))},
                                  {u"huge.tga", Concat(TgaHeader(10, 0xFFFF, 0xFFFF, 32), Bytes(4096, 0xFF))},
                                  {u"bomb.jpg", WithJpegSides(jpeg, 65000, 65000)},
                                  {u"bomb.jpg", WithJpegSides(jpeg, 16000, 16000)},
                                  {u"found.jpg", Bytes(kFuzzFoundJpeg, kFuzzFoundJpeg + sizeof kFuzzFoundJpeg)},
                                  {u"wide.png", widePng},
                                  {u"wide.tga", Concat(TgaHeader(2, WORD(wide), 1, 24), Bytes(size_t(wide) * 3, 7))}};
  for (const NamedFile& f : files) {
    SCOPED_TRACE(WideToUtf8(f.name));
    TestWorld world;
    C3DTextureRaw image(world.data.get());
    AllocationLimit unlimited(-1);
    EXPECT_EQ(image.LoadFromMemory(f.file.data(), DWORD(f.file.size()), f.name), RESULT_FAIL);
    EXPECT_LT(g_largestRequest, size_t(1) << 20);
    EXPECT_EQ(image.GetPixels(), nullptr);
  }
}

// The limits stop only what could not be real: a picture whose data could hold it loads, and a
// device that holds larger textures raises the side limit.
TEST(TextureRawMemory, PicturesWithinTheLimitsLoad) {
  const int wide = int(kImageSideLimit) + 16;
  Bytes widePng = MakePng8(wide, 1, 1, Bytes(size_t(wide), 0));
  // A flat 2048 x 2048 JPEG is small, but every block is there; half of it still decodes.
  Bytes flat = MakeJpeg(2048, 2048, 1, Bytes(size_t(2048) * 2048, 128), 75);
  Bytes cut(flat.begin(), flat.begin() + long(flat.size() / 2));
  struct Case {
    const char* what;
    const char16_t* name;
    Bytes file;
    DWORD deviceSide;
  };
  const Case cases[] = {{"flat JPEG", u"flat.jpg", flat, 0},
                        {"flat JPEG cut in half", u"cut.jpg", cut, 0},
                        {"wide PNG on a device of 32768", u"wide.png", widePng, 32768}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld world;
    world.data->maxTextureWidth = world.data->maxTextureHeight = c.deviceSide;
    C3DTextureRaw image(world.data.get());
    EXPECT_EQ(image.LoadFromMemory(c.file.data(), DWORD(c.file.size()), c.name), RESULT_OK);
    EXPECT_NE(image.GetPixels(), nullptr);
    image.Free();
  }
}

}  // namespace
