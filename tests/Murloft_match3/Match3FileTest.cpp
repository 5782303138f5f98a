// The match-three part of the level file and the screen's state block in the profile.
#include <cstring>

#include "C3DObjectRawBuffer.h"
#include "DamagedFields.h"
#include "Match3Fixture.h"
#include "StreamFields.h"
#include "MiniGameProbe.h"

namespace {

// Works on the saved block as raw bytes: tests save it, damage or shorten it, load it back and
// save again, so a comparison of two blocks covers fields no test reads by name.
class Match3File : public Match3Test {
 protected:
  // The level's state block as it saves it.
  Bytes SavedState() {
    C3DObjectRawBuffer out;
    EXPECT_EQ(level->SaveState(&out), RESULT_OK);
    return Written(out);
  }
  // The bytes of the level base's own state block, which come first.
  size_t BaseStateSize() {
    // The qualified call skips the match-three override, so the size is that of the base part
    // alone. Tests use it as the offset of the first cell instead of a fixed number, which would
    // go stale when the base block changes.
    C3DObjectRawBuffer out;
    EXPECT_EQ(level->ScreenLayeredLevelBase::SaveState(&out), RESULT_OK);
    return out.Size();
  }
  // Returns the result unchecked, since many callers expect RESULT_FAIL.
  HRESULT LoadState(const Bytes& bytes) {
    ByteStream s(bytes);
    return level->LoadState(s.get(), 0);
  }
};

// The first entry names each field that the next test reads. The second leaves most of them out,
// to show what a missing field becomes.
const char* const kTwoParams[] = {
    "atlas=4,2 size=8,8 kinds=5 first=1 flags=slide|swap selection=0xFF00FF00 texture=atlas.png drawboard=1 "
    "hintkind=2 hintdelay=45 reserved1=7 nextparam=1 nextlevel=-1 reserved2=9 points=12 goal=300 page40=4 popup=0.5 "
    "movesound=1 winsound=2 matchsound=3 hints=2",
    "atlas=3,3 size=4,3 kinds=3 flags=slide|onecell nextlevel=2 goal=50",
};

TEST_F(Match3File, TheLevelFileGivesEveryParamItsFieldsAndTheLevelItsBoard) {
  MakeWorld(Match3WorldOptions{});
  const std::string text = Match3Level({kTwoParams[0], kTwoParams[1]}, "match3 frame=0 board=1 score=500,120");
  const Bytes bytes = RawBytes(text);
  const Bytes withoutKind = RawBytes(text.substr(0, text.find("match3 ")));
  // The match-three part adds 16 bytes of level fields and then one record of fixed size for each
  // param, here two.
  EXPECT_EQ(bytes.size(), withoutKind.size() + 16 + 2 * kMatch3ParamBytes);
  ASSERT_EQ(ReadLevel(text), RESULT_OK);
  EXPECT_EQ(level->GetTypeCode(), kScreenTypeMatchThree);
  EXPECT_EQ(Probe(level).GetFrameTextureGroup(), 0u);
  EXPECT_EQ(level->GetBoardLayer(), 1u);
  EXPECT_EQ(level->GetScoreOrigin().x, 500.0f);
  EXPECT_EQ(level->GetScoreOrigin().y, 120.0f);

  const Match3Param* a = level->GetGameParam(0);
  EXPECT_EQ(a->atlasColumns, 4);
  EXPECT_EQ(a->atlasRows, 2);
  EXPECT_EQ(a->columns, 8);
  EXPECT_EQ(a->rows, 8);
  EXPECT_EQ(a->kindCount, 5);
  EXPECT_EQ(a->firstKind, 1);
  EXPECT_EQ(a->playFlags, MATCH3_SLIDE | MATCH3_SWAP_CELLS);
  EXPECT_EQ(a->selectionColor, 0xFF00FF00u);
  EXPECT_STREQ(a->piecesTextureName, "atlas.png");
  EXPECT_EQ(a->drawBoardLayer, 1);
  EXPECT_EQ(a->hintParticleKind, 2);
  EXPECT_EQ(a->hintDelay, 45.0f);
  EXPECT_EQ(a->reserved1, 7u);
  EXPECT_EQ(a->nextParam, 1);
  EXPECT_EQ(a->nextLevel, -1);
  EXPECT_EQ(a->reserved2, 9u);
  EXPECT_EQ(a->pointsPerCell, 12);
  EXPECT_EQ(a->goalScore, 300);
  EXPECT_EQ(a->page40Number, 4);
  EXPECT_EQ(a->popupSeconds, 0.5f);
  EXPECT_EQ(a->moveSound, 1);
  EXPECT_EQ(a->winSound, 2);
  EXPECT_EQ(a->matchSound, 3);
  EXPECT_EQ(a->hintReward, 2);
  const Match3Param* b = level->GetGameParam(1);
  EXPECT_EQ(b->columns, 4);
  EXPECT_EQ(b->rows, 3);
  EXPECT_EQ(b->playFlags, MATCH3_SLIDE | MATCH3_SLIDE_ONE_CELL);
  EXPECT_EQ(b->nextLevel, 2);
  // The second entry names neither a move sound nor a texture: the sound reads back as 0xFFFF and
  // the name as an empty string.
  EXPECT_EQ(b->moveSound, 0xFFFF);
  EXPECT_EQ(b->piecesTextureName[0], 0);
  EXPECT_EQ(state->paramCount, 2u);
}

TEST_F(Match3File, EveryShortFileAfterTheLevelBaseIsRefused) {
  MakeWorld(Match3WorldOptions{});
  const std::string text = Match3Level({kTwoParams[0], kTwoParams[1]});
  const Bytes full = RawBytes(text);
  const size_t base = RawBytes(text.substr(0, text.find("match3 "))).size();
  // Tries each length from no match-three bytes at all to one byte short of the full file, so a
  // cut inside the level fields or inside either param is covered.
  for (size_t size = base; size < full.size(); ++size) {
    SCOPED_TRACE(size);
    // A new level for each cut keeps what a failed read left behind out of the next one; Unload
    // then releases it.
    ScreenLayeredLevelMatch3 fresh(wd, 0);
    const Bytes cut(full.begin(), full.begin() + long(size));
    ByteStream s(cut);
    EXPECT_EQ(fresh.ReadReleaseData(s.get()), RESULT_FAIL);
    fresh.Unload();
  }
  // The uncut bytes are accepted, which shows that the refusals above came from the length alone.
  ByteStream whole(full);
  EXPECT_EQ(level->ReadReleaseData(whole.get()), RESULT_OK);
}

TEST_F(Match3File, FieldsThatCannotMakeTheBoardAreRefusedAndNamed) {
  const std::string block = "match3 frame=0 board=1 score=512,200";
  // An entry holds a name, the file, the start of the expected message and, where the text
  // contains kDamage, the float to put there. An empty message means the file must be read. For
  // the tile limit, a 4 x 2 atlas has 8 tiles: first 4 with 5 kinds needs 9 and is refused, first
  // 3 with 5 kinds needs exactly 8 and is taken.
  const std::vector<DamagedField> cases = {
      {"no columns", Match3Level({"size=0,8"}), "level 0, param 0: columns is not 1 to 64 cells"},
      {"no rows", Match3Level({"size=8,0"}), "level 0, param 0: rows is not"},
      {"a board of 65 columns", Match3Level({"", "size=65,8"}), "level 0, param 1: columns is not"},
      {"no atlas columns", Match3Level({"atlas=0,2"}), "level 0, param 0: atlasColumns is not"},
      {"no atlas rows", Match3Level({"atlas=4,0"}), "level 0, param 0: atlasRows is not"},
      {"an atlas of 255 rows", Match3Level({"atlas=4,255"}), "level 0, param 0: atlasRows is not"},
      {"one kind", Match3Level({"kinds=1"}), "level 0, param 0: kindCount is below two kinds"},
      {"no kind", Match3Level({"kinds=0"}), "level 0, param 0: kindCount is below"},
      {"kinds past the atlas", Match3Level({"atlas=4,2 first=4 kinds=5"}), "level 0, param 0: kindCount runs past"},
      {"a hint delay of infinity", Match3Level({"hintdelay=" + kDamage}), "level 0, param 0: hintDelay is not a finite number",
       kInfinity},
      {"a popup lifetime not a number", Match3Level({"popup=" + kDamage}), "level 0, param 0: popupSeconds is not a finite",
       kNaN},
      {"a board layer past the layers", Match3Level({"kinds=3"}, "match3 frame=0 board=3"),
       "level 0: boardLayer is not a layer"},
      {"a board box edge of 3e38", Match3Level({""}, block, "256,256,3e38,768"),
       "level 0: the board layer's box has an edge that is not a finite number"},
      {"a board box edge of minus infinity", Match3Level({""}, block, kDamage + ",256,768,768"),
       "level 0: the board layer's box has an edge", -kInfinity},
      {"a board box the wrong way round", Match3Level({""}, block, "768,256,256,768"),
       "level 0: the board layer's box has no area"},
      {"a score origin of infinity", Match3Level({""}, "match3 frame=0 board=1 score=" + kDamage + ",200"),
       "level 0: scoreOrigin is not a finite number", kInfinity},
      {"kinds to the atlas's last tile, one row", Match3Level({"atlas=4,2 first=3 kinds=5 size=8,1"}), ""},
      {"the bounds themselves",
       Match3Level({"atlas=64,64 size=64,64 kinds=255 first=255 hintdelay=-3e38 popup=3e38"},
                   "match3 frame=0 board=1 score=-1e6,1e6", "-1e6,-1e6,1e6,1e6"),
       ""},
  };
  ExpectFieldRefusals(
      cases,
      [this] {
        MakeWorld(Match3WorldOptions{});
        return wd;
      },
      [this](const Bytes& bytes) { return ReadLevelBytes(bytes); });
}

TEST_F(Match3File, AnAtlasNameStopsAtItsField) {
  MakeWorld(Match3WorldOptions{});
  Bytes bytes = RawBytes(Match3Level({"texture=a"}));
  // The name field of the only param: 7 bytes and the colour into its record.
  const size_t name = bytes.size() - kMatch3ParamBytes + 11;
  // Fills the whole name field and leaves no terminating zero. The reader must end the string in
  // the field's last byte, so one character fewer than the field survives; otherwise strlen would
  // run on into the following fields.
  std::memset(&bytes[name], 'x', kLevelNameBytes);
  ByteStream s(bytes);
  ASSERT_EQ(level->ReadReleaseData(s.get()), RESULT_OK);
  EXPECT_EQ(std::strlen(level->GetGameParam(0)->piecesTextureName), kLevelNameBytes - 1);
}

TEST_F(Match3File, TheStateBlockRoundTripsAndFollowsTheCurrentParam) {
  MakeWorld(Match3WorldOptions{});
  Start(kTwoParams[0]);
  // A few frames only, so the pieces are still falling when the state is saved and the fall
  // offsets are part of what must come back.
  for (int i = 0; i < 5; ++i) Frame();
  Probe(level).SetScore(42);
  level->GetButtons()[4] = 1;
  state->solveCountdown = 123.0f;
  state->skipCountdown = 456.0f;
  const Bytes saved = SavedState();
  // The block is the base part, one record for each of the 8 x 8 cells and a tail of 42 bytes.
  // That 42 has nothing to do with the score of 42 set above.
  EXPECT_EQ(saved.size(), BaseStateSize() + 64 * kMatch3CellBytes + 42);
  // A copy, because MakeWorld below replaces the level that owns the cells.
  const std::vector<Match3Cell> cells = level->Board().Cells();

  MakeWorld(Match3WorldOptions{});
  // The level file has to be read before the block: the block's cell count follows the current
  // param, and param 0 is the 8 x 8 board that was saved.
  ASSERT_EQ(ReadLevel(Match3Level({kTwoParams[0], kTwoParams[1]})), RESULT_OK);
  ASSERT_EQ(LoadState(saved), RESULT_OK);
  EXPECT_EQ(Probe(level).GetScore(), 42);
  EXPECT_EQ(level->GetBoardState(), kMatch3Fall);
  EXPECT_EQ(level->GetButtons()[4], 1);
  EXPECT_EQ(state->solveCountdown, 123.0f);
  EXPECT_EQ(state->skipCountdown, 456.0f);
  ASSERT_EQ(level->Board().CellCount(), 64u);
  for (size_t i = 0; i < cells.size(); ++i) {
    EXPECT_EQ(level->Board().Cells()[i].kind, cells[i].kind);
    EXPECT_EQ(level->Board().Cells()[i].fallOffset, cells[i].fallOffset);
  }
  EXPECT_EQ(SavedState(), saved);

  // The block of param 1 holds its 4 x 3 cells.
  ASSERT_TRUE(level->SetCurrentParam(1));
  EXPECT_EQ(SavedState().size(), BaseStateSize() + 12 * kMatch3CellBytes + 42);
}

// A saved game reads the level's block first and loads the level's model after it: the board the
// player left is the board the model then shows.
TEST_F(Match3File, ABoardReadBeforeTheModelLoadsStaysOnTheBoard) {
  const char* const param = "size=4,3 kinds=4 first=1";
  MakeWorld(Match3WorldOptions{});
  Start(param);
  // Lets the pieces land before saving, so that each restored cell can be expected to be settled.
  Settle();
  Probe(level).SetScore(42);
  const Bytes saved = SavedState();
  const std::vector<Match3Cell> cells = level->Board().Cells();

  MakeWorld(Match3WorldOptions{});
  ASSERT_EQ(ReadLevel(Match3Level({param})), RESULT_OK);
  ASSERT_EQ(LoadState(saved), RESULT_OK);
  // The model is loaded after the block on purpose. A new deal at this point would replace the
  // kinds and leave the pieces moving, and the loop below would notice both.
  ASSERT_EQ(level->LoadReleaseModel(), RESULT_OK);
  ASSERT_EQ(level->Board().CellCount(), cells.size());
  for (size_t i = 0; i < cells.size(); ++i) {
    EXPECT_EQ(level->Board().Cells()[i].kind, cells[i].kind);
    EXPECT_EQ(level->Board().Cells()[i].state, kMatch3Settled);
  }
  EXPECT_EQ(Probe(level).GetScore(), 42);
  EXPECT_EQ(SavedState(), saved);
}

TEST_F(Match3File, ABlockOutOfRangeIsRefusedAndChangesNothing) {
  MakeWorld(Match3WorldOptions{});
  Start("size=4,3 kinds=4 first=1");
  Settle();
  const Bytes good = SavedState();
  const size_t cells = BaseStateSize();
  // The tail with the board state, the two cells or lines and the selection follows the 12 cells
  // of the 4 x 3 board.
  const size_t tail = cells + 12 * kMatch3CellBytes;
  struct Case {
    const char* name;
    size_t at;
    std::vector<BYTE> bytes;
  };
  // Each case writes little-endian bytes over one place. Kinds run from 1 to 4, so 0 and 5 are
  // refused, and cells from 0 to 11, so 12 is. After board state 1 come a column and a row, with
  // 0xFFFF for none: exactly one must be given, and column 4 lies past columns 0 to 3.
  const Case cases[] = {
      {"a kind below the first", cells + 4, {0, 0}},
      {"a kind past the last", cells + 16 + 4, {5, 0}},
      {"a cell state", cells + 8, {3, 0, 0, 0}},
      {"a board state", tail, {6, 0, 0, 0}},
      {"a negative board state", tail, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"a swap past the board", tail, {2, 0, 0, 0, 12, 0, 0, 0, 1, 0, 0, 0}},
      {"a snap-back of no line", tail, {1, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0}},
      {"a snap-back of a column past the board", tail, {1, 0, 0, 0, 4, 0, 0, 0, 0xFF, 0xFF, 0, 0}},
      {"a selection past the board", tail + 22, {12, 0}},
  };
  const Bytes before = SavedState();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts from the good block each time, so a refusal has a single cause.
    Bytes bad = good;
    std::memcpy(&bad[c.at], c.bytes.data(), c.bytes.size());
    EXPECT_EQ(LoadState(bad), RESULT_FAIL);
    // The whole state is compared, so a load that took some fields before meeting the bad one
    // would fail here.
    EXPECT_EQ(SavedState(), before);
  }
  // The cuts are an empty block, one inside the first cell, one inside the board state and one a
  // single byte short of the end.
  for (size_t size : {size_t(0), cells + 5, tail + 3, good.size() - 1}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(LoadState(Bytes(good.begin(), good.begin() + long(size))), RESULT_FAIL);
    EXPECT_EQ(SavedState(), before);
  }
  // A snap-back of a row and a swap of two cells on the board are taken.
  Bytes row = good;
  // Board state 1 with no column and row 2, the last of the three rows. The row comes back through
  // GetCellB, since a snap-back keeps its line in the same fields a swap uses for its cells.
  const BYTE snap[] = {1, 0, 0, 0, 0xFF, 0xFF, 0, 0, 2, 0, 0, 0};
  std::memcpy(&row[tail], snap, sizeof snap);
  EXPECT_EQ(LoadState(row), RESULT_OK);
  EXPECT_EQ(level->GetBoardState(), kMatch3SnapBack);
  EXPECT_EQ(level->GetCellB(), 2u);
}

