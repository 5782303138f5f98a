// What the units tests of the layers and of the camera share: a frame read back from the Direct3D
// 8 renderer, a screen's camera and interface layers drawn as the scenes draw them, the window
// point of a back-buffer pixel, and the check of a layer's edges along a row of the frame.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "C3DEngineDX81.h"
#include "DX81TestWorld.h"
#include "GameState.h"
#include "LayerState.h"
#include "ScreenLayeredBase.h"
#include "WorldAccess.h"
#include "WorldData.h"

// The back buffer of a frame; Present stretches it over the window's client area.
struct ReadFrame {
  std::vector<DWORD> pixels;
  UINT width = 0, height = 0;
  DWORD At(int x, int y) const {
    if (x < 0 || y < 0 || UINT(x) >= width || UINT(y) >= height) return 0xDEADBEEFu;
    return pixels[size_t(y) * width + size_t(x)] | 0xFF000000u;
  }
  // The first and last column of the colour along a row.
  bool Span(int y, DWORD color, int* first, int* last) const {
    *first = *last = -1;
    for (int x = 0; x < int(width); ++x) {
      if (!Near(At(x, y), color, 8)) continue;
      if (*first < 0) *first = x;
      *last = x;
    }
    return *first >= 0;
  }
};

// The screen's first layers (count) on a cleared frame: a camera layer through the game state's
// scene matrix at its draw position shifted by the view offset, an interface layer through the
// interface matrix; the frame read back.
inline ReadFrame DrawLayersAsScenes(WorldData* wd, C3DEngineDX81* engine, ScreenLayeredBase* screen,
                                    DWORD count, DWORD clearColor) {
  const C3DMath* math = WorldMath(wd);
  const GameState* gs = wd->gameState;
  C3DObject* mesh = screen->GetSceneObject();
  wd->clearColor = clearColor;
  ReadFrame frame;
  EXPECT_EQ(engine->BeginScene(), RESULT_OK);
  for (DWORD i = 0; i < count; ++i) {
    const LayerState& l = *screen->GetLayer(i);
    const bool ui = (l.flags & LAYER_INTERFACE) != 0;
    Matrix4 m = *AsMatrix(ui ? gs->interfaceMatrix : gs->sceneMatrix);
    float x = l.drawPos.x, y = l.drawPos.y;
    if (!ui) {
      x += gs->viewOffset[0] * l.parallax.x;
      y += gs->viewOffset[1] * l.parallax.y;
    }
    math->Translate(&m, x, y, l.drawPos.z);
    mesh->SetMatrix(&m);
    mesh->RenderGroup(i);
  }
  frame.pixels = ReadBackBuffer(engine->GetState().device, &frame.width, &frame.height);
  EXPECT_EQ(engine->EndScene(), RESULT_OK);
  return frame;
}

// The client-area point at which the window shows back-buffer pixel (x, y), as a mouse message's
// second parameter.
inline LPARAM WindowPointOfPixel(SDL_Window* window, const ReadFrame& frame, int x, int y) {
  int windowWidth = 0, windowHeight = 0;
  SDL_GetWindowSize(window, &windowWidth, &windowHeight);
  const int wx = int((float(x) + 0.5f) * float(windowWidth) / float(frame.width));
  const int wy = int((float(y) + 0.5f) * float(windowHeight) / float(frame.height));
  return MAKELPARAM(wx, wy);
}

// Along a row of the layer's colour: a pixel two inside each edge shows the layer and a click on it
// hits (clickHits answers for a back-buffer pixel); one three beside the edge shows the background
// and a click there misses.
inline void CheckLayerEdges(const ReadFrame& frame, DWORD color, DWORD background, int row,
                            const std::function<bool(int x, int y)>& clickHits) {
  int first, last;
  ASSERT_TRUE(frame.Span(row, color, &first, &last)) << "the layer is drawn on row " << row;
  for (int x : {first + 2, last - 2}) {
    EXPECT_TRUE(Near(frame.At(x, row), color, 8)) << x;
    EXPECT_TRUE(clickHits(x, row)) << "inside at " << x << "," << row;
  }
  for (int x : {first - 3, last + 3}) {
    EXPECT_TRUE(Near(frame.At(x, row), background, 8)) << x;
    EXPECT_FALSE(clickHits(x, row)) << "beside at " << x << "," << row;
  }
}
