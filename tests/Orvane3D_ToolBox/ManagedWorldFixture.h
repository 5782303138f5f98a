// A managed world for the tests: it records its pointer operations, and can be loaded with the
// test renderer as its renderer module (no window needed).
#pragma once

#include <string>
#include <vector>

#include "CManagedWorld.h"
#include "ModuleRegistry.h"
#include "OrvaneResult.h"
#include "TestRenderer.h"
#include "win32/Win32.h"

struct PointerCall {
  std::string kind;
  float x;
  float y;
  DWORD id;
};

class RecordingWorld : public CManagedWorld {
 public:
  HRESULT SetLaunchOptions(DWORD) override { return RESULT_OK; }
  HRESULT LoadOptions(const WCHAR*, const WCHAR*, DWORD, DWORD) override { return RESULT_FAIL; }
  HRESULT SaveOptions() override { return RESULT_FAIL; }
  HRESULT OnPointerDown(float x, float y, DWORD id) override { return Note("down", x, y, id); }
  HRESULT OnPointerMove(float x, float y, DWORD id) override { return Note("move", x, y, id); }
  HRESULT OnPointerCancel() override { return Note("cancel", 0, 0, 0); }
  HRESULT OnPointerUp(float x, float y, DWORD id) override { return Note("up", x, y, id); }
  HRESULT OnTwoPointerMove(float, float, float, float) override { return RESULT_OK; }
  HRESULT OnPointerWheel(float delta) override { return Note("wheel", delta, 0, 0); }

  // Registers the test renderer and loads the world at width x height, upright, in a window or
  // not; 0 or the load's failure.
  HRESULT LoadWithTestRenderer(HWND window, WORD width = 1024, WORD height = 768, BYTE fullscreen = 0,
                               BYTE resizable = 0) {
    TestRenderer::Register(GetWorldData());
    HRESULT r = ValidPlatform(2, 0, 0, 0, GetWorldData());
    if (r < 0) return r;
    return Load(window, width, height, 32, fullscreen, resizable, 0, 1, u"", 0xFFFF, 0xFFFF);
  }
  TestRenderer* Renderer() const { return static_cast<TestRenderer*>(Get3DEngine()); }

  const WCHAR* ClassName() const { return m_windowClassName; }
  const WCHAR* ApplicationName() const { return m_applicationName; }
  const char* NarrowApplicationName() const { return m_narrowApplicationName; }
  DWORD SourceKinds() const { return m_sourceKinds; }

  std::vector<PointerCall> calls;

 private:
  HRESULT Note(const char* kind, float x, float y, DWORD id) {
    calls.push_back(PointerCall{kind, x, y, id});
    return RESULT_FAIL;
  }
};

// Hands a message to the world as the window procedure would; the record as OnMessage left it.
inline WorldMessage SendToWorld(CManagedWorld& world, UINT message, WPARAM wParam, LPARAM lParam,
                                HWND window = nullptr, HRESULT* result = nullptr) {
  WorldMessage m{window, message, wParam, lParam, {0, 0, 0}};
  HRESULT r = world.OnMessage(&m);
  if (result) *result = r;
  return m;
}

// Takes every message waiting without dispatching it; whether a WM_QUIT was among them.
inline bool TakeQuit() {
  bool quit = false;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) quit = true;
  }
  return quit;
}
