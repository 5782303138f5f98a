/*
 * Cuts a text into pages, wraps each to the room on screen and reveals it through a small state
 * machine. One buffer holds the whole source, one the wrapped page and one the part typed so far,
 * which the container draws in place. Init must allocate them before a text is set; SetText marks
 * the first page and ShowNextPage wraps and starts it. Advance then runs fades and typing and
 * turns button events into page moves, and the two render methods draw by the state reached. The
 * page pointers lead into the source buffer and are dropped when it is freed.
 */
#include "CPopupText.h"

#include <cmath>

#include "C3DContainerText.h"
#include "C3DEngine.h"
#include "CBackground.h"
#include "CBubbleText.h"
#include "CGameWorld.h"
#include "CManagedWorld.h"
#include "COrvaneFont.h"
#include "CParameters.h"
#include "CScreenshot.h"
#include "CStringsManager.h"
#include "DrawContainerTextCallback.h"
#include "GameColors.h"
#include "GameState.h"
#include "GameWorldAccess.h"
#include "MenusManager.h"
#include "MissingStrings.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "PopupTextFormat.h"
#include "ScreenLayeredLabels.h"
#include "StringsRaw.h"
#include "WorldAccess.h"
#include "WorldData.h"
#include "WorldObjects.h"

namespace {

constexpr WCHAR kLineFeed = 10;
constexpr float kFadeSpeed = 0.1f;
constexpr float kTypingSpeed = 2.0f;
constexpr INT kGroupArrowLeft = 1;
constexpr INT kGroupBetweenButtons = 2;
constexpr INT kGroupArrowRight = 3;
constexpr const WCHAR* kCantReload = u"CAN'T HOT RELOAD THIS TEXT !!!";
constexpr const WCHAR* kDialogSection = u"MENU_DIALOG";

void ZeroBuffer(WCHAR* buffer) {
  for (size_t i = 0; i < kPopupBufferLength; ++i) buffer[i] = 0;
}

// Whole units of a width, held within a line's 16 bits and never below one.
WORD WidthOf(long long width) {
  // WrapWidth can arrive here with a negative room when a label's slide distance exceeds the
  // screen; a bare cast to 16 bits would turn -1 into 65535.
  if (width < 1) return 1;
  return width > 0xFFFF ? WORD(0xFFFF) : WORD(width);
}

// Converting NaN or an out-of-range float to an integer is undefined in C++, so NaN and infinity
// become 0 and huge values stop at 1e15 in either direction.
long long Truncated(float value) {
  if (!std::isfinite(value)) return 0;
  if (value > 1e15f) return (long long)1e15;
  if (value < -1e15f) return -(long long)1e15;
  return (long long)value;
}

}  // namespace

CPopupText::~CPopupText() { FreeBuffers(); }

void CPopupText::FreeBuffers() {
  for (WCHAR** buffer : {&m_pSource, &m_pPage, &m_pTyped}) {
    if (*buffer) ENGINE_FREE(*buffer);
    *buffer = nullptr;
  }
  m_currentPage = nullptr;
  m_nextPage = nullptr;
}

HRESULT CPopupText::Init(const float* sizePair) {
  if (!sizePair) return RESULT_FAIL;
  m_textScale[0] = sizePair[0];
  m_textScale[1] = sizePair[1];
  FreeBuffers();
  m_pageLength = 0;
  m_typedCount = 0;
  for (WCHAR** buffer : {&m_pSource, &m_pPage, &m_pTyped}) {
    *buffer = static_cast<WCHAR*>(ENGINE_CALLOC(kPopupBufferLength, sizeof(WCHAR)));
    // One failed allocation releases the others too, so the three buffers exist together or not at
    // all. SetText, ShowNextPage and ShowPreviousPage rely on this and test m_pSource alone.
    if (!*buffer) {
      FreeBuffers();
      m_pWorldData->lastResult = RESULT_OUT_OF_MEMORY;
      return RESULT_OUT_OF_MEMORY;
    }
  }
  C3DEngine* engine = WorldEngine(m_pWorldData);
  if (!engine) return RESULT_FAIL;
  if (m_pContainer) engine->DeleteContainer(m_pContainer);
  m_pContainer = engine->CreateContainerText(0xFFFFFFFF, false);
  if (!m_pContainer) return RESULT_FAIL;
  m_pContainer->SetDrawCallback(DrawContainerTextCallback);
  m_pContainer->SetUserData(m_pWorldData->world);
  m_pContainer->SetTextScale(m_textScale[0], m_textScale[1]);
  const GameState* state = m_pWorldData->gameState;
  m_pContainer->SetDrawFlags(state ? state->popupTextFlags : WORD(kPopupTextFlags));
  // Typing only copies characters: the container draws the buffer where it is.
  m_pContainer->SetTextPointer(m_pTyped);
  return RESULT_OK;
}

