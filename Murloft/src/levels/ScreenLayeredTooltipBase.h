// A tooltip panel drawn over level play: authored closed, it slides in to the right by the menubar
// width plus its own slide distance and back again, opens and closes by its tab, fades the items
// that the scenes put into it, queues texts for the in-game popup and can be locked by the
// scripted actions. The base of the simple (collection) and the inventory tooltips.
#pragma once

#include <vector>

#include "EngineFwd.h"
#include "ScreenLayeredBase.h"
#include "win32/Win32Types.h"

// Panel states.
constexpr INT kTooltipOpen = 0;
constexpr INT kTooltipClosed = 1;
constexpr INT kTooltipOpening = 2;
constexpr INT kTooltipClosing = 3;
// Animate's answer while the panel slides or a layer fades.
constexpr INT kTooltipBusy = 3;
// The slide parameter's change per tick.
constexpr float kTooltipSlideSpeed = 0.1f;
// An item record that shows nothing.
constexpr WORD kNoItemLayer = 0xFFFF;
// No pending text; no selected target.
constexpr DWORD kNoTooltipText = 0xFFFFFFFF;
// The layer kinds a panel gives a role to.
constexpr DWORD kTooltipItemKind = 2;
constexpr DWORD kTooltipTabKind = 4;
constexpr DWORD kTooltipBackgroundKind = 11;

// The one parameter record of a tooltip (the kinds may append to it).
struct TooltipParamRecord {
  ParamRecord head;
  WORD slideSound;
};

// The fields every item record starts with.
struct TooltipItem {
  WORD layer;  // the panel layer that shows the item; kNoItemLayer: none
  WORD level;  // the level screen whose part puts the item into the panel
  WORD part;   // that part's layer in its level screen
};

class ScreenLayeredTooltipBase : public ScreenLayeredBase {
 public:
  ScreenLayeredTooltipBase(WorldData* worldData, WORD screenIndex);
  ~ScreenLayeredTooltipBase() override;

  // The layered screen's two meshes; 0 or 0x80000001.
  HRESULT Load() override;
  // The pending texts, then the layered screen's release; 0.
  HRESULT Unload() override;
  // An open panel's tab hit at press and release closes it (slide sound): 0. 0x80000001 when
  // locked, not open, while a particle trail flies, or off the tab.
  HRESULT OnClick(float x, float y) override;
  // "<prefix>_tooltip_<index>.obj.3dx", ".ani.3dx" and ".col.3dx", then x and y of every vertex of
  // both meshes times the uniform scale. 0 or 0x80000001.
  HRESULT LoadReleaseModel() override;
  // The layered screen's progress block, then completed, locked, t, state and the pending texts,
  // then the kind's fields.
  HRESULT SaveProgress(CStream* stream) override;
  // The same block, taken whole or not at all: another layer count, a short block or a pending
  // count the block cannot hold changes nothing. A state outside 0-3 reads as closed, a t outside
  // 0-1 is held to it (0 when not a number).
  HRESULT LoadProgress(CStream* stream, DWORD version) override;
  // The layer block (one parameter), locked, state (outside 0-3: closed), slide distance (times
  // the uniform scale), item count, slide sound and the items; then every layer's draw and pick x
  // and y and its depth times the uniform scale. A short read, a failed AllocateItems, an item
  // layer outside the layers (but kNoItemLayer) or a file without its parameter fail with
  // 0x80000001. The kinds read their own data after it.
  HRESULT ReadReleaseData(CStream* stream) override;
  // With scene groups and a snapshot, every layer but skipIndex gets its flags back from the
  // snapshot; false.
  bool UpdateTriggers(INT key, INT skipIndex) override;
  // The base record is made, but only a kind reads a file: 0x80000001 here.
  HRESULT AllocateParamRecords() override;
  ParamRecord* GetParamRecord(DWORD index) override;

