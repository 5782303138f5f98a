// The level-base block of a level file, after its layer block: the first parameter, the links from
// arrow layers to other levels, and each parameter's camera rules, texts, music, scripted action
// lists, ambient channels, link sounds and ghost byte.
#include <map>

#include "RawFields.h"
#include "RawWriter.h"

namespace {

// Turns the statements level, link and levelparam into the binary level-base block. Links and
// parameters are only collected as their statements come in; Close writes them, either when the
// next level statement arrives or when it is called from outside. The delay lets Close compare the
// number of parameters with out->paramCount and each sound list with the final number of links.
// The expected order is level, then its links, then its parameters. The field tables in AddParam
// say what may be set, while WriteParam alone fixes the byte layout.
constexpr size_t kNameSize = 260;
// WriteList stores the element count in a single byte, so 255 is the largest count it can hold.
constexpr size_t kMaxActions = 255;
// Default of the sound fields. It is also the largest value the parser takes for a sound, so a
// statement can write 65535 to ask for it outright.
constexpr uint32_t kNoSound = 0xFFFF;

using TextItem = RawTextItem;

// A parameter holds two of these. One that no statement sets is still written, with zero ticks and
// kNoSound.
struct Ambient {
  float minTicks = 0.0f;
  float maxTicks = 0.0f;
  uint32_t sound = kNoSound;
  uint32_t once = 0;
};

// The width is the number of bytes each element takes in the file. It sets both the limit used
// when parsing and the number of bytes WriteList puts out.
struct ActionList {
  int width;
  std::vector<uint32_t> elements;
};

// The lists of a parameter: the start set, then the reset set, in file order.
const char* const kListNames[] = {
    "startshow",         "starthide",           "startlock",         "startunlock",
    "startlocktooltips", "startunlocktooltips", "resetlocktooltips", "resetunlocktooltips",
    "resetunlockparams", "resetshow",           "resethide",         "resetlock",
    "resetunlock",
};
// The lists before this index are written ahead of the time-out text, the remaining seven after
// the done text, so the order of kListNames matters to the file.
constexpr int kStartLists = 6;
constexpr int kListCount = 13;
// Runs parallel to kListNames: entry i is the element width of list i. The four tooltip lists, at
// 4 to 7, have one-byte elements and the others two-byte ones. Moving a name means moving its
// width too.
const int kListWidths[kListCount] = {2, 2, 2, 2, 1, 1, 1, 1, 2, 2, 2, 2, 2};

// The initial values are what goes into the file for a field that the levelparam statement leaves
// out.
struct LevelParam {
  uint32_t overClick = 0;
  int32_t zoomMode = 0;
  uint32_t fixed = 0, inverted = 0, noMenubar = 0, noToolbar = 0;
  float extraZoom = 0.0f;
  float zoomRatio = 1.0f;
  uint32_t topStart = 0;
  uint32_t waitSound = kNoSound;
  TextItem waitText;
  std::string background, music;
  TextItem startText;
  TextItem timeOutText;
  uint32_t timeOutSound = kNoSound;
  TextItem doneText;
  ActionList lists[kListCount];
  Ambient ambient[2];
  // Tells an omitted linksounds field from a given one, since only a given list has to match the
  // number of links.
  bool linkSoundsGiven = false;
  std::vector<uint32_t> linkSounds;
  uint32_t ghosts = 0;
  // Kept because the linksounds check runs in Close, when the statement itself is gone and the
  // error still has to name its line.
  int line = 0;

  LevelParam() {
    for (int i = 0; i < kListCount; ++i) lists[i].width = kListWidths[i];
  }
};

// The limit must fit in 32 bits, as the result is narrowed after the check. On failure *out keeps
// its former value.
bool ParseUnsigned(const std::string& text, uint64_t limit, uint32_t* out) {
  uint64_t v;
  if (!ParseRawUnsigned(text, limit, &v)) return false;
  *out = uint32_t(v);
  return true;
}

// <min ticks>,<max ticks>,<sound>[,<once>]
bool ParseAmbient(const std::string& value, Ambient* ambient) {
  std::vector<std::string> parts = SplitRawCommas(value);
  // The fourth part is optional; without it the once value stays at its default of 0.
  if (parts.size() < 3 || parts.size() > 4) return false;
  return ParseRawFloat(parts[0], &ambient->minTicks) && ParseRawFloat(parts[1], &ambient->maxTicks) &&
         ParseUnsigned(parts[2], 0xFFFF, &ambient->sound) &&
         (parts.size() < 4 || ParseUnsigned(parts[3], 0xFF, &ambient->once));
}

// Clears the target first, then appends, so after a failure it holds the numbers before the bad
// one. AddParam drops the whole parameter in that case.
bool ParseNumbers(const std::string& value, uint64_t limit, std::vector<uint32_t>* numbers) {
  numbers->clear();
  for (const std::string& part : SplitRawCommas(value)) {
    uint32_t n;
    if (!ParseUnsigned(part, limit, &n)) return false;
    numbers->push_back(n);
  }
  return true;
}

// Writes a count byte, then each element with its low byte first. With width 2, the single element
// 0x0102 gives the bytes 01 02 01: the count, then the two halves.
void WriteList(RawOutput* out, const ActionList& list) {
  out->U8(uint32_t(list.elements.size()));
  for (uint32_t e : list.elements) {
    for (int b = 0; b < list.width; ++b) out->U8((e >> (8 * b)) & 0xFF);
  }
}

class RawLevelGroup : public RawStatementGroup {
 public:
  bool Takes(const std::string& verb) const override {
    return verb == "level" || verb == "link" || verb == "levelparam";
  }

