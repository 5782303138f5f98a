#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "ArtBuilder.h"
#include "ArtDrawers.h"
#include "C3DTextureRawDecoders.h"
#include "OrvaneMemory.h"

namespace {

std::string Fonts() {
  const char* f = std::getenv("ORVANE_ART_FONTS");
  return f ? f : "/usr/share/fonts/truetype/dejavu";
}

std::vector<ArtOutput> Draw(const std::string& text) {
  std::vector<PictureLine> lines;
  std::string error;
  EXPECT_TRUE(ParsePictureList(text, "list.txt", &lines, &error)) << error;
  ArtFonts fonts(Fonts());
  std::vector<ArtOutput> outputs;
  for (const PictureLine& line : lines) EXPECT_TRUE(DrawPictureLine(line, fonts, &outputs, &error)) << error;
  return outputs;
}

// A file decoded as the game decodes its textures (rows bottom-up).
struct Decoded {
  DecodedImage image;
  HRESULT result = -1;
  Decoded(const Bytes& bytes, bool jpeg) {
    ImageSource source = ImageSource::FromMemory(bytes.data(), bytes.size());
    result = jpeg ? DecodeJpeg(&source, kImageSideLimit, &image) : DecodePng(&source, kImageSideLimit, &image);
  }
  ~Decoded() {
    if (image.pixels) ENGINE_FREE(image.pixels);
  }
  // Byte k of the pixel (x, y), y counted from the top.
  int At(int x, int y, int k) const {
    const int bpp = image.bitsPerPixel / 8;
    return image.pixels[(size_t(image.height - 1 - y) * image.width + size_t(x)) * size_t(bpp) + size_t(k)];
  }
};

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

}  // namespace

// The picture, the silhouette and the pick mask of every part come from one outline: the same
// alpha everywhere, and a mask bit exactly where that alpha is at least half.
TEST(ArtParts, PictureSilhouetteAndMaskAgree) {
  for (const std::string& shape : Words(PartShapeNames())) {
    SCOPED_TRACE(shape);
    const std::vector<ArtOutput> out =
        Draw("p.png 64x128 part shape=" + shape + " silhouette=p.sil.png mask=masks/p.mask\n");
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].name, "p.png");
    EXPECT_EQ(out[1].name, "p.sil.png");
    EXPECT_EQ(out[2].name, "masks/p.mask");
    EXPECT_EQ(out[2].place, ArtPlace::kMask);

    Decoded picture(out[0].bytes, false), silhouette(out[1].bytes, false);
    ASSERT_EQ(picture.result, 0);
    ASSERT_EQ(silhouette.result, 0);
    ASSERT_EQ(picture.image.bitsPerPixel, 32);
    ASSERT_EQ(silhouette.image.bitsPerPixel, 32);
    ASSERT_EQ(picture.image.width, 64);
    ASSERT_EQ(picture.image.height, 128);

    const Bytes& mask = out[2].bytes;
    const uint32_t words = (64u * 128u + 31) / 32;
    ASSERT_EQ(mask.size(), 4 + 4 * words);
    EXPECT_EQ(uint32_t(mask[0] | mask[1] << 8 | mask[2] << 16 | uint32_t(mask[3]) << 24), words);
    size_t covered = 0, mismatched = 0, silhouetteMismatched = 0;
    for (int y = 0; y < 128; ++y) {
      for (int x = 0; x < 64; ++x) {
        const int alpha = picture.At(x, y, 3);
        if (silhouette.At(x, y, 3) != alpha) ++silhouetteMismatched;
        // The level's lookup: the mask rows run from the bottom of the picture.
        const uint32_t bit = 64u * uint32_t(127 - y) + uint32_t(x);
        const bool set = (mask[4 + (bit / 32) * 4 + (bit % 32) / 8] >> (bit % 8)) & 1;
        if (set != (alpha >= kMaskThreshold)) ++mismatched;
        if (set) ++covered;
      }
    }
    EXPECT_EQ(mismatched, 0u);
    EXPECT_EQ(silhouetteMismatched, 0u);
    // Every part is a real shape: neither nothing nor the whole square.
    EXPECT_GT(covered, 64u * 128u / 10);
    EXPECT_LT(covered, 64u * 128u * 9 / 10);
    EXPECT_EQ(picture.At(0, 0, 3), 0);
  }
}

