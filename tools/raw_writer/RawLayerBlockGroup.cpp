// The layer block: the header byte and reference size, the parameter and layer counts, the layer
// records, the per-parameter tables and the layer words.
#include <cstring>
#include <map>

#include "RawFields.h"
#include "RawWriter.h"

namespace {

constexpr float kDefaultWidth = 1024.0f;
constexpr float kDefaultHeight = 768.0f;

// ParseKind looks here first and then tries a number, so a kind without a tag can still be written
// by its value.
const std::map<std::string, uint32_t>& KindTags() {
  static const std::map<std::string, uint32_t> tags = {
      {"XO", 0}, {"MU", 1}, {"CO", 2},  {"BO", 3},  {"BT", 4},  {"FX", 5},  {"AO", 6},
      {"QZ", 7}, {"GO", 8}, {"IT", 9}, {"SO", 10}, {"BG", 11}, {"FG", 12}, {"IO", 13},
  };
  return tags;
}

// Each name is one bit, and ParseFlags joins them: "visible|active" is 0x03.
const std::map<std::string, uint32_t>& FlagNames() {
  static const std::map<std::string, uint32_t> names = {
      {"visible", 0x01}, {"active", 0x02},   {"armed", 0x04},     {"fadein", 0x08},
      {"fadeout", 0x10}, {"negative", 0x20}, {"interface", 0x40},
  };
  return names;
}

// Close writes a layer in two places: a record of 71 bytes among the layers, and its word in a
// list after all the parameter tables. Narrow fields are held in 32 bits, and AddLayer checks them
// against the width Close uses.
struct Layer {
  uint32_t header = 0, kind = 0, flags = 0, id = 0;
  float draw[3] = {0, 0, 0};
  float pick[3] = {0, 0, 0};
  uint32_t block = 0;
  // The raw 32 bits, set either as a number by depthword or from a float by depth.
  uint32_t depthWord = 0;
  uint32_t tooltip = 0;
  float parallax[2] = {0, 0};
  uint32_t block2 = 0, extra = 0, mask = 0;
  float box[4] = {0, 0, 0, 0};
  uint32_t word = 0;
};

// Written as the flag byte, a 16-bit value count and the values in 32 bits each, so "entry 1 7 9"
// takes 1 + 2 + 8 = 11 bytes.
struct Entry {
  uint32_t flag;
  std::vector<uint32_t> values;
};

// Takes three forms: not written at all, a lone zero present word, or a nonzero present word
// followed by one entry per layer.
struct Param {
  bool written = true;  // false: the kind keeps no record, nothing is written
  uint32_t present = 0;
  std::vector<Entry> entries;
  int line = 0;
};

// Collects a whole block and writes it in Close, because the counts lead the output and the layer
// words trail it. Statements come in the order layers, layer, param with its entries, end. Close
// leaves both counts in the output object, where the jigsaw block reads its own.
class RawLayerBlockGroup : public RawStatementGroup {
 public:
  bool Takes(const std::string& verb) const override {
    return verb == "layers" || verb == "layer" || verb == "param" || verb == "entry" || verb == "end";
  }

  bool Apply(const RawStatement& s, RawOutput* out, std::string* error) override {
    const std::string& verb = s.words[0];
    if (verb == "layers") {
      // A new block closes the one before it, so a missing "end" does not lose that block.
      if (open_ && !Close(out, error)) return false;
      return Open(s, error);
    }
    if (!open_) return RawFail(error, verb + " outside a layers block");
    if (verb == "end") {
      if (s.words.size() != 1) return RawFail(error, "end takes nothing");
      return Close(out, error);
    }
    if (verb == "layer") {
      // Entries are checked against the number of layers, so the layers may not change once a
      // parameter exists.
      if (!params_.empty()) return RawFail(error, "layers come before the parameters");
      return AddLayer(s, error);
    }
    if (verb == "param") {
      // The previous parameter is complete once the next begins; the last one is checked by Close.
      if (!CheckEntries(error)) return false;
      return AddParam(s, error);
    }
    return AddEntry(s, error);
  }

