// The find-the-objects scene's block of a level file, after its level-base block: each parameter's
// search modes, negative and interface parts, sparkles, dependent parts, quiz and sounds, then the
// tail of picture sizes, the scene-view bytes and the pick masks.
#include <map>

#include "RawFields.h"
#include "RawWriter.h"

namespace {

// Gathers the statements of one scene block in memory and writes them in a single pass from Close.
// A scene statement opens the block and copies the layer count, so the layer block has to come
// first. Each sceneparam appends a parameter, and mode, depends and answer statements then change
// the last one; picture and mask belong to the whole block and may stand anywhere in it. Most
// limits are checked while parsing, so that the counts fit the one- or two-byte places WriteParam
// and Close give them. The sizes of several tables depend on the layer count, which is not
// repeated in the block.
constexpr uint32_t kNoSound = 0xFFFF;
// The count in front of an action list is one byte.
constexpr size_t kMaxActions = 255;
// The number of parts of a search mode is written in 16 bits.
constexpr size_t kMaxParts = 0xFFFF;
// The number of masks is written in one byte.
constexpr size_t kMaxMasks = 255;
constexpr int kModes = 4;
constexpr int kAnswers = 4;

// The width is the number of bytes per element in the file, here 1, 2 or 4. ParseList takes its
// limit from it and WriteList its byte count.
struct ActionList {
  int width = 2;
  std::vector<uint32_t> elements;
};

// All four modes of a parameter are written whether or not a mode statement sets them, so these
// defaults reach the file for each unset one.
struct SearchMode {
  uint32_t sparkle = 0, burst = 0;
  RawTextItem startText, endText;
  uint32_t random = 0;
  int32_t seconds = -1;
  uint32_t flashlight = 0, reserved = 0, ghosts = 0;
  int32_t nextParam = -1, nextLevel = -1, nextMode = 6;
  ActionList lockTooltips{1, {}}, unlockTooltips{1, {}};
  std::vector<uint32_t> parts;
};

// What follows an answer. The defaults of -1 and kNoSound are written for the fields a statement
// leaves out.
struct Outcome {
  int32_t text = -1;
  // The order and widths match kOutcomeLists: the first list, addin, has four-byte elements, the
  // other five two-byte ones. AddAnswer uses an index into the names as an index into this array.
  ActionList lists[6] = {{4, {}}, {2, {}}, {2, {}}, {2, {}}, {2, {}}, {2, {}}};
  int32_t param = -1, level = -1;
  uint32_t sound = kNoSound;
};

struct Answer {
  uint32_t right = 0;
  int32_t text = -1;
  // The lists of rightOutcome reach the file only when right is not 0; those of wrongOutcome
  // always do.
  Outcome rightOutcome, wrongOutcome;
};

struct Dependency {
  uint32_t reserved = 0;
  std::vector<uint32_t> dependents;
};

// Starts with the defaults for everything a sceneparam statement may omit. The mode, depends and
// answer statements that come after it fill modes, dependencies and answers.
struct SceneParam {
  uint32_t visibleSlots = 5, subset = 0;
  int32_t startMode = 0;
  ActionList negative;
  int32_t negParam = -1, negLevel = -1, negMode = 14;
  RawTextItem negText;
  ActionList interface;
  SearchMode modes[kModes];
  std::vector<uint32_t> noBurst, sparkles;  // layer indices whose byte is 1
  // Keyed by layer index and sparse; WriteParam puts out zeros for layers without an entry.
  std::map<uint32_t, Dependency> dependencies;
  uint32_t ghostSound = kNoSound, ghostSparkle = 0, ghostBurst = 0;
  int32_t question = -1;
  uint32_t layout = 1;
  // The file always holds four answers. answerCount only says where the next answer statement goes
  // and is not written.
  Answer answers[kAnswers];
  int answerCount = 0;
  uint32_t found[kModes] = {kNoSound, kNoSound, kNoSound, kNoSound};
  uint32_t listDone[kModes] = {kNoSound, kNoSound, kNoSound, kNoSound};
};

// The list names of an outcome, in file order, with the prefix of the outcome ('r' or 'w').
const char* const kOutcomeLists[6] = {"addin", "show", "hide", "lock", "unlock", "params"};

// The limit must fit in 32 bits, as the value is narrowed after the check. On failure *out is left
// alone, so defaults survive.
bool ParseUnsigned32(const std::string& text, uint64_t limit, uint32_t* out) {
  uint64_t v;
  if (!ParseRawUnsigned(text, limit, &v)) return false;
  *out = uint32_t(v);
  return true;
}

// Takes the full signed 32-bit range, so -1 can be given explicitly.
bool ParseSigned32(const std::string& text, int32_t* out) {
  int64_t v;
  if (!ParseRawSigned(text, INT32_MIN, INT32_MAX, &v)) return false;
  *out = int32_t(v);
  return true;
}

// Signed 32-bit values separated by commas, kept as their bits.
bool ParseSignedList(const std::string& value, std::vector<uint32_t>* numbers) {
  // Replaces the old content. A value of -1 is stored as 0xFFFFFFFF and comes out of the writer
  // with the same bits.
  numbers->clear();
  for (const std::string& part : SplitRawCommas(value)) {
    int32_t n;
    if (!ParseSigned32(part, &n)) return false;
    numbers->push_back(uint32_t(n));
  }
  return true;
}

// The limit is the largest number that fits the width: 255 for 1, 65535 for 2. Width 4 uses a
// constant of its own. Elements are stored before their number is checked, so after a failure the
// list may be overfull; the callers then drop the whole record.
bool ParseList(const std::string& value, ActionList* list) {
  const uint64_t limit = list->width == 4 ? 0xFFFFFFFFull : (uint64_t(1) << (8 * list->width)) - 1;
  return ParseRawNumberList(value, limit, &list->elements) && list->elements.size() <= kMaxActions;
}

// A count byte, then each element low byte first: with width 2, the element 258 (0x0102) is
// written as 02 01. The count fits because ParseList refuses more than 255 elements.
void WriteList(RawOutput* out, const ActionList& list) {
  out->U8(uint32_t(list.elements.size()));
  for (uint32_t e : list.elements) {
    for (int b = 0; b < list.width; ++b) out->U8((e >> (8 * b)) & 0xFF);
  }
}

// Without lists even their count bytes are left out, so the record shrinks: 14 bytes without
// lists, 20 with six empty ones. A reader has to know from the answer's right byte which form it
// meets.
void WriteOutcome(RawOutput* out, const Outcome& o, bool withLists) {
  out->U32(uint32_t(o.text));
  if (withLists) {
    for (const ActionList& list : o.lists) WriteList(out, list);
  }
  out->U32(uint32_t(o.param));
  out->U32(uint32_t(o.level));
  out->U16(o.sound);
}

// A mask from rows of '0' and '1', the top row first: the rows are stored bottom first, bit x of a
// row at w x (h - 1 - y) + x, as the art builder writes its masks.
bool MaskFromRows(const std::string& value, std::vector<uint32_t>* words, std::string* error) {
  std::vector<std::string> rows = SplitRawCommas(value);
  if (rows.empty() || rows[0].empty()) return RawFail(error, "rows needs rows of 0 and 1");
  const size_t w = rows[0].size(), h = rows.size();
  // Rounds up to whole words and clears them: 33 cells need (33 + 31) / 32 = 2 words. The bits run
  // on from row to row without padding between rows.
  words->assign((w * h + 31) / 32, 0);
  for (size_t y = 0; y < h; ++y) {
    // The bit position is computed with the width of the first row, so a row of another length
    // would spill into its neighbour or be read past its end.
    if (rows[y].size() != w) return RawFail(error, "every mask row must be as long as the first");
    for (size_t x = 0; x < w; ++x) {
      const char c = rows[y][x];
      if (c != '0' && c != '1') return RawFail(error, "a mask row holds only 0 and 1");
      if (c == '0') continue;
      // Worked through for "10,01", with w = 2 and h = 2: the 1 in the top row gives 2 x 1 + 0 =
      // 2, the 1 in the bottom row 2 x 0 + 1 = 1. The single word becomes 4 + 2 = 6.
      const size_t bit = w * (h - 1 - y) + x;
      (*words)[bit / 32] |= 1u << (bit % 32);
    }
  }
  return true;
}

// A mask record of the art builder: u32 word count, then the words.
bool MaskFromFile(const std::string& folder, const std::string& name, std::vector<uint32_t>* words,
                  std::string* error) {
  // Two dots are refused anywhere in the name, so a name such as "a..b" fails too. Subfolders are
  // allowed, as a slash is refused only at the start.
  if (name.empty() || name[0] == '/' || name.find("..") != std::string::npos)
    return RawFail(error, "a mask file is named below the include folder: " + name);
  Bytes bytes;
  std::string reason;
  const std::string path = folder.empty() ? name : folder + "/" + name;
  if (!ReadWholeFile(path, &bytes, &reason)) return RawFail(error, reason);
  // Reads four bytes, low byte first. It does no range check: i + 3 must lie inside the bytes.
  auto word = [&bytes](size_t i) {
    return uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8 | uint32_t(bytes[i + 2]) << 16 |
           uint32_t(bytes[i + 3]) << 24;
  };
  // The size test comes first because word(0) needs four bytes. The stated count must match the
  // rest: a 12-byte file has to start with 2. The remainder test is needed as well, since a
  // 13-byte file would also divide down to 2.
  if (bytes.size() < 4 || (bytes.size() - 4) / 4 != word(0) || bytes.size() % 4 != 0)
    return RawFail(error, "not a mask record: " + name);
  // The stored count is dropped after the check; AddMask derives it again from the number of
  // words.
  words->clear();
  for (size_t i = 4; i < bytes.size(); i += 4) words->push_back(word(i));
  return true;
}

class RawSceneGroup : public RawStatementGroup {
 public:
  bool Takes(const std::string& verb) const override {
    return verb == "scene" || verb == "sceneparam" || verb == "mode" || verb == "depends" ||
           verb == "answer" || verb == "picture" || verb == "mask";
  }

