// The bar of level play: the objects still to find in the current search along the bottom of the
// screen (as texts, or as the parts' silhouettes with a count), the menubar strip at the left edge
// with the objective, zoom and pause buttons, and the two-part switch at the right end of the bar.
// The find-the-objects scene fills and empties its list; the world drives its update, drawing and
// pointer input, and keeps its list in the profile.
#pragma once

#include <cstddef>
#include <vector>

#include "C3DMath.h"
#include "CGameComponent.h"
#include "CDialogFrame.h"
#include "EngineFwd.h"
#include "ParseSizeFromFileName.h"
#include "win32/Win32Types.h"

class CInertiaPosition;

// Modes of the bar.
constexpr DWORD kToolbarTexts = 0;
constexpr DWORD kToolbarImages = 1;
constexpr DWORD kToolbarModeNone = 2;

// States of an entry.
constexpr DWORD kToolbarFadeIn = 0;
constexpr DWORD kToolbarShown = 1;
constexpr DWORD kToolbarFound = 2;
constexpr DWORD kToolbarFadeOut = 3;
constexpr DWORD kToolbarPulse = 4;

// Auto-scroll states of an overlong first entry.
constexpr DWORD kToolbarScrollWait = 0;
constexpr DWORD kToolbarScrollLeft = 1;
constexpr DWORD kToolbarScrollWaitEnd = 2;
constexpr DWORD kToolbarScrollReturn = 3;

// The five buttons of the strip (container ids), and the strip's own element.
constexpr INT kToolbarObjective = 0;
constexpr INT kToolbarObjectiveOff = 1;
constexpr INT kToolbarZoom = 2;
constexpr INT kToolbarZoomOff = 3;
constexpr INT kToolbarPause = 4;
constexpr UINT kToolbarButtons = 5;

// Bytes of the profile block: its header, then each entry.
constexpr size_t kToolbarStateHeaderSize = 18;
constexpr size_t kToolbarStateEntrySize = 44;

// One entry of the list: one kind of object, with how many of it remain.
struct ToolbarItem {
  INT count;
  BYTE shown;  // the entry has a display slot
  INT key;     // the object's name in the game strings; two entries never share a key
  WORD level;  // the level screen whose silhouette model pictures the object
  WORD layer;  // the group of that model
  float textWidth, textHeight;
  float imageWidth, imageHeight;  // reference pixels
  DWORD state;
  float progress;  // 0 to 1 within the state
  float shift;     // how far the entry is drawn left of its slot
  float slide;     // width change of the last re-measure, played out while shown
};

// A mode's bar: its height and the colours of its background and texts.
struct ToolbarModeRecord {
  float height;
  DWORD barColor;
  DWORD textColor;
};

class CToolbar : public CGameComponent {
 public:
  using CGameComponent::CGameComponent;
  ~CToolbar() override;

  // ---- Items and layout ----
  // TOOLBAR, MENUBAR and SWITCH settings, the strip, the bar's frame and background, the buttons,
  // the switch, the own drag inertia and the button container, then mode 0. 0, or 0x80000001 at
  // the first failure (a missing texture or object, a strip or switch texture name without its
  // size, the inertia); what was made stays for Unload.
  HRESULT Load() override;
  // Everything Load made goes back to the renderer; every entry is freed. 0. Load starts with it.
  HRESULT Unload() override;
  // One frame of level play: the entries' states and places, the scroll and the switch.
  void Update() override;

  // 0 texts only, 1 images and texts: the bar is laid out for it (less the switch's room while
  // the switch is active). 0; 0x80000001 for another mode, which changes nothing.
  virtual HRESULT SetMode(DWORD mode);
  // One more object of the key: a new entry at the end, or the count of the key's entry up by one
  // (its picture size the larger of both). imageSize is {width, height} in reference pixels.
  virtual void AddObject(INT key, WORD level, WORD layer, const float* imageSize, bool fadeIn);
  // One object of the key less (only the key is compared). True when the list is empty
  // afterwards, or when the removed entry was the last one and now fades out.
  virtual bool RemoveObject(INT key, WORD level, WORD layer, bool animate);
  // The key's entry pulses.
  virtual void HighlightObject(INT key, WORD level, WORD layer);
  // The key's entry has a display slot; false without one.
  virtual bool IsObjectShown(INT key, WORD level, WORD layer);
  // The counts of all entries.
  virtual INT GetRemainingCount();
  // No entry; with allowLastFading also a single entry that fades out.
  virtual bool IsEmpty(bool allowLastFading);
  virtual void Clear();
  // The entry's text ("%d x " before the name, or alone with pictures, when more than one is
  // left) measured again; with animate a narrower or wider text slides into place.
  virtual void MeasureItem(ToolbarItem* item, bool animate);
  // Every entry, after a language change.
  virtual void MeasureItems();
  // Drawn in this order each frame the stage shows the bar (after RenderSwitch).
  virtual void RenderBackground();
  virtual void RenderItems();
  virtual void RenderFrame();
  // String i centred across the screen in the bar, in the mode's text colour.
  virtual void RenderCenteredText(DWORD stringIndex);
  // The profile block: the header (item count, bar visible, visible slots, centred, speed factor,
  // mode) and 44 bytes per entry. 0, or 0x80000001 as soon as a write fails.
  virtual HRESULT SaveState(CStream* stream);
  // The block read whole before it replaces the list: a short block, a mode above 1, a state
  // above 4, a count below 0 or a float that is not finite is refused (0x80000001) and changes
  // nothing. Entries come back without a display slot, measured in the current language; the
  // scroll restarts.
  virtual HRESULT LoadState(CStream* stream, DWORD version = 0);

