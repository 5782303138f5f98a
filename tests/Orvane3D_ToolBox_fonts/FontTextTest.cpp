// Measuring, aligning, hit-testing, padding and wrapping texts of known glyph widths.
#include <cstring>
#include <string>
#include <vector>

#include "FontFixture.h"

namespace {

class FontText : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(w.loadResult, RESULT_OK);
    LoadTestFont(&font);
  }
  void TearDown() override { font.Release(); }

  std::u16string Wrap(const std::u16string& text, WORD width, char16_t brk = u' ', BYTE keepTrailing = 0,
                      const char16_t* noBreakAfter = u"\u00AB", const char16_t* noBreakBefore = u"!?;:",
                      size_t capacity = 256) {
    std::vector<char16_t> out(capacity + 8, u'#');
    DWORD n = font.WordWrap(10.0f, 20.0f, text.c_str(), out.data(), capacity, width, brk, noBreakAfter,
                            noBreakBefore, keepTrailing);
    EXPECT_EQ(out[n], 0);
    for (size_t i = capacity; i < out.size(); ++i) EXPECT_EQ(out[i], u'#') << "written past the capacity";
    return std::u16string(out.data(), n);
  }

  FontWorld w;
  COrvaneFont font{w.data};
};

struct MeasureCase {
  const char16_t* text;
  float sx, sy;
  float width, height;
};

TEST_F(FontText, MeasureSumsAdvancesOfTheWidestLine) {
  const MeasureCase cases[] = {
      {u"", 10, 20, 0, 20},
      {u"abc", 10, 20, 30, 20},
      {u"iW", 10, 20, 25, 20},
      {u"ab\ncdef", 10, 20, 40, 40},
      {u"a\r\nb", 10, 20, 10, 40},
      {u"\n", 10, 20, 0, 40},
      {u"a\u007Fb\u00C8c", 10, 20, 30, 20},  // codes 127 and 200 have no glyph
      {u"a\u0141b", 10, 20, 20, 20},         // a code of 256 or more is no glyph of a one-page font
      {u"ab", -10, 20, -20, 20},
      {u"ab", 10, -20, 20, 20},
      {u"ab\nc", 4, 8, 8, 16},
  };
  for (const MeasureCase& c : cases) {
    Vector3 size = font.Measure(c.text, c.sx, c.sy);
    EXPECT_FLOAT_EQ(size.x, c.width) << std::string(c.text,
                                                    c.text + std::char_traits<char16_t>::length(c.text));
    EXPECT_FLOAT_EQ(size.y, c.height);
    EXPECT_FLOAT_EQ(size.z, 0.0f);
  }
}

struct AlignCase {
  DWORD flags;
  float x, y;
};

TEST_F(FontText, AlignFollowsOneHorizontalAndOneVerticalRule) {
  const Vector3 position = {10, 20, 5};
  const Vector3 size = {100, 20, 0};
  const AlignCase cases[] = {
      {0, 10, 20},
      {0x10000, 10, 20},  // only the low 16 bits align
      {kTextCentreX, -40, 20},
      {kTextCentreY, 10, 10},
      {kTextScreenCentreX, 10 + (1024 - 100) / 2.0f, 20},
      {kTextScreenCentreY, 10, 20 + (768 - 20) / 2.0f},
      {kTextRight, 10 + 1024 - 100, 20},
      {kTextCentreX | kTextScreenCentreX | kTextRight, -40, 20},
      {kTextScreenCentreX | kTextRight, 10 + (1024 - 100) / 2.0f, 20},
      {kTextCentreY | kTextScreenCentreY, 10, 10},
      {kTextCentreX | kTextScreenCentreY, -40, 20 + (768 - 20) / 2.0f},
      // Swapped axes measure the screen the other way round.
      {kTextSwapAxes | kTextScreenCentreX, 10 + (768 - 100) / 2.0f, 20},
      {kTextSwapAxes | kTextRight, 10 + 768 - 100, 20},
      {kTextSwapAxes | kTextScreenCentreY, 10, 20 + (1024 - 20) / 2.0f},
      {kTextSwapAxes | kTextCentreX, -40, 20},
  };
  for (const AlignCase& c : cases) {
    Vector3 p = font.Align(&position, c.flags, &size);
    EXPECT_FLOAT_EQ(p.x, c.x) << std::hex << c.flags;
    EXPECT_FLOAT_EQ(p.y, c.y) << std::hex << c.flags;
    EXPECT_FLOAT_EQ(p.z, 5);
  }
}

