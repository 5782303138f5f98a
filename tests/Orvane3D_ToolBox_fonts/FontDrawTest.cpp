// Printing: the quads, colours and matrices that reach the renderer for a text, by the text flags.
#include <cmath>
#include <string>
#include <vector>

#include "C3DMath.h"
#include "FontFixture.h"
#include "WorldAccess.h"

namespace {

// Prints with a test font into a renderer that records its draws, so the tests can compare
// vertices, colours and matrices with numbers worked out by hand. TearDown releases the font while
// the world it was built on still exists.
class FontDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(w.loadResult, RESULT_OK);
    LoadTestFont(&font);
    // Clearing after the load makes drawn[0] the first mesh of the test itself.
    w.renderer->drawn.clear();
  }
  void TearDown() override { font.Release(); }

  // With these sizes the letters a, b, c, d and A are 10 wide and i is 5 wide, and a line is 20
  // high. For plain text the result holds the end of the last line in x, its bottom in y, and 1 in
  // z when the pointer hits the text, else 0.
  Vector3 Print(const char16_t* text, float x, float y, DWORD flags, DWORD color = 0xFF336699,
                const Vector2* pointer = nullptr, const void* extra = nullptr, DWORD stride = 0) {
    Vector3 pos = {x, y, 0};
    return font.Print(text, &pos, flags, color, 10.0f, 20.0f, pointer, extra, stride);
  }
  // at() throws when the draw or its group is missing, so a text that drew nothing fails the test
  // instead of reading past the end.
  const DrawnGroup& Group(size_t render = 0) { return w.renderer->drawn.at(render).groups.at(0); }

  // The six corners of quad k, in the order they are written.
  void ExpectQuad(const DrawnGroup& g, int k, float left, float top, float right, float bottom, DWORD code) {
    // A failed ASSERT leaves only this helper, and the calling test goes on. The check keeps the
    // loop below from reading vertices that are not there.
    ASSERT_GE(g.vertices.size(), size_t(6 * k + 6));
    FontRect r = TestRect(code);
    const float expected[6][4] = {{left, top, r.left, r.top},       {right, top, r.right, r.top},
                                  {left, bottom, r.left, r.bottom}, {left, bottom, r.left, r.bottom},
                                  {right, top, r.right, r.top},     {right, bottom, r.right, r.bottom}};
    for (int i = 0; i < 6; ++i) {
      const DrawnVertex& v = g.vertices[6 * k + i];
      EXPECT_FLOAT_EQ(v.x, expected[i][0]) << "quad " << k << " corner " << i;
      EXPECT_FLOAT_EQ(v.y, expected[i][1]) << "quad " << k << " corner " << i;
      EXPECT_FLOAT_EQ(v.u, expected[i][2]) << "quad " << k << " corner " << i;
      EXPECT_FLOAT_EQ(v.v, expected[i][3]) << "quad " << k << " corner " << i;
      // The vertices stay white because the text colour is carried by the mesh.
      EXPECT_EQ(v.color, 0xFFFFFFFFu);
    }
  }

  bool IsIdentity(const Matrix4& m) { return WorldMath(w.data)->IsIdentity(&m) != 0; }

  FontWorld w;
  // Declared after w because it is built from w.data; members are destroyed in reverse order, so
  // it also goes first.
  COrvaneFont font{w.data};
};

TEST_F(FontDraw, AStringBecomesTwoTrianglesPerDrawnCharacter) {
  Vector3 end = Print(u"Ai\u007Fb", 100.2f, 50, 0);
  ASSERT_EQ(w.renderer->drawn.size(), 1u);
  const DrawnMesh& mesh = w.renderer->drawn[0];
  EXPECT_EQ(mesh.color, 0xFF336699u);
  EXPECT_TRUE(mesh.renderOptions & kFontAlphaOption);
  EXPECT_TRUE(IsIdentity(mesh.matrix));
  const DrawnGroup& g = Group();
  // Code 127 has no glyph: no quad, no advance.
  EXPECT_EQ(g.firstVertex, 0);
  // Three drawn characters with 6 vertices each give 18 vertices and 6 triangles.
  EXPECT_EQ(g.vertexCount, 18);
  EXPECT_EQ(g.primitiveCount, 6);
  EXPECT_EQ(g.type, PRIMITIVE_TRIANGLE_LIST);
  EXPECT_EQ(g.cull, 1);
  // x snaps to the pixel centre; y does not.
  ExpectQuad(g, 0, 100.5f, 50, 110.5f, 70, 'A');
  // A fills 100.5 to 110.5 and i only 5 units, to 115.5. The b starts right there, as code 127
  // between them takes no room.
  ExpectQuad(g, 1, 110.5f, 50, 115.5f, 70, 'i');
  ExpectQuad(g, 2, 115.5f, 50, 125.5f, 70, 'b');
  EXPECT_FLOAT_EQ(end.x, 125.5f);
  EXPECT_FLOAT_EQ(end.y, 70);
  EXPECT_FLOAT_EQ(end.z, 0);
  EXPECT_EQ(font.GetPending(), nullptr);
}

