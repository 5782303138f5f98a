/*
 * Keeps a block of item records, a mesh with one quad per record, and a tree of containers that
 * shows the quads page by page. A derived page fills the records through AllocateRecords, then
 * calls Load, LoadSheet and BuildPages in that order, because the mesh is sized by the record
 * count and the pages need mesh and root. The record index ties the parts together: it is the mesh
 * group, the item container's id and the result of ClickedItem. Each frame, input moves
 * m_currentPage and ShowPage makes that page visible.
 */
#include "CMoreBase.h"

#include <algorithm>
#include <cmath>

#include "AutoLoad.h"
#include "C3DContainer.h"
#include "C3DContainerObject.h"
#include "C3DContainerText.h"
#include "C3DEngine.h"
#include "C3DObject.h"
#include "CGameWorld.h"
#include "CManagedWorld.h"
#include "CMenuDialog.h"
#include "COrvaneFont.h"
#include "CStream.h"
#include "CStringsManager.h"
#include "DrawContainerTextCallback.h"
#include "GameState.h"
#include "GameWorldAccess.h"
#include "ModuleRegistry.h"
#include "OrvaneFormat.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "StringsRaw.h"
#include "WorldAccess.h"
#include "WorldData.h"
#include "WorldObjects.h"

namespace {

constexpr DWORD kAnyId = 0xFFFFFFFF;
constexpr DWORD kShadowColor = 0x7F000000;
constexpr WORD kCaptionFlags = 0x104;
constexpr INT kStrip = 0;
constexpr INT kNoCulling = 1;
constexpr float kDefaultTextSize[2] = {30.0f, 30.0f};
constexpr WCHAR kLineFeed = 10;
constexpr WCHAR kBar = '|';
// Columns or rows of a page beyond any screen: a cell of no size fits this many.
constexpr double kMostCells = 65535.0;
// The page's texture: shareable, the interface format.
constexpr DWORD kSheetTextureFlags = 1;
constexpr DWORD kSheetTextureFormat = 82;

// How many cells of the size fit the room, at least one.
DWORD CellsIn(float room, float cell) {
  const double n = double(room) / double(cell);
  // The negated test also catches NaN from 0 / 0 and a negative room. A room of 1024 with cells of
  // 250 gives 4.096, so 4; a cell of size 0 gives infinity, which is cut to 65535 before the cast.
  if (!(n >= 1.0)) return 1;
  return DWORD(std::floor(std::min(n, kMostCells)));
}

void CloseStream(CStream* stream) {
  stream->Close();
  delete stream;
}

}  // namespace

CMoreBase::CMoreBase(WorldData* worldData) : m_pWorldData(worldData) {}

// The mesh and the containers are not deleted here, so Release has to run first.
CMoreBase::~CMoreBase() {
  FreeRecords();
  delete m_pStrings;
  m_pStrings = nullptr;
}

CGameWorld* CMoreBase::World() const { return GameWorldOf(m_pWorldData); }

CMenuDialog* CMoreBase::Dialog() const {
  CGameWorld* world = World();
  return world ? world->GetMenuDialog() : nullptr;
}

const float* CMoreBase::GameTextSize() const {
  CGameWorld* world = World();
  return world ? world->GetGameTextSize() : kDefaultTextSize;
}

void CMoreBase::FreeRecords() {
  if (m_pRecords) ENGINE_FREE(m_pRecords);
  m_pRecords = nullptr;
  m_recordCount = 0;
}

// The old block goes first, so a failure leaves no records at all. A count of 0 still allocates
// one record, which lets an empty page succeed while GetItem gives null for every index.
HRESULT CMoreBase::AllocateRecords(DWORD count, size_t size) {
  FreeRecords();
  m_pRecords = static_cast<BYTE*>(ENGINE_CALLOC(count ? count : 1, size));
  if (!m_pRecords) {
    m_pWorldData->lastResult = RESULT_OUT_OF_MEMORY;
    return RESULT_FAIL;
  }
  m_recordSize = size;
  m_recordCount = count;
  return RESULT_OK;
}

// Steps by m_recordSize, not by sizeof(MoreItem): derived records are longer, and only their head
// is a MoreItem.
MoreItem* CMoreBase::GetItem(DWORD index) {
  return m_pRecords && index < m_recordCount ? reinterpret_cast<MoreItem*>(m_pRecords + index * m_recordSize)
                                             : nullptr;
}