  // ---- Buttons, switch and scrolling ----
  // Buttons 0-3 by the world's objective text and whether zoom is allowed.
  virtual void UpdateButtons();
  // The button under both the press and the current pointer position does its job: 0, or
  // 0x80000001 when there is none.
  virtual HRESULT OnClick();
  // 0 on the bar or the strip, 0x80000001 over the scene.
  virtual HRESULT HitTest(float x, float y);
  // Pointer operations of the bar: 0 when it takes the event. A release toggles the switch when
  // both it and the press lie on it; otherwise it ends a drag of the list, which may throw it.
  virtual HRESULT OnPointerDown(float x, float y);
  virtual HRESULT OnPointerMove(float x, float y, const Vector3* move);
  virtual HRESULT OnPointerUp(float x, float y);
  virtual void ResetScroll();
  virtual bool IsCollapsed();
  // Collapsed = not show; unless keepSlide the slide jumps to its end; with burst an upward
  // burst of sparks at the switch.
  virtual void SetShown(bool show, bool keepSlide, bool burst);
  // The switch at the bar's right end, while it is active.
  virtual void RenderSwitch();
  // The tutorial's picture of the switch, centred across the screen at height y, clipped to the
  // front.
  virtual void RenderSwitchAt(float y, bool on);
  // The strip and its visible buttons.
  virtual void RenderTexts();
  // Button picture 0 to 4 alone at the position (the tutorial pages).
  virtual void RenderButton(UINT button, const Vector3* position);

  // ---- What the scene sets for a stage ----
  // How many entries may show at once.
  virtual void SetVisibleSlots(DWORD slots) { m_visibleSlots = slots; }
  // Multiplies the fade-in, slide, highlight and fade-out rates (not the pulse's).
  virtual void SetSpeedFactor(float factor) { m_speedFactor = factor; }
  // The entries are centred in the room.
  virtual void SetCentered(bool centered) { m_centered = centered ? 1 : 0; }
  // The current stage shows the bar: a removal then fades out even the last entry.
  virtual void SetBarVisible(bool visible) { m_barVisible = visible ? 1 : 0; }

  // ---- What the world, the scene and the other components read ----
  // The strip's on-screen width; other parts keep clear of it.
  virtual float GetMenubarWidth();
  // The virtual x up to which the strip, drawn by RenderTexts, hides the whole height of the screen
  // under an opaque picture (its left edge at or left of 0, a 24-bit picture drawn at full alpha);
  // 0 when it hides no such column.
  virtual float GetOpaqueMenubarRight();
  // The bar height of the current mode; 0 before a mode is set.
  virtual float GetBarHeight();
  // Entries that were fading in, shown or pulsing during the last Update.
  virtual DWORD GetLiveCount() { return m_liveCount; }
  // The switch is drawn and takes input: the world's second option byte is clear and the level
  // asks for the scene-view mode.
  bool IsSwitchActive();
  DWORD GetMode() const { return m_mode; }
  DWORD GetItemCount() const { return DWORD(m_items.size()); }
  // Null outside the list.
  const ToolbarItem* GetItem(DWORD index) const { return index < m_items.size() ? &m_items[index] : nullptr; }
  const ToolbarModeRecord& GetModeRecord(DWORD mode) const { return m_modes[mode & 1]; }
  virtual bool IsPressed() const { return m_pressed != 0; }
  // The position of button i (0 to 4).
  const float* GetButtonPosition(UINT button) const {
    return m_buttonPositions[button < kToolbarButtons ? button : 0];
  }
  CDialogFrame* GetFrame() const { return m_pFrame; }