TEST_F(FontDraw, ALineFeedReturnsToTheLineStart) {
  Vector3 end = Print(u"ab\r\nc", 10, 5, 0);
  const DrawnGroup& g = Group();
  EXPECT_EQ(g.vertexCount, 18);
  // The \r makes no quad, so c is quad 2. It starts at the snapped line start 10.5, one line lower
  // at 5 + 20 = 25.
  ExpectQuad(g, 2, 10.5f, 25, 20.5f, 45, 'c');
  EXPECT_FLOAT_EQ(end.x, 20.5f);
  EXPECT_FLOAT_EQ(end.y, 45);
}

TEST_F(FontDraw, AnEmptyTextDrawsNoTriangle) {
  Vector3 end = Print(u"", 10.7f, 5, 0);
  // Snapping keeps the whole part and adds a half, so 10.7 moves down to 10.5 just as 100.2 moves
  // up to 100.5. An empty text still counts as one line, which puts y at 5 + 20.
  EXPECT_FLOAT_EQ(end.x, 10.5f);
  EXPECT_FLOAT_EQ(end.y, 25);
  EXPECT_FLOAT_EQ(end.z, 0);
  // This accepts a mesh without triangles as well as no mesh at all.
  for (const DrawnMesh& m : w.renderer->drawn) EXPECT_EQ(m.groups[0].primitiveCount, 0);
  // A null text counts as empty and a null position as the origin, which leaves just the line
  // height in y.
  end = font.Print(nullptr, nullptr, 0, 0xFFFFFFFF, 10, 20, nullptr, nullptr, 0);
  EXPECT_FLOAT_EQ(end.y, 20);
}

TEST_F(FontDraw, ATextLongerThanTheCapacityIsDrawnInPassesOnOneLine) {
  std::u16string text(1500, u'a');
  Vector3 end = Print(text.c_str(), 0, 0, 0);
  ASSERT_EQ(w.renderer->drawn.size(), 2u);
  // One pass holds 1024 characters, so 1500 are split into 1024 and 476.
  EXPECT_EQ(Group(0).vertexCount, 6 * 1024);
  EXPECT_EQ(Group(1).vertexCount, 6 * 476);
  // The second pass starts where the first ended, on the same line.
  EXPECT_FLOAT_EQ(Group(1).vertices[0].x, 0.5f + 1024 * 10);
  EXPECT_FLOAT_EQ(Group(1).vertices[0].y, 0);
  // The half pixel is added once for the whole text and not again in the second pass.
  EXPECT_FLOAT_EQ(end.x, 0.5f + 1500 * 10);
  EXPECT_FLOAT_EQ(end.y, 20);
}

TEST_F(FontDraw, ScreenCentringTurnsThePositionIntoAnOffset) {
  Print(u"abcd", 0, 0, kTextScreenCentreX | kTextScreenCentreY);
  // The text is 40 by 20 on a screen of 1024 by 768: (1024 - 40) / 2 = 492, plus the half pixel,
  // and (768 - 20) / 2 = 374.
  ExpectQuad(Group(), 0, 492.5f, 374, 502.5f, 394, 'a');
  w.renderer->drawn.clear();
  Print(u"abcd", 10, -4, kTextScreenCentreX | kTextScreenCentreY);
  // The position is added to the centred place: 492.5 + 10 and 374 - 4.
  EXPECT_FLOAT_EQ(Group().vertices[0].x, 502.5f);
  EXPECT_FLOAT_EQ(Group().vertices[0].y, 370);
  w.renderer->drawn.clear();
  Print(u"abcd", 0, 0, kTextRight);
  // Right alignment puts the end of the text at the screen edge: 1024 - 40 = 984, plus the half
  // pixel.
  EXPECT_FLOAT_EQ(Group().vertices[0].x, 984.5f);
}

