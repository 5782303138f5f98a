// The sliding-block screen's own block of a level file, after the level-base block: the frame's
// scene group and the board layer, then per parameter its tile map, block types, board size, two
// layouts with their exits, the tiles picture and the param's numbers. A parameter is held back
// until its last statement, since its types and layouts come in statements of their own.
#include <map>

#include "RawFields.h"
#include "RawWriter.h"

namespace {

constexpr size_t kNameSize = 260;
constexpr uint32_t kNoSound = 0xFFFF;
// Limit for the sides of both the tile picture and the board, so a board has at most 255 * 255 =
// 65025 cells.
constexpr uint32_t kMaxSide = 255;
// Key and goal are separate bits of a cell's flags, so a cell can have both: 0xC000.
constexpr uint16_t kKeyFlag = 0x8000;
constexpr uint16_t kGoalFlag = 0x4000;

// The defaults describe a cell without a block. A tile of -1 is what AddBlock takes as free, and
// in 16 bits each -1 has the same pattern as the 0xFFFF of blockType.
struct Cell {
  int32_t anchorColumn = -1, anchorRow = -1, tile = -1;
  uint32_t blockType = 0xFFFF;
  int32_t blockId = -1;
  uint32_t flags = 0;
};

// Each pair in cells is an offset from the anchor a slidingblock gives, not a place on the board.
struct BlockType {
  std::vector<std::pair<int32_t, int32_t>> cells;
  uint32_t moves = 0;
};

struct Param {
  uint32_t tileColumns = 4, tileRows = 2;
  std::vector<uint32_t> map;  // empty: every tile exists
  uint32_t columns = 6, rows = 6;
  uint32_t exitA = 4, exitB = 4;
  std::string texture;
  int32_t nextParam = -1, nextLevel = -1;
  uint32_t reserved = 0;
  uint32_t clickSound = kNoSound, solvedSound = kNoSound, hints = 0;
  std::vector<BlockType> types;
  // Index 0 is layout a and index 1 is layout b. Both are stored row by row, columns * rows cells
  // each.
  std::vector<Cell> layouts[2];
  bool layoutBGiven = false;
};

// Leaves *out as it was on failure, so ParseMoves can try a number first and then go on to names.
bool ParseUnsigned(const std::string& text, uint64_t limit, uint32_t* out) {
  uint64_t v;
  if (!ParseRawUnsigned(text, limit, &v)) return false;
  *out = uint32_t(v);
  return true;
}

bool ParseSigned(const std::string& text, int64_t low, int64_t high, int32_t* out) {
  int64_t v;
  if (!ParseRawSigned(text, low, high, &v)) return false;
  *out = int32_t(v);
  return true;
}

// Keeps empty parts: "1,2" gives "1" and "2", "1," gives "1" and an empty part, and an empty text
// gives one empty part. The result therefore has at least one entry, one more than there are
// separators.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

// "<a>,<b>" of two signed 16-bit numbers.
bool ParsePair(const std::string& text, int32_t* a, int32_t* b) {
  const std::vector<std::string> parts = Split(text, ',');
  return parts.size() == 2 && ParseSigned(parts[0], -32768, 32767, a) && ParseSigned(parts[1], -32768, 32767, b);
}

// Unlike ParsePair this takes no negative numbers and stops at 255. Zero is accepted, and a board
// with a zero side simply has no cells.
bool ParseSides(const std::string& text, uint32_t* a, uint32_t* b) {
  const std::vector<std::string> parts = Split(text, ',');
  return parts.size() == 2 && ParseUnsigned(parts[0], kMaxSide, a) && ParseUnsigned(parts[1], kMaxSide, b);
}

// "<dx>,<dy>;<dx>,<dy>..." (the text "none" for a type without cells).
bool ParsePairs(const std::string& text, std::vector<std::pair<int32_t, int32_t>>* out) {
  // Cleared first, so the pairs given replace what the list held before.
  out->clear();
  if (text == "none") return true;
  for (const std::string& part : Split(text, ';')) {
    int32_t a, b;
    if (!ParsePair(part, &a, &b)) return false;
    out->push_back({a, b});
  }
  return true;
}

// Move names joined with '|' (horizontal, vertical), "none", or a number.
bool ParseMoves(const std::string& text, uint32_t* moves) {
  // A plain number is tried before the names, so 3 and horizontal|vertical give the same result: 1
  // | 2 = 3.
  if (ParseUnsigned(text, 0xFF, moves)) return true;
  *moves = 0;
  if (text == "none") return true;
  for (const std::string& name : Split(text, '|')) {
    if (name == "horizontal") {
      *moves |= 1;
    } else if (name == "vertical") {
      *moves |= 2;
    } else {
      return false;
    }
  }
  return true;
}

class RawSlidingGroup : public RawStatementGroup {
 public:
  // Apply tells these verbs apart one by one and hands the last, slidingcell, to AddCell without a
  // test. A verb added only here would be read as a slidingcell.
  bool Takes(const std::string& verb) const override {
    return verb == "sliding" || verb == "slidingparam" || verb == "slidingtype" || verb == "slidingblock" ||
           verb == "slidinggoal" || verb == "slidingcell";
  }