  // Sends each statement to its handler. The order of the tests matters: the block must be open
  // for anything but scene, and a parameter must exist before the handlers that use
  // m_params.back() are reached.
  bool Apply(const RawStatement& s, RawOutput* out, std::string* error) override {
    const std::string& verb = s.words[0];
    if (verb == "scene") {
      // Writes the former block before Open overwrites m_view, m_played and m_layers, which Close
      // still needs.
      if (!Close(out, error)) return false;
      return Open(s, out, error);
    }
    if (!m_open) return RawFail(error, verb + " outside a scene block");
    if (verb == "sceneparam") return AddParam(s, error);
    // Pictures and masks are tested ahead of the check for a parameter, because they belong to the
    // block and may come before the first sceneparam.
    if (verb == "picture") return AddPicture(s, out, error);
    if (verb == "mask") return AddMask(s, out, error);
    if (m_params.empty()) return RawFail(error, verb + " before the first sceneparam");
    if (verb == "mode") return SetMode(s, error);
    if (verb == "depends") return AddDependency(s, out, error);
    return AddAnswer(s, error);
  }

  // Writes the parameters, then the tail. The number of parameters must equal that of the layer
  // block, since no count of its own is written here. Without an open block it returns at once.
  bool Close(RawOutput* out, std::string* error) override {
    if (!m_open) return true;
    m_open = false;
    if (m_params.size() != out->paramCount)
      return RawFail(error, "the scene block has " + std::to_string(m_params.size()) +
                                " parameters, its layer block " + std::to_string(out->paramCount));
    for (const SceneParam& p : m_params) WriteParam(out, p);
    // Every layer gets a width and a height, in layer order; layers without a picture statement
    // get 0.0 for both.
    for (size_t l = 0; l < m_layers; ++l) {
      auto size = m_pictures.find(uint32_t(l));
      out->F32(size == m_pictures.end() ? 0.0f : size->second.first);
      out->F32(size == m_pictures.end() ? 0.0f : size->second.second);
    }
    out->U8(m_view);
    out->U8(m_played);
    out->U8(uint32_t(m_masks.size()));
    for (const auto& mask : m_masks) {
      // The count may come from the statement's count field and then differ from the number of
      // words that follow.
      out->U32(mask.first);
      for (uint32_t w : mask.second) out->U32(w);
    }
    // Emptied so that the next scene block starts with no parameters, pictures or masks of this
    // one.
    m_params.clear();
    m_pictures.clear();
    m_masks.clear();
    return true;
  }