TEST_F(FontDraw, MirrorDrawsFromTheFarCornerWithNegativeScales) {
  Vector2 pointer = {105, 110};
  Vector3 end = Print(u"ab", 100, 100, kTextMirror, 0xFFFFFFFF, &pointer);
  // Measured and hit-tested on the box before mirroring.
  EXPECT_FLOAT_EQ(end.z, 1.0f);
  // The box spans 100 to 120 both ways. Drawing starts at its far corner and steps by -10, so a
  // runs from 120.5 back to 110.5 with top and bottom exchanged, while its texture corners keep
  // their order.
  ExpectQuad(Group(), 0, 120.5f, 120, 110.5f, 100, 'a');
  ExpectQuad(Group(), 1, 110.5f, 120, 100.5f, 100, 'b');
  EXPECT_FLOAT_EQ(end.x, 100.5f);
  EXPECT_FLOAT_EQ(end.y, 100);
}

TEST_F(FontDraw, TheShadowIsTheSameQuadsInBlackOffsetByTwoUnits) {
  Print(u"ab", 10, 10, kTextShadow, 0x80123456);
  ASSERT_EQ(w.renderer->drawn.size(), 2u);
  const DrawnMesh& shadow = w.renderer->drawn[0];
  const DrawnMesh& text = w.renderer->drawn[1];
  // The shadow comes first so that the text is drawn over it. It keeps the text's alpha 0x80 and
  // sets the colour channels to 0.
  EXPECT_EQ(shadow.color, 0x80000000u);
  EXPECT_FLOAT_EQ(shadow.matrix[12], 2);
  EXPECT_FLOAT_EQ(shadow.matrix[13], 2);
  EXPECT_FLOAT_EQ(shadow.matrix[14], 0);
  EXPECT_EQ(text.color, 0x80123456u);
  EXPECT_TRUE(IsIdentity(text.matrix));
  ASSERT_EQ(shadow.groups[0].vertices.size(), text.groups[0].vertices.size());
  for (size_t i = 0; i < text.groups[0].vertices.size(); ++i)
    EXPECT_FLOAT_EQ(shadow.groups[0].vertices[i].x, text.groups[0].vertices[i].x);

  w.renderer->drawn.clear();
  Print(u"ab", 10, 10, kTextShadow | kTextSwapAxes);
  EXPECT_FLOAT_EQ(w.renderer->drawn[0].matrix[12], 2);
  // Swapping sends (px, py) to (py, 768 - px), so a step of (2, 2) on the text becomes (2, -2) on
  // the screen.
  EXPECT_FLOAT_EQ(w.renderer->drawn[0].matrix[13], -2);
}

TEST_F(FontDraw, SwappedAxesPlaceEveryCornerAcrossTheScreen) {
  Print(u"a", 100, 50, kTextSwapAxes);
  const DrawnGroup& g = Group();
  // (px, py) goes to (py, 768 - px).
  const float corners[6][2] = {{50, 768 - 100.5f}, {50, 768 - 110.5f}, {70, 768 - 100.5f},
                               {70, 768 - 100.5f}, {50, 768 - 110.5f}, {70, 768 - 110.5f}};
  // The unswapped quad spans x 100.5 to 110.5 and y 50 to 70. Its top left corner (100.5, 50) thus
  // lands at (50, 667.5), and the corner order stays that of ExpectQuad.
  for (int i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(g.vertices[i].x, corners[i][0]) << i;
    EXPECT_FLOAT_EQ(g.vertices[i].y, corners[i][1]) << i;
  }
}