 private:
  // The tests' look at what the game itself never reads (tests/fixtures/game).
  friend struct ToolbarProbe;

  HRESULT LoadSettings();
  // A texture name of the settings that must carry the picture's size ("name.WxH.ext") into name
  // (kWorldPathLength characters), and that size; (-1, -1), logged, when it does not.
  SizePair ReadSizedName(const WCHAR* section, const WCHAR* key, const WCHAR* defaultName, WCHAR* name);
  HRESULT LoadMenubar();
  HRESULT LoadFrame();
  HRESULT LoadButtons();
  HRESULT LoadSwitch();
  HRESULT LoadButtonContainer();
  // The width an entry takes: its text in mode 0, its picture (x uniform scale) in mode 1.
  float ItemWidth(const ToolbarItem& item) const;
  // The entry's text as MeasureItem measures and RenderItems draws it.
  void ItemText(const ToolbarItem& item, WCHAR* text, size_t capacity) const;
  // The key's game string, or "MISSING GAME STRING !!!".
  const WCHAR* ObjectName(INT key) const;
  ToolbarItem* FindItem(INT key);
  // The scene's silhouette model when the entry's level is a find-the-objects scene whose model
  // holds the entry's group; null otherwise.
  C3DObject* SilhouetteOf(const ToolbarItem& item) const;
  void DrawText(const WCHAR* text, float x, float y, DWORD color, float size, DWORD flags);
  void DrawSilhouette(C3DObject* model, const ToolbarItem& item, float x, float y);
  // The item pass of Update; then the scroll of an overlong first entry.
  void UpdateItems(float dt);
  void UpdateScroll(float dt);
  // The scroll offset held within [m - e, e] for the first entry drawn wider than the room.
  void ClampScroll(float firstWidth);
  void DrawSwitch(float x, float y, float slide);
  bool IsOnBar(float x, float y);

  // The settings section of the bar's strip and buttons, and how the bar's textures are made.
  static constexpr const WCHAR* kMenubarSection = u"MENUBAR";
  static constexpr DWORD kTextureFlags = 0x10000001;
  static constexpr DWORD kTextureFormat = 82;

  DWORD m_textFadeColor = 0xFFFF0000;
  float m_fadeInSpeed = 0.0f;
  float m_renderSpeed = 0.0f;
  float m_highlightSpeed = 0.0f;
  float m_fadeOutSpeed = 0.0f;
  float m_speedFactor = 1.0f;
  C3DObject* m_pBackgroundQuad = nullptr;
  CDialogFrame* m_pFrame = nullptr;
  C3DTexture* m_frameTextures[kDialogFramePieces] = {};
  ToolbarModeRecord m_modes[2] = {};
  DWORD m_mode = kToolbarModeNone;
  float m_borderHeight = 0.0f;
  C3DObject* m_pMenubarStrip = nullptr;
  C3DContainer* m_pMenubarNode = nullptr;  // the strip's place in the button container
  float m_menubarLeft = 0.0f;
  float m_menubarWidth = 0.0f;
  C3DObject* m_pButtonsMesh = nullptr;
  float m_buttonHalfWidth = 0.0f;
  float m_buttonPositions[kToolbarButtons][3] = {};
  C3DObject* m_pSwitchMesh = nullptr;
  float m_switchPosition[3] = {0.0f, 0.0f, 0.0f};
  float m_switchFrontHalfWidth = 0.0f;
  float m_switchHalfHeight = 0.0f;       // the texture's, in texture pixels
  float m_switchDrawnHalfHeight = 0.0f;  // on the screen
  float m_switchTravel = 0.0f;
  float m_switchSlide = 1.0f;
  BYTE m_collapsed = 1;
  std::vector<ToolbarItem> m_items;
  float m_startX = 0.0f;
  float m_separator = 0.0f;
  float m_availableWidth = 0.0f;
  float m_baseAvailableWidth = 0.0f;
  BYTE m_barVisible = 1;
  DWORD m_visibleSlots = 0;
  BYTE m_centered = 0;
  DWORD m_liveCount = 0;
  BYTE m_pressed = 0;
  float m_scrollOffset = 0.0f;
  CInertiaPosition* m_pInertia = nullptr;
  float m_autoScrollTimer = 0.0f;
  DWORD m_autoScrollState = kToolbarScrollWait;
  float m_springFactor = 0.0f;
  C3DContainer* m_pButtonContainer = nullptr;
};