  // The entry check comes before the first write, so a block with missing entries adds nothing to
  // the output. The open mark is cleared earlier still, and a second call then does nothing.
  bool Close(RawOutput* out, std::string* error) override {
    if (!open_) return true;
    open_ = false;
    if (!CheckEntries(error)) return false;
    // A count given on the layers line replaces the counted one without changing the records:
    // params=5 with two param statements writes 5 and then two parameters.
    uint32_t paramCount = paramCountGiven_ ? paramCount_ : uint32_t(params_.size());
    uint32_t layerCount = layerCountGiven_ ? layerCount_ : uint32_t(layers_.size());
    out->U8(header_);
    out->F32(width_);
    out->F32(height_);
    out->U32(paramCount);
    out->U32(layerCount);
    // The order and the widths here are the file's layout; moving a line shifts every field after
    // it.
    for (const Layer& l : layers_) {
      out->U8(l.header);
      out->U32(l.kind);
      out->U32(l.flags);
      out->U32(l.id);
      for (float v : l.draw) out->F32(v);
      for (float v : l.pick) out->F32(v);
      out->U8(l.block);
      out->U32(l.depthWord);
      out->U16(l.tooltip);
      for (float v : l.parallax) out->F32(v);
      out->U8(l.block2);
      out->U8(l.extra);
      out->U8(l.mask);
      for (float v : l.box) out->F32(v);
    }
    for (const Param& p : params_) {
      // A parameter set to none puts no bytes here but still counts in params_.size().
      if (!p.written) continue;
      out->U32(p.present);
      for (const Entry& e : p.entries) {
        out->U8(e.flag);
        out->U16(uint32_t(e.values.size()));
        for (uint32_t v : e.values) out->U32(v);
      }
    }
    // These words follow all the tables, not the layer they belong to, in the same order as the
    // records.
    for (const Layer& l : layers_) out->U16(l.word);
    // The counts as written, given ones included. RawJigsawGroup::Close compares its parameters
    // with paramCount.
    out->layerCount = layerCount;
    out->paramCount = paramCount;
    return true;
  }

 private:

  // One object serves block after block, so all that an earlier block set goes back to its default
  // first. The open mark comes last: when a field is refused, the block stays closed.
  bool Open(const RawStatement& s, std::string* error) {
    std::map<std::string, std::string> values;
    if (!ParseRawKeyValues(s.words, 1, &values, error)) return false;
    header_ = 1;
    width_ = kDefaultWidth;
    height_ = kDefaultHeight;
    paramCountGiven_ = layerCountGiven_ = false;
    layers_.clear();
    params_.clear();
    for (const auto& kv : values) {
      uint64_t n;
      if (kv.first == "header") {
        if (!ParseRawUnsigned(kv.second, 0xFF, &n)) return RawFail(error, "bad header byte " + kv.second);
        header_ = uint32_t(n);
      } else if (kv.first == "width") {
        if (!ParseRawFloat(kv.second, &width_)) return RawFail(error, "bad width " + kv.second);
      } else if (kv.first == "height") {
        if (!ParseRawFloat(kv.second, &height_)) return RawFail(error, "bad height " + kv.second);
      } else if (kv.first == "params" || kv.first == "count") {
        if (!ParseRawUnsigned(kv.second, 0xFFFFFFFF, &n)) return RawFail(error, "bad " + kv.first + " " + kv.second);
        if (kv.first == "params") {
          paramCount_ = uint32_t(n);
          paramCountGiven_ = true;
        } else {
          layerCount_ = uint32_t(n);
          layerCountGiven_ = true;
        }
      } else {
        return RawFail(error, "unknown layers field " + kv.first);
      }
    }
    open_ = true;
    return true;
  }

