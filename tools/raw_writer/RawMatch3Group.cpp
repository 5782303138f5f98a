// The match-three screen's own block of a level file, after the level-base block: the frame's
// texture group, the board layer, the score's place, then one record of 317 bytes per parameter.
#include <map>

#include "RawFields.h"
#include "RawWriter.h"

namespace {

// Parses match3 and match3param statements and writes their bytes as they come, keeping no
// records. Apply splits the fields first; a match3 statement then closes the former block and has
// Open write a header of two integers and two floats, while a match3param fills a fresh
// Match3Param through SetField and passes it to Write. What lasts between statements is whether a
// block is open and how many records it has. Close writes nothing and only compares that number
// with out->paramCount, which the layer block must have set by then.
constexpr size_t kNameSize = 260;
// Default of the three sound fields, and the largest value that fits their 16 bits.
constexpr uint32_t kNoSound = 0xFFFF;

// The initial values are written for any field a match3param leaves out. Byte and 16-bit fields
// are held in 32 bits here; SetField keeps them within their size in the file.
struct Match3Param {
  uint32_t atlasColumns = 4, atlasRows = 2;
  uint32_t columns = 8, rows = 8;
  uint32_t kindCount = 5, firstKind = 0;
  uint32_t flags = 0x04;  // swap
  uint32_t selection = 0xFFFFFF00;
  std::string texture;
  uint32_t drawBoard = 0, hintKind = 0;
  float hintDelay = 90.0f;
  uint32_t reserved1 = 0;
  int32_t nextParam = -1, nextLevel = -1;
  uint32_t reserved2 = 0;
  int32_t points = 10, goal = 300, page40 = 0;
  float popupSeconds = 1.0f;
  uint32_t moveSound = kNoSound, winSound = kNoSound, matchSound = kNoSound;
  uint32_t hints = 0;
};

// Narrows to 32 bits only after the limit check, so the limit must not exceed 0xFFFFFFFF. A
// failure leaves *out as it was, which ParseFlags relies on when it goes on to try names.
bool ParseUnsigned(const std::string& text, uint64_t limit, uint32_t* out) {
  uint64_t v;
  if (!ParseRawUnsigned(text, limit, &v)) return false;
  *out = uint32_t(v);
  return true;
}

// Takes the full signed 32-bit range, which lets the next fields be set back to -1 explicitly.
bool ParseSigned(const std::string& text, int32_t* out) {
  int64_t v;
  if (!ParseRawSigned(text, INT32_MIN, INT32_MAX, &v)) return false;
  *out = int32_t(v);
  return true;
}

// "<a>,<b>" of two bytes.
bool ParseBytePair(const std::string& text, uint32_t* a, uint32_t* b) {
  // Splits at the first comma: "8,6" gives a = 8 and b = 6. Text with no comma fails before either
  // value is touched.
  const size_t comma = text.find(',');
  return comma != std::string::npos && ParseUnsigned(text.substr(0, comma), 0xFF, a) &&
         ParseUnsigned(text.substr(comma + 1), 0xFF, b);
}

// Flag names joined with '|' (slide, onecell, swap), or a number.
bool ParseFlags(const std::string& text, uint32_t* flags) {
  // A number is tried first and may be anything up to 255, so bits that have no name can be set as
  // well.
  if (ParseUnsigned(text, 0xFF, flags)) return true;
  *flags = 0;
  size_t start = 0;
  // Takes one name per turn. For "slide|swap" the first turn finds the bar at 5 and sets 0x01,
  // start becomes 6, and the second turn finds no further bar, sets 0x04 and returns with 0x05. An
  // empty name, as in "slide|", matches nothing and fails.
  for (;;) {
    const size_t bar = text.find('|', start);
    const std::string name = text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    if (name == "slide") {
      *flags |= 0x01;
    } else if (name == "onecell") {
      *flags |= 0x02;
    } else if (name == "swap") {
      *flags |= 0x04;
    } else {
      return false;
    }
    if (bar == std::string::npos) return true;
    start = bar + 1;
  }
}

class RawMatch3Group : public RawStatementGroup {
 public:
  bool Takes(const std::string& verb) const override { return verb == "match3" || verb == "match3param"; }

  bool Apply(const RawStatement& s, RawOutput* out, std::string* error) override {
    // The fields are split before the verb is looked at, so a malformed match3 statement fails
    // before the former block is closed.
    std::map<std::string, std::string> values;
    if (!ParseRawKeyValues(s.words, 1, &values, error)) return false;
    if (s.words[0] == "match3") {
      // Open sets the record count back to zero, so the former block's count has to be checked
      // first.
      if (!Close(out, error)) return false;
      return Open(values, out, error);
    }
    if (!m_open) return RawFail(error, "match3param outside a match3 block");
    // Each statement starts from the defaults again; nothing carries over from the parameter
    // before.
    Match3Param p;
    for (const auto& kv : values) {
      if (!SetField(kv.first, kv.second, &p, error)) return false;
    }
    // Reached only when every field was good, so a refused statement adds no bytes and is not
    // counted.
    Write(out, p);
    ++m_params;
    return true;
  }

  // The records are already in the output at this point. A mismatch is reported as an error;
  // nothing is padded or removed.
  bool Close(RawOutput* out, std::string* error) override {
    if (!m_open) return true;
    m_open = false;
    if (m_params != out->paramCount)
      return RawFail(error, "the match3 block has " + std::to_string(m_params) + " parameters, its layer block " +
                                std::to_string(out->paramCount));
    return true;
  }

