// The base of the game's dialog box: it lays out the button records that the derived dialog hands
// it as scene containers (framed buttons and texts, paragraphs, sliders, one text-entry line, side
// buttons, shadows and the navigation buttons 995 to 999), reads the keyboard and pointer into a
// pressed-button id, edits the entry text, plays the click sound and opens web pages.
#pragma once

#include <cstddef>

#include "C3DContainerText.h"
#include "C3DMath.h"
#include "CComponent.h"
#include "win32/Win32Types.h"

struct WorldData;
class C3DContainer;
class C3DContainerObject;
class C3DObject;
class CDialogFrame;
class CEngineModule;
class COrvaneFont;
class CSoundsManager;
class CStream;

// Item kinds of a button record.
constexpr INT kMenuText = 0;
constexpr INT kMenuButton = 1;
constexpr INT kMenuWideText = 2;  // a text that makes both frames one width
constexpr INT kMenuParagraph = 3;
constexpr INT kMenuSlider = 4;

// States of a button record.
constexpr INT kMenuNormal = 0;
constexpr INT kMenuDimmed = 1;
constexpr INT kMenuDisabled = 2;

// Side buttons of a record's flags. Each bit shifted left by 4 gives the side button a hit
// rectangle, shifted left by 8 dims it.
constexpr DWORD kSideLeftOutside = 0x10000;
constexpr DWORD kSideRightOutside = 0x20000;
constexpr DWORD kSideLeftInside = 0x40000;
constexpr DWORD kSideRightInside = 0x80000;

// Navigation ids: previous, the two next buttons and the two close buttons.
constexpr INT kNavigationPrevious = 995;
constexpr INT kNavigationNextEx = 996;
constexpr INT kNavigationNext = 997;
constexpr INT kNavigationCloseEx = 998;
constexpr INT kNavigationClose = 999;
// In the order of the navigation records.
constexpr INT kNavigationIds[5] = {kNavigationClose, kNavigationCloseEx, kNavigationNext, kNavigationNextEx,
                                   kNavigationPrevious};
constexpr int kNavigationCount = 5;
// What GetPressedButton answers when nothing was pressed.
constexpr INT kNoButtonPressed = 5;

constexpr size_t kMenuTextLength = 260;
constexpr WORD kNoSound = 0xFFFF;

// One item of a dialog, built by the derived dialog.
struct MenuButton {
  INT id;        // indexes the derived dialog's string indices
  INT eventId;   // id of the item's node, reported when it is pressed; -1 = the id
  INT kind;      // kMenuText ... kMenuSlider
  INT state;     // kMenuNormal, kMenuDimmed, kMenuDisabled
  INT shadowLook;  // 0 none; else the look GetButtonOffset places
  INT columns;   // 0 or 1 one item per row, 2 or 3 columns
  DWORD flags;   // side buttons
  float yOffset;  // added to the item's row position
};

struct NavigationButton {
  float x, y, z;
  C3DContainerObject* object;
};

// What the dialog reads of the world's services, answered afresh for each operation by
// MenusManager::GetServices.
struct MenuServices {
  COrvaneFont* font;        // null: texts measure as empty lines and are not wrapped
  CSoundsManager* sounds;   // null: no click sound
  CEngineModule* audio;     // null: no click sound
  INT fontKind;             // 2: texts hold the font's codes (indexed strings)
  const WORD* symbols;      // the strings manager's symbol table; null: the identity
  UINT symbolCount;
  WCHAR breakCharacter;     // where lines may break; 0 for a language written without blanks
  const WCHAR* noBreakAfter;   // word-wrap sets; may be null
  const WCHAR* noBreakBefore;
  float menuFontSize[2];    // width, height
  float gameFontSize[2];
  WORD textBorder;          // taken off the screen width for a paragraph's wrap width
  float soundVolume;        // 0: the click is not played
  DWORD textureSourceKind;  // 1 program block, 2 main pack, 4 plain file
};

class MenusManager : public CComponent {
 public:
  explicit MenusManager(WorldData* worldData);
  // Frees the string indices.
  ~MenusManager() override;
  MenusManager(const MenusManager&) = delete;
  MenusManager& operator=(const MenusManager&) = delete;

