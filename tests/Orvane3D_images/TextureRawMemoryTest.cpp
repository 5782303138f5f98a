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

// Header fields that promise far more pixels than the data could hold are refused before the
// pixel buffer is asked for.
TEST(TextureRawMemory, ImpossibleSidesNeverReachTheAllocator) {
  // A valid 1 x 1 PNG whose header claims 65535 x 65535 RGBA.
  Bytes png = WithPngSides(MakePng8(1, 1, 4, {1, 2, 3, 4}), 0xFFFF, 0xFFFF);
  std::vector<NamedFile> files = {{u"huge.png", png},
                                  {u"huge.tga", Concat(TgaHeader(2, 0xFFFF, 0xFFFF, 32), Bytes(4096, 0))},
                                  {u"huge.tga", Concat(TgaHeader(10, 0xFFFF, 0xFFFF, 32), Bytes(4096, 0xFF))}};
  for (const NamedFile& f : files) {
    SCOPED_TRACE(WideToUtf8(f.name));
    TestWorld world;
    C3DTextureRaw image(world.data.get());
    AllocationLimit unlimited(-1);
    EXPECT_EQ(image.LoadFromMemory(f.file.data(), DWORD(f.file.size()), f.name), RESULT_FAIL);
    EXPECT_LT(g_largestRequest, size_t(1) << 20);
  }
}

}  // namespace
