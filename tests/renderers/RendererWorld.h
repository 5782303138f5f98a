// A world loaded with one of the two renderers on a window of its own, and the frame it draws read
// back the same way for both: the back buffer as drawn, before it is presented.
#pragma once

#include <memory>
#include <vector>

#include "win32/Win32.h"

class C3DEngine;
class CWorld;
struct WorldData;

enum class RendererKind { kDirect3D8, kOpenGL };

const char* RendererName(RendererKind kind);

// A frame as opaque RGB colours (0xFFRRGGBB), top row first.
struct Frame {
  UINT width = 0;
  UINT height = 0;
  std::vector<DWORD> pixels;
  // 0xDEADBEEF outside the frame.
  DWORD At(UINT x, UINT y) const;
};

class RendererWorld {
 public:
  virtual ~RendererWorld() = default;
  // With a world (Direct3D 8 only), that world is loaded, unloaded and deleted in place of a plain
  // CWorld.
  static std::unique_ptr<RendererWorld> Load(RendererKind kind, WORD width, WORD height, CWorld* world = nullptr);

  virtual RendererKind Kind() const = 0;
  virtual HRESULT LoadResult() const = 0;
  virtual WorldData* Data() const = 0;
  // Null when the world did not load its renderer.
  virtual C3DEngine* Engine() const = 0;
  // Between BeginScene and EndScene; empty when it cannot be read.
  virtual Frame ReadFrame() const = 0;
  // What screen-mesh corners are moved by so that texel centres land on pixel centres: Direct3D 8
  // puts pixel centres on whole coordinates, OpenGL half a pixel further on.
  virtual float TexelAlignment() const = 0;
};
