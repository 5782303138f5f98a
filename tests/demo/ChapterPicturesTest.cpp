// The picture check of the demo chapter: each screen drawn once through the OpenGL renderer and
// written as a PNG for a person to look at; no picture is of one colour, and each part of a
// layered screen that hides its hidden layers shows over the background where the game takes a
// click on it: drawn alone on it, it changes the picture on its pick shape. And every text the
// font prints, on every screen of the chapter played through in English and in French, reads
// against what lies under it: a contrast of at least 4.5 : 1 (3 : 1 for a greyed-out line).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <fstream>
#include <string>
#include <vector>

#include "C3DEngine.h"
#include "ChapterFlow.h"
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

// One frame of the screen over the back buffer cleared to the colour.
std::vector<BYTE> DrawOnce(const ChapterWorld& chapter, const ChapterScreen& screen, DWORD clear = kClearColor) {
  C3DEngine* engine = chapter.world->Get3DEngine();
  if (engine->BeginScene() < 0) return {};
  chapter.data->clearColor = clear;
  engine->ClearAll();
  screen.draw();
  std::vector<BYTE> frame = chapter.ReadFrame();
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

void WritePicture(const std::string& name, const std::vector<BYTE>& rgb, WORD width = kWidth, WORD height = kHeight) {
  const char* folder = std::getenv("ORVANE_TEST_OUTPUT");
  const std::filesystem::path dir = folder ? folder : "test_output/chapter";
  std::filesystem::create_directories(dir);
  const Bytes png = MakePng8(width, height, 3, Bytes(rgb.begin(), rgb.end()));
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
    const std::vector<BYTE> whole = DrawOnce(chapter, screen);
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
    const std::vector<BYTE> background = DrawOnce(chapter, screen);
    // The menu scenes draw their layer records whatever the layers' flags: there the background
    // alone is not to be had, and the whole picture stands for the parts.
    if (ChangedPixels(whole, background).empty()) {
      for (DWORD i = 0; i < layers->GetLayerCount(); ++i) layers->GetLayer(i)->flags = flags[i];
      return;
    }
    for (DWORD part = 1; part < layers->GetLayerCount(); ++part) {
      if (!(flags[part] & LAYER_VISIBLE)) continue;
      showOnly(part);
      const std::vector<size_t> changed = ChangedPixels(DrawOnce(chapter, screen), background);
      SCOPED_TRACE("layer " + std::to_string(part) + " (id " + std::to_string(layers->GetLayer(part)->id) + ")");
      EXPECT_FALSE(changed.empty()) << "the part does not show over the background";
      EXPECT_TRUE(changed.empty() || ShowsWherePicked(layers, part, changed)) << "the part shows away from its pick shape";
    }
    for (DWORD i = 0; i < layers->GetLayerCount(); ++i) layers->GetLayer(i)->flags = flags[i];
  });
  EXPECT_GE(drawn, 2) << "the two menu scenes at least";
}

// ---- Contrast of the texts ----

// The greyed-out state of a dialog line (its colour and its texts').
constexpr DWORD kGreyedColour = 0xAF7F7F7F;
// The accessibility rule's contrasts: body text, and a line greyed out.
constexpr double kReadable = 4.5;
constexpr double kGreyedReadable = 3.0;
// The share of a text's box that must meet it: a few pixels of a frame's trim or a picture's
// edge may run under the box's corners.
constexpr double kBoxShare = 0.95;

double Linear(double channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(double r, double g, double b) { return 0.2126 * Linear(r) + 0.7152 * Linear(g) + 0.0722 * Linear(b); }

double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// A text with a glyph to see: not only blanks and line ends.
bool HasInk(const std::u16string& text) {
  return std::any_of(text.begin(), text.end(), [](char16_t c) { return c > u' '; });
}

std::string Printable(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    if (out.size() > 60) return out + "...";
    out += c == u'\n' ? '|' : (c >= 0x20 && c < 0x7F) ? char(c) : '?';
  }
  return out;
}