HRESULT CPopupText::Unload() {
  // The container draws straight from m_pTyped, so it has to go before FreeBuffers releases that
  // memory.
  DeleteWorldContainer(m_pWorldData, m_pContainer);
  Clear();
  FreeBuffers();
  return RESULT_OK;
}

void CPopupText::Clear() {
  m_pointedLabel = -1;
  m_fadingLabel = -1;
  // With the index back at -1, a HotReload after this has no string to look up and sets the fixed
  // notice instead.
  m_stringIndex = -1;
  m_currentPage = nullptr;
  m_nextPage = nullptr;
  for (WCHAR* buffer : {m_pSource, m_pPage, m_pTyped}) {
    if (buffer) ZeroBuffer(buffer);
  }
  m_pageLength = 0;
  m_typedCount = 0;
}

void CPopupText::SetText(INT stringIndex, const WCHAR* text) {
  m_stringIndex = stringIndex;
  if (!m_pSource) return;
  StrCopy(m_pSource, kPopupBufferLength, text ? text : u"");
  // The text may be in the font's own character coding, so the break mark is compared in its coded
  // form, while the line feed written in its place is the plain value 10.
  const WCHAR lineBreak = WorldSymbolCoder(m_pWorldData).Coded(u'|');
  for (WCHAR* c = m_pSource; *c; ++c) {
    if (*c == lineBreak) *c = kLineFeed;
  }
  m_nextPage = m_pSource;
  // With no current page, HasPreviousPage answers false until ShowNextPage has put the first page
  // up.
  m_currentPage = nullptr;
}

void CPopupText::SetTextFormat(INT stringIndex, const WCHAR* format, const INT* args, UINT count) {
  if (!m_pSource) {
    m_stringIndex = stringIndex;
    return;
  }
  CGameWorld* world = GameWorldOf(m_pWorldData);
  // The text is built in the page buffer, which ShowNextPage rewrites anyway, then set from there.
  WCHAR* built = m_pPage;
  if (world && world->GetFontType() == kIndexedFontType) {
    FormatCodedIntegers(built, kPopupBufferLength, format, args, count, WorldSymbolCoder(m_pWorldData));
  } else {
    FormatIntegers(built, kPopupBufferLength, format, args, count);
  }
  SetText(stringIndex, built);
  // Emptying the scratch text makes the next ShowNextPage find a blank page buffer and answer
  // true, as it does when nothing was on display.
  built[0] = 0;
}

bool CPopupText::HotReload(StringsRaw* table, bool animate) {
  const WCHAR* text = kCantReload;
  // Index -1 marks a text handed in directly, which no table can supply again, so the fixed notice
  // replaces it. Without a table, any other index that yields no string, a negative one included,
  // gives kMissingString.
  if (m_stringIndex != -1) {
    CGameWorld* world = GameWorldOf(m_pWorldData);
    CStringsManager* strings = world ? world->GetStringsManager() : nullptr;
    if (table) {
      text = table->Get(DWORD(m_stringIndex));
    } else {
      const WCHAR* found = strings && m_stringIndex >= 0 ? strings->GetString(DWORD(m_stringIndex)) : nullptr;
      text = found ? found : kMissingString;
    }
  }
  SetText(m_stringIndex, text);
  return ShowNextPage(animate);
}

// Takes the label as an argument because ShowNextPage also asks about the label of the page
// before. A result other than -1 proves that the game world and its labels exist, and on that
// ground ShowNextPage and Advance reach for the world's bubble without a null check.
INT CPopupText::PointedGroup(INT label) const {
  if (label < 0) return -1;
  CGameWorld* world = GameWorldOf(m_pWorldData);
  ScreenLayeredLabels* labels = world ? world->GetLabels() : nullptr;
  const LabelRecord* record = labels ? labels->GetLabel(label) : nullptr;
  return record ? INT(record->group) : -1;
}

bool CPopupText::PointsAtBubble() const {
  const INT group = PointedGroup(m_pointedLabel);
  return group == kGroupArrowLeft || group == kGroupArrowRight;
}

