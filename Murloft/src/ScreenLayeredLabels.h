// The labels the tutorial popup texts point at: each names a piece of the interface by a layer of
// the labels model and a point on the screen. The popups aim their bubble at a label's point and
// have the labels layer draw the pointed label as a highlight over their backdrop.
#pragma once

#include "C3DMath.h"
#include "win32/Win32Types.h"

struct WorldData;

// The placement groups of the labels.
constexpr DWORD kLabelGroupCount = 5;

struct LabelRecord {
  DWORD layer;           // layer of the labels model that shows the label
  BYTE bottomAnchored;   // sits in the bottom band, which moves with the dialog's navigation line
  WORD slideDistance;    // model units a label of group 1 or 3 slides in by
  float x, y, z;         // the point a bubble aims at, x and y scaled to the screen
  DWORD group;           // 0 to 4
};

class ScreenLayeredLabels {
 public:
  ScreenLayeredLabels(WorldData* worldData, WORD screenIndex);
  virtual ~ScreenLayeredLabels();

  bool IsModelLoaded() const { return m_modelLoaded != 0; }
  DWORD GetLabelCount() const { return m_labelCount; }
  // Null outside the labels.
  const LabelRecord* GetLabel(INT index) const;
  // The label's point, raised by the bottom band for a bottom-anchored label; false (out
  // unchanged) for an index that is not a label's.
  bool GetLabelPosition(Vector3* out, INT label) const;
  // Draws the label's layer and the layers listed with it, appearing by t (0 to 1); nothing for
  // an index that is not a label's.
  void RenderProgress(INT label, float t);

 protected:
  WorldData* m_pWorldData;
  WORD m_screenIndex;
  BYTE m_modelLoaded = 0;
  LabelRecord* m_pLabels = nullptr;
  DWORD m_labelCount = 0;
};
