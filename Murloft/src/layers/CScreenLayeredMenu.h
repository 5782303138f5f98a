// The animated scene behind the main menu (the intro, menu index 0) and behind the end of the story
// (the outro, index 1): a layered screen whose layers are drawn with a depth zoom and a parallax
// against the camera's view offset, so that the scene flies in at the start and pulls back at the
// end. Its raw file "%s_menu_%d.raw" holds the layer block, then the menu block: the zoomed layer
// records and the fixed layer records drawn after them.
//
// What the world calls, in its screen states:
//   LoadWorld: CScreenLayeredMenu(worldData, 0 or 1), Load, ReadReleaseData("%s_menu_%d.raw").
//   Entering the main menu or the end of the story: LoadReleaseModel unless IsModelLoaded, then
//   ResetTransition. Leaving it: UnloadReleaseModel. UnloadWorld: Unload, then delete.
//   Intro: RenderZoomIn with AdvanceSlow until it answers 1, then SetShiftTarget(the view offset),
//   RenderShifted with AdvanceFast until 1, then RenderAtCamera(true, a page other than the main
//   menu is open). The more pages: RenderAtCamera(true, true).
//   Outro: RenderZoomOut with AdvanceSlow, SetShiftTarget, RenderShifted with AdvanceFast, then
//   RenderAtCamera(false, false), the only view with the end-only layers.
#pragma once

#include "C3DMath.h"
#include "EngineFwd.h"
#include "ScreenLayeredBase.h"
#include "win32/Win32Types.h"

// Bytes of the menu block's records in the raw file.
constexpr DWORD kMenuLayerRecordSize = 20;
constexpr DWORD kMenuFixedRecordSize = 56;

// The per-tick steps of the two transition phases.
constexpr float kMenuSlowStep = 0.01f;
constexpr float kMenuFastStep = 0.5f;

// A zoomed and parallax layer, drawn in file order.
struct MenuLayerRecord {
  DWORD layer;       // scene group and LayerState of the layer
  BYTE endOnly;      // drawn only in the outro's final view
  BYTE mainPage;     // hidden while a page other than the main menu is open; fitted to the width
  float depth;       // the layer is scaled by zoom x depth + 1
  Vector2 parallax;  // offset per unit of the view offset, x and y
};

// A layer drawn after the others, without zoom or parallax (the file's other 52 bytes unread).
struct MenuFixedLayerRecord {
  DWORD layer;
};

class CScreenLayeredMenu : public ScreenLayeredBase {
 public:
  // Type 0x8001, the menu index as the screen index, no records, the shift target 0 and the
  // scales and fit ratio 1.
  CScreenLayeredMenu(WorldData* worldData, WORD menuIndex);
  ~CScreenLayeredMenu() override;

  // Frees both record arrays, then the layered screen's Unload; 0.
  HRESULT Unload() override;
  // The layer block, then the menu block. A short read, a record count the bytes left cannot hold,
  // more layer records than layers, or a record whose layer is not a layer fail with 0x80000001
  // and keep the records read before.
  HRESULT ReadReleaseData(CStream* stream) override;
  // "%s_menu_%d.obj.3dx", ".ani.3dx" and ".col.3dx" with the textures reduced by the game state's
  // screen texture reduction (back to 0 on every path), the scene scale, then the main-page layers
  // fitted to the screen width. 0, or 0x80000001 at the first file that fails.
  HRESULT LoadReleaseModel() override;
  // The layered screen's, then the device buffers of both meshes.
  HRESULT UnloadReleaseModel() override;
  // No parameter records.
  HRESULT AllocateParamRecords() override;
  ParamRecord* GetParamRecord(DWORD index) override;

  // The transition progress and the auxiliary word back to 0.
  void ResetTransition();
  // The progress goes on by 0.01 (AdvanceSlow) or 0.5 (AdvanceFast) times the frame factor; 1 in
  // the frame it passes 1.0 (the progress then restarts at 0), else 0.
  INT AdvanceSlow();
  INT AdvanceFast();

  // Draws the layer records in order, each scaled by zoom x depth + 1 about its place and moved
  // by its parallax times the offset (3 floats), the records of a skipped kind left out, then the
  // fixed records. Nothing while the model is not loaded. 0.
  HRESULT RenderLayers(const float* offset, float zoom, bool skipEndOnly, bool skipMainPage);
  // The intro's fly-in: no offset, zoom sin(progress x pi/2), no end-only layers.
  HRESULT RenderZoomIn();
  // The outro's pull-back: no offset, zoom 2 - sin(progress x pi/2), no end-only layers.
  HRESULT RenderZoomOut();
  // The shift into place: offset progress x the shift target, zoom 1, no end-only layers.
  HRESULT RenderShifted();
  // At the game state's view offset, zoom 1, with the two skip flags.
  HRESULT RenderAtCamera(bool skipEndOnly, bool skipMainPage);

  // The camera view offset the shift phase moves to; the world writes it.
  void SetShiftTarget(const Vector3& target) { m_shiftTarget = target; }

  float GetProgress() const { return m_progress; }
  DWORD GetLayerRecordCount() const { return m_layerRecordCount; }
  DWORD GetFixedRecordCount() const { return m_fixedRecordCount; }
  // Null outside the records.
  const MenuLayerRecord* GetLayerRecord(DWORD index) const;
  const MenuFixedLayerRecord* GetFixedRecord(DWORD index) const;

 private:
  // The tests' look at what the game itself never reads (tests/fixtures/game).
  friend struct MenuSceneProbe;

  INT Advance(float step);
  // The scene scale and fit ratio from the game state's scale factors.
  void ComputeSceneScale();
  // The main-page layers' vertices and the keys of the layers at their records' positions scaled
  // to the screen width, when their span is above 1.05 times it.
  void FitMainPageLayers();
  void ScaleVertexKeys(DWORD layer, float k, float d);
  void FreeRecords();
  // The developer overlay: the group drawn again flat in the colour of its place t (0 to 1).
  void RenderDeveloperTint(DWORD group, float t);

  MenuLayerRecord* m_pLayerRecords = nullptr;
  DWORD m_layerRecordCount = 0;
  MenuFixedLayerRecord* m_pFixedRecords = nullptr;
  DWORD m_fixedRecordCount = 0;
  Vector3 m_shiftTarget = {0.0f, 0.0f, 0.0f};
  float m_scaleX = 1.0f;
  float m_scaleY = 1.0f;
  float m_fitRatio = 1.0f;
};