WORD CPopupText::WrapWidth() const {
  CGameWorld* world = GameWorldOf(m_pWorldData);
  const GameState* state = m_pWorldData->gameState;
  const float sx = state ? state->scaleX : 1.0f;
  long long width = (long long)m_pWorldData->virtualWidth - (world ? world->GetPopupBorder() : 0);
  ScreenLayeredLabels* labels = world ? world->GetLabels() : nullptr;
  const LabelRecord* record = labels && m_pointedLabel >= 0 ? labels->GetLabel(m_pointedLabel) : nullptr;
  if (record && INT(record->group) == kGroupBetweenButtons) {
    // The text gets the space from one button position to the other, less three half button
    // widths. With the default settings and scales of 1 that is (944 - 90) - 3 * 32 = 758.
    CParameters* settings = m_pWorldData->gameSettings;
    const float u = UniformScale(m_pWorldData);
    const float room =
        (SettingFloat(settings, kDialogSection, u"NAV_NEXT_BUTTON_POS_X", 944.0f) -
         SettingFloat(settings, kDialogSection, u"NAV_PREV_BUTTON_POS_X", 90.0f)) *
            sx -
        3.0f * (SettingFloat(settings, kDialogSection, u"NORMAL_BUTTON_WIDTH", 64.0f) * 0.5f) * u;
    width = Truncated(room);
  } else if (record) {
    width -= Truncated(float(record->slideDistance) * sx);
  }
  return WidthOf(width);
}

bool CPopupText::ShowNextPage(bool animate) {
  if (!m_nextPage || !m_pSource) return true;
  // Taken before the page buffer is cleared below, since its first character tells whether a page
  // was on display.
  const bool result = m_pPage[0] == 0;
  const SymbolCoder coder = WorldSymbolCoder(m_pWorldData);
  WCHAR* separator = m_nextPage;
  const WCHAR pageSeparator = coder.Coded(u'#');
  while (*separator && *separator != pageSeparator) ++separator;
  const bool found = *separator != 0;
  // The terminator makes the tag reader and the word wrap stop at the end of this page. The
  // separator is put back afterwards, because ShowPreviousPage looks for it when it scans
  // backwards.
  if (found) *separator = 0;

  CGameWorld* world = GameWorldOf(m_pWorldData);
  ScreenLayeredLabels* labels = world ? world->GetLabels() : nullptr;
  const INT oldLabel = m_pointedLabel;
  // The new label has to be settled before the wrap, because WrapWidth sizes the line for it.
  m_pointedLabel = -1;
  DWORD arrowIndex = 0;
  PageTags tags;
  const WCHAR* text = ReadPageTags(m_nextPage, coder, &tags);
  // Tags point at nothing while the labels have no model.
  if (labels && labels->IsModelLoaded()) {
    // Label numbers in the text count from 1: number 3 becomes index 2, while 0 or a number above
    // the label count leaves the page without a label.
    if (tags.hasLabel && tags.labelNumber >= 1 && tags.labelNumber <= labels->GetLabelCount())
      m_pointedLabel = INT(tags.labelNumber - 1);
    if (tags.hasArrow) arrowIndex = tags.arrowIndex;
  }

  ZeroBuffer(m_pPage);
  ZeroBuffer(m_pTyped);
  COrvaneFont* font = world ? world->GetFont() : nullptr;
  CStringsManager* strings = world ? world->GetStringsManager() : nullptr;
  if (font) {
    const WCHAR breakChar = strings ? strings->GetBreakCharacter(strings->GetLanguage()) : coder.Coded(u' ');
    m_pageLength = font->WordWrap(m_textScale[0], m_textScale[1], text, m_pPage, kPopupBufferLength,
                                  WrapWidth(), breakChar, strings ? strings->GetNoBreakAfter() : nullptr,
                                  strings ? strings->GetNoBreakBefore() : nullptr, 0);
  } else {
    m_pageLength = DWORD(StrCopy(m_pPage, kPopupBufferLength, text));
  }
  m_typedCount = 0;

  WCHAR* oldNext = m_nextPage;
  if (found) *separator = pageSeparator;
  // For "ab#cd" the first call leaves the current page at offset 0 and the next at 3; the second
  // leaves them at 3 and none.
  m_nextPage = found ? separator + 1 : nullptr;
  m_currentPage = oldNext;

  m_textOffset = Vector3{0.0f, 0.0f, 0.0f};
  m_progress = 0.0f;
  // Shown is the default, so a page without a bubble appears whole at once; the bubble branch
  // below may replace it with a fade or with typing.
  m_state = PopupState::kShown;
  const GameState* state = m_pWorldData->gameState;
  const WORD alignment = state ? state->popupTextFlags : WORD(kPopupTextFlags);
  if (m_pContainer) {
    m_pContainer->SetColor(kOpaqueWhite, false, 0);
    const Vector3 origin = {0.0f, 0.0f, 0.0f};
    m_pContainer->SetTranslation(&origin);
    m_pContainer->SetDrawFlags(alignment);
  }

  const INT group = PointedGroup(m_pointedLabel);
  if (group == kGroupArrowLeft || group == kGroupArrowRight) {
    Vector3 size = {0.0f, 0.0f, 0.0f};
    if (font) size = font->Measure(m_pPage, m_textScale[0], m_textScale[1]);
    if (font) {
      // The text stays centred on the label's point, where the bubble is.
      const Vector3 origin = {0.0f, 0.0f, 0.0f};
      m_textOffset = font->Align(&origin, alignment, &size);
    }
    if (CBubbleText* bubble = world->GetBubbleText())
      bubble->Layout(size.x, size.y, group == kGroupArrowLeft, arrowIndex);
    if (m_pContainer) {
      // The alignment is already worked into m_textOffset, which Advance adds to the label's
      // position, so the container gets no alignment flags of its own.
      m_pContainer->SetDrawFlags(0);
      m_pContainer->SetColor(kOpaqueBlack, false, 0);
    }
    if (!animate) {
      // A move between bubbles of the same group goes straight to typing, while another kind of
      // label has its highlight faded out first. m_fadingLabel still holds the value from the page
      // before here, so it may be replaced only after this choice.
      m_state = PopupState::kShown;
    } else if (oldLabel != -1) {
      m_state = PointedGroup(oldLabel) == group ? PopupState::kTyping : PopupState::kFadeOut;
    } else {
      m_state = m_fadingLabel != -1 ? PopupState::kFadeIn : PopupState::kFadeOut;
    }
  }
  if (m_state == PopupState::kShown) {
    StrCopy(m_pTyped, kPopupBufferLength, m_pPage);
    m_typedCount = m_pageLength;
  }
  m_fadingLabel = oldLabel;
  // One step at once puts the container in place before the next draw. This event matches no
  // navigation case, so the call cannot turn the page again.
  Advance(kPopupEventUsed, 0.0f, true);
  return result;
}

