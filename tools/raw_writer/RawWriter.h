// Builds the game's raw data files from a plain text description: the raw-file header, the layer
// block that starts every screen file, and typed fields for whatever a screen reads after it.
//
// The description, one statement per line; '#' starts a comment (outside quotes), blank lines are
// skipped. A statement is a verb and its words; a word in double quotes may hold blanks ("\""
// is a quote, "\\" a backslash). Numbers are read in the C locale: integers in decimal or 0x
// hexadecimal, floats as strtod reads them. Errors name the line: "line <n>: <reason>".
//
// Raw-file header
//   header [version=<u16>] [id=<text>]
//       u16 version (default 0x143), u32 length of the id with its zero byte, the id and a zero
//       byte (default "Murloft").
//
// Layer block (a screen file's layers, then its per-parameter tables and its layer words)
//   layers [header=<u8>] [width=<f32>] [height=<f32>] [params=<u32>] [count=<u32>]
//       opens the block: header byte (default 1), reference width and height (1024, 768). The
//       parameter and layer counts written are those of the block's param and layer statements;
//       params= and count= write other counts (for damaged files).
//   layer [<field>=<value>]...
//       one layer record of 71 bytes and its layer word; every field defaults to 0:
//         header=<u8>  kind=<u32 or tag>  flags=<u32 or names>  id=<u32>
//         draw=<x>,<y>,<z>  pick=<x>,<y>,<z>  block=<u8>  depth=<f32> | depthword=<u32>
//         tooltip=<u16>  parallax=<x>,<y>  block2=<u8>  extra=<u8>  mask=<u8>
//         box=<left>,<top>,<right>,<bottom>  word=<u16> (the layer word)
//       kind tags: XO MU CO BO BT FX AO QZ GO IT SO BG FG IO (kinds 0 to 13); flag names, joined
//       with '|': visible active armed fadein fadeout negative interface.
//   param              a parameter without a table (present word 0)
//   param table        a parameter with a table (present word 1): one entry statement per layer
//   param present=<u32>  the present word given; a table follows when it is not 0
//   param none         a parameter of which the screen kind keeps no record: nothing is written
//   entry <flag> [<value>]...
//       one layer's table entry: byte flag, u16 count of the values, the values as u32
//   end                closes the block (a statement of another group or the end of the text
//                      closes it too)
//
// Typed fields (written where they stand)
//   u8 | u16 | u32 | s8 | s16 | s32 <integer>...    little-endian integers of that width
//   f32 <number>...                                 IEEE singles
//   name <text>        8-bit text in a zero-padded field of 260 bytes (at most 259 bytes)
//   actions <width> [<element>]...
//       a scripted action list: byte count (at most 255), then the elements, each of width 1, 2
//       or 4 bytes
//   hex <byte>...      raw bytes in hexadecimal (for damaged files)
//
// Labels layer ("%s_labels_%d.raw", after its layer block)
//   labels [count=<u32>]
//       opens the labels: u32 count (that of the label statements unless count= is given)
//   label [layer=<u32>] [bottom=<u8>] [slide=<u16>] [at=<x>,<y>,<z>] [group=<u32>]
//       one label of 23 bytes: layer, bottom-anchored byte, slide distance, the point, the group;
//       every field defaults to 0
//
// Countdown layer ("%s_timer_%d.raw", after its layer block)
//   timer [text=<x>,<y>] [spare=<f32>] [size=<f32>]
//       f32 text x and y (default 0, 0), the spare number (0) and the text size (30)
//
// Level base ("%s_level_%d.raw", after its layer block; a level kind's own block follows it)
//   level [current=<u32>] [links=<u32>]
//       opens the block: u32 first parameter (default 0), then the links, then one record per
//       levelparam statement, which must be as many as the layer block's parameters. links=
//       writes another link count (for damaged files).
//   link <arrow layer> <target level>
//       one link: u32 arrow layer, u32 target level (before the parameters)
//   levelparam [<field>=<value>]...
//       one parameter's level-base fields in file order; every field has a default:
//         overclick=<u8> zoommode=<s32> fixed=<u8> inverted=<u8> nomenubar=<u8> notoolbar=<u8>
//         extrazoom=<f32> zoomratio=<f32> (1) topstart=<u8> waitsound=<u16> (0xFFFF)
//         waittext=<text> background=<name> music=<name> starttext=<text> timeouttext=<text>
//         timeoutsound=<u16> (0xFFFF) donetext=<text> ghosts=<u8>
//         ambient0=<min>,<max>,<sound>[,<once>] ambient1=... (0, 0, 0xFFFF, 0)
//         linksounds=<u16>,... one per link (each 0xFFFF by default)
//         action lists, elements separated by commas (empty by default): startshow starthide
//         startlock startunlock (2 bytes each) startlocktooltips startunlocktooltips (1 byte)
//         resetlocktooltips resetunlocktooltips (1 byte) resetunlockparams resetshow resethide
//         resetlock resetunlock (2 bytes)
//       a text is <value>[,<repeat>[,<spare>[,<done>]]] (default -1, 0, 0, 0); a name holds at
//       most 259 bytes (the whole word in quotes when it holds blanks: "music=a b.wav")
//
// Tooltip screens ("%s_tooltip_%d.raw", after their layer block)
//   tooltip simple|inventory [locked=<u8>] [state=<s32>] [slide=<f32>] [slidesound=<u16>]
//           [count=<u32>] [combos=<u32>]
//       opens the tooltip's data: locked byte (default 0), state (1, closed), slide distance (0),
//       item count (that of the item statements unless count= is given), slide sound (0xFFFF),
//       the items' layer, level and part; then the kind's data: the simple tooltip's item texts
//       and completion, or the inventory's item data, combo count (combos= writes another) and
//       combos
//   item [layer=<u16>] [level=<u16>] [part=<u16>]      layer 0xFFFF (none), level and part 0
//       simple:    [text=<s32>]                        -1
//       inventory: [keys=<u32>,...] [uses=<u16>] [usetext=<s32>] [usesound=<u16>]
//                  [wrongtext=<s32>] [wrongsound=<u16>] [usedup=<s32>]
//                                                      no keys, 1 use, texts -1, sounds 0xFFFF
//   completion [text=<s32>] [unlockparams=<e>,...] [show=...] [hide=...] [lock=...]
//              [unlock=...] [sound=<u16>]
//       the simple tooltip's completion (text -1, empty lists, sound 0xFFFF without it); list
//       elements are u16
//   combo [items=<u16>,...] [text=<s32>] [unlockparams=...] [show=...] [hide=...] [lock=...]
//         [unlock=...] [sound=<u16>]
//       one combo of an inventory tooltip
//
// Menu scenes ("%s_menu_%d.raw", after their layer block)
//   menu [count=<u32>] [fixedcount=<u32>]
//       opens the menu block: u32 count of the menulayer statements and their records of 20
//       bytes, then u32 count of the menufixed statements and their records of 56 bytes (count=
//       and fixedcount= write other counts, for damaged files)
//   menulayer [layer=<u32>] [endonly=<u8>] [main=<u8>] [depth=<f32>] [parallax=<x>,<y>]
//       one zoomed layer: its layer (by default the record's position), the end-only and
//       main-page bytes, two unused bytes, depth and parallax; every other field defaults to 0
//   menufixed [layer=<u32>]
//       one fixed layer: its layer (by default its position among the fixed records), then 52
//       zero bytes; fixed records follow every menulayer
// Match-three screen ("%s_level_%d.raw" of type 0xC005, after its level-base block)
//   match3 [frame=<u32>] [board=<u32>] [score=<x>,<y>]
//       opens the block: the scene group whose texture frames the board (default 0), the board
//       layer (1) and the score's point (0, 0); one match3param statement per parameter follows
//   match3param [<field>=<value>]...
//       one parameter's 317 bytes; every field has a default:
//         atlas=<columns>,<rows> (4, 2)  size=<columns>,<rows> (8, 8)  kinds=<u8> (5)  first=<u8> (0)
//         flags=<u8 or names> (swap; names slide onecell swap joined with '|')
//         selection=<u32> (0xFFFFFF00)  texture=<name> (none)  drawboard=<u8> (0)  hintkind=<u8> (0)
//         hintdelay=<f32> (90)  reserved1=<u32> (0)  nextparam=<s32> (-1)  nextlevel=<s32> (-1)
//         reserved2=<u32> (0)  points=<s32> (10)  goal=<s32> (300)  page40=<s32> (0)
//         popup=<f32> (1, seconds)  movesound winsound matchsound=<u16> (0xFFFF)  hints=<u16> (0)
// Picture-grid screen ("%s_level_%d.raw" of type 0xC002, after its level-base block)
//   jigsaw [frame=<u32>] [picture=<u32>]
//       opens the block: the scene group whose texture frames the board (default 0) and the
//       picture layer (1); one jigsawparam statement per parameter follows
//   jigsawparam [<field>=<value>]...
//       one parameter's record: 550 bytes and columns + rows + 2 x columns x rows mask bytes;
//       every field has a default:
//         size=<columns>,<rows> (3, 3)  skipcolumns skiprows skipcellsa skipcellsb=<i>,<j>...
//         (the indices a mask leaves out of the solution overlay; none)  blank=<s16> (-1)
//         mechanics=<u16 or names> (swap; names slide horizontal vertical shift swap rotate flip
//         joined with '|')  selection=<u32> (0xFFFFFF00)  shuffle=<u8> (20)  picture=<name>
//         back=<name> (none)  showpicture=<u8> (0)  nextparam nextlevel=<s32> (-1)
//         reserved=<u32> (0)  clicksound solvedsound=<u16> (0xFFFF)  hints=<u16> (0)
//
// Sliding-block screen ("%s_level_%d.raw" of type 0xC004, after its level-base block)
//   sliding [frame=<u32>] [board=<u32>]
//       opens the block: the scene group whose texture covers the board (default 0) and the board
//       layer (1); one slidingparam statement per parameter follows, each with its own statements
//   slidingparam [<field>=<value>]...
//       opens a parameter, written once its last statement is read:
//         tiles=<columns>,<rows> (4, 2)  map=<u16>,... (one per tile; every tile 1 by default)
//         size=<columns>,<rows> (6, 6; at most 255)  exita=<u32> exitb=<u32> (4)  texture=<name>
//         nextparam=<s32> nextlevel=<s32> (-1)  reserved=<u32> (0)
//         clicksound solvedsound=<u16> (0xFFFF)  hints=<u16> (0)
//   slidingtype [moves=<horizontal|vertical or a number>] [cells=<dx>,<dy>;...|none]
//       one block type (no moves, no cells by default); types are numbered in order from 0
//   slidingblock [layout=a|b] [id=<s16>] [type=<n>] [at=<column>,<row>] [tiles=<t>,...] [key=0|1]
//       a block of that type with its anchor at the cell: one tile for all its cells, or one each
//       (default tile 0, id 0, type 0, at 0,0); it must lie on the board and on no other block
//   slidinggoal [layout=a|b] cells=<column>,<row>;...     goal cells
//   slidingcell [layout=a|b] at=<column>,<row> [anchor=<c>,<r>] [tile=<s16>] [type=<u16>] [id=<s16>]
//               [flags=<u16>]
//       one cell's fields as given (for damaged files); cells start empty (-1, -1, -1, 0xFFFF, -1, 0)
//   Layout B is layout A unless a statement names layout b.
// Shooting gallery ("%s_level_%d.raw" of type 0xC003, after its level-base block; written when
// the block closes)
//   shoot [score=<x>,<y>]
//       opens the block: the score's point (0, 0)
//   shoottarget [layer=<u32>] [enabled=<u8>]
//       one target of 8 bytes: its layer (0) and enabled byte (1); all come before the params
//   shootparam [<field>=<value>]...
//       one parameter; every field has a default:
//         grid=<columns>,<rows> (no grid; sets layout 1)  layout=<u8> (0)  gridtop=<f32> (0)
//         texture=<name> (none)  spawn=<min>,<max> (1, 2 seconds)  spawncount=<u8> (3)
//         life=<min>,<max> (1, 3 seconds)  spare2=<u32>  nextparam=<s32> (-1)  nextlevel=<s32> (-1)
//         spare=<u32>  goal=<s32> (100)  solve=<s32> (20)  lose=<s32> (-50)  solvepopup=<f32> (1)
//         buttonsound misssound winsound=<u16> (0xFFFF)  types=<u8>,... (one per target, all 0)
//         losetext=<text> (-1)  hints=<u16> (0)
//   shoottype [<field>=<value>]...
//       one target type of the last shootparam: escape=<s32> (0) hit=<s32> (10) particle=<u8> (0)
//       sound=<u16> (0xFFFF) fadein=<f32> (0.5) fadeout=<f32> (0.5) text=<text> (-1) target=<u8> (0)
// Find-the-objects scene ("%s_level_%d.raw", after its level block)
//   scene [view=<u8>] [played=<u8>]
//       opens the block: one sceneparam per parameter of the layer block, each followed by its
//       mode, depends and answer statements; the tail (picture sizes, scene-view byte, sweep-played
//       byte and the masks) is written when the block closes
//   sceneparam [<field>=<value>]...
//       visibleslots=<u32> (5) subset=<u32> (0) startmode=<s32> (0) negative=<e>,... (u16)
//       negparam=<s32> (-1) neglevel=<s32> (-1) negmode=<s32> (14) negtext=<text>
//       interface=<e>,... (u16) noburst=<layer>,... sparkles=<layer>,... (the layers whose byte
//       is 1) ghostsound=<u16> (0xFFFF) ghostsparkle=<u8> ghostburst=<u8> question=<s32> (-1)
//       layout=<u32> (1) found=<s>,<s>,<s>,<s> listdone=<s>,<s>,<s>,<s> (0xFFFF each)
//   mode <0-3> [<field>=<value>]...
//       a search mode of the last sceneparam (the others keep their defaults): sparkle=<u8>
//       burst=<u8> starttext=<text> endtext=<text> random=<u8> seconds=<s32> (-1)
//       flashlight=<u8> reserved=<u8> ghosts=<u8> nextparam=<s32> (-1) nextlevel=<s32> (-1)
//       nextmode=<s32> (6) locktooltips=<e>,... unlocktooltips=<e>,... (u8) parts=<s32>,...
//   depends <layer> [reserved=<u16>] <dependent>...
//       the dependent parts of a layer of the last sceneparam
//   answer [right=<u8>] [text=<s32>] [<r|w><field>=<value>]...
//       the next of the last sceneparam's four answers (those not given stay empty: text -1):
//       its right (r) and wrong (w) outcomes' text=<s32> param=<s32> level=<s32> (-1 each)
//       sound=<u16> (0xFFFF) and lists addin=<e>,... (u32) show hide lock unlock params (u16);
//       the right outcome's lists exist only with right=1
//   picture <layer> <width> <height>   a part's picture size (every other layer 0 x 0)
//   mask rows=<row>,... | file=<name> | words=<u32>,... [count=<u32>]
//       a pick mask: rows of 0 and 1 (top first, stored bottom first), an art builder's mask
//       record (u32 word count, then the words) below the include folder, or raw words; count=
//       writes another word count (for damaged files)
//
// Other blocks (the other mini-games' ...) come as further statement groups: a class
// derived from RawStatementGroup in a file of its own, listed in RawStatementGroups.cpp. A group
// takes its verbs; the writer closes the group in use when a statement of another group follows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ToolFiles.h"