TEST_F(FontText, ASceneFontOnlyCentresOnItsPosition) {
  COrvaneFont scene(w.data);
  ASSERT_EQ(scene.Create(kFontSceneMesh, 64), RESULT_OK);
  const Vector3 position = {10, 20, 5};
  const Vector3 size = {100, 20, 0};
  Vector3 p = scene.Align(&position, kTextScreenCentreX | kTextScreenCentreY | kTextRight, &size);
  EXPECT_FLOAT_EQ(p.x, 10);
  EXPECT_FLOAT_EQ(p.y, 20);
  p = scene.Align(&position, kTextCentreX | kTextCentreY, &size);
  EXPECT_FLOAT_EQ(p.x, -40);
  EXPECT_FLOAT_EQ(p.y, 10);
  scene.Release();
}

struct HitCase {
  DWORD flags;
  float px, py;
  bool hit;
};

TEST_F(FontText, HitTestIsStrictAndTheTallBoxReachesThreeQuartersOfTheHeight) {
  const Vector3 position = {10, 20, 0};
  const Vector3 size = {100, 20, 0};
  const HitCase cases[] = {
      {0, 50, 30, true},
      {0, 10, 30, false},
      {0, 11, 30, true},
      {0, 110, 30, false},
      {0, 109.9f, 30, true},
      {0, 50, 20, false},
      {0, 50, 40, false},
      {kTextTallHitBox, 50, 6, true},
      {kTextTallHitBox, 50, 5, false},
      {kTextTallHitBox, 50, 54, true},
      {kTextTallHitBox, 50, 55, false},
      // Swapped: the pointer's x runs along the text's y and the screen height less its y along x.
      {kTextSwapAxes, 30, 768 - 50, true},
      {kTextSwapAxes, 30, 768 - 10, false},
      {kTextSwapAxes, 20, 768 - 50, false},
      {kTextSwapAxes | kTextTallHitBox, 6, 768 - 50, true},
  };
  for (const HitCase& c : cases) {
    Vector2 pointer = {c.px, c.py};
    EXPECT_EQ(font.HitTest(u"x", &size, c.flags, &position, &pointer, 768), c.hit)
        << std::hex << c.flags << std::dec << " " << c.px << "," << c.py;
  }
}

TEST_F(FontText, PadLinesCentresEachLineWithHalvedTruncatedPads) {
  // The pad is one glyph wide; the first line is three widths narrower: 3 / 2 = 1 pad.
  WCHAR text[64] = u"a|abcd";
  EXPECT_EQ(font.PadLines(text, 64, 10, 20, u'-', u'|'), 2);
  EXPECT_EQ(std::u16string(text), u"-a|abcd");

  WCHAR three[64] = u"abcdef|ab||a";
  EXPECT_EQ(font.PadLines(three, 64, 10, 20, u'-', u'|'), 4);
  EXPECT_EQ(std::u16string(three), u"abcdef|--ab|---|--a");

  WCHAR trailing[64] = u"ab|";
  EXPECT_EQ(font.PadLines(trailing, 64, 10, 20, u'-', u'|'), 1);
  EXPECT_EQ(std::u16string(trailing), u"ab");
}

