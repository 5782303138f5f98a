// Where a window's picture goes on a surface of another size, and where a point of that surface
// falls in the picture. Full screen in a display mode other than the desktop's is shown this way:
// the picture of the mode's size scaled by one factor to the largest size the screen holds,
// centred, the rest black bars, and the pointer taken back through the same scale. Pure, so it is
// tested without a display.
#pragma once

#include "Win32Types.h"

struct Win32PictureFit {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The picture's place on the surface; the whole surface when either size is empty or the shapes
// are the same.
Win32PictureFit Win32FitPicture(int pictureWidth, int pictureHeight, int surfaceWidth, int surfaceHeight);
// The picture pixel a surface pixel shows (the one under its centre); a point in a bar falls
// outside the picture.
POINT Win32SurfaceToPicture(const Win32PictureFit& fit, int pictureWidth, int pictureHeight, int x, int y);
// The surface pixel under a picture pixel's centre: a click there finds that picture pixel again
// wherever the picture is not shrunk.
POINT Win32PictureToSurface(const Win32PictureFit& fit, int pictureWidth, int pictureHeight, int x, int y);