  bool Apply(const RawStatement& s, RawOutput* out, std::string* error) override {
    std::map<std::string, std::string> values;
    if (!ParseRawKeyValues(s.words, 1, &values, error)) return false;
    const std::string& verb = s.words[0];
    if (verb == "sliding") {
      // Writes the last parameter of the block before and checks its count, both of which must
      // happen before Open puts out the new block's first numbers.
      if (!Close(out, error)) return false;
      return Open(values, out, error);
    }
    if (!m_open) return RawFail(error, verb + " outside a sliding block");
    if (verb == "slidingparam") {
      // The next slidingparam is what ends the one before it, so that one goes out now, before
      // m_param is overwritten.
      if (!FlushParam(out, error)) return false;
      m_param = Param();
      m_hasParam = true;
      for (const auto& kv : values) {
        if (!SetField(kv.first, kv.second, &m_param, error)) return false;
      }
      // Done after all the fields are read, since size= sets the dimensions. CellAt relies on both
      // layouts having exactly columns * rows cells; the default 6 by 6 board gets 36.
      for (std::vector<Cell>& layout : m_param.layouts) layout.assign(size_t(m_param.columns) * m_param.rows, Cell());
      return true;
    }
    // The remaining verbs all change m_param, so they need a slidingparam before them in the same
    // block.
    if (!m_hasParam) return RawFail(error, verb + " before its slidingparam");
    if (verb == "slidingtype") return AddType(values, error);
    if (verb == "slidingblock") return AddBlock(values, error);
    if (verb == "slidinggoal") return AddGoals(values, error);
    return AddCell(values, error);
  }

  // The last parameter has no slidingparam after it to push it out, so it is flushed here. That
  // must come before the comparison, because FlushParam is what raises m_params.
  bool Close(RawOutput* out, std::string* error) override {
    if (!m_open) return true;
    if (!FlushParam(out, error)) return false;
    m_open = false;
    if (m_params != out->paramCount)
      return RawFail(error, "the sliding block has " + std::to_string(m_params) + " parameters, its layer block " +
                                std::to_string(out->paramCount));
    return true;
  }

 private:
  bool Open(const std::map<std::string, std::string>& values, RawOutput* out, std::string* error) {
    uint32_t frame = 0, board = 1;
    for (const auto& kv : values) {
      if (kv.first == "frame") {
        if (!ParseUnsigned(kv.second, 0xFFFFFFFFull, &frame)) return RawFail(error, "bad frame " + kv.second);
      } else if (kv.first == "board") {
        if (!ParseUnsigned(kv.second, 0xFFFFFFFFull, &board)) return RawFail(error, "bad board " + kv.second);
      } else {
        return RawFail(error, "unknown sliding field " + kv.first);
      }
    }
    // These two numbers go out at once, since no count precedes them; only the parameters are held
    // back.
    out->U32(frame);
    out->U32(board);
    m_open = true;
    m_hasParam = false;
    // Counts the parameters of this block alone, as Close compares it with the output's count for
    // the level.
    m_params = 0;
    return true;
  }