 private:
  bool Open(const RawStatement& s, const RawOutput* out, std::string* error) {
    std::map<std::string, std::string> values;
    if (!ParseRawKeyValues(s.words, 1, &values, error)) return false;
    // Both bytes go back to 0, as a scene statement that omits them must not inherit the former
    // block's values.
    m_view = m_played = 0;
    for (const auto& kv : values) {
      uint32_t n;
      if (!ParseUnsigned32(kv.second, 0xFF, &n)) return RawFail(error, "bad " + kv.first + " " + kv.second);
      if (kv.first == "view") {
        m_view = n;
      } else if (kv.first == "played") {
        m_played = n;
      } else {
        return RawFail(error, "unknown scene field " + kv.first);
      }
    }
    // A copy, so that all tables of this block use the same number of layers when it is written.
    m_layers = out->layerCount;
    m_open = true;
    return true;
  }

  // Fills a local parameter through tables of field addresses and stores a copy at the end, so a
  // bad field leaves m_params unchanged.
  bool AddParam(const RawStatement& s, std::string* error) {
    std::map<std::string, std::string> values;
    if (!ParseRawKeyValues(s.words, 1, &values, error)) return false;
    SceneParam p;
    const std::map<std::string, uint32_t*> words32 = {
        {"visibleslots", &p.visibleSlots}, {"subset", &p.subset}, {"layout", &p.layout}};
    const std::map<std::string, uint32_t*> bytes = {{"ghostsparkle", &p.ghostSparkle},
                                                    {"ghostburst", &p.ghostBurst}};
    const std::map<std::string, int32_t*> signeds = {{"startmode", &p.startMode},
                                                     {"negparam", &p.negParam},
                                                     {"neglevel", &p.negLevel},
                                                     {"negmode", &p.negMode},
                                                     {"question", &p.question}};
    const std::map<std::string, ActionList*> lists = {{"negative", &p.negative}, {"interface", &p.interface}};
    const std::map<std::string, std::vector<uint32_t>*> layerSets = {{"noburst", &p.noBurst},
                                                                     {"sparkles", &p.sparkles}};
    const std::map<std::string, uint32_t*> sounds = {{"ghostsound", &p.ghostSound}};
    // These entries point at the first element of arrays of four, unlike the single values in the
    // other tables.
    const std::map<std::string, uint32_t*> soundRows = {{"found", p.found}, {"listdone", p.listDone}};
    for (const auto& kv : values) {
      const std::string& k = kv.first;
      const std::string& v = kv.second;
      bool ok = true;
      if (words32.count(k)) {
        ok = ParseUnsigned32(v, 0xFFFFFFFFull, words32.at(k));
      } else if (bytes.count(k)) {
        ok = ParseUnsigned32(v, 0xFF, bytes.at(k));
      } else if (signeds.count(k)) {
        ok = ParseSigned32(v, signeds.at(k));
      } else if (lists.count(k)) {
        ok = ParseList(v, lists.at(k));
      } else if (layerSets.count(k)) {
        ok = ParseRawNumberList(v, 0xFFFFFFFFull, layerSets.at(k));
      } else if (sounds.count(k)) {
        ok = ParseUnsigned32(v, 0xFFFF, sounds.at(k));
      } else if (soundRows.count(k)) {
        std::vector<uint32_t> row;
        // Exactly one sound per search mode is required. Parsing into a local row first keeps a
        // list of the wrong length out of the parameter.
        ok = ParseRawNumberList(v, 0xFFFF, &row) && row.size() == kModes;
        for (size_t i = 0; ok && i < row.size(); ++i) soundRows.at(k)[i] = row[i];
      } else if (k == "negtext") {
        ok = ParseRawTextItem(v, &p.negText);
      } else {
        return RawFail(error, "unknown sceneparam field " + k);
      }
      if (!ok) return RawFail(error, "bad " + k + " " + v);
    }
    m_params.push_back(p);
    return true;
  }

