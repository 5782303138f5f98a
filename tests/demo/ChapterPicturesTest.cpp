// The picture check of the demo chapter: each screen drawn once through the OpenGL renderer and
// written as a PNG for a person to look at; no picture is of one colour, and each part of a
// layered screen that hides its hidden layers shows over the background where the game takes a
// click on it: drawn alone on it, it changes the picture on its pick shape.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "C3DEngine.h"
#include "ChapterWalk.h"
#include "ChapterWorld.h"
#include "GlWorld.h"
#include "ImageFiles.h"
#include "LayerState.h"
#include "ScreenLayeredBase.h"
#include "WorldData.h"

namespace {

constexpr WORD kWidth = 1024;
constexpr WORD kHeight = 768;
// Not a colour of the demo's art: whatever a screen leaves undrawn shows as this.
constexpr DWORD kClearColor = 0xFFFF00FF;

// The frame as RGB bytes, top row first.
std::vector<BYTE> ReadFrame() {
  std::vector<BYTE> rgba(size_t(kWidth) * kHeight * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  std::vector<BYTE> rgb(size_t(kWidth) * kHeight * 3);
  for (size_t y = 0; y < kHeight; ++y)
    for (size_t x = 0; x < kWidth; ++x)
      for (size_t c = 0; c < 3; ++c)
        rgb[(y * kWidth + x) * 3 + c] = rgba[((kHeight - 1 - y) * kWidth + x) * 4 + c];
  return rgb;
}

// One frame of the screen over the cleared back buffer.
std::vector<BYTE> DrawOnce(C3DEngine* engine, WorldData* data, const ChapterScreen& screen) {
  if (engine->BeginScene() < 0) return {};
  data->clearColor = kClearColor;
  engine->ClearAll();
  screen.draw();
  std::vector<BYTE> frame = ReadFrame();
  engine->EndScene();
  return frame;
}

bool IsUniform(const std::vector<BYTE>& rgb) {
  for (size_t i = 3; i < rgb.size(); i += 3)
    if (rgb[i] != rgb[0] || rgb[i + 1] != rgb[1] || rgb[i + 2] != rgb[2]) return false;
  return true;
}

// The pixels (as indices, row by row) whose colour moved by more than rounding.
std::vector<size_t> ChangedPixels(const std::vector<BYTE>& a, const std::vector<BYTE>& b) {
  std::vector<size_t> changed;
  for (size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3) {
    for (size_t c = 0; c < 3; ++c) {
      if (std::abs(int(a[i + c]) - int(b[i + c])) > 8) {
        changed.push_back(i / 3);
        break;
      }
    }
  }
  return changed;
}

// True when some of the pixels lie on the part's pick shape: the part shows where the game
// takes a click on it. The screen is as large as the virtual one, so a pixel is a point of it.
bool ShowsWherePicked(ScreenLayeredBase* layers, DWORD part, const std::vector<size_t>& pixels) {
  const size_t step = pixels.size() / 256 + 1;
  for (size_t i = 0; i < pixels.size(); i += step) {
    const float x = float(pixels[i] % kWidth) + 0.5f, y = float(pixels[i] / kWidth) + 0.5f;
    if (layers->HitTestLayer(part, x, y, nullptr, nullptr) == RESULT_OK) return true;
  }
  return false;
}

void WritePicture(const std::string& name, const std::vector<BYTE>& rgb) {
  const char* folder = std::getenv("ORVANE_TEST_OUTPUT");
  const std::filesystem::path dir = folder ? folder : "test_output/chapter";
  std::filesystem::create_directories(dir);
  const Bytes png = MakePng8(kWidth, kHeight, 3, Bytes(rgb.begin(), rgb.end()));
  std::ofstream out(dir / (name + ".png"), std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  EXPECT_TRUE(out.good()) << "could not write " << (dir / (name + ".png")).string();
}

TEST(ChapterPictures, EveryScreenIsDrawnWithItsPartsOverItsBackground) {
  ChapterWorldOptions options;
  options.openGL = true;
  options.width = kWidth;
  options.height = kHeight;
  ChapterWorld chapter(options);
  ASSERT_EQ(chapter.loadResult, RESULT_OK) << "the game did not load over the built pack";
  C3DEngine* engine = chapter.world->Get3DEngine();
  ASSERT_NE(engine, nullptr);

  int drawn = 0;
  WalkChapter(chapter, [&](const ChapterScreen& screen) {
    SCOPED_TRACE(screen.name);
    const std::vector<BYTE> whole = DrawOnce(engine, chapter.data, screen);
    ASSERT_EQ(whole.size(), size_t(kWidth) * kHeight * 3);
    WritePicture(screen.name, whole);
    ++drawn;
    EXPECT_FALSE(IsUniform(whole)) << "the picture is of one colour";
    ScreenLayeredBase* layers = screen.layers;
    if (!layers || layers->GetLayerCount() < 2) return;

    // Each visible part drawn alone over the background, against the background alone.
    std::vector<DWORD> flags;
    for (DWORD i = 0; i < layers->GetLayerCount(); ++i) flags.push_back(layers->GetLayer(i)->flags);
    auto showOnly = [&](DWORD part) {
      for (DWORD i = 1; i < layers->GetLayerCount(); ++i) {
        DWORD& f = layers->GetLayer(i)->flags;
        f = i == part ? flags[i] : flags[i] & ~DWORD(LAYER_VISIBLE);
      }
    };
    showOnly(0);
    const std::vector<BYTE> background = DrawOnce(engine, chapter.data, screen);
    // The menu scenes draw their layer records whatever the layers' flags: there the background
    // alone is not to be had, and the whole picture stands for the parts.
    if (ChangedPixels(whole, background).empty()) {
      for (DWORD i = 0; i < layers->GetLayerCount(); ++i) layers->GetLayer(i)->flags = flags[i];
      return;
    }
    for (DWORD part = 1; part < layers->GetLayerCount(); ++part) {
      if (!(flags[part] & LAYER_VISIBLE)) continue;
      showOnly(part);
      const std::vector<size_t> changed = ChangedPixels(DrawOnce(engine, chapter.data, screen), background);
      SCOPED_TRACE("layer " + std::to_string(part) + " (id " + std::to_string(layers->GetLayer(part)->id) + ")");
      EXPECT_FALSE(changed.empty()) << "the part does not show over the background";
      EXPECT_TRUE(changed.empty() || ShowsWherePicked(layers, part, changed)) << "the part shows away from its pick shape";
    }
    for (DWORD i = 0; i < layers->GetLayerCount(); ++i) layers->GetLayer(i)->flags = flags[i];
  });
  EXPECT_GE(drawn, 2) << "the two menu scenes at least";
}

}  // namespace
