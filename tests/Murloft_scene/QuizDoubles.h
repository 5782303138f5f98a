// The quiz's doubles for the scene's tests: a font that copies texts instead of wrapping them and
// answers a pointer over the box under a printed text, and the dialog box with its navigation
// buttons at their first places and its click sound counted.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "CMenuDialog.h"
#include "COrvaneFont.h"

// A font that copies instead of wrapping, and answers a pointer over a box of 100 x 30 under the
// point it centres on the screen.
class QuizFont : public COrvaneFont {
 public:
  explicit QuizFont(WorldData* worldData) : COrvaneFont(worldData) {}
  Vector3 Print(const WCHAR* text, const Vector3* position, DWORD flags, DWORD color, float, float,
                const Vector2* pointer, const void*, DWORD) override {
    printed.push_back({text, position->x, position->y, flags, color});
    const float x = 512.0f + position->x;
    const bool hit = pointer && std::fabs(pointer->x - x) < 50.0f && pointer->y >= position->y &&
                     pointer->y < position->y + 30.0f;
    return Vector3{0.0f, 0.0f, hit ? 1.0f : 0.0f};
  }
  DWORD WordWrap(float, float, const WCHAR* source, WCHAR* destination, size_t capacity, WORD width, WCHAR,
                 const WCHAR*, const WCHAR*, BYTE) override {
    widths.push_back(width);
    size_t n = 0;
    for (; source[n] && n + 1 < capacity; ++n) destination[n] = source[n];
    destination[n] = 0;
    return DWORD(n);
  }
  INT PadLines(WCHAR*, size_t, float, float, WCHAR, WCHAR) override { return 1; }
  struct Line {
    std::u16string text;
    float x, y;
    DWORD flags, color;
  };
  std::vector<Line> printed;
  std::vector<WORD> widths;
};

// The dialog's navigation buttons at their first places, with the click sound counted.
class QuizDialog : public CMenuDialog {
 public:
  using CMenuDialog::CMenuDialog;
  void ShowButtons(bool previous, bool next, bool cancel, bool ok) override {
    shown.push_back(std::to_string(previous) + std::to_string(next) + std::to_string(cancel) +
                    std::to_string(ok));
    CMenuDialog::ShowButtons(previous, next, cancel, ok);
  }
  void ReplaySound() override { ++clicks; }
  std::vector<std::string> shown;
  int clicks = 0;
};
