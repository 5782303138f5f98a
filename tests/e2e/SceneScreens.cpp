/*
 * Turns scene data and fixed layout constants into pixel boxes to click or compare, and decides
 * from a screenshot's pixels which screen is up. Part boxes start in room units, pass through a
 * zoom and an offset, and end in window pixels; the fixed controls go through one shared
 * virtual-to-window conversion. The screen tests work the other way, sampling brightness, ink or
 * panel widths. Nothing is kept between calls, so a wait can run any test again on each new
 * capture.
 */
#include "SceneScreens.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <set>
#include <string>

#include "BoardReader.h"
#include "PlayScreens.h"

const char* KindOfSearch(int mode) {
  static const char* const kinds[] = {"XO", "MU", "CO", "BO"};
  return mode >= 0 && mode < 4 ? kinds[mode] : "";
}

// The search index is not range-checked. Callers use the returned numbers as indexes into
// scene.layers, so each part's layer number must equal its position there.
std::vector<int> SearchLayers(const SceneDescription& scene, size_t search) {
  const SceneSearch& s = scene.searches[search];
  if (!s.layers.empty()) return s.layers;
  std::vector<int> layers;
  for (const ScenePart& p : scene.layers)
    if (p.kind == KindOfSearch(s.mode)) layers.push_back(p.layer);
  return layers;
}

// Works in virtual units first, then scales each axis on its own to the window. Taking the larger
// of the two ratios makes the room cover the area with no gap, at the price of overflowing in one
// direction.
PixelBox RoomBoxAbove(const ScenePart& part, int toolbarHeight, int width, int height) {
  const float visible = float(kVirtualHeight - toolbarHeight);
  const float zoom = std::max(float(kVirtualWidth - kMenubarWidth) / kRoomWidth, visible / kRoomHeight);
  // Zero or negative: with 700 units visible and a zoomed room 760 high, top is -60, so the
  // overflow is cut at the top and the lower edge meets the toolbar.
  const float top = std::min(0.0f, visible - kRoomHeight * zoom);
  const float sx = float(width) / kVirtualWidth, sy = float(height) / kVirtualHeight;
  auto x = [&](float room) { return int((kMenubarWidth + room * zoom) * sx); };
  auto y = [&](float room) { return int((top + room * zoom) * sy); };
  float hx = 0, hy = 0;
  PartHalfBox(part, &hx, &hy);
  return PixelBox{x(part.x - hx), y(part.y - hy), x(part.x + hx), y(part.y + hy)};
}

namespace {

// The game's scales for a window of that size: none above the reference screen, else the uniform
// one (the smaller of the width's and the mean of the two) and the softened one of the bars.
void WindowScales(int width, int height, float* uniform, float* softened) {
  // With sx 0.5 and sy 0.7 the uniform scale is min(0.5, 0.6) = 0.5, and the softened one 0.5 +
  // 0.5 * 0.33 = 0.665.
  const float sx = float(width) / kVirtualWidth, sy = float(height) / kVirtualHeight;
  *uniform = width > kVirtualWidth || height > kVirtualHeight ? 1.0f : std::min(sx, (sx + sy) / 2);
  *softened = *uniform + (1 - *uniform) * 0.33f;
}

}  // namespace

namespace {

// A picture larger than the virtual screen is that screen scaled to full screen: its layout is the
// virtual screen's, every length times the picture's scale.
bool ScaledVirtualScreen(int width, int height, float* scale) {
  // A picture of exactly the virtual size returns false, which is what ends the recursion in the
  // two callers after one step. The scale is written only when the result is true.
  if (width <= kVirtualWidth && height <= kVirtualHeight) return false;
  *scale = std::min(float(width) / kVirtualWidth, float(height) / kVirtualHeight);
  return true;
}

}  // namespace

PixelBox ZoomedRoomBox(const ScenePart& part, int width, int height) {
  float scale = 1;
  if (ScaledVirtualScreen(width, height, &scale)) {
    const PixelBox b = ZoomedRoomBox(part, kVirtualWidth, kVirtualHeight);
    return PixelBox{int(b.x0 * scale), int(b.y0 * scale), int(b.x1 * scale), int(b.y1 * scale)};
  }
  // The window is the virtual screen; the zoom button zooms about its middle from the fitted view
  // (at the menu bar's edge and at the bottom of the room) to the highest zoom.
  float uniform = 1, softened = 1;
  WindowScales(width, height, &uniform, &softened);
  const float w = float(width), h = float(height);
  const float bar = kMenubarWidth * uniform, visible = h - kToolbarHeight * softened;
  const float fit = std::max((w - bar) / kRoomWidth, visible / kRoomHeight);
  const float zoom = std::max(fit, kMaxZoom);
  const float x0 = bar, y0 = std::min(0.0f, visible - kRoomHeight * fit);
  // Keeps the room point under the window's middle in place. With w 1000, x0 60, fit 1 and zoom 2,
  // px is 500 - 440 * 2 = -380, and room point 440 still shows at -380 + 880 = 500.
  float px = w / 2 - (w / 2 - x0) * zoom / fit, py = h / 2 - (h / 2 - y0) * zoom / fit;
  // Clamps the view so that no edge of the room comes inside its area: the left edge stays at or
  // left of the menu bar's edge, the right edge at or beyond the window's. The next line does the
  // same for top and bottom.
  px = std::min(std::max(px, w - kRoomWidth * zoom), bar);
  py = std::min(std::max(py, visible - kRoomHeight * zoom), 0.0f);
  float hx = 0, hy = 0;
  PartHalfBox(part, &hx, &hy);
  auto x = [&](float room) { return int(px + room * zoom); };
  auto y = [&](float room) { return int(py + room * zoom); };
  return PixelBox{x(part.x - hx), y(part.y - hy), x(part.x + hx), y(part.y + hy)};
}

