// The tooltip screens' data, after their layer block: the shared head with the items, then the
// kind's data (the simple panel's texts and completion, the inventory's item uses and combos).
#include <map>

#include "RawFields.h"
#include "RawWriter.h"

namespace {

// The element count goes out as a single byte; 256 elements would be written as a count of 0 with
// the elements still following.
constexpr size_t kMaxActions = 255;
// The five action lists of a completion or a combo, in the order the file holds them.
const char* const kListKeys[5] = {"unlockparams", "show", "hide", "lock", "unlock"};

struct ActionList {
  std::vector<uint32_t> elements;
};

// Holds the fields of both tooltip kinds. AddItem accepts only those of the open kind and Close
// writes only those, so the other kind's defaults never reach the file.
struct Item {
  uint32_t layer = 0xFFFF, level = 0, part = 0;
  int32_t text = -1;
  std::vector<uint32_t> keys;
  uint32_t uses = 1;
  int32_t useText = -1;
  uint32_t useSound = 0xFFFF;
  int32_t wrongText = -1;
  uint32_t wrongSound = 0xFFFF;
  int32_t usedUpText = -1;
};

// Shared by a completion and a combo. The items are the combo's alone, so Close writes them itself
// before calling WriteFinale for the common part.
struct Finale {
  std::vector<uint32_t> items;  // a combo's item indices
  int32_t text = -1;
  ActionList lists[5];
  uint32_t sound = 0xFFFF;
};

// Comma-separated unsigned values, none for an empty text.
bool ParseList(const std::string& text, uint64_t limit, std::vector<uint32_t>* values) {
  values->clear();
  size_t start = 0;
  // "3,7" gives 3 and 7. A trailing comma, as in "3,7,", leaves start at the end of the text and
  // ends the loop without another value, while the gap in "3,,7" is passed on to ParseRawUnsigned
  // as an empty text.
  while (start < text.size()) {
    size_t comma = text.find(',', start);
    std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    uint64_t v;
    if (!ParseRawUnsigned(part, limit, &v)) return false;
    values->push_back(uint32_t(v));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return true;
}

// The limit sets the width the field has in the file, such as 0xFF for a byte. It must not exceed
// 0xFFFFFFFF, or the narrowing below could lose bits. On failure the value keeps what it held.
bool ParseU(const std::string& text, uint64_t limit, uint32_t* value) {
  uint64_t v;
  if (!ParseRawUnsigned(text, limit, &v)) return false;
  *value = uint32_t(v);
  return true;
}

bool ParseS32(const std::string& text, int32_t* value) {
  int64_t v;
  if (!ParseRawSigned(text, INT32_MIN, INT32_MAX, &v)) return false;
  *value = int32_t(v);
  return true;
}

// The fields a completion and a combo share; false for a key of neither.
bool ApplyFinaleField(const std::string& k, const std::string& v, Finale* f, bool* known,
                      std::string* error) {
  *known = true;
  // On a bad value the function returns what RawFail returns, with known still true, so the caller
  // stops there instead of reporting an unknown field.
  if (k == "text") return ParseS32(v, &f->text) || RawFail(error, "bad text " + v);
  if (k == "sound") return ParseU(v, 0xFFFF, &f->sound) || RawFail(error, "bad sound " + v);
  // The index of the key is also the index of the list, and WriteFinale writes the lists by index.
  // Reordering kListKeys therefore changes the file's layout.
  for (int i = 0; i < 5; ++i) {
    if (k != kListKeys[i]) continue;
    if (!ParseList(v, 0xFFFF, &f->lists[i].elements)) return RawFail(error, "bad " + k + " list " + v);
    if (f->lists[i].elements.size() > kMaxActions)
      return RawFail(error, "an action list holds at most 255 elements");
    return true;
  }
  *known = false;
  // An unknown key is not yet an error: the combo branch still has to try "items", and each caller
  // words its own message.
  return true;
}

void WriteFinale(RawOutput* out, const Finale& f) {
  // The cast keeps the bit pattern, so the default -1 is written as the four bytes FF FF FF FF.
  out->U32(uint32_t(f.text));
  for (const ActionList& list : f.lists) {
    out->U8(uint32_t(list.elements.size()));
    for (uint32_t e : list.elements) out->U16(e);
  }
  out->U16(f.sound);
}

// Collects a whole tooltip block and writes it only in Close. The counts stand before the data
// they count, and the items' positions are grouped apart from their remaining fields, so nothing
// can be written until the last statement is known.
class RawTooltipGroup : public RawStatementGroup {
 public:
  bool Takes(const std::string& verb) const override {
    return verb == "tooltip" || verb == "item" || verb == "completion" || verb == "combo";
  }

  bool Apply(const RawStatement& s, RawOutput* out, std::string* error) override {
    const std::string& verb = s.words[0];
    if (verb == "tooltip") return Open(s, out, error);
    // The open block's kind decides which fields and statements are valid, so a tooltip statement
    // has to come first.
    if (!m_open) return RawFail(error, verb + " outside a tooltip block");
    std::map<std::string, std::string> values;
    if (!ParseRawKeyValues(s.words, 1, &values, error)) return false;
    if (verb == "item") return AddItem(values, error);
    if (verb == "completion") {
      if (m_inventory) return RawFail(error, "completion belongs to a simple tooltip");
      if (m_haveCompletion) return RawFail(error, "a simple tooltip has one completion");
      m_haveCompletion = true;
      for (const auto& kv : values) {
        bool known;
        if (!ApplyFinaleField(kv.first, kv.second, &m_completion, &known, error)) return false;
        if (!known) return RawFail(error, "unknown completion field " + kv.first);
      }
      return true;
    }
    if (!m_inventory) return RawFail(error, "combo belongs to an inventory tooltip");
    // Filled as a local and stored only once every field has parsed, so m_combos never holds a
    // half-read combo.
    Finale combo;
    for (const auto& kv : values) {
      bool known;
      if (!ApplyFinaleField(kv.first, kv.second, &combo, &known, error)) return false;
      if (known) continue;
      if (kv.first != "items") return RawFail(error, "unknown combo field " + kv.first);
      if (!ParseList(kv.second, 0xFFFF, &combo.items)) return RawFail(error, "bad items " + kv.second);
    }
    m_combos.push_back(combo);
    return true;
  }

  // Called by the writer when the block ends and by Open before a new one. Without an open block
  // it writes nothing, and the reset at its end brings back every default, so no item, combo or
  // count leaks into the next block.
  bool Close(RawOutput* out, std::string*) override {
    if (!m_open) return true;
    out->U8(m_locked);
    out->U32(uint32_t(m_state));
    out->F32(m_slide);
    // A given count replaces only the number written; the loops still write the items really read.
    // With count=9 and two items the file says 9 and holds two.
    out->U32(m_itemCount >= 0 ? uint32_t(m_itemCount) : uint32_t(m_items.size()));
    out->U16(m_slideSound);
    // The positions of all items come first, 6 bytes each, and a second pass adds the rest: two
    // items of a simple tooltip give 12 bytes of positions, then 8 of texts.
    for (const Item& i : m_items) {
      out->U16(i.layer);
      out->U16(i.level);
      out->U16(i.part);
    }
    if (!m_inventory) {
      for (const Item& i : m_items) out->U32(uint32_t(i.text));
      // Written even if no completion statement was read. The defaults then take 11 bytes: the
      // text, five zero list counts and the sound.
      WriteFinale(out, m_completion);
    } else {
      for (const Item& i : m_items) {
        out->U16(uint32_t(i.keys.size()));
        for (uint32_t k : i.keys) out->U32(k);
        out->U16(i.uses);
        out->U32(uint32_t(i.useText));
        out->U16(i.useSound);
        out->U32(uint32_t(i.wrongText));
        out->U16(i.wrongSound);
        out->U32(uint32_t(i.usedUpText));
      }
      out->U32(m_comboCount >= 0 ? uint32_t(m_comboCount) : uint32_t(m_combos.size()));
      for (const Finale& c : m_combos) {
        out->U16(uint32_t(c.items.size()));
        for (uint32_t index : c.items) out->U16(index);
        WriteFinale(out, c);
      }
    }
    *this = RawTooltipGroup();
    return true;
  }

 private:
  bool Open(const RawStatement& s, RawOutput* out, std::string* error) {
    // The writer closes a group only when the verb passes to another group, so a second tooltip
    // statement in a row must flush the first block here. This has to precede the assignment to
    // m_inventory, which Close reads to choose the layout and then resets.
    if (!Close(out, error)) return false;
    if (s.words.size() < 2 || (s.words[1] != "simple" && s.words[1] != "inventory"))
      return RawFail(error, "tooltip needs its kind: simple or inventory");
    m_inventory = s.words[1] == "inventory";
    std::map<std::string, std::string> values;
    if (!ParseRawKeyValues(s.words, 2, &values, error)) return false;
    for (const auto& kv : values) {
      const std::string& k = kv.first;
      const std::string& v = kv.second;
      uint32_t n;
      int32_t signedValue;
      if (k == "locked") {
        if (!ParseU(v, 0xFF, &n)) return RawFail(error, "bad locked " + v);
        m_locked = n;
      } else if (k == "state") {
        if (!ParseS32(v, &signedValue)) return RawFail(error, "bad state " + v);
        m_state = signedValue;
      } else if (k == "slide") {
        if (!ParseRawFloat(v, &m_slide)) return RawFail(error, "bad slide " + v);
      } else if (k == "slidesound") {
        if (!ParseU(v, 0xFFFF, &n)) return RawFail(error, "bad slidesound " + v);
        m_slideSound = n;
      } else if (k == "count" || k == "combos") {
        if (!ParseU(v, 0xFFFFFFFFull, &n)) return RawFail(error, "bad " + k + " " + v);
        (k == "count" ? m_itemCount : m_comboCount) = int64_t(n);
      } else {
        return RawFail(error, "unknown tooltip field " + k);
      }
    }
    // Set last, so a statement that fails above leaves no block open for Close to write.
    m_open = true;
    return true;
  }

  bool AddItem(const std::map<std::string, std::string>& values, std::string* error) {
    Item item;
    for (const auto& kv : values) {
      const std::string& k = kv.first;
      const std::string& v = kv.second;
      bool good;
      if (k == "layer") {
        good = ParseU(v, 0xFFFF, &item.layer);
      } else if (k == "level") {
        good = ParseU(v, 0xFFFF, &item.level);
      } else if (k == "part") {
        good = ParseU(v, 0xFFFF, &item.part);
      } else if (k == "text" && !m_inventory) {
        good = ParseS32(v, &item.text);
      } else if (k == "keys" && m_inventory) {
        // The number of keys is written as a u16, hence the second check on the list's length.
        good = ParseList(v, 0xFFFFFFFFull, &item.keys) && item.keys.size() <= 0xFFFF;
      } else if (k == "uses" && m_inventory) {
        good = ParseU(v, 0xFFFF, &item.uses);
      } else if (k == "usetext" && m_inventory) {
        good = ParseS32(v, &item.useText);
      } else if (k == "usesound" && m_inventory) {
        good = ParseU(v, 0xFFFF, &item.useSound);
      } else if (k == "wrongtext" && m_inventory) {
        good = ParseS32(v, &item.wrongText);
      } else if (k == "wrongsound" && m_inventory) {
        good = ParseU(v, 0xFFFF, &item.wrongSound);
      } else if (k == "usedup" && m_inventory) {
        good = ParseS32(v, &item.usedUpText);
      } else {
        return RawFail(error, "unknown item field " + k);
      }
      if (!good) return RawFail(error, "bad " + k + " " + v);
    }
    m_items.push_back(item);
    return true;
  }

  bool m_open = false;
  bool m_inventory = false;
  uint32_t m_locked = 0;
  int32_t m_state = 1;
  float m_slide = 0.0f;
  uint32_t m_slideSound = 0xFFFF;
  // 64 bits wide so that -1 can mean "not given" while every u32 up to 0xFFFFFFFF remains a count
  // that can be asked for.
  int64_t m_itemCount = -1;
  int64_t m_comboCount = -1;
  std::vector<Item> m_items;
  // Only guards against a second completion statement; Close does not look at it.
  bool m_haveCompletion = false;
  Finale m_completion;
  std::vector<Finale> m_combos;
};

}  // namespace

std::unique_ptr<RawStatementGroup> MakeRawTooltipGroup() {
  return std::unique_ptr<RawStatementGroup>(new RawTooltipGroup());
}