// The current table is replaced only once the new one has been read, so a failure leaves
// m_pStrings as it was. *missing turns false when the stream opens, even if reading it then fails.
HRESULT CMoreBase::LoadStrings(INT language, const WCHAR* part, WCHAR* path, size_t capacity, bool* missing) {
  path[0] = 0;
  *missing = true;
  CGameWorld* world = World();
  CStringsManager* strings = world ? world->GetStringsManager() : nullptr;
  if (!strings || strings->MakeStringFilePath(world->GetFontType(), kStringsFolder, language, part, path, capacity) < 0)
    return RESULT_FAIL;
  CManagedWorld* managed = ManagedWorldOf(m_pWorldData);
  CStream* stream = managed ? managed->OpenRawStream(path, 0) : nullptr;
  if (!stream) return RESULT_FAIL;
  *missing = false;
  auto* table = new (std::nothrow) StringsRaw(m_pWorldData);
  const HRESULT r = table ? table->Load(stream) : RESULT_FAIL;
  CloseStream(stream);
  if (r < 0) {
    delete table;
    return RESULT_FAIL;
  }
  delete m_pStrings;
  m_pStrings = table;
  return RESULT_OK;
}

void CMoreBase::PrepareCaption(WCHAR* caption, float* size) const {
  CGameWorld* world = World();
  CStringsManager* strings = world ? world->GetStringsManager() : nullptr;
  WCHAR bar[2] = {kBar, 0};
  // With the indexed font type the caption holds coded symbols, so the bar is decoded the same way
  // before it is compared.
  if (strings && world->GetFontType() == kFontTypeIndexed) strings->DecodeSymbols(bar);
  for (WCHAR* c = caption; *c; ++c) {
    if (*c == bar[0]) *c = kLineFeed;
  }
  COrvaneFont* font = world ? world->GetFont() : nullptr;
  if (!font) return;
  const float* text = GameTextSize();
  const Vector3 measured = font->Measure(caption, text[0], text[1]);
  // size only grows, so its width and height may come from different captions.
  size[0] = std::max(size[0], measured.x);
  size[1] = std::max(size[1], measured.y);
}

HRESULT CMoreBase::LoadSheet(const WCHAR* section, const WCHAR* keyStem, const WCHAR* defaultName) {
  CManagedWorld* world = ManagedWorldOf(m_pWorldData);
  const INT platform = world ? world->GetPlatformIndex() : 0;
  const WCHAR* platformKey = platform >= 0 && platform < 15 ? g_PlatformDescriptors[platform].key : u"";
  WCHAR key[64];
  FormatString(key, 64, u"%s_%s", keyStem, platformKey);
  return AutoLoad3DObjectTextureFromParam(TextureSourceKind(m_pWorldData), m_pSheetMesh, kSheetTextureFlags,
                                          kSheetTextureFormat, 0, m_pWorldData->gameSettings, section, key,
                                          defaultName, m_pWorldData) < 0
             ? RESULT_FAIL
             : RESULT_OK;
}

// The records must already be allocated: 10 records make 10 groups, 40 vertices and 40 indices.
// After a failure the mesh may remain until Release.
HRESULT CMoreBase::Load(INT, float) {
  C3DEngine* engine = WorldEngine(m_pWorldData);
  if (!engine) return RESULT_FAIL;
  m_pSheetMesh = engine->CreateObject(kMoreSheetKind, kMoreSheetOptions);
  if (!m_pSheetMesh) return RESULT_FAIL;
  // A page without items has no quad to make.
  if (m_recordCount && m_pSheetMesh->Create(m_recordCount, 4 * m_recordCount, 4 * m_recordCount) < 0)
    return RESULT_FAIL;
  m_pRoot = engine->CreateContainer(kAnyId, false);
  return m_pRoot ? RESULT_OK : RESULT_FAIL;
}

HRESULT CMoreBase::Release() {
  DeleteWorldObject(m_pWorldData, m_pSheetMesh);
  DeleteWorldContainer(m_pWorldData, m_pRoot);
  m_pageCount = 0;
  m_currentPage = 0;
  if (m_pStrings) m_pStrings->Clear();
  delete m_pStrings;
  m_pStrings = nullptr;
  FreeRecords();
  return RESULT_OK;
}

HRESULT CMoreBase::Unload() { return Release(); }

// Item ids run from 0 to m_recordCount - 1 and page ids start above them: with 10 records, page 0
// has id 10 and page 1 has id 20.
C3DContainer* CMoreBase::GetPageContainer(DWORD page) const {
  return m_pRoot && page < m_pageCount ? m_pRoot->FindById((page + 1) * m_recordCount) : nullptr;
}