 private:
  // Reads all fields into locals before writing, so that a bad field leaves no partial header.
  // Fields left out become frame 0, board 1 and a score place of 0, 0.
  bool Open(const std::map<std::string, std::string>& values, RawOutput* out, std::string* error) {
    uint32_t frame = 0, board = 1;
    float score[2] = {0.0f, 0.0f};
    for (const auto& kv : values) {
      if (kv.first == "frame") {
        if (!ParseUnsigned(kv.second, 0xFFFFFFFFull, &frame)) return RawFail(error, "bad frame " + kv.second);
      } else if (kv.first == "board") {
        if (!ParseUnsigned(kv.second, 0xFFFFFFFFull, &board)) return RawFail(error, "bad board " + kv.second);
      } else if (kv.first == "score") {
        if (!ParseRawFloats(kv.second, 2, score)) return RawFail(error, "score needs two numbers: " + kv.second);
      } else {
        return RawFail(error, "unknown match3 field " + kv.first);
      }
    }
    out->U32(frame);
    out->U32(board);
    out->F32(score[0]);
    out->F32(score[1]);
    m_open = true;
    // Write calls are counted from here, and Close compares the count for this block alone.
    m_params = 0;
    return true;
  }

  // Finds the field's type by the table that holds its name, which also decides its range. The
  // tables store addresses inside *p and are therefore built anew on each call.
  static bool SetField(const std::string& k, const std::string& v, Match3Param* p, std::string* error) {
    const std::map<std::string, uint32_t*> bytes = {{"kinds", &p->kindCount},   {"first", &p->firstKind},
                                                    {"drawboard", &p->drawBoard}, {"hintkind", &p->hintKind}};
    // Besides the sounds this holds hints, which also takes 16 bits in the file.
    const std::map<std::string, uint32_t*> words = {{"movesound", &p->moveSound}, {"winsound", &p->winSound},
                                                    {"matchsound", &p->matchSound}, {"hints", &p->hints}};
    const std::map<std::string, uint32_t*> dwords = {
        {"selection", &p->selection}, {"reserved1", &p->reserved1}, {"reserved2", &p->reserved2}};
    const std::map<std::string, int32_t*> ints = {{"nextparam", &p->nextParam}, {"nextlevel", &p->nextLevel},
                                                  {"points", &p->points},       {"goal", &p->goal},
                                                  {"page40", &p->page40}};
    const std::map<std::string, float*> floats = {{"hintdelay", &p->hintDelay}, {"popup", &p->popupSeconds}};
    bool ok = true;
    if (bytes.count(k)) {
      ok = ParseUnsigned(v, 0xFF, bytes.at(k));
    } else if (words.count(k)) {
      ok = ParseUnsigned(v, 0xFFFF, words.at(k));
    } else if (dwords.count(k)) {
      ok = ParseUnsigned(v, 0xFFFFFFFFull, dwords.at(k));
    } else if (ints.count(k)) {
      ok = ParseSigned(v, ints.at(k));
    } else if (floats.count(k)) {
      ok = ParseRawFloat(v, floats.at(k));
    } else if (k == "atlas") {
      ok = ParseBytePair(v, &p->atlasColumns, &p->atlasRows);
    } else if (k == "size") {
      ok = ParseBytePair(v, &p->columns, &p->rows);
    } else if (k == "flags") {
      ok = ParseFlags(v, &p->flags);
    } else if (k == "texture") {
      // This branch gives its own message, while the other value errors leave ok false and share
      // the message at the end.
      if (v.size() >= kNameSize) return RawFail(error, "texture is longer than 259 bytes");
      p->texture = v;
    } else {
      return RawFail(error, "unknown match3param field " + k);
    }
    return ok ? true : RawFail(error, "bad " + k + " " + v);
  }

  // The order and widths make up the 317-byte record: 7 single bytes, 4 for the selection, 260 for
  // the texture, 2 bytes, then 9 four-byte values (36) and 4 two-byte ones (8). Adding or widening
  // a field changes the record size.
  static void Write(RawOutput* out, const Match3Param& p) {
    out->U8(p.atlasColumns);
    out->U8(p.atlasRows);
    out->U8(p.columns);
    out->U8(p.rows);
    out->U8(p.kindCount);
    out->U8(p.firstKind);
    out->U8(p.flags);
    out->U32(p.selection);
    out->Field(p.texture, kNameSize);
    out->U8(p.drawBoard);
    out->U8(p.hintKind);
    out->F32(p.hintDelay);
    out->U32(p.reserved1);
    // The signed values keep their bits, so the default -1 is written as 0xFFFFFFFF.
    out->U32(uint32_t(p.nextParam));
    out->U32(uint32_t(p.nextLevel));
    out->U32(p.reserved2);
    out->U32(uint32_t(p.points));
    out->U32(uint32_t(p.goal));
    out->U32(uint32_t(p.page40));
    out->F32(p.popupSeconds);
    out->U16(p.moveSound);
    out->U16(p.winSound);
    out->U16(p.matchSound);
    out->U16(p.hints);
  }

  bool m_open = false;
  uint32_t m_params = 0;
};

}  // namespace

std::unique_ptr<RawStatementGroup> MakeRawMatch3Group() { return std::unique_ptr<RawStatementGroup>(new RawMatch3Group()); }