  bool SetMode(const RawStatement& s, std::string* error) {
    uint32_t index;
    // Word 1 is the mode's index, at most 3, and the key=value fields start at word 2.
    if (s.words.size() < 2 || !ParseUnsigned32(s.words[1], kModes - 1, &index))
      return RawFail(error, "mode takes a search mode 0 to 3, then its fields");
    std::map<std::string, std::string> values;
    if (!ParseRawKeyValues(s.words, 2, &values, error)) return false;
    // Starts from the defaults and not from the stored mode, so a second statement for the same
    // mode replaces it whole, including fields it does not name.
    SearchMode m;
    const std::map<std::string, uint32_t*> bytes = {{"sparkle", &m.sparkle},   {"burst", &m.burst},
                                                    {"random", &m.random},     {"flashlight", &m.flashlight},
                                                    {"reserved", &m.reserved}, {"ghosts", &m.ghosts}};
    const std::map<std::string, int32_t*> signeds = {{"seconds", &m.seconds},
                                                     {"nextparam", &m.nextParam},
                                                     {"nextlevel", &m.nextLevel},
                                                     {"nextmode", &m.nextMode}};
    const std::map<std::string, RawTextItem*> texts = {{"starttext", &m.startText}, {"endtext", &m.endText}};
    const std::map<std::string, ActionList*> lists = {{"locktooltips", &m.lockTooltips},
                                                      {"unlocktooltips", &m.unlockTooltips}};
    for (const auto& kv : values) {
      const std::string& k = kv.first;
      const std::string& v = kv.second;
      bool ok = true;
      if (bytes.count(k)) {
        ok = ParseUnsigned32(v, 0xFF, bytes.at(k));
      } else if (signeds.count(k)) {
        ok = ParseSigned32(v, signeds.at(k));
      } else if (texts.count(k)) {
        ok = ParseRawTextItem(v, texts.at(k));
      } else if (lists.count(k)) {
        ok = ParseList(v, lists.at(k));
      } else if (k == "parts") {
        // Part numbers are signed here, so -1 is accepted and stored as its bits. The size limit
        // keeps the count within its 16 bits.
        ok = ParseSignedList(v, &m.parts) && m.parts.size() <= kMaxParts;
      } else {
        return RawFail(error, "unknown mode field " + k);
      }
      if (!ok) return RawFail(error, "bad " + k + " " + v);
    }
    m_params.back().modes[index] = m;
    return true;
  }

