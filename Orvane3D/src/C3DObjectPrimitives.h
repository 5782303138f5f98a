// The type numbers and parameter records of C3DObject::CreatePrimitive: packed sequences of 32-bit
// fields (floats for sizes, angles and scales, words for counts, modes and colours). Some
// generators write clamped counts back into the caller's record.
#pragma once

#include "win32/Win32Types.h"

enum PrimitiveKind : UINT {
  PRIMITIVE_SPHERE = 1,
  PRIMITIVE_HALF_SPHERE = 2,
  PRIMITIVE_DISC = 3,
  PRIMITIVE_GRID = 4,
  PRIMITIVE_BOX = 5,
  PRIMITIVE_AXES = 6,
  PRIMITIVE_VIEW_PYRAMID = 7,
  PRIMITIVE_TERRAIN = 8,
  PRIMITIVE_TUBE = 9,
  PRIMITIVE_RING_DISC = 10,
};

// Plane codes of discs, grids and ring discs: 0 the XY plane facing -z, 1 the YZ plane facing +x,
// 2 the XZ plane facing +y.
enum PrimitiveAxis : UINT {
  PRIMITIVE_AXIS_XY = 0,
  PRIMITIVE_AXIS_YZ = 1,
  PRIMITIVE_AXIS_XZ = 2,
};

// Types 1 and 2; segments are kept between 3 and 255.
struct SphereParameters {
  float radius;
  UINT segments;
  DWORD color;
  DWORD specular;
};

// Type 3: a cone whose tip stands height / 2 above the rim's centre; a flat disc with height 0.
struct DiscParameters {
  float size;
  UINT segments;  // at least 3
  float height;
  UINT axis;
  UINT textureMode;  // 0 and 1 map the disc onto the texture, others give (0, 0)
  DWORD color;
  DWORD specular;
  float uScale;
  float vScale;
};

// Type 4.
struct GridParameters {
  float width;
  float depth;
  UINT columns;
  UINT rows;
  UINT axis;
  DWORD color;
  DWORD specular;
  float uScale;
  float vScale;
};

// Type 5: modes 0 and 1 face outwards (different texture layouts), mode 2 inwards.
struct BoxParameters {
  float halfX;
  float halfY;
  float halfZ;
  UINT mode;
  DWORD color;
  DWORD specular;
  float textureA;
  float textureB;
};

// Type 6.
struct AxesParameters {
  float length;
  DWORD colorX;
  DWORD colorY;
  DWORD colorZ;
};

// Type 7.
struct ViewPyramidParameters {
  UINT sides;
  float nearDistance;
  float farDistance;
  float angle;  // radians
  DWORD tipColor;
  DWORD rimColor;
};

// Type 8: a square patch of random hills.
struct TerrainParameters {
  float size;
  INT cells;
  float lowHeight;   // the height that a smoothed level of 50 maps to
  float highHeight;  // the height that a smoothed level of 0 maps to
  DWORD keepBorder;  // low byte 0: the border is pinned to height 0
  DWORD unused1;
  DWORD unused2;
  float uScale;
  float vScale;
};

// Type 9.
struct TubeParameters {
  float topDiameter;
  float bottomDiameter;
  float height;
  DWORD forcedOne;  // set to 1 by the generator
  UINT segments;    // at least 3
  UINT axis;        // 0 and 1 along y, 2 along z
  UINT textureMode;
  DWORD color;
  DWORD specular;
  float uScale;
  float vScale;
};

// Type 10.
struct RingDiscParameters {
  float diameter;
  UINT segments;
  float depth;
  float ratio;
  UINT rings;
  UINT axis;
  DWORD color;
  DWORD specular;
};