struct RawStatement {
  int line;
  std::vector<std::string> words;  // the verb first
};

// The file being written, and what the blocks written so far tell the later ones.
class RawOutput {
 public:
  void U8(uint32_t value) { bytes.push_back(uint8_t(value)); }
  void U16(uint32_t value);
  void U32(uint32_t value);
  void F32(float value);
  // The text in a zero-padded field of size bytes (the caller checks that it fits).
  void Field(const std::string& text, size_t size);

  Bytes bytes;
  // Of the last layer block: its layer and parameter counts as written.
  uint32_t layerCount = 0;
  uint32_t paramCount = 0;
  // Where files that a description names are read from (the scene's masks); empty: the current
  // folder.
  std::string includeFolder;
};

class RawStatementGroup {
 public:
  virtual ~RawStatementGroup() = default;
  // Whether the verb is one of this group's.
  virtual bool Takes(const std::string& verb) const = 0;
  // One statement of the group; false with the reason in error (the writer adds the line).
  virtual bool Apply(const RawStatement& statement, RawOutput* out, std::string* error) = 0;
  // A statement of another group follows, or the text ends: a group that holds data back writes
  // it now. False with the reason in error.
  virtual bool Close(RawOutput*, std::string*) { return true; }
};

typedef std::unique_ptr<RawStatementGroup> (*RawGroupMaker)();

