// The labels layer's own block, after its layer block: the label count and the labels.
#include <map>

#include "RawFields.h"
#include "RawWriter.h"

namespace {

// One record is 23 bytes in the file: Close writes layer and group in four bytes, bottom in one,
// slide in two and the position as three floats.
struct Label {
  uint32_t layer = 0;
  uint32_t bottom = 0;
  uint32_t slide = 0;
  float at[3] = {0, 0, 0};
  uint32_t group = 0;
};

// The count stands before the labels in the output but is known only when the block ends, so
// labels are collected here and nothing is written before Close.
class RawLabelsGroup : public RawStatementGroup {
 public:
  bool Takes(const std::string& verb) const override { return verb == "labels" || verb == "label"; }

  bool Apply(const RawStatement& s, RawOutput* out, std::string* error) override {
    std::map<std::string, std::string> values;
    if (!ParseRawKeyValues(s.words, 1, &values, error)) return false;
    if (s.words[0] == "labels") {
      // Writes out the labels of a block still open, so that they come before this one's and do
      // not mix with them.
      if (!Close(out, error)) return false;
      m_open = true;
      // No count given; Close then uses the number of labels.
      m_count = -1;
      for (const auto& kv : values) {
        uint64_t count;
        if (kv.first != "count") return RawFail(error, "unknown labels field " + kv.first);
        if (!ParseRawUnsigned(kv.second, 0xFFFFFFFFull, &count))
          return RawFail(error, "bad count " + kv.second);
        m_count = int64_t(count);
      }
      return true;
    }
    if (!m_open) return RawFail(error, "label outside a labels block");
    Label label;
    for (const auto& kv : values) {
      const std::string& k = kv.first;
      const std::string& v = kv.second;
      uint64_t n = 0;
      if (k == "layer") {
        if (!ParseRawUnsigned(v, 0xFFFFFFFFull, &n)) return RawFail(error, "bad layer " + v);
        label.layer = uint32_t(n);
      } else if (k == "bottom") {
        if (!ParseRawUnsigned(v, 0xFF, &n)) return RawFail(error, "bad bottom " + v);
        label.bottom = uint32_t(n);
      } else if (k == "slide") {
        if (!ParseRawUnsigned(v, 0xFFFF, &n)) return RawFail(error, "bad slide " + v);
        label.slide = uint32_t(n);
      } else if (k == "at") {
        if (!ParseRawFloats(v, 3, label.at)) return RawFail(error, "at needs three numbers: " + v);
      } else if (k == "group") {
        if (!ParseRawUnsigned(v, 0xFFFFFFFFull, &n)) return RawFail(error, "bad group " + v);
        label.group = uint32_t(n);
      } else {
        return RawFail(error, "unknown label field " + k);
      }
    }
    // Reached only when every field has parsed, so a refused label is not kept.
    m_labels.push_back(label);
    return true;
  }

  bool Close(RawOutput* out, std::string*) override {
    if (!m_open) return true;
    // A given count is written as it stands, even when it differs from the labels: count=5 with
    // two labels writes 5 and then two records.
    out->U32(m_count >= 0 ? uint32_t(m_count) : uint32_t(m_labels.size()));
    for (const Label& l : m_labels) {
      out->U32(l.layer);
      out->U8(l.bottom);
      out->U16(l.slide);
      for (float f : l.at) out->F32(f);
      out->U32(l.group);
    }
    // The same object serves the next block, which must start with no labels.
    m_labels.clear();
    m_open = false;
    return true;
  }

 private:
  bool m_open = false;
  // 64 bits wide so that -1 stays apart from every 32-bit count, 0xFFFFFFFF included.
  int64_t m_count = -1;
  std::vector<Label> m_labels;
};

}  // namespace

std::unique_ptr<RawStatementGroup> MakeRawLabelsGroup() {
  return std::unique_ptr<RawStatementGroup>(new RawLabelsGroup());
}
