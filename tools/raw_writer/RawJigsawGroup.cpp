// The picture-grid screen's own block of a level file, after the level-base block: the frame's
// scene group, the picture layer, then one record per parameter (550 bytes and its four masks).
#include <map>

#include "RawFields.h"
#include "RawWriter.h"

namespace {

// The size of both the picture and the back field; SetField limits their texts to 259 bytes.
constexpr size_t kNameSize = 260;
// The value for a sound that is not given; it fills the whole 16-bit field.
constexpr uint32_t kNoSound = 0xFFFF;

// The defaults are what a jigsawparam without fields writes. Numbers are held in 32 bits whatever
// their width in the file; SetField checks each against its written width, so Write can narrow
// them without loss.
struct JigsawParam {
  uint32_t columns = 3, rows = 3;
  // The masks' indices given as lists, resolved once the grid is known.
  std::string skipColumns, skipRows, skipCellsA, skipCellsB;
  int32_t blank = -1;
  uint32_t mechanics = 0x10;  // swap
  uint32_t selection = 0xFFFFFF00;
  uint32_t shuffle = 20;
  std::string picture, back;
  uint32_t showPicture = 0;
  int32_t nextParam = -1, nextLevel = -1;
  uint32_t reserved = 0;
  uint32_t clickSound = kNoSound, solvedSound = kNoSound, hints = 0;
};

// A failed parse leaves *out alone. The limit must fit 32 bits, or the cast would cut the value.
bool ParseUnsigned(const std::string& text, uint64_t limit, uint32_t* out) {
  uint64_t v;
  if (!ParseRawUnsigned(text, limit, &v)) return false;
  *out = uint32_t(v);
  return true;
}

// The signed counterpart; low and high must lie within the int32_t range for the cast to keep the
// value.
bool ParseSigned(const std::string& text, int64_t low, int64_t high, int32_t* out) {
  int64_t v;
  if (!ParseRawSigned(text, low, high, &v)) return false;
  *out = int32_t(v);
  return true;
}

// Mechanic names joined with '|' (slide horizontal vertical shift swap rotate flip), or a number.
bool ParseMechanics(const std::string& text, uint32_t* mechanics) {
  // A number is tried first and taken as it stands. When that fails, the text is read as names
  // whose bits are joined: "slide|rotate" gives 0x01 | 0x20 = 0x21.
  if (ParseUnsigned(text, 0xFFFF, mechanics)) return true;
  static const std::map<std::string, uint32_t> names = {{"slide", 0x01}, {"horizontal", 0x02}, {"vertical", 0x04},
                                                        {"shift", 0x08}, {"swap", 0x10},       {"rotate", 0x20},
                                                        {"flip", 0x40}};
  *mechanics = 0;
  size_t start = 0;
  for (;;) {
    const size_t bar = text.find('|', start);
    const std::string name = text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    // An empty name is not in the table, so an empty text or a stray bar is refused.
    if (!names.count(name)) return false;
    *mechanics |= names.at(name);
    if (bar == std::string::npos) return true;
    start = bar + 1;
  }
}

// A mask of size bytes with 1 at every index of the comma-separated list (empty: none).
bool MakeMask(const std::string& list, size_t size, std::vector<uint8_t>* mask) {
  // One byte per index, not one bit: the list "0,2" with size 3 gives 1, 0, 1. An index given
  // twice sets the same byte again.
  mask->assign(size, 0);
  size_t start = 0;
  while (start < list.size()) {
    const size_t comma = list.find(',', start);
    const std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    uint32_t index;
    // Size 0 is tested first because size - 1 would wrap to a huge limit and let an index past the
    // end of the mask.
    if (size == 0 || !ParseUnsigned(item, size - 1, &index)) return false;
    (*mask)[index] = 1;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return true;
}

// The block spans several statements: "jigsaw" opens it and writes its two leading words, each
// "jigsawparam" writes one record straight away, and Close compares their number with the layer
// block's. That layer block must therefore have been closed first, since its Close is what sets
// out->paramCount.
class RawJigsawGroup : public RawStatementGroup {
 public:
  bool Takes(const std::string& verb) const override { return verb == "jigsaw" || verb == "jigsawparam"; }

  bool Apply(const RawStatement& s, RawOutput* out, std::string* error) override {
    std::map<std::string, std::string> values;
    if (!ParseRawKeyValues(s.words, 1, &values, error)) return false;
    if (s.words[0] == "jigsaw") {
      // A second "jigsaw" ends the block before it, whose parameter count is checked before
      // anything of the new one is written.
      if (!Close(out, error)) return false;
      return Open(values, out, error);
    }
    if (!m_open) return RawFail(error, "jigsawparam outside a jigsaw block");
    // Each statement starts from the defaults; nothing carries over from the parameter before.
    JigsawParam p;
    for (const auto& kv : values) {
      if (!SetField(kv.first, kv.second, &p, error)) return false;
    }
    if (!Write(out, p, error)) return false;
    // Counted only once the record is written, so the tally matches the records in the output.
    ++m_params;
    return true;
  }

  // The open mark is cleared before the check, so a further call after a mismatch returns true and
  // does not report it again. The count compared is the one out holds at this moment, from the
  // layer block closed last.
  bool Close(RawOutput* out, std::string* error) override {
    if (!m_open) return true;
    m_open = false;
    if (m_params != out->paramCount)
      return RawFail(error, "the jigsaw block has " + std::to_string(m_params) + " parameters, its layer block " +
                                std::to_string(out->paramCount));
    return true;
  }

 private:
  // The two words are written and the block is marked open only after every field has parsed.
  bool Open(const std::map<std::string, std::string>& values, RawOutput* out, std::string* error) {
    uint32_t frame = 0, picture = 1;
    for (const auto& kv : values) {
      if (kv.first == "frame") {
        if (!ParseUnsigned(kv.second, 0xFFFFFFFFull, &frame)) return RawFail(error, "bad frame " + kv.second);
      } else if (kv.first == "picture") {
        if (!ParseUnsigned(kv.second, 0xFFFFFFFFull, &picture)) return RawFail(error, "bad picture " + kv.second);
      } else {
        return RawFail(error, "unknown jigsaw field " + kv.first);
      }
    }
    out->U32(frame);
    out->U32(picture);
    m_open = true;
    m_params = 0;
    return true;
  }

  // The tables sort the fields by their width in the file, and the table that holds a key sets its
  // limit. A field listed in a wider table than Write uses for it would lose its upper bits there.
  static bool SetField(const std::string& k, const std::string& v, JigsawParam* p, std::string* error) {
    const std::map<std::string, uint32_t*> bytes = {{"shuffle", &p->shuffle}, {"showpicture", &p->showPicture}};
    const std::map<std::string, uint32_t*> words = {
        {"clicksound", &p->clickSound}, {"solvedsound", &p->solvedSound}, {"hints", &p->hints}};
    const std::map<std::string, uint32_t*> dwords = {{"selection", &p->selection}, {"reserved", &p->reserved}};
    const std::map<std::string, int32_t*> ints = {{"nextparam", &p->nextParam}, {"nextlevel", &p->nextLevel}};
    const std::map<std::string, std::string*> masks = {{"skipcolumns", &p->skipColumns},
                                                       {"skiprows", &p->skipRows},
                                                       {"skipcellsa", &p->skipCellsA},
                                                       {"skipcellsb", &p->skipCellsB}};
    bool ok = true;
    if (bytes.count(k)) {
      ok = ParseUnsigned(v, 0xFF, bytes.at(k));
    } else if (words.count(k)) {
      ok = ParseUnsigned(v, 0xFFFF, words.at(k));
    } else if (dwords.count(k)) {
      ok = ParseUnsigned(v, 0xFFFFFFFFull, dwords.at(k));
    } else if (ints.count(k)) {
      ok = ParseSigned(v, INT32_MIN, INT32_MAX, ints.at(k));
    } else if (masks.count(k)) {
      *masks.at(k) = v;
    } else if (k == "size") {
      // "4,3" is 4 columns and 3 rows. A third number fails, because the rows text would then
      // still hold a comma.
      const size_t comma = v.find(',');
      ok = comma != std::string::npos && ParseUnsigned(v.substr(0, comma), 0xFF, &p->columns) &&
           ParseUnsigned(v.substr(comma + 1), 0xFF, &p->rows);
    } else if (k == "blank") {
      // The range of a signed 16-bit field, the width Write gives it.
      ok = ParseSigned(v, -32768, 32767, &p->blank);
    } else if (k == "mechanics") {
      ok = ParseMechanics(v, &p->mechanics);
    } else if (k == "picture" || k == "back") {
      if (v.size() >= kNameSize) return RawFail(error, k + " is longer than 259 bytes");
      (k == "picture" ? p->picture : p->back) = v;
    } else {
      return RawFail(error, "unknown jigsawparam field " + k);
    }
    return ok ? true : RawFail(error, "bad " + k + " " + v);
  }

  // The layout is fixed but for the masks, whose lengths follow from the grid: 3 by 3 gives 3 + 3
  // + 9 + 9 = 24 mask bytes besides the 550 others.
  static bool Write(RawOutput* out, const JigsawParam& p, std::string* error) {
    const size_t cells = size_t(p.columns) * p.rows;
    std::vector<uint8_t> masks[4];
    const std::string* lists[4] = {&p.skipColumns, &p.skipRows, &p.skipCellsA, &p.skipCellsB};
    const size_t sizes[4] = {p.columns, p.rows, cells, cells};
    // All four masks are made before the first byte goes out, so a bad index list leaves no
    // partial record.
    for (int i = 0; i < 4; ++i) {
      if (!MakeMask(*lists[i], sizes[i], &masks[i])) return RawFail(error, "bad mask index list " + *lists[i]);
    }
    out->U8(p.columns);
    out->U8(p.rows);
    for (const std::vector<uint8_t>& mask : masks) {
      for (uint8_t b : mask) out->U8(b);
    }
    // Masking keeps the low 16 bits, so the default -1 is stored as 0xFFFF.
    out->U16(uint32_t(p.blank) & 0xFFFF);
    out->U16(p.mechanics);
    out->U32(p.selection);
    out->U8(p.shuffle);
    out->Field(p.picture, kNameSize);
    out->Field(p.back, kNameSize);
    out->U8(p.showPicture);
    out->U32(uint32_t(p.nextParam));
    out->U32(uint32_t(p.nextLevel));
    out->U32(p.reserved);
    out->U16(p.clickSound);
    out->U16(p.solvedSound);
    out->U16(p.hints);
    return true;
  }

  bool m_open = false;
  // Records written since the block was opened; Open sets it back to 0.
  uint32_t m_params = 0;
};

}  // namespace

std::unique_ptr<RawStatementGroup> MakeRawJigsawGroup() { return std::unique_ptr<RawStatementGroup>(new RawJigsawGroup()); }
