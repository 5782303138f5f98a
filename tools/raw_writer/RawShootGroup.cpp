// The shooting gallery's own block of a level file, after the level-base block: the targets, the
// score's place, then per parameter its fixed fields, its target types and the type of every
// target. The block is held back until it closes, since the counts come first.
#include <map>

#include "RawFields.h"
#include "RawWriter.h"

namespace {

// Serves as both the field size and the length limit: a texture name may have at most 259 bytes,
// so it never fills the whole field.
constexpr size_t kNameSize = 260;
// Default of the sound fields below. It is also the largest number their 16-bit parse accepts, so
// a statement can set it as 65535.
constexpr uint32_t kNoSound = 0xFFFF;

struct ShootTarget {
  uint32_t layer = 0;
  uint32_t enabled = 1;
};

struct ShootType {
  int32_t escape = 0, hit = 10;
  uint32_t particle = 0, sound = kNoSound;
  float fadeIn = 0.5f, fadeOut = 0.5f;
  RawTextItem text;
  uint32_t target = 0;
};

// Small numbers sit in 32-bit members whatever their width in the file. The limits in
// SetParamField keep them within the width Write uses, so change a limit and its write together.
struct ShootParam {
  uint32_t layout = 0, columns = 0, rows = 0;
  float gridTop = 0.0f;
  std::string texture;
  uint32_t spawnMin = 1, spawnMax = 2, spawnCount = 3, lifeMin = 1, lifeMax = 3;
  uint32_t spare2 = 0;
  int32_t nextParam = -1, nextLevel = -1;
  uint32_t spare = 0;
  int32_t goal = 100, solve = 20, lose = -50;
  float solvePopup = 1.0f;
  uint32_t buttonSound = kNoSound, missSound = kNoSound, winSound = kNoSound;
  // Holds the shoottype statements that follow this shootparam. The field types= does not land
  // here but in typeOfTarget, which has one number per target.
  std::vector<ShootType> types;
  bool typesGiven = false;
  std::vector<uint32_t> typeOfTarget;
  RawTextItem loseText;
  uint32_t hints = 0;
};

// The limit must fit 32 bits, or the narrowing below would lose digits. On failure *out keeps its
// old value, so a default survives.
bool ParseUnsigned(const std::string& text, uint64_t limit, uint32_t* out) {
  uint64_t v;
  if (!ParseRawUnsigned(text, limit, &v)) return false;
  *out = uint32_t(v);
  return true;
}

bool ParseSigned(const std::string& text, int32_t* out) {
  int64_t v;
  if (!ParseRawSigned(text, INT32_MIN, INT32_MAX, &v)) return false;
  *out = int32_t(v);
  return true;
}

// Needs exactly two numbers of 0 to 255: "4,3" gives 4 and 3, while "4" or "4,3,2" fails. When
// only the second number is bad, *a has already been changed.
bool ParseBytePair(const std::string& text, uint32_t* a, uint32_t* b) {
  const std::vector<std::string> parts = SplitRawCommas(text);
  return parts.size() == 2 && ParseUnsigned(parts[0], 0xFF, a) && ParseUnsigned(parts[1], 0xFF, b);
}

class RawShootGroup : public RawStatementGroup {
 public:
  // A verb added here also needs its own branch in Apply, which treats whatever is left at its end
  // as a shoottype.
  bool Takes(const std::string& verb) const override {
    return verb == "shoot" || verb == "shoottarget" || verb == "shootparam" || verb == "shoottype";
  }

  bool Apply(const RawStatement& s, RawOutput* out, std::string* error) override {
    std::map<std::string, std::string> values;
    if (!ParseRawKeyValues(s.words, 1, &values, error)) return false;
    const std::string& verb = s.words[0];
    if (verb == "shoot") {
      // A new shoot statement ends the block before it, which has to be checked and written before
      // Open clears its targets and parameters.
      if (!Close(out, error)) return false;
      return Open(values, error);
    }
    if (!m_open) return RawFail(error, verb + " outside a shoot block");
    if (verb == "shoottarget") {
      // Targets belong to the whole block and are written ahead of the parameters, so the
      // statements must come in that order too.
      if (!m_params.empty()) return RawFail(error, "shoottarget after a shootparam");
      ShootTarget t;
      for (const auto& kv : values) {
        if (kv.first == "layer") {
          if (!ParseUnsigned(kv.second, 0xFFFFFFFFull, &t.layer)) return RawFail(error, "bad layer " + kv.second);
        } else if (kv.first == "enabled") {
          if (!ParseUnsigned(kv.second, 0xFF, &t.enabled)) return RawFail(error, "bad enabled " + kv.second);
        } else {
          return RawFail(error, "unknown shoottarget field " + kv.first);
        }
      }
      m_targets.push_back(t);
      return true;
    }
    if (verb == "shootparam") {
      // Starts from the defaults, so fields left out keep them: a bare shootparam has goal 100,
      // solve 20 and lose -50.
      ShootParam p;
      for (const auto& kv : values) {
        if (!SetParamField(kv.first, kv.second, &p, error)) return false;
      }
      m_params.push_back(p);
      return true;
    }
    if (m_params.empty()) return RawFail(error, "shoottype before a shootparam");
    ShootType t;
    for (const auto& kv : values) {
      if (!SetTypeField(kv.first, kv.second, &t, error)) return false;
    }
    // A type joins the latest shootparam, and its place there is its number: the first shoottype
    // after a shootparam is type 0, the next is type 1.
    m_params.back().types.push_back(t);
    return true;
  }