  // Open or opening.
  virtual bool IsOpen();
  // The kind's item records for the item count; 0 here, with no records.
  virtual HRESULT AllocateItems();
  // Null outside the records.
  virtual TooltipItem* GetItem(DWORD index);
  // The layer of the first record (but empty ones) of that level's part; -1 for none.
  virtual INT FindItem(WORD level, WORD part);
  // The part's item layer fades (fade) or flips at once, is marked collected and the panel opens
  // unless it is locked or open. The layer, or -1 when no item names the part (nothing changes).
  virtual INT TogglePart(WORD level, WORD part, bool fade);
  // False here.
  virtual bool CheckCompletion();
  // A closed or closing panel starts opening; every other open tooltip of the world closes. The
  // key is the kind's (ignored here); false here.
  virtual bool Open(DWORD key);
  // Nothing here.
  virtual void ShowItemHint();
  // One frame of the slide and of the layer fades, then the offset; kTooltipBusy while either
  // moves, else 0.
  virtual INT Animate();
  // The layers with their channels at the slide offset; nothing while locked.
  void Render() override;
  // A closed panel's tab hit at press and release opens it (slide sound): 0. 0x80000001 when
  // locked, open or off the tab.
  virtual HRESULT OnClickClosed(float x, float y);

  // Open or opening becomes closing.
  void Close();
  // t = 0, closed.
  void Reset();
  // The world's lock and unlock: closing unless closed, then locked; opening unless open, then not
  // locked.
  void Lock();
  void Unlock();
  // The popup texts waiting, oldest first: append one, the oldest (kNoTooltipText when none),
  // drop the oldest.
  void PushPopupText(DWORD text);
  DWORD PeekPopupText() const;
  void PopPopupText();
  // The panel without channels, slid open or not (the tutorial pages).
  void RenderParts(bool slid);
  // The slide sound (both ways by the tab).
  void PlaySlideSound();

  BYTE IsLocked() const { return m_locked; }
  BYTE IsCompleted() const { return m_completed; }
  INT GetState() const { return m_state; }
  float GetProgress() const { return m_progress; }
  float GetSlideDistance() const { return m_slideDistance; }
  DWORD GetItemCount() const { return m_itemCount; }
  // kNoSoundIndex without the record.
  WORD GetSlideSound();

 protected:
  TooltipParamRecord* GetTooltipRecord();
  // One record of size bytes (zeroed, starting with a TooltipParamRecord) in place of any before.
  HRESULT AllocateTooltipRecord(size_t size);
  // The kinds' part of the progress block; LoadKindProgress changes nothing unless it read all.
  virtual HRESULT SaveKindProgress(CStream* stream);
  virtual HRESULT LoadKindProgress(CStream* stream);
  // A sound of the panel by index, as the game plays and preloads one.
  virtual void PlayScreenSound(WORD index);
  virtual void LoadScreenSound(WORD index);
  // Whether the world's current level is a find-the-objects scene.
  bool IsCurrentLevelScene() const;
  // The menubar width, 0 while the current level suppresses the strip.
  float MenubarWidth() const;
  // The press and the current pointer point both fall on the layer, x less the slide offset.
  bool PointerHitsLayer(DWORD layer);
  // The layer's collision group at its pick position (x plus the slide offset) in the colour, for
  // the developer overlay.
  void RenderCollisionGroup(DWORD layer, DWORD color);
  // The collision groups the overlay may visit.
  DWORD CollisionGroupCount() const;
  // The game state's developer flag and developer switch 3.
  bool IsDeveloperDrawing() const;

  BYTE m_locked = 0;
  BYTE m_completed = 0;
  INT m_state = kTooltipClosed;
  float m_slideDistance = 0.0f;
  float m_slideOffset = 0.0f;
  std::vector<DWORD> m_pendingTexts;
  DWORD m_itemCount = 0;

 private:
  // The tests' look at what the game itself never reads (tests/fixtures/game).
  friend struct TooltipProbe;

  // The tab test of both click operations.
  bool HitsTab();
};