// A part placed in the scene's room loses what lies behind the room's things in front of it, in
// its picture and its pick mask alike; its silhouette keeps the whole outline for the toolbar. A
// picture alone writes neither silhouette nor mask.
TEST(ArtParts, APartInTheRoomIsCutWhereTheRoomsThingsStandBeforeIt) {
  // The apple's quad over the right edge of the armchair's pillow.
  const std::vector<ArtOutput> out = Draw(
      "cut.png 64x64 part shape=apple room=160,582,36,36 behind=pillow silhouette=cut.sil.png mask=masks/cut.mask\n"
      "whole.png 64x64 part shape=apple silhouette=whole.sil.png mask=masks/whole.mask\n"
      "alone.png 64x64 part shape=apple\n");
  ASSERT_EQ(out.size(), 7u);
  EXPECT_EQ(out[6].name, "alone.png");
  const Picture &cut = out[0].picture, &whole = out[3].picture;
  EXPECT_EQ(out[1].picture.rgba, out[4].picture.rgba) << "the silhouette is the whole outline";
  size_t shown = 0, hidden = 0, hiddenTopRight = 0, mismatched = 0;
  const Bytes& mask = out[2].bytes;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const size_t i = (size_t(y) * 64 + size_t(x)) * 4 + 3;
      if (cut.rgba[i] >= kMaskThreshold) ++shown;
      if (whole.rgba[i] >= kMaskThreshold && cut.rgba[i] == 0) {
        ++hidden;
        if (x > 48 && y < 24) ++hiddenTopRight;
      }
      const uint32_t bit = 64u * uint32_t(63 - y) + uint32_t(x);
      const bool set = (mask[4 + (bit / 32) * 4 + (bit % 32) / 8] >> (bit % 8)) & 1;
      if (set != (cut.rgba[i] >= kMaskThreshold)) ++mismatched;
    }
  }
  EXPECT_GT(shown, 200u) << "the apple still shows";
  EXPECT_GT(hidden, 50u) << "the pillow hides the apple's left";
  EXPECT_EQ(hiddenTopRight, 0u) << "nothing hides its top right, clear of the pillow";
  EXPECT_EQ(mismatched, 0u) << "the mask is what shows";
}

// The edges of a nine-slice frame stretch along their length, so each must be the same all along
// it; the corners keep their rounded outline.
TEST(ArtFrames, EdgesAreUniformAlongTheirLength) {
  std::string list;
  const char* pieces[] = {"up_left", "up", "left", "body", "right", "bottom"};
  for (const char* p : pieces) list += std::string(p) + ".png 32x32 frame style=dialog piece=" + p + "\n";
  const std::vector<ArtOutput> out = Draw(list);
  ASSERT_EQ(out.size(), 6u);
  auto pixel = [](const Picture& p, int x, int y, int k) { return p.rgba[(size_t(y) * 32 + size_t(x)) * 4 + size_t(k)]; };
  for (size_t i : {size_t(1), size_t(3), size_t(5)}) {  // up, body, bottom: columns alike
    SCOPED_TRACE(out[i].name);
    for (int y = 0; y < 32; ++y) {
      for (int x = 1; x < 32; ++x) {
        for (int k = 0; k < 4; ++k) ASSERT_EQ(pixel(out[i].picture, x, y, k), pixel(out[i].picture, 0, y, k));
      }
    }
  }
  for (size_t i : {size_t(2), size_t(4)}) {  // left, right: the outline alike on every row
    SCOPED_TRACE(out[i].name);
    for (int y = 1; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) ASSERT_EQ(pixel(out[i].picture, x, y, 3), pixel(out[i].picture, x, 0, 3));
    }
  }
  EXPECT_EQ(pixel(out[0].picture, 0, 0, 3), 0);       // the rounded corner leaves its tip open
  EXPECT_EQ(pixel(out[3].picture, 16, 16, 3), 255);   // the body is opaque
}

