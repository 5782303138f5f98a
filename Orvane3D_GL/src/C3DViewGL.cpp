/*
 * Projections go through the state cache, which skips a matrix the context already holds, while
 * viewport and scissor calls go straight to GL.
 */
#include "C3DViewGL.h"

#include "GLRendererState.h"
#include "OrvaneResult.h"
#include "WorldData.h"
#include "wgl/OpenGL.h"

C3DViewGL::C3DViewGL(WorldData* worldData) : C3DView(worldData) {}

void C3DViewGL::ApplyView() { GLCache(m_pWorldData).LoadProjection(m_pWorldData->sceneProjection); }

void C3DViewGL::ApplyProjection() { GLCache(m_pWorldData).LoadProjection(m_pWorldData->screenProjection); }

HRESULT C3DViewGL::ApplyGamma() { return RESULT_OK; }

HRESULT C3DViewGL::SetViewport(DWORD x, DWORD y, DWORD width, DWORD height) {
  glViewport(GLint(x), GLint(y), GLsizei(width), GLsizei(height));
  return RESULT_OK;
}

HRESULT C3DViewGL::DisableScissor() {
  glDisable(GL_SCISSOR_TEST);
  return RESULT_OK;
}

// Turns the top-based box into GL's bottom-based one: on a display 600 high, y 100 with height 200
// gives a bottom of 300.
HRESULT C3DViewGL::SetScissor(DWORD x, DWORD y, DWORD width, DWORD height) {
  // GL counts rows from the bottom of the display.
  GLint bottom = GLint(m_pWorldData->virtualHeight) - GLint(y) - GLint(height);
  glScissor(GLint(x), bottom, GLsizei(width), GLsizei(height));
  glEnable(GL_SCISSOR_TEST);
  return RESULT_OK;
}
