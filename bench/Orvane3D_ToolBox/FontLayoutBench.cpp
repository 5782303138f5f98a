// One frame of a 2,000-character paragraph through COrvaneFont on the test renderer: wrapped to a
// column, measured and printed with its shadow (the quads drawn per frame counted, shadow passes
// included), beside the baseline of a plain loop summing the same glyphs' advances.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "COrvaneFont.h"
#include "FontRecords.h"
#include "OrvaneResult.h"
#include "TestWorld.h"

namespace {

constexpr size_t kParagraph = 2000;
constexpr float kSx = 18.0f, kSy = 24.0f;

// A glyph file whose advances vary with the letter, as a proportional font's do.
std::vector<BYTE> GlyphFile() {
  std::vector<BYTE> out;
  AppendFontWord(&out, kGlyphFileVersion);
  for (DWORD k = 0; k < kGlyphFileRecords; ++k) {
    DWORD c = k + kGlyphFileFirstCode;
    float left = float(c % 32) / 32.0f, top = float((c / 32) % 8) / 8.0f;
    float width = c < 256 ? float(8 + c % 9) / 1024.0f : 0.0f;
    AppendFontRect(&out, FontRect{left, top, left + width, top + 1.0f / 8.0f});
  }
  FontMetrics m = {};
  m.referenceSize = 24;
  m.atlasWidth = 1024.0f;
  m.atlasHeight = 256.0f;
  AppendFontMetrics(&out, m);
  return out;
}

std::u16string Paragraph() {
  const char16_t* words[] = {u"lorem",       u"ipsum",      u"dolor",      u"sit", u"amet,",
                             u"consectetur", u"adipiscing", u"elit.",      u"Sed", u"do",
                             u"eiusmod",     u"tempor",     u"incididunt", u"ut"};
  std::u16string text;
  for (size_t i = 0; text.size() < kParagraph; ++i) {
    text += words[(i * 7) % 14];
    text += u' ';
  }
  text.resize(kParagraph);
  return text;
}

struct FontFrame {
  FontFrame() {
    std::vector<BYTE> glyphs = GlyphFile();
    ok = world.loadResult >= 0 && font.Create(kFontScreenMesh, 1024) >= 0 &&
         font.MakeGlyphDataFromAddress(glyphs.data(), DWORD(glyphs.size())) >= 0;
    text = Paragraph();
    wrapped.resize(2 * kParagraph + 1);
  }
  ~FontFrame() { font.Release(); }

  TestWorld world;
  COrvaneFont font{world.data};
  std::u16string text;
  std::vector<char16_t> wrapped;
  bool ok = false;
};

void BM_FontWrapMeasurePrint(benchmark::State& state) {
  FontFrame f;
  if (!f.ok) {
    state.SkipWithError("the font did not load");
    return;
  }
  const Vector3 position = {40, 40, 0};
  double quads = 0;
  for (auto _ : state) {
    f.world.renderer->ClearCalls();
    f.font.WordWrap(kSx, kSy, f.text.c_str(), f.wrapped.data(), f.wrapped.size(), 700, u' ', u"\u00AB",
                    u"!?:;", 0);
    Vector3 size = f.font.Measure(f.wrapped.data(), kSx, kSy);
    Vector3 end =
        f.font.Print(f.wrapped.data(), &position, kTextShadow, 0xFFFFFFFF, kSx, kSy, nullptr, nullptr, 0);
    benchmark::DoNotOptimize(size);
    benchmark::DoNotOptimize(end);
    quads = 0;
    for (const std::string& call : f.world.renderer->Calls()) {
      int group, first, primitives;
      if (std::sscanf(call.c_str(), "DrawPrimitives %d %d %d", &group, &first, &primitives) == 3)
        quads += primitives / 2;
    }
  }
  state.counters["quads"] = quads;
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kParagraph));
}

// The baseline: the advance of every character read from the table and summed.
void BM_SumGlyphAdvances(benchmark::State& state) {
  FontFrame f;
  if (!f.ok) {
    state.SkipWithError("the font did not load");
    return;
  }
  const FontMetrics* m = f.font.GetMetrics();
  for (auto _ : state) {
    float width = 0;
    for (char16_t c : f.text) {
      const FontRect* r = f.font.GetGlyphRect(c);
      if (r) width += (r->right - r->left) * m->atlasWidth / float(m->referenceSize) * kSx;
    }
    benchmark::DoNotOptimize(width);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kParagraph));
}

}  // namespace

BENCHMARK(BM_FontWrapMeasurePrint);
BENCHMARK(BM_SumGlyphAdvances);
BENCHMARK_MAIN();
