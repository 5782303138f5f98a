// Builds Ogg videos for the video tests with the Theora and Vorbis encoders: frames of known colours
// with a grey marker block that tells the frame's index, and optionally a sine tone.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

typedef std::vector<uint8_t> OggBytes;

struct VideoRecipe {
  // The picture; the coded frame around it is whole 16 x 16 blocks, the picture at (pictureX,
  // pictureY) from its top-left corner, the rest of the frame a dark magenta.
  int width = 64;
  int height = 64;
  int pictureX = 0;
  int pictureY = 0;
  int fpsNumerator = 30;
  int fpsDenominator = 1;
  int frames = 10;
  // Noise in the bottom 16 rows makes every frame large, so that the file spans many pieces.
  bool noise = false;
  bool picture = true;
  int channels = 0;  // 0: no sound stream
  int rate = 22050;
  // 0: as long as the pictures.
  double soundSeconds = 0.0;
};

struct Rgb {
  int r, g, b;
};

// The colour of frame index i of n, outside the marker block and the noise rows: red for the
// first, blue for the last, green in between.
Rgb FrameColour(int index, int count);
// The frame index is written in base 16 as the grey levels of two marker blocks: the high digit
// in the top-left 16 x 16 pixels, the low digit in the 16 x 16 pixels right of it.
constexpr int kMarkerSide = 16;
int MarkerLevel(int digit);
// The frame index that the two marker levels stand for.
int IndexOfMarkers(int highLevel, int lowLevel);
// Amplitude of the tone, as a fraction of full scale; channel c sounds at 440 x (c + 1) Hz.
constexpr double kToneAmplitude = 0.5;

// The colour of the coded frame outside the picture.
constexpr Rgb kOutsidePicture = {96, 0, 96};

// A 64 x 64 video of the given length, rate and sound.
VideoRecipe RecipeOf(int frames, int fps = 30, int channels = 0, bool noise = false);

// The whole file; empty when an encoder refused the recipe.
OggBytes MakeOggVideo(const VideoRecipe& recipe);

// Lets edit change the body bytes of the page that begins at pageOffset (its length stays), then
// sets that page's checksum again. False when no page begins there.
bool RewritePage(OggBytes* file, size_t pageOffset,
                 const std::function<void(uint8_t* body, size_t size)>& edit);
// Offsets of every page of the file, in order.
std::vector<size_t> PageOffsets(const OggBytes& file);
