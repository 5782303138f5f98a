// The dialog box's mesh of 44 quads: each frame's size and the cell of its texture.
#include "C3DObject.h"
#include "DialogFixture.h"

namespace {

// The sizes and textures are set up before MakeDialog, because the dialog builds its mesh from the
// settings when it loads. The first test reads the vertices back frame by frame; the second loads
// the dialog again with settings that name no platform logo.
class DialogMesh : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // The widths differ from one kind of button to the next, so a frame built with another kind's
    // size fails its check: 60, 20 and 90 give half sizes of 30, 10 and 45.
    UseSettings(
        "[MENU_DIALOG]\nNORMAL_BUTTON_WIDTH = 60\nSMALL_BUTTON_WIDTH = 20\nBIG_BUTTON_WIDTH = 90\n"
        "COLLECTION_BUTTON_SIZE_WIDTH = 128\nCOLLECTION_BUTTON_SIZE_HEIGHT = 64\n"
        "EXTENDED_EDITION_BUTTON_SIZE_WIDTH = 3\nEXTENDED_EDITION_BUTTON_SIZE_HEIGHT = 2\n"
        "[LOGOS_CREDITS]\nCREDITS_BUTTON_SIZE = 100\n"
        "[MORE_GAMES]\nPLATFORM_TEXTURE_FILE_NAME_WIN32 = logo_platform.80x40.png\n");
    // The logo's size comes from its file name, not from the picture: 80x40 gives the half sizes
    // 40 and 20 of frame 43.
    Blocks::AddTexture(u"logo_platform.80x40.png", 4);
    MakeDialog();
  }
};

TEST_F(DialogMesh, EachFrameIsItsSizeAndItsCell) {
  struct Case {
    UINT frame;
    float a, b;            // half sizes
    float u0, v0, u1, v1;  // texture rectangle
  };
  const float q = 0.25f;
  // Frames 5 and 21 each start a grid of 4 by 4 cells counted row by row. Frame 12 is cell 7, so
  // column 3 and row 1, which gives u from 0.75 and v from 0.25.
  const Case cases[] = {
      {0, 30, 30, 0, 0, 1, 1},
      {1, 30, 30, 0, 0, 0.5f, 0.5f},
      {4, 30, 30, 0.5f, 0.5f, 1, 1},
      {5, 30, 30, 0, 0, q, q},
      {12, 30, 30, 3 * q, q, 1, 2 * q},
      {20, 30, 30, 3 * q, 3 * q, 1, 1},
      {21, 45, 45, 0, 0, q, q},
      {29, 45, 45, 0, 2 * q, q, 3 * q},
      {36, 45, 45, 3 * q, 3 * q, 1, 1},
      {37, 10, 10, 2 * q, 2 * q, 3 * q, 3 * q},
      {38, 10, 10, 3 * q, 2 * q, 1, 3 * q},
      {39, 10, 10, 3 * q, 3 * q, 1, 1},
      {40, 64, 32, 0, 0, 1, 1},
      {41, 1.5f, 1, 0, 0, 1, 1},
      {42, 50, 50, 0, 0, 1, 1},
      {43, 40, 20, 0, 0, 1, 1},
  };
  C3DObject* mesh = dialog->GetItemsMesh();
  ASSERT_NE(mesh, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    Vector3 first, last;
    Vector2 t0, t1, t3;
    // A frame owns four vertices in a row, so frame 12 has 48 to 51. The first and last are
    // opposite corners, which fix both the size and the centre.
    mesh->GetPosition(&first, 4 * c.frame);
    mesh->GetPosition(&last, 4 * c.frame + 3);
    mesh->GetTexCoord(&t0, 4 * c.frame);
    mesh->GetTexCoord(&t1, 4 * c.frame + 1);
    mesh->GetTexCoord(&t3, 4 * c.frame + 3);
    EXPECT_FLOAT_EQ(first.x, -c.a);
    EXPECT_FLOAT_EQ(first.y, -c.b);
    EXPECT_FLOAT_EQ(first.z, 0.0f);
    EXPECT_FLOAT_EQ(last.x, c.a);
    EXPECT_FLOAT_EQ(last.y, c.b);
    EXPECT_FLOAT_EQ(t0.x, c.u0);
    EXPECT_FLOAT_EQ(t0.y, c.v0);
    EXPECT_FLOAT_EQ(t1.x, c.u1);
    EXPECT_FLOAT_EQ(t1.y, c.v0);
    EXPECT_FLOAT_EQ(t3.x, c.u1);
    EXPECT_FLOAT_EQ(t3.y, c.v1);
    EXPECT_EQ(mesh->GetVertexColor(4 * c.frame + 2), 0xFFFFFFFFu);
  }
}

TEST_F(DialogMesh, APlatformLogoWithoutASizeIsAnEmptyQuad) {
  dialog->Unload();
  UseSettings("[MENU_DIALOG]\n");
  ASSERT_EQ(dialog->Load(), RESULT_OK);
  EXPECT_FLOAT_EQ(dialog->GetLayout().platform[0], 0.0f);
  EXPECT_FLOAT_EQ(dialog->GetLayout().platform[1], 0.0f);
  Vector3 corner;
  // Vertex 175 is the last of the 44 quads.
  dialog->GetItemsMesh()->GetPosition(&corner, 4 * 43 + 3);
  EXPECT_FLOAT_EQ(corner.x, 0.0f);
  EXPECT_FLOAT_EQ(corner.y, 0.0f);
  // The default badge is one unit across.
  dialog->GetItemsMesh()->GetPosition(&corner, 4 * 41 + 3);
  EXPECT_FLOAT_EQ(corner.x, 0.5f);
  EXPECT_FLOAT_EQ(corner.y, 0.5f);
}

}  // namespace
