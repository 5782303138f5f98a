// The sliding-block screen's files over level files of the raw writer: the kind's part of the level
// file with several block types and both layouts, a short read at every byte, each refusal, the
// picture name's end, and the state block's round trip, its skip rule and its refusals.
#include <algorithm>
#include <cstring>

#include "C3DObjectRawBuffer.h"
#include "CStreamMemory.h"
#include "DamagedFields.h"
#include "OrvaneStrings.h"
#include "SlidingFixture.h"
#include "TempFolder.h"
#include "MiniGameProbe.h"

namespace {

// Reads a level file into a level of no world (its result).
HRESULT Read(ScreenLayeredLevelSliding* level, const Bytes& file) {
  // Failing to open the stream gives the same RESULT_FAIL as a refused file, so a test that
  // expects a refusal cannot tell the two apart.
  CStreamMemory s(STREAM_READ, static_cast<const void*>(file.data()), file.size());
  if (s.Open() < 0) return RESULT_FAIL;
  return level->ReadReleaseData(&s);
}

// Builds a level file of this one param and reads it into a fresh level. The result is taken
// before Unload, which runs after a refusal as well.
HRESULT ReadDescription(const std::string& param) {
  ScreenLayeredLevelSliding level(nullptr, 0);
  const HRESULT r = Read(&level, RawBytes(SlidingLevel({param})));
  level.Unload();
  return r;
}

// The block as SaveState writes it, copied out so that states can be compared byte for byte.
// EXPECT is used because ASSERT cannot stand in a function that returns a value.
Bytes Saved(ScreenLayeredLevelSliding* level) {
  C3DObjectRawBuffer out;
  EXPECT_EQ(level->SaveState(&out), RESULT_OK);
  return Bytes(out.Bytes(), out.Bytes() + out.Size());
}

// The counterpart of Saved: feeds a block to LoadState and hands back its result, so refusals can
// be tested too.
HRESULT Load(ScreenLayeredLevelSliding* level, const Bytes& block) {
  CStreamMemory s(STREAM_READ, static_cast<const void*>(block.data()), block.size());
  if (s.Open() < 0) return RESULT_FAIL;
  return level->LoadState(&s, 0);
}

// A second param beside the small one: three block types (one of no cells, one with offsets to
// the left and up), a tile map with a gap, exits 1 and 3.
const char kSecondParam[] =
    "slidingparam tiles=2,2 map=1,0,1,1 size=3,2 exita=1 exitb=3 texture=second.png nextparam=0 nextlevel=-1 "
    "reserved=77 clicksound=5 solvedsound=6 hints=4\n"
    "slidingtype moves=vertical cells=0,0;-1,0;0,-1\n"
    "slidingtype moves=none cells=none\n"
    "slidingtype moves=horizontal|vertical cells=0,0\n"
    "slidingblock id=3 type=0 at=1,1 tiles=2,3,0 key=1\n"
    "slidinggoal cells=2,0\n"
    "slidingblock layout=b id=3 type=2 at=2,1 tiles=3\n";

// Param 0 is the small puzzle and param 1 the second one. Reading both shows that types, layouts
// and numbers stay with their own param.
TEST(SlidingFile, TheKindsPartGivesEachParamItsTypesLayoutsAndNumbers) {
  ScreenLayeredLevelSliding level(nullptr, 0);
  ASSERT_EQ(Read(&level, RawBytes(SlidingLevel({SlidingSmallParam("nextlevel=4"), kSecondParam}, "sliding frame=7 board=1"))),
            RESULT_OK);
  EXPECT_EQ(Probe(&level).GetFrameGroup(), 7u);
  EXPECT_EQ(level.GetBoardLayer(), 1u);
  const SlidingParam* p = level.GetGameParam(1);
  const SlidingLayout* l = level.GetLayout(1);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(p->tileColumns, 2);
  EXPECT_EQ(p->tileRows, 2);
  // The map keeps its zero entry in place, so the gap does not shift the tiles after it.
  EXPECT_EQ(l->tileMap, (std::vector<WORD>{1, 0, 1, 1}));
  ASSERT_EQ(l->types.size(), 3u);
  // The offsets are signed and stay in the order written, which is also the order in which a
  // block's tiles are dealt to its cells.
  ASSERT_EQ(l->types[0].cells.size(), 3u);
  EXPECT_EQ(l->types[0].cells[1].dx, -1);
  EXPECT_EQ(l->types[0].cells[1].dy, 0);
  EXPECT_EQ(l->types[0].cells[2].dx, 0);
  EXPECT_EQ(l->types[0].cells[2].dy, -1);
  EXPECT_EQ(l->types[0].moves, SLIDING_VERTICAL);
  EXPECT_TRUE(l->types[1].cells.empty());
  EXPECT_EQ(l->types[2].moves, SLIDING_HORIZONTAL | SLIDING_VERTICAL);
  EXPECT_EQ(p->columns, 3);
  EXPECT_EQ(p->rows, 2);
  // 3 columns by 2 rows, stored row by row: a cell's index is column + row * 3.
  ASSERT_EQ(l->layoutA.size(), 6u);
  // Block 3 of layout A: anchor (1, 1), cells (1, 1), (0, 1) and (1, 0).
  const SlidingCell& c = l->layoutA[0 + 1 * 3];
  // Index 3 is cell (0, 1), offset (-1, 0) from the anchor and second in the type's list, so it
  // takes the second of the tiles 2,3,0. Every cell of a block carries the anchor's position, not
  // its own.
  EXPECT_EQ(c.anchorColumn, 1);
  EXPECT_EQ(c.anchorRow, 1);
  EXPECT_EQ(c.tile, 3);
  EXPECT_EQ(c.blockType, 0);
  EXPECT_EQ(c.blockId, 3);
  EXPECT_EQ(c.cellFlags, SLIDING_KEY);
  // Index 2 is cell (2, 0). A goal is a flag of the cell itself and can stand on one that holds no
  // block.
  EXPECT_EQ(l->layoutA[2].cellFlags, SLIDING_GOAL);
  EXPECT_EQ(l->layoutA[2].tile, -1);
  // Index 5 is cell (2, 1). Layout B uses id 3 again with another type, so ids belong to one
  // layout.
  EXPECT_EQ(l->layoutB[5].blockType, 2);
  EXPECT_EQ(l->layoutB[0].tile, -1);
  EXPECT_EQ(p->exitA, 1u);
  EXPECT_EQ(p->exitB, 3u);
  EXPECT_STREQ(p->tilesTextureName, "second.png");
  EXPECT_EQ(p->nextParam, 0);
  EXPECT_EQ(p->nextLevel, -1);
  EXPECT_EQ(p->reserved, 77u);
  EXPECT_EQ(p->clickSound, 5);
  EXPECT_EQ(p->solvedSound, 6);
  EXPECT_EQ(p->hintReward, 4);
  EXPECT_EQ(level.GetGameParam(0)->nextLevel, 4);
  // Cell (1, 1) tells the layouts apart: the key pair starts there in B with tile 0, while in A it
  // starts at (0, 1) and this cell holds tile 1.
  EXPECT_EQ(level.GetLayout(0)->layoutB[1 + 1 * 4].tile, 0);
  level.Unload();
}

TEST(SlidingFile, AShortReadAtAnyByteOfTheKindsPartFails) {
  const Bytes whole = RawBytes(SlidingLevel({kSecondParam}));
  // Where the kind's part starts: the same file without it, as the level base reads it.
  const std::string baseOnly = SlidingLevel({""}, "");
  const size_t start = RawBytes(baseOnly.substr(0, baseOnly.size() - 1)).size();
  // Without this check a wrong start would leave the loop below with nothing to do, and the test
  // would pass without reading anything.
  ASSERT_LT(start, whole.size());
  // The lengths run from none of the kind's part to all but its last byte. Each one gets a fresh
  // level, so nothing of an earlier read can help a later one.
  for (size_t n = start; n < whole.size(); ++n) {
    SCOPED_TRACE(n);
    ScreenLayeredLevelSliding level(nullptr, 0);
    EXPECT_EQ(Read(&level, Bytes(whole.begin(), whole.begin() + long(n))), RESULT_FAIL);
    level.Unload();
  }
}

TEST(SlidingFile, SidesCountsAndCellsPastTheirBoundsAreRefused) {
  std::string manyTypes = "slidingparam tiles=1,1 size=2,2\n";
  for (int i = 0; i < 257; ++i) manyTypes += "slidingtype\n";
  // One cell here and 256 more from the loop make 257.
  std::string bigType = "slidingparam tiles=1,1 size=2,2\nslidingtype cells=0,0";
  for (int i = 0; i < 256; ++i) bigType += ";0,0";
  bigType += "\n";
  // This gives 8 tiles (0 to 7), three types (0 to 2) and anchors up to (3, 2). The cell cases
  // below use the last valid values, then step past one bound at a time.
  const std::string cell = "slidingparam tiles=4,2 size=4,3\nslidingtype\nslidingtype\nslidingtype\n";
  struct Case {
    const char* name;
    std::string param;
    HRESULT want;
  };
  const Case cases[] = {
      {"the bounds themselves", "slidingparam tiles=64,64 size=64,64\n", RESULT_OK},
      {"a wide tile map", "slidingparam tiles=65,1 size=2,2\n", RESULT_FAIL},
      {"a tall tile map", "slidingparam tiles=1,65 size=2,2\n", RESULT_FAIL},
      {"no tiles, no blocks", "slidingparam tiles=0,0 size=2,2\n", RESULT_OK},
      {"a board without columns", "slidingparam size=0,3\n", RESULT_FAIL},
      {"a board without rows", "slidingparam size=3,0\n", RESULT_FAIL},
      {"a wide board", "slidingparam size=65,1\n", RESULT_FAIL},
      {"257 block types", manyTypes, RESULT_FAIL},
      {"a type of 257 cells", bigType, RESULT_FAIL},
      {"a cell of the last tile, type and anchor", cell + "slidingcell at=0,0 tile=7 type=2 id=0 anchor=3,2\n", RESULT_OK},
      {"a tile past the map", cell + "slidingcell at=0,0 tile=8 type=0 id=0 anchor=0,0\n", RESULT_FAIL},
      {"a negative tile", cell + "slidingcell at=0,0 tile=-2 type=0 id=0 anchor=0,0\n", RESULT_FAIL},
      {"a type past the types", cell + "slidingcell at=0,0 tile=0 type=3 id=0 anchor=0,0\n", RESULT_FAIL},
      {"an anchor off the board", cell + "slidingcell at=0,0 tile=0 type=0 id=0 anchor=4,0\n", RESULT_FAIL},
      {"the same in layout B", cell + "slidingcell layout=b at=1,2 tile=0 type=0 id=0 anchor=0,-1\n", RESULT_FAIL},
      {"an empty cell of any fields", cell + "slidingcell at=0,0 tile=-1 type=999 anchor=-7,99\n", RESULT_OK},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(ReadDescription(k.param), k.want);
  }
}

TEST(SlidingFile, ThePicturesNameEndsWithinItsField) {
  Bytes file = RawBytes(SlidingLevel({"slidingparam tiles=1,1 size=1,1 texture=NAME\n"}));
  // The name's field: the 260 bytes from "NAME", every one made non-zero.
  const char name[] = "NAME";
  // Searches for the four letters without their terminator. The name must not occur earlier in the
  // file, or the wrong bytes would be overwritten.
  const auto at = std::search(file.begin(), file.end(), name, name + 4);
  // Keeps the fill below from running past the end of the file.
  ASSERT_LE(at + 260, file.end());
  std::fill(at, at + 260, uint8_t('x'));
  ScreenLayeredLevelSliding level(nullptr, 0);
  ASSERT_EQ(Read(&level, file), RESULT_OK);
  // Of the 260 bytes the last must become the terminator, which leaves 259 characters.
  EXPECT_EQ(std::strlen(level.GetGameParam(0)->tilesTextureName), 259u);
  level.Unload();
}

class SlidingState : public SlidingTest {};

TEST_F(SlidingState, TheBlockRoundTripsAndARefusedBlockKeepsTheStateItHad) {
  MakeWorld();
  Start(SlidingSmallParam("nextlevel=4"));
  // Slides the single block from (2, 1) to (2, 2), so the saved board differs from layout A.
  DragCells(2, 1, 0.0f, 1.0f);
  level->GetButtons()[kMiniGameSolveCharged] = 1;
  state->solveCountdown = 12.5f;
  state->skipCountdown = 3.0f;
  const Bytes saved = Saved(level.get());

  ASSERT_EQ(level->EnterMode(14), RESULT_OK);  // layout A again
  // Shows that the reset really undid the drag; otherwise the checks after the load would prove
  // nothing.
  ASSERT_EQ(TileAt(2, 1), 2);
  ASSERT_EQ(Load(level.get(), saved), RESULT_OK);
  EXPECT_EQ(TileAt(2, 1), -1);
  EXPECT_EQ(TileAt(2, 2), 2);
  EXPECT_EQ(level->GetButtons()[kMiniGameSolveCharged], 1);
  EXPECT_FLOAT_EQ(state->solveCountdown, 12.5f);
  EXPECT_FLOAT_EQ(state->skipCountdown, 3.0f);
  // Saving again must give the same bytes, which also covers fields not checked one by one above.
  EXPECT_EQ(Saved(level.get()), saved);

  // The cells start after the level base's block: a cell whose tile is past the map, a block
  // cut short, or one without its last byte is refused, and the state stays.
  C3DObjectRawBuffer base;
  // The qualified call bypasses the override and writes the base's part alone, so its size is the
  // offset of the first cell.
  ASSERT_EQ(level->ScreenLayeredLevelBase::SaveState(&base), RESULT_OK);
  const size_t cells = base.Size();
  Bytes badTile = saved;
  // A cell takes 12 bytes, six 16-bit fields with the low byte first, and the tile is the third.
  // Cell (0, 0) is empty, its tile -1, so both bytes must be set to make 8.
  badTile[cells + 4] = 8;  // cell (0, 0): tile 8 of 8
  badTile[cells + 5] = 0;
  Bytes badAnchor = saved;
  // Cell (0, 1) has index 4 on a board of 4 columns. Its anchor column was 0, so changing the low
  // byte is enough.
  badAnchor[cells + 12 * 4 + 0] = 4;  // cell (0, 1), the key's: anchor column 4 of 4
  // 30 bytes are two and a half cells, so the read breaks off inside the third.
  const Bytes cutInCells(saved.begin(), saved.begin() + long(cells + 30));
  const Bytes cutAtEnd(saved.begin(), saved.end() - 1);
  for (const Bytes* bad : std::vector<const Bytes*>{&badTile, &badAnchor, &cutInCells, &cutAtEnd}) {
    EXPECT_EQ(Load(level.get(), *bad), RESULT_FAIL);
    EXPECT_EQ(Saved(level.get()), saved);
  }
}

TEST_F(SlidingState, ASolvedFinishedBoardKeepsFinishedAndLoadsSolved) {
  MakeWorld();
  Start(SlidingSmallParam("nextlevel=4"));
  DragCells(2, 1, 0.0f, 1.0f);
  // The key pair moves from columns 0 and 1 to the goals at columns 2 and 3, its way cleared by
  // the drag before.
  DragCells(0, 1, 2.0f, 0.0f);
  ASSERT_EQ(Probe(level).IsSolved(), 1);
  // Taken while the board is solved but not yet finished; the block taken after the loop holds the
  // finished state.
  const Bytes duringExit = Saved(level.get());
  // The limit of 25 updates makes an exit that never ends fail the next check instead of hanging
  // the test.
  for (int i = 0; i < 25 && !Probe(level).IsFinished(); ++i) level->UpdateGame();
  ASSERT_EQ(Probe(level).IsFinished(), 1);
  C3DObjectRawBuffer base;
  ASSERT_EQ(level->ScreenLayeredLevelBase::SaveState(&base), RESULT_OK);
  const Bytes finished = Saved(level.get());
  // The 12 cells of 12 bytes take 144 bytes after the base's part; the finished flag is the second
  // byte after them.
  EXPECT_EQ(finished[base.Size() + 144 + 1], 1);

  // A board saved during its exit takes no drag once loaded: it is solved and leaves again.
  ASSERT_EQ(level->EnterMode(14), RESULT_OK);
  ASSERT_EQ(Load(level.get(), duringExit), RESULT_OK);
  EXPECT_EQ(Probe(level).IsSolved(), 1);
  EXPECT_EQ(Probe(level).IsFinished(), 0);
  // Loaded straight over the unfinished state, so the flag can only come from the block.
  ASSERT_EQ(Load(level.get(), finished), RESULT_OK);
  EXPECT_EQ(Probe(level).IsFinished(), 1);
}

}  // namespace