  // The tick mesh of the sliders and its texture; 0x80000001 when either cannot be made.
  HRESULT Load() override;
  // Releases the frames, meshes, containers and string indices; 0.
  HRESULT Unload() override;
  HRESULT OnMessage(WorldMessage* message) override;
  HRESULT Resize(WORD width, WORD height, bool apply) override;
  void Update() override;
  void Render() override;

  virtual void HideButtons();
  // Previous shows 995, next 997; cancel or ok shows 998 when next or ok is set, else 999.
  virtual void ShowButtons(bool previous, bool next, bool cancel, bool ok);
  virtual void UpdateButtons();
  virtual void RenderButtons();
  // Lays out and builds the dialog of the kind from the derived dialog's records; 0x80000001
  // without both frames or when a container cannot be made.
  virtual HRESULT BuildDialog(INT kind);
  virtual void ReplaySound();
  virtual HRESULT PlaySound();
  // The f32 border and the u16 sound index; 0, or 0x80000001 on a short read or a border that is
  // not a finite size.
  virtual HRESULT ReadReleaseData(CStream* stream);

  virtual HRESULT OnBack() = 0;
  virtual HRESULT OnValidate() = 0;
  virtual HRESULT OnPrevious() = 0;
  // The records of the current kind, kept by the derived dialog until its next call.
  virtual const MenuButton* BuildButtonList(UINT* count) = 0;
  // Adds the navigation buttons of the current kind to the dialog container.
  virtual void ShowNavigationButtons(C3DContainer* dialog) = 0;
  // Writes the record's text (at most capacity characters with the terminator); 0 or more marks
  // the entry item (flag 0: its value, flag 1: a placeholder of the widest allowed character).
  virtual HRESULT GetButtonText(const MenuButton* record, WCHAR* text, size_t capacity, BYTE flag) = 0;
  // The wrap width of a paragraph: the virtual screen width less the text border.
  virtual WORD GetItemWidth(const MenuButton* record);
  // The fewest lines a paragraph is high: 1.
  virtual WORD GetItemMode(const MenuButton* record);
  // The items mesh of n quads and the five navigation buttons (hidden); 0x80000001 when a mesh or
  // a container cannot be made.
  virtual HRESULT CreateButtons(UINT count);
  virtual void SetTextCallback(ContainerTextCallback callback);
  // The vertical anchor of the rows, a fraction of the screen height.
  virtual float GetTextScale() = 0;
  virtual Vector3* GetButtonOffset(Vector3* out, INT look) = 0;
  // 0 to 1, or -1 for no value.
  virtual float GetSliderValue(const MenuButton* record) = 0;
  // Gives a side button (or its shadow) its texture and quad of the items mesh.
  virtual void GetButtonTexture(DWORD sideBit, const MenuButton* record, C3DContainerObject* object) = 0;
  // Gives a navigation button its mesh, texture and quad.
  virtual void GetNavButtonFrame(INT id, C3DContainerObject* object) = 0;
  virtual float GetScale();
  // count times the widest of the characters at the game font size, cut to what fits the width
  // (0: no limit) and to the buffer (capacity characters with the terminator).
  virtual void FillWithWidestChar(WCHAR* out, size_t capacity, UINT count, const WCHAR* characters, WORD width);

  // 995 for Backspace, else 997 for Space or Enter, else the navigation button hit at the press
  // and the release of the left button this frame, else 5.
  INT GetPressedButton();
  // The value the pointer gives a slider row (its node), lighting its bars to match.
  float SliderFromPointer(C3DContainer* row);
  float SetSliderValue(C3DContainer* row, float value);
  // One frame of typing into the entry: 0 when Enter was typed, otherwise 0x80000001. The text
  // never holds more than maximumLength characters nor outgrows its buffer.
  HRESULT EditText(BYTE maximumLength, const WCHAR* allowed);

