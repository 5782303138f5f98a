// The menu scenes' own block, after their layer block: the zoomed layer records, then the fixed
// layer records drawn after them.
#include <map>

#include "RawFields.h"
#include "RawWriter.h"

namespace {

// Collects menulayer and menufixed statements and writes both lists when the block is closed, each
// with its count in front. The delay is needed because the counts come before the records and are
// known only at the end. A menu statement closes the former block through Open and may set either
// count itself. Every fixed record takes 56 bytes, of which only the layer number in the first
// four is ever filled.
constexpr size_t kFixedRecordSize = 56;

// Becomes a record of 20 bytes: the layer (4), two single bytes, two zero bytes and three floats
// (12).
struct MenuLayer {
  uint32_t layer = 0;
  uint32_t endOnly = 0;
  uint32_t mainPage = 0;
  float depth = 0.0f;
  float parallax[2] = {0.0f, 0.0f};
};

// The limit must fit in 32 bits, since the value is narrowed once it has passed; *value is
// untouched on failure.
bool ParseField(const std::string& text, uint64_t limit, uint32_t* value) {
  uint64_t v;
  if (!ParseRawUnsigned(text, limit, &v)) return false;
  *value = uint32_t(v);
  return true;
}

class RawMenuGroup : public RawStatementGroup {
 public:
  bool Takes(const std::string& verb) const override {
    return verb == "menu" || verb == "menulayer" || verb == "menufixed";
  }

  // The fields are split before the verb is chosen, so a malformed menu statement leaves the block
  // before it open and unwritten.
  bool Apply(const RawStatement& s, RawOutput* out, std::string* error) override {
    std::map<std::string, std::string> values;
    if (!ParseRawKeyValues(s.words, 1, &values, error)) return false;
    const std::string& verb = s.words[0];
    if (verb == "menu") return Open(values, out, error);
    if (!m_open) return RawFail(error, verb + " outside a menu block");
    if (verb == "menufixed") {
      // Without a layer field the record gets its own position in the list: the third menufixed
      // refers to layer 2.
      uint32_t layer = uint32_t(m_fixed.size());
      for (const auto& kv : values) {
        if (kv.first != "layer") return RawFail(error, "unknown menufixed field " + kv.first);
        if (!ParseField(kv.second, 0xFFFFFFFFull, &layer)) return RawFail(error, "bad layer " + kv.second);
      }
      m_fixed.push_back(layer);
      return true;
    }
    // The fixed records follow all the zoomed ones in the file, and the statements have to keep
    // that order.
    if (!m_fixed.empty()) return RawFail(error, "menulayer after a menufixed");
    MenuLayer record;
    // The default is again the record's position, counted among the menulayer statements only.
    record.layer = uint32_t(m_layers.size());
    for (const auto& kv : values) {
      const std::string& k = kv.first;
      const std::string& v = kv.second;
      bool good = true;
      if (k == "layer") {
        good = ParseField(v, 0xFFFFFFFFull, &record.layer);
      } else if (k == "endonly") {
        good = ParseField(v, 0xFF, &record.endOnly);
      } else if (k == "main") {
        good = ParseField(v, 0xFF, &record.mainPage);
      } else if (k == "depth") {
        good = ParseRawFloat(v, &record.depth);
      } else if (k == "parallax") {
        good = ParseRawFloats(v, 2, record.parallax);
      } else {
        return RawFail(error, "unknown menulayer field " + k);
      }
      if (!good) return RawFail(error, "bad " + k + " " + v);
    }
    m_layers.push_back(record);
    return true;
  }

  // Does nothing without an open block. There is no comparison with the layer block here, so it
  // cannot fail.
  bool Close(RawOutput* out, std::string*) override {
    if (!m_open) return true;
    // A count= value replaces the number written, yet the records that follow are still those
    // collected.
    out->U32(m_layerCount >= 0 ? uint32_t(m_layerCount) : uint32_t(m_layers.size()));
    for (const MenuLayer& l : m_layers) {
      out->U32(l.layer);
      out->U8(l.endOnly);
      out->U8(l.mainPage);
      // Two zero bytes after the two single ones, so that the depth starts at offset 8 of the
      // record.
      out->U16(0);
      out->F32(l.depth);
      out->F32(l.parallax[0]);
      out->F32(l.parallax[1]);
    }
    out->U32(m_fixedCount >= 0 ? uint32_t(m_fixedCount) : uint32_t(m_fixed.size()));
    for (uint32_t layer : m_fixed) {
      out->U32(layer);
      // Starts at 4 because the layer number has filled the first four bytes; 52 zero bytes
      // complete the record.
      for (size_t i = 4; i < kFixedRecordSize; ++i) out->U8(0);
    }
    // Both lists must be empty for the next block: the default layer numbers come from their
    // sizes, and a leftover fixed record would make every menulayer fail.
    m_layers.clear();
    m_fixed.clear();
    m_open = false;
    return true;
  }

 private:
  bool Open(const std::map<std::string, std::string>& values, RawOutput* out, std::string* error) {
    // Must precede the resets below, because Close still reads the former block's counts and
    // lists.
    if (!Close(out, error)) return false;
    m_open = true;
    m_layerCount = -1;
    m_fixedCount = -1;
    for (const auto& kv : values) {
      uint32_t count;
      if (kv.first != "count" && kv.first != "fixedcount") return RawFail(error, "unknown menu field " + kv.first);
      if (!ParseField(kv.second, 0xFFFFFFFFull, &count)) return RawFail(error, "bad " + kv.first + " " + kv.second);
      (kv.first == "count" ? m_layerCount : m_fixedCount) = count;
    }
    return true;
  }

  bool m_open = false;
  // Both counts are 64 bits wide so that -1, meaning not given, cannot be confused with a stated
  // 0xFFFFFFFF.
  int64_t m_layerCount = -1;
  int64_t m_fixedCount = -1;
  std::vector<MenuLayer> m_layers;
  std::vector<uint32_t> m_fixed;
};

}  // namespace

std::unique_ptr<RawStatementGroup> MakeRawMenuGroup() { return std::unique_ptr<RawStatementGroup>(new RawMenuGroup()); }