  // Unlike the other handlers this one takes bare numbers, mixed freely with an optional reserved=
  // word.
  bool AddDependency(const RawStatement& s, const RawOutput* out, std::string* error) {
    uint32_t layer;
    if (s.words.size() < 2 || !ParseUnsigned32(s.words[1], 0xFFFFFFFFull, &layer) || layer >= out->layerCount)
      return RawFail(error, "depends takes a layer of the layer block, then its dependent parts");
    // Creates the entry on first use. A further depends statement for the same layer finds it
    // again and adds to its list.
    Dependency& d = m_params.back().dependencies[layer];
    for (size_t i = 2; i < s.words.size(); ++i) {
      const std::string& w = s.words[i];
      // Nine characters is the length of "reserved="; the rest of the word is the number, up to 16
      // bits.
      if (w.compare(0, 9, "reserved=") == 0) {
        if (!ParseUnsigned32(w.substr(9), 0xFFFF, &d.reserved)) return RawFail(error, "bad " + w);
        continue;
      }
      uint32_t dependent;
      if (!ParseUnsigned32(w, 0xFFFFFFFFull, &dependent)) return RawFail(error, "bad dependent part " + w);
      d.dependents.push_back(dependent);
    }
    // Checked on the total, so several statements for one layer share the limit that the 16-bit
    // count sets.
    if (d.dependents.size() > 0xFFFF) return RawFail(error, "a part has at most 65535 dependent parts");
    return true;
  }

