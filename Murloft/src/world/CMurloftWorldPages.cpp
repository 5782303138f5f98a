// The credits and legal pages of the main menu: their texts read from the language's string
// files and laid out with the main font over the virtual screen, the credits scrolling upward in
// an endless loop, the legal lines dragged, their link lines opening web pages.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "CBackground.h"
#include "CInertiaPosition.h"
#include "CMenuDialog.h"
#include "CMurloftWorld.h"
#include "COrvaneFont.h"
#include "CParameters.h"
#include "CStream.h"
#include "CStringsManager.h"
#include "GameState.h"
#include "MissingStrings.h"
#include "OrvaneFormat.h"
#include "OrvaneLog.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "PageTextFile.h"
#include "WorldData.h"

namespace {

// The language OpenTextPage falls back on when a page cannot be loaded in the player's own, and
// the one it uses when there is no strings manager.
constexpr INT kEnglish = 0;

constexpr const WCHAR* kCreditsPart = u".credits_main";
constexpr const WCHAR* kLegalsPart = u".copyrights";
constexpr const WCHAR* kMissingCommonString = u"MISSING COMMONS STRING !!!";
// The longest name of an extra credits part, without its terminator; the two buffers in
// LoadCredits are sized from it.
constexpr size_t kExtraCreditsNameLength = 32;
// The credits scroll up by this many units per tick; a drag moves them by a quarter of its throw.
constexpr float kCreditsSpeed = 2.0f;
// Both pages use this share: a drag step of 40 units moves the text by 10.
constexpr float kDragShare = 0.25f;
// The credits text starts at this share of the width (centred on the screen from there).
constexpr float kCreditsLeft = 0.15f;
// The legal lines start at this share of the width and wrap within the width less as much again.
constexpr float kLegalsLeft = 0.1f;
// The legal text scrolls until its end stands at this share of the screen's height.
constexpr float kLegalsEnd = 0.75f;
// The companies behind the three credits logos.
constexpr const WCHAR* kCreditsLogoAddresses[] = {u"https://studio.murloft.example/",
                                                  u"https://publisher.murloft.example/",
                                                  u"https://partner.murloft.example/"};
// The clicked logo's number less this one is the index into the addresses above, so 6, 7 and 8
// give 0, 1 and 2.
constexpr INT kFirstCreditsLogo = 6;
// A scroll this many loops away is brought back at once rather than one loop at a time.
constexpr float kWrapLoops = 64.0f;

// Lets a StreamHolder close and delete its stream on every way out, so the early returns of the
// readers need no clean-up of their own.
struct StreamCloser {
  void operator()(CStream* stream) const {
    stream->Close();
    delete stream;
  }
};
using StreamHolder = std::unique_ptr<CStream, StreamCloser>;

// The text appended to what the buffer holds, cut to fit.
void Append(WCHAR* buffer, size_t capacity, const WCHAR* text) {
  const size_t length = StrLenW(buffer);
  // Nothing is added unless there is room for at least one character and the terminator. With a
  // capacity of 8 and 5 characters held, 3 places remain, enough for 2 more characters.
  if (length + 1 < capacity) StrCopy(buffer + length, capacity - length, text);
}

// The endless loop of the credits: a scroll beyond either end of [-loop, loop] comes back by
// whole turns of 2 x loop.
float WrapScroll(float scroll, float loop) {
  // Written as a negation so that a NaN loop is caught along with zero and negative ones. Any of
  // these, or an infinite scroll, would keep the loops below from ending.
  if (!(loop > 0.0f) || !std::isfinite(scroll)) return scroll;
  const float turn = 2.0f * loop;
  // The remainder keeps its sign and is smaller than one turn, so at most one step remains for the
  // loops. With a loop of 1200 a turn is 2400, and a scroll of 2500 becomes 100.
  if (std::fabs(scroll) > kWrapLoops * turn) scroll = std::fmod(scroll, turn);
  while (scroll < -loop) scroll += turn;
  while (scroll > loop) scroll -= turn;
  return scroll;
}

// The coded form of a control character of the texts (itself in the plain string mode).
WCHAR CodedSymbol(const CStringsManager* strings, WCHAR c) {
  const WORD* symbols = strings ? strings->GetSymbols() : nullptr;
  // A character beyond the table has no coded form and is returned unchanged, as it is when there
  // is no table.
  return symbols && c < strings->GetSymbolCount() ? WCHAR(symbols[c]) : c;
}

}  // namespace

