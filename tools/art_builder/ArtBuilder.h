// The art builder: draws every picture of its lists (ArtSource.h, ArtDrawers.h) and writes the
// files the game reads: PNG and JPEG pictures for the pack or the data folder, and the pick masks
// that the level files embed. A contact sheet of everything drawn can be written beside them.
#pragma once

#include <string>
#include <vector>

#include "ArtFonts.h"
#include "ArtImage.h"
#include "ArtSource.h"

enum class ArtPlace {
  kPack,  // a texture of the pack, named as on its line
  kData,  // a plain file of the data folder (place=data)
  kMask,  // a pick mask for the level writer, never packed
};

struct ArtOutput {
  std::string name;
  ArtPlace place = ArtPlace::kPack;
  Bytes bytes;
  Picture picture;  // what the file shows (a mask: its bits in black and white)
};

// Draws one line into its files (one, or three for a part: picture, silhouette, mask). False
// with "<source>: line <n>: <reason>" for an unknown kind or shape, a misspelt or bad key, a .png
// whose sides are not powers of two, or a file kind other than .png and .jpg.
bool DrawPictureLine(const PictureLine& line, ArtFonts& fonts, std::vector<ArtOutput>* outputs, std::string* error);

// A sheet of every output (each in a cell over a checkerboard, with its name and size below).
Picture MakeContactSheet(const std::vector<ArtOutput>& outputs, ArtFonts& fonts);

struct ArtOptions {
  std::string fontFolder;
  std::string outputFolder;  // pack pictures and masks
  std::string dataFolder;    // place=data pictures
  std::string contactSheet;  // empty: none
};

// Reads, draws and writes every list. Names are checked across all lists: two outputs whose names
// differ only in ASCII case (as the pack would see them) are refused.
bool BuildArt(const std::vector<std::string>& listFiles, const ArtOptions& options, std::string* error);