  // Does nothing without an open block, so Apply can call it ahead of the first shoot statement.
  bool Close(RawOutput* out, std::string* error) override {
    if (!m_open) return true;
    m_open = false;
    // Checked before the first byte goes out. The parameter count itself is not written here, only
    // compared with the one held by the output.
    if (m_params.size() != out->paramCount)
      return RawFail(error, "the shoot block has " + std::to_string(m_params.size()) + " parameters, its layer block " +
                                std::to_string(out->paramCount));
    out->U32(uint32_t(m_targets.size()));
    for (const ShootTarget& t : m_targets) {
      out->U32(t.layer);
      out->U8(t.enabled);
      // Three zero bytes after the enabled byte bring each target to eight bytes.
      out->U8(0);
      out->U8(0);
      out->U8(0);
    }
    out->F32(m_score[0]);
    out->F32(m_score[1]);
    for (ShootParam& p : m_params) {
      // Without types= every target is of type 0.
      if (!p.typesGiven) p.typeOfTarget.assign(m_targets.size(), 0);
      // With five targets, types=0,1,0 gives three entries and fails. The list is written without
      // a count of its own, so its length must match the target count written above.
      if (p.typeOfTarget.size() != m_targets.size())
        return RawFail(error, "types= names " + std::to_string(p.typeOfTarget.size()) + " targets of " +
                                  std::to_string(m_targets.size()));
      // The number of types goes out as a single byte in Write.
      if (p.types.size() > 0xFF) return RawFail(error, "more than 255 shoottype statements");
      Write(out, p);
    }
    return true;
  }

 private:
  bool Open(const std::map<std::string, std::string>& values, std::string* error) {
    // The same object serves one block after another, so a score from the last block must not
    // carry over when score= is left out.
    m_score[0] = m_score[1] = 0.0f;
    for (const auto& kv : values) {
      if (kv.first != "score") return RawFail(error, "unknown shoot field " + kv.first);
      if (!ParseRawFloats(kv.second, 2, m_score)) return RawFail(error, "score needs two numbers: " + kv.second);
    }
    m_targets.clear();
    m_params.clear();
    // Set last: after a bad field the block stays closed, and Apply refuses the statements that
    // belong inside it.
    m_open = true;
    return true;
  }

