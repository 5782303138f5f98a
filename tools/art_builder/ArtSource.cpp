/*
 * Turns the text of a picture list into PictureLine records, then gives typed access to the
 * key=value words of one record. ParsePictureList checks the form of a line and stops at the first
 * bad one, while the values stay plain text until an ArtParams built from the line is asked for
 * them. Its readers share one error and a read mark per key, so Unread() means something only
 * after the drawing code has asked for its keys.
 */
#include "ArtSource.h"

#include <cmath>
#include <cstdlib>

#include "SourceText.h"

namespace {

constexpr int kMaxSide = 4096;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The five-character limit keeps v at 99999 or less, so the sum cannot overflow before the range
// check; leading zeros pass, as in "00640". The side is written only on success.
bool ParseSide(const std::string& text, int* side) {
  if (text.empty() || text.size() > 5) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < 1 || v > kMaxSide) return false;
  *side = v;
  return true;
}

}  // namespace

bool ParseColor(const std::string& text, Color* color) {
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
  int bytes[4] = {0, 0, 0, 255};
  // Each step takes two digits after the '#': i = 0, 2, 4 fill red, green and blue, and i = 6
  // replaces the default alpha of 255 only in the nine-character form. "#FF8000" gives 255, 128,
  // 0, 255.
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    int hi = HexDigit(text[i + 1]);
    int lo = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
    if (hi < 0 || lo < 0) return false;
    bytes[i / 2] = hi * 16 + lo;
  }
  *color = Color{bytes[0] / 255.0, bytes[1] / 255.0, bytes[2] / 255.0, bytes[3] / 255.0};
  return true;
}

// Splits at the first 'x', so in "64x32x8" the height text "32x8" fails on its letter. The width
// may already be set when the height is refused.
bool ParseSize(const std::string& text, int* width, int* height) {
  size_t x = text.find('x');
  if (x == std::string::npos) return false;
  return ParseSide(text.substr(0, x), width) && ParseSide(text.substr(x + 1), height);
}

std::string LineLead(const PictureLine& line) { return line.source + ": line " + std::to_string(line.line) + ": "; }

bool ParsePictureList(const std::string& text, const std::string& source, std::vector<PictureLine>* lines,
                      std::string* error) {
  const std::vector<std::string> texts = SourceLines(text);
  for (size_t i = 0; i < texts.size(); ++i) {
    PictureLine line;
    line.source = source;
    line.line = int(i + 1);
    std::vector<std::string> words;
    std::string reason;
    if (!SplitSourceLine(texts[i], &words, &reason)) {
      *error = LineLead(line) + reason;
      return false;
    }
    // Blank lines are skipped but still counted, so line numbers in messages match the list.
    if (words.empty()) continue;
    if (words.size() < 3) {
      *error = LineLead(line) + "expected <file> <width>x<height> <kind> [key=value]...";
      return false;
    }
    line.file = words[0];
    if (!IsSafeRelativeName(line.file)) {
      *error = LineLead(line) + "\"" + line.file + "\" is not a relative file name with \"/\" separators";
      return false;
    }
    if (!ParseSize(words[1], &line.width, &line.height)) {
      *error = LineLead(line) + "\"" + words[1] + "\" is not a size <width>x<height> (1 to 4096)";
      return false;
    }
    line.kind = words[2];
    for (size_t w = 3; w < words.size(); ++w) {
      std::string key, value;
      if (!SplitKeyValue(words[w], &key, &value)) {
        *error = LineLead(line) + "\"" + words[w] + "\" is not key=value";
        return false;
      }
      for (const auto& kv : line.params) {
        if (kv.first == key) {
          *error = LineLead(line) + "the key " + key + " is given twice";
          return false;
        }
      }
      line.params.emplace_back(key, value);
    }
    // Lines before a bad one stay in the list when the call returns false.
    lines->push_back(std::move(line));
  }
  return true;
}

ArtParams::ArtParams(const PictureLine& line) {
  for (const auto& kv : line.params) {
    m_values[kv.first] = kv.second;
    m_read[kv.first] = false;
  }
}

// Asking for a key marks it as read even if its value then proves bad, so it is reported once, as
// an error and not also as unread.
const std::string* ArtParams::Find(const std::string& key) {
  auto it = m_values.find(key);
  if (it == m_values.end()) return nullptr;
  m_read[key] = true;
  return &it->second;
}

void ArtParams::Fail(const std::string& key, const std::string& what) {
  // Later failures leave the first message in place.
  if (m_error.empty()) m_error = "the value of " + key + " is not " + what;
}

double ArtParams::Number(const std::string& key, double fallback) {
  const std::string* v = Find(key);
  double d = fallback;
  if (v && !ParseNumber(*v, &d)) Fail(key, "a number");
  return d;
}

int ArtParams::Integer(const std::string& key, int fallback) {
  const std::string* v = Find(key);
  if (!v) return fallback;
  double d = 0;
  // 2.5 fails because its floor is 2; the 1e9 bound keeps the cast within int.
  if (!ParseNumber(*v, &d) || d != std::floor(d) || std::fabs(d) > 1e9) {
    Fail(key, "a whole number");
    return fallback;
  }
  return int(d);
}

Color ArtParams::Colour(const std::string& key, Color fallback) {
  const std::string* v = Find(key);
  Color c = fallback;
  if (v && !ParseColor(*v, &c)) Fail(key, "a colour #rrggbb or #rrggbbaa");
  return c;
}

std::string ArtParams::Text(const std::string& key, const std::string& fallback) {
  const std::string* v = Find(key);
  return v ? *v : fallback;
}

// False means either absent or malformed; only the latter sets the error, so Failed() tells them
// apart.
bool ArtParams::Size(const std::string& key, int* width, int* height) {
  const std::string* v = Find(key);
  if (!v) return false;
  if (!ParseSize(*v, width, height)) {
    Fail(key, "a size <width>x<height>");
    return false;
  }
  return true;
}

std::vector<std::string> ArtParams::Unread() const {
  std::vector<std::string> keys;
  // Keys come out in the map's sorted order, not as written. Has() leaves no read mark.
  for (const auto& kv : m_read) {
    if (!kv.second) keys.push_back(kv.first);
  }
  return keys;
}