bool CPopupText::ShowPreviousPage() {
  if (!m_pSource) return false;
  const WCHAR pageSeparator = WorldSymbolCoder(m_pWorldData).Coded(u'#');
  // The character before the current page is its separator, so the scan starts two back. For
  // "ab#cd#ef" at offset 6 it runs from 4 to the separator at 2, and the previous page starts at
  // 3.
  if (m_currentPage && m_currentPage - 2 >= m_pSource) {
    WCHAR* c = m_pSource + (m_currentPage - 2 - m_pSource);
    while (c > m_pSource && *c != pageSeparator) --c;
    m_nextPage = *c == pageSeparator ? c + 1 : m_pSource;
    ShowNextPage(true);
    return true;
  }
  m_nextPage = m_pSource;
  m_currentPage = nullptr;
  ShowNextPage(true);
  return false;
}

void CPopupText::CompletePage() {
  StrCopy(m_pTyped, kPopupBufferLength, m_pPage);
  m_typedCount = m_pageLength;
  m_state = PopupState::kShown;
  m_fadingLabel = -1;
  m_progress = 0.0f;
}

void CPopupText::PlayClick() {
  if (CGameWorld* world = GameWorldOf(m_pWorldData)) world->ReplayDialogClick();
}

// Places the page, steps its state and then handles the event, so a button press acts on the state
// already reached in this frame.
INT CPopupText::Advance(INT event, float y, bool) {
  CGameWorld* world = GameWorldOf(m_pWorldData);
  ScreenLayeredLabels* labels = world ? world->GetLabels() : nullptr;
  Vector3 base = {0.0f, y, 0.0f};
  // A label that reports no position falls back to the height the caller gave, with x and z at
  // zero.
  if (m_pointedLabel != -1 && labels && !labels->GetLabelPosition(&base, m_pointedLabel))
    base = Vector3{0.0f, y, 0.0f};
  if (m_pContainer) {
    const Vector3 at = {base.x + m_textOffset.x, base.y + m_textOffset.y, base.z + m_textOffset.z};
    m_pContainer->SetTranslation(&at);
    m_pContainer->UpdateWorld();
  }

  const float f = float(m_pWorldData->frameFactor);
  switch (m_state) {
    case PopupState::kFadeIn:
      m_progress += kFadeSpeed * f;
      if (m_progress > 1.0f) {
        m_state = PopupState::kTyping;
        m_progress = 0.0f;
      }
      break;
    case PopupState::kTyping:
      m_progress += kTypingSpeed * f;
      // Progress left over carries into the next frame. At a frame factor of 1 the first step adds
      // 2 and types one character, as the loop needs more than 1; the 1 that remains makes it two
      // characters in each later step.
      while (m_progress > 1.0f && m_typedCount < m_pageLength && m_pTyped) {
        m_pTyped[m_typedCount] = m_pPage[m_typedCount];
        m_progress -= 1.0f;
        ++m_typedCount;
      }
      if (m_typedCount >= m_pageLength) {
        m_state = PopupState::kShown;
        m_progress = 0.0f;
      }
      break;
    // The highlight of the page before goes first. Without such a label this is a pause of about
    // ten steps at a frame factor of 1, during which no label is highlighted.
    case PopupState::kFadeOut:
      m_progress += kFadeSpeed * f;
      if (m_progress > 1.0f) {
        m_state = PopupState::kFadeIn;
        m_fadingLabel = -1;
        m_progress = 0.0f;
      }
      break;
    default:
      break;
  }

  if (PointsAtBubble() && m_pTyped && m_pTyped[0]) {
    if (CBubbleText* bubble = world->GetBubbleText()) bubble->SetPosition(&base);
  }

  switch (event) {
    case kNavigationPrevious:
      PlayClick();
      // On the first page that page is started again, yet the event is passed on so that the
      // caller can act on it.
      return ShowPreviousPage() ? kPopupEventUsed : kNavigationPrevious;
    case kNavigationNextEx:
    case kNavigationNext:
      PlayClick();
      // A press during a fade or typing only finishes the page; the next press turns it, or closes
      // the popup after the last one.
      if (m_state != PopupState::kShown && m_pPage && m_pPage[0]) {
        CompletePage();
        return kPopupEventUsed;
      }
      if (m_nextPage) {
        ShowNextPage(true);
        return kPopupEventUsed;
      }
      Clear();
      return kPopupClosedAtEnd;
    case kNavigationCloseEx:
    case kNavigationClose:
      PlayClick();
      Clear();
      return kPopupClosed;
    default:
      return event;
  }
}