  // Plain fields go through the tables by width, the rest through the branches below. The limits
  // match the widths FlushParam writes, so a field's limit and its write must change together.
  static bool SetField(const std::string& k, const std::string& v, Param* p, std::string* error) {
    const std::map<std::string, uint32_t*> words = {
        {"clicksound", &p->clickSound}, {"solvedsound", &p->solvedSound}, {"hints", &p->hints}};
    const std::map<std::string, uint32_t*> dwords = {
        {"exita", &p->exitA}, {"exitb", &p->exitB}, {"reserved", &p->reserved}};
    const std::map<std::string, int32_t*> ints = {{"nextparam", &p->nextParam}, {"nextlevel", &p->nextLevel}};
    bool ok = true;
    if (words.count(k)) {
      ok = ParseUnsigned(v, 0xFFFF, words.at(k));
    } else if (dwords.count(k)) {
      ok = ParseUnsigned(v, 0xFFFFFFFFull, dwords.at(k));
    } else if (ints.count(k)) {
      ok = ParseSigned(v, INT32_MIN, INT32_MAX, ints.at(k));
    } else if (k == "tiles") {
      ok = ParseSides(v, &p->tileColumns, &p->tileRows);
    } else if (k == "size") {
      ok = ParseSides(v, &p->columns, &p->rows);
    } else if (k == "map") {
      // The entries are not compared with tiles= here, because map= comes earlier in the
      // alphabetical order of the fields. FlushParam checks the number once both are known.
      p->map.clear();
      for (const std::string& part : Split(v, ',')) {
        uint32_t entry;
        if (!ParseUnsigned(part, 0xFFFF, &entry)) return RawFail(error, "bad map entry " + part);
        p->map.push_back(entry);
      }
    } else if (k == "texture") {
      if (v.size() >= kNameSize) return RawFail(error, "texture is longer than 259 bytes");
      p->texture = v;
    } else {
      return RawFail(error, "unknown slidingparam field " + k);
    }
    return ok ? true : RawFail(error, "bad " + k + " " + v);
  }

  bool AddType(const std::map<std::string, std::string>& values, std::string* error) {
    BlockType type;
    for (const auto& kv : values) {
      if (kv.first == "moves") {
        if (!ParseMoves(kv.second, &type.moves)) return RawFail(error, "bad moves " + kv.second);
      } else if (kv.first == "cells") {
        if (!ParsePairs(kv.second, &type.cells)) return RawFail(error, "bad cells " + kv.second);
      } else {
        return RawFail(error, "unknown slidingtype field " + kv.first);
      }
    }
    // A type's number is its place in this list, counted from 0, and slidingblock refers to it by
    // that number.
    m_param.types.push_back(type);
    return true;
  }

  // The layout a statement names (a unless layout=b); null with the reason for another name.
  std::vector<Cell>* Layout(const std::map<std::string, std::string>& values, std::string* error) {
    const auto it = values.find("layout");
    if (it == values.end() || it->second == "a") return &m_param.layouts[0];
    if (it->second == "b") {
      // Naming layout b in any block, goal or cell statement is enough for it to be written as it
      // stands, in place of a copy of layout a.
      m_param.layoutBGiven = true;
      return &m_param.layouts[1];
    }
    RawFail(error, "layout is a or b, not " + it->second);
    return nullptr;
  }

  // Gives null for a place off the board. The signs are tested before the casts, since a negative
  // number cast to unsigned would turn into a huge one. On a board six wide, column 2 of row 3 is
  // cell 2 + 3 * 6 = 20.
  Cell* CellAt(std::vector<Cell>* layout, int32_t column, int32_t row) {
    if (column < 0 || row < 0 || uint32_t(column) >= m_param.columns || uint32_t(row) >= m_param.rows) return nullptr;
    return &(*layout)[size_t(column) + size_t(row) * m_param.columns];
  }

