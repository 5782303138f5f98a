// The speech bubble: its settings and textures, the frame sized around a text, the arrow's quad on
// either side of the centre line, its placement on the screen and its drawing order.
#include <string>
#include <vector>

#include "C3DObject.h"
#include "C3DTexture.h"
#include "CBubbleText.h"
#include "InterfaceProbe.h"
#include "PopupsFixture.h"

namespace {

// The pieces run row by row from the upper left to the lower right. The load test compares the
// requested files with this order, so it must not be rearranged.
const char* const kFrameNames[] = {
    "bubble_up_left.png",     "bubble_up.png",     "bubble_up_right.png",
    "bubble_left.png",        "bubble_body.png",   "bubble_right.png",
    "bubble_bottom_left.png", "bubble_bottom.png", "bubble_bottom_right.png",
};

// Widens byte by byte, which is right for plain ASCII names only.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

class Bubble : public PopupsTest {
 protected:
  // Every default texture of the bubble, the arrow as wide as given.
  void AddDefaultTextures(size_t arrowWidth = 3) {
    for (const char* name : kFrameNames) TextureBlocks::Add(Wide(name), 8);
    TextureBlocks::Add(u"bubble_arrow.png", arrowWidth);
  }

  struct Corner {
    float x, y, u, v;
  };
  // Reads one corner back from the arrow's own mesh, so the tests compare what will be drawn and
  // not the values given to Layout.
  Corner ArrowVertex(UINT i) {
    Vector3 p;
    Vector2 uv;
    Probe(bubble.get()).GetArrow()->GetPosition(&p, i);
    Probe(bubble.get()).GetArrow()->GetTexCoord(&uv, i);
    return Corner{p.x, p.y, uv.x, uv.y};
  }