  bool AddAnswer(const RawStatement& s, std::string* error) {
    SceneParam& p = m_params.back();
    if (p.answerCount >= kAnswers) return RawFail(error, "a parameter has four answers at most");
    std::map<std::string, std::string> values;
    if (!ParseRawKeyValues(s.words, 1, &values, error)) return false;
    Answer a;
    for (const auto& kv : values) {
      const std::string& k = kv.first;
      const std::string& v = kv.second;
      bool ok = true;
      // The first letter picks the outcome and the rest is the field: "rtext" is the text of the
      // right outcome, "wparam" the parameter of the wrong one. "right" also begins with r but is
      // a field of the answer itself, so it is excluded.
      Outcome* o = k.size() > 1 && k[0] == 'r' && k != "right" ? &a.rightOutcome
                   : k.size() > 1 && k[0] == 'w'               ? &a.wrongOutcome
                                                               : nullptr;
      const std::string field = o ? k.substr(1) : k;
      int list = -1;
      // Without an outcome the loop does not run and list stays -1, so the list branch below is
      // entered only when o is set.
      for (int i = 0; o && i < 6; ++i)
        if (field == kOutcomeLists[i]) list = i;
      if (k == "right") {
        ok = ParseUnsigned32(v, 0xFF, &a.right);
      } else if (k == "text") {
        ok = ParseSigned32(v, &a.text);
      } else if (o && field == "text") {
        ok = ParseSigned32(v, &o->text);
      } else if (o && field == "param") {
        ok = ParseSigned32(v, &o->param);
      } else if (o && field == "level") {
        ok = ParseSigned32(v, &o->level);
      } else if (o && field == "sound") {
        ok = ParseUnsigned32(v, 0xFFFF, &o->sound);
      } else if (list >= 0) {
        ok = ParseList(v, &o->lists[list]);
      } else {
        return RawFail(error, "unknown answer field " + k);
      }
      if (!ok) return RawFail(error, "bad " + k + " " + v);
    }
    // This has to wait until all fields are read: the map gives "raddin" before "right", so
    // a.right is not yet known while the lists are parsed. WriteOutcome would leave such lists
    // out, and the check reports them instead.
    for (const ActionList& list : a.rightOutcome.lists) {
      if (!a.right && !list.elements.empty())
        return RawFail(error, "only a right answer's right outcome has lists (right=1)");
    }
    p.answers[p.answerCount++] = a;
    return true;
  }

  bool AddPicture(const RawStatement& s, const RawOutput* out, std::string* error) {
    uint32_t layer;
    float w, h;
    // The layer is compared with the count of the layer block because Close looks up only layers
    // below it.
    if (s.words.size() != 4 || !ParseUnsigned32(s.words[1], 0xFFFFFFFFull, &layer) ||
        layer >= out->layerCount || !ParseRawFloat(s.words[2], &w) || !ParseRawFloat(s.words[3], &h))
      return RawFail(error, "picture takes a layer of the layer block, its width and its height");
    // A second picture statement for the same layer replaces the first.
    m_pictures[layer] = {w, h};
    return true;
  }

  // The words come from one of three sources, and each can also be paired with a count field.
  bool AddMask(const RawStatement& s, const RawOutput* out, std::string* error) {
    if (m_masks.size() >= kMaxMasks) return RawFail(error, "a scene holds at most 255 masks");
    std::map<std::string, std::string> values;
    if (!ParseRawKeyValues(s.words, 1, &values, error)) return false;
    std::vector<uint32_t> words;
    int sources = 0;
    for (const auto& kv : values) {
      if (kv.first == "rows") {
        ++sources;
        if (!MaskFromRows(kv.second, &words, error)) return false;
      } else if (kv.first == "file") {
        ++sources;
        if (!MaskFromFile(out->includeFolder, kv.second, &words, error)) return false;
      } else if (kv.first == "words") {
        ++sources;
        if (!ParseRawNumberList(kv.second, 0xFFFFFFFFull, &words))
          return RawFail(error, "bad words " + kv.second);
      } else if (kv.first != "count") {
        return RawFail(error, "unknown mask field " + kv.first);
      }
    }
    // Each source overwrites the words, so with two of them the result would depend on the
    // alphabetical order of their names.
    if (sources != 1) return RawFail(error, "a mask takes one of rows=, file= or words=");
    uint32_t count = uint32_t(words.size());
    // Changes only the number written in front; the words stay as they are, even if their number
    // differs.
    if (values.count("count") && !ParseUnsigned32(values.at("count"), 0xFFFFFFFFull, &count))
      return RawFail(error, "bad count " + values.at("count"));
    m_masks.emplace_back(count, words);
    return true;
  }

