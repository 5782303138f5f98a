/*
 * Builds a complete TrueType font in memory, field by field and high byte first. MakeBoxFont fills
 * one buffer per table, then writes the directory and the padded tables into a last buffer and
 * patches the checksum of the whole. The tables must agree on one glyph order: glyph 0 is empty
 * and glyph 1 + code - first is the box for code, in glyf, loca, hmtx and cmap alike.
 */
#include "BoxFontWriter.h"

#include <algorithm>
#include <string>

namespace {

constexpr int kUnitsPerEm = 1000;
constexpr int kAscent = 800;
constexpr int kDescent = -200;

class Bytes {
 public:
  void U8(uint32_t v) { data.push_back(uint8_t(v)); }
  void U16(uint32_t v) {
    U8(v >> 8);
    U8(v);
  }
  void U32(uint32_t v) {
    U16(v >> 16);
    U16(v);
  }
  void Zeros(size_t n) { data.insert(data.end(), n, 0); }
  void Pad4() {
    while (data.size() % 4) U8(0);
  }
  std::vector<uint8_t> data;
};

struct Table {
  std::string tag;
  std::vector<uint8_t> bytes;
};

// Sums big-endian 32-bit words modulo 2^32. A short last word is filled up with zero bytes, so a
// table has the same sum before and after Pad4: 01 02 03 04 05 gives 0x01020304 + 0x05000000 =
// 0x06020304.
uint32_t Checksum(const std::vector<uint8_t>& bytes) {
  uint32_t sum = 0;
  for (size_t i = 0; i < bytes.size(); i += 4) {
    uint32_t word = 0;
    for (size_t k = 0; k < 4; ++k) word = (word << 8) | (i + k < bytes.size() ? bytes[i + k] : 0);
    sum += word;
  }
  return sum;
}

int BoxWidth(uint16_t code) { return 100 + (code % 7) * 50; }

}  // namespace

