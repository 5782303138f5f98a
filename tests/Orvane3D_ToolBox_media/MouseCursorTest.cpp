/*
 * Checks the mesh that draws the mouse pointer image and the window corner: its geometry,
 * textures, placement, draw calls and release. The fixture loads a world with a small pack, Make
 * builds the cursor from its flags, and the tests then read the mesh or the calls recorded by the
 * test renderer. Both quads share one mesh and one matrix, so much of the checking is about the
 * pointer's movement not carrying the corner along.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "C3DEngine.h"
#include "CMouseCursor.h"
#include "MediaFixture.h"

namespace {

const HRESULT kFail = HRESULT(0x80000001);
// The flags as the game passes them to Create, written out here so that a wrong constant in the
// cursor's own header cannot pass unseen.
constexpr DWORD kPointerImage = 1;
constexpr DWORD kWindowCorner = 2;

// The corner's quad, which starts at vertex 4, is drawn first and the pointer last, so the pointer
// lies over the corner where they meet.
const std::vector<std::string> kBothDrawn = {"DrawPrimitives 1 4 2 0 1", "DrawPrimitives 0 0 2 0 1"};
const std::vector<std::string> kPointerDrawn = {"DrawPrimitives 0 0 2 0 1"};

class CursorTest : public MediaTest {
 protected:
  // The pack bytes are not real images; the test renderer makes a texture as wide as its entry has
  // bytes, which lets a test tell the two apart.
  void LoadWith(BYTE fullscreen = 0, const std::string& settings = "",
                std::vector<PackEntry> pack = {{"mouse.png", {1, 2, 3}}, {"corner.png", {4, 5}}}) {
    MediaOptions o;
    o.fullscreen = fullscreen;
    o.gameSettings = settings;
    o.pack = pack;
    LoadWorld(o);
  }

  // The cursor goes before the world whose renderer made its mesh. The pointer is set to null so
  // that a test may call this by hand and the framework can run it again afterwards.
  void TearDown() override {
    if (cursor) {
      cursor->Unload();
      delete cursor;
    }
    cursor = nullptr;
    MediaTest::TearDown();
  }

  HRESULT Make(DWORD flags) {
    cursor = new CMouseCursor(wd);
    return cursor->Create(flags);
  }

  Vector3 Position(UINT i) {
    Vector3 v{};
    cursor->GetMesh()->GetPosition(&v, i);
    return v;
  }
  Vector2 TexCoord(UINT i) {
    Vector2 v{};
    cursor->GetMesh()->GetTexCoord(&v, i);
    return v;
  }
  std::vector<std::string> RenderedCalls() {
    // Drops what loading and earlier frames recorded, so the list holds the calls of this one
    // Render.
    Renderer()->ClearCalls();
    cursor->Render();
    return Renderer()->Calls();
  }

  CMouseCursor* cursor = nullptr;
};

TEST_F(CursorTest, BothQuadsAreTwoTriangleStripsOfOneScreenMesh) {
  LoadWith();
  ASSERT_EQ(Make(kPointerImage | kWindowCorner), 0);
  C3DObject* mesh = cursor->GetMesh();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetKindFlags(), 0x8010u);
  EXPECT_EQ(mesh->GetRenderOptions(), 0xC29u);
  ASSERT_EQ(mesh->GetGroupCount(), 2u);
  EXPECT_EQ(mesh->GetVertexCount(), 8u);
  for (UINT g = 0; g < 2; ++g) {
    SCOPED_TRACE(g);
    GroupRecord r = {};
    mesh->GetGroupRecord(g, &r);
    EXPECT_EQ(r.firstVertex, INT(4 * g));
    EXPECT_EQ(r.vertexCount, 4);
    EXPECT_EQ(r.firstIndex, INT(4 * g));
    EXPECT_EQ(r.indexCount, 4);
    EXPECT_EQ(r.primitiveType, 0) << "a strip, not a fan";
    EXPECT_EQ(r.primitiveCount, 2);
    // Indices count from the group's first vertex: the second quad also has 0 to 3, not 4 to 7.
    for (UINT i = 0; i < 4; ++i) EXPECT_EQ(mesh->GetIndex(4 * g + i), INT(i));
  }
}

TEST_F(CursorTest, TheQuadsTakeTheirSizesAndPlaces) {
  struct Case {
    const char* settings;
    float w, h, cw, ch;
  };
  const Case cases[] = {
      {"", 16, 32, 16, 16},
      {"[EXTRA_PLATFORM]\nMOUSE_CURSOR_SIZE_WIDTH = 24\nMOUSE_CURSOR_SIZE_HEIGHT = 40\n"
       "WINDOW_CORNER_SIZE_WIDTH = 30\nWINDOW_CORNER_SIZE_HEIGHT = 20\n",
       24, 40, 30, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    // Each case needs a fresh world because the settings are given when it loads; on the first
    // pass there is nothing to release yet.
    TearDown();
    LoadWith(0, c.settings);
    ASSERT_EQ(Make(kPointerImage | kWindowCorner), 0);
    // The corner ends exactly at the window's lower right: with the default 16 by 16 it starts at
    // 1008, 752, and with 30 by 20 at 994, 748.
    const float x0 = 1024 - c.cw, y0 = 768 - c.ch;
    const Vector3 expected[8] = {{0, 0, 0},   {c.w, 0, 0},       {0, c.h, 0},  {c.w, c.h, 0},
                                 {x0, y0, 0}, {x0 + c.cw, y0, 0}, {x0, 768, 0}, {1024, 768, 0}};
    const Vector2 uv[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (UINT i = 0; i < 8; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(Position(i).x, expected[i].x);
      EXPECT_EQ(Position(i).y, expected[i].y);
      EXPECT_EQ(Position(i).z, 0.0f);
      EXPECT_EQ(TexCoord(i).x, uv[i % 4].x);
      EXPECT_EQ(TexCoord(i).y, uv[i % 4].y);
      EXPECT_EQ(cursor->GetMesh()->GetVertexColor(i), 0xFFFFFFFFu);
    }
  }
}

TEST_F(CursorTest, EachQuadShowsItsOwnPackTexture) {
  LoadWith();
  ASSERT_EQ(Make(kPointerImage | kWindowCorner), 0);
  C3DTexture* pointer = cursor->GetMesh()->GetStageTexture(0, 0);
  C3DTexture* corner = cursor->GetMesh()->GetStageTexture(1, 0);
  ASSERT_NE(pointer, nullptr);
  ASSERT_NE(corner, nullptr);
  EXPECT_EQ(pointer->GetWidth(), 3) << "the three bytes of mouse.png";
  EXPECT_EQ(corner->GetWidth(), 2);
  EXPECT_EQ(pointer->GetFormat(), 82u);
}

TEST_F(CursorTest, AMissingTextureFailsCreateWithItsName) {
  // The pack has no arrow.png, so the name from the settings must turn up in the error text.
  LoadWith(0, "[EXTRA_PLATFORM]\nMOUSE_CURSOR_TEXTURE_FILE_NAME = arrow.png\n");
  EXPECT_EQ(Make(kPointerImage), kFail);
  EXPECT_EQ(std::u16string(wd->errorText), u"Missing file: arrow.png");
}

TEST_F(CursorTest, ThePointerImageHangsFromThePointer) {
  LoadWith();
  ASSERT_EQ(Make(kPointerImage | kWindowCorner), 0);
  // Set after Create, so the place has to be read when the cursor is rendered.
  wd->pointerPosition[0] = 300.0f;
  wd->pointerPosition[1] = 200.0f;
  EXPECT_EQ(RenderedCalls(), kBothDrawn);
  const Matrix4* m = cursor->GetMesh()->GetMatrix();
  EXPECT_EQ((*m)[12], 300.0f);
  EXPECT_EQ((*m)[13], 200.0f);
  EXPECT_EQ((*m)[14], 0.0f);
  EXPECT_EQ((*m)[0], 1.0f);
  EXPECT_EQ((*m)[5], 1.0f);
}

TEST_F(CursorTest, TheCornerStaysWhereCreatePutIt) {
  LoadWith();
  ASSERT_EQ(Make(kWindowCorner), 0);
  // Plants a leftover translation, as a pointer drawn earlier would leave in the shared matrix;
  // Render has to clear it before drawing the corner.
  Vector3 moved{50.0f, 60.0f, 0.0f};
  cursor->GetMesh()->UseOwnMatrix();
  cursor->GetMesh()->SetTranslation(&moved);
  EXPECT_EQ(RenderedCalls(), std::vector<std::string>{"DrawPrimitives 1 4 2 0 1"});
  const Matrix4* m = cursor->GetMesh()->GetMatrix();
  EXPECT_EQ((*m)[12], 0.0f);
  EXPECT_EQ((*m)[13], 0.0f);
}

TEST_F(CursorTest, InFullScreenOnlyThePointerIsDrawn) {
  LoadWith(1);
  ASSERT_EQ(Make(kPointerImage | kWindowCorner), 0);
  EXPECT_EQ(RenderedCalls(), kPointerDrawn);
}

TEST_F(CursorTest, TheManagedWorldDrawsItsCursor) {
  LoadWith();
  // Kept out of the fixture's cursor member, because the world deletes this one and TearDown would
  // delete it a second time.
  CMouseCursor* own = new CMouseCursor(wd);
  ASSERT_EQ(own->Create(kPointerImage), 0);
  world->GiveMouseCursor(own);
  Renderer()->ClearCalls();
  world->Render();
  EXPECT_EQ(Renderer()->Calls(), kPointerDrawn);
}

TEST_F(CursorTest, UnloadGivesTheMeshBack) {
  LoadWith();
  // Counted after the world has loaded, so objects that already live do not disturb the
  // comparison.
  const int before = Renderer()->Live(TEST_OBJECT);
  ASSERT_EQ(Make(kPointerImage), 0);
  EXPECT_EQ(Renderer()->Live(TEST_OBJECT), before + 1);
  EXPECT_EQ(cursor->Unload(), 0);
  EXPECT_EQ(cursor->GetMesh(), nullptr);
  EXPECT_EQ(Renderer()->Live(TEST_OBJECT), before);
  EXPECT_TRUE(RenderedCalls().empty());
}

}  // namespace
