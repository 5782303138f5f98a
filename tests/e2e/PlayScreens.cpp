#include "PlayScreens.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
    if (d > tolerance || d < -tolerance) return false;
  }
  return true;
}

// The dialog's items are all wider than high; the moon of the menu scene is not one.
std::vector<Panel> PanelsOf(const WindowImage& image) {
  std::vector<Panel> panels;
  for (const Panel& p : image.Panels(image.Width() / 16, image.Height() / 40))
    if (2 * p.box.Width() >= 3 * p.box.Height()) panels.push_back(p);
  return panels;
}

// A lit face is a brown about twice as bright as a dimmed one.
bool Lit(const Panel& p) { return p.brightness > 21; }

bool OneColumn(const std::vector<Panel>& panels) {
  for (const Panel& p : panels)
    if (std::abs(p.box.CenterX() - panels[0].box.CenterX()) > 4 || std::abs(p.box.Width() - panels[0].box.Width()) > 4)
      return false;
  return true;
}

// A picture of the intro: the middle is neither the background nor black.
bool ShowsPicture(const WindowImage& image) {
  const uint32_t middle = image.At(image.Width() / 2, image.Height() / 2);
  return !Near(middle, kClearColour, 3) && !Near(middle, 0, 3);
}

// Play first, options next to last, quit last (extras between them where the chapter has them):
// lit panels of one width in a column.
bool ShowsMainMenu(const WindowImage& image) {
  auto panels = PanelsOf(image);
  return panels.size() >= 3 && panels.size() <= 4 && OneColumn(panels) &&
         std::all_of(panels.begin(), panels.end(), Lit);
}

const Panel& PlayButton(const std::vector<Panel>& menu) { return menu.front(); }
const Panel& OptionsButton(const std::vector<Panel>& menu) { return menu[menu.size() - 2]; }
const Panel& QuitButton(const std::vector<Panel>& menu) { return menu.back(); }

// Three slider rows (music, sounds, brightness), wider than the buttons below them: full screen,
// language, credits and, where the chapter offers them, the legal notices.
bool ShowsOptions(const WindowImage& image) {
  auto panels = PanelsOf(image);
  return panels.size() >= 6 && panels.size() <= 7 && panels[0].box.Width() > panels[3].box.Width() + 20 &&
         std::abs(panels[0].box.Width() - panels[2].box.Width()) <= 4;
}

// One row of two panels: the current language lit, the other dimmed.
bool ShowsLanguages(const WindowImage& image) {
  auto panels = PanelsOf(image);
  return panels.size() == 2 && std::abs(panels[0].box.CenterY() - panels[1].box.CenterY()) <= 4 &&
         Lit(panels[0]) != Lit(panels[1]);
}

// The question over two answers in a column, the question wider.
bool ShowsQuestion(const WindowImage& image) {
  auto panels = PanelsOf(image);
  return panels.size() == 3 && panels[0].box.Width() > panels[1].box.Width() + 20 &&
         std::abs(panels[1].box.Width() - panels[2].box.Width()) <= 4;
}

// The label over the entry line, both of one width.
bool ShowsNameEntry(const WindowImage& image) {
  auto panels = PanelsOf(image);
  return panels.size() == 2 && panels[1].box.y0 > panels[0].box.y1 &&
         std::abs(panels[0].box.Width() - panels[1].box.Width()) <= 4;
}

bool ColourBox(const WindowImage& image, const PixelBox& area, const std::function<bool(uint32_t)>& pick,
               PixelBox* box, int least) {
  PixelBox found{area.x1, area.y1, area.x0, area.y0};
  int count = 0;
  for (int y = std::max(0, area.y0); y < std::min(image.Height(), area.y1); ++y)
    for (int x = std::max(0, area.x0); x < std::min(image.Width(), area.x1); ++x) {
      if (!pick(image.At(x, y))) continue;
      ++count;
      found.x0 = std::min(found.x0, x), found.y0 = std::min(found.y0, y);
      found.x1 = std::max(found.x1, x + 1), found.y1 = std::max(found.y1, y + 1);
    }
  if (count < least) return false;
  *box = found;
  return true;
}

