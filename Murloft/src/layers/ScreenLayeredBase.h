// The base of every layered screen (levels, mini-games, tooltips, labels, countdown, menu scenes):
// a scene mesh with one group per layer, a collision mesh with one pick mesh per layer, one
// LayerState and seven animation channels per layer, the kind's parameter records with their
// per-layer tables, and the layer block that starts every screen's raw file. It reads that block
// and the .ani.3dx channels, keeps the screen's two profile blocks, runs the trigger and fade
// completion rules and tests screen points against the layers.
#pragma once

#include <vector>

#include "C3DMath.h"
#include "CScreenBase.h"
#include "EngineFwd.h"
#include "LayerState.h"
#include "win32/Win32Types.h"

struct Matrix4;

// Scene and collision meshes: the kind word and the option words of both.
constexpr DWORD kLayerMeshKind = 0x28010;
constexpr DWORD kSceneMeshOptions = 0x20C29;
constexpr DWORD kCollisionMeshOptions = 0x24429;

class ScreenLayeredBase : public CScreenBase {
 public:
  // Type 0x8000, the reference size from the game state's background texture size (1024 x 768
  // without a game state), everything else empty.
  ScreenLayeredBase(WorldData* worldData, WORD screenIndex);
  // Frees the memory the screen still holds; the meshes belong to the renderer, which releases
  // what Unload did not.
  ~ScreenLayeredBase() override;

  // Creates the scene mesh, then the collision mesh; 0x80000001 when the renderer makes none (the
  // scene mesh stays when only the collision mesh fails).
  HRESULT Load() override;
  // Deletes both meshes through the renderer and frees the channels, the parameter tables and
  // records, the layers, the layer words and the snapshot; 0.
  HRESULT Unload() override;
  // modelLoaded cleared, then FreeAnimations.
  HRESULT UnloadReleaseModel() override;
  // The progress block: layer count, then each layer's flags and alpha.
  HRESULT SaveProgress(CStream* stream) override;
  // The state block: the snapshot's length and the snapshot when the scene has groups and a
  // snapshot exists, else a single 0.
  HRESULT SaveState(CStream* stream) override;
  // A count other than the layer count, or a short block, fails with nothing changed.
  HRESULT LoadProgress(CStream* stream, DWORD version) override;
  // The block's snapshot replaces the current one (n = 0: none); a refused block keeps it.
  HRESULT LoadState(CStream* stream, DWORD version) override;
  // The layer block. Any short read or a count the bytes left cannot hold fails with 0x80000001;
  // what was allocated stays with the screen for Unload.
  HRESULT ReadReleaseData(CStream* stream) override;

  // Reads an .ani.3dx file of the screen-model source into the channels. A plain file that is not
  // there means no animations (0); a name the memory or pack source does not hold, a layer count
  // other than the screen's, or bad channel data fail with 0x80000001; another source, or a
  // stream that cannot be made, 0x80000002 (also the world's last error).
  virtual HRESULT LoadAnimations(const WCHAR* name);
  // Frees every channel and the channel table; 0.
  virtual HRESULT FreeAnimations();
  virtual void PreloadSounds();
  virtual HRESULT EnterMode(INT mode);
  virtual void ResetParam();
  // The snapshot becomes the flags of every layer, one entry per scene group.
  virtual void SnapshotLayerFlags();
  // For every layer whose flags differ from its snapshot entry, but the one at skipIndex (-1:
  // none): an unfinished fade is completed, and an armed layer of the key's kind (or a ghost)
  // becomes active and starts fading. True when a layer was triggered; false at once without
  // scene groups or without a snapshot.
  virtual bool UpdateTriggers(INT key, INT skipIndex);
  // The camera's questions.
  virtual bool StartsAtPositiveEnd();
  virtual bool PinsPanX();
  virtual bool PinsPanY();
  // The kind's parameter records: paramCount records allocated zeroed with ENGINE_CALLOC into
  // m_pParams (the base frees them), each beginning with a ParamRecord.
  virtual HRESULT AllocateParamRecords() = 0;
  // Record index, or null when the kind keeps none for it.
  virtual ParamRecord* GetParamRecord(DWORD index) = 0;

