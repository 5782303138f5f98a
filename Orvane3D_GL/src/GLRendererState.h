// The OpenGL renderer's private record, published in the world data's renderer slot: every OpenGL
// class of the renderer reaches the device context and the extension flags through it.
#pragma once

#include "GLStateCache.h"
#include "wgl/Wgl.h"

struct WorldData;

struct GLRendererState {
  HWND window;
  HDC deviceContext;
  HGLRC renderContext;
  HPALETTE palette;
  // GLEW keeps one set of entry points for the process: they are loaded again (glewInit) for each
  // context the renderer makes current for the first time.
  BYTE extensionsLoaded;
  BYTE version14;     // GL 1.4 or later: point parameters
  BYTE multitexture;  // GL_ARB_multitexture
  GLStateCache cache;
};

// The renderer's record in the world; null when no OpenGL renderer lives on it.
GLRendererState* GLState(const WorldData* worldData);

// 1 when a GL_VERSION string names 1.4 or later ("major.minor.release" or "major.minor", vendor
// text may follow); 0 otherwise, also for null or unreadable text.
BYTE IsVersion14OrLater(const char* version);

// True when the name occurs anywhere in the extension string.
bool ExtensionListed(const char* extensions, const char* name);

// The state cache of the renderer on this world; without one, a cache that knows nothing and
// sends every call.
GLStateCache& GLCache(const WorldData* worldData);

// The multitexture flag of the renderer on this world: whether texture units are selected.
bool GLMultitexture(const WorldData* worldData);

// Code that sets the context itself runs inside one: what the renderer's objects still want is
// sent first, and the cache knows nothing of the context afterwards.
class GLOutsideCache {
 public:
  explicit GLOutsideCache(const WorldData* worldData);
  ~GLOutsideCache();
  GLOutsideCache(const GLOutsideCache&) = delete;
  GLOutsideCache& operator=(const GLOutsideCache&) = delete;

 private:
  const WorldData* worldData_;
};

// Drops what the cache knows, after sending what is still wanted (a context made current anew).
void GLForgetState(const WorldData* worldData);