  const WCHAR* GetEntryText() const { return m_entryText; }
  C3DContainerText* GetEntryContainer() const { return m_pEntryContainer; }
  C3DContainer* GetDialogContainer() const { return m_pDialogContainer; }
  C3DContainer* GetButtonContainer() const { return m_pButtonContainer; }
  C3DObject* GetItemsMesh() const { return m_pItemsMesh; }
  C3DObject* GetTickMesh() const { return m_pTickMesh; }
  const NavigationButton* GetNavigationButton(int index) const;
  INT GetDialogKind() const { return m_dialogKind; }
  // The half size of a navigation button (the normal button half-width).
  float GetNavigationHalfSize() const { return m_navigationHalfSize; }
  WORD GetSoundIndex() const { return m_soundIndex; }

 protected:
  // The world's services as the dialog uses them: the managed world's font, strings, sounds,
  // audio module and textures' source kind, and the settings' defaults of the text sizes and
  // border, which the game's dialog replaces by its world's.
  virtual void GetServices(MenuServices* out);
  // The symbol table's entry for the character (the character itself outside indexed strings).
  WCHAR Symbol(const MenuServices& services, WCHAR c) const;
  Vector3 MeasureText(const MenuServices& services, const WCHAR* text, float sx, float sy) const;
  // Wraps source at the menu font size into destination (capacity characters); without a font the
  // text is copied as it stands.
  void WrapText(const MenuServices& services, const WCHAR* source, WCHAR* destination, size_t capacity,
                WORD width, BYTE keepTrailing) const;
  // The entry text, wrapped at the entry's wrap width, with the cursor, into the entry container.
  void ShowEntry(const MenuServices& services, BYTE keepTrailing);
  void ReleaseContainer(C3DContainer*& container);

  WorldData* m_pWorldData;
  float m_border = 0.0f;
  CDialogFrame* m_pButtonFrame = nullptr;
  CDialogFrame* m_pItemFrame = nullptr;
  float m_horizontalMargin = 0.0f;  // in menu-font widths
  float m_verticalMargin = 0.0f;    // in menu-font heights
  float m_tickHalfWidth = 1.0f;
  float m_tickHalfHeight = 1.0f;
  float m_navigationHalfSize = 1.0f;  // also the hit half size of the outer side buttons
  float m_innerSideHalfSize = 1.0f;
  float m_innerSideInset = 0.0f;  // in borders
  float m_innerSideVerticalFactor = 0.0f;
  float m_rowSpacing = 0.0f;  // a fraction of the virtual screen height
  INT m_dialogKind = -1;
  DWORD* m_pStringIndices = nullptr;  // allocated with ENGINE_ALLOC by the derived dialog
  INT m_hoveredId = -1;
  C3DObject* m_pItemsMesh = nullptr;
  C3DObject* m_pTickMesh = nullptr;
  C3DContainer* m_pDialogContainer = nullptr;
  C3DContainerText* m_pEntryContainer = nullptr;
  WCHAR m_entryText[kMenuTextLength] = {};
  NavigationButton m_navigation[kNavigationCount] = {};
  C3DContainer* m_pButtonContainer = nullptr;
  ContainerTextCallback m_textCallback = nullptr;
  WORD m_soundIndex = kNoSound;

 private:
  struct Measures;
  void MeasureItems(const MenuServices& services, const MenuButton* records, UINT count, Measures* out);
  HRESULT BuildItem(const MenuServices& services, const MenuButton& record, C3DContainerObject* node,
                    float halfWidth, float halfHeight, float widestSlider);
  HRESULT AddSliderTicks(const MenuButton& record, C3DContainerObject* node, float widestSlider);
  HRESULT AddSideButtons(const MenuButton& record, C3DContainerObject* node, float halfWidth, float halfHeight,
                         const Vector3* shadowOffset);
  void LightSlider(C3DContainer* row, UINT lit);
};

// Opens a web address (http or https) in the browser, through the shell's document opening; then,
// with the quit flag, ends the program. Anything else is logged (in the world's log when given)
// and refused with 0x80000001, and the program goes on.
HRESULT ShellOpenUrl(const WCHAR* document, BYTE quit, const WorldData* worldData = nullptr);
