// The countdown layer's own block, after its layer block: where its time text stands and how big.
#include <map>

#include "RawFields.h"
#include "RawWriter.h"

namespace {

// Keeps no state between statements: Apply writes its 16 bytes at once, so the inherited Close,
// which does nothing, is enough.
class RawTimerGroup : public RawStatementGroup {
 public:
  bool Takes(const std::string& verb) const override { return verb == "timer"; }

  bool Apply(const RawStatement& s, RawOutput* out, std::string* error) override {
    std::map<std::string, std::string> values;
    if (!ParseRawKeyValues(s.words, 1, &values, error)) return false;
    float text[2] = {0.0f, 0.0f};
    float spare = 0.0f;
    float size = 30.0f;
    // The whole statement is checked before the first byte goes out, so a bad field adds nothing
    // to the output. The keys may stand in any order because the writes below fix the file's
    // order: "timer size=20" gives the floats 0, 0, 0, 20.
    for (const auto& kv : values) {
      if (kv.first == "text") {
        if (!ParseRawFloats(kv.second, 2, text))
          return RawFail(error, "text needs two numbers: " + kv.second);
      } else if (kv.first == "spare") {
        if (!ParseRawFloat(kv.second, &spare)) return RawFail(error, "bad spare " + kv.second);
      } else if (kv.first == "size") {
        if (!ParseRawFloat(kv.second, &size)) return RawFail(error, "bad size " + kv.second);
      } else {
        return RawFail(error, "unknown timer field " + kv.first);
      }
    }
    out->F32(text[0]);
    out->F32(text[1]);
    out->F32(spare);
    out->F32(size);
    return true;
  }
};

}  // namespace

std::unique_ptr<RawStatementGroup> MakeRawTimerGroup() {
  return std::unique_ptr<RawStatementGroup>(new RawTimerGroup());
}