TEST_F(FontText, PadLinesStaysInsideItsBuffer) {
  // A pad without a glyph adds nothing (and divides by nothing).
  WCHAR noPad[64] = u"a|abcd";
  EXPECT_EQ(font.PadLines(noPad, 64, 10, 20, u'\u007F', u'|'), 2);
  EXPECT_EQ(std::u16string(noPad), u"a|abcd");

  // Padded, the text would not fit its buffer: refused, unchanged.
  WCHAR tight[11] = u"a|abcdefgh";
  EXPECT_EQ(font.PadLines(tight, 11, 10, 20, u'-', u'|'), -1);
  EXPECT_EQ(std::u16string(tight), u"a|abcdefgh");
  WCHAR roomy[14] = u"a|abcdefgh";
  EXPECT_EQ(font.PadLines(roomy, 14, 10, 20, u'-', u'|'), 2);
  EXPECT_EQ(std::u16string(roomy), u"---a|abcdefgh");

  // Not terminated inside the buffer.
  WCHAR unterminated[4] = {u'a', u'b', u'c', u'd'};
  EXPECT_EQ(font.PadLines(unterminated, 4, 10, 20, u'-', u'|'), -1);

  // More than 4096 characters: refused once the trailing separator is dropped.
  std::vector<WCHAR> longText(4100, u'a');
  longText[4097] = u'|';
  longText[4098] = 0;
  EXPECT_EQ(font.PadLines(longText.data(), longText.size(), 10, 20, u'-', u'|'), -1);
  EXPECT_EQ(longText[4097], 0);
  std::vector<WCHAR> limit(8200, u'a');
  limit[4096] = 0;
  limit[0] = u'|';
  EXPECT_EQ(font.PadLines(limit.data(), limit.size(), 10, 20, u'-', u'|'), 2);
}

struct WrapCase {
  const char16_t* text;
  WORD width;
  const char16_t* expected;
};

TEST_F(FontText, WordWrapBreaksAtTheLastAllowedSpace) {
  const WrapCase cases[] = {
      {u"aaa bbb ccc", 50, u"aaa\nbbb\nccc"},
      {u"aaa bbb ccc", 70, u"aaa bbb\nccc"},
      {u"aaaa\nbbbb", 45, u"aaaa\nbbbb"},
      {u"aa bb", 50, u"aa bb"},
      // No break at a space followed by ! (no-break table) or following «: the break goes to the
      // space before that word.
      {u"aaaa bb !", 70, u"aaaa\nbb !"},
      {u"aaa \u00AB bbbb", 60, u"aaa\n\u00AB bbbb"},
      // Without a break point, the line breaks in front of the character that passes the width.
      {u"abcdefgh", 35, u"abc\ndef\ngh"},
      // The trailing space is dropped.
      {u"ab ", 50, u"ab"},
      {u"ab cd ", 30, u"ab\ncd"},
  };
  for (const WrapCase& c : cases) EXPECT_EQ(Wrap(c.text, c.width), c.expected) << c.width;
  EXPECT_EQ(Wrap(u"ab ", 50, u' ', 1), u"ab ");
  // A language without break points.
  EXPECT_EQ(Wrap(u"aa bb cc", 35, 0), u"aa \nbb \ncc");
}

TEST_F(FontText, WordWrapLeavesATooWideCharacterAloneAndNeverOverflows) {
  // 'W' is 20 wide, the width 15: each stays on its own line instead of looping for ever.
  EXPECT_EQ(Wrap(u"WWW", 15), u"W\nW\nW");
  EXPECT_EQ(Wrap(u"aWa", 15), u"a\nW\na");
  EXPECT_EQ(Wrap(u"W W", 15), u"W\nW");
  // Short destinations are cut, terminated inside their capacity.
  for (size_t capacity = 1; capacity < 14; ++capacity) {
    std::u16string wrapped = Wrap(u"aaa bbb ccc", 50, u' ', 0, u"\u00AB", u"!", capacity);
    EXPECT_EQ(wrapped.size(), std::min<size_t>(capacity - 1, 11));
  }
  char16_t none[1] = {u'#'};
  EXPECT_EQ(font.WordWrap(10, 20, u"abc", none, 0, 50, u' ', nullptr, nullptr, 0), 0u);
  EXPECT_EQ(none[0], u'#');
  // Null sets are empty sets.
  char16_t out[32];
  EXPECT_EQ(font.WordWrap(10, 20, u"aa !b", out, 32, 30, u' ', nullptr, nullptr, 0), 5u);
  EXPECT_EQ(std::u16string(out), u"aa\n!b");
}