// The world makes the level of the construction file's code and reads its level file.
TEST(Match3Construction, TheWorldMakesTheLevelOfItsCodeAndReadsItsFile) {
  // The table gets its full number of entries, all zero, so the tutorial file is complete and the
  // first failure below is due to the level file alone.
  std::string tutorial = "header\n";
  for (int i = 0; i < kTutorialTableSize; ++i) tutorial += "u32 0\n";
  GameWorldOptions o;
  o.pack = {{"_raw.full.Win32/_construct.raw",
             RawBytes("header\nu32 1\nu32 1\nu32 0\nu32 0xC005\nu32 0\nu8 1 1\nu32 0 0 0 0\n")},
            {"_raw.full.Win32/_menu_tuto.raw", RawBytes(tutorial)}};
  {
    GameTestWorld missing(o);
    ASSERT_EQ(missing.loadResult, RESULT_OK);
    EXPECT_EQ(missing.world->OnPrepareGame(0), RESULT_FAIL) << "no level file";
    // Screens are released even after a failed OnPrepareGame, because the construction file may
    // already have made the level before its file was looked for.
    missing.world->ReleaseScreens();
  }
  // Adds the level file to the same pack, so this is the only difference between the world that
  // fails and the one that loads.
  o.pack.push_back({"_raw.full.Win32/_level_0.raw", RawBytes("header\n" + Match3Level({"size=6,5 kinds=4"}))});
  GameTestWorld game(o);
  ASSERT_EQ(game.loadResult, RESULT_OK);
  ASSERT_EQ(game.world->OnPrepareGame(0), RESULT_OK);
  ASSERT_EQ(game.world->GetLevelCount(), 1u);
  // The cast succeeds only if the world built the match-three class itself from the code in the
  // construction file. The 6 x 5 size below then shows that this level read its own file.
  auto* level = dynamic_cast<ScreenLayeredLevelMatch3*>(game.world->GetLevel(0));
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(game.world->GetLevelTypeCode(0), kScreenTypeMatchThree);
  EXPECT_EQ(level->GetGameParam(0)->columns, 6);
  EXPECT_EQ(level->GetGameParam(0)->rows, 5);
  game.world->ReleaseScreens();
}

}  // namespace
