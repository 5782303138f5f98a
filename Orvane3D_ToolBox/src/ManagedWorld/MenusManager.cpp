/*
 * Builds a menu dialog as a tree of engine containers, one node per record, and turns keys,
 * pointer and typed characters into button ids, slider values and entry text. Load makes the mesh
 * of the slider bars, CreateButtons the mesh of the side buttons and the container of the
 * navigation buttons; both come before BuildDialog, which also needs the two frames. BuildDialog
 * measures all records, sizes the shared frames from the result and fills the container through
 * BuildItem; Update and Render then work on it. EditText and ShowEntry share the entry text and
 * its container, which BuildItem sets.
 */
#include "MenusManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "C3DEngine.h"
#include "CDialogFrame.h"
#include "CStream.h"
#include "AutoLoad.h"
#include "CWorld.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "WorldAccess.h"
#include "WorldData.h"
#include "win32/Win32.h"

namespace {

constexpr DWORD kScreenKindFlags = 0x28010;
constexpr DWORD kScreenRenderOptions = 0x20C29;
// Given to containers, texts and shadows, so that only the parts meant to be found carry an id of
// their own. Read as an INT it is -1.
constexpr DWORD kAnyId = 0xFFFFFFFF;
constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr DWORD kDimmed = 0xff7f7f7f;
constexpr DWORD kDisabled = 0xaf7f7f7f;
constexpr DWORD kShadow = 0x40000000;
constexpr WORD kCentred = 3;
// Eleven bars make ten steps of 0.1: bar 0 is the base that LightSlider leaves alone, and bars 1
// to 10 stand for the value.
constexpr UINT kSliderBars = 11;
constexpr DWORD kSideBits[4] = {kSideLeftOutside, kSideRightOutside, kSideLeftInside, kSideRightInside};
// A wrapped text holds at most one inserted line break per character, and the cursor.
constexpr size_t kShownCapacity = 2 * kMenuTextLength + 2;
constexpr WCHAR kLineFeed = 10;

bool Contains(const WCHAR* list, WCHAR c) {
  for (; *list; ++list) {
    if (*list == c) return true;
  }
  return false;
}

bool KeyWentDown(const WorldData* wd, WPARAM virtualKey) { return wd->keysPressed[WorldKeyIndex(virtualKey)] != 0; }

Vector3 Vec(float x, float y, float z) { return Vector3{x, y, z}; }

}  // namespace

// Sizes gathered over all records of a dialog. Buttons are kept apart from the other kinds because
// each group has its own frame, sized for its widest text.
struct MenusManager::Measures {
  float widestButton = 0.0f;
  float tallestButton = 0.0f;
  float widestOther = 0.0f;
  float tallestOther = 0.0f;
  float widestSlider = 0.0f;
  bool slider = false;
  bool wideText = false;
};

MenusManager::MenusManager(WorldData* worldData) : m_pWorldData(worldData) {}

// Frees only the string indices. Frames, meshes and containers are given back by Unload, which has
// to run while the engine still exists.
MenusManager::~MenusManager() {
  ENGINE_FREE(m_pStringIndices);
  m_pStringIndices = nullptr;
}

HRESULT MenusManager::OnMessage(WorldMessage*) { return RESULT_OK; }
HRESULT MenusManager::Resize(WORD, WORD, bool) { return RESULT_OK; }
float MenusManager::GetScale() { return m_border; }
void MenusManager::SetTextCallback(ContainerTextCallback callback) { m_textCallback = callback; }

const NavigationButton* MenusManager::GetNavigationButton(int index) const {
  return index >= 0 && index < kNavigationCount ? &m_navigation[index] : nullptr;
}

WORD MenusManager::GetItemWidth(const MenuButton*) {
  MenuServices services;
  GetServices(&services);
  const WORD width = m_pWorldData->virtualWidth;
  // A border as wide as the screen gives 0 instead of wrapping round below zero, and BuildItem
  // takes 0 as "do not wrap". With a width of 640 and a border of 40 the result is 600.
  return services.textBorder < width ? WORD(width - services.textBorder) : 0;
}

// MeasureItems uses this as the least number of text lines a paragraph is given, so an empty
// paragraph still gets one line of height.
WORD MenusManager::GetItemMode(const MenuButton*) { return 1; }

// ---- Load, buttons, unload ----