TEST_F(FontDraw, RotationAndMatrixComeFromTheExtraPointer) {
  float angle = 0.5f;
  // The type behind the extra pointer depends on the flag: one float angle for kTextRotate, 16
  // floats for kTextMatrix, and a table of offsets for kTextInflate.
  Print(u"a", 0, 0, kTextRotate, 0xFFFFFFFF, nullptr, &angle);
  Matrix4 expected;
  WorldMath(w.data)->Identity(&expected);
  WorldMath(w.data)->RotateZLocal(&expected, 0.5f);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(w.renderer->drawn[0].matrix[i], expected[i]) << i;

  w.renderer->drawn.clear();
  float m[16];
  // The 16 values all differ, so an entry copied to the wrong place shows up.
  for (int i = 0; i < 16; ++i) m[i] = float(i + 1);
  Print(u"a", 0, 0, kTextMatrix | kTextShadow, 0xFFFFFFFF, nullptr, m);
  ASSERT_EQ(w.renderer->drawn.size(), 2u);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(w.renderer->drawn[1].matrix[i], m[i]) << i;
  // The shadow is translated in the matrix's own frame.
  Matrix4 shadow;
  for (int i = 0; i < 16; ++i) shadow[i] = m[i];
  WorldMath(w.data)->Translate(&shadow, 2, 2, 0);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(w.renderer->drawn[0].matrix[i], shadow[i]) << i;
}

TEST_F(FontDraw, InflateWidensEachQuadByItsCharactersOffsets) {
  struct Offset {
    float ox, oy, pad;
  };
  // The table is indexed by character code, so it needs an entry for each code printed. The pad
  // field makes an entry 12 bytes long, which shows that the stride is what leads from one entry
  // to the next.
  std::vector<Offset> offsets(256, Offset{0, 0, 0});
  offsets['a'] = {1, 2, 0};
  offsets['b'] = {0.5f, 0, 0};
  Print(u"ab", 10, 10, kTextInflate, 0xFFFFFFFF, nullptr, offsets.data(), sizeof(Offset));
  // Each side moves out by the offset: a goes from 10.5..20.5 to 9.5..21.5 and from 10..30 to
  // 8..32. The b moves by 0.5 in x alone, so the two quads overlap.
  ExpectQuad(Group(), 0, 9.5f, 8, 21.5f, 32, 'a');
  ExpectQuad(Group(), 1, 20.0f, 10, 31.0f, 30, 'b');
  // The offsets do not change the advance.
  EXPECT_FLOAT_EQ(Group().vertices[6].x + 0.5f, 20.5f);
}

TEST_F(FontDraw, TheBuildColourSwitchesAlphaBlendingAndHoverBrightens) {
  Vector3 pos = {0, 0, 0};
  // Alpha 0 in the build colour switches blending off even for white, and the alpha of 1 in the
  // next call is enough to switch it on.
  font.BuildText(u"ab", 0, &pos, 0, 0x00FFFFFF, 10, 20, nullptr, nullptr, 0);
  EXPECT_FALSE(font.GetMesh()->GetRenderOptions() & kFontAlphaOption);
  EXPECT_EQ(font.GetMesh()->GetVertexColor(0), 0x00FFFFFFu);
  font.BuildText(u"ab", 0, &pos, 0, 0x01000000, 10, 20, nullptr, nullptr, 0);
  EXPECT_TRUE(font.GetMesh()->GetRenderOptions() & kFontAlphaOption);

  // Hovered with 0x400: the channels that are not 0 become 255, alpha stays.
  Vector2 inside = {5, 10};
  // The text covers 0 to 20 both ways, so (5, 10) hits it and (50, 10) does not. In 0x80FF8000 the
  // 0x80 green channel rises to FF and the blue channel stays 0, giving 0x80FFFF00.
  Vector3 end = Print(u"ab", 0, 0, kTextHover, 0x80FF8000, &inside);
  EXPECT_FLOAT_EQ(end.z, 1.0f);
  EXPECT_EQ(w.renderer->drawn.back().color, 0x80FFFF00u);
  Vector2 outside = {50, 10};
  end = Print(u"ab", 0, 0, kTextHover, 0x80FF8000, &outside);
  EXPECT_FLOAT_EQ(end.z, 0.0f);
  EXPECT_EQ(w.renderer->drawn.back().color, 0x80FF8000u);
  // A hit without 0x400 reports the hit and keeps the colour; so does a text without alignment.
  end = Print(u"ab", 0, 0, kTextShadow, 0x80FF8000, &inside);
  EXPECT_FLOAT_EQ(end.z, 1.0f);
  EXPECT_EQ(w.renderer->drawn.back().color, 0x80FF8000u);
  end = Print(u"ab", 0, 0, 0, 0x80FF8000, &inside);
  EXPECT_FLOAT_EQ(end.z, 1.0f);
  EXPECT_EQ(w.renderer->drawn.back().color, 0x80FF8000u);

  // BuildText brightens the build colour of a hovered text itself.
  font.BuildText(u"ab", 0, &pos, kTextHover, 0x80FF8000, 10, 20, &inside, nullptr, 0);
  EXPECT_EQ(font.GetMesh()->GetVertexColor(0), 0x80FFFF00u);
  font.BuildText(u"ab", 0, &pos, 0, 0x80FF8000, 10, 20, &inside, nullptr, 0);
  EXPECT_EQ(font.GetMesh()->GetVertexColor(0), 0x80FF8000u);
}