std::vector<uint8_t> MakeBoxFont(uint16_t first, uint16_t last) {
  const uint16_t glyphs = uint16_t(1 + last - first);  // glyph 0 is the empty .notdef
  const uint16_t count = uint16_t(glyphs + 1);

  // glyf and loca (short offsets, so every glyph has an even length).
  Bytes glyf, loca;
  // Glyph 0 starts and ends at 0, which marks it as having no outline. Each box then adds its end
  // offset, so loca holds count + 1 entries.
  loca.U16(0);
  loca.U16(0);
  for (uint16_t code = first; code <= last; ++code) {
    const int width = BoxWidth(code);
    glyf.U16(1);  // one contour
    glyf.U16(50);
    glyf.U16(0);
    glyf.U16(uint16_t(50 + width));
    glyf.U16(700);
    glyf.U16(3);  // the last point of the contour
    glyf.U16(0);  // no instructions
    for (int p = 0; p < 4; ++p) glyf.U8(0x01);  // on the curve, 16-bit coordinates
    const int xs[4] = {50, 50, 50 + width, 50 + width}, ys[4] = {0, 700, 700, 0};
    // Each coordinate is stored as the step from the point before, the first one from 0. Code 65
    // has width 200, so x is 50, 0, 200, 0 and y is 0, 700, 0, -700.
    for (int p = 0; p < 4; ++p) glyf.U16(uint16_t(int16_t(xs[p] - (p ? xs[p - 1] : 0))));
    for (int p = 0; p < 4; ++p) glyf.U16(uint16_t(int16_t(ys[p] - (p ? ys[p - 1] : 0))));
    if (glyf.data.size() % 2) glyf.U8(0);
    loca.U16(uint16_t(glyf.data.size() / 2));
  }

  Bytes head;
  head.U32(0x00010000);
  head.U32(0x00010000);
  head.U32(0);  // checksum adjustment, filled in below
  head.U32(0x5F0F3CF5);
  head.U16(0x000B);
  head.U16(kUnitsPerEm);
  head.Zeros(16);  // created, modified
  head.U16(0);
  head.U16(0);
  head.U16(uint16_t(50 + BoxWidth(6)));
  head.U16(700);
  head.U16(0);  // mac style
  head.U16(8);  // smallest readable size
  head.U16(2);
  head.U16(0);  // short loca offsets
  head.U16(0);

  Bytes hhea;
  hhea.U32(0x00010000);
  hhea.U16(uint16_t(kAscent));
  hhea.U16(uint16_t(int16_t(kDescent)));
  hhea.U16(0);
  hhea.U16(uint16_t(100 + BoxWidth(6)));
  hhea.U16(0);
  hhea.U16(0);
  hhea.U16(uint16_t(50 + BoxWidth(6)));
  hhea.U16(1);
  hhea.U16(0);
  hhea.U16(0);
  hhea.Zeros(8);
  hhea.U16(0);
  hhea.U16(count);

  Bytes hmtx;
  hmtx.U16(500);
  hmtx.U16(0);
  for (uint16_t code = first; code <= last; ++code) {
    hmtx.U16(uint16_t(100 + BoxWidth(code)));
    hmtx.U16(50);
  }

  Bytes maxp;
  maxp.U32(0x00010000);
  maxp.U16(count);
  maxp.U16(4);  // points
  maxp.U16(1);  // contours
  maxp.Zeros(4);
  maxp.U16(2);  // zones
  maxp.Zeros(18);

  // One format-4 segment maps first..last onto glyphs 1..; the closing segment ends at 0xFFFF.
  Bytes cmap;
  cmap.U16(0);
  cmap.U16(1);
  cmap.U16(3);
  cmap.U16(1);
  cmap.U32(12);
  cmap.U16(4);
  cmap.U16(16 + 8 * 2);
  cmap.U16(0);
  cmap.U16(2 * 2);  // two segments
  cmap.U16(4);
  cmap.U16(1);
  cmap.U16(0);
  cmap.U16(last);
  cmap.U16(0xFFFF);
  cmap.U16(0);
  cmap.U16(first);
  cmap.U16(0xFFFF);
  // The glyph is code + delta modulo 65536, so first gives 1: with first = 32 the delta is -31,
  // stored as 0xFFE1. The closing segment's delta of 1 takes 0xFFFF to glyph 0.
  cmap.U16(uint16_t(1 - first));
  cmap.U16(1);
  cmap.U16(0);
  cmap.U16(0);

  // The directory has to list its tags in ascending order, so a new table must go in at its sorted
  // place.
  std::vector<Table> tables = {{"cmap", cmap.data}, {"glyf", glyf.data}, {"head", head.data},
                               {"hhea", hhea.data}, {"hmtx", hmtx.data}, {"loca", loca.data},
                               {"maxp", maxp.data}};
  const uint16_t n = uint16_t(tables.size());
  uint16_t power = 1, log = 0;
  // Finds the largest power of two not above n for the directory's search fields: 7 tables give
  // power 4 and log 2, written as 64, 2 and 48.
  while (power * 2 <= n) {
    power = uint16_t(power * 2);
    ++log;
  }
  Bytes font;
  font.U32(0x00010000);
  font.U16(n);
  font.U16(uint16_t(power * 16));
  font.U16(log);
  font.U16(uint16_t(n * 16 - power * 16));
  uint32_t offset = uint32_t(12 + 16 * n);
  size_t headOffset = 0;
  for (const Table& t : tables) {
    for (char c : t.tag) font.U8(uint8_t(c));
    font.U32(Checksum(t.bytes));
    font.U32(offset);
    font.U32(uint32_t(t.bytes.size()));
    if (t.tag == "head") headOffset = offset;
    offset += uint32_t((t.bytes.size() + 3) / 4 * 4);
  }
  for (const Table& t : tables) {
    font.data.insert(font.data.end(), t.bytes.begin(), t.bytes.end());
    font.Pad4();
  }
  // The field in head is still 0 here, so storing this value brings the word sum of the whole file
  // to 0xB1B0AFBA. The directory keeps the sum of head taken with the field at 0, as the format
  // wants.
  const uint32_t adjustment = 0xB1B0AFBAu - Checksum(font.data);
  for (int k = 0; k < 4; ++k) font.data[headOffset + 8 + k] = uint8_t(adjustment >> (24 - 8 * k));
  return font.data;
}
