// The play screen's interface: the menubar strip at the left edge and the object bar at the
// bottom. Only what the find-the-objects scene calls of it is here so far, with neutral answers;
// the bar itself comes with its own class body.
#pragma once

#include "CComponent.h"
#include "win32/Win32Types.h"

struct WorldData;
struct Vector3;

class CToolbar : public CComponent {
 public:
  explicit CToolbar(WorldData* worldData);
  ~CToolbar() override;
  CToolbar(const CToolbar&) = delete;
  CToolbar& operator=(const CToolbar&) = delete;

  // ---- What the find-the-objects scene calls: the item list, its layout values and the tutorial
  // pictures. Neutral bodies: an empty list that shows nothing and draws nothing ----
  // 0 texts only, 1 images and texts; lays the bar out. 0.
  virtual HRESULT SetMode(DWORD mode);
  // An object of a search: a new entry, or one more of an entry with the key (its picture size,
  // imageSize[0] x imageSize[1] in reference pixels, the larger of both).
  virtual void AddObject(INT key, WORD level, WORD layer, const float* imageSize, bool fadeIn);
  // One object of the key's entry found; true when the list is empty afterwards or its last entry
  // now fades out. Only the key is compared.
  virtual bool RemoveObject(INT key, WORD level, WORD layer, bool animate);
  // The key's entry pulses.
  virtual void HighlightObject(INT key, WORD level, WORD layer);
  // The key's entry has a display slot (false without an entry).
  virtual bool IsObjectShown(INT key, WORD level, WORD layer);
  // The sum of every entry's count.
  virtual INT GetRemainingCount();
  // No entry; with allowLastFading also a single entry that fades out.
  virtual bool IsEmpty(bool allowLastFading);
  // Every entry freed.
  virtual void Clear();
  virtual void ResetScroll();
  // How many entries may show at once.
  virtual void SetVisibleSlots(DWORD slots);
  // Multiplies the entries' fade, slide and highlight rates.
  virtual void SetSpeedFactor(float factor);
  // The entries are centred in the bar.
  virtual void SetCentered(bool centered);
  // The current stage shows the bar.
  virtual void SetBarVisible(bool visible);
  // Shown entries that were fading in, shown or pulsing at the last Update.
  virtual DWORD GetLiveCount();
  // The tutorial pages' pictures: the bar's background and frame, a text centred in the bar, the
  // switch at height y (on or off), the strip and its buttons, and one button's quad at a point.
  virtual void RenderBackground();
  virtual void RenderFrame();
  virtual void RenderCenteredText(DWORD stringIndex);
  virtual void RenderSwitchAt(float y, bool on);
  virtual void RenderTexts();
  virtual void RenderButton0(const Vector3* position);
  virtual void RenderButton1(const Vector3* position);
  virtual void RenderButton2(const Vector3* position);
  virtual void RenderButton3(const Vector3* position);
  virtual void RenderButton4(const Vector3* position);

 protected:
  WorldData* m_pWorldData;
};