  // A block of a type at its anchor: id, type, at, tiles (one for every cell, or one each), key.
  bool AddBlock(const std::map<std::string, std::string>& values, std::string* error) {
    std::vector<Cell>* layout = Layout(values, error);
    if (!layout) return false;
    int32_t id = 0, column = 0, row = 0;
    uint32_t type = 0, key = 0;
    // Without tiles= every cell of the block gets tile 0.
    std::vector<int32_t> tiles = {0};
    for (const auto& kv : values) {
      bool ok = true;
      // Already read by Layout above; the empty branch keeps it from being reported as unknown.
      if (kv.first == "layout") {
      } else if (kv.first == "id") {
        ok = ParseSigned(kv.second, -32768, 32767, &id);
      } else if (kv.first == "type") {
        ok = ParseUnsigned(kv.second, 0xFFFF, &type);
      } else if (kv.first == "at") {
        ok = ParsePair(kv.second, &column, &row);
      } else if (kv.first == "key") {
        ok = ParseUnsigned(kv.second, 1, &key);
      } else if (kv.first == "tiles") {
        tiles.clear();
        for (const std::string& part : Split(kv.second, ',')) {
          int32_t t;
          ok = ok && ParseSigned(part, -32768, 32767, &t);
          tiles.push_back(t);
        }
      } else {
        return RawFail(error, "unknown slidingblock field " + kv.first);
      }
      if (!ok) return RawFail(error, "bad " + kv.first + " " + kv.second);
    }
    // Types are looked up by number at once, so a slidingtype must come before the blocks that use
    // it.
    if (type >= m_param.types.size()) return RawFail(error, "slidingblock of type " + std::to_string(type) + ", not yet given");
    const BlockType& t = m_param.types[type];
    // One tile serves all cells, otherwise there must be one per cell: a type of three cells takes
    // one or three tiles, not two.
    if (tiles.size() != 1 && tiles.size() != t.cells.size())
      return RawFail(error, "slidingblock gives " + std::to_string(tiles.size()) + " tiles to a type of " +
                                std::to_string(t.cells.size()) + " cells");
    for (size_t i = 0; i < t.cells.size(); ++i) {
      // With at=2,3 and the offsets 0,0 and 1,0 the block covers columns 2 and 3 of row 3. Each
      // cell also stores the anchor 2,3, not its own place.
      Cell* cell = CellAt(layout, column + t.cells[i].first, row + t.cells[i].second);
      if (!cell) return RawFail(error, "slidingblock " + std::to_string(id) + " leaves the board");
      if (cell->tile != -1) return RawFail(error, "slidingblock " + std::to_string(id) + " lies on another block");
      cell->anchorColumn = column;
      cell->anchorRow = row;
      cell->tile = tiles.size() == 1 ? tiles[0] : tiles[i];
      cell->blockType = type;
      cell->blockId = id;
      // Keeps a goal bit set earlier, so slidinggoal may come before or after the blocks. A key
      // block on a goal cell ends with 0xC000.
      cell->flags = (cell->flags & kGoalFlag) | (key ? kKeyFlag : 0);
    }
    return true;
  }

  // Goal cells: cells=<c>,<r>;<c>,<r>...
  bool AddGoals(const std::map<std::string, std::string>& values, std::string* error) {
    std::vector<Cell>* layout = Layout(values, error);
    if (!layout) return false;
    for (const auto& kv : values) {
      if (kv.first == "layout") continue;
      std::vector<std::pair<int32_t, int32_t>> cells;
      // The text "none" passes as a list without cells and marks nothing.
      if (kv.first != "cells" || !ParsePairs(kv.second, &cells)) return RawFail(error, "slidinggoal takes cells=<c>,<r>;...");
      for (const auto& at : cells) {
        Cell* cell = CellAt(layout, at.first, at.second);
        if (!cell) return RawFail(error, "a goal off the board");
        // Adds the bit without touching the block data or key bit already in the cell.
        cell->flags |= kGoalFlag;
      }
    }
    return true;
  }

