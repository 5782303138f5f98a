/*
 * Carries the WGL context calls over to SDL's OpenGL contexts, giving out numbers as handles. A
 * context is created for a device context with a pixel format, made current on one, and its
 * picture shown by SwapBuffers. The shared record remembers which context and device context are
 * current, and which swap interval a context was given. Deleting the current context or destroying
 * its window clears that pair first.
 */
#include <SDL.h>

#include <cstring>
#include <map>

#include "WglContext.h"
#include "WglDeviceContext.h"
#include "win32/Win32Error.h"
#include "win32/Win32Libraries.h"
#include "win32/Win32RefreshPacer.h"

namespace {

struct RenderContexts {
  std::map<uintptr_t, SDL_GLContext> byHandle;
  // The swap interval each context was given, kept by waiting where the driver does not.
  std::map<uintptr_t, Win32RefreshPacer> pacers;
  uintptr_t next = 0x60010;
  // current and currentDc are set together and cleared together, so either both are null or both
  // name the pair SDL last accepted.
  HGLRC current = nullptr;
  HDC currentDc = nullptr;
};

RenderContexts& R() {
  static RenderContexts* contexts = new RenderContexts;
  return *contexts;
}

SDL_GLContext Find(HGLRC context) {
  auto it = R().byHandle.find(reinterpret_cast<uintptr_t>(context));
  return it == R().byHandle.end() ? nullptr : it->second;
}

bool MakeNoneCurrent() {
  // Cleared before SDL is asked, so the record says "none" even if SDL refuses.
  R().current = nullptr;
  R().currentDc = nullptr;
  // Before the video starts no context can be current, and SDL would refuse the call.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return true;
  return SDL_GL_MakeCurrent(nullptr, nullptr) == 0;
}

BOOL SwapIntervalExt(int interval) {
  if (SDL_GL_SetSwapInterval(interval) != 0) return FALSE;
  // The interval is noted only after SDL accepted it, and for the current context alone. The first
  // call for a context creates its pacer here.
  if (R().current) R().pacers[reinterpret_cast<uintptr_t>(R().current)].SetInterval(interval);
  return TRUE;
}

int GetSwapIntervalExt() { return SDL_GL_GetSwapInterval(); }

const char* ExtensionsString() { return "WGL_EXT_swap_control WGL_ARB_extensions_string WGL_EXT_extensions_string"; }

const char* ExtensionsStringArb(HDC) { return ExtensionsString(); }

}  // namespace

void WglForgetCurrentOn(HWND window) {
  if (R().currentDc && WindowFromDC(R().currentDc) == window) MakeNoneCurrent();
}

HGLRC wglCreateContext(HDC dc) {
  SDL_Window* window = WglSdlWindowOf(dc);
  WglDeviceContext* d = WglFindDeviceContext(dc);
  if (!window || !d) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (!d->pixelFormat) {
    SetLastError(ERROR_INVALID_PIXEL_FORMAT);
    return nullptr;
  }
  // SDL_GL_CreateContext replaces the current context, so the old pair is saved first. It is put
  // back before the result is checked, which covers a failed creation too.
  SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
  SDL_GLContext previous = SDL_GL_GetCurrentContext();
  // The renderer draws with the fixed-function pipeline of OpenGL 1.x.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  // SDL reads these attributes at the moment a context is created, so they must be set before the
  // call below.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GLContext context = SDL_GL_CreateContext(window);
  Win32KeepLoadedLibraries();
  Win32KeepFrameHeap();
  // SDL makes a new context current; WGL does not.
  SDL_GL_MakeCurrent(previous ? previousWindow : nullptr, previous);
  if (!context) {
    SetLastError(ERROR_INVALID_PIXEL_FORMAT);
    return nullptr;
  }
  uintptr_t id = R().next;
  R().next += 0x10;
  R().byHandle[id] = context;
  return reinterpret_cast<HGLRC>(id);
}

BOOL wglMakeCurrent(HDC dc, HGLRC context) {
  // A null context releases the current one whatever dc is; dc is not looked at.
  if (!context) return MakeNoneCurrent() ? TRUE : FALSE;
  SDL_GLContext gl = Find(context);
  SDL_Window* window = WglSdlWindowOf(dc);
  if (!gl || !window) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // When SDL refuses, the recorded pair is left as it was, since it is updated only below.
  if (SDL_GL_MakeCurrent(window, gl) != 0) return FALSE;
  R().current = context;
  R().currentDc = dc;
  return TRUE;
}

BOOL wglDeleteContext(HGLRC context) {
  SDL_GLContext gl = Find(context);
  if (!gl) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Released before deletion, so the recorded pair does not name a context that no longer exists.
  // The pacer entry goes with the handle.
  if (R().current == context) MakeNoneCurrent();
  SDL_GL_DeleteContext(gl);
  R().byHandle.erase(reinterpret_cast<uintptr_t>(context));
  R().pacers.erase(reinterpret_cast<uintptr_t>(context));
  return TRUE;
}

HGLRC wglGetCurrentContext() { return R().current; }

HDC wglGetCurrentDC() { return R().currentDc; }

PROC wglGetProcAddress(const char* name) {
  if (!name) return nullptr;
  if (std::strcmp(name, "wglSwapIntervalEXT") == 0) return reinterpret_cast<PROC>(SwapIntervalExt);
  if (std::strcmp(name, "wglGetSwapIntervalEXT") == 0) return reinterpret_cast<PROC>(GetSwapIntervalExt);
  if (std::strcmp(name, "wglGetExtensionsStringEXT") == 0) return reinterpret_cast<PROC>(ExtensionsString);
  if (std::strcmp(name, "wglGetExtensionsStringARB") == 0) return reinterpret_cast<PROC>(ExtensionsStringArb);
  // The WGL extensions above are answered at any time, but OpenGL functions are looked up only
  // while a context is current.
  if (!R().current) return nullptr;
  return reinterpret_cast<PROC>(SDL_GL_GetProcAddress(name));
}

BOOL SwapBuffers(HDC dc) {
  SDL_Window* window = WglSdlWindowOf(dc);
  if (!window) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Win32RefreshPacer* pacer = nullptr;
  // A pacer belongs to a context, so it is used only when dc is the one that context is current
  // on. Swapping another window, or a context that was given no interval, goes ahead without
  // waiting.
  if (R().current && R().currentDc == dc) {
    auto it = R().pacers.find(reinterpret_cast<uintptr_t>(R().current));
    if (it != R().pacers.end()) pacer = &it->second;
  }
  if (pacer) pacer->BeforeSwap(window);
  SDL_GL_SwapWindow(window);
  if (pacer) pacer->AfterSwap();
  return TRUE;
}
