// Typed fields written where they stand: integers, floats, 260-byte names, action lists, raw bytes.
#include <map>

#include "RawFields.h"
#include "RawWriter.h"

namespace {

// A name may fill at most 259 of these bytes, so at least one is left after the text.
constexpr size_t kNameSize = 260;
// The element count is written as one byte, and 255 is the largest it can hold.
constexpr size_t kMaxActions = 255;

struct IntegerKind {
  int bytes;
  bool isSigned;
};

// Takes and Apply share this table, so an integer verb that is accepted always has its width and
// sign here. The range arithmetic in Apply suits widths up to 4 bytes; a width of 8 would shift by
// all 64 bits.
const std::map<std::string, IntegerKind>& IntegerKinds() {
  static const std::map<std::string, IntegerKind> kinds = {
      {"u8", {1, false}}, {"u16", {2, false}}, {"u32", {4, false}},
      {"s8", {1, true}},  {"s16", {2, true}},  {"s32", {4, true}},
  };
  return kinds;
}

// Low byte first: 0x1234 in two bytes goes out as 34 12. Bits above the width are dropped, so
// callers check the range beforehand.
void WriteWidth(RawOutput* out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out->U8(uint32_t(value >> (8 * i)) & 0xFF);
}

class RawFieldGroup : public RawStatementGroup {
 public:
  // Apply treats a verb that none of its branches handles as hex, so a verb added here needs its
  // own branch there.
  bool Takes(const std::string& verb) const override {
    return IntegerKinds().count(verb) || verb == "f32" || verb == "name" || verb == "actions" || verb == "hex";
  }

  // Values are written as they are parsed, so a bad word ends the statement with the words before
  // it already in the output.
  bool Apply(const RawStatement& s, RawOutput* out, std::string* error) override {
    const std::vector<std::string>& w = s.words;
    const std::string& verb = w[0];
    auto integer = IntegerKinds().find(verb);
    if (integer != IntegerKinds().end()) {
      const IntegerKind k = integer->second;
      if (w.size() < 2) return RawFail(error, verb + " needs a value");
      for (size_t i = 1; i < w.size(); ++i) {
        uint64_t bits;
        if (k.isSigned) {
          // For s8 half is 1 << 7 = 128, which gives the range -128 to 127.
          int64_t half = int64_t(1) << (8 * k.bytes - 1);
          int64_t v;
          if (!ParseRawSigned(w[i], -half, half - 1, &v)) return RawFail(error, "bad " + verb + " value " + w[i]);
          // The conversion keeps the two's complement bits, so -2 as s16 leaves WriteWidth as FE
          // FF.
          bits = uint64_t(v);
        } else {
          uint64_t limit = k.bytes == 4 ? 0xFFFFFFFFull : (uint64_t(1) << (8 * k.bytes)) - 1;
          if (!ParseRawUnsigned(w[i], limit, &bits)) return RawFail(error, "bad " + verb + " value " + w[i]);
        }
        WriteWidth(out, bits, k.bytes);
      }
      return true;
    }
    if (verb == "f32") {
      if (w.size() < 2) return RawFail(error, "f32 needs a value");
      for (size_t i = 1; i < w.size(); ++i) {
        float v;
        if (!ParseRawFloat(w[i], &v)) return RawFail(error, "bad f32 value " + w[i]);
        out->F32(v);
      }
      return true;
    }
    if (verb == "name") {
      if (w.size() != 2) return RawFail(error, "name takes one text (in quotes when it holds blanks)");
      if (w[1].size() >= kNameSize) return RawFail(error, "the name is longer than 259 bytes");
      out->Field(w[1], kNameSize);
      return true;
    }
    if (verb == "actions") {
      uint64_t width;
      // The limit of 4 still lets 0 and 3 through, hence the separate test of the three widths.
      if (w.size() < 2 || !ParseRawUnsigned(w[1], 4, &width) || (width != 1 && width != 2 && width != 4))
        return RawFail(error, "actions needs an element width of 1, 2 or 4");
      // The verb and the width are not elements. "actions 2 5 300" has a count of 2 and gives the
      // bytes 02 05 00 2C 01; with no elements only a zero count is written.
      size_t count = w.size() - 2;
      if (count > kMaxActions) return RawFail(error, "an action list holds at most 255 elements");
      out->U8(uint32_t(count));
      uint64_t limit = width == 4 ? 0xFFFFFFFFull : (uint64_t(1) << (8 * width)) - 1;
      for (size_t i = 2; i < w.size(); ++i) {
        uint64_t v;
        if (!ParseRawUnsigned(w[i], limit, &v)) return RawFail(error, "bad action element " + w[i]);
        WriteWidth(out, v, int(width));
      }
      return true;
    }
    // hex
    if (w.size() < 2) return RawFail(error, "hex needs bytes");
    for (size_t i = 1; i < w.size(); ++i) {
      uint64_t v;
      // The prefix makes the parser read base 16, so "10" is the byte 16 and not ten. Exactly two
      // digits are asked for, which keeps one word to one byte.
      if (w[i].size() != 2 || !ParseRawUnsigned("0x" + w[i], 0xFF, &v)) return RawFail(error, "bad byte " + w[i]);
      out->U8(uint32_t(v));
    }
    return true;
  }

};

}  // namespace

std::unique_ptr<RawStatementGroup> MakeRawFieldGroup() { return std::unique_ptr<RawStatementGroup>(new RawFieldGroup()); }
