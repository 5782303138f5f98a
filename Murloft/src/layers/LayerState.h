// The state of one layer of a layered screen, and the per-parameter table entries of the layer
// block.
#pragma once

#include "C3DMath.h"
#include "win32/Win32Types.h"

// Layer flags.
constexpr DWORD LAYER_VISIBLE = 0x01;
constexpr DWORD LAYER_ACTIVE = 0x02;     // takes part in play: pickable, counted
constexpr DWORD LAYER_ARMED = 0x04;      // in a level: waits for its trigger key; in a tooltip: unlocked
constexpr DWORD LAYER_FADE_IN = 0x08;    // alpha rises to 1.0, then the layer becomes visible
constexpr DWORD LAYER_FADE_OUT = 0x10;   // alpha falls to 0.0, then the layer is no longer drawn
constexpr DWORD LAYER_NEGATIVE = 0x20;
constexpr DWORD LAYER_INTERFACE = 0x40;  // drawn and picked with the fixed interface matrix

// The layer kinds the base gives a meaning to.
constexpr DWORD kLayerKindMain = 1;   // main-list parts toggle on a parameter reset
constexpr DWORD kLayerKindArrow = 6;  // drawn by the level base
constexpr DWORD kLayerKindGhost = 8;  // answers every trigger key

// Bytes of one layer record in the layer block.
constexpr DWORD kLayerRecordSize = 71;

struct LayerState {
  BYTE header;  // not interpreted by the base
  DWORD kind;   // part kind, also the trigger key
  DWORD id;
  DWORD flags;
  float alpha;  // fade alpha; not in the raw file
  Vector3 drawPos;
  Vector3 pickPos;  // model units
  BYTE blockFlag;
  float depthOrRadius;  // the four bytes of the file as they are
  WORD tooltipRef;      // tooltip screen number + 1, 0 none
  Vector2 parallax;     // model units per unit of the view offset
  BYTE blockFlag2;
  BYTE extraByte;
  BYTE maskIndex;
  float box[4];  // left, top, right, bottom in model units for the kinds that read it so
};

// Whether a layer is in a fade that has not reached its end: fading out above alpha 0, or fading in
// below alpha 1.
inline bool IsLayerFading(const LayerState& layer) {
  return ((layer.flags & LAYER_FADE_OUT) && layer.alpha > 0.0f) || ((layer.flags & LAYER_FADE_IN) && layer.alpha < 1.0f);
}

// One layer's entry of a parameter's table: a flag and n values (no array when n is 0).
struct LayerTableEntry {
  BYTE flag;
  DWORD* values;
  WORD count;
};

// The start of every screen kind's parameter record: that parameter's per-layer table (one entry
// per layer), or null when the parameter has none.
struct ParamRecord {
  LayerTableEntry* layerTable;
};