bool InZoomedView(const PixelBox& box, int width, int height) {
  float scale = 1;
  if (ScaledVirtualScreen(width, height, &scale))
    return InZoomedView(PixelBox{int(box.x0 / scale), int(box.y0 / scale), int(box.x1 / scale), int(box.y1 / scale)},
                        kVirtualWidth, kVirtualHeight);
  float uniform = 1, softened = 1;
  WindowScales(width, height, &uniform, &softened);
  // The whole box must fit, so a part half hidden by a bar is refused even if its centre could be
  // clicked.
  return box.x0 >= kMenubarWidth * uniform && box.y0 >= 0 && box.x1 <= width &&
         box.y1 <= height - kToolbarHeight * softened;
}

// Spans -2 to 62 across in virtual units, so the box itself sticks out of the window a little; its
// centre is the point to click.
PixelBox ZoomButton(int width, int height) {
  return VirtualBox(kZoomX - kButtonWidth / 2, kZoomY - kButtonWidth / 2, kZoomX + kButtonWidth / 2,
                    kZoomY + kButtonWidth / 2, width, height);
}

std::vector<int> QuizAnswerTexts(const std::string& path) {
  std::ifstream in(path);
  std::vector<int> texts;
  std::string line;
  while (std::getline(in, line)) {
    // Without a '#', find gives npos and substr keeps the whole line.
    std::istringstream words(line.substr(0, line.find('#')));
    std::string word;
    if (!(words >> word) || word != "answer") continue;
    int text = -1;
    while (words >> word)
      if (word.rfind("text=", 0) == 0) text = std::atoi(word.c_str() + 5);
    // An answer without a text= word still adds its -1, so positions keep matching the index of
    // the right answer.
    texts.push_back(text);
  }
  return texts;
}

std::string GameString(const std::string& path, int id) {
  std::ifstream in(path);
  // The key must start the line and includes the " = ", so id 2 matches neither "12 = " nor "21 =
  // ". The first matching line wins.
  const std::string key = std::to_string(id) + " = ";
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return line.substr(key.size());
  return "";
}

// Returns indexes, not lengths: element 0 is the index of the shortest text. The play-through
// finds the right answer's rank here and clicks the box of the same rank in ByWidth, so the two
// orders must agree.
std::vector<size_t> ByLength(const std::vector<std::string>& texts) {
  std::vector<size_t> order(texts.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Letters, not bytes: a UTF-8 letter's continuation bytes are not counted.
  const auto letters = [&](size_t i) {
    return std::count_if(texts[i].begin(), texts[i].end(), [](char c) { return (c & 0xC0) != 0x80; });
  };
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return letters(a) < letters(b); });
  return order;
}

std::vector<size_t> ByWidth(const std::vector<PixelBox>& boxes) {
  std::vector<size_t> order(boxes.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return boxes[a].Width() < boxes[b].Width(); });
  return order;
}

PixelBox VirtualBox(int x0, int y0, int x1, int y1, int width, int height) {
  // Multiplies before dividing, since whole-number division first would drop small coordinates to
  // 0.
  return PixelBox{x0 * width / kVirtualWidth, y0 * height / kVirtualHeight, x1 * width / kVirtualWidth,
                  y1 * height / kVirtualHeight};
}

PixelBox PauseButton(int width, int height) {
  return VirtualBox(kPauseX - kButtonWidth / 2, kPauseY - kButtonWidth / 2, kPauseX + kButtonWidth / 2,
                    kPauseY + kButtonWidth / 2, width, height);
}

bool ShowsPauseMenu(const WindowImage& image) {
  return ShowsMainMenu(image) && PanelsOf(image).size() == 4 &&
         image.MeanBrightness(0, 0, image.Width() / 4, image.Height()) < 10;
}

bool ShowsPlayOptions(const WindowImage& image) {
  auto panels = PanelsOf(image);
  // The size test comes first because it guards the indexes. Widths of 300, 300, 298 and 200 pass;
  // the limits of 20 and 4 are window pixels and do not scale.
  return panels.size() == 4 && panels[0].box.Width() > panels[3].box.Width() + 20 &&
         std::abs(panels[0].box.Width() - panels[2].box.Width()) <= 4;
}

PixelBox HintDial(int width, int height) {
  return VirtualBox(kDialX - kDialWidth / 2, kDialY - kDialWidth / 2, kDialX + kDialWidth / 2,
                    kDialY + kDialWidth / 2, width, height);
}