// The buffer must hold kPageTextCapacity characters, as no size is passed in. It is emptied before
// the file is opened, so a missing file leaves an empty text.
HRESULT CMurloftWorld::OnWhoisTextEx(const WCHAR* path, WCHAR* out, DWORD) {
  if (!path || !out) return RESULT_FAIL;
  out[0] = 0;
  StreamHolder stream(OpenRawStream(path, 0));
  if (!stream) return RESULT_FAIL;
  // The files are in the font's codes in indexed mode, so the mark to look for has to be coded in
  // the same way.
  switch (ReadPageText(stream.get(), out, kPageTextCapacity, CodedSymbol(m_pStrings, u'|'))) {
    case PageTextResult::kRead:
      return RESULT_OK;
    case PageTextResult::kTooBig:
      LogMessage(m_pWorldData->logPath, 0, u"# CMurloftWorld::OnWhoisTextEx failed! \"%s\" is too big !!!\n",
                 path);
      return RESULT_FAIL;
    default:
      return RESULT_FAIL;
  }
}

// Gathers the language's credits, an optional extra part and four closing lines, then wraps and
// measures the whole. The text is built in a local buffer, so a missing main file returns before
// the credits already held are touched.
HRESULT CMurloftWorld::LoadCredits(INT language) {
  WorldData* wd = m_pWorldData;
  GameState* gs = GetGameState();
  if (!m_pStrings || !gs) return RESULT_FAIL;
  std::vector<WCHAR> text(kPageTextCapacity, 0);
  WCHAR path[kWorldPathLength];
  if (m_pStrings->MakeStringFilePath(m_fontType, kStringsFolder, language, kCreditsPart, path,
                                     kWorldPathLength) < 0 ||
      OnWhoisTextEx(path, text.data(), 0) < 0)
    return RESULT_FAIL;

  WCHAR name[kExtraCreditsNameLength + 1] = {};
  if (wd->gameSettings)
    wd->gameSettings->GetString(u"LOGOS_CREDITS", u"EXTRA_CREDITS_NAME_WIN32", u"", name,
                                kExtraCreditsNameLength + 1);
  if (name[0]) {
    // One place more than the name's buffer, for the dot in front: 1 + 32 + the terminator.
    WCHAR part[kExtraCreditsNameLength + 2];
    FormatString(part, kExtraCreditsNameLength + 2, u".%s", name);
    std::vector<WCHAR> extra(kPageTextCapacity, 0);
    // A missing extra file leaves the credits as they are.
    if (m_pStrings->MakeStringFilePath(m_fontType, kStringsFolder, language, part, path, kWorldPathLength) >=
            0 &&
        OnWhoisTextEx(path, extra.data(), 0) >= 0)
      Append(text.data(), kPageTextCapacity, extra.data());
  }

  WCHAR version[64];
  FormatString(version, 64, u"%dx%d (%dx%d)", int(wd->realWidth), int(wd->realHeight),
               int(gs->referenceSize[0]), int(gs->referenceSize[1]));
  // This line was formatted in plain characters, while the rest of the text is in the font's
  // codes, so it is converted before they are joined.
  if (m_fontType == kFontTypeIndexed) m_pStrings->DecodeSymbols(version);
  // The counts are checked because a string table may be short: game string 1 needs at least two
  // entries. A missing string is replaced by a visible notice, so the closing lines stay four.
  const DWORD gameStrings = m_pStrings->GetGameStringCount();
  const WCHAR* lines[] = {
      gameStrings >= 2 ? m_pStrings->GetGameString(1) : kMissingGameString,
      m_pStrings->GetCommonCount() ? m_pStrings->GetCommonString(0) : kMissingCommonString,
      gameStrings ? m_pStrings->GetGameString(0) : kMissingGameString, version};
  const WCHAR lineFeed[] = {kPageLineFeed, 0};
  for (const WCHAR* line : lines) {
    Append(text.data(), kPageTextCapacity, line);
    Append(text.data(), kPageTextCapacity, lineFeed);
  }

  // Allocated once and used again by later loads; the fill below clears what the previous language
  // left.
  if (!m_pCreditsText) m_pCreditsText.reset(new (std::nothrow) WCHAR[kPageTextCapacity]());
  if (!m_pCreditsText) return RESULT_OUT_OF_MEMORY;
  std::fill_n(m_pCreditsText.get(), kPageTextCapacity, WCHAR(0));
  const float* size = gs->legalTextSize;
  // A border wider than the screen would give a negative width, which the conversion to WORD
  // cannot carry, so it is held at 0 here and at 65535 in the call.
  const float width = std::max(0.0f, float(wd->virtualWidth) - float(GetPopupTextBorder()));
  // The range is tested before the table is read. Wide languages are wrapped without the two lists
  // of characters that restrict line breaks.
  const bool wide = language >= 0 && language < kLanguageCount && kLanguageTable[language].wide;
  if (m_pFont) {
    m_pFont->WordWrap(size[0], size[1], text.data(), m_pCreditsText.get(), kPageTextCapacity,
                      WORD(std::min(width, 65535.0f)), m_pStrings->GetBreakCharacter(language),
                      wide ? nullptr : m_pStrings->GetNoBreakAfter(),
                      wide ? nullptr : m_pStrings->GetNoBreakBefore(), 0);
    // Measured after wrapping, since the wrapping decides the height. UpdateTextPages and
    // RenderTextPages both work out the loop from that height.
    const Vector3 measured = m_pFont->Measure(m_pCreditsText.get(), size[0], size[1]);
    m_creditsTextSize[0] = measured.x;
    m_creditsTextSize[1] = measured.y;
    m_creditsTextMeasure = DWORD(measured.z);
  } else {
    StrCopy(m_pCreditsText.get(), kPageTextCapacity, text.data());
    m_creditsTextSize[0] = m_creditsTextSize[1] = 0.0f;
  }
  m_creditsRestart = true;
  // The text starts just below the screen and scrolls in from there; the restart flag holds back
  // the copy above it until then.
  m_creditsScroll = float(wd->virtualHeight);
  return RESULT_OK;
}

