// The renderer-independent base of the pixel and fragment shaders: the name it was made from, and
// the reading of a shader's whole text from a pack entry or a file for the kinds that build it.
#pragma once

#include <cstdint>
#include <cstdio>

#include "CBaseObject.h"
#include "win32/Win32Types.h"

struct WorldData;
struct PackHandle;
class C3DTexture;

class C3DShader : public CBaseObject {
 public:
  explicit C3DShader(WorldData* worldData);
  // Frees the name.
  ~C3DShader() override;

  virtual HRESULT Init();
  // Frees the name; the kinds delete the device shader first.
  virtual HRESULT Release();
  virtual void Spare1();
  // The texture that takes a copy of the screen at the given level (pointer-sized on this system).
  virtual void Prepare(C3DTexture* texture, DWORD level);
  virtual void Enable(C3DTexture* t0, C3DTexture* t1, C3DTexture* t2);
  virtual void Disable();
  // Keeps the name's file part whatever the world's prefix length.
  virtual HRESULT CreateFromAddress(const void* data, DWORD size, const WCHAR* name);
  virtual HRESULT CreateFromPacker(PackHandle* entry);
  // Keeps the path cut by the world's name rule.
  virtual HRESULT CreateFromFile(const WCHAR* path);
  virtual HRESULT Spare2(DWORD_PTR a);

  const WCHAR* GetName() const { return m_name; }

 protected:
  HRESULT KeepName(const WCHAR* name);
  // The entry's whole data, read from the pack's position and never past the entry's data size,
  // into a new buffer one byte larger whose last byte is 0. The caller frees *text with
  // ENGINE_FREE. 0x80000001 for a short read, 0x80000002 when memory runs out.
  HRESULT ReadPackerText(PackHandle* entry, char** text, DWORD* size);
  // The same for a whole file; 0x8100000b, also in the world, when it does not open.
  HRESULT ReadFileText(const WCHAR* path, char** text, DWORD* size);

  WorldData* m_pWorldData;
  WCHAR* m_name = nullptr;

 private:
  HRESULT ReadText(FILE* file, uint64_t size, char** text, DWORD* size32);
  HRESULT Report(HRESULT result);
};
