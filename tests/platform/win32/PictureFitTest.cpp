// Full screen in a display mode other than the desktop's: where the mode's picture goes on the
// desktop (scaled by one factor, centred, bars where the shapes differ) and where a click on the
// desktop falls in the picture.
#include <gtest/gtest.h>

#include "win32/Win32PictureFit.h"

namespace {

struct FitCase {
  int pictureWidth, pictureHeight, surfaceWidth, surfaceHeight;
  int x, y, width, height;
};

TEST(PictureFit, TheModesPictureFillsTheDesktopWithItsProportionsKept) {
  const FitCase cases[] = {
      {1024, 768, 1280, 1024, 0, 32, 1280, 960},   // a taller desktop: bars above and below
      {1024, 768, 1920, 1080, 240, 0, 1440, 1080},  // a wider one: bars left and right
      {640, 480, 800, 600, 0, 0, 800, 600},         // the same shape: no bars
      {1024, 768, 800, 600, 0, 0, 800, 600},        // a smaller desktop: scaled down
      {1024, 768, 768, 1024, 0, 224, 768, 576},     // a portrait desktop
      {1024, 768, 1366, 768, 171, 0, 1024, 768},    // same height: the picture at its own size
      {1000, 1, 10, 10, 0, 5, 10, 0},               // a sliver rounds to nothing, never below
      {0, 768, 1280, 1024, 0, 0, 1280, 1024},       // no picture: the whole surface
      {1024, 768, 0, 0, 0, 0, 0, 0},
  };
  for (const FitCase& c : cases) {
    const Win32PictureFit fit = Win32FitPicture(c.pictureWidth, c.pictureHeight, c.surfaceWidth, c.surfaceHeight);
    SCOPED_TRACE(::testing::Message() << c.pictureWidth << "x" << c.pictureHeight << " on " << c.surfaceWidth << "x"
                                      << c.surfaceHeight);
    EXPECT_EQ(fit.x, c.x);
    EXPECT_EQ(fit.y, c.y);
    EXPECT_EQ(fit.width, c.width);
    EXPECT_EQ(fit.height, c.height);
  }
}

TEST(PictureFit, AClickFallsWhereThePictureShowsThatPoint) {
  // 1024 x 768 on 1280 x 1024: 1.25 desktop pixels a picture pixel, 32 rows of bar above.
  const Win32PictureFit fit = Win32FitPicture(1024, 768, 1280, 1024);
  struct Click {
    int x, y, pictureX, pictureY;
  } clicks[] = {
      {0, 32, 0, 0},          // the picture's first pixel
      {1279, 991, 1023, 767},  // its last
      {640, 512, 512, 384},    // the middle
      {5, 37, 4, 4},           // inside a pixel: the pixel it shows
      {0, 31, 0, -1},          // the bar above is above the picture
      {0, 0, 0, -26},
      {1279, 992, 1023, 768},  // the bar below is below it
      {-1, 32, -1, 0},         // left of the desktop (a drag held outside)
  };
  for (const Click& c : clicks) {
    const POINT p = Win32SurfaceToPicture(fit, 1024, 768, c.x, c.y);
    EXPECT_EQ(p.x, c.pictureX) << c.x << "," << c.y;
    EXPECT_EQ(p.y, c.pictureY) << c.x << "," << c.y;
  }
  // Every picture pixel is drawn where a click finds it again, also shrunk onto a smaller desktop.
  for (const auto& [sw, sh] : {std::pair{1280, 1024}, std::pair{1920, 1080}, std::pair{800, 600}}) {
    const Win32PictureFit f = Win32FitPicture(1024, 768, sw, sh);
    for (int x = 0; x < 1024; x += 7) {
      const POINT s = Win32PictureToSurface(f, 1024, 768, x, 767 - x * 3 / 4);
      const POINT back = Win32SurfaceToPicture(f, 1024, 768, s.x, s.y);
      if (f.width >= 1024) {
        EXPECT_EQ(back.x, x) << sw << "x" << sh;
        EXPECT_EQ(back.y, 767 - x * 3 / 4) << sw << "x" << sh;
      } else {
        // Shrunk, a desktop pixel shows several picture pixels: the click finds one of them.
        EXPECT_LE(std::abs(back.x - x), 1024 / f.width + 1) << sw << "x" << sh;
      }
      EXPECT_GE(s.x, f.x);
      EXPECT_LT(s.x, f.x + f.width);
      EXPECT_GE(s.y, f.y);
      EXPECT_LT(s.y, f.y + f.height);
    }
  }
}

}  // namespace
