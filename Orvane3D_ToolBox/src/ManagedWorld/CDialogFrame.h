// A rectangular frame of any size drawn from nine textures: four corners of fixed size, four edges
// and a body that stretch or repeat between them. It answers the drawing operations of the mesh
// interface, so a container object can draw it in place of a mesh (with its group left at -1).
#pragma once

#include "C3DObject.h"
#include "win32/Win32Types.h"

class C3DTexture;

constexpr UINT kDialogFramePieces = 9;

// Groups of the frame's mesh, row by row from the top.
enum DialogFramePiece : UINT {
  FRAME_UPPER_LEFT = 0,
  FRAME_UPPER = 1,
  FRAME_UPPER_RIGHT = 2,
  FRAME_LEFT = 3,
  FRAME_BODY = 4,
  FRAME_RIGHT = 5,
  FRAME_LOWER_LEFT = 6,
  FRAME_LOWER = 7,
  FRAME_LOWER_RIGHT = 8,
};

// The laid-out edges of a frame, centred on its own origin.
struct FrameRect {
  float left, top, right, bottom;
};

class CDialogFrame : public C3DObject {
 public:
  explicit CDialogFrame(WorldData* worldData);
  // Releases nothing: Release comes first.
  ~CDialogFrame() override = default;

  HRESULT Init() override;
  // Deletes the mesh through the renderer; 0.
  HRESULT Release() override;
  // The mesh in the frame's colour at the frame's placement, all nine pieces.
  void Render() override;
  // A frame has no single piece to draw: nothing.
  void RenderGroup(UINT group) override;
  // The frame keeps its own nine textures.
  void SetTextureAll(C3DTexture* texture, UINT stage) override;
  void SetTexture(C3DTexture* texture, UINT group, UINT stage) override;

  // The mesh of nine quads, texture g on piece g (null entries leave a piece bare); 0x80000001
  // without a renderer or a mesh. The vertices stay unset until Layout.
  virtual HRESULT Create(C3DTexture* const textures[kDialogFramePieces]);
  // Lays the frame out width x height around its origin with corners of the border's size, snapped
  // to whole units; with the tile flag the edges and the body repeat their textures. Answers out.
  FrameRect* Layout(FrameRect* out, float width, float height, float border, DWORD color, BYTE tile);

  float GetWidth() const { return m_width; }
  float GetHeight() const { return m_height; }
  C3DObject* GetMesh() const { return m_pMesh; }

 private:
  // A frame's tables are its mesh's: the mesh interface's own Create does not apply to it.
  using C3DObject::Create;
  void SetQuad(UINT piece, float x0, float y0, float x1, float y1, float u, float v, DWORD color);

  C3DObject* m_pMesh = nullptr;
  float m_width = 0.0f;
  float m_height = 0.0f;
};