HRESULT MenusManager::Load() {
  C3DEngine* engine = WorldEngine(m_pWorldData);
  if (!engine) return RESULT_FAIL;
  // An earlier mesh is deleted first, so Load can be called again without losing an object.
  if (m_pTickMesh) engine->DeleteObject(m_pTickMesh);
  m_pTickMesh = engine->CreateObject(kScreenKindFlags, kScreenRenderOptions);
  if (!m_pTickMesh) return RESULT_FAIL;
  if (m_pTickMesh->Create(1, 4, 4) < 0 || m_pTickMesh->Lock() < 0) return RESULT_FAIL;
  const float tx = m_tickHalfWidth;
  const float ty = m_tickHalfHeight;
  // The bar is a rectangle around its own origin, twice the half sizes wide and high.
  // AddSliderTicks relies on this when it scales a bar and works out its centre.
  m_pTickMesh->SetVertex(0, -tx, -ty, 0.0f, kWhite, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
  m_pTickMesh->SetVertex(1, tx, -ty, 0.0f, kWhite, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
  m_pTickMesh->SetVertex(2, -tx, ty, 0.0f, kWhite, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0);
  m_pTickMesh->SetVertex(3, tx, ty, 0.0f, kWhite, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0);
  m_pTickMesh->SetGroup(0, 0, 4, 0, 4, 2, 0, 1, -1);
  m_pTickMesh->FillIndexRange(0, 4);
  m_pTickMesh->Unlock(1);

  MenuServices services;
  GetServices(&services);
  return AutoLoad3DObjectOneTextureFromParam(services.textureSourceKind, m_pTickMesh, 1, 82, 0, 0,
                                             m_pWorldData->gameSettings, u"MENU_DIALOG",
                                             u"BUTTONS_SLIDER_TEXTURE_FILE_NAME", u"buttons.slider.png",
                                             m_pWorldData) < 0
             ? RESULT_FAIL
             : RESULT_OK;
}

HRESULT MenusManager::CreateButtons(UINT count) {
  C3DEngine* engine = WorldEngine(m_pWorldData);
  // Counts above 65,535 are refused before any mesh is deleted, so the existing buttons stay as
  // they are.
  if (!engine || count > 0xFFFF) return RESULT_FAIL;
  if (m_pItemsMesh) engine->DeleteObject(m_pItemsMesh);
  m_pItemsMesh = engine->CreateObject(kScreenKindFlags, kScreenRenderOptions);
  if (!m_pItemsMesh) return RESULT_FAIL;
  if (m_pItemsMesh->Create(count, 4 * count, 4 * count) < 0 || m_pItemsMesh->Lock() < 0) return RESULT_FAIL;
  for (UINT i = 0; i < count; ++i) {
    // Each button owns four vertices and four indices: group 3 starts at 12 in both. Create above
    // reserves 4 * count of each to match.
    m_pItemsMesh->SetGroup(i, INT(4 * i), 4, INT(4 * i), 4, 2, 0, 1, -1);
    m_pItemsMesh->FillIndexRange(4 * i, 4);
  }
  m_pItemsMesh->Unlock(0);

  // The old container goes before the new buttons are made; the loop below then overwrites each
  // nav.object, so no pointer to an old button is left.
  ReleaseContainer(m_pButtonContainer);
  m_pButtonContainer = engine->CreateContainer(kAnyId, false);
  if (!m_pButtonContainer) return RESULT_FAIL;
  // The margins reach half as far again as the picture: a half size of 20 gives 30 on each side.
  const float hit = 1.5f * m_navigationHalfSize;
  for (int k = 0; k < kNavigationCount; ++k) {
    NavigationButton& nav = m_navigation[k];
    nav.object = engine->CreateContainerObject(DWORD(kNavigationIds[k]), false);
    if (!nav.object) return RESULT_FAIL;
    GetNavButtonFrame(kNavigationIds[k], nav.object);
    const Vector3 at = Vec(nav.x, nav.y, nav.z);
    nav.object->SetTranslation(&at);
    nav.object->SetMargins(hit, hit, hit, hit);
    m_pButtonContainer->AddChild(nav.object, true);
  }
  HideButtons();
  return RESULT_OK;
}

// Takes the pointer by reference and clears it even without an engine, so that no member is left
// pointing to a deleted container.
void MenusManager::ReleaseContainer(C3DContainer*& container) {
  if (!container) return;
  C3DEngine* engine = WorldEngine(m_pWorldData);
  if (engine) engine->DeleteContainer(container);
  container = nullptr;
}

HRESULT MenusManager::Unload() {
  // Release comes before delete for each frame, and each pointer is cleared, so a second Unload
  // passes over them.
  for (CDialogFrame** frame : {&m_pItemFrame, &m_pButtonFrame}) {
    if (!*frame) continue;
    (*frame)->Release();
    delete *frame;
    *frame = nullptr;
  }
  C3DEngine* engine = WorldEngine(m_pWorldData);
  if (engine) {
    if (m_pItemsMesh) engine->DeleteObject(m_pItemsMesh);
    if (m_pTickMesh) engine->DeleteObject(m_pTickMesh);
  }
  m_pItemsMesh = nullptr;
  m_pTickMesh = nullptr;
  // The navigation buttons may hang in the dialog container too: the button container goes last,
  // and takes them with it.
  m_pEntryContainer = nullptr;
  ReleaseContainer(m_pDialogContainer);
  ReleaseContainer(m_pButtonContainer);
  for (NavigationButton& nav : m_navigation) nav.object = nullptr;
  ENGINE_FREE(m_pStringIndices);
  m_pStringIndices = nullptr;
  return RESULT_OK;
}

void MenusManager::Update() {
  // The hovered id is cleared before each update so that one from the previous frame cannot linger
  // once the pointer has moved away.
  m_hoveredId = -1;
  if (m_pDialogContainer) m_pDialogContainer->UpdateWorld();
}

void MenusManager::Render() {
  if (m_pDialogContainer) m_pDialogContainer->Render();
}

void MenusManager::HideButtons() {
  if (m_pButtonContainer) m_pButtonContainer->SetVisible(false);
}

// Only turns buttons on; those shown by an earlier call stay until HideButtons is called.
void MenusManager::ShowButtons(bool previous, bool next, bool cancel, bool ok) {
  auto show = [this](INT id) {
    for (NavigationButton& nav : m_navigation) {
      if (nav.object && INT(nav.object->GetId()) == id) nav.object->SetVisible(true);
    }
  };
  if (previous) show(kNavigationPrevious);
  if (next) show(kNavigationNext);
  // One close button serves both cancel and ok. Cancel alone shows kNavigationClose; cancel
  // together with next, or ok in any combination, shows kNavigationCloseEx.
  if (cancel || ok) show(next || ok ? kNavigationCloseEx : kNavigationClose);
}

void MenusManager::UpdateButtons() {
  if (m_pButtonContainer) m_pButtonContainer->UpdateWorld();
}

void MenusManager::RenderButtons() {
  if (m_pButtonContainer) m_pButtonContainer->Render();
}

HRESULT MenusManager::ReadReleaseData(CStream* stream) {
  BYTE border[4];
  BYTE sound[2];
  if (!stream || !stream->Read(border, 1, 4) || !stream->Read(sound, 1, 2)) return RESULT_FAIL;
  // The six bytes are little-endian and are put together by hand, so the result does not depend on
  // the machine's byte order. The bytes 00 00 80 3F give 0x3F800000, a border of 1.0.
  DWORD bits = DWORD(border[0]) | DWORD(border[1]) << 8 | DWORD(border[2]) << 16 | DWORD(border[3]) << 24;
  float value;
  // The bits are copied, not cast through a pointer, which would break the language's aliasing
  // rules.
  std::memcpy(&value, &bits, sizeof value);
  // Every frame's corners are this size: a broken file must not make them infinite.
  if (!std::isfinite(value) || value < 0.0f) return RESULT_FAIL;
  // Both values are stored only after every check, so a short or broken stream leaves the earlier
  // pair untouched.
  m_border = value;
  m_soundIndex = WORD(sound[0] | sound[1] << 8);
  return RESULT_OK;
}

// ---- Building a dialog ----

void MenusManager::MeasureItems(const MenuServices& services, const MenuButton* records, UINT count,
                                Measures* out) {
  const float sx = services.menuFontSize[0];
  const float sy = services.menuFontSize[1];
  const WCHAR lineBreak = Symbol(services, 124);
  for (UINT i = 0; i < count; ++i) {
    const MenuButton& record = records[i];
    WCHAR text[kMenuTextLength] = {};
    GetButtonText(&record, text, kMenuTextLength, 1);
    // The terminator is forced whatever GetButtonText wrote, since the replacing and measuring
    // below run until they meet one.
    text[kMenuTextLength - 1] = 0;
    // Character 124, the vertical bar as the font codes it, marks a line break in menu texts.
    // BuildItem makes the same replacement, so measured and shown texts agree.
    StrReplaceChar(text, lineBreak, kLineFeed);
    Vector3 size;
    if (record.kind == kMenuParagraph) {
      WCHAR wrapped[kShownCapacity];
      // A paragraph is measured after wrapping, with the width that BuildItem uses later;
      // measuring it unwrapped would give one very long line.
      WrapText(services, text, wrapped, kShownCapacity, GetItemWidth(&record), 0);
      size = MeasureText(services, wrapped, sx, sy);
      size.y = std::max(size.y, float(GetItemMode(&record)) * sy);
    } else {
      size = MeasureText(services, text, sx, sy);
    }
    if (record.kind == kMenuButton) {
      out->widestButton = std::max(out->widestButton, size.x);
      out->tallestButton = std::max(out->tallestButton, size.y);
    } else {
      out->widestOther = std::max(out->widestOther, size.x);
      out->tallestOther = std::max(out->tallestOther, size.y);
    }
    if (record.kind == kMenuSlider) {
      out->slider = true;
      out->widestSlider = std::max(out->widestSlider, size.x);
    }
    if (record.kind == kMenuWideText) out->wideText = true;
  }
}

// Works in two passes, because all rows of a kind share one frame: the sizes of every record must
// be known before the first node is placed. A failure part way returns at once and leaves the
// container partly filled.
HRESULT MenusManager::BuildDialog(INT kind) {
  m_dialogKind = kind;
  m_hoveredId = -1;
  // The pointer leads into the old dialog, whose content is cleared below, so it is dropped before
  // any exit; EditText then refuses input until a new entry row exists.
  m_pEntryContainer = nullptr;
  if (!m_pButtonFrame || !m_pItemFrame) return RESULT_FAIL;
  C3DEngine* engine = WorldEngine(m_pWorldData);
  if (!engine) return RESULT_FAIL;

  MenuServices services;
  GetServices(&services);
  UINT count = 0;
  const MenuButton* records = BuildButtonList(&count);
  if (!records) count = 0;

  Measures m;
  MeasureItems(services, records, count, &m);
  const float fontWidth = services.menuFontSize[0];
  const float fontHeight = services.menuFontSize[1];
  if (m.slider) {
    // Room for label and bars in half bar widths: the label is moved 22 to the left, and the last
    // bar ends 25 beyond half the label width (centre 24, plus 1). Together that is 47. Changing
    // the offsets in BuildItem or AddSliderTicks means changing this number.
    m.widestOther += 47.0f * m_tickHalfWidth;
    m.tallestOther = std::max(fontHeight, 3.0f * m_tickHalfHeight);
  }
  const float pad = m_horizontalMargin * fontWidth;
  float itemWidth = m.widestOther + pad;
  float buttonWidth = m.widestButton + pad;
  // One record of this kind makes both frames equally wide, so buttons and other rows line up.
  if (m.wideText) itemWidth = buttonWidth = std::max(m.widestOther, m.widestButton) + pad;
  FrameRect laid;
  m_pItemFrame->Layout(&laid, itemWidth, 0.5f * m_verticalMargin * fontHeight + m.tallestOther, m_border, kWhite, 0);
  m_pButtonFrame->Layout(&laid, buttonWidth, m_verticalMargin * fontHeight, m_border, kWhite, 0);

  if (!m_pDialogContainer) {
    m_pDialogContainer = engine->CreateContainer(kAnyId, false);
    if (!m_pDialogContainer) return RESULT_FAIL;
  } else {
    // The container is kept and only emptied when a dialog is rebuilt.
    engine->ClearContainer(m_pDialogContainer);
  }
  // The rows get a container of their own so that the finished stack can be moved as one, once its
  // height is known.
  C3DContainer* rows = engine->CreateContainer(kAnyId, false);
  if (!rows) return RESULT_FAIL;
  m_pDialogContainer->AddChild(rows, true);

  const float sw = m_pWorldData->virtualWidth;
  const float sh = m_pWorldData->virtualHeight;
  float y = 0.0f;
  float previousHeight = 0.0f;
  INT column = 0;
  for (UINT i = 0; i < count; ++i) {
    const MenuButton& record = records[i];
    CDialogFrame* frame = record.kind == kMenuButton ? m_pButtonFrame : m_pItemFrame;
    const float halfWidth = frame->GetWidth() / 2.0f;
    const float halfHeight = frame->GetHeight() / 2.0f;
    // An event id of -1 means that the record has none and answers with its own id. AddSideButtons
    // applies the same rule, and the two must agree.
    const INT eventId = record.eventId == -1 ? record.id : record.eventId;

    C3DContainerObject* node = engine->CreateContainerObject(DWORD(eventId), false);
    if (!node) return RESULT_FAIL;
    node->SetObject(frame);
    // Disabled rows get no margins, unlike rows in any other state.
    if (record.state != kMenuDisabled) node->SetMargins(halfWidth, halfHeight, halfWidth, halfHeight);
    const Vector3 centre = Vec(sw / 2.0f, 0.0f, 0.0f);
    node->SetTranslation(&centre);
    rows->AddChild(node, true);
    HRESULT r = BuildItem(services, record, node, halfWidth, halfHeight, m.widestSlider);
    if (r < 0) return r;

    float x = 0.0f;
    if (record.columns == 2) {
      // Two columns stand at 1.075 half widths either side of the centre. A frame 200 wide gives
      // -107.5 and 107.5, which leaves a gap of 15 between the frames.
      x = (column == 0 ? -1.075f : 1.075f) * halfWidth;
    } else if (record.columns == 3) {
      // Columns 0, 1 and 2 go to -2.5, 0 and 2.5 half widths: -250, 0 and 250 for a frame 200
      // wide, with gaps of 50.
      x = float(column - 1) * 2.5f * halfWidth;
    } else {
      column = 0;
    }
    // Moves down only when a new line starts. Rows are placed by their centres, so the step is
    // half of both heights plus the spacing: heights 40 and 60 with a spacing of 10 give 60.
    if (i > 0 && column == 0) y += sh * m_rowSpacing + (previousHeight + frame->GetHeight()) / 2.0f;
    previousHeight = frame->GetHeight();
    // The record's own offset shifts this node alone; it is not added to y, so the following rows
    // keep their places.
    const Vector3 move = Vec(x, y + record.yOffset, 0.0f);
    node->TranslateV(&move);
    // The test also keeps a column count of 0 out of the remainder below.
    if (record.columns > 0) {
      column = (column + 1) % record.columns;
      // When the next record has another column count the line ends here, even half filled, so the
      // next record starts a line of its own.
      if (i + 1 < count && records[i + 1].columns != record.columns) column = 0;
    }
  }
  // The first row's centre is at 0 and the last one's at y, so going back by y / 2 centres the
  // stack on the chosen height. With a screen height of 480, a scale of 0.5 and y at 200, the rows
  // run from 140 to 340, around 240.
  const Vector3 anchor = Vec(0.0f, sh * GetTextScale() - y / 2.0f, 0.0f);
  rows->SetTranslation(&anchor);

  ShowNavigationButtons(m_pDialogContainer);
  m_pDialogContainer->UpdateWorld();
  return RESULT_OK;
}

HRESULT MenusManager::BuildItem(const MenuServices& services, const MenuButton& record, C3DContainerObject* node,
                                float halfWidth, float halfHeight, float widestSlider) {
  C3DEngine* engine = WorldEngine(m_pWorldData);
  if (record.shadowLook != 0) {
    Vector3 offset = Vec(0.0f, 0.0f, 0.0f);
    GetButtonOffset(&offset, record.shadowLook);
    C3DContainerObject* shadow = engine->CreateContainerObject(kAnyId, false);
    if (!shadow) return RESULT_FAIL;
    // The shadow shares the row's own frame object, so it has the same size and needs only an
    // offset and the shadow colour.
    shadow->SetObject(node->GetObject());
    shadow->SetTranslation(&offset);
    shadow->SetColor(kShadow, true, kWhite);
    node->AddChild(shadow, true);
    // This first call adds the shadows of the side buttons; the call further down, without an
    // offset, adds the buttons themselves.
    HRESULT r = AddSideButtons(record, node, halfWidth, halfHeight, &offset);
    if (r < 0) return r;
  }

  C3DContainerText* text = engine->CreateContainerText(kAnyId, false);
  if (!text) return RESULT_FAIL;
  text->SetDrawCallback(m_textCallback);
  text->SetUserData(m_pWorldData->world);
  text->SetTextScale(services.menuFontSize[0], services.menuFontSize[1]);
  text->SetDrawFlags(kCentred);
  WCHAR label[kMenuTextLength] = {};
  // A result that is not negative marks a row the user types into; a negative one means a fixed
  // label. The text is written to the buffer in both cases.
  const bool entry = GetButtonText(&record, label, kMenuTextLength, 0) >= 0;
  label[kMenuTextLength - 1] = 0;
  WORD wrapWidth = 0;
  if (record.kind == kMenuParagraph) wrapWidth = GetItemWidth(&record);
  if (entry) {
    StrCopy(m_entryText, kMenuTextLength, label);
    // The class holds a single entry text, so with several entry rows the last one built receives
    // the typing.
    m_pEntryContainer = text;
    // The wrap width travels in the text object's value, where ShowEntry reads it again at each
    // keystroke.
    text->SetValue(wrapWidth);
    ShowEntry(services, 0);
  } else {
    StrReplaceChar(label, Symbol(services, 124), kLineFeed);
    if (wrapWidth) {
      WCHAR wrapped[kShownCapacity];
      WrapText(services, label, wrapped, kShownCapacity, wrapWidth, 0);
      if (text->SetText(wrapped) < 0) return RESULT_OUT_OF_MEMORY;
    } else if (text->SetText(label) < 0) {
      return RESULT_OUT_OF_MEMORY;
    }
  }
  node->AddChild(text, true);

  if (record.kind == kMenuSlider) {
    // The label ends 22 half bar widths before half its width and the first bar begins 17 before
    // it, so the widest label keeps a gap of 5.
    const Vector3 left = Vec(-22.0f * m_tickHalfWidth, 0.0f, 0.0f);
    text->SetTranslation(&left);
    HRESULT r = AddSliderTicks(record, node, widestSlider);
    if (r < 0) return r;
  }
  HRESULT r = AddSideButtons(record, node, halfWidth, halfHeight, nullptr);
  if (r < 0) return r;

  if (record.state == kMenuDimmed) node->SetColor(kDimmed, true, kWhite);
  if (record.state == kMenuDisabled) node->SetColor(kDisabled, true, kWhite);
  return RESULT_OK;
}

HRESULT MenusManager::AddSliderTicks(const MenuButton& record, C3DContainerObject* node, float widestSlider) {
  C3DEngine* engine = WorldEngine(m_pWorldData);
  const float value = GetSliderValue(&record);
  const float tx = m_tickHalfWidth;
  const float ty = m_tickHalfHeight;
  for (UINT j = 0; j < kSliderBars; ++j) {
    // Ids run from (id + 1) * 1000: a record with id 4 has bars 5000 to 5010. LightSlider computes
    // the same numbers from the row's id, so a slider's row has to carry the record's own id.
    C3DContainerObject* tick = engine->CreateContainerObject(DWORD((record.id + 1) * 1000 + INT(j)), false);
    if (!tick) return RESULT_FAIL;
    tick->SetObject(m_pTickMesh);
    tick->SetGroup(0);
    node->AddChild(tick, true);
    // The bars grow from left to right and share one bottom line.
    const float s = 0.25f + float(j) * 0.75f / 11.0f;
    tick->Identity();
    // Centres are four half widths apart, which leaves a gap as wide as a bar. All sliders start
    // from the widest label, so their bars line up in a column.
    const Vector3 at = Vec(widestSlider / 2.0f + (4.0f * float(j) - 16.0f) * tx, (0.85f - s) * ty, 0.0f);
    tick->SetTranslation(&at);
    tick->Scale(1.0f, s, 1.0f);
    DWORD color = kDimmed;
    // A value of -1 dims every bar. Otherwise bar 0 is lit and bar j follows when the value passes
    // (j - 1) * 0.1: 0.25 lights bars 0 to 3.
    if (value != -1.0f && (j == 0 || value > float(j - 1) * 0.1f)) color = kWhite;
    tick->SetColor(color, true, kWhite);
  }
  return RESULT_OK;
}

HRESULT MenusManager::AddSideButtons(const MenuButton& record, C3DContainerObject* node, float halfWidth,
                                     float halfHeight, const Vector3* shadowOffset) {
  C3DEngine* engine = WorldEngine(m_pWorldData);
  const float sw = m_pWorldData->virtualWidth;
  const INT eventId = record.eventId == -1 ? record.id : record.eventId;
  for (DWORD bit : kSideBits) {
    if (!(record.flags & bit)) continue;
    Vector3 at = Vec(0.0f, 0.0f, 0.0f);
    const bool outer = bit == kSideLeftOutside || bit == kSideRightOutside;
    // Outer buttons stand beyond the row's edge by a share of the screen width. With a width of
    // 1000 and a half width of 200 the centre lies 248.8 from the middle.
    if (bit == kSideLeftOutside) at.x = -(sw * 0.0488f + halfWidth);
    if (bit == kSideRightOutside) at.x = sw * 0.0488f + halfWidth;
    if (!outer) {
      // Measured from the left edge inwards and mirrored for the right side: an inset factor of 2,
      // a border of 10 and a half width of 200 give -180 and 180. A vertical factor of 1 keeps the
      // button at mid height.
      const float inset = m_innerSideInset * m_border - halfWidth;
      at.x = bit == kSideLeftInside ? inset : -inset;
      at.y = (m_innerSideVerticalFactor - 1.0f) * halfHeight;
    }
    // The side bit is merged into the event id so that one number tells both row and side. This
    // works only for event ids that do not use these bits. Shadows get no id of their own.
    const DWORD id = shadowOffset ? kAnyId : DWORD(eventId) | bit;
    C3DContainerObject* side = engine->CreateContainerObject(id, false);
    if (!side) return RESULT_FAIL;
    side->SetObject(m_pItemsMesh);
    GetButtonTexture(bit, &record, side);
    if (shadowOffset) {
      at.x += shadowOffset->x;
      at.y += shadowOffset->y;
      at.z += shadowOffset->z;
      side->SetColor(kShadow, true, kWhite);
    } else {
      // Each side bit has two companions in the flags: shifted by 4 it gives the button its
      // margins, shifted by 8 it dims it. Disabled rows get no margins whatever their flags say.
      if (record.state != kMenuDisabled && (record.flags & (bit << 4))) {
        const float hit = outer ? m_navigationHalfSize : 2.0f * m_innerSideHalfSize;
        side->SetMargins(hit, hit, hit, hit);
      }
      if (record.flags & (bit << 8)) side->SetColor(kDimmed, true, kWhite);
    }
    side->SetTranslation(&at);
    node->AddChild(side, true);
  }
  return RESULT_OK;
}

// ---- Input ----

INT MenusManager::GetPressedButton() {
  const WorldData* wd = m_pWorldData;
  if (KeyWentDown(wd, VK_BACK)) return kNavigationPrevious;
  if (KeyWentDown(wd, VK_SPACE) || KeyWentDown(wd, VK_RETURN)) return kNavigationNext;
  if (wd->buttonsReleased[0] && m_pButtonContainer) {
    C3DContainer* pressed = m_pButtonContainer->FindAt(wd->pressPosition);
    C3DContainer* released = m_pButtonContainer->FindAt(wd->pointerPosition);
    // Press and release must meet the same button, so sliding off a button before letting go
    // cancels the click. The container itself is ruled out because its id is no button's.
    if (pressed && pressed == released && pressed != m_pButtonContainer) return INT(pressed->GetId());
  }
  return kNoButtonPressed;
}

void MenusManager::LightSlider(C3DContainer* row, UINT lit) {
  const DWORD first = row->GetId() * 1000 + 1000;
  // Starts at 1: bar 0 keeps the colour it was built with. A bar that cannot be found is skipped.
  for (UINT i = 1; i < kSliderBars; ++i) {
    C3DContainer* bar = row->FindById(first + i);
    if (bar) bar->SetColor(i <= lit ? kWhite : kDimmed, false, 0);
  }
}

// Lights the bars as a side effect and returns the value they stand for. If the widened row runs
// from 0 to 110, a pointer at 37 gives 3.7, so three bars light and the value is 0.3.
float MenusManager::SliderFromPointer(C3DContainer* row) {
  if (!row) return 0.0f;
  float bounds[4];
  row->GetChildBounds(bounds, kContainerObject);
  const float left = bounds[0] - 2.0f * m_tickHalfWidth;
  const float right = bounds[2] + 2.0f * m_tickHalfWidth;
  float bars = 0.0f;
  // The test also prevents a division by zero when the row has no width; the value is then 0.
  if (right > left) bars = (m_pWorldData->pointerPosition[0] - left) / (right - left) * float(kSliderBars);
  // Far outside the row the count is only clamped, never converted out of range.
  bars = std::min(std::max(bars, 0.0f), float(kSliderBars));
  const UINT n = UINT(bars);
  LightSlider(row, n);
  // At the right edge n is 11, which would give 1.1, hence the limit.
  return std::min(float(n) * 0.1f, 1.0f);
}

float MenusManager::SetSliderValue(C3DContainer* row, float value) {
  // Written as a negated comparison so that a NaN becomes 0 too, before it can reach the
  // conversion to an integer.
  if (!(value > 0.0f)) value = 0.0f;
  if (value > 1.0f) value = 1.0f;
  // The fraction is cut off, not rounded: 0.75 lights seven bars.
  if (row) LightSlider(row, UINT(value * 10.0f));
  return value;
}

// Answers RESULT_OK only when Enter ends the input. RESULT_FAIL means "not finished" and is
// returned even after a character was added or removed.
HRESULT MenusManager::EditText(BYTE maximumLength, const WCHAR* allowed) {
  const WORD typed = m_pWorldData->lastCharacter;
  if (typed == 0 || !m_pEntryContainer || !allowed) return RESULT_FAIL;
  MenuServices services;
  GetServices(&services);
  const size_t length = StrLenW(m_entryText);
  // Backspace (8) and delete (127) both take the last character; there is no cursor position
  // inside the text.
  if (typed == 8 || typed == 127) {
    if (length == 0) return RESULT_FAIL;
    m_entryText[length - 1] = 0;
    ShowEntry(services, 0);
    return RESULT_FAIL;
  }
  if (typed == 10 || typed == 13) return RESULT_OK;
  // The buffer keeps room for its terminator whatever the maximum asked.
  if (length >= maximumLength || length + 1 >= kMenuTextLength || !Contains(allowed, typed)) return RESULT_FAIL;
  // The allowed list is compared with the character as typed, but with the indexed font its code
  // is stored, so m_entryText holds font codes in that case.
  m_entryText[length] = services.fontKind == 2 ? Symbol(services, typed) : WCHAR(typed);
  m_entryText[length + 1] = 0;
  ShowEntry(services, 1);
  return RESULT_FAIL;
}

void MenusManager::ShowEntry(const MenuServices& services, BYTE keepTrailing) {
  if (!m_pEntryContainer) return;
  // Wrapping changes only what is shown: the entry text keeps exactly what was typed.
  WCHAR shown[kShownCapacity];
  const WORD width = m_pEntryContainer->GetValue();
  if (width)
    WrapText(services, m_entryText, shown, kShownCapacity - 1, width, keepTrailing);
  else
    StrCopy(shown, kShownCapacity - 1, m_entryText);
  const size_t length = StrLenW(shown);
  // The cursor is the underscore (95), coded for the font. It exists only in the shown copy and
  // never enters m_entryText.
  shown[length] = Symbol(services, 95);
  shown[length + 1] = 0;
  m_pEntryContainer->SetText(shown);
}

// Makes a sample text for reserving room: the widest of the given characters, repeated. A null or
// empty list leaves an empty text.
void MenusManager::FillWithWidestChar(WCHAR* out, size_t capacity, UINT count, const WCHAR* characters,
                                      WORD width) {
  if (!out || capacity == 0) return;
  out[0] = 0;
  if (!characters || !characters[0]) return;
  MenuServices services;
  GetServices(&services);
  WCHAR widest = characters[0];
  float widestWidth = -1.0f;
  for (const WCHAR* c = characters; *c; ++c) {
    const WCHAR one[2] = {*c, 0};
    const float w = MeasureText(services, one, services.gameFontSize[0], services.gameFontSize[1]).x;
    // Starting from -1 accepts even a first character of width 0, and the strict comparison keeps
    // the earlier one when two are equally wide.
    if (w > widestWidth) {
      widest = *c;
      widestWidth = w;
    }
  }
  // A width of 0 sets no limit. Ten characters of 12 each need 120, so a width of 100 cuts the
  // count to 8.
  if (width != 0 && widestWidth > 0.0f && float(count) * widestWidth > float(width))
    count = UINT(float(width) / widestWidth);
  if (count > capacity - 1) count = UINT(capacity - 1);
  for (UINT i = 0; i < count; ++i) out[i] = widest;
  out[count] = 0;
}
