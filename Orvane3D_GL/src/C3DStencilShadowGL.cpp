/*
 * Draws one caster's shadow in two steps: the volume's triangles change only the stencil count,
 * then a black quad over the virtual screen darkens the pixels whose count is not zero. The counts
 * come from depth tests, so the scene must already be in the depth buffer when Render is called.
 */
#include "C3DStencilShadowGL.h"

#include "C3DEngine.h"
#include "C3DView.h"
#include "GLRendererState.h"
#include "WorldAccess.h"
#include "WorldData.h"
#include "wgl/OpenGL.h"

namespace {

void Triangles(const Vector3* points, UINT count) {
  if (!points || count < 3) return;
  glBegin(GL_TRIANGLES);
  for (UINT k = 0; k + 2 < count; k += 3)
    for (UINT c = 0; c < 3; ++c) glVertex3f(points[k + c].x, points[k + c].y, points[k + c].z);
  glEnd();
}

void Volume(const ShadowCaster* caster) {
  Triangles(caster->sideVertices, caster->sideVertexCount);
  if (caster->capVertexCount) Triangles(caster->capVertices, caster->capVertexCount);
}

}  // namespace

C3DStencilShadowGL::C3DStencilShadowGL(WorldData* worldData) : C3DStencilShadow(worldData) {}

void C3DStencilShadowGL::Render(UINT index) {
  const ShadowCaster* caster = GetCaster(index);
  if (!caster || caster->sideVertexCount == 0) return;
  C3DEngine* engine = WorldEngine(m_pWorldData);
  C3DView* view = engine ? engine->GetView() : nullptr;
  GLOutsideCache outside(m_pWorldData);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glDisable(GL_COLOR_MATERIAL);
  glDisable(GL_TEXTURE_2D);
  if (view) view->ApplyView();
  // The volumes are drawn in the scene coordinates current now.
  GLStateCache& gl = GLCache(m_pWorldData);
  gl.MatrixMode(GL_MODELVIEW);
  glPushMatrix();

  glCullFace(GL_FRONT);
  glEnable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  // With depth writes off, both counting passes are tested against the same scene depths.
  glDepthMask(GL_FALSE);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_STENCIL_TEST);
  // The count restarts for each caster, so where the shadows of two casters overlap the frame is
  // darkened twice.
  glClear(GL_STENCIL_BUFFER_BIT);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glStencilFunc(GL_ALWAYS, 1, 0xFFFFFFFFu);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(0.0f, 0.0f, 0.0f, 0.0f);

  // Front faces are culled, so this pass draws the triangles that are clockwise on screen and the
  // next, with the winding flipped, the counterclockwise ones. Increments go first because GL_DECR
  // stops at 0. A surface between an incrementing and a decrementing face gets 1; one behind both
  // gets 1 - 1 = 0.
  glFrontFace(GL_CCW);
  glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
  Volume(caster);
  glFrontFace(GL_CW);
  glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
  Volume(caster);

  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glStencilFunc(GL_NOTEQUAL, 0, 0xFFFFFFFFu);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glFrontFace(GL_CCW);
  if (view) view->ApplyProjection();
  gl.MatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // Blending black leaves A / 255 of the frame's colour, A being the top byte of m_shadowColor:
  // for 0x40 the quad's alpha is 1 - 64 / 255, about 0.75, and a quarter of the colour remains.
  glColor4f(0.0f, 0.0f, 0.0f, 1.0f - float(m_shadowColor >> 24) / 255.0f);
  GLint w = m_pWorldData->virtualWidth;
  GLint h = m_pWorldData->virtualHeight;
  glBegin(GL_QUADS);
  glVertex2i(0, 0);
  glVertex2i(w, 0);
  glVertex2i(w, h);
  glVertex2i(0, h);
  glEnd();
  glPopMatrix();

  glEnable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_BLEND);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);

  if (m_showConstruct) {
    if (view) view->ApplyView();
    gl.MatrixMode(GL_MODELVIEW);
    glDisable(GL_LIGHT0);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    Volume(caster);
    // Left at GL_LINE, later polygons would be drawn as outlines too.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  }
  glPopMatrix();
}
