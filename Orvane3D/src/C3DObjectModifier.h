// A keyframe animator of one group of a mesh (or one layer of a screen): keys of given durations,
// a playback range, a speed and a loop mode, advanced by the world's frame factor. The seven kinds
// (scale, position, rotation, alpha, colour, vertex positions, vertex texture coordinates) add
// their key tables, their file data and their Apply.
#pragma once

#include "CBaseObject.h"
#include "win32/Win32Types.h"

class C3DObject;
class CStream;
struct WorldData;

// Kind codes, as the mesh and animation files and the modifier table of a raw mesh use them.
enum ModifierKind : INT {
  MODIFIER_SCALE = 0,
  MODIFIER_POSITION = 1,
  MODIFIER_ROTATION = 2,
  MODIFIER_DIRECT_ALPHA = 3,
  MODIFIER_DIRECT_COLOR = 4,
  MODIFIER_VERTEX_POSITION = 5,
  MODIFIER_VERTEX_TEXTURE = 6,
};
constexpr int kModifierKindCount = 7;

// Loop modes: 0 stops at the end of the range, 1 and 2 start the range again.
constexpr INT kModifierLoopOnce = 0;
constexpr INT kModifierLoopRepeat = 1;
constexpr INT kModifierLoopWrap = 2;

// Key tables in memory. Every key begins with a word that nothing reads and its duration in frames.
struct ModifierKeyValue {  // kinds 0 and 3
  DWORD reserved;
  float duration;
  float value;
};
struct ModifierKeyColor {  // kind 4
  DWORD reserved;
  float duration;
  DWORD color;  // ARGB
};
struct ModifierKeyVector {  // kinds 1 and 2
  DWORD reserved;
  float duration;
  float x, y, z;
};
struct ModifierTrianglePositions {  // kind 5: corners 0, 1, 2 as x, y, z
  DWORD reserved;
  float corners[9];
};
struct ModifierTriangleTexCoords {  // kind 6: corners 0, 1, 2 as u, v
  DWORD reserved;
  float corners[6];
};
// Kinds 5 and 6. The triangle records (ModifierTrianglePositions or ModifierTriangleTexCoords) and
// the key table itself are allocated with ENGINE_ALLOC / ENGINE_CALLOC and freed by Free.
struct ModifierKeyTriangles {
  DWORD reserved;
  float duration;
  DWORD triangleCount;
  void* triangles;
};

class C3DObjectModifier : public CBaseObject {
 public:
  ~C3DObjectModifier() override;

  virtual HRESULT Init(C3DObject* target, UINT group, UINT keyCount, UINT frameCount, float frameStep);
  // Kinds 5 and 6 free their triangle records and key table; the others keep theirs. Returns 0.
  virtual HRESULT Free();
  // Moves the playback position by the frame factor; the fraction (0 to 1) of the current key.
  virtual float Advance();
  // Reads the data that follows the key count in a mesh or animation file, then Reset. 0,
  // 0x80000001 (short read or bad data; the modifier is left as it was) or 0x80000002.
  virtual HRESULT Load(CStream* stream, UINT keyCount);
  // Writes the key count and the data; 0 or 0x80000001 (also for a modifier without keys).
  virtual HRESULT Save(CStream* stream);
  virtual HRESULT Reset();
  // The range from start frame to end frame, played in the given seconds (0: at speed 1.0).
  // Returns the frame count.
  virtual UINT SetRange(UINT startFrame, UINT endFrame, float seconds);
  virtual void SetLoopMode(INT mode);
  // 0.0 for a key that does not exist.
  virtual float KeyDuration(UINT key);
  // Builds the modifier from a key table in the memory layout above, then Reset. Kinds 0 and 1
  // make the caller's keys relative to the first one in place; kinds 5 and 6 take the table over.
  // 0, 0x80000001 (no keys) or 0x80000002.
  virtual HRESULT CreateFromKeys(C3DObject* target, UINT group, void* keys, UINT keyCount, UINT frameCount,
                                 float frameStep);