namespace {

// The faces of the round buttons: the red close, the green next arrow.
bool ButtonRed(uint32_t p) { return (p >> 16 & 0xFF) > 150 && (p >> 8 & 0xFF) < 90 && (p & 0xFF) < 90; }
bool ButtonGreen(uint32_t p) {
  const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
  return g > 120 && r < 110 && b < 120 && g > r + 40;
}

// Whether a box of a face's colour is as large as a round button's face: about a twentieth of the
// window across, at least half of that each way. A board's own colours can reach into the corner
// (a picture grid's piece, its grass as green as the next arrow), in slivers far thinner.
bool ButtonSized(const WindowImage& image, const PixelBox& found) {
  const int least = std::max(10, image.Width() / 40);
  return found.Width() >= least && found.Height() >= least;
}

// A round button's face of the colour in the area: of a button's size, and no wider than an
// eighth of the window nor higher than a sixth (a page's own colour may fill the corner).
bool RoundButton(const WindowImage& image, const PixelBox& area, const std::function<bool(uint32_t)>& face,
                 PixelBox* box) {
  PixelBox found;
  if (!ColourBox(image, area, face, &found, 1) || !ButtonSized(image, found) ||
      found.Width() > image.Width() / 8 || found.Height() > image.Height() / 6)
    return false;
  *box = found;
  return true;
}

PixelBox LowerRightCorner(const WindowImage& image) {
  return PixelBox{image.Width() * 4 / 5, image.Height() * 4 / 5, image.Width(), image.Height()};
}

}  // namespace

// The round navigation button in the lower-right corner: the red close or the green next.
bool NavigationButton(const WindowImage& image, PixelBox* box) {
  PixelBox found;
  if (!ColourBox(image, LowerRightCorner(image), [](uint32_t p) { return ButtonRed(p) || ButtonGreen(p); }, &found, 1) ||
      !ButtonSized(image, found))
    return false;
  *box = found;
  return true;
}

// The round button of a text or tutorial page in the lower-right corner: the green next arrow or,
// on a last page, the red close; a page's own colour may fill the corner around it.
bool PageButton(const WindowImage& image, PixelBox* box) {
  return RoundButton(image, LowerRightCorner(image), ButtonGreen, box) ||
         RoundButton(image, LowerRightCorner(image), ButtonRed, box);
}

bool TutorialPage(const WindowImage& image) {
  const int w = image.Width(), h = image.Height();
  PixelBox close;
  return RoundButton(image, PixelBox{w * 3 / 4, h * 4 / 5, w * 7 / 8, h}, ButtonRed, &close);
}

// The over-click rule's red screen: the room tinted red around the dark plate of the penalty's
// sign, over most of the window.
bool ShowsPenalty(const WindowImage& image) {
  int red = 0, all = 0;
  for (int y = 0; y < image.Height(); y += 8)
    for (int x = 0; x < image.Width(); x += 8, ++all) {
      const uint32_t p = image.At(x, y);
      const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
      red += r > 120 && r > g + 60 && r > b + 60;
    }
  return red * 2 > all;
}

void PartHalfBox(const ScenePart& part, float* halfWidth, float* halfHeight) {
  // A quarter in from each edge, so that a little shift of the camera keeps it on the part.
  *halfWidth = (part.halfWidth > 0 ? part.halfWidth : kPartSize / 2) * 0.75f;
  *halfHeight = (part.halfHeight > 0 ? part.halfHeight : kPartSize / 2) * 0.75f;
}

