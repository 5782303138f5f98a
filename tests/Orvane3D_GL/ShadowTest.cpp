// Stencil shadows: a caster's volume counted into the stencil buffer darkens what lies inside it
// by the shadow colour's alpha, and leaves the rest of the frame alone.
#include <gtest/gtest.h>

#include "C3DStencilShadowGL.h"
#include "GlWorld.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "WorldData.h"

namespace {

// A shadow whose first caster's volume is given by the test in place of one built from a mesh.
class GivenVolumeShadow : public C3DStencilShadowGL {
 public:
  using C3DStencilShadowGL::C3DStencilShadowGL;
  // A closed box from (x0, y0, z0) to (x1, y1, z1), twelve triangles wound outwards as seen from
  // outside (clockwise on the screen for a face turned to the camera).
  void SetBox(float x0, float y0, float z0, float x1, float y1, float z1) {
    ShadowCaster& c = m_pCasters[0];
    ENGINE_FREE(c.sideVertices);
    c.sideVertices = static_cast<Vector3*>(ENGINE_CALLOC(36, sizeof(Vector3)));
    c.vertexCapacity = 36;
    const Vector3 p[8] = {{x0, y0, z0}, {x1, y0, z0}, {x0, y1, z0}, {x1, y1, z0},
                          {x0, y0, z1}, {x1, y0, z1}, {x0, y1, z1}, {x1, y1, z1}};
    const int faces[6][4] = {{2, 3, 0, 1}, {7, 6, 5, 4}, {6, 2, 4, 0}, {3, 7, 1, 5}, {6, 7, 2, 3}, {0, 1, 4, 5}};
    UINT n = 0;
    for (const auto& f : faces) {
      const int tri[6] = {f[0], f[1], f[2], f[2], f[1], f[3]};
      for (int k : tri) c.sideVertices[n++] = p[k];
    }
    c.sideVertexCount = n;
  }
};

}  // namespace

TEST(GlShadow, TheVolumeDarkensWhatLiesInsideIt) {
  GlWorld w;
  ASSERT_EQ(w.loadResult, RESULT_OK);
  // A white wall across the view at z = 200, written into the depth buffer.
  C3DObject* wall = w.renderer->CreateObject(0x2, 0x18400);
  ASSERT_NE(wall, nullptr);
  ASSERT_EQ(wall->Create(1, 4, 4), RESULT_OK);
  wall->Lock();
  const float corners[4][2] = {{-400, 400}, {400, 400}, {-400, -400}, {400, -400}};
  for (UINT i = 0; i < 4; ++i) wall->SetVertex(i, corners[i][0], corners[i][1], 200, 0xFFFFFFFF, 0, 0, 0, 0, -1, 0);
  wall->FillIndices();
  wall->SetGroup(0, 0, 4, 0, 4, 2, PRIMITIVE_TRIANGLE_STRIP, 0, -1);
  wall->Unlock(1);

  GivenVolumeShadow shadow(w.data);
  ASSERT_EQ(shadow.Init(1, 0x80000000), RESULT_OK);
  // The box reaches through the wall over the right half of the view.
  shadow.SetBox(0, -300, 100, 300, 300, 300);

  ASSERT_EQ(w.renderer->BeginScene(), RESULT_OK);
  w.ClearTo(0xFF000000);
  wall->Render();
  EXPECT_EQ(w.Pixel(100, 48) & 0xFFFFFF, 0xFFFFFFu);
  shadow.Render(0);
  EXPECT_TRUE(Near(w.Pixel(100, 48) & 0xFFFFFF, 0x808080u)) << Hex(w.Pixel(100, 48)) << " keeps A / 255";
  EXPECT_EQ(w.Pixel(20, 48) & 0xFFFFFF, 0xFFFFFFu) << "outside the volume";
  GLint depth = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
  EXPECT_EQ(depth, 1);
  EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  GLboolean mask[4];
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  EXPECT_TRUE(mask[0] && mask[3]);

  // A volume wholly in front of the wall leaves no shadow: its faces count up and down again.
  shadow.SetBox(0, -300, 50, 300, 300, 150);
  w.ClearTo(0xFF000000);
  wall->Render();
  shadow.Render(0);
  EXPECT_EQ(w.Pixel(100, 48) & 0xFFFFFF, 0xFFFFFFu);

  // An opaque shadow colour leaves the frame as it is; an empty caster draws nothing.
  GivenVolumeShadow empty(w.data);
  ASSERT_EQ(empty.Init(1, 0x00000000), RESULT_OK);
  empty.Render(0);
  empty.Render(5);
  EXPECT_EQ(w.Pixel(100, 48) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  shadow.Free();
  empty.Free();
  w.renderer->DeleteObject(wall);
}
