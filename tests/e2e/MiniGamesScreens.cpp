#include "MiniGamesScreens.h"

#include <algorithm>

namespace {

int Channel(uint32_t p, int shift) { return int(p >> shift & 0xFF); }

}  // namespace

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

bool PlainGreen(uint32_t p) { return Channel(p, 8) > 160 && Channel(p, 16) < 90 && Channel(p, 0) < 90; }
bool PlainRed(uint32_t p) { return Channel(p, 16) > 160 && Channel(p, 8) < 90 && Channel(p, 0) < 90; }

bool QuizAnswer(const WindowImage& image, const std::function<bool(uint32_t)>& pick, PixelBox* box) {
  return ColourBox(image, PixelBox{0, image.Height() / 5, image.Width(), image.Height() * 4 / 5}, pick, box);
}

bool ChargedFace(const WindowImage& image, const PixelBox& button) {
  int coloured = 0, all = 0;
  for (int y = std::max(0, button.y0); y < std::min(image.Height(), button.y1); ++y)
    for (int x = std::max(0, button.x0); x < std::min(image.Width(), button.x1); ++x, ++all) {
      const uint32_t p = image.At(x, y);
      const int r = Channel(p, 16), g = Channel(p, 8), b = Channel(p, 0);
      coloured += std::max({r, g, b}) - std::min({r, g, b}) > 60;
    }
  return all > 0 && coloured * 3 > all;
}