// count must be the number of enabled records, since it sets the number of pages. columns and rows
// describe the picture sheet; the grid on the screen is worked out separately below.
HRESULT CMoreBase::BuildPages(DWORD count, DWORD columns, DWORD rows, const float* captionSize, float reservedHeight,
                              DWORD cellWidth, DWORD cellHeight) {
  m_pageCount = 0;
  if (!m_recordCount) return RESULT_OK;
  C3DEngine* engine = WorldEngine(m_pWorldData);
  if (!engine || !m_pSheetMesh || !m_pRoot || !columns || !rows) return RESULT_FAIL;
  const float W = float(m_pWorldData->virtualWidth);
  const float H = float(m_pWorldData->virtualHeight);
  const float u = UniformScale(m_pWorldData);
  const float gh = GameTextSize()[1];
  const float tw = captionSize ? captionSize[0] : 0.0f;
  const float th = captionSize ? captionSize[1] : 0.0f;
  const float hw = 0.5f * float(cellWidth) * u;
  const float hh = 0.5f * float(cellHeight) * u;

  C3DObject* mesh = m_pSheetMesh;
  if (mesh->Lock() < 0) return RESULT_FAIL;
  for (DWORD i = 0; i < m_recordCount; ++i) {
    const MoreItem* item = GetItem(i);
    const UINT v = 4 * i;
    // A disabled record's vertices are not written, but it still gets its group, so group i
    // belongs to record i throughout.
    if (item->enabled) {
      const float c = float(item->column), r = float(item->row), C = float(columns), R = float(rows);
      // Column 2, row 1 of a sheet of 4 by 2 gives u from 0.5 to 0.75 and v from 0.5 to 1. The
      // corners run top left, top right, bottom left, bottom right, as a strip of two triangles
      // needs.
      mesh->SetVertex(v + 0, -hw, -hh, 0.0f, 0xFFFFFFFF, c / C, r / R, 0.0f, 0.0f, 0.0f, 0);
      mesh->SetVertex(v + 1, hw, -hh, 0.0f, 0xFFFFFFFF, (c + 1.0f) / C, r / R, 0.0f, 0.0f, 0.0f, 0);
      mesh->SetVertex(v + 2, -hw, hh, 0.0f, 0xFFFFFFFF, c / C, (r + 1.0f) / R, 0.0f, 0.0f, 0.0f, 0);
      mesh->SetVertex(v + 3, hw, hh, 0.0f, 0xFFFFFFFF, (c + 1.0f) / C, (r + 1.0f) / R, 0.0f, 0.0f, 0.0f, 0);
    }
    mesh->SetGroup(i, INT(v), 4, INT(v), 4, 2, kStrip, kNoCulling, -1);
    for (UINT k = 0; k < 4; ++k) mesh->SetIndex(v + k, k);
  }
  mesh->Unlock(1);

  // A picture 200 wide over a caption 150 wide makes a cell of 200 * 1.25 = 250. Text height 30,
  // picture height 160 and caption height 30 make a row of (15 + 160 + 30) * 1.1 = 225.5.
  const float cw = std::max(2.0f * hw, tw) * 1.25f;
  const float rh = (0.5f * gh + 2.0f * hh + th) * 1.1f;
  m_cellWidth = cw;
  m_rowHeight = rh;
  m_columns = CellsIn(W, cw);
  m_rows = CellsIn(H - reservedHeight, rh);
  // Both factors lie between 1 and 65535, so the product is never 0 and fits a DWORD. With 12
  // items a page, 14 items need 14 / 12 = 1 page and one more for the other 2.
  const DWORD perPage = m_columns * m_rows;
  m_pageCount = count / perPage + (count % perPage ? 1 : 0);

  void* worldObject = m_pWorldData->world;
  DWORD next = 0;  // the walk over the records goes on from page to page
  DWORD remaining = count;
  for (DWORD p = 0; p < m_pageCount; ++p) {
    C3DContainer* page = engine->CreateContainer((p + 1) * m_recordCount, false);
    if (!page) return RESULT_FAIL;
    // The page joins the root before it is filled, so after a failure further on Release still
    // reaches it.
    m_pRoot->AddChild(page, true);
    DWORD column = 0, row = 0;
    const DWORD take = std::min(remaining, perPage);
    for (DWORD n = 0; n < take; ++n) {
      while (next < m_recordCount && !GetItem(next)->enabled) ++next;
      if (next >= m_recordCount) break;
      const DWORD j = next++;
      C3DContainer* item = engine->CreateContainer(j, false);
      C3DContainerObject* shadow = engine->CreateContainerObject(kAnyId, false);
      C3DContainerObject* picture = engine->CreateContainerObject(kAnyId, false);
      C3DContainerText* caption = engine->CreateContainerText(kAnyId, false);
      if (item) page->AddChild(item, true);
      if (!item || !shadow || !picture || !caption) {
        // These three have no parent yet and would be lost; an item that was made already hangs on
        // its page.
        for (C3DContainer* c : {static_cast<C3DContainer*>(shadow), static_cast<C3DContainer*>(picture),
                                static_cast<C3DContainer*>(caption)}) {
          if (c) engine->DeleteContainer(c);
        }
        return RESULT_FAIL;
      }
      const Vector3 at = {float(column) * cw, float(row) * rh - th / 2.0f, 0.0f};
      item->SetTranslation(&at);
      const float x = cw / 2.0f - th / 2.0f, y = rh / 2.0f - th / 2.0f;
      item->SetMargins(x, y, x, y);

      shadow->SetObject(mesh);
      shadow->SetGroup(INT(j));
      shadow->SetColor(kShadowColor, false, 0);
      const Vector3 shadowAt = {0.15f * hw, 0.15f * hh, 0.0f};
      shadow->SetTranslation(&shadowAt);
      item->AddChild(shadow, true);

      picture->SetObject(mesh);
      picture->SetGroup(INT(j));
      item->AddChild(picture, true);

      caption->SetDrawCallback(DrawContainerTextCallback);
      caption->SetUserData(worldObject);
      caption->SetTextScale(GameTextSize()[0], GameTextSize()[1]);
      caption->SetDrawFlags(kCaptionFlags);
      caption->SetText(GetItem(j)->caption);
      const Vector3 captionAt = {-W / 2.0f, hh + 0.5f * gh, 0.0f};
      caption->SetTranslation(&captionAt);
      item->AddChild(caption, true);

      // After the last cell of a full page both counters are back at 0, which the centring below
      // reads as nothing to shift.
      if (column + 1 >= m_columns) {
        column = 0;
        row = row + 1 >= m_rows ? 0 : row + 1;
      } else {
        ++column;
      }
    }
    remaining -= take;

    // A full page stays as laid out; a page of one partial row is centred both ways; a page whose
    // last row is partial is centred vertically with that row starting at the left.
    float X = (W - float(m_columns - 1) * cw) / 2.0f;
    // With W 1024, 4 columns of 250, H 768, 3 rows of 225.5 and 60 reserved, X is 137 and Y is
    // 128.5. A page of two items moves X by 250 to 387 and Y by 225.5 to 354, the middle of the
    // 708 left.
    float Y = (H - float(m_rows - 1) * rh) / 2.0f - reservedHeight / 2.0f;
    if (row == 0 && column != 0) X += float(m_columns - column) * cw / 2.0f;
    const DWORD usedRows = row + (column ? 1 : 0);
    if (usedRows) Y += float(m_rows - usedRows) * rh / 2.0f;
    const Vector3 pageAt = {X, Y, 0.0f};
    page->SetTranslation(&pageAt);
  }
  ShowPage(m_currentPage);
  return RESULT_OK;
}

