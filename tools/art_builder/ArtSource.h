// The picture lists of the art builder: readable text, one picture per line.
//
//   # a comment: a word that begins with '#' ends the line
//   <file> <width>x<height> <kind> [key=value]...
//
// <file> is the name the game asks for (a relative path, "/" separators); <kind> picks the
// drawing (ArtDrawers.h lists them with their keys). A value holding blanks is written in double
// quotes ("Extended Edition"); colours are #rrggbb or #rrggbbaa; numbers are read in the C locale.
// Keys every kind takes: canvas=<w>x<h> draws on a canvas of that size stretched over the picture
// (a 1024x768 scene kept in a 1024x1024 texture), place=data writes the file into the data folder
// as a plain file instead of the pack, and quality=<1-100> sets a .jpg's quality (default 90).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ArtColor.h"

struct PictureLine {
  std::string source;  // the list file, for messages
  int line = 0;
  std::string file;
  int width = 0;
  int height = 0;
  std::string kind;
  std::vector<std::pair<std::string, std::string>> params;  // in the order written
};

// Splits the text of one list into picture lines; false with "<source>: line <n>: <reason>".
// Checks the form of each line only: the kind and its keys are checked when the picture is drawn.
bool ParsePictureList(const std::string& text, const std::string& source, std::vector<PictureLine>* lines,
                      std::string* error);

// The "<source>: line <n>: " lead of a message about the line.
std::string LineLead(const PictureLine& line);

// Typed reading of a line's key=value parameters. The first bad value is kept as the error; the
// keys that no reader asked for are listed by Unread(), so that a misspelt key is reported.
class ArtParams {
 public:
  explicit ArtParams(const PictureLine& line);

  double Number(const std::string& key, double fallback);
  int Integer(const std::string& key, int fallback);
  Color Colour(const std::string& key, Color fallback);
  std::string Text(const std::string& key, const std::string& fallback);
  bool Has(const std::string& key) const { return m_values.count(key) != 0; }
  // "<w>x<h>"; false (no error) when the key is absent.
  bool Size(const std::string& key, int* width, int* height);

  bool Failed() const { return !m_error.empty(); }
  const std::string& Error() const { return m_error; }
  std::vector<std::string> Unread() const;

 private:
  const std::string* Find(const std::string& key);
  void Fail(const std::string& key, const std::string& what);

  std::map<std::string, std::string> m_values;
  std::map<std::string, bool> m_read;
  std::string m_error;
};

// "<w>x<h>" with both sides 1 to 4096.
bool ParseSize(const std::string& text, int* width, int* height);