  bool Apply(const RawStatement& s, RawOutput* out, std::string* error) override {
    const std::string& verb = s.words[0];
    if (verb == "level") {
      // The former block must be written before Open resets m_current and m_linkCount, which Close
      // still reads. For the first level statement Close has nothing to do and succeeds.
      if (!Close(out, error)) return false;
      return Open(s, error);
    }
    if (!m_open) return RawFail(error, verb + " outside a level block");
    if (verb == "link") {
      // Once a parameter exists the set of links is final, which keeps the statements in the same
      // order as the file.
      if (!m_params.empty()) return RawFail(error, "links come before the parameters");
      uint32_t arrow, target;
      if (s.words.size() != 3 || !ParseUnsigned(s.words[1], 0xFFFFFFFFull, &arrow) ||
          !ParseUnsigned(s.words[2], 0xFFFFFFFFull, &target))
        return RawFail(error, "link takes an arrow layer and a target level");
      m_links.push_back({arrow, target});
      return true;
    }
    return AddParam(s, error);
  }

  // Writes the collected block and empties the collections for the next one. Without an open block
  // it does nothing, so calling it again after a success is harmless. The layer block must have
  // set out->paramCount before this runs.
  bool Close(RawOutput* out, std::string* error) override {
    if (!m_open) return true;
    m_open = false;
    if (m_params.size() != out->paramCount)
      return RawFail(error, "the level block has " + std::to_string(m_params.size()) +
                                " parameters, its layer block " + std::to_string(out->paramCount));
    out->U32(m_current);
    // A links= value on the level statement replaces the real count in the file, but the pairs
    // that follow are still those collected. With links=5 and two link statements, the file gets 5
    // and then two pairs.
    out->U32(m_linkCount >= 0 ? uint32_t(m_linkCount) : uint32_t(m_links.size()));
    for (const auto& link : m_links) {
      out->U32(link.first);
      out->U32(link.second);
    }
    for (const LevelParam& p : m_params) {
      // WriteParam indexes linkSounds by link number, so a given list must have exactly as many
      // entries as there are links.
      if (p.linkSoundsGiven && p.linkSounds.size() != m_links.size())
        return RawFail(error, "line " + std::to_string(p.line) + ": linksounds needs one sound per link (" +
                                  std::to_string(m_links.size()) + ")");
      WriteParam(out, p);
    }
    m_links.clear();
    m_params.clear();
    return true;
  }

 private:
  bool Open(const RawStatement& s, std::string* error) {
    std::map<std::string, std::string> values;
    if (!ParseRawKeyValues(s.words, 1, &values, error)) return false;
    m_current = 0;
    // -1 stands for no links= field; Close then writes the number of link statements.
    m_linkCount = -1;
    for (const auto& kv : values) {
      uint32_t n;
      if (!ParseUnsigned(kv.second, 0xFFFFFFFFull, &n))
        return RawFail(error, "bad " + kv.first + " " + kv.second);
      if (kv.first == "current") {
        m_current = n;
      } else if (kv.first == "links") {
        m_linkCount = n;
      } else {
        return RawFail(error, "unknown level field " + kv.first);
      }
    }
    // Set only after every field has parsed, so a failed level statement does not open a block.
    m_open = true;
    return true;
  }

