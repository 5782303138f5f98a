// The raw-file header statement.
#include <map>

#include "RawFields.h"
#include "RawWriter.h"

namespace {

constexpr uint32_t kDefaultVersion = 0x143;
constexpr const char* kDefaultId = "Murloft";
constexpr size_t kIdCapacity = 260;  // the id with its zero byte

class RawHeaderGroup : public RawStatementGroup {
 public:
  bool Takes(const std::string& verb) const override { return verb == "header"; }
  // Writes the version in two bytes, the id's length in four, then the id. With no fields given
  // that is 2 + 4 + 8 = 14 bytes, as "Murloft" counts 8 with its zero byte.
  bool Apply(const RawStatement& s, RawOutput* out, std::string* error) override {
    std::map<std::string, std::string> values;
    if (!ParseRawKeyValues(s.words, 1, &values, error)) return false;
    uint64_t version = kDefaultVersion;
    std::string id = kDefaultId;
    // All fields are checked before the first write, so a refused header adds nothing to the
    // output.
    for (const auto& kv : values) {
      if (kv.first == "version") {
        if (!ParseRawUnsigned(kv.second, 0xFFFF, &version)) return RawFail(error, "bad version " + kv.second);
      } else if (kv.first == "id") {
        id = kv.second;
        if (id.size() + 1 > kIdCapacity) return RawFail(error, "the id is longer than 259 bytes");
      } else {
        return RawFail(error, "unknown header field " + kv.first);
      }
    }
    out->U16(uint32_t(version));
    // The stored length includes the zero byte and must equal the size passed to Field below.
    out->U32(uint32_t(id.size() + 1));
    out->Field(id, id.size() + 1);
    return true;
  }

};

}  // namespace

std::unique_ptr<RawStatementGroup> MakeRawHeaderGroup() { return std::unique_ptr<RawStatementGroup>(new RawHeaderGroup()); }
