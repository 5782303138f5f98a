/*
 * Keeps the objects still to be found as a list of entries, each a key with a count, and draws
 * them as texts or silhouettes beside the menubar. Loading builds the meshes, frame and buttons
 * and ends by laying out a mode, which sets the room the entries may take. Adding, removing or
 * highlighting an object changes an entry's count or state; the frame update then runs the states,
 * picks the entries to show and computes their shifts, and drawing uses the result. List and
 * settings can be written to a stream and restored from it.
 */
#include "CToolbar.h"

#include <cmath>
#include <new>

#include "AutoLoad.h"
#include "C3DContainer.h"
#include "C3DObject.h"
#include "C3DTexture.h"
#include "CBackground.h"
#include "CGameWorld.h"
#include "CInertiaPosition.h"
#include "CManagedWorld.h"
#include "COrvaneFont.h"
#include "CParameters.h"
#include "CStream.h"
#include "CStringsManager.h"
#include "FramePieceTextures.h"
#include "GameColors.h"
#include "GameState.h"
#include "GameWorldAccess.h"
#include "MissingStrings.h"
#include "OrvaneFormat.h"
#include "OrvaneLog.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "ParseSizeFromFileName.h"
#include "QuadMesh.h"
#include "StreamFields.h"
#include "WorldAccess.h"
#include "WorldData.h"
#include "WorldObjects.h"

namespace {

constexpr const WCHAR* kSection = u"TOOLBAR";
constexpr size_t kItemTextLength = 1024;
constexpr float kDefaultTextSize[2] = {30.0f, 30.0f};
constexpr DWORD kCentred = kTextCentreX | kTextCentreY;

bool AllFinite(const float* values, int count) {
  for (int i = 0; i < count; ++i) {
    if (!std::isfinite(values[i])) return false;
  }
  return true;
}

const GameState* StateOf(const WorldData* wd) { return wd ? wd->gameState : nullptr; }

// The settings of the two bar modes (texts only; images and texts): the keys' stem, the default
// height and the default grey of the bar and its texts.
struct ToolbarModeKeys {
  const WCHAR* stem;
  float height;
  BYTE grey;
};
// Indexed by the mode number, so the rows must stay in the order of kToolbarTexts and
// kToolbarImages.
constexpr ToolbarModeKeys kModeKeys[2] = {{u"TOOLBAR_HEIGHT_SIMPLE_TEXTS", 45.0f, 0},
                                          {u"TOOLBAR_HEIGHT_IMAGES_AND_TEXTS", 90.0f, 255}};

}  // namespace

CToolbar::~CToolbar() { Unload(); }

// ---- Loading ----