void CPopupText::RenderHighlight(bool withScreenshot, bool blackBackdrop, bool extraBackground) {
  CGameWorld* world = GameWorldOf(m_pWorldData);
  if (!world) return;
  CBackground* background = world->GetBackground();
  CManagedWorld* managed = ManagedWorldOf(m_pWorldData);
  CScreenshot* screenshot = managed ? managed->GetScreenshot() : nullptr;
  if (extraBackground) {
    if (background && !background->HasExtraBackgroundName() && withScreenshot && screenshot)
      screenshot->DrawWithAlpha(255);
    if (background) background->Render(false, false, false, true);
  } else if (blackBackdrop) {
    // An opaque black hides the screenshot under it.
    if (withScreenshot && screenshot && !(background && background->IsBlackOpaque())) screenshot->DrawWithAlpha(255);
    if (background) background->RenderFade(255);
  }
  ScreenLayeredLabels* labels = world->GetLabels();
  if (!labels) return;
  switch (m_state) {
    case PopupState::kFadeIn:
      if (m_pointedLabel != -1) labels->RenderProgress(m_pointedLabel, m_progress);
      break;
    case PopupState::kTyping:
    case PopupState::kShown:
      if (m_pointedLabel != -1) labels->RenderProgress(m_pointedLabel, 1.0f);
      break;
    case PopupState::kFadeOut:
      // This is the label of the page before, going from full to nothing as progress runs from 0
      // to 1; the new label waits for kFadeIn.
      if (m_fadingLabel != -1) labels->RenderProgress(m_fadingLabel, 1.0f - m_progress);
      break;
    default:
      break;
  }
}

void CPopupText::Render() {
  // The typed buffer is still empty during the fades, so there is nothing to draw. Below, the
  // bubble goes first so that the text lies over it.
  if (m_state != PopupState::kTyping && m_state != PopupState::kShown) return;
  if (PointsAtBubble() && m_pTyped && m_pTyped[0]) {
    CGameWorld* world = GameWorldOf(m_pWorldData);
    if (CBubbleText* bubble = world ? world->GetBubbleText() : nullptr) bubble->Render(255);
  }
  if (m_pContainer) m_pContainer->Render();
}

bool CPopupText::HasPreviousPage() const { return m_currentPage && m_currentPage != m_pSource; }

// The last page leaves no next page but stays the current one, so the popup is not idle while that
// page can still be read.
bool CPopupText::IsIdle() const { return !m_currentPage && !m_nextPage && (!m_pPage || !m_pPage[0]); }

INT CPopupText::GetCurrentPageOffset() const { return m_currentPage ? INT(m_currentPage - m_pSource) : -1; }

INT CPopupText::GetNextPageOffset() const { return m_nextPage ? INT(m_nextPage - m_pSource) : -1; }