// Where a part of the room shows in a window of that size: the room is drawn at the zoom that
// fits it beside the menu bar and above the toolbar, from the menu bar's edge and the top, in the
// virtual screen the window scales. Its box is the part's pick box, a little inside.
PixelBox RoomBox(const ScenePart& part, int width, int height) {
  const float zoom = std::max(float(kVirtualWidth - kMenubarWidth) / kRoomWidth,
                              float(kVirtualHeight - kToolbarHeight) / kRoomHeight);
  const float sx = float(width) / kVirtualWidth, sy = float(height) / kVirtualHeight;
  auto x = [&](float room) { return int((kMenubarWidth + room * zoom) * sx); };
  auto y = [&](float room) { return int(room * zoom * sy); };
  float hx = 0, hy = 0;
  PartHalfBox(part, &hx, &hy);
  return PixelBox{x(part.x - hx), y(part.y - hy), x(part.x + hx), y(part.y + hy)};
}

// The lit room of the scene: its picture fills the window, far brighter than the dark pages of
// texts and loading.
bool ShowsRoom(const WindowImage& image) {
  return image.MeanBrightness(0, 0, image.Width(), image.Height()) > 40;
}

bool AsLitAs(const WindowImage& image, const WindowImage& reference) {
  const std::vector<Panel> panels = PanelsOf(image), lit = PanelsOf(reference);
  if (panels.size() != lit.size()) return false;
  for (size_t i = 0; i < panels.size(); ++i)
    if (std::abs(panels[i].brightness - lit[i].brightness) > 10) return false;
  return true;
}

// The stretch of a slider row its ticks take: the gold of the row's right half, lit or dimmed.
bool SliderTicks(const WindowImage& image, const Panel& row, int* first, int* last) {
  *first = row.box.x1;
  *last = row.box.x0;
  for (int x = row.box.CenterX(); x < row.box.x1; ++x)
    for (int y = row.box.y0 + row.box.Height() / 4; y < row.box.y1 - row.box.Height() / 4; ++y) {
      const uint32_t p = image.At(x, y);
      if (int(p >> 16 & 0xFF) - int(p & 0xFF) > 40) {
        *first = std::min(*first, x);
        *last = std::max(*last, x);
      }
    }
  return *first < *last;
}

bool SliderAtLowest(const WindowImage& image, const Panel& row) {
  // Inside the row's trim, which is gold too; the label's letters are white.
  const int inset = std::max(6, row.box.Height() / 8);
  int first = row.box.x1, last = row.box.x0, lit = row.box.x0 - 1;
  for (int y = row.box.y0 + row.box.Height() / 4; y < row.box.y1 - row.box.Height() / 4; ++y)
    for (int x = row.box.x0 + inset; x < row.box.x1 - inset; ++x) {
      const uint32_t p = image.At(x, y);
      const int r = p >> 16 & 0xFF, b = p & 0xFF;
      if (r < 70 || r - b <= 30) continue;
      first = std::min(first, x), last = std::max(last, x);
      if (r > 180) lit = std::max(lit, x);
    }
  return first < last && lit >= first && lit - first < (last - first) / 10;
}

// The dialog shows the same items in both pictures: same panels, same texts and slider ticks (the
// menu scene behind them may have moved).
// The menu scenes behind a dialog move their camera, and a lit part of the backdrop (the moon,
// round where the dialog's items are wide) can pass for a panel or touch one: the dialog is the
// wide panels of the picture b, each unchanged in a inside its frame; the first `skip` of them are
// not compared.
bool SameDialog(const WindowImage& a, const WindowImage& b, size_t skip) {
  size_t compared = 0, wide = 0;
  for (const Panel& p : PanelsOf(b)) {
    if (p.box.Width() <= 2 * p.box.Height() || wide++ < skip) continue;
    const int insetX = std::max(8, p.box.Width() / 20), insetY = std::max(4, p.box.Height() / 10);
    if (a.ChangedShare(b, p.box.x0 + insetX, p.box.y0 + insetY, p.box.x1 - insetX, p.box.y1 - insetY) > 0.01)
      return false;
    ++compared;
  }
  return compared > 0;
}