// Every group the writer knows, in the order they are asked for a verb.
const std::vector<RawGroupMaker>& RawStatementGroupMakers();

// The groups of this folder.
std::unique_ptr<RawStatementGroup> MakeRawHeaderGroup();
std::unique_ptr<RawStatementGroup> MakeRawLayerBlockGroup();
std::unique_ptr<RawStatementGroup> MakeRawFieldGroup();
std::unique_ptr<RawStatementGroup> MakeRawLabelsGroup();
std::unique_ptr<RawStatementGroup> MakeRawTimerGroup();
std::unique_ptr<RawStatementGroup> MakeRawLevelGroup();
std::unique_ptr<RawStatementGroup> MakeRawTooltipGroup();
// The menu scenes' block.
std::unique_ptr<RawStatementGroup> MakeRawMenuGroup();
// ---- The mini-games' blocks ----
std::unique_ptr<RawStatementGroup> MakeRawMatch3Group();
std::unique_ptr<RawStatementGroup> MakeRawJigsawGroup();
std::unique_ptr<RawStatementGroup> MakeRawSlidingGroup();
std::unique_ptr<RawStatementGroup> MakeRawShootGroup();
// The find-the-objects scene's block.
std::unique_ptr<RawStatementGroup> MakeRawSceneGroup();

// Splits a line into words (quotes and comments as above); false for an unterminated quote.
bool SplitRawLine(const std::string& line, std::vector<std::string>* words, std::string* error);

class RawWriter {
 public:
  // Builds the file of a description; false with "line <n>: <reason>" in error.
  bool Parse(const std::string& text, std::string* error);
  // The folder the files a description names are read from.
  void SetIncludeFolder(const std::string& folder) { m_includeFolder = folder; }
  const Bytes& GetBytes() const { return m_output.bytes; }
  // The file written to path (temporary file renamed into place).
  bool Write(const std::string& path, std::string* error) const;

 private:
  RawOutput m_output;
  std::string m_includeFolder;
};
