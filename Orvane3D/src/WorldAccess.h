// How engine objects reach the shared services through the world data they keep: the maths object,
// the renderer, and the world's matrices seen as maths matrices.
#pragma once

#include "C3DMath.h"
#include "win32/Win32Types.h"

struct WorldData;
class C3DEngine;

// The world's maths object; a shared stateless one while the world has not loaded yet.
const C3DMath* WorldMath(const WorldData* worldData);

// The world's renderer, or null before the world has loaded one.
C3DEngine* WorldEngine(const WorldData* worldData);

// The name a resource keeps of a path: the path less the world's name prefix length of leading
// characters, or its file-name part when that length is -1 (an empty name past the end).
const WCHAR* WorldResourceName(const WorldData* worldData, const WCHAR* path);

// The world data keeps its matrices as 16 floats in the layout of Matrix4.
inline Matrix4* AsMatrix(float* m) { return reinterpret_cast<Matrix4*>(m); }
inline const Matrix4* AsMatrix(const float* m) { return reinterpret_cast<const Matrix4*>(m); }
static_assert(sizeof(Matrix4) == 16 * sizeof(float), "Matrix4 is 16 packed floats");