bool HintDialFull(const WindowImage& image) {
  const PixelBox dial = HintDial(image.Width(), image.Height());
  // The middle of the ring's fill (0.74 to 0.86 of the dial's radius, demo/art's timer), on the
  // dial's frame of 0.88 of its half-width.
  const double cx = (dial.x0 + dial.x1) / 2.0, cy = (dial.y0 + dial.y1) / 2.0;
  // About 0.7 of the half-width: a dial 64 pixels wide is sampled 22.5 pixels from its centre. The
  // axes have separate radii because the window may stretch them differently.
  const double rx = dial.Width() / 2.0 * 0.88 * 0.8, ry = dial.Height() / 2.0 * 0.88 * 0.8;
  int gold = 0, all = 0;
  // One sample every 5 degrees. The count rises in the loop header, so a point outside the image
  // is skipped but still counts as not gold.
  for (int k = 0; k < 72; ++k, ++all) {
    const double a = k * 2 * M_PI / 72;
    const int x = int(cx + rx * std::cos(a)), y = int(cy + ry * std::sin(a));
    if (x < 0 || y < 0 || x >= image.Width() || y >= image.Height()) continue;
    const uint32_t p = image.At(x, y);
    const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
    gold += r > 180 && g > 110 && r > b + 50;
  }
  // Four fifths in whole numbers: 58 gold samples of 72 pass (580 >= 576), 57 do not (570).
  return gold * 10 >= all * 8;
}

PixelBox PanelTab(bool open, int width, int height) {
  // The closed tab spans 64 to 96 across, the open one 144 to 176.
  const int shift = open ? kPanelSlide : 0;
  return VirtualBox(kTabX0 + shift, kTabY0, kTabX1 + shift, kTabY1, width, height);
}

namespace {

// Text in the font's colour or, for the chosen answer, the highlight's orange.
bool Ink(uint32_t p) { return std::max({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF}) > 150; }

}  // namespace

// Scans the left and right halves separately, so answers side by side do not merge, and groups
// inked rows into one box per answer.
std::vector<PixelBox> QuizAnswers(const WindowImage& image) {
  const int w = image.Width(), h = image.Height();
  // The darkened scene: hardly anything lit but the texts.
  if (image.MeanBrightness(0, 0, w, h) > 30) return {};
  std::vector<PixelBox> answers;
  // Blank rows allowed inside one answer, so that its wrapped lines stay together: 19 for a height
  // of 768.
  const int gap = std::max(3, h / 40);
  for (int half = 0; half < 2; ++half) {
    const int x0 = half * w / 2, x1 = (half + 1) * w / 2;
    // Starts inside out, so the first inked pixel sets both sides through min and max; y0 of -1
    // means no run is open.
    PixelBox run{x1, -1, x0, -1};
    int lastInk = -gap - 1;
    auto close = [&] {
      if (run.y0 >= 0 && run.Width() > 0) answers.push_back(run);
      run = PixelBox{x1, -1, x0, -1};
    };
    // Below the question and above the navigation buttons' line (the next arrow's white glyph).
    for (int y = h * 22 / 100; y < h * 80 / 100; ++y) {
      bool any = false;
      for (int x = x0; x < x1; ++x)
        if (Ink(image.At(x, y))) {
          any = true;
          run.x0 = std::min(run.x0, x), run.x1 = std::max(run.x1, x + 1);
        }
      if (!any) {
        if (run.y0 >= 0 && y - lastInk > gap) close();
        continue;
      }
      if (run.y0 < 0) run.y0 = y;
      run.y1 = y + 1;
      lastInk = y;
    }
    // Takes the run still open when the scan reaches its last row.
    close();
  }
  // Boxes were gathered a half at a time. Tops must be equal for left to come before right; a box
  // even one pixel higher goes first.
  std::sort(answers.begin(), answers.end(),
            [](const PixelBox& a, const PixelBox& b) { return a.y0 != b.y0 ? a.y0 < b.y0 : a.x0 < b.x0; });
  return answers;
}

PixelBox BoardBox(const BoardDescription& board, int width, int height) {
  // The mini-games show their pictures at their own size, from the menu bar's edge and the top.
  const float sx = float(width) / kVirtualWidth, sy = float(height) / kVirtualHeight;
  auto x = [&](float v) { return int((kMenubarWidth + v) * sx); };
  auto y = [&](float v) { return int(v * sy); };
  return PixelBox{x(board.boxX0), y(board.boxY0), x(board.boxX1), y(board.boxY1)};
}

// Overwrites kinds on every call, also when the answer is false. Asking for three different kinds
// rejects a plain area whose cells all read alike.
bool ShowsBoard(const WindowImage& image, const BoardDescription& board, std::vector<int>* kinds) {
  *kinds = ReadBoardKinds(image, BoardBox(board, image.Width(), image.Height()), board.columns, board.rows);
  if (kinds->empty()) return false;
  return std::set<int>(kinds->begin(), kinds->end()).size() >= 3;
}