  // The tables sort the plain fields by width and sign, and their pointers aim into *p, so they
  // are built anew on each call. A new plain field needs a table entry here and a line in Write.
  static bool SetParamField(const std::string& k, const std::string& v, ShootParam* p, std::string* error) {
    const std::map<std::string, uint32_t*> bytes = {{"layout", &p->layout}, {"spawncount", &p->spawnCount}};
    const std::map<std::string, uint32_t*> words = {{"buttonsound", &p->buttonSound},
                                                    {"misssound", &p->missSound},
                                                    {"winsound", &p->winSound},
                                                    {"hints", &p->hints}};
    const std::map<std::string, uint32_t*> dwords = {{"spare", &p->spare}, {"spare2", &p->spare2}};
    const std::map<std::string, int32_t*> ints = {{"nextparam", &p->nextParam}, {"nextlevel", &p->nextLevel},
                                                  {"goal", &p->goal},           {"solve", &p->solve},
                                                  {"lose", &p->lose}};
    const std::map<std::string, float*> floats = {{"gridtop", &p->gridTop}, {"solvepopup", &p->solvePopup}};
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
    } else if (k == "grid") {
      ok = ParseBytePair(v, &p->columns, &p->rows);
      // A grid implies layout 1. The fields arrive in the map's alphabetical order, so an explicit
      // layout= comes after grid= and wins: grid=4,3 layout=0 ends with layout 0.
      p->layout = 1;
    } else if (k == "spawn") {
      ok = ParseBytePair(v, &p->spawnMin, &p->spawnMax);
    } else if (k == "life") {
      ok = ParseBytePair(v, &p->lifeMin, &p->lifeMax);
    } else if (k == "losetext") {
      ok = ParseRawTextItem(v, &p->loseText);
    } else if (k == "types") {
      // Tells Close to check the list's length instead of filling it with zeros. The check waits
      // until then because this static method cannot see the targets.
      p->typesGiven = true;
      p->typeOfTarget.clear();
      for (const std::string& part : SplitRawCommas(v)) {
        uint32_t n;
        ok = ok && ParseUnsigned(part, 0xFF, &n);
        p->typeOfTarget.push_back(n);
      }
    } else if (k == "texture") {
      if (v.size() >= kNameSize) return RawFail(error, "texture is longer than 259 bytes");
      p->texture = v;
    } else {
      return RawFail(error, "unknown shootparam field " + k);
    }
    return ok ? true : RawFail(error, "bad " + k + " " + v);
  }

  static bool SetTypeField(const std::string& k, const std::string& v, ShootType* t, std::string* error) {
    bool ok = true;
    if (k == "escape") {
      ok = ParseSigned(v, &t->escape);
    } else if (k == "hit") {
      ok = ParseSigned(v, &t->hit);
    } else if (k == "particle") {
      ok = ParseUnsigned(v, 0xFF, &t->particle);
    } else if (k == "sound") {
      ok = ParseUnsigned(v, 0xFFFF, &t->sound);
    } else if (k == "fadein") {
      ok = ParseRawFloat(v, &t->fadeIn);
    } else if (k == "fadeout") {
      ok = ParseRawFloat(v, &t->fadeOut);
    } else if (k == "text") {
      ok = ParseRawTextItem(v, &t->text);
    } else if (k == "target") {
      ok = ParseUnsigned(v, 0xFF, &t->target);
    } else {
      return RawFail(error, "unknown shoottype field " + k);
    }
    return ok ? true : RawFail(error, "bad " + k + " " + v);
  }

  // The order of these calls is the file's layout. Close has already settled typeOfTarget and the
  // number of types.
  static void Write(RawOutput* out, const ShootParam& p) {
    out->U8(p.layout);
    out->U8(p.columns);
    out->U8(p.rows);
    out->F32(p.gridTop);
    out->Field(p.texture, kNameSize);
    out->U8(p.spawnMin);
    out->U8(p.spawnMax);
    out->U8(p.spawnCount);
    out->U8(p.lifeMin);
    out->U8(p.lifeMax);
    // The two spare fields are not neighbours: spare2 comes before the next pair and spare after
    // it.
    out->U32(p.spare2);
    // The cast keeps the bit pattern, so the default -1 goes out as 0xFFFFFFFF.
    out->U32(uint32_t(p.nextParam));
    out->U32(uint32_t(p.nextLevel));
    out->U32(p.spare);
    out->U32(uint32_t(p.goal));
    out->U32(uint32_t(p.solve));
    out->U32(uint32_t(p.lose));
    out->F32(p.solvePopup);
    out->U16(p.buttonSound);
    out->U16(p.missSound);
    out->U16(p.winSound);
    out->U8(uint32_t(p.types.size()));
    for (const ShootType& t : p.types) {
      out->U32(uint32_t(t.escape));
      out->U32(uint32_t(t.hit));
      out->U8(t.particle);
      out->U16(t.sound);
      out->F32(t.fadeIn);
      out->F32(t.fadeOut);
      WriteRawTextItem(out, t.text);
      out->U8(t.target);
    }
    // One byte per target, in the order of the shoottarget statements.
    for (uint32_t type : p.typeOfTarget) out->U8(type);
    WriteRawTextItem(out, p.loseText);
    out->U16(p.hints);
  }

  bool m_open = false;
  float m_score[2] = {0.0f, 0.0f};
  std::vector<ShootTarget> m_targets;
  // Held until Close, because the target count and each parameter's type count precede the data
  // they count.
  std::vector<ShootParam> m_params;
};

}  // namespace

// The class is local to this file, so other code can only get one through this function.
std::unique_ptr<RawStatementGroup> MakeRawShootGroup() { return std::unique_ptr<RawStatementGroup>(new RawShootGroup()); }