// The recorder a picture check sets: told of each text's box as drawn (after its alignment), and
// a text it declines is drawn fully transparent at the same place.
std::vector<FontPrint> g_recorded;
// Both are globals because the recorder is a plain function. The test sets them afresh before it
// installs the recorder, so nothing is carried over from an earlier run.
bool g_drawRecorded = true;
bool RecordText(const FontPrint& printed) {
  g_recorded.push_back(printed);
  return g_drawRecorded;
}

TEST_F(FontDraw, ARecorderIsToldOfEachBoxAndCanHaveATextDrawnTransparent) {
  g_recorded.clear();
  g_drawRecorded = true;
  SetTextPrintRecorder(RecordText);
  Print(u"abcd", 10, -4, kTextScreenCentreX | kTextScreenCentreY, 0xFF336699);
  Print(u"ab\ncd", 7, 9, 0, 0x80FFFFFF);
  g_drawRecorded = false;
  Vector3 end = Print(u"ab", 10, 10, kTextShadow, 0xFF123456);
  // The recorder has to be taken out again, or later prints would still reach it. The print after
  // this line checks that: four texts are printed and three recorded.
  SetTextPrintRecorder(nullptr);
  Print(u"ab", 0, 0, 0);

  ASSERT_EQ(g_recorded.size(), 3u);
  // The recorded box has no half pixel: 492 + 10 = 502, where the quads start at 502.5.
  EXPECT_FLOAT_EQ(g_recorded[0].at.x, 502);
  EXPECT_FLOAT_EQ(g_recorded[0].at.y, 370);
  EXPECT_FLOAT_EQ(g_recorded[0].size.x, 40);
  EXPECT_FLOAT_EQ(g_recorded[0].size.y, 20);
  EXPECT_EQ(g_recorded[0].color, 0xFF336699u);
  EXPECT_EQ(std::u16string(g_recorded[0].text), u"abcd");
  // Without alignment the box stands at the position, two lines high.
  EXPECT_FLOAT_EQ(g_recorded[1].at.x, 7);
  EXPECT_FLOAT_EQ(g_recorded[1].at.y, 9);
  EXPECT_FLOAT_EQ(g_recorded[1].size.x, 20);
  EXPECT_FLOAT_EQ(g_recorded[1].size.y, 40);
  EXPECT_EQ(g_recorded[2].flags, kTextShadow);

  // The declined text: its shadow and its letters at alpha 0, where and as long as ever.
  const size_t declined = w.renderer->drawn.size() - 3;
  // The five draws are one for each of the first two texts, shadow and letters for the third, and
  // one for the last, so size - 3 is the shadow of the declined text.
  EXPECT_EQ(w.renderer->drawn[declined].color, 0x00000000u);
  EXPECT_EQ(w.renderer->drawn[declined + 1].color, 0x00123456u);
  ExpectQuad(w.renderer->drawn[declined + 1].groups.at(0), 0, 10.5f, 10, 20.5f, 30, 'a');
  // The end is 10.5 + 2 * 10, the same as for a visible text, so a caller that prints on from
  // there is not shifted.
  EXPECT_FLOAT_EQ(end.x, 30.5f);
  EXPECT_EQ(w.renderer->drawn.back().color, 0xFF336699u) << "no recorder: drawn as given";
}

}  // namespace