  INT GetKind() const { return m_kind; }
  INT GetLoopMode() const { return m_loopMode; }
  UINT GetFrameCount() const { return m_frameCount; }
  float GetFrameStep() const { return m_frameStep; }
  float GetSpeed() const { return m_speed; }
  UINT GetStartKey() const { return m_startKey; }
  float GetStartOffset() const { return m_startOffset; }
  UINT GetEndKey() const { return m_endKey; }
  float GetEndOffset() const { return m_endOffset; }
  UINT GetKeyCount() const { return m_keyCount; }
  UINT GetCurrentKey() const { return m_currentKey; }
  float GetTime() const { return m_time; }
  C3DObject* GetTarget() const { return m_pTarget; }
  void SetTarget(C3DObject* target) { m_pTarget = target; }
  UINT GetGroup() const { return m_group; }
  // The key table in the memory layout of the kind; callers may change the values in place.
  void* GetKeys() const { return m_pKeys; }

 protected:
  C3DObjectModifier(WorldData* worldData, INT kind, size_t keySize);

  // The kind's file data after the frame step: reads a complete new key table into *keys, or
  // fails leaving nothing allocated. bytesLeft is -1 when the stream cannot tell.
  virtual HRESULT ReadKeys(CStream* stream, UINT keyCount, long long bytesLeft, BYTE** keys) = 0;
  // The kind's file data after the frame step.
  virtual bool WriteKeys(CStream* stream) = 0;
  // False when the table cannot be written (kinds 5 and 6 without triangles).
  virtual bool CanSave() const { return true; }
  // Frees a key table of this kind, with whatever its keys own.
  virtual void FreeKeyTable(BYTE* keys, UINT keyCount);
  // Copies or adopts the caller's keys; kinds 0 and 1 first make them relative.
  virtual HRESULT TakeKeys(void* keys, UINT keyCount);

  // The interpolation ends: a = current key, b = the next one (the last key goes towards key 0).
  void InterpolationKeys(UINT* a, UINT* b) const;
  // Counts n frames through the keys that have time, one frame step at a time, and gives the key
  // where the count ends and the offset reached in it; the start of a range counts a frame before
  // stepping, its end after. False when the keys run out first.
  bool CountFrames(long long n, bool stepFirst, UINT* key, float* offset);
  // A key's duration from a file: a finite number of frames, not negative.
  static bool ReadDuration(CStream* stream, float* duration);
  BYTE* KeyAt(UINT key) const { return m_pKeys + size_t(key) * m_keySize; }
  // Stores 0x80000002 as the world's last error and returns it.
  HRESULT OutOfMemory();

  WorldData* m_pWorldData;
  INT m_loopMode = kModifierLoopWrap;
  UINT m_frameCount = 0;
  float m_frameStep = 1.0f;
  float m_speed = 1.0f;
  UINT m_startKey = 0;
  float m_startOffset = 0.0f;
  UINT m_endKey = 0;
  float m_endOffset = 0.0f;
  UINT m_keyCount = 0;
  UINT m_currentKey = 0;
  float m_time = 0.0f;
  C3DObject* m_pTarget = nullptr;
  UINT m_group = 0;
  BYTE* m_pKeys = nullptr;

 private:
  INT m_kind;
  size_t m_keySize;
};

// A new modifier of kind 0 to 6 with the defaults and no keys; null for another kind or no memory.
C3DObjectModifier* CreateModifier(INT kind, WorldData* worldData);

// The channels of an .ani.3dx file after its layer count: for each layer, kinds 0 to 6, a key count
// (0: the channel is absent) and the modifier's data. channels holds layerCount x 7 pointers that
// are null on entry; what was made stays there on failure, for FreeAnimationChannels. 0,
// 0x80000001 (short read, bad data) or 0x80000002.
HRESULT ReadAnimationChannels(CStream* stream, WorldData* worldData, UINT layerCount, C3DObjectModifier** channels);
// A whole .ani.3dx image: the layer count, then every channel (0 for a null one) as Save writes it.
HRESULT WriteAnimationFile(CStream* stream, UINT layerCount, C3DObjectModifier* const* channels);
// Frees and deletes every channel and clears its pointer.
void FreeAnimationChannels(UINT layerCount, C3DObjectModifier** channels);

// Bytes from the stream's position to its end, or -1 when the stream cannot tell.
long long StreamBytesLeft(CStream* stream);

// True when count elements of unit bytes each fit in bytesLeft (false when it is -1 or the
// product overflows).
bool BytesFit(unsigned long long count, unsigned long long unit, long long bytesLeft);

// Truncates towards zero; NaN gives 0 and values beyond the INT range give its ends.
INT TruncateToInt(float value);