// Reads the legal entries as a list of separately wrapped lines, so that links can be coloured and
// clicked on their own. The old lines go first, and each failure leaves the list empty.
HRESULT CMurloftWorld::Load_Legals(INT language) {
  WorldData* wd = m_pWorldData;
  GameState* gs = GetGameState();
  ClearLegals();
  if (!m_pStrings || !gs) return RESULT_FAIL;
  WCHAR path[kWorldPathLength];
  if (m_pStrings->MakeStringFilePath(m_fontType, kStringsFolder, language, kLegalsPart, path,
                                     kWorldPathLength) < 0)
    return RESULT_FAIL;
  StreamHolder stream(OpenRawStream(path, 0));
  if (!stream) {
    LogMessage(wd->logPath, 0, u"# CMurloftWorld::Load_Legals failed! \"%s\" is missing !!!\n", path);
    return RESULT_FAIL;
  }
  std::vector<PageEntry> entries;
  if (ReadPageEntries(stream.get(), CodedSymbol(m_pStrings, u'@'), CodedSymbol(m_pStrings, u'|'), &entries) <
      0)
    return RESULT_FAIL;

  const float* size = gs->legalTextSize;
  const float rw = float(wd->virtualWidth);
  // With a screen 1000 wide and a border of 20 the lines wrap at 1000 - 100 - 20 = 880.
  const float width = std::max(0.0f, rw - rw * kLegalsLeft - float(GetPopupTextBorder()));
  const bool wide = language >= 0 && language < kLanguageCount && kLanguageTable[language].wide;
  // These fields are shared with the credits, so the old measure must go before the heights are
  // added up.
  m_creditsTextSize[0] = m_creditsTextSize[1] = 0.0f;
  for (const PageEntry& entry : entries) {
    LegalLine* line = m_legalLines.Append();
    if (!line) {
      ClearLegals();
      return RESULT_OUT_OF_MEMORY;
    }
    line->link = entry.link ? 1 : 0;
    if (entry.link) {
      // Taken from the entry and not from the wrapped text, where line breaks could stand inside
      // the address.
      StrCopy(line->address, kPageTextLength, entry.text.c_str());
      // The browser is given the address in characters, not in the font's codes.
      if (m_fontType == kFontTypeIndexed) m_pStrings->EncodeSymbols(line->address);
    }
    if (m_pFont) {
      m_pFont->WordWrap(size[0], size[1], entry.text.c_str(), line->text, kPageTextLength,
                        WORD(std::min(width, 65535.0f)), m_pStrings->GetBreakCharacter(language),
                        wide ? nullptr : m_pStrings->GetNoBreakAfter(),
                        wide ? nullptr : m_pStrings->GetNoBreakBefore(), 0);
      const Vector3 measured = m_pFont->Measure(line->text, size[0], size[1]);
      line->width = measured.x;
      line->height = measured.y;
      line->measure = DWORD(measured.z);
    } else {
      StrCopy(line->text, kPageTextLength, entry.text.c_str());
    }
    m_creditsTextSize[0] = std::max(m_creditsTextSize[0], line->width);
    // The sum is the height of the whole page, from which UpdateTextPages derives how far it may
    // be dragged.
    m_creditsTextSize[1] += line->height;
  }
  m_creditsScroll = 0.0f;
  m_creditsRestart = true;
  return RESULT_OK;
}