HRESULT CToolbar::Load() {
  // Load may be called again: whatever an earlier or half-finished load left behind goes first.
  // After a failed step the later ones are skipped, and the parts already made stay until Unload.
  Unload();
  HRESULT r = LoadSettings();
  if (r >= 0) r = LoadMenubar();
  if (r >= 0) {
    // Laid out by SetMode.
    const QuadRect empty = CentredQuad(0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    m_pBackgroundQuad = CreateQuadMesh(m_pWorldData, &empty, 1);
    if (!m_pBackgroundQuad) r = RESULT_FAIL;
  }
  if (r >= 0) r = LoadFrame();
  if (r >= 0) r = LoadButtons();
  if (r >= 0) r = LoadSwitch();
  if (r >= 0) {
    m_pInertia = new (std::nothrow) CInertiaPosition(m_pWorldData);
    if (!m_pInertia || m_pInertia->Load() < 0) {
      LogMessage(m_pWorldData->logPath, 0, u"# CMurloftWorld::Load failed! CToolbar toolbar error\n");
      r = RESULT_FAIL;
    }
  }
  if (r >= 0) r = LoadButtonContainer();
  if (r < 0) return RESULT_FAIL;

  const GameState* gs = StateOf(m_pWorldData);
  CParameters* settings = m_pWorldData->gameSettings;
  const float sx = gs ? gs->scaleX : 1.0f;
  m_startX = SettingFloat(settings, kSection, u"TOOLBAR_TEXT_SIZE_START_X", 1.0f) * sx;
  m_separator = SettingFloat(settings, kSection, u"TOOLBAR_TEXT_SIZE_SEPARATOR_X", 1.0f) * sx;
  // The room from the menubar to the far screen edge, with the start margin taken off at both
  // ends. For a virtual width of 1024, a menubar of 64 and a start of 1 it is 958. SetMode derives
  // the usable width from it, so it has to be set before that call.
  m_baseAvailableWidth = float(m_pWorldData->virtualWidth) - m_menubarWidth - 2.0f * m_startX;
  UpdateButtons();
  return SetMode(kToolbarTexts);
}

HRESULT CToolbar::LoadSettings() {
  WorldData* wd = m_pWorldData;
  if (!wd || !WorldEngine(wd)) return RESULT_FAIL;
  CParameters* settings = wd->gameSettings;
  const GameState* gs = StateOf(wd);
  const float softened = gs ? gs->fontScale : 1.0f;
  m_textFadeColor = SettingOpaqueColor(settings, kSection, u"TOOLBAR_TEXT_FADE_COLOR", 255, 0, 0);
  m_fadeInSpeed = SettingFloat(settings, kSection, u"TOOLBAR_FADE_IN_SPEED", 0.1f);
  m_renderSpeed = SettingFloat(settings, kSection, u"TOOLBAR_RENDER_SPEED", 0.1f);
  m_highlightSpeed = SettingFloat(settings, kSection, u"TOOLBAR_HIGHLIGHT_SPEED", 0.1f);
  m_fadeOutSpeed = SettingFloat(settings, kSection, u"TOOLBAR_FADE_OUT_SPEED", 0.1f);
  for (DWORD mode : {kToolbarTexts, kToolbarImages}) {
    const ToolbarModeKeys& keys = kModeKeys[mode];
    WCHAR key[64];
    // The stem takes three suffixes in turn: the first mode reads
    // TOOLBAR_HEIGHT_SIMPLE_TEXTS_SIZE, then the same stem with _COLOR and _TEXT_COLOR. The
    // longest key has 42 characters and fits the buffer.
    FormatString(key, 64, u"%s_SIZE", keys.stem);
    m_modes[mode].height = SettingFloat(settings, kSection, key, keys.height) * softened;
    FormatString(key, 64, u"%s_COLOR", keys.stem);
    m_modes[mode].barColor = SettingOpaqueColor(settings, kSection, key, keys.grey, keys.grey, keys.grey);
    FormatString(key, 64, u"%s_TEXT_COLOR", keys.stem);
    m_modes[mode].textColor = SettingOpaqueColor(settings, kSection, key, keys.grey, keys.grey, keys.grey);
  }
  m_borderHeight = SettingFloat(settings, kSection, u"TOOLBAR_BORDER_HEIGHT_REF", 22.0f) * UniformScale(wd);
  return RESULT_OK;
}

SizePair CToolbar::ReadSizedName(const WCHAR* section, const WCHAR* key, const WCHAR* defaultName,
                                 WCHAR* name) {
  SettingString(m_pWorldData->gameSettings, section, key, defaultName, name, kWorldPathLength);
  const SizePair size = ParseSizeFromFileName(name);
  // A name that does not yield both sizes is logged and comes back as -1 in both fields, so a
  // caller needs to test only the width.
  if (size.width < 0 || size.height < 0) {
    LogMessage(m_pWorldData->logPath, 0,
               u"# CToolbar::Load %s \"%s\" invalid file format, must be \"name.WidthxHeight.ext\"\n", key,
               name);
    return SizePair{-1, -1};
  }
  return size;
}

HRESULT CToolbar::LoadMenubar() {
  WorldData* wd = m_pWorldData;
  CParameters* settings = wd->gameSettings;
  WCHAR name[kWorldPathLength];
  const SizePair size = ReadSizedName(kMenubarSection, u"MENUBAR_TEXTURE_FILE_NAME", u"menubar.png", name);
  if (size.width < 0) return RESULT_FAIL;
  const float w = float(size.width);
  m_menubarWidth = w * UniformScale(wd);
  // The quad keeps the picture's own width and is placed so that its right edge lies at the scaled
  // width. A picture 100 wide at scale 0.8 spans -20 to 80, its left part off screen; at a scale
  // above 1 a gap opens on the left instead.
  m_menubarLeft = m_menubarWidth - w;
  const QuadRect strip = {
      m_menubarLeft, 0.0f, m_menubarWidth, float(wd->virtualHeight), 0.0f, 0.0f, 1.0f, 1.0f};
  m_pMenubarStrip = CreateQuadMesh(wd, &strip, 1);
  if (!m_pMenubarStrip) return RESULT_FAIL;
  return AutoLoad3DObjectTextureFromParam(TextureSourceKind(wd), m_pMenubarStrip, kTextureFlags,
                                          kTextureFormat, 0, settings, kMenubarSection,
                                          u"MENUBAR_TEXTURE_FILE_NAME", u"menubar.png", wd) < 0
             ? RESULT_FAIL
             : RESULT_OK;
}

HRESULT CToolbar::LoadFrame() {
  WorldData* wd = m_pWorldData;
  if (LoadFramePieceTextures(wd, TextureSourceKind(wd), kTextureFlags, kTextureFormat, kSection, u"toolbar",
                             m_frameTextures) < 0)
    return RESULT_FAIL;
  m_pFrame = new (std::nothrow) CDialogFrame(wd);
  if (!m_pFrame) return RESULT_FAIL;
  return m_pFrame->Create(m_frameTextures) < 0 ? RESULT_FAIL : RESULT_OK;
}

HRESULT CToolbar::Unload() {
  for (C3DObject** mesh : {&m_pBackgroundQuad, &m_pMenubarStrip, &m_pButtonsMesh, &m_pSwitchMesh})
    DeleteWorldObject(m_pWorldData, *mesh);
  ReleaseFrameAndTextures(m_pWorldData, &m_pFrame, m_frameTextures);
  if (m_pInertia) {
    m_pInertia->Unload();
    delete m_pInertia;
  }
  m_pInertia = nullptr;
  DeleteWorldContainer(m_pWorldData, m_pButtonContainer);
  // The node is only forgotten here, not deleted, once the container has gone.
  m_pMenubarNode = nullptr;
  m_items.clear();
  return RESULT_OK;
}

// ---- Layout ----

HRESULT CToolbar::SetMode(DWORD mode) {
  // A refused mode changes nothing. An accepted one is kept even when there is no frame to lay out
  // yet.
  if (mode > kToolbarImages) return RESULT_FAIL;
  WorldData* wd = m_pWorldData;
  m_mode = mode;
  // An active switch takes its full width from the right end of the bar and from the entries' room
  // alike.
  const float s = IsSwitchActive() ? 2.0f * m_switchFrontHalfWidth : 0.0f;
  m_availableWidth = m_baseAvailableWidth - s;
  if (!wd || !m_pFrame) return RESULT_OK;

  const ToolbarModeRecord& record = m_modes[mode];
  const float width = float(wd->virtualWidth);
  const float height = float(wd->virtualHeight);
  FrameRect outer = {};
  m_pFrame->Layout(&outer, width - m_menubarWidth - s, record.height, m_borderHeight, kOpaqueWhite, 0);
  // The centre of the area between menubar and switch. With a width of 1024, a menubar of 64 and a
  // switch of 40, the frame is 920 wide around x = 524 and covers 64 to 984.
  const Vector3 at = {(width + m_menubarWidth - s) / 2.0f, height - record.height / 2.0f, 0.0f};
  m_pFrame->Identity();
  m_pFrame->SetTranslation(&at);

  if (m_pBackgroundQuad && m_pBackgroundQuad->Lock() >= 0) {
    const float b = m_borderHeight;
    // The coloured quad is inset by the border, so that the frame's edge stays around it. Its
    // corners are relative to the frame's centre, and the same translation moves both.
    const float x0 = outer.left + b, x1 = outer.right - b, y0 = outer.top + b, y1 = outer.bottom - b;
    m_pBackgroundQuad->SetVertex(0, x0, y0, 0.0f, record.barColor, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    m_pBackgroundQuad->SetVertex(1, x1, y0, 0.0f, record.barColor, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    m_pBackgroundQuad->SetVertex(2, x0, y1, 0.0f, record.barColor, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0);
    m_pBackgroundQuad->SetVertex(3, x1, y1, 0.0f, record.barColor, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0);
    m_pBackgroundQuad->Unlock(1);
    m_pBackgroundQuad->UseOwnMatrix();
    m_pBackgroundQuad->Identity();
    m_pBackgroundQuad->SetTranslation(&at);
  }
  return RESULT_OK;
}

float CToolbar::GetMenubarWidth() { return m_menubarWidth; }

float CToolbar::GetOpaqueMenubarRight() {
  // A strip that starts to the right of x = 0 leaves a gap at the screen edge, so nothing counts
  // as covered and the answer is 0, as for a missing strip.
  if (!m_pMenubarStrip || !m_pButtonContainer || !m_pMenubarNode || m_menubarLeft > 0.0f) return 0.0f;
  // The node's colour is the strip's when it is drawn.
  const bool opaque = m_pButtonContainer->IsVisible() && m_pMenubarNode->IsVisible() &&
                      m_pMenubarNode->GetAlpha() == 0xFF &&
                      CBackground::IsOpaquePicture(m_pMenubarStrip->GetTexture(0, 0));
  return opaque ? m_menubarWidth : 0.0f;
}

float CToolbar::GetBarHeight() { return m_mode <= kToolbarImages ? m_modes[m_mode].height : 0.0f; }

bool CToolbar::IsSwitchActive() {
  CGameWorld* world = GameWorldOf(m_pWorldData);
  CManagedWorld* managed = ManagedWorldOf(m_pWorldData);
  return world && managed && managed->GetOptionFlag2() == 0 && world->GetSceneViewFlag() != 0;
}

// ---- The list ----

ToolbarItem* CToolbar::FindItem(INT key) {
  // The pointer returned leads into the vector's storage and holds only until an entry is added or
  // erased.
  for (ToolbarItem& item : m_items) {
    if (item.key == key) return &item;
  }
  return nullptr;
}

void CToolbar::AddObject(INT key, WORD level, WORD layer, const float* imageSize, bool fadeIn) {
  const float width = imageSize ? imageSize[0] : 0.0f;
  const float height = imageSize ? imageSize[1] : 0.0f;
  // A key already listed raises its count in place. The image size grows to the larger of the two,
  // the level and layer of the first object stay, and the text is measured again because its count
  // prefix changes.
  if (ToolbarItem* item = FindItem(key)) {
    if (width > item->imageWidth) item->imageWidth = width;
    if (height > item->imageHeight) item->imageHeight = height;
    ++item->count;
    MeasureItem(item, false);
    return;
  }
  ToolbarItem item = {};
  item.count = 1;
  item.key = key;
  item.level = level;
  item.layer = layer;
  item.imageWidth = width;
  item.imageHeight = height;
  // Progress is 0 in the zeroed entry, so a fade-in grows from nothing. The entry stays unshown
  // until UpdateItems gives it a slot.
  item.state = fadeIn ? kToolbarFadeIn : kToolbarShown;
  MeasureItem(&item, false);
  m_items.push_back(item);
}

// Takes one object off the entry with this key. The answer is true when the list is emptied at
// once, or when the entry now starting to leave is the last one in it.
bool CToolbar::RemoveObject(INT key, WORD, WORD, bool animate) {
  // This falls below 2 only while the bar is hidden and the list holds fewer than two entries; the
  // last object is then erased at once, even if an animation is asked for.
  const DWORD n = m_barVisible ? 2 : (m_items.size() < 2 ? DWORD(m_items.size()) : 2);
  ToolbarItem* item = FindItem(key);
  if (!item) {
    ResetScroll();
    return false;
  }
  if (item->count > 0 && --item->count == 0) {
    if (!animate || n < 2) {
      m_items.erase(m_items.begin() + (item - m_items.data()));
      return m_items.empty();
    }
    // A text first turns to the fade colour as kToolbarFound and shrinks after that, while a
    // silhouette starts to shrink directly.
    item->state = m_mode == kToolbarImages ? kToolbarFadeOut : kToolbarFound;
    item->progress = 1.0f;
    if (m_items.size() == 1) return true;
  }
  MeasureItem(item, true);
  m_autoScrollState = kToolbarScrollReturn;
  m_autoScrollTimer = 0.0f;
  return false;
}

void CToolbar::HighlightObject(INT key, WORD, WORD) {
  if (ToolbarItem* item = FindItem(key)) {
    item->state = kToolbarPulse;
    // UpdateItems runs this down to 0 and then puts the entry back to shown.
    item->progress = 1.0f;
  }
}

bool CToolbar::IsObjectShown(INT key, WORD, WORD) {
  const ToolbarItem* item = FindItem(key);
  // The flag is set by UpdateItems, so an entry just added is not reported as shown before the
  // next update.
  return item && item->shown;
}

INT CToolbar::GetRemainingCount() {
  INT sum = 0;
  // An entry whose last object was taken has a count of 0 and adds nothing while it fades out.
  for (const ToolbarItem& item : m_items) sum += item.count;
  return sum;
}

bool CToolbar::IsEmpty(bool allowLastFading) {
  if (m_items.empty()) return true;
  return allowLastFading && m_items.size() == 1 && m_items[0].state == kToolbarFadeOut;
}

void CToolbar::Clear() { m_items.clear(); }

const WCHAR* CToolbar::ObjectName(INT key) const {
  CManagedWorld* world = ManagedWorldOf(m_pWorldData);
  CStringsManager* strings = world ? world->GetStringsManager() : nullptr;
  const WCHAR* name = strings && key >= 0 ? strings->GetGameString(DWORD(key)) : nullptr;
  return name ? name : kMissingGameString;
}

void CToolbar::ItemText(const ToolbarItem& item, WCHAR* text, size_t capacity) const {
  if (item.count < 2) {
    StrCopy(text, capacity, ObjectName(item.key));
    return;
  }
  FormatString(text, capacity, u"%d x ", item.count);
  CManagedWorld* world = ManagedWorldOf(m_pWorldData);
  CStringsManager* strings = world ? world->GetStringsManager() : nullptr;
  // Only the count prefix is converted; the name is appended afterwards, as the strings manager
  // gave it.
  if (strings && world->GetFontType() == kFontTypeIndexed) strings->DecodeSymbols(text);
  // Beside a silhouette the count stands alone, as in "3 x "; the text mode goes on to add the
  // name.
  if (m_mode == kToolbarImages) return;
  const size_t used = StrLenW(text);
  if (used + 1 < capacity) StrCopy(text + used, capacity - used, ObjectName(item.key));
}

void CToolbar::MeasureItem(ToolbarItem* item, bool animate) {
  CManagedWorld* world = ManagedWorldOf(m_pWorldData);
  COrvaneFont* font = world ? world->GetFont() : nullptr;
  if (!item || !font) return;
  const GameState* gs = StateOf(m_pWorldData);
  const float* size = gs ? gs->toolbarTextSize : kDefaultTextSize;
  WCHAR text[kItemTextLength];
  ItemText(*item, text, kItemTextLength);
  const Vector3 measured = font->Measure(text, size[0], size[1]);
  const float oldWidth = item->textWidth;
  item->textWidth = measured.x;
  item->textHeight = measured.y;
  // When a count drops from 2 to 1 the text loses its prefix. If it shrinks from 130 to 100, slide
  // becomes 30 and UpdateItems lets that offset run out, so the entry and those behind it glide
  // into place instead of jumping. In image mode the old text width counts in full, because a
  // single silhouette has no count beside it.
  if (item->count < 2 && animate && measured.x > 0.0f) {
    item->progress = 1.0f;
    item->slide = m_mode == kToolbarTexts ? oldWidth - measured.x : oldWidth;
  }
}

void CToolbar::MeasureItems() {
  for (ToolbarItem& item : m_items) MeasureItem(&item, false);
}

float CToolbar::ItemWidth(const ToolbarItem& item) const {
  return m_mode == kToolbarImages ? item.imageWidth * UniformScale(m_pWorldData) : item.textWidth;
}

// ---- Frame update ----

void CToolbar::Update() {
  const float dt = m_pWorldData ? float(m_pWorldData->frameFactor) : 0.0f;
  if (m_mode <= kToolbarImages) UpdateItems(dt);
  if (!m_items.empty()) UpdateScroll(dt);
  if (IsSwitchActive()) {
    if (m_collapsed) {
      // From one end to the other, -1 to 1, takes four updates at a frame factor of 1.
      m_switchSlide += dt * 0.5f;
      if (m_switchSlide > 1.0f) m_switchSlide = 1.0f;
    } else {
      m_switchSlide -= dt * 0.5f;
      if (m_switchSlide < -1.0f) m_switchSlide = -1.0f;
    }
  }
}

void CToolbar::UpdateItems(float dt) {
  m_liveCount = 0;
  float x = m_menubarWidth + m_startX;
  DWORD placed = 0;
  // Gathers the movement that entries pass on to those behind them. RenderItems subtracts it from
  // the x position, so a positive shift moves an entry left and a negative one right.
  float shift = 0.0f;
  float total = 0.0f;
  std::vector<ToolbarItem> later;
  size_t i = 0;
  while (i < m_items.size()) {
    ToolbarItem& item = m_items[i];
    const float w = ItemWidth(item);
    if (placed < m_visibleSlots) {
      // An entry that does not fit is set aside so that a narrower one behind it can take the
      // slot. With x at 380 and 500 available, a width of 150 is put off and a width of 100 is
      // taken. The first entry is exempt, so a text wider than the bar still gets in and is
      // scrolled by RenderItems.
      if (x + w >= m_availableWidth && i != 0 && !m_centered) {
        later.push_back(item);
        // The erase moves the next entry to index i, so the index must not advance, and item no
        // longer refers to the same entry.
        m_items.erase(m_items.begin() + i);
        continue;
      }
      item.shown = 1;
    }
    if (!item.shown) {
      ++i;
      continue;
    }
    item.shift = shift;
    switch (item.state) {
      case kToolbarFadeIn:
        item.progress += dt * m_speedFactor * m_fadeInSpeed;
        if (item.progress > 1.0f) {
          item.state = kToolbarShown;
          item.progress = 1.0f;
        }
        ++m_liveCount;
        break;
      case kToolbarShown: {
        item.progress -= dt * m_speedFactor * m_renderSpeed;
        if (item.progress < 0.0f) {
          item.progress = 0.0f;
          item.slide = 0.0f;
        }
        // With a slide of 30 at progress 0.5, this entry and those behind it stand 15 to the right
        // of their final place.
        const float d = item.slide * item.progress;
        item.shift -= d;
        shift -= d;
        ++m_liveCount;
        break;
      }
      case kToolbarFound:
        item.progress -= dt * m_speedFactor * m_highlightSpeed;
        if (item.progress < 0.0f) {
          item.state = kToolbarFadeOut;
          item.progress = 1.0f;
        }
        break;
      case kToolbarFadeOut:
        item.progress -= dt * m_speedFactor * m_fadeOutSpeed;
        if (item.progress < 0.0f) {
          m_items.erase(m_items.begin() + i);
          continue;
        }
        // Followers close the gap as the entry shrinks: a width of 100 with a separator of 10 at
        // progress 0.25 pulls them 85 to the left. Near progress 0 this equals the whole room of
        // the entry, so erasing it causes no jump.
        shift += (1.0f - item.progress) * w + m_separator;
        break;
      case kToolbarPulse:
        // A pulse keeps its pace whatever the stage's speed.
        item.progress -= dt * m_highlightSpeed;
        if (item.progress < 0.0f) {
          item.state = kToolbarShown;
          item.progress = 1.0f;
        }
        ++m_liveCount;
        break;
      default:
        break;
    }
    ++placed;
    total += w + m_separator;
    x += w + m_separator;
    ++i;
  }
  // The entries set aside rejoin only after the loop; appended earlier, they would be reached and
  // tried again in the same pass.
  m_items.insert(m_items.end(), later.begin(), later.end());
  if (m_centered) {
    // Half the free room, with the separator behind the last entry not counted. With 900
    // available, a start of 0, a total of 310 and a separator of 10, the entries move 300 to the
    // right.
    const float o = ((m_availableWidth - m_startX) - (total - m_separator)) / 2.0f;
    for (ToolbarItem& item : m_items) {
      if (item.shown) item.shift -= o;
    }
  }
}

// ---- Drawing ----

void CToolbar::RenderBackground() {
  if (m_pBackgroundQuad) m_pBackgroundQuad->Render();
}

void CToolbar::RenderFrame() {
  if (m_pFrame) m_pFrame->Render();
}

void CToolbar::DrawText(const WCHAR* text, float x, float y, DWORD color, float size, DWORD flags) {
  CManagedWorld* world = ManagedWorldOf(m_pWorldData);
  COrvaneFont* font = world ? world->GetFont() : nullptr;
  if (!font) return;
  const GameState* gs = StateOf(m_pWorldData);
  const float* textSize = gs ? gs->toolbarTextSize : kDefaultTextSize;
  const Vector3 at = {x, y, 0.0f};
  font->Print(text, &at, flags, color, textSize[0] * size, textSize[1] * size, nullptr, nullptr, 0);
}

C3DObject* CToolbar::SilhouetteOf(const ToolbarItem& item) const {
  CGameWorld* world = GameWorldOf(m_pWorldData);
  C3DObject* model = world ? world->GetSceneSilhouette(INT(item.level)) : nullptr;
  // A layer for which the model has no group also gives null; RenderItems then writes the name for
  // a single object.
  return model && item.layer < model->GetGroupCount() ? model : nullptr;
}

void CToolbar::DrawSilhouette(C3DObject* model, const ToolbarItem& item, float x, float y) {
  model->UseOwnMatrix();
  // One model serves the entries of its level, so its matrix starts afresh for each draw;
  // otherwise the scales and turns of earlier draws would pile up.
  model->Identity();
  const Vector3 at = {x, y, 0.0f};
  model->SetTranslation(&at);
  model->ScaleUniform(UniformScale(m_pWorldData));
  if (item.state == kToolbarFadeOut) model->ScaleUniform(item.progress);
  // As progress runs from 1 to 0 the sine passes through 25 radians, about four full swings, with
  // a turn of at most 0.1 to either side.
  if (item.state == kToolbarPulse) model->RotateZLocal(std::sin(item.progress * 25.0f) * 0.1f);
  model->RenderGroup(item.layer);
}

void CToolbar::ClampScroll(float firstWidth) {
  const float m = m_availableWidth - firstWidth;
  // While pressed or springing back, the text may be pulled a quarter of the room past either end.
  // With 400 available and a text of 600, the offset lies between -200 and 0 at rest and between
  // -300 and 100 during a pull.
  const float e = m_pressed || m_springFactor > 0.0f ? m_availableWidth * 0.25f : 0.0f;
  if (m_scrollOffset < m - e) m_scrollOffset = m - e;
  if (m_scrollOffset > e) m_scrollOffset = e;
}

void CToolbar::RenderItems() {
  WorldData* wd = m_pWorldData;
  if (!wd || m_mode > kToolbarImages) return;
  const GameState* gs = StateOf(wd);
  const float* textSize = gs ? gs->toolbarTextSize : kDefaultTextSize;
  const ToolbarModeRecord& record = m_modes[m_mode];
  const float u = UniformScale(wd);
  const float y0 = float(wd->virtualHeight) - textSize[1] / 2.0f - record.height / 2.0f;
  const bool developer = gs && gs->developer;
  float x = m_menubarWidth + m_startX;
  for (const ToolbarItem& item : m_items) {
    if (!item.shown) continue;
    const float w = ItemWidth(item);
    const float h = m_mode == kToolbarImages ? item.textHeight * u : item.textHeight;

    DWORD color = record.textColor;
    if (item.state == kToolbarFadeOut) {
      color = m_textFadeColor;
    } else if (item.state == kToolbarFound || item.state == kToolbarPulse) {
      color = 0;
      for (int c = 0; c < 32; c += 8) {
        const float from = float((record.textColor >> c) & 0xFF);
        const float to = float((m_textFadeColor >> c) & 0xFF);
        // Each channel moves from the text colour to the fade colour as progress falls: one going
        // from 0 to 255 is 63 at progress 0.75. A found entry thus reaches the colour in which its
        // fade-out is then drawn.
        color |= DWORD(from + (to - from) * (1.0f - item.progress)) << c;
      }
    }
    // Progress stands for the size while an entry fades or pulses. In the shown state it drives
    // the slide and in the found state the colour, so those two are drawn at full size.
    float size = item.state == kToolbarShown || item.state == kToolbarFound ? 1.0f : item.progress;
    if (developer && item.state == kToolbarPulse) size = 1.0f;

    float cx = x + w / 2.0f - item.shift;
    const float cy = y0 + h / 2.0f;
    WCHAR text[kItemTextLength];
    ItemText(item, text, kItemTextLength);
    if (m_mode == kToolbarTexts) {
      if (item.textWidth > m_availableWidth) {
        ClampScroll(item.textWidth);
        // For a single centred entry UpdateItems has added half of the free room, which is
        // negative for a text this wide. The first term cancels that, so a scroll offset of 0
        // shows the start of the text.
        cx = (item.textWidth - m_availableWidth + m_startX) / 2.0f + cx + m_scrollOffset;
      }
      DrawText(text, cx, cy, color, size, kCentred);
    } else {
      if (item.count > 1) {
        DrawText(text, cx, cy, color, 1.0f, kCentred);
        // Puts the silhouette directly behind the count. With an image width of 60 and a text
        // width of 40, the text covers 10 to 50 from x and the silhouette 50 to 110.
        x += (w + item.textWidth) / 2.0f;
        cx = x + w / 2.0f - item.shift;
      }
      if (C3DObject* model = SilhouetteOf(item)) {
        DrawSilhouette(model, item, cx, cy);
      } else if (item.count < 2) {
        // Without its picture the entry still says what to find.
        DrawText(text, cx, cy, color, size, kCentred);
      }
    }
    x += m_separator + w;
  }
}

void CToolbar::RenderCenteredText(DWORD stringIndex) {
  WorldData* wd = m_pWorldData;
  if (!wd) return;
  CManagedWorld* world = ManagedWorldOf(wd);
  CStringsManager* strings = world ? world->GetStringsManager() : nullptr;
  const WCHAR* text = strings ? strings->GetString(stringIndex) : nullptr;
  const GameState* gs = StateOf(wd);
  const float* textSize = gs ? gs->toolbarTextSize : kDefaultTextSize;
  // Outside the two modes the colours of the text mode serve, and GetBarHeight gives 0.
  const ToolbarModeRecord& record = m_modes[m_mode <= kToolbarImages ? m_mode : kToolbarTexts];
  const float y0 = float(wd->virtualHeight) - textSize[1] / 2.0f - GetBarHeight() / 2.0f;
  DrawText(text ? text : kMissingString, 0.0f, y0, record.textColor, 1.0f, kTextScreenCentreX);
}

// ---- Profile block ----

HRESULT CToolbar::SaveState(CStream* stream) {
  // LoadState reads these fields back at fixed offsets, 18 bytes of header and then 44 for each
  // entry, so order and widths must change in both places together. The shown flag is not written;
  // UpdateItems sets it again.
  if (!WriteU32(stream, DWORD(m_items.size())) || !WriteU8(stream, m_barVisible) ||
      !WriteU32(stream, m_visibleSlots) || !WriteU8(stream, m_centered) || !WriteF32(stream, m_speedFactor) ||
      !WriteU32(stream, m_mode))
    return RESULT_FAIL;
  for (const ToolbarItem& item : m_items) {
    if (!WriteU32(stream, DWORD(item.key)) || !WriteU16(stream, item.level) ||
        !WriteU16(stream, item.layer) || !WriteU32(stream, DWORD(item.count)) ||
        !WriteF32(stream, item.textWidth) || !WriteF32(stream, item.textHeight) ||
        !WriteF32(stream, item.imageWidth) || !WriteF32(stream, item.imageHeight) ||
        !WriteU32(stream, item.state) || !WriteF32(stream, item.progress) || !WriteF32(stream, item.shift) ||
        !WriteF32(stream, item.slide))
      return RESULT_FAIL;
  }
  return RESULT_OK;
}

HRESULT CToolbar::LoadState(CStream* stream, DWORD) {
  BYTE header[kToolbarStateHeaderSize];
  if (!stream || !stream->Read(header, 1, sizeof header)) return RESULT_FAIL;
  const DWORD count = LoadU32(header);
  const BYTE barVisible = header[4];
  const DWORD slots = LoadU32(header + 5);
  const BYTE centered = header[9];
  const float speedFactor = LoadF32(header + 10);
  const DWORD mode = LoadU32(header + 14);
  // With a speed factor that is NaN, the progress tests in UpdateItems would stay false and a fade
  // would never end.
  if (mode > kToolbarImages || !std::isfinite(speedFactor)) return RESULT_FAIL;

  // Records are read one by one: a count the block cannot hold ends at its end, never in an
  // allocation of that size.
  std::vector<ToolbarItem> items;
  for (DWORD k = 0; k < count; ++k) {
    BYTE b[kToolbarStateEntrySize];
    if (!stream->Read(b, 1, sizeof b)) return RESULT_FAIL;
    ToolbarItem item = {};
    item.key = INT(LoadU32(b));
    item.level = LoadU16(b + 4);
    item.layer = LoadU16(b + 6);
    item.count = INT(LoadU32(b + 8));
    item.textWidth = LoadF32(b + 12);
    item.textHeight = LoadF32(b + 16);
    item.imageWidth = LoadF32(b + 20);
    item.imageHeight = LoadF32(b + 24);
    item.state = LoadU32(b + 28);
    item.progress = LoadF32(b + 32);
    item.shift = LoadF32(b + 36);
    item.slide = LoadF32(b + 40);
    const float floats[] = {item.textWidth, item.textHeight, item.imageWidth, item.imageHeight,
                            item.progress,  item.shift,      item.slide};
    // An entry that cannot run its states to their end, or counts below nothing, would never
    // leave the list and the search would never end.
    if (item.state > kToolbarPulse || item.count < 0 || !AllFinite(floats, 7)) return RESULT_FAIL;
    items.push_back(item);
  }

  // The toolbar's own fields are untouched up to here, so a short or refused block leaves the old
  // list and settings in place.
  m_barVisible = barVisible;
  m_visibleSlots = slots;
  m_centered = centered;
  m_speedFactor = speedFactor;
  m_mode = kToolbarModeNone;
  // Comes before MeasureItems, because the mode decides whether an entry's text holds the name or
  // just the count.
  SetMode(mode);
  m_items.swap(items);
  MeasureItems();
  ResetScroll();
  return RESULT_OK;
}
