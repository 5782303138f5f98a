// The labels the tutorial popup texts point at: each names a piece of the interface (a button,
// the hint dial, part of the object bar) by a layer of the labels model and a point on the
// screen. The popups aim their bubble at a label's point and have the labels layer draw the
// pointed label as a highlight over their backdrop; the layer is never drawn by itself.
#pragma once

#include "C3DMath.h"
#include "EngineFwd.h"
#include "ScreenLayeredBase.h"
#include "win32/Win32Types.h"

// The placement groups of the labels.
constexpr DWORD kLabelGroupCount = 5;
// Bytes of one label in the raw file.
constexpr DWORD kLabelRecordSize = 23;

struct LabelRecord {
  DWORD layer;          // layer of the labels model that shows the label
  BYTE bottomAnchored;  // sits in the bottom band, which moves with the dialog's navigation line
  WORD slideDistance;   // model units a label of group 1 or 3 slides in by
  float x, y, z;        // the point a bubble aims at, x and y scaled to the screen
  DWORD group;          // 0 to 4
};

class ScreenLayeredLabels : public ScreenLayeredBase {
 public:
  ScreenLayeredLabels(WorldData* worldData, WORD screenIndex);
  ~ScreenLayeredLabels() override;

  // The layered screen's meshes, then the black bar across the bottom band. 0x80000001 when a
  // mesh cannot be made.
  HRESULT Load() override;
  // Deletes the bar, frees the labels, then the layered screen's Unload; 0.
  HRESULT Unload() override;
  // Draws nothing: the popups draw the labels.
  void Render() override;
  // The scene model and its channels (no collision model) with the texture reduction of the
  // screens, then the group boxes and matrices. 0 or 0x80000001.
  HRESULT LoadReleaseModel() override;
  // The layered screen's, then the device buffers of both meshes.
  HRESULT UnloadReleaseModel() override;
  // The layer block, then the labels (x times scale x, y times scale y). A label count the bytes
  // left cannot hold, a short read, a label group of 5 or more, or a label layer or a first
  // parameter's table value that is not a layer fail with 0x80000001 and keep the labels read
  // before.
  HRESULT ReadReleaseData(CStream* stream) override;
  // One record (its layer table) per parameter.
  HRESULT AllocateParamRecords() override;
  ParamRecord* GetParamRecord(DWORD index) override;

  DWORD GetLabelCount() const { return m_labelCount; }
  // Null outside the labels.
  const LabelRecord* GetLabel(INT index) const;
  // The label's point, raised by the bottom band's height for a bottom-anchored label; false
  // (out unchanged) for an index that is not a label's.
  bool GetLabelPosition(Vector3* out, INT label) const;
  // Draws the label's layer and the layers that the first parameter's table lists with it,
  // appearing by t (0 to 1). Nothing for an index that is not a label's, or without the model.
  void RenderProgress(INT label, float t);
  // One layer for the label: at its group's placement, slid in by t, raised with the bottom band,
  // with its animation channels; the bar after it for a bottom-anchored label.
  void DrawLabelLayer(INT label, DWORD layer, float t);

  // The bottom band's height: the virtual height less the dialog's navigation line.
  float GetBottomBand() const;
  // The placement matrix of a label group (null outside 0 to 4).
  const Matrix4* GetGroupMatrix(DWORD group) const;

 private:
  // The tests' look at what the game itself never reads (tests/fixtures/game).
  friend struct LabelsProbe;

  // The scene mesh at the layer's place for the label, channels applied; false when the layer
  // cannot be drawn.
  bool PlaceLabelLayer(const LabelRecord& label, DWORD layer, float t);
  void BuildGroupMatrices();
  // The developer overlay's tint of the label's layer at its placement.
  void RenderTint(const LabelRecord& label, const Matrix4& placement);

  C3DObject* m_pBottomBar = nullptr;
  LabelRecord* m_pLabels = nullptr;
  DWORD m_labelCount = 0;
  Matrix4 m_groupMatrices[kLabelGroupCount];
};