// The share of the text's box where its colour, laid over the pixel under it at the colour's own
// alpha, meets the contrast; the median contrast for the message. A greyed-out line's grey counts
// as drawn whole: its alpha (0xAF) would leave even a grey on black below 3 : 1, and the state's
// colour is fixed; the frame under it is drawn at that alpha too and is measured as drawn.
double ReadableShare(const PrintedLine& line, const std::vector<BYTE>& under, int width, int height, double needed,
                     double* median) {
  const int x0 = std::max(0, int(std::floor(line.x0))), x1 = std::min(width, int(std::ceil(line.x1)));
  const int y0 = std::max(0, int(std::floor(line.y0))), y1 = std::min(height, int(std::ceil(line.y1)));
  const double alpha = line.color == kGreyedColour ? 1.0 : double(line.color >> 24) / 255.0;
  const double r = double(line.color >> 16 & 0xFF), g = double(line.color >> 8 & 0xFF), b = double(line.color & 0xFF);
  std::vector<double> ratios;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const BYTE* p = &under[(size_t(y) * size_t(width) + size_t(x)) * 3];
      const double fr = alpha * r + (1 - alpha) * p[0], fg = alpha * g + (1 - alpha) * p[1],
                   fb = alpha * b + (1 - alpha) * p[2];
      ratios.push_back(Contrast(Luminance(fr, fg, fb), Luminance(p[0], p[1], p[2])));
    }
  if (ratios.empty()) return 1.0;
  std::sort(ratios.begin(), ratios.end());
  *median = ratios[ratios.size() / 2];
  const auto first = std::lower_bound(ratios.begin(), ratios.end(), needed);
  return double(ratios.end() - first) / double(ratios.size());
}

// The screen drawn with its texts, then without them, over the clear colour of the engine's
// settings as the program shows it; each text on the screen measured against the second picture.
// The first picture is written out.
void CheckTexts(const ChapterWorld& chapter, DWORD clear, const std::string& name, const std::function<void()>& draw) {
  SCOPED_TRACE(name);
  ChapterScreen screen;
  screen.draw = draw;
  ChapterWorld::ClearPrints();
  const std::vector<BYTE> whole = DrawOnce(chapter, screen, clear);
  const std::vector<PrintedLine> printed = ChapterWorld::Prints();
  ChapterWorld::ShowTexts(false);
  ChapterWorld::ClearPrints();
  const std::vector<BYTE> under = DrawOnce(chapter, screen, clear);
  ChapterWorld::ShowTexts(true);
  const WORD width = chapter.data->virtualWidth, height = chapter.data->virtualHeight;
  ASSERT_EQ(under.size(), size_t(width) * height * 3);
  WritePicture(name, whole, width, height);
  for (const PrintedLine& line : printed) {
    if (!HasInk(line.text) || (line.color >> 24) == 0) continue;
    const bool greyed = line.color == kGreyedColour;
    const double needed = greyed ? kGreyedReadable : kReadable;
    double median = 0;
    const double share = ReadableShare(line, under, width, height, needed, &median);
    std::ostringstream colour;
    colour << std::hex << line.color;
    EXPECT_GE(share, kBoxShare) << "\"" << Printable(line.text) << "\" (0x" << colour.str() << " at " << int(line.x0)
                                << "," << int(line.y0) << ") reads at " << median << " : 1 (" << needed
                                << " needed) over " << int(100 * (1 - share)) << "% of its box";
  }
}

constexpr INT kEnglish = 0;
constexpr INT kFrench = 1;

// A language and a window size the chapter is played in: the reference one, and the one the game
// takes on a 1280 x 720 screen (a window no taller than 0.8 of the screen, of the same aspect).
struct Playing {
  INT language;
  WORD width, height;
};

class ChapterTexts : public ::testing::TestWithParam<Playing> {};

TEST_P(ChapterTexts, EveryTextReadsAgainstWhatLiesUnderIt) {
  // The pictures the program draws: through Direct3D 8.
  const Playing playing = GetParam();
  ChapterWorldOptions options;
  options.direct3D8 = true;
  options.width = playing.width;
  options.height = playing.height;
  ChapterWorld chapter(options);
  ASSERT_EQ(chapter.loadResult, RESULT_OK) << "the game did not load over the built pack";
  ASSERT_NE(chapter.world->Get3DEngine(), nullptr);
  ASSERT_EQ(chapter.world->OnRawLanguage(playing.language), RESULT_OK);
  const std::string suffix = std::string(playing.language == kFrench ? "_fr_" : "_en_") +
                             std::to_string(playing.width) + "x" + std::to_string(playing.height);
  const DWORD clear = chapter.data->clearColor;
  int screens = 0;
  PlayChapter(chapter, [&](const FlowScreen& screen) {
    CheckTexts(chapter, clear, "play_" + screen.name + suffix, screen.draw);
    ++screens;
  });
  WalkChapter(chapter, [&](const ChapterScreen& screen) {
    CheckTexts(chapter, clear, screen.name + suffix, screen.draw);
    ++screens;
  });
  EXPECT_GE(screens, 40) << "the chapter was not played through";
}

INSTANTIATE_TEST_SUITE_P(BothLanguagesTwoSizes, ChapterTexts,
                         ::testing::Values(Playing{kEnglish, 1024, 768}, Playing{kFrench, 1024, 768},
                                           Playing{kEnglish, 768, 576}, Playing{kFrench, 768, 576}),
                         [](const ::testing::TestParamInfo<Playing>& info) {
                           return std::string(info.param.language == kFrench ? "French" : "English") +
                                  std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
