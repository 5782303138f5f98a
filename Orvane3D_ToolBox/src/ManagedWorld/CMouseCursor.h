// The game's own pointer: an image drawn with its top-left corner at the pointer and, in a window,
// a corner image in the bottom-right corner of the virtual screen, both quads of one screen mesh.
#pragma once

#include "CComponent.h"
#include "win32/Win32Types.h"

struct WorldData;
class C3DObject;

// Flags of the cursor.
constexpr DWORD kMouseCursorPointer = 0x1;
constexpr DWORD kMouseCursorWindowCorner = 0x2;

class CMouseCursor : public CComponent {
 public:
  explicit CMouseCursor(WorldData* worldData);
  // The owner calls Unload first.
  ~CMouseCursor() override;

  HRESULT Load() override;
  // The renderer deletes the mesh; 0.
  HRESULT Unload() override;
  HRESULT OnMessage(WorldMessage* message) override;
  HRESULT Resize(WORD width, WORD height, bool apply) override;
  void Update() override;
  void Render() override;
  // Builds the mesh for the flags: the pointer quad (group 0) and the corner quad (group 1), each
  // with its texture from the pack (game settings EXTRA_PLATFORM). 0 or 0x80000001.
  virtual HRESULT Create(DWORD flags);

  DWORD GetFlags() const { return m_flags; }
  C3DObject* GetMesh() const { return m_pMesh; }

 private:
  WorldData* m_pWorldData;
  DWORD m_flags = 0;
  C3DObject* m_pMesh = nullptr;
};