  // One cell's twelve bytes as given (for damaged files): at=<c>,<r> anchor=<c>,<r> tile type id flags.
  bool AddCell(const std::map<std::string, std::string>& values, std::string* error) {
    std::vector<Cell>* layout = Layout(values, error);
    if (!layout) return false;
    const auto at = values.find("at");
    // Left unset on purpose of the test below: they are used only once ParsePair has filled both.
    int32_t column, row;
    if (at == values.end() || !ParsePair(at->second, &column, &row)) return RawFail(error, "slidingcell needs at=<c>,<r>");
    Cell* cell = CellAt(layout, column, row);
    if (!cell) return RawFail(error, "slidingcell off the board");
    // Fields left out keep what earlier statements put in the cell. Nothing is checked against
    // other blocks or the types, and flags= replaces all the bits, goal and key included.
    for (const auto& kv : values) {
      bool ok = true;
      if (kv.first == "layout" || kv.first == "at") {
      } else if (kv.first == "anchor") {
        ok = ParsePair(kv.second, &cell->anchorColumn, &cell->anchorRow);
      } else if (kv.first == "tile") {
        ok = ParseSigned(kv.second, -32768, 32767, &cell->tile);
      } else if (kv.first == "type") {
        ok = ParseUnsigned(kv.second, 0xFFFF, &cell->blockType);
      } else if (kv.first == "id") {
        ok = ParseSigned(kv.second, -32768, 32767, &cell->blockId);
      } else if (kv.first == "flags") {
        ok = ParseUnsigned(kv.second, 0xFFFF, &cell->flags);
      } else {
        return RawFail(error, "unknown slidingcell field " + kv.first);
      }
      if (!ok) return RawFail(error, "bad " + kv.first + " " + kv.second);
    }
    return true;
  }

  // Six 16-bit numbers make the twelve bytes of a cell. The cells go out row by row, as CellAt
  // numbers them. The signed values were parsed within 16 bits, so their low halves hold them
  // whole.
  static void WriteCells(RawOutput* out, const std::vector<Cell>& cells) {
    for (const Cell& c : cells) {
      out->U16(uint32_t(c.anchorColumn));
      out->U16(uint32_t(c.anchorRow));
      out->U16(uint32_t(c.tile));
      out->U16(c.blockType);
      out->U16(uint32_t(c.blockId));
      out->U16(c.flags);
    }
  }

  // Writes the held parameter, if there is one. Clearing m_hasParam first means a parameter is not
  // written twice when Close follows.
  bool FlushParam(RawOutput* out, std::string* error) {
    if (!m_hasParam) return true;
    m_hasParam = false;
    const Param& p = m_param;
    // The default of 4 by 2 makes 8 tiles, so a map given for it needs 8 entries. A wrong number
    // fails before any byte of the parameter is written.
    const size_t tiles = size_t(p.tileColumns) * p.tileRows;
    if (!p.map.empty() && p.map.size() != tiles)
      return RawFail(error, "the map has " + std::to_string(p.map.size()) + " entries for " + std::to_string(tiles) + " tiles");
    out->U16(p.tileColumns);
    out->U16(p.tileRows);
    // An empty map still goes out in full, with a 1 for each tile.
    for (size_t i = 0; i < tiles; ++i) out->U16(p.map.empty() ? 1 : p.map[i]);
    out->U16(uint32_t(p.types.size()));
    for (const BlockType& t : p.types) {
      out->U16(uint32_t(t.cells.size()));
      for (const auto& d : t.cells) {
        out->U16(uint32_t(d.first));
        // Each offset takes twelve bytes: the column step, a zero word, the row step and six zero
        // bytes.
        out->U16(0);
        out->U16(uint32_t(d.second));
        for (int i = 0; i < 6; ++i) out->U8(0);
      }
      out->U8(t.moves);
    }
    out->U16(p.columns);
    out->U16(p.rows);
    WriteCells(out, p.layouts[0]);
    out->U32(p.exitA);
    // When no statement named layout b, layout a is written a second time, so the file has both.
    // Each layout is followed by its own exit, which stays separate even then.
    WriteCells(out, p.layoutBGiven ? p.layouts[1] : p.layouts[0]);
    out->U32(p.exitB);
    out->Field(p.texture, kNameSize);
    out->U32(uint32_t(p.nextParam));
    out->U32(uint32_t(p.nextLevel));
    out->U32(p.reserved);
    out->U16(p.clickSound);
    out->U16(p.solvedSound);
    out->U16(p.hints);
    // Reached only after a complete write, so it counts the parameters that went out in full.
    ++m_params;
    return true;
  }

  bool m_open = false;
  bool m_hasParam = false;
  uint32_t m_params = 0;
  // The one parameter being gathered. Its contents count only while m_hasParam is true, and the
  // next slidingparam replaces them with defaults.
  Param m_param;
};

}  // namespace

// Hands the caller ownership of a new group with no block open; its class is not visible outside
// this file.
std::unique_ptr<RawStatementGroup> MakeRawSlidingGroup() { return std::unique_ptr<RawStatementGroup>(new RawSlidingGroup()); }