void CMurloftWorld::ClearLegals() { m_legalLines.Clear(); }

void CMurloftWorld::ReleasePages() {
  m_pCreditsText.reset();
  ClearLegals();
}

void CMurloftWorld::OpenTextPage(ScreenState state) {
  // A request made during a cross fade is dropped, not kept for later.
  if (IsCrossFading()) return;
  const ChangesAfterDrawing after(this);
  const INT language = m_pStrings ? m_pStrings->GetLanguage() : kEnglish;
  if (state == ScreenState::kOpenCredits) {
    GoToState(ScreenState::kCredits, true);
    // English is tried only when the player's language fails. If both fail the menu comes back,
    // and the logos are loaded only for a page that has a text.
    if (LoadCredits(language) < 0 && LoadCredits(kEnglish) < 0) {
      GoToState(ScreenState::kMenu, true);
    } else if (m_pMenuDialog) {
      m_pMenuDialog->LoadCreditsLogos();
    }
    return;
  }
  GoToState(ScreenState::kLegals, true);
  RaiseWorldEvent(kWorldEventLoadStart);
  if (Load_Legals(language) < 0 && Load_Legals(kEnglish) < 0) {
    ClearLegals();
    GoToState(ScreenState::kMenu, true);
  }
  // Raised after a failed load too, so that the start event always gets its end.
  RaiseWorldEvent(kWorldEventLoadEnd);
}

// Moves the page for one tick; RenderTextPages then draws it from m_creditsScroll. Other states
// return at once, so this may be called whatever the screen shows.
void CMurloftWorld::UpdateTextPages(ScreenState state) {
  WorldData* wd = m_pWorldData;
  GameState* gs = GetGameState();
  if (!gs || (state != ScreenState::kCredits && state != ScreenState::kLegals)) return;
  const float rh = float(wd->virtualHeight);
  Vector3 drag = {0.0f, 0.0f, 0.0f};
  if (state == ScreenState::kCredits) {
    const INT logo = m_pMenuDialog ? m_pMenuDialog->GetClickedCreditsLogo() : kNoCreditsLogo;
    if (logo >= kFirstCreditsLogo && logo < kFirstCreditsLogo + 3 && gs->links)
      OpenUrl(kCreditsLogoAddresses[logo - kFirstCreditsLogo]);
    // Scaled by the frame factor to keep the speed even: a factor of 1.5 moves the text up by 3
    // units.
    m_creditsScroll -= float(wd->frameFactor) * kCreditsSpeed;
    // The span is half a screen more than the text, the distance at which RenderTextPages places
    // its copies. The drag is added afterwards, so a throw past the end is wrapped on the next
    // tick.
    m_creditsScroll = WrapScroll(m_creditsScroll, rh / 2.0f + m_creditsTextSize[1]);
    // Before the text has scrolled in once it cannot be dragged below the screen's bottom.
    if (m_creditsRestart && m_creditsScroll > rh) {
      m_creditsScroll = rh;
      if (m_pCreditsDrag) m_pCreditsDrag->Stop();
    }
    if (m_pCreditsDrag) m_pCreditsDrag->Step(&drag);
    m_creditsScroll += drag.y * kDragShare;
  } else {
    if (m_pCreditsDrag) m_pCreditsDrag->Step(&drag);
    m_creditsScroll += drag.y * kDragShare;
    // With a text of 1000 on a screen of 600, top is -(1000 - 450) = -550 and the scroll runs from
    // there to 0. A text of 300 gives +150, and the outer min brings that back to 0, so a short
    // page stays put; swapping min and max would shift it down.
    const float top = -(m_creditsTextSize[1] - rh * kLegalsEnd);
    m_creditsScroll = std::min(std::max(m_creditsScroll, top), 0.0f);
  }
  if (m_pMenuDialog) {
    m_pMenuDialog->HideButtons();
    m_pMenuDialog->ShowButtons(false, false, true, false);
    m_pMenuDialog->UpdateButtons();
  }
}