namespace {

TEST_F(SlidingState, ABoardLayerOrBoxThatCannotMakeTheBoardIsRefusedAndNamed) {
  const std::string param = SlidingSmallParam();
  // The scene has layers 0 to 2, so board 3 is the first one past them. 3e38 still fits a float,
  // so that case shows that an edge can be refused for its size alone. In the case of no height,
  // top and bottom are both 640.
  const std::vector<DamagedField> cases = {
      {"a board layer past the layers", SlidingLevel({param}, "sliding frame=0 board=3"),
       "level 0: boardLayer is not a layer"},
      {"a board box edge not a number", SlidingLevel({param}, "sliding frame=0 board=1", "256," + kDamage + ",768,640"),
       "level 0: the board layer's box has an edge that is not a finite number", kNaN},
      {"a board box edge of 3e38", SlidingLevel({param}, "sliding frame=0 board=1", "256,256,768,3e38"),
       "level 0: the board layer's box has an edge"},
      {"a board box of no height", SlidingLevel({param}, "sliding frame=0 board=1", "256,640,768,640"),
       "level 0: the board layer's box has no area"},
      {"a board of one row on the widest box", SlidingLevel({"slidingparam tiles=1,1 size=64,1\n"},
                                                            "sliding frame=0 board=1", "-1e6,-1e6,1e6,1e6"),
       ""},
  };
  ExpectFieldRefusals(
      cases,
      [this] {
        MakeWorld();
        return wd;
      },
      [this](const Bytes& bytes) { return ReadLevelBytes(bytes); });
}

TEST_F(SlidingState, ARefusedLevelFileOrBlockIsLoggedWithItsReason) {
  MakeWorld();
  TempFolder folder;
  // The log path must be set before the read, so that the refusal is written to the temporary
  // folder.
  StrCopy(wd->logPath, MAX_PATH, folder.WideFile("game.log").c_str());
  EXPECT_EQ(ReadLevel(SlidingLevel({"slidingparam size=65,1\n"})), RESULT_FAIL);
  const std::string text = folder.Read("game.log");
  // Looks for the message within the log, whatever stands around it. It names the level and the
  // param, and 65 columns is one past the bound of 64.
  EXPECT_NE(text.find("ScreenLayeredLevelSliding::ReadReleaseData failed! level 0, param 0: a board side of 0 or past its bound"),
            std::string::npos)
      << text;
}

}  // namespace
