// A full-screen page of picture items laid out in pages of columns and rows: one quad per item
// cut from a picture sheet, a shadow, the picture and a caption under it, drawn through engine
// containers. The base of the more-games and more-bonus pages, which bring the items, the strings
// file and what a click does; the dialog's navigation buttons turn the pages.
#pragma once

#include <cstddef>

#include "CGameComponent.h"
#include "EngineFwd.h"
#include "win32/Win32Types.h"

class CMenuDialog;
class CGameWorld;

// Characters of an item's caption and of a more-games entry's texts, terminator included.
constexpr size_t kMoreCaptionLength = 260;
constexpr size_t kMoreAppNameLength = 32;
constexpr size_t kMoreAddressLength = 260;

// The sheet mesh's words.
constexpr DWORD kMoreSheetKind = 0x28010;
constexpr DWORD kMoreSheetOptions = 0x20C29;

// The items a page may hold: the page containers' ids ((page + 1) x item count) stay within the
// containers' 24-bit ids.
constexpr DWORD kMoreMaximumItems = 4095;

// The head every page's item record starts with.
struct MoreItem {
  WCHAR caption[kMoreCaptionLength];
  INT column;    // of the item's cell in the picture sheet, from 0
  INT row;
  BYTE enabled;  // 0: no quad and no place on the pages
};

class CMoreBase : public CGameComponent {
 public:
  using CGameComponent::CGameComponent;
  // Frees the records and deletes the string table.
  ~CMoreBase() override;

  using CComponent::Load;
  // Release.
  HRESULT Unload() override;
  // The sheet mesh (one group of one quad per record) and the root container. 0, or 0x80000001
  // when the renderer makes neither.
  virtual HRESULT Load(INT language, float reservedHeight);
  // Record i, or null outside the records.
  virtual MoreItem* GetItem(DWORD index);

  // Writes the quads of the enabled records and builds the pages of count items in cells sized
  // from the larger of the picture and the caption; the pages take the screen less the reserved
  // height at the bottom and are centred on it. 0, or 0x80000001 when a container cannot be made.
  HRESULT BuildPages(DWORD count, DWORD columns, DWORD rows, const float* captionSize, float reservedHeight,
                     DWORD cellWidth, DWORD cellHeight);
  // Shows page p's container and hides the others.
  void ShowPage(DWORD page);
  // Deletes the mesh and the containers, unloads and deletes the string table, frees the records;
  // 0.
  HRESULT Release();

  // The page's container, or null.
  C3DContainer* GetPageContainer(DWORD page) const;

 protected:
  // The page's strings file of the language ("strings/_strings.<code><part>" with the string
  // mode's extension, its path into path), read into a new table that replaces the old one. 0, or
  // 0x80000001 when it is missing (*missing then set) or unreadable.
  HRESULT LoadStrings(INT language, const WCHAR* part, WCHAR* path, size_t capacity, bool* missing);
  // count zeroed records of size bytes each; 0x80000001 (and the world's out-of-memory) when they
  // cannot be allocated.
  HRESULT AllocateRecords(DWORD count, size_t size);
  // The caption with every coded '|' made a line feed, measured with the main font at the game
  // text size; the largest width and height so far kept in size.
  void PrepareCaption(WCHAR* caption, float* size) const;
  // The picture sheet onto every group of the mesh, from the section's key
  // "<keyStem>_<platform key>" (the default name when it is missing).
  HRESULT LoadSheet(const WCHAR* section, const WCHAR* keyStem, const WCHAR* defaultName);
  // The dialog's navigation buttons where they can move (995 after the first page, 997 before
  // the last) and its close button 998, then the pages' positions brought up to date.
  void ShowPageButtons();
  // The record of the item under both the press and the current point in the frame of the
  // release (the click sound played), else -1.
  INT ClickedItem();
  // A page turn by the pressed button (995 back, 996 and 997 on, each only where a page is):
  // true when the event was one of them.
  bool TurnPage(INT event);

  CGameWorld* World() const;
  CMenuDialog* Dialog() const;
  // The game text size pair (30 x 30 without a game world).
  const float* GameTextSize() const;

  C3DObject* m_pSheetMesh = nullptr;
  BYTE* m_pRecords = nullptr;
  size_t m_recordSize = 0;
  DWORD m_recordCount = 0;
  DWORD m_currentPage = 0;
  DWORD m_pageCount = 0;
  C3DContainer* m_pRoot = nullptr;
  StringsRaw* m_pStrings = nullptr;

 private:
  // The tests' look at what the game itself never reads (tests/fixtures/game).
  friend struct MoreBaseProbe;

  void FreeRecords();

  DWORD m_columns = 0;
  DWORD m_rows = 0;
  float m_cellWidth = 0.0f;
  float m_rowHeight = 0.0f;
};