void CMurloftWorld::RenderTextPages(ScreenState state) {
  WorldData* wd = m_pWorldData;
  GameState* gs = GetGameState();
  if (!gs) return;
  const bool fading = IsCrossFading();
  switch (state) {
    case ScreenState::kOpenCredits:
    case ScreenState::kOpenLegals:
      if (m_pBackground) m_pBackground->RenderLoadingScreen();
      return;
    case ScreenState::kCredits:
    case ScreenState::kLegals:
      break;
    default:
      return;
  }

  if (state == ScreenState::kCredits && m_pMenuDialog) m_pMenuDialog->RenderCreditsLogos();
  if (m_pMenuDialog) m_pMenuDialog->RenderButtons();
  const INT button = m_pMenuDialog ? m_pMenuDialog->GetPressedButton() : 0;
  const float rw = float(wd->virtualWidth), rh = float(wd->virtualHeight);
  const float* size = gs->legalTextSize;
  if (state == ScreenState::kCredits) {
    const float height = m_creditsTextSize[1];
    const float loop = rh / 2.0f + height;
    const WCHAR* text = m_pCreditsText.get();
    // Without a font or a loaded text the page is still shown with its buttons, so it can be
    // closed.
    if (m_pFont && text) {
      const DWORD color = GetGameTextColor();
      auto draw = [&](float y) {
        const Vector3 at = {rw * kCreditsLeft, y, 0.0f};
        m_pFont->Print(text, &at, kTextScreenCentreX, color, size[0], size[1], nullptr, nullptr, 0);
      };
      // The copy above covers the jump of WrapScroll. With a screen of 600 and a text of 900 the
      // loop is 1200: at -1200 the lower copy stands at 0, and after the wrap to 1200 this upper
      // one does. It is held back at first so that the credits begin on an empty screen.
      if (m_creditsScroll > 0.0f && !m_creditsRestart) draw(m_creditsScroll - loop);
      draw(m_creditsScroll);
      // Once the text's end rises above the bottom edge the next copy is needed, half a screen
      // below that end.
      if (rh > m_creditsScroll + height) draw(m_creditsScroll + loop);
    }
    // The text has now passed the top or shown its end, so the first scroll in is over and both
    // the upper copy and free dragging are allowed.
    if (m_creditsScroll < 0.0f || m_creditsScroll + height < rh) m_creditsRestart = false;
    // The page drawn is captured before its text goes.
    if (!fading && (button == kNavigationClose || button == kNavigationCloseEx)) {
      // Added with an OR so that other work already noted for after the drawing is kept.
      m_drawn.work |= kWorkCloseCredits;
      GoToState(ScreenState::kMenu, true);
    }
    return;
  }

  const Vector2 pointer = {wd->pointerPosition[0], wd->pointerPosition[1]};
  float y = m_creditsScroll;
  const WCHAR* opened = nullptr;
  // The list itself remembers where the walk stands, so nothing inside the loop may start another
  // walk over it.
  for (LegalLine* line = static_cast<LegalLine*>(m_legalLines.GetFirst()); line;
       line = static_cast<LegalLine*>(m_legalLines.GetNext())) {
    // Lines wholly above or below the screen are not printed, and so cannot be clicked either;
    // their height is still added so that later lines keep their places.
    if (m_pFont && y < rh && y + line->height > 0.0f) {
      const Vector3 at = {rw * kLegalsLeft, y, 0.0f};
      const Vector3 drawn =
          m_pFont->Print(line->text, &at, 0, line->link ? gs->linkTextColor : gs->plainTextColor, size[0],
                         size[1], line->link ? &pointer : nullptr, nullptr, 0);
      // The pointer is passed to Print for links only, and a non-zero z in its answer is taken as
      // a hit. The link opens when the button is released, and only if links are allowed.
      if (line->link && drawn.z != 0.0f && wd->buttonsReleased[0] && gs->links) opened = line->address;
    }
    y += line->height;
  }
  // Opened after the walk, so the remaining lines are still drawn and one release opens at most
  // one page.
  if (opened) OpenUrlAfterDrawing(opened);
  if (!fading && (button == kNavigationClose || button == kNavigationCloseEx)) {
    m_drawn.work |= kWorkCloseLegals;
    GoToState(ScreenState::kMenu, true);
  }
}