  // The call order is the file layout. Lists and dependency tables vary in length, so later fields
  // have no fixed offset and a reader must go through the record from its start.
  void WriteParam(RawOutput* out, const SceneParam& p) const {
    out->U32(p.visibleSlots);
    out->U32(p.subset);
    out->U32(uint32_t(p.startMode));
    WriteList(out, p.negative);
    out->U32(uint32_t(p.negParam));
    out->U32(uint32_t(p.negLevel));
    out->U32(uint32_t(p.negMode));
    WriteRawTextItem(out, p.negText);
    WriteList(out, p.interface);
    for (const SearchMode& m : p.modes) {
      // Burst comes before sparkle in the file, the reverse of their order in SearchMode.
      out->U8(m.burst);
      out->U8(m.sparkle);
      WriteRawTextItem(out, m.startText);
      WriteRawTextItem(out, m.endText);
      out->U8(m.random);
      out->U32(uint32_t(m.seconds));
      out->U8(m.flashlight);
      out->U8(m.reserved);
      out->U8(m.ghosts);
      out->U32(uint32_t(m.nextParam));
      out->U32(uint32_t(m.nextLevel));
      out->U32(uint32_t(m.nextMode));
      WriteList(out, m.lockTooltips);
      WriteList(out, m.unlockTooltips);
      out->U16(uint32_t(m.parts.size()));
      for (uint32_t part : m.parts) out->U32(part);
    }
    // Tests whether a layer is listed in a set; the order of the set and repeated entries make no
    // difference.
    auto has = [](const std::vector<uint32_t>& set, uint32_t layer) {
      for (uint32_t l : set)
        if (l == layer) return true;
      return false;
    };
    // One byte for each layer, all layers for bursts first and then all for sparkles. With three
    // layers and noburst=1 the bytes are 0 1 0.
    for (uint32_t l = 0; l < m_layers; ++l) out->U8(has(p.noBurst, l) ? 1 : 0);
    for (uint32_t l = 0; l < m_layers; ++l) out->U8(has(p.sparkles, l) ? 1 : 0);
    for (uint32_t l = 0; l < m_layers; ++l) {
      auto d = p.dependencies.find(l);
      // Each layer gets two 16-bit values, the reserved one and the number of dependents, then the
      // dependents themselves. Layers without an entry get just the two zeros, so the table can be
      // read in layer order.
      out->U16(d == p.dependencies.end() ? 0 : d->second.reserved);
      out->U16(d == p.dependencies.end() ? 0 : uint32_t(d->second.dependents.size()));
      if (d == p.dependencies.end()) continue;
      for (uint32_t dependent : d->second.dependents) out->U32(dependent);
    }
    out->U16(p.ghostSound);
    out->U8(p.ghostSparkle);
    out->U8(p.ghostBurst);
    out->U32(uint32_t(p.question));
    out->U32(p.layout);
    // Goes through all four places, so answers not given are written with their defaults.
    for (const Answer& a : p.answers) {
      out->U32(uint32_t(a.text));
      out->U8(a.right);
      WriteOutcome(out, a.rightOutcome, a.right != 0);
      WriteOutcome(out, a.wrongOutcome, true);
    }
    for (uint32_t sound : p.found) out->U16(sound);
    for (uint32_t sound : p.listDone) out->U16(sound);
  }

  bool m_open = false;
  uint32_t m_view = 0, m_played = 0;
  // Number of layers taken over by Open; it sets the length of the picture table and of the three
  // layer tables in each parameter.
  uint32_t m_layers = 0;
  std::vector<SceneParam> m_params;
  std::map<uint32_t, std::pair<float, float>> m_pictures;
  // Each pair holds the count to write and the words, kept in statement order.
  std::vector<std::pair<uint32_t, std::vector<uint32_t>>> m_masks;
};

}  // namespace

// The class is hidden in the unnamed namespace, so this function is the way to get one; the caller
// owns the result.
std::unique_ptr<RawStatementGroup> MakeRawSceneGroup() {
  return std::unique_ptr<RawStatementGroup>(new RawSceneGroup());
}
