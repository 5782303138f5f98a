// The typefaces the pictures letter their texts with: glyph outlines read by FreeType from the
// font folder (unhinted) and added to a cairo path, so that a text's shape depends only on the
// font file and the text.
#pragma once

#include <map>
#include <string>

#include <cairo.h>

class ArtFonts {
 public:
  // folder holds the DejaVu files ("DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif.ttf",
  // "DejaVuSerif-Bold.ttf"); nothing is read until a face is first wanted.
  explicit ArtFonts(std::string folder);
  ~ArtFonts();
  ArtFonts(const ArtFonts&) = delete;
  ArtFonts& operator=(const ArtFonts&) = delete;

  // Adds the outline of the UTF-8 text, in the face "sans", "sans-bold", "serif" or
  // "serif-bold" at the size (pixels of the em), to the current path of cr. The baseline starts
  // at x - align x width (align 0 left, 0.5 centred, 1 right) and lies at y. False with a reason
  // for an unknown face, a font file that cannot be read or text that is not UTF-8.
  bool AddText(cairo_t* cr, const std::string& face, double size, const std::string& text, double x, double y,
               double align, std::string* error);
  // The advance width of the text at the size.
  bool Measure(const std::string& face, double size, const std::string& text, double* width, std::string* error);

 private:
  void* Face(const std::string& name, std::string* error);  // FT_Face
  bool Layout(const std::string& face, double size, const std::string& text, cairo_t* cr, double x, double y,
              double* width, std::string* error);

  std::string m_folder;
  void* m_library = nullptr;  // FT_Library
  std::map<std::string, void*> m_faces;
};