// A frame drawn over its contents (the toolbar over its list) keeps a clear body; its edges are
// the frame's as ever, and the key leaves the other pieces alone.
TEST(ArtFrames, AClearBodyLetsWhatIsBehindItShow) {
  const std::vector<ArtOutput> out = Draw(
      "body.png 32x32 frame style=toolbar piece=body clear=1\n"
      "up.png 32x32 frame style=toolbar piece=up clear=1\n"
      "up_plain.png 32x32 frame style=toolbar piece=up\n"
      "body_plain.png 32x32 frame style=toolbar piece=body\n");
  ASSERT_EQ(out.size(), 4u);
  size_t seen = 0;
  for (size_t i = 3; i < out[0].picture.rgba.size(); i += 4) seen += out[0].picture.rgba[i] != 0;
  EXPECT_EQ(seen, 0u) << "no pixel of the clear body covers anything";
  EXPECT_EQ(out[1].picture.rgba, out[2].picture.rgba);
  EXPECT_EQ(out[3].picture.rgba[(16 * 32 + 16) * 4 + 3], 255) << "without the key the body is opaque";
  Decoded clear(out[0].bytes, false);
  ASSERT_EQ(clear.result, 0);
  EXPECT_EQ(clear.image.bitsPerPixel, 32) << "the file keeps its alpha";
}

// Every file decodes through the game's own decoders at the size its line gives; the JPEG is a
// plain file of the data folder.
TEST(ArtFiles, DecodeThroughTheGameDecoders) {
  const std::vector<ArtOutput> out = Draw(
      "a.png 128x64 switch part=front\n"
      "b.png 32x32 flashlight\n"
      "splash.jpg 160x120 splash title=Title subtitle=Sub place=data\n"
      "room.png 256x256 room canvas=256x192\n");
  ASSERT_EQ(out.size(), 4u);
  const int sizes[4][2] = {{128, 64}, {32, 32}, {160, 120}, {256, 256}};
  for (size_t i = 0; i < out.size(); ++i) {
    SCOPED_TRACE(out[i].name);
    Decoded d(out[i].bytes, i == 2);
    ASSERT_EQ(d.result, 0);
    EXPECT_EQ(d.image.width, sizes[i][0]);
    EXPECT_EQ(d.image.height, sizes[i][1]);
  }
  EXPECT_EQ(out[2].place, ArtPlace::kData);
  EXPECT_EQ(out[0].place, ArtPlace::kPack);
  // An opaque picture is written without alpha, one with transparency with it.
  EXPECT_EQ(Decoded(out[3].bytes, false).image.bitsPerPixel, 24);
  EXPECT_EQ(Decoded(out[0].bytes, false).image.bitsPerPixel, 32);
  // The flashlight spot is clear in the middle and dark at the corners.
  Decoded spot(out[1].bytes, false);
  EXPECT_EQ(spot.At(16, 16, 3), 0);
  EXPECT_EQ(spot.At(0, 0, 3), 255);
}

TEST(ArtFiles, TheSameLineGivesTheSameBytes) {
  const std::string line = "room.png 128x128 room canvas=128x96 seed=3\nk.png 64x64 part shape=key silhouette=s.png mask=m\n";
  const std::vector<ArtOutput> a = Draw(line), b = Draw(line);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].bytes, b[i].bytes) << a[i].name;
  const std::vector<ArtOutput> other = Draw("room.png 128x128 room canvas=128x96 seed=4\n");
  EXPECT_NE(other[0].bytes, a[0].bytes);
}