void CMoreBase::ShowPage(DWORD page) {
  for (DWORD k = 0; k < m_pageCount; ++k) {
    if (C3DContainer* container = GetPageContainer(k)) container->SetVisible(k == page);
  }
}

void CMoreBase::ShowPageButtons() {
  if (CMenuDialog* dialog = Dialog()) {
    dialog->HideButtons();
    dialog->ShowButtons(m_currentPage != 0, m_pageCount && m_currentPage + 1 < m_pageCount, false, true);
    dialog->UpdateButtons();
  }
  if (m_pRoot) m_pRoot->UpdateWorld();
}

INT CMoreBase::ClickedItem() {
  const WorldData* wd = m_pWorldData;
  if (!m_pRoot || !wd->buttonsReleased[0]) return -1;
  C3DContainer* pressed = m_pRoot->FindAt(wd->pressPosition);
  C3DContainer* current = m_pRoot->FindAt(wd->pointerPosition);
  if (!pressed || pressed != current || pressed == m_pRoot) return -1;
  const DWORD id = pressed->GetId();
  // Page ids start at m_recordCount and kAnyId is the highest value, so only items pass: with 10
  // records, ids 0 to 9.
  if (id >= m_recordCount) return -1;
  if (CGameWorld* world = World()) world->ReplayDialogClick();
  return INT(id);
}

// A press at either end still plays the click and returns true, so the caller takes the event as
// used although the page stays.
bool CMoreBase::TurnPage(INT event) {
  if (event == kNavigationPrevious) {
    if (CGameWorld* world = World()) world->ReplayDialogClick();
    if (m_currentPage > 0) --m_currentPage;
  } else if (event == kNavigationNextEx || event == kNavigationNext) {
    if (CGameWorld* world = World()) world->ReplayDialogClick();
    if (m_currentPage + 1 < m_pageCount) ++m_currentPage;
  } else {
    return false;
  }
  ShowPage(m_currentPage);
  if (m_pRoot) m_pRoot->UpdateWorld();
  return true;
}