  std::unique_ptr<CBubbleText> bubble;
};

TEST_F(Bubble, LoadReadsTheDefaultsAndBuildsTheFrameAndTheArrow) {
  LoadWorld();
  AddDefaultTextures();
  // Both counts are taken before the bubble exists, so after Unload they must be exactly the same
  // again.
  const int texturesBefore = r->Live(TEST_TEXTURE);
  const int objectsBefore = r->Live(TEST_OBJECT);
  bubble.reset(new CBubbleText(wd));
  ASSERT_EQ(bubble->Load(), RESULT_OK);
  EXPECT_FLOAT_EQ(Probe(bubble.get()).GetBorder(), 32.0f);
  EXPECT_FLOAT_EQ(Probe(bubble.get()).GetArrowWidth(), 50.0f);
  EXPECT_FLOAT_EQ(Probe(bubble.get()).GetArrowHeight(), 50.0f);
  EXPECT_FLOAT_EQ(Probe(bubble.get()).GetMinimumWidth(), 50.0f);
  EXPECT_FLOAT_EQ(Probe(bubble.get()).GetMinimumHeight(), 50.0f);

  // The nine pieces in the frame's order, then the one arrow look.
  std::vector<std::u16string> asked = TextureBlocks::Asked();
  ASSERT_EQ(asked.size(), 10u);
  for (size_t i = 0; i < 9; ++i) EXPECT_EQ(asked[i], Wide(kFrameNames[i])) << i;
  EXPECT_EQ(asked[9], u"bubble_arrow.png");
  for (UINT g = 0; g < kDialogFramePieces; ++g) {
    ASSERT_NE(bubble->GetFrame()->GetMesh()->GetTexture(g, 0), nullptr) << g;
  }

  C3DObject* arrow = Probe(bubble.get()).GetArrow();
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(arrow->GetKindFlags(), 0x28010u);
  EXPECT_EQ(arrow->GetRenderOptions(), 0x20C09u);
  INT firstVertex, vertexCount, firstIndex, indexCount, primitives, type, cull, id;
  arrow->GetGroup(0, &firstVertex, &vertexCount, &firstIndex, &indexCount, &primitives, &type, &cull, &id);
  EXPECT_EQ(arrow->GetGroupCount(), 1u);
  // A strip shares its edges: four indices make 4 - 2 = 2 triangles.
  EXPECT_EQ(vertexCount, 4);
  EXPECT_EQ(indexCount, 4);
  EXPECT_EQ(primitives, 2);
  EXPECT_EQ(type, 0) << "a triangle strip";
  EXPECT_EQ(cull, 1) << "no culling";
  for (UINT i = 0; i < 4; ++i) EXPECT_EQ(arrow->GetIndex(i), INT(i));
  ASSERT_EQ(Probe(bubble.get()).GetArrowTextureCount(), 1u);
  // Look 0 is already on the arrow after the load, before any Layout has chosen one.
  EXPECT_EQ(arrow->GetTexture(0, 0), bubble->GetArrowTexture(0));
  EXPECT_EQ(arrow->GetTexture(0, 0)->GetWidth(), 3);

  EXPECT_EQ(bubble->Unload(), RESULT_OK);
  EXPECT_EQ(r->Live(TEST_TEXTURE), texturesBefore) << "every texture goes back";
  EXPECT_EQ(r->Live(TEST_OBJECT), objectsBefore);
  EXPECT_EQ(bubble->Unload(), RESULT_OK) << "a second unload finds nothing";
}

TEST_F(Bubble, SettingsAreScaledByTheUniformScaleAndEveryArrowLookIsLoaded) {
  // The border is read under the key BUUBLE_BORDER as spelled here: 20 at a scale of 0.5 gives 10,
  // where the default of 32 would give 16. Look 1 is left without a key on purpose for the
  // fallback.
  LoadWorld(
      "[BUBBLE_TEXT]\nBUUBLE_BORDER = 20\nBUBBLE_ARROW_WIDTH = 40\nBUBBLE_ARROW_HEIGHT = 30\n"
      "BUBBLE_MIN_WIDTH = 60\nBUBBLE_MIN_HEIGHT = 70\nBUBBLE_ARROW_TEXTURE_COUNT = 3\n"
      "BUBBLE_ARROW_DEFAULT_TEXTURE_FILE_NAME = a0.png\nBUBBLE_ARROW_2_TEXTURE_FILE_NAME = a2.png\n");
  // The scale has to be set before Load, because the sizes are multiplied as they are read.
  state->meanScale = 0.5f;
  // The widths tell the files apart: 5 is the default arrow, 10 is a0.png and 12 is a2.png.
  AddDefaultTextures(5);
  TextureBlocks::Add(u"a0.png", 10);
  TextureBlocks::Add(u"a2.png", 12);
  bubble.reset(new CBubbleText(wd));
  ASSERT_EQ(bubble->Load(), RESULT_OK);
  EXPECT_FLOAT_EQ(Probe(bubble.get()).GetBorder(), 10.0f);
  EXPECT_FLOAT_EQ(Probe(bubble.get()).GetArrowWidth(), 20.0f);
  EXPECT_FLOAT_EQ(Probe(bubble.get()).GetArrowHeight(), 15.0f);
  EXPECT_FLOAT_EQ(Probe(bubble.get()).GetMinimumWidth(), 30.0f);
  EXPECT_FLOAT_EQ(Probe(bubble.get()).GetMinimumHeight(), 35.0f);
  ASSERT_EQ(Probe(bubble.get()).GetArrowTextureCount(), 3u);
  EXPECT_EQ(bubble->GetArrowTexture(0)->GetWidth(), 10);
  EXPECT_EQ(bubble->GetArrowTexture(1)->GetWidth(), 5) << "look 1 has no key: the default file";
  EXPECT_EQ(bubble->GetArrowTexture(2)->GetWidth(), 12);

  bubble->Layout(10.0f, 10.0f, true, 2);
  EXPECT_EQ(Probe(bubble.get()).GetArrow()->GetTexture(0, 0), bubble->GetArrowTexture(2));
  // With three looks the valid numbers are 0 to 2, so 3 is the first one past the end.
  bubble->Layout(10.0f, 10.0f, true, 3);
  EXPECT_EQ(Probe(bubble.get()).GetArrow()->GetTexture(0, 0), bubble->GetArrowTexture(0))
      << "past the last look: look 0";
}

TEST_F(Bubble, AnArrowCountBelowOneStillGivesTheDefaultLook) {
  LoadWorld("[BUBBLE_TEXT]\nBUBBLE_ARROW_TEXTURE_COUNT = -4\n");
  AddDefaultTextures();
  bubble.reset(new CBubbleText(wd));
  ASSERT_EQ(bubble->Load(), RESULT_OK);
  ASSERT_EQ(Probe(bubble.get()).GetArrowTextureCount(), 1u);
  EXPECT_NE(bubble->GetArrowTexture(0), nullptr);
  // The count of -4 was raised to 1, so look 5 is out of range as well and falls back to look 0.
  bubble->Layout(0.0f, 0.0f, false, 5);
  EXPECT_EQ(Probe(bubble.get()).GetArrow()->GetTexture(0, 0), bubble->GetArrowTexture(0));
}

TEST_F(Bubble, AMissingTextureFailsTheLoadAndUnloadTakesWhatWasBuilt) {
  LoadWorld();
  const int texturesBefore = r->Live(TEST_TEXTURE);
  // The two names stop the load at different points: the body is the fifth frame piece, while the
  // arrow is asked for after the whole frame.
  for (const std::string missing : {"bubble_body.png", "bubble_arrow.png"}) {
    // The set is built anew each time, or the file erased in the first round would still be
    // missing in the second.
    TextureBlocks::Reset();
    AddDefaultTextures();
    TextureBlocks::Blocks().erase(Wide(missing));
    bubble.reset(new CBubbleText(wd));
    EXPECT_EQ(bubble->Load(), RESULT_FAIL) << missing;
    EXPECT_EQ(std::u16string(wd->errorText), u"Missing file: " + Wide(missing));
    // A failed Load does not clean up by itself in this use: the caller unloads, and that must
    // also work on a half-built bubble.
    EXPECT_EQ(bubble->Unload(), RESULT_OK);
    EXPECT_EQ(r->Live(TEST_TEXTURE), texturesBefore) << missing;
  }
}

TEST_F(Bubble, TheFrameGrowsAroundTheTextOnceByOneAndAHalfBorders) {
  LoadWorld();
  AddDefaultTextures();
  bubble.reset(new CBubbleText(wd));
  ASSERT_EQ(bubble->Load(), RESULT_OK);
  // The border is 32, so 1.5 borders are 48: 200 + 48 = 248 and 40 + 48 = 88.
  bubble->Layout(200.0f, 40.0f, true, 0);
  EXPECT_FLOAT_EQ(bubble->GetFrame()->GetWidth(), 248.0f);
  EXPECT_FLOAT_EQ(bubble->GetFrame()->GetHeight(), 88.0f);
  // The second Layout starts from the new text and not from the grown frame. 0 + 48 = 48 is below
  // the minimum, so 50 is used.
  bubble->Layout(0.0f, 0.0f, true, 0);
  EXPECT_FLOAT_EQ(bubble->GetFrame()->GetWidth(), 50.0f) << "an empty text: the minimum size";
  EXPECT_FLOAT_EQ(bubble->GetFrame()->GetHeight(), 50.0f);
}

TEST_F(Bubble, TheArrowHangsFromTheLowerEdgeOnEitherSideOfTheCentreLine) {
  LoadWorld();
  AddDefaultTextures();
  bubble.reset(new CBubbleText(wd));
  ASSERT_EQ(bubble->Load(), RESULT_OK);
  // 248 x 88: the frame spans -124..124 and -44..44.
  bubble->Layout(200.0f, 40.0f, true, 0);
  // The corners go upper left, upper right, lower left, lower right, as the strip needs. The arrow
  // starts at the frame's lower edge, 44, and its height of 50 ends it at 94.
  const Corner left[4] = {{-50, 44, 0, 0}, {0, 44, 1, 0}, {-50, 94, 0, 1}, {0, 94, 1, 1}};
  for (UINT i = 0; i < 4; ++i) {
    const Corner c = ArrowVertex(i);
    EXPECT_FLOAT_EQ(c.x, left[i].x) << i;
    EXPECT_FLOAT_EQ(c.y, left[i].y) << i;
    EXPECT_FLOAT_EQ(c.u, left[i].u) << i;
    EXPECT_FLOAT_EQ(c.v, left[i].v) << i;
  }
  bubble->Layout(200.0f, 40.0f, false, 0);
  // The positions keep their left-to-right order and only u is reversed, so the picture is
  // mirrored without changing the order of the strip.
  const Corner right[4] = {{0, 44, 1, 0}, {50, 44, 0, 0}, {0, 94, 1, 1}, {50, 94, 0, 1}};
  for (UINT i = 0; i < 4; ++i) {
    const Corner c = ArrowVertex(i);
    EXPECT_FLOAT_EQ(c.x, right[i].x) << i;
    EXPECT_FLOAT_EQ(c.y, right[i].y) << i;
    EXPECT_FLOAT_EQ(c.u, right[i].u) << i << ": mirrored";
    EXPECT_FLOAT_EQ(c.v, right[i].v) << i;
  }
  EXPECT_EQ(Probe(bubble.get()).GetArrow()->GetVertexColor(0), 0xFFFFFFFFu);
}

TEST_F(Bubble, SetPositionPlacesBothFromTheWholeHalvesOfTheScreen) {
  // The odd size shows the rounding: the halves are 511 and 383, not 511.5 and 383.5. The fraction
  // of the given position is kept, while its z of 7 is dropped.
  LoadWorld(std::string(), 1023, 767);
  AddDefaultTextures();
  bubble.reset(new CBubbleText(wd));
  ASSERT_EQ(bubble->Load(), RESULT_OK);
  const Vector3 p = {-100.0f, 20.5f, 7.0f};
  bubble->SetPosition(&p);
  const Matrix4* m = bubble->GetFrame()->GetMatrix();
  EXPECT_FLOAT_EQ(m->m[12], 511.0f - 100.0f);
  EXPECT_FLOAT_EQ(m->m[13], 383.0f + 20.5f);
  EXPECT_FLOAT_EQ(m->m[14], 0.0f);
  EXPECT_FLOAT_EQ(m->m[0], 1.0f);
  // The pointers themselves are compared: there is one matrix, so moving the frame moves the arrow
  // with it.
  EXPECT_EQ(Probe(bubble.get()).GetArrow()->GetMatrix(), m) << "the arrow shares the frame's matrix";
}

TEST_F(Bubble, RenderDrawsTheArrowThenTheFrameAtTheAlpha) {
  LoadWorld();
  AddDefaultTextures();
  bubble.reset(new CBubbleText(wd));
  ASSERT_EQ(bubble->Load(), RESULT_OK);
  bubble->Layout(10.0f, 10.0f, true, 0);
  r->ClearCalls();
  bubble->Render(128);
  std::vector<std::string> renders;
  for (const std::string& c : r->Calls()) {
    // Matches at the start of the string only, and the space keeps out other calls whose names
    // merely begin with Render.
    if (c.rfind("Render ", 0) == 0) renders.push_back(c);
  }
  // The arrow is drawn as 1 group and the frame as 9. The arrow comes first, so the frame lies
  // over it where they meet.
  EXPECT_EQ(renders, (std::vector<std::string>{"Render 1", "Render 9"}));
  // The alpha is the top byte of the 32-bit colour, hence the shift by 24.
  EXPECT_EQ(Probe(bubble.get()).GetArrow()->GetColor() >> 24, 128u);
  EXPECT_EQ(bubble->GetFrame()->GetColor() >> 24, 128u);
}

}  // namespace
