// A story or help text shown over the screen one page at a time: pages are cut at the coded '#',
// a page may point at a label of the labels layer through its tag block, and a page whose label
// has a bubble is typed into the speech bubble after the label's highlight has faded in. The
// player pages back and forth and closes it with the dialog's navigation buttons 995 to 999.
#pragma once

#include <cstddef>

#include "C3DMath.h"
#include "CGameComponent.h"
#include "EngineFwd.h"
#include "win32/Win32Types.h"

// Characters of each of the three buffers, terminator included.
constexpr size_t kPopupBufferLength = 4096;

// The states of a page on display.
enum class PopupState { kFadeIn, kTyping, kShown, kFadeOut };

// What Advance answers besides the events it passes on.
constexpr INT kPopupEventUsed = 5;
constexpr INT kPopupClosedAtEnd = 997;
constexpr INT kPopupClosed = 999;

class CPopupText : public CGameComponent {
 public:
  using CGameComponent::CGameComponent;
  // Frees the buffers that are still there.
  ~CPopupText() override;

  // Deletes the text container, clears the popup and frees the buffers; 0.
  HRESULT Unload() override;
  // Draws the bubble (for a page of a bubble label) and the text, while typing or shown. The
  // popup is driven by explicit calls: Advance, RenderHighlight, then this.
  void Render() override;

  // Keeps the text scale (width, height), allocates the three buffers afresh, zeroed, and makes
  // the text container that draws the typed buffer. 0; 0x80000002 when a buffer cannot be
  // allocated; 0x80000001 without a size pair or when the container cannot be made (the buffers
  // are there, the popup pages without drawing).
  virtual HRESULT Init(const float* sizePair);

  // Keeps the string index (-1: a text given directly), copies the text (cut to the buffer) with
  // every coded '|' made a line feed, and makes its start the next page; nothing is shown until
  // ShowNextPage.
  void SetText(INT stringIndex, const WCHAR* text);
  // SetText with a text built from the format and the count integers (the plain or the indexed
  // rule of the world's string mode).
  void SetTextFormat(INT stringIndex, const WCHAR* format, const INT* args, UINT count);
  // After a language change: the text of the index again, from the table when one is given,
  // else from the strings, then its first page. Returns ShowNextPage's answer.
  bool HotReload(StringsRaw* table, bool animate = false);
  // No text, no pages, no labels; the state and the progress stay.
  void Clear();

  // Shows the page at the next page start. True when there was none, or when nothing was on
  // display before.
  bool ShowNextPage(bool animate);
  // Shows the page before the one on display; false when that was the first (it is shown again).
  bool ShowPreviousPage();
  // The frame's step with the dialog's pressed button (995 to 999, or 5 for none): 5 when the
  // event was used or there was none, 997 when the popup closed after its last page, 999 when it
  // was closed, and any other event (995 on the first page too) as it came.
  INT Advance(INT event, float y, bool flag);
  // The backdrop the world asks for, then the highlight of the label of the page.
  void RenderHighlight(bool withScreenshot, bool blackBackdrop, bool extraBackground);

  // The previous-page button: a page is on display and it is not the first.
  bool HasPreviousPage() const;
  // Nothing on display and nothing to come.
  bool IsIdle() const;

  PopupState GetState() const { return m_state; }
  float GetProgress() const { return m_progress; }
  const WCHAR* GetSourceText() const { return m_pSource; }
  const WCHAR* GetPageText() const { return m_pPage; }
  const WCHAR* GetTypedText() const { return m_pTyped; }
  DWORD GetPageLength() const { return m_pageLength; }
  DWORD GetTypedCount() const { return m_typedCount; }
  // Offsets of the page starts in the source buffer; -1 for none.
  INT GetCurrentPageOffset() const;
  INT GetNextPageOffset() const;
  const float* GetTextScale() const { return m_textScale; }

 private:
  // The tests' look at what the game itself never reads (tests/fixtures/game).
  friend struct PopupTextProbe;

  void FreeBuffers();
  // The page's label has a bubble (group 1 or 3).
  bool PointsAtBubble() const;
  // The label group of the pointed label, or -1.
  INT PointedGroup(INT label) const;
  // The room of a line: the screen width less the border, narrowed for a pointed label.
  WORD WrapWidth() const;
  void CompletePage();
  void PlayClick();

  const WCHAR* m_currentPage = nullptr;
  WCHAR* m_nextPage = nullptr;
  INT m_pointedLabel = -1;
  INT m_fadingLabel = -1;
  WCHAR* m_pSource = nullptr;
  WCHAR* m_pPage = nullptr;
  WCHAR* m_pTyped = nullptr;
  DWORD m_pageLength = 0;
  DWORD m_typedCount = 0;
  INT m_stringIndex = -1;
  float m_textScale[2] = {0.0f, 0.0f};
  C3DContainerText* m_pContainer = nullptr;
  PopupState m_state = PopupState::kShown;
  float m_progress = 0.0f;
  Vector3 m_textOffset = {0.0f, 0.0f, 0.0f};
};
