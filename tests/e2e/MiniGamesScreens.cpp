/*
 * Judges screenshots by pixel colours and panel sizes, to tell which screen is showing and where
 * something clickable stands. Single-pixel tests serve as predicates for a colour search that
 * gives back a box, while the menu tests compare the number and widths of the panels found. No
 * state is kept between calls, so an answer depends on the given image and box alone.
 */
#include "MiniGamesScreens.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The shift binds before the mask: 16 gives red, 8 green and 0 blue.
int Channel(uint32_t p, int shift) { return int(p >> shift & 0xFF); }

}  // namespace

bool PlainGreen(uint32_t p) { return Channel(p, 8) > 160 && Channel(p, 16) < 90 && Channel(p, 0) < 90; }
bool PlainRed(uint32_t p) { return Channel(p, 16) > 160 && Channel(p, 8) < 90 && Channel(p, 0) < 90; }

bool QuizAnswer(const WindowImage& image, const std::function<bool(uint32_t)>& pick, PixelBox* box) {
  // Leaves out the top and bottom fifths: at a height of 720, rows 144 to 575 are searched.
  return ColourBox(image, PixelBox{0, image.Height() / 5, image.Width(), image.Height() * 4 / 5}, pick, box);
}

bool ChargedFace(const WindowImage& image, const PixelBox& button) {
  int coloured = 0, all = 0;
  for (int y = std::max(0, button.y0); y < std::min(image.Height(), button.y1); ++y)
    for (int x = std::max(0, button.x0); x < std::min(image.Width(), button.x1); ++x, ++all) {
      const uint32_t p = image.At(x, y);
      const int r = Channel(p, 16), g = Channel(p, 8), b = Channel(p, 0);
      // Grey has no spread between its channels, whatever its brightness; (200, 150, 90) has 110
      // and counts.
      coloured += std::max({r, g, b}) - std::min({r, g, b}) > 60;
    }
  // More than a third must be coloured; a box wholly outside the image fails.
  return all > 0 && coloured * 3 > all;
}

bool BullseyeCentre(uint32_t p) { return Channel(p, 16) > 200 && Channel(p, 8) > 150 && Channel(p, 0) < 90; }

namespace {

// The white of a button's label.
bool Label(uint32_t p) { return Channel(p, 16) > 228 && Channel(p, 8) > 228 && Channel(p, 0) > 228; }

}  // namespace

std::vector<PixelBox> MenuButtons(const WindowImage& image) {
  std::vector<PixelBox> buttons;
  for (const Panel& p : PanelsOf(image)) buttons.push_back(p.box);
  return buttons;
}

bool ShowsMenuButtons(const WindowImage& image) {
  const std::vector<PixelBox> buttons = MenuButtons(image);
  if (buttons.size() < 3 || buttons.size() > 4) return false;
  for (const PixelBox& b : buttons)
    if (std::abs(b.Width() - buttons[0].Width()) > 6) return false;
  return true;
}

bool ShowsQuestionButtons(const WindowImage& image) {
  const std::vector<PixelBox> buttons = MenuButtons(image);
  // The count is tested first, as it guards the indexes.
  return buttons.size() == 3 && buttons[0].Width() > buttons[1].Width() + 20 &&
         std::abs(buttons[1].Width() - buttons[2].Width()) <= 6;
}

PixelBox CreditsLogos(int width, int height) { return PixelBox{width / 20, 0, width / 4, height}; }
PixelBox CreditsText(int width, int height) { return PixelBox{width * 3 / 10, 0, width * 17 / 20, height}; }

bool ShowsCredits(const WindowImage& image) {
  const int w = image.Width(), h = image.Height();
  const PixelBox logos = CreditsLogos(w, h), text = CreditsText(w, h);
  int plain = 0, all = 0, coloured = 0, logoAll = 0;
  for (int y = 0; y < h; y += 8) {
    for (int x = text.x0; x < text.x1; x += 8, ++all) plain += Near(image.At(x, y), kClearColour, 4);
    for (int x = logos.x0; x < logos.x1; x += 8, ++logoAll) {
      const uint32_t p = image.At(x, y);
      const int r = Channel(p, 16), g = Channel(p, 8), b = Channel(p, 0);
      coloured += std::max({r, g, b}) - std::min({r, g, b}) > 50;
    }
  }
  // Over 70% plain and over 15% coloured, in whole numbers; the strict comparisons also refuse an
  // empty image.
  return plain * 10 > all * 7 && coloured * 100 > logoAll * 15;
}

int LabelLines(const WindowImage& image, const PixelBox& box) {
  // Lines stand further apart than the dot of an i or a j from its letter.
  const int apart = std::max(4, box.Height() / 12);
  // Starting with a full gap lets the first inked row open a line.
  int lines = 0, run = 0, gap = apart;
  for (int y = std::max(0, box.y0); y <= std::min(image.Height(), box.y1); ++y) {
    int ink = 0;
    for (int x = std::max(0, box.x0); y < image.Height() && x < std::min(image.Width(), box.x1); ++x)
      ink += Label(image.At(x, y));
    if (ink >= 2) {
      // A line of letters begins after that many blank rows, and counts once three rows high.
      if (gap >= apart) run = 0;
      // Short gaps keep the run: with apart at 10, a two-row dot, three blank rows and its letter
      // count as one line.
      if (++run == 3) ++lines;
      gap = 0;
    } else {
      ++gap;
    }
  }
  return lines;
}