  // A tag or a plain number; anything else is refused and leaves *kind as it was.
  static bool ParseKind(const std::string& text, uint32_t* kind) {
    auto tag = KindTags().find(text);
    if (tag != KindTags().end()) {
      *kind = tag->second;
      return true;
    }
    uint64_t n;
    if (!ParseRawUnsigned(text, 0xFFFFFFFF, &n)) return false;
    *kind = uint32_t(n);
    return true;
  }

  // A number or names joined with '|': "0x41" and "visible|interface" give the same value. The
  // result is stored only when every name is known.
  static bool ParseFlags(const std::string& text, uint32_t* flags) {
    uint64_t n;
    if (ParseRawUnsigned(text, 0xFFFFFFFF, &n)) {
      *flags = uint32_t(n);
      return true;
    }
    uint32_t all = 0;
    size_t start = 0;
    // The test includes the end of the text, so "visible|" looks up an empty name after the bar
    // and is refused, as is an empty text.
    while (start <= text.size()) {
      size_t bar = text.find('|', start);
      std::string name = text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
      auto found = FlagNames().find(name);
      if (found == FlagNames().end()) return false;
      all |= found->second;
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
    *flags = all;
    return true;
  }

  bool AddLayer(const RawStatement& s, std::string* error) {
    std::map<std::string, std::string> values;
    if (!ParseRawKeyValues(s.words, 1, &values, error)) return false;
    Layer l;
    // The map rules out a key given twice but not both names of this one field, where one would
    // silently replace the other.
    bool depthGiven = false;
    for (const auto& kv : values) {
      const std::string& k = kv.first;
      const std::string& v = kv.second;
      uint64_t n;
      // Despite its name it serves any unsigned width; the limit passed in sets the range. It
      // works on the current key and value, and on failure fills in the error and returns false.
      auto byteField = [&](uint32_t* field, uint64_t limit) {
        if (!ParseRawUnsigned(v, limit, &n)) return RawFail(error, "bad " + k + " " + v);
        *field = uint32_t(n);
        return true;
      };
      bool ok;
      if (k == "header") {
        ok = byteField(&l.header, 0xFF);
      } else if (k == "kind") {
        // When the parser fails, RawFail sets the message and its false becomes the result; the
        // other fields with their own parsers use the same pattern.
        ok = ParseKind(v, &l.kind) || RawFail(error, "bad kind " + v);
      } else if (k == "flags") {
        ok = ParseFlags(v, &l.flags) || RawFail(error, "bad flags " + v);
      } else if (k == "id") {
        ok = byteField(&l.id, 0xFFFFFFFF);
      } else if (k == "draw") {
        ok = ParseRawFloats(v, 3, l.draw) || RawFail(error, "draw takes x,y,z");
      } else if (k == "pick") {
        ok = ParseRawFloats(v, 3, l.pick) || RawFail(error, "pick takes x,y,z");
      } else if (k == "block") {
        ok = byteField(&l.block, 0xFF);
      } else if (k == "depth" || k == "depthword") {
        if (depthGiven) return RawFail(error, "depth and depthword are the same field");
        depthGiven = true;
        if (k == "depthword") {
          ok = byteField(&l.depthWord, 0xFFFFFFFF);
        } else {
          float f;
          ok = ParseRawFloat(v, &f) || RawFail(error, "bad depth " + v);
          // Copies the float's bits without converting the number: depth=1 stores 0x3F800000, the
          // same as depthword=0x3F800000.
          if (ok) std::memcpy(&l.depthWord, &f, 4);
        }
      } else if (k == "tooltip") {
        ok = byteField(&l.tooltip, 0xFFFF);
      } else if (k == "parallax") {
        ok = ParseRawFloats(v, 2, l.parallax) || RawFail(error, "parallax takes x,y");
      } else if (k == "block2") {
        ok = byteField(&l.block2, 0xFF);
      } else if (k == "extra") {
        ok = byteField(&l.extra, 0xFF);
      } else if (k == "mask") {
        ok = byteField(&l.mask, 0xFF);
      } else if (k == "box") {
        ok = ParseRawFloats(v, 4, l.box) || RawFail(error, "box takes left,top,right,bottom");
      } else if (k == "word") {
        ok = byteField(&l.word, 0xFFFF);
      } else {
        ok = RawFail(error, "unknown layer field " + k);
      }
      if (!ok) return false;
    }
    // The layer joins the block only after all its fields have parsed; the order of these calls is
    // the layer order in the file.
    layers_.push_back(l);
    return true;
  }

  bool AddParam(const RawStatement& s, std::string* error) {
    Param p;
    // Kept for CheckEntries, which finds missing entries only at a later statement and has to name
    // this one.
    p.line = s.line;
    const std::vector<std::string>& w = s.words;
    if (w.size() == 2 && w[1] == "table") {
      p.present = 1;
    } else if (w.size() == 2 && w[1] == "none") {
      p.written = false;
    } else if (w.size() == 2 && w[1].compare(0, 8, "present=") == 0) {
      // 8 is the length of "present=", here and in the substr below. present=0 gives the same as a
      // bare "param": a zero word and no entries.
      uint64_t n;
      if (!ParseRawUnsigned(w[1].substr(8), 0xFFFFFFFF, &n)) return RawFail(error, "bad present word " + w[1]);
      p.present = uint32_t(n);
    } else if (w.size() != 1) {
      return RawFail(error, "param takes table, none or present=<n>");
    }
    params_.push_back(p);
    return true;
  }

  bool AddEntry(const RawStatement& s, std::string* error) {
    // Testing for an empty list first keeps back() from being called on it. Entries belong to the
    // parameter added last.
    if (params_.empty() || params_.back().present == 0 || !params_.back().written)
      return RawFail(error, "entry outside a parameter with a table");
    Param& p = params_.back();
    // Refuses the surplus entry at its own statement; too few can be seen only later, by
    // CheckEntries.
    if (p.entries.size() >= layers_.size()) return RawFail(error, "more entries than layers");
    const std::vector<std::string>& w = s.words;
    if (w.size() < 2) return RawFail(error, "entry needs a flag");
    uint64_t n;
    if (!ParseRawUnsigned(w[1], 0xFF, &n)) return RawFail(error, "bad entry flag " + w[1]);
    Entry e{uint32_t(n), {}};
    // Close writes the number of values in 16 bits.
    if (w.size() - 2 > 0xFFFF) return RawFail(error, "an entry holds at most 65535 values");
    for (size_t i = 2; i < w.size(); ++i) {
      if (!ParseRawUnsigned(w[i], 0xFFFFFFFF, &n)) return RawFail(error, "bad entry value " + w[i]);
      e.values.push_back(uint32_t(n));
    }
    p.entries.push_back(e);
    return true;
  }

  // The parameter before has one entry per layer when it has a table.
  bool CheckEntries(std::string* error) {
    // Looking at the last parameter is enough, because each earlier one was checked when its
    // successor arrived. Without layers, a table with no entries passes.
    if (params_.empty()) return true;
    const Param& p = params_.back();
    if (!p.written || p.present == 0 || p.entries.size() == layers_.size()) return true;
    return RawFail(error, "the parameter of line " + std::to_string(p.line) + " has " + std::to_string(p.entries.size()) +
                           " entries for " + std::to_string(layers_.size()) + " layers");
  }

  bool open_ = false;
  uint32_t header_ = 1;
  float width_ = kDefaultWidth;
  float height_ = kDefaultHeight;
  // A separate mark is needed because 0 is a valid given count and cannot stand for "not given".
  bool paramCountGiven_ = false;
  bool layerCountGiven_ = false;
  uint32_t paramCount_ = 0;
  uint32_t layerCount_ = 0;
  // Filled by the layer statements and kept until the next Open clears it, as is params_.
  std::vector<Layer> layers_;
  std::vector<Param> params_;
};

}  // namespace

std::unique_ptr<RawStatementGroup> MakeRawLayerBlockGroup() {
  return std::unique_ptr<RawStatementGroup>(new RawLayerBlockGroup());
}