  // 0 when the virtual-screen point falls on the layer's pick mesh, 0x80000001 otherwise. With
  // both u and v given they become the scene mesh's texture coordinates under the point (0.0
  // when the point misses the scene group).
  HRESULT HitTestLayer(DWORD layer, float x, float y, float* u, float* v);
  // The same test with another camera matrix and view offset (two floats) in place of the game
  // state's: the level screens test layers in model space with an identity and a zero offset.
  HRESULT HitTestLayerWith(DWORD layer, float x, float y, const Matrix4* camera, const float* viewOffset, float* u,
                           float* v);
  // The ray HitTestLayer casts for the layer: its origin (the point less the layer's pick position
  // with its parallax, that position turned by the matrix without its translation; unturned in a
  // screen-space screen) and the matrix the pick mesh is placed with (the collision mesh's own in
  // a screen-space screen, else the interface matrix for an interface layer, else the camera's).
  HRESULT PickRay(DWORD layer, float x, float y, Vector3* origin, const Matrix4** matrix) const;
  // The same ray with another camera matrix and view offset (two floats) in place of the game
  // state's.
  HRESULT PickRayWith(DWORD layer, float x, float y, const Matrix4* camera, const float* viewOffset, Vector3* origin,
                      const Matrix4** matrix) const;
  // The triangle test behind it: the group's triangles (a list) turned by m against the ray from
  // origin along (0, 0, -1); 0 on the first hit (a distance other than exactly 0.0), writing the
  // hit's texture coordinates when u and v are given; 0x80000001 when none is hit.
  HRESULT HitTestGroup(C3DObject* mesh, const Matrix4* m, DWORD group, const Vector3* origin, float* u, float* v);

  // The first step of the trigger rule, also run by the parameter reset: a fade in that has not
  // reached 1.0 makes the layer visible, a fade out above 0.0 hides it; both fade bits go. The
  // alpha is kept.
  static void CompleteFade(LayerState* layer);
  // One frame of a layer's fade: a fade out falls by step and ends hidden at 0.0 once it reaches
  // 0.0; a fade in rises by step and ends visible at 1.0 once it reaches 1.0 (a fade held at its
  // very end would draw a faded-out layer whole again, or leave a faded-in one hidden). Both fade
  // bits go when a fade ends. True when the layer was fading.
  static bool StepFade(LayerState* layer, float step);

  float GetRefWidth() const { return m_refWidth; }
  float GetRefHeight() const { return m_refHeight; }
  C3DObject* GetSceneObject() const { return m_pSceneObject; }
  C3DObject* GetCollisionObject() const { return m_pCollisionObject; }
  DWORD GetLayerCount() const { return m_layerCount; }
  // Null outside the layers.
  LayerState* GetLayer(DWORD index) const { return index < m_layerCount && m_pLayers ? &m_pLayers[index] : nullptr; }
  const WORD* GetLayerWords() const { return m_pLayerWords; }
  DWORD GetParamCount() const { return m_paramCount; }
  // The channel of a layer (kind 0 to 6), or null.
  C3DObjectModifier* GetAnimation(DWORD layer, INT kind) const;
  const DWORD* GetFlagSnapshot() const { return m_pFlagSnapshot; }
  DWORD GetSnapshotLength() const { return m_snapshotLength; }

 protected:
  // The scene model "<stem>.obj.3dx", its channels "<stem>.ani.3dx" and the collision model
  // "<stem>.col.3dx", then CScreenBase::LoadReleaseModel; the first failure ends it.
  HRESULT LoadLayeredModels(const WCHAR* stem);
  // "<data prefix>_<kind>_<screen index>" (kind "level", "tooltip", "menu") into stem, which holds
  // kWorldPathLength characters: the stem of the screen's model files.
  void FormatModelStem(const WCHAR* kind, WCHAR* stem) const;
  // Releases the device buffers of both meshes (the objects stay for the next load).
  void ReleaseMeshBuffers();
  // Each layer's flags and alpha, as its progress block holds them: a kind that reads more than
  // that block keeps them first and puts them back when the rest is refused.
  struct LayerProgress {
    DWORD flags;
    float alpha;
  };
  std::vector<LayerProgress> KeepLayerProgress() const;
  void RestoreLayerProgress(const std::vector<LayerProgress>& kept);
  // Layers a loop over scene groups may visit: the least of the group count and layerCount.
  DWORD VisitedLayerCount() const;

  void* m_pParams = nullptr;  // the kind's records, each beginning with a ParamRecord
  // Per parameter, the table its record points to (null: none): the base frees them from here.
  LayerTableEntry** m_pLayerTables = nullptr;
  float m_refWidth;
  float m_refHeight;
  float m_progress = 0.0f;  // kept by the derived kinds
  DWORD m_auxWord = 0;
  C3DObject* m_pSceneObject = nullptr;
  C3DObject* m_pCollisionObject = nullptr;
  C3DObjectModifier** m_pAnimations = nullptr;  // seven per layer
  DWORD m_animationLayers = 0;                  // layers the channel table was made for
  LayerState* m_pLayers = nullptr;
  WORD* m_pLayerWords = nullptr;
  DWORD m_layerCount = 0;
  DWORD* m_pFlagSnapshot = nullptr;
  DWORD m_snapshotLength = 0;
  DWORD m_paramCount = 0;

 private:
  // Everything but the meshes; with clearRecords the kind's records forget their tables.
  void FreeLayerData(bool clearRecords);
  HRESULT ReadLayerRecords(CStream* stream);
  HRESULT ReadParamTables(CStream* stream);
};
