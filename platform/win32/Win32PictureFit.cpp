#include "Win32PictureFit.h"

#include <cstdint>

namespace {

// a * b / c rounded towards minus infinity, so that points left of or above the picture stay
// outside it.
int64_t ScaleDown(int64_t a, int64_t b, int64_t c) {
  int64_t n = a * b;
  int64_t q = n / c;
  if ((n % c != 0) && ((n < 0) != (c < 0))) --q;
  return q;
}

int Clamp(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int(v); }

}  // namespace

Win32PictureFit Win32FitPicture(int pictureWidth, int pictureHeight, int surfaceWidth, int surfaceHeight) {
  Win32PictureFit fit{0, 0, surfaceWidth, surfaceHeight};
  if (pictureWidth <= 0 || pictureHeight <= 0 || surfaceWidth <= 0 || surfaceHeight <= 0) return fit;
  const int64_t pw = pictureWidth, ph = pictureHeight, sw = surfaceWidth, sh = surfaceHeight;
  if (pw * sh > sw * ph) {
    // Wider than the surface: full width, bars above and below.
    fit.height = int((ph * sw + pw / 2) / pw);
  } else {
    fit.width = int((pw * sh + ph / 2) / ph);
  }
  fit.x = (surfaceWidth - fit.width) / 2;
  fit.y = (surfaceHeight - fit.height) / 2;
  return fit;
}

POINT Win32SurfaceToPicture(const Win32PictureFit& fit, int pictureWidth, int pictureHeight, int x, int y) {
  if (fit.width <= 0 || fit.height <= 0) return POINT{x, y};
  // The picture pixel under the surface pixel's centre.
  return POINT{Clamp(ScaleDown(2 * (int64_t(x) - fit.x) + 1, pictureWidth, 2 * int64_t(fit.width))),
               Clamp(ScaleDown(2 * (int64_t(y) - fit.y) + 1, pictureHeight, 2 * int64_t(fit.height)))};
}

POINT Win32PictureToSurface(const Win32PictureFit& fit, int pictureWidth, int pictureHeight, int x, int y) {
  if (pictureWidth <= 0 || pictureHeight <= 0) return POINT{x, y};
  // The surface pixel under the picture pixel's centre.
  return POINT{Clamp(fit.x + ScaleDown(2 * int64_t(x) + 1, fit.width, 2 * int64_t(pictureWidth))),
               Clamp(fit.y + ScaleDown(2 * int64_t(y) + 1, fit.height, 2 * int64_t(pictureHeight)))};
}