  // Builds one parameter from its key=value words. The tables below map field names to addresses
  // inside the local p, so p has to stay in place until the loop ends; push_back then stores a
  // copy.
  bool AddParam(const RawStatement& s, std::string* error) {
    std::map<std::string, std::string> values;
    if (!ParseRawKeyValues(s.words, 1, &values, error)) return false;
    LevelParam p;
    p.line = s.line;
    const std::map<std::string, uint32_t*> bytes = {{"overclick", &p.overClick}, {"fixed", &p.fixed},
                                                    {"inverted", &p.inverted},   {"nomenubar", &p.noMenubar},
                                                    {"notoolbar", &p.noToolbar}, {"topstart", &p.topStart},
                                                    {"ghosts", &p.ghosts}};
    const std::map<std::string, uint32_t*> sounds = {{"waitsound", &p.waitSound},
                                                     {"timeoutsound", &p.timeOutSound}};
    const std::map<std::string, float*> floats = {{"extrazoom", &p.extraZoom}, {"zoomratio", &p.zoomRatio}};
    const std::map<std::string, TextItem*> texts = {{"waittext", &p.waitText},
                                                    {"starttext", &p.startText},
                                                    {"timeouttext", &p.timeOutText},
                                                    {"donetext", &p.doneText}};
    const std::map<std::string, std::string*> names = {{"background", &p.background}, {"music", &p.music}};
    // The map hands out fields in alphabetical order, not in the order of the statement, so no
    // field may depend on an earlier one.
    for (const auto& kv : values) {
      const std::string& k = kv.first;
      const std::string& v = kv.second;
      // Stays -1 when the key names no action list; the list branch below tests for that.
      int list = -1;
      for (int i = 0; i < kListCount; ++i)
        if (k == kListNames[i]) list = i;
      if (bytes.count(k)) {
        if (!ParseUnsigned(v, 0xFF, bytes.at(k))) return RawFail(error, "bad " + k + " " + v);
      } else if (sounds.count(k)) {
        if (!ParseUnsigned(v, 0xFFFF, sounds.at(k))) return RawFail(error, "bad " + k + " " + v);
      } else if (floats.count(k)) {
        if (!ParseRawFloat(v, floats.at(k))) return RawFail(error, "bad " + k + " " + v);
      } else if (texts.count(k)) {
        if (!ParseRawTextItem(v, texts.at(k)))
          return RawFail(error, k + " needs <value>[,<repeat>[,<spare>[,<done>]]]: " + v);
      } else if (names.count(k)) {
        // The texts go into fixed fields of 260 bytes, and this limit leaves at least one byte of
        // the field beyond the text.
        if (v.size() >= kNameSize) return RawFail(error, k + " is longer than 259 bytes");
        *names.at(k) = v;
      } else if (k == "zoommode") {
        int64_t mode;
        if (!ParseRawSigned(v, INT32_MIN, INT32_MAX, &mode)) return RawFail(error, "bad zoommode " + v);
        p.zoomMode = int32_t(mode);
      } else if (k == "ambient0" || k == "ambient1") {
        // The comparison gives false or true, which serves as index 0 or 1.
        if (!ParseAmbient(v, &p.ambient[k == "ambient1"]))
          return RawFail(error, k + " needs <min>,<max>,<sound>[,<once>]: " + v);
      } else if (k == "linksounds") {
        if (!ParseNumbers(v, 0xFFFF, &p.linkSounds)) return RawFail(error, "bad linksounds " + v);
        p.linkSoundsGiven = true;
      } else if (list >= 0) {
        ActionList& l = p.lists[list];
        // The limit follows the element width, so WriteList never cuts off high bits: 300 is
        // accepted for startshow but refused for startlocktooltips.
        const uint64_t limit = l.width == 1 ? 0xFF : 0xFFFF;
        if (!ParseNumbers(v, limit, &l.elements)) return RawFail(error, "bad " + k + " element in " + v);
        if (l.elements.size() > kMaxActions)
          return RawFail(error, "an action list holds at most 255 elements");
      } else {
        return RawFail(error, "unknown levelparam field " + k);
      }
    }
    m_params.push_back(p);
    return true;
  }

  // The order of these calls is the file layout, so a line moved here shifts the bytes after it.
  // Range checks were made while parsing; nothing is checked again here.
  void WriteParam(RawOutput* out, const LevelParam& p) const {
    out->U8(p.overClick);
    // The conversion keeps the bits, so a mode of -1 is written as 0xFFFFFFFF.
    out->U32(uint32_t(p.zoomMode));
    out->U8(p.fixed);
    out->U8(p.inverted);
    out->U8(p.noMenubar);
    out->U8(p.noToolbar);
    out->F32(p.extraZoom);
    out->F32(p.zoomRatio);
    out->U8(p.topStart);
    out->U16(p.waitSound);
    WriteRawTextItem(out, p.waitText);
    out->Field(p.background, kNameSize);
    out->Field(p.music, kNameSize);
    WriteRawTextItem(out, p.startText);
    for (int i = 0; i < kStartLists; ++i) WriteList(out, p.lists[i]);
    WriteRawTextItem(out, p.timeOutText);
    out->U16(p.timeOutSound);
    WriteRawTextItem(out, p.doneText);
    for (int i = kStartLists; i < kListCount; ++i) WriteList(out, p.lists[i]);
    for (const Ambient& a : p.ambient) {
      out->F32(a.minTicks);
      out->F32(a.maxTicks);
      out->U16(a.sound);
      out->U8(a.once);
    }
    // There is one sound per link and no count in front, so a reader has to know the number of
    // links from the start of the block.
    for (size_t l = 0; l < m_links.size(); ++l) out->U16(p.linkSoundsGiven ? p.linkSounds[l] : kNoSound);
    out->U8(p.ghosts);
  }

  bool m_open = false;
  uint32_t m_current = 0;
  // Wider than the 32-bit count it holds, so that even 0xFFFFFFFF stays distinct from the -1 for
  // not given.
  int64_t m_linkCount = -1;
  // Arrow layer first, target level second, in statement order; linksounds entries are matched to
  // links by this order.
  std::vector<std::pair<uint32_t, uint32_t>> m_links;
  std::vector<LevelParam> m_params;
};

}  // namespace

std::unique_ptr<RawStatementGroup> MakeRawLevelGroup() {
  return std::unique_ptr<RawStatementGroup>(new RawLevelGroup());
}
