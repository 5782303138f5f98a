/*
 * Opens a popup window, registers the OpenGL module for 3D in the world's data, then runs the
 * platform check and loads the world on that window, keeping the renderer it yields. The result of
 * the check and the load stays in loadResult, which a test has to look at before it uses the
 * renderer. Pixels read back are repacked as ARGB, so they compare directly with the colours given
 * to clears and quads. The quad makers share one builder and differ in winding.
 */
#include "GlWorld.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ModuleRegistry.h"
#include "OrvaneResult.h"
#include "UnwrittenPixel.h"
#include "WorldData.h"
#include "win32/Win32.h"

namespace {

const char16_t* kClassName = u"OrvaneGlTest";

LRESULT TestProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

GlTestWindow::GlTestWindow(int width, int height) {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = TestProc;
  wc.lpszClassName = kClassName;
  // A second window of the same test finds the class there.
  RegisterClassExW(&wc);
  window_ = CreateWindowExW(0, kClassName, u"gl test", WS_POPUP, 0, 0, width, height, nullptr, nullptr, nullptr,
                            nullptr);
}

GlTestWindow::~GlTestWindow() {
  // The window goes first: Windows refuses to unregister a class while a window of it still
  // exists.
  if (window_) DestroyWindow(window_);
  UnregisterClassW(kClassName, nullptr);
}

GlWorld::GlWorld(WORD w, WORD h, CParameters* settings)
    : world(new CWorld()), data(world->GetWorldData()), window(w, h), width(w), height(h) {
  data->engineSettings = settings;
  ModuleRegistration* r = RegisterModule(MODULE_3D, data);
  if (r) {
    r->descriptor = &g_RendererDescriptors[4];
    r->create = &C3DEngineGL::CreateModuleInstance;
    r->destroy = &DestroyModuleInstance;
  }
  loadResult = ValidPlatform(4, 0, 0, 0, data);
  if (loadResult >= 0)
    loadResult = world->Load(window.handle(), w, h, 32, 0, 0, 0, 1, u"", 0xFFFF, 0xFFFF);
  if (loadResult >= 0) renderer = static_cast<C3DEngineGL*>(world->Get3DEngine());
  if (renderer) {
    // ClearTo overwrites the world's clear colour, so the loaded one is saved and put back; the
    // frame buffer keeps the marker colour.
    const DWORD clearColor = data->clearColor;
    ClearTo(kUnwrittenPixel);
    data->clearColor = clearColor;
  }
}

GlWorld::~GlWorld() {
  // The body runs before the members are destroyed, so the world unloads while its window is still
  // open.
  world->Unload();
  delete world;
}

DWORD GlWorld::Pixel(int x, int y) const {
  unsigned char rgba[4] = {};
  // OpenGL counts rows from the bottom: with a height of 96, y = 0 reads row 95.
  glReadPixels(x, int(height) - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return (DWORD(rgba[3]) << 24) | (DWORD(rgba[0]) << 16) | (DWORD(rgba[1]) << 8) | rgba[2];
}

void GlWorld::ClearTo(DWORD argb) {
  data->clearColor = argb;
  renderer->ClearAll();
}

namespace {

C3DObject* MakeQuad(C3DEngine* engine, DWORD kindFlags, DWORD renderOptions, const QuadCorners& at, DWORD color,
                    INT cull, bool reversed) {
  C3DObject* quad = engine->CreateObject(kindFlags, renderOptions);
  if (!quad) return nullptr;
  // A failed Create still returns the mesh, unlocked and without a group, so a non-null result
  // alone does not prove a finished quad.
  if (quad->Create(1, 4, 4) < 0) return quad;
  quad->Lock();
  // Strip order top left, top right, bottom left, bottom right: the first triangle runs clockwise
  // on the screen. Reversed, the two top corners change places.
  struct Corner {
    float x, y, u, v;
  };
  Corner corners[4] = {{at.left, at.top, 0, 0}, {at.right, at.top, 1, 0}, {at.left, at.bottom, 0, 1},
                       {at.right, at.bottom, 1, 1}};
  if (reversed) {
    // Both pairs are swapped with their u and v, so the picture stays the same and only the
    // winding turns.
    Corner c = corners[0];
    corners[0] = corners[1];
    corners[1] = c;
    c = corners[2];
    corners[2] = corners[3];
    corners[3] = c;
  }
  for (UINT i = 0; i < 4; ++i)
    quad->SetVertex(i, corners[i].x, corners[i].y, 0.0f, color, corners[i].u, corners[i].v, 0, 0, -1, 0);
  quad->FillIndexRange(0, 4);
  quad->SetGroup(0, 0, 4, 0, 4, 2, PRIMITIVE_TRIANGLE_STRIP, cull, -1);
  quad->Unlock(1);
  return quad;
}

}  // namespace

C3DObject* MakeScreenQuad(C3DEngine* engine, DWORD kindFlags, DWORD renderOptions, const QuadCorners& at,
                          DWORD color, INT cull) {
  return MakeQuad(engine, kindFlags, renderOptions, at, color, cull, false);
}

C3DObject* MakeReversedScreenQuad(C3DEngine* engine, DWORD renderOptions, const QuadCorners& at, DWORD color,
                                  INT cull) {
  return MakeQuad(engine, 0x8010, renderOptions, at, color, cull, true);
}

std::vector<BYTE> SolidImage(int width, int height, std::vector<BYTE> pixel) {
  std::vector<BYTE> image;
  image.reserve(size_t(width) * height * pixel.size());
  for (int i = 0; i < width * height; ++i) image.insert(image.end(), pixel.begin(), pixel.end());
  return image;
}

bool Near(DWORD a, DWORD b, int tolerance) {
  // Channels are compared one by one, so no borrow runs between them: 0x80007F and 0x7F0080 differ
  // by one in two channels and pass with tolerance 2.
  for (int shift = 0; shift < 32; shift += 8) {
    int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
    if (d < -tolerance || d > tolerance) return false;
  }
  return true;
}

std::string Hex(DWORD color) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", color);
  return text;
}