TEST_F(FontText, CreateRefusesWhatCannotBeDrawn) {
  COrvaneFont other(w.data);
  w.data->lastResult = 0;
  EXPECT_EQ(other.Create(0, 64), RESULT_UNKNOWN_KIND);
  EXPECT_EQ(w.data->lastResult, RESULT_UNKNOWN_KIND);
  EXPECT_EQ(other.Create(kFontScreenMesh, 0), RESULT_FAIL);
  EXPECT_EQ(other.Create(kFontScreenMesh, kFontMaxCapacity + 1), RESULT_FAIL);
  w.renderer->refuseObjects = true;
  w.data->lastResult = 0;
  EXPECT_EQ(other.Create(kFontScreenMesh, 64), RESULT_UNKNOWN_KIND);
  EXPECT_EQ(w.data->lastResult, RESULT_UNKNOWN_KIND);
  w.data->lastResult = 0;
  EXPECT_EQ(other.CreateFrom(&font, 64), RESULT_FAIL);
  EXPECT_EQ(w.data->lastResult, 0);
  w.renderer->refuseObjects = false;
  // A font without a mesh measures nothing and prints nothing, without failing.
  Vector3 pos = {0, 0, 0};
  Vector3 end = other.Print(u"abc", &pos, 0, 0xFFFFFFFF, 10, 20, nullptr, nullptr, 0);
  EXPECT_FLOAT_EQ(end.y, 20);
  EXPECT_FLOAT_EQ(other.Measure(u"abc", 10, 20).x, 0);
}

TEST_F(FontText, CullModeFollowsTheCreateFlags) {
  const std::pair<DWORD, INT> cases[] = {{0, 1},
                                         {kFontCullNone, 0},
                                         {kFontCullBack, 2},
                                         {kFontCullFront, 1},
                                         {kFontCullNone | kFontCullBack, 0},
                                         {kFontCullBack | kFontCullFront, 2}};
  for (const auto& c : cases) {
    COrvaneFont f(w.data);
    ASSERT_EQ(f.Create(kFontScreenMesh | c.first, 8), RESULT_OK);
    EXPECT_EQ(f.GetCullMode(), c.second) << c.first;
    f.Release();
  }
}

TEST_F(FontText, CreateFromSharesGlyphsAndTexturesWithAMeshOfItsOwn) {
  ASSERT_EQ(font.MakeGlyphTextureFromAddress("abc", 3, u"glyphs.png"), RESULT_OK);
  C3DTexture* texture = font.GetTexture(0);
  ASSERT_NE(texture, nullptr);
  COrvaneFont copy(w.data);
  ASSERT_EQ(copy.CreateFrom(&font, 16), RESULT_OK);
  EXPECT_EQ(copy.GetCapacity(), 16u);
  EXPECT_NE(copy.GetMesh(), font.GetMesh());
  EXPECT_EQ(copy.GetMesh()->GetKindFlags(), font.GetMesh()->GetKindFlags());
  EXPECT_EQ(copy.GetMesh()->GetVertexCount(), 6u * 16);
  EXPECT_EQ(copy.GetTexture(0), texture);
  EXPECT_EQ(texture->GetRef(), 2);
  EXPECT_FLOAT_EQ(copy.Measure(u"iWa", 10, 20).x, 35);
  copy.Release();
  // The first font still shows its texture.
  EXPECT_EQ(font.GetTexture(0), texture);
  EXPECT_EQ(texture->GetRef(), 1);
}

}  // namespace
