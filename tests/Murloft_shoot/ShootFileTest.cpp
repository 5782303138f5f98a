// The gallery's part of the level file and the screen's state block in the profile.
#include <cstring>

#include "C3DObjectRawBuffer.h"
#include "DamagedFields.h"
#include "ShootFixture.h"
#include "MiniGameProbe.h"

namespace {

// Nearly every field gets a value of its own, so two fields read in the wrong order would show.
// Its three targets use types 0, 1 and 0, which makes both type records needed.
const std::string kFirst = ShootParamText(
    "spawn=1,3 spawncount=3 life=2,4 spare2=9 nextparam=1 spare=5 goal=100 solve=20 lose=-30 solvepopup=0.5 "
    "buttonsound=1 misssound=2 winsound=3 types=0,1,0 losetext=44,1 hints=2",
    "shoottype hit=10 escape=-5 particle=2 sound=4 fadein=0.25 fadeout=0.75 text=60 target=0\n"
    "shoottype hit=-20 escape=0 text=61,1 target=1");
// The grid counterpart leaves types and texts at their defaults, so it shows what a param holds
// when the text does not name them.
const std::string kGrid = ShootParamText("grid=3,2 gridtop=40 texture=shared.png nextlevel=5 goal=50");

// Saves and loads the gallery's state through memory. The tests damage or shorten the saved bytes
// and compare a later save with the first to see whether anything changed.
class ShootFile : public ShootTest {
 protected:
  Bytes SavedState() {
    C3DObjectRawBuffer out;
    EXPECT_EQ(level->SaveState(&out), RESULT_OK);
    return Written(out);
  }
  size_t BaseStateSize() {
    C3DObjectRawBuffer out;
    // The qualified call runs only the base class's part and not the gallery's override. Its size
    // is therefore the offset at which the gallery's slots begin.
    EXPECT_EQ(level->ScreenLayeredLevelBase::SaveState(&out), RESULT_OK);
    return out.Size();
  }
  HRESULT LoadState(const Bytes& bytes) {
    ByteStream s(bytes);
    return level->LoadState(s.get(), 0);
  }
};

// A level read without a world.
HRESULT ReadAlone(const Bytes& bytes) {
  // The level gets no world, so the read must manage without one. It is unloaded after a failed
  // read as well, to give back what was read before the failure.
  ScreenLayeredLevelShoot alone(nullptr, 0);
  ByteStream s(bytes);
  const HRESULT r = alone.ReadReleaseData(s.get());
  alone.Unload();
  return r;
}

TEST_F(ShootFile, TheLevelFileGivesTheTargetsAndEveryParamItsFieldsAndTypes) {
  MakeWorld();
  const std::string text = ShootLevel({kFirst, kGrid});
  const Bytes bytes = RawBytes(text);
  // The text up to the score line is the part every layered level has. Its size in bytes marks
  // where the gallery's own data starts.
  const size_t base = RawBytes(text.substr(0, text.find("shoot score"))).size();
  // Besides its own bytes and its types, each param has 3 more bytes, one type index for each of
  // the three targets. The first param has two types and the second one.
  EXPECT_EQ(bytes.size(), base + 4 + 3 * kShootTargetBytes + 8 + (kShootParamBytes + 2 * kShootTypeBytes + 3) +
                              (kShootParamBytes + kShootTypeBytes + 3));
  ASSERT_EQ(ReadLevel(text), RESULT_OK);
  EXPECT_EQ(level->GetTypeCode(), kScreenTypeGallery);
  ASSERT_EQ(level->GetTargetCount(), 3u);
  EXPECT_EQ(level->GetTarget(2)->layer, 3u);
  EXPECT_EQ(level->GetTarget(2)->enabled, 1);
  EXPECT_EQ(level->GetScoreTextPos().x, 512.0f);
  EXPECT_EQ(level->GetScoreTextPos().y, 40.0f);

  const ShootParam* a = level->GetGameParam(0);
  EXPECT_EQ(a->gridLayout, 0);
  EXPECT_EQ(a->spawnMinSeconds, 1);
  EXPECT_EQ(a->spawnMaxSeconds, 3);
  EXPECT_EQ(a->spawnMaxCount, 3);
  EXPECT_EQ(a->lifeMinSeconds, 2);
  EXPECT_EQ(a->lifeMaxSeconds, 4);
  EXPECT_EQ(a->spareWord2, 9u);
  EXPECT_EQ(a->nextParam, 1);
  // A link that the text does not name reads as -1; only nextparam was given here.
  EXPECT_EQ(a->nextLevel, -1);
  EXPECT_EQ(a->spareWord, 5u);
  EXPECT_EQ(a->goalScore, 100);
  EXPECT_EQ(a->solvePoints, 20);
  EXPECT_EQ(a->loseScore, -30);
  EXPECT_EQ(a->solvePopupSeconds, 0.5f);
  EXPECT_EQ(a->buttonSound, 1);
  EXPECT_EQ(a->missSound, 2);
  EXPECT_EQ(a->winSound, 3);
  EXPECT_EQ(a->loseText.value, 44);
  // The second number behind a text is its repeat flag, as in 44,1.
  EXPECT_EQ(a->loseText.repeat, 1);
  EXPECT_EQ(a->hintReward, 2);
  ASSERT_EQ(a->typeCount, 2);
  EXPECT_EQ(a->typeOfTarget[0], 0);
  EXPECT_EQ(a->typeOfTarget[1], 1);
  EXPECT_EQ(a->typeOfTarget[2], 0);
  const ShootTargetType& t0 = a->types[0];
  EXPECT_EQ(t0.hitPoints, 10);
  EXPECT_EQ(t0.escapePoints, -5);
  EXPECT_EQ(t0.hitParticle, 2);
  EXPECT_EQ(t0.hitSound, 4);
  EXPECT_EQ(t0.fadeInSeconds, 0.25f);
  EXPECT_EQ(t0.fadeOutSeconds, 0.75f);
  EXPECT_EQ(t0.tutorialText.value, 60);
  EXPECT_EQ(t0.tutorialTarget, 0);
  EXPECT_EQ(a->types[1].hitPoints, -20);
  EXPECT_EQ(a->types[1].tutorialText.repeat, 1);
  EXPECT_EQ(a->types[1].tutorialTarget, 1);

  const ShootParam* b = level->GetGameParam(1);
  EXPECT_EQ(b->gridLayout, 1);
  EXPECT_EQ(b->gridColumns, 3);
  EXPECT_EQ(b->gridRows, 2);
  EXPECT_EQ(b->gridTop, 40.0f);
  EXPECT_STREQ(b->targetTextureName, "shared.png");
  EXPECT_EQ(b->nextLevel, 5);
  // A param written without a type record still has one type, which its targets use.
  EXPECT_EQ(b->typeCount, 1);
  EXPECT_EQ(b->loseText.value, -1);
}

// Tries every length from the end of the base part to one byte short, so each single read in the
// gallery's part must report the missing bytes. The full file is read first, since otherwise a
// file that never reads would pass.
TEST_F(ShootFile, EveryShortFileAfterTheLevelBaseIsRefused) {
  const std::string text = ShootLevel({kFirst, kGrid});
  const Bytes bytes = RawBytes(text);
  const size_t base = RawBytes(text.substr(0, text.find("shoot score"))).size();
  ASSERT_EQ(ReadAlone(bytes), RESULT_OK);
  for (size_t size = base; size < bytes.size(); ++size) {
    SCOPED_TRACE(size);
    ASSERT_EQ(ReadAlone(Bytes(bytes.begin(), bytes.begin() + long(size))), RESULT_FAIL);
  }
}

// The level has four layers, 0 to 3, and the usual three targets, 0 to 2. Each refused case goes
// just one past a limit, and the last two show that the need for an enabled target holds only for
// a level that spawns.
TEST_F(ShootFile, LevelsWithIndicesOutOfRangeOrNothingToSpawnAreRefused) {
  const std::string three = "shoottarget layer=1\nshoottarget layer=2\nshoottarget layer=3\n";
  const std::string disabled = "shoottarget layer=1 enabled=0\nshoottarget layer=2 enabled=0\n";
  struct Case {
    const char* what;
    std::string targets;
    std::string param;
    HRESULT result;
  } cases[] = {
      {"more targets than layers", three + "shoottarget layer=1\nshoottarget layer=2\n", ShootParamText(), RESULT_FAIL},
      {"a target's layer past the layers", "shoottarget layer=4\n", ShootParamText(), RESULT_FAIL},
      {"a target type past the types", three, ShootParamText("types=0,1,0"), RESULT_FAIL},
      {"a tutorial target past the targets", three, ShootParamText("", "shoottype target=3 text=5"), RESULT_FAIL},
      {"a spawning level without an enabled target", disabled, ShootParamText("spawncount=2"), RESULT_FAIL},
      {"a level that never spawns needs none", disabled, ShootParamText("spawncount=1"), RESULT_OK},
      {"one enabled target is enough", disabled + "shoottarget layer=3\n", ShootParamText(), RESULT_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new world for each case keeps a level that was read or refused before from touching the
    // next result.
    MakeWorld();
    EXPECT_EQ(ReadLevel(ShootLevel({c.param}, c.targets)), c.result);
  }
}

TEST_F(ShootFile, NumbersThatAreNotFiniteAndGridsWithoutSlotsAreRefusedAndNamed) {
  const std::string targets = "shoottarget layer=1\nshoottarget layer=2\nshoottarget layer=3\n";
  std::vector<std::string> layers = ThreeTargetLayers();
  // Layer 1 belongs to a target, and its depth field is what the refusal calls the radius.
  layers[1] = "draw=500,300,0 pick=500,300,0 depth=" + kDamage;
  // Swaps the default score point in a finished level text for another one, leaving the rest of
  // the level valid.
  const auto scoreAt = [](const std::string& point) {
    std::string text = ShootLevel({ShootParamText()});
    const std::string score = "shoot score=512,40";
    return text.replace(text.find(score), score.size(), "shoot score=" + point);
  };
  // Each case gives the words the refusal must contain, naming the level, the param or layer, and
  // the field. Some numbers are finite and still refused: a grid top of 3e38 is too far out,
  // though a SOLVE popup of 3e38 is taken. Rows must be 1 to 64, so 0 and 255 both fail. The last
  // two cases must read.
  const std::vector<DamagedField> cases = {
      {"a fade-in of infinity", ShootLevel({ShootParamText("", "shoottype fadein=" + kDamage)}),
       "level 0, param 0: fadeInSeconds is not a finite number", kInfinity},
      {"a second type's fade-out not a number",
       ShootLevel({ShootParamText("types=0,1,0", "shoottype\nshoottype fadeout=" + kDamage)}),
       "level 0, param 0: fadeOutSeconds is not", kNaN},
      {"a SOLVE popup of minus infinity", ShootLevel({ShootParamText(), ShootParamText("solvepopup=" + kDamage)}),
       "level 0, param 1: solvePopupSeconds is not", -kInfinity},
      {"a grid top of 3e38", ShootLevel({ShootParamText("grid=3,2 gridtop=3e38")}), "level 0, param 0: gridTop is not"},
      {"a grid of no rows", ShootLevel({ShootParamText("grid=3,0")}), "level 0, param 0: gridRows is not 1 to 64"},
      {"a grid of 255 rows", ShootLevel({ShootParamText("grid=3,255")}), "level 0, param 0: gridRows is not"},
      {"a grid of no columns", ShootLevel({ShootParamText("grid=0,2")}), "level 0, param 0: gridColumns is not"},
      {"a target's radius of infinity", ShootLevel({ShootParamText()}, targets, layers),
       "level 0, layer 2: radius is not a finite number", kInfinity},
      {"a score point not a number", scoreAt(kDamage + ",40"), "level 0: scoreTextPos is not a finite number", kNaN},
      {"one row of the widest grid, the bounds of the numbers",
       ShootLevel({ShootParamText("grid=64,1 gridtop=-1e6 solvepopup=3e38", "shoottype fadein=-3e38 fadeout=3e38")}), ""},
      {"no grid: its sides are not read", ShootLevel({ShootParamText("layout=0 gridtop=1e6")}), ""},
  };
  // The first function makes a new world for each case and the second reads the damaged bytes into
  // its level.
  ExpectFieldRefusals(
      cases,
      [this] {
        MakeWorld();
        return wd;
      },
      [this](const Bytes& bytes) { return ReadLevelBytes(bytes); });
}

TEST_F(ShootFile, ATextureNameStopsAtItsField) {
  MakeWorld();
  Bytes bytes = RawBytes(ShootLevel({kGrid}));
  const std::string name = "shared.png";
  // The name's first appearance in the bytes is taken as the start of its field.
  auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
  ASSERT_NE(at, bytes.end());
  // Fills the whole field, including the place of the closing zero. The read has to end the string
  // itself, which leaves room for one character less than the field has bytes.
  std::fill(at, at + long(kLevelNameBytes), BYTE('a'));
  ByteStream s(bytes);
  ASSERT_EQ(level->ReadReleaseData(s.get()), RESULT_OK);
  EXPECT_EQ(std::strlen(level->GetGameParam(0)->targetTextureName), kLevelNameBytes - 1);
}

TEST_F(ShootFile, TheStateBlockRoundTripsAndRefusesSlotsOutOfRange) {
  MakeWorld();
  Start({kFirst, kGrid});
  // The arguments are slot, target, state, phase and lifetime. Slot 1 is left alone, so the block
  // holds used and unused slots together.
  Put(0, 2, kShootShown, 0.5f, 3);
  Put(2, 1, kShootHit, 0.25f, 1);
  Probe(level).SetScore(42);
  level->SetSolved(1);
  level->GetButtons()[kMiniGameSolveCharged] = 1;
  state->solveCountdown = 12.0f;
  state->skipCountdown = 34.0f;
  level->GetCurrentGameParam()->loseText.done = 1;
  const Bytes good = SavedState();
  const size_t slots = BaseStateSize();
  EXPECT_EQ(good.size(), slots + 3 * kShootSlotBytes + 4 + 1 + 10 + kShootButtonCount + 8);

  // Board, countdowns and the done mark are cleared before the load, so the values checked below
  // can only come from the block.
  level->ResetBoard(true);
  state->solveCountdown = state->skipCountdown = 0.0f;
  level->GetCurrentGameParam()->loseText.done = 0;
  ASSERT_EQ(LoadState(good), RESULT_OK);
  EXPECT_EQ(level->Slots()[0].target, 2);
  EXPECT_EQ(level->Slots()[0].phase, 0.5f);
  EXPECT_EQ(level->Slots()[0].lifetime, 3);
  EXPECT_EQ(level->Slots()[2].state, kShootHit);
  EXPECT_EQ(Probe(level).GetScore(), 42);
  EXPECT_EQ(Probe(level).IsSolved(), 1);
  EXPECT_EQ(state->solveCountdown, 12.0f);
  EXPECT_EQ(state->skipCountdown, 34.0f);
  EXPECT_EQ(level->GetCurrentGameParam()->loseText.done, 1);
  // Saving again must give the same bytes, which also covers the fields not checked one by one,
  // such as the charged button.
  EXPECT_EQ(SavedState(), good);

  // One byte is changed at a time. Targets run from 0 to 2, so 3 is the first bad one. A slot's
  // state starts at its byte 12 with the lowest byte first, so 0x80 in byte 15 makes it negative.
  struct Damage {
    const char* what;
    size_t offset;
    BYTE value;
  } damages[] = {
      {"a slot target past the targets", slots, 3},
      {"a slot state past hit", slots + 12, 4},
      {"a negative slot state", slots + 15, 0x80},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    Bytes bad = good;
    bad[d.offset] = d.value;
    EXPECT_EQ(LoadState(bad), RESULT_FAIL);
    // A refused block must leave the level as it was, so the save still equals the good block.
    EXPECT_EQ(SavedState(), good);
  }
  // An empty block, one that ends inside the first slot, and one that lacks only its last byte.
  for (size_t size : {size_t(0), slots + 5, good.size() - 1}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(LoadState(Bytes(good.begin(), good.begin() + long(size))), RESULT_FAIL);
    EXPECT_EQ(SavedState(), good);
  }
}

// Goes the whole way from the construction file: its code selects the gallery class, and the grid
// of 3 columns shows that _level_0.raw was read into that level.
TEST(ShootConstruction, TheWorldMakesTheLevelOfItsCodeAndReadsItsFile) {
  std::string tutorial = "header\n";
  // The tutorial file needs its full table, so it is written out with a zero for each entry.
  for (int i = 0; i < kTutorialTableSize; ++i) tutorial += "u32 0\n";
  GameWorldOptions o;
  o.pack = {{"_raw.full.Win32/_construct.raw",
             RawBytes("header\nu32 1\nu32 1\nu32 0\nu32 0xC003\nu32 0\nu8 1 1\nu32 0 0 0 0\n")},
            {"_raw.full.Win32/_menu_tuto.raw", RawBytes(tutorial)},
            {"_raw.full.Win32/_level_0.raw", RawBytes("header\n" + ShootLevel({kGrid}))}};
  GameTestWorld game(o);
  ASSERT_EQ(game.loadResult, RESULT_OK);
  ASSERT_EQ(game.world->OnPrepareGame(0), RESULT_OK);
  auto* level = dynamic_cast<ScreenLayeredLevelShoot*>(game.world->GetLevel(0));
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(game.world->GetLevelTypeCode(0), kScreenTypeGallery);
  EXPECT_EQ(level->GetGameParam(0)->gridColumns, 3);
  // The screens are released while the game they belong to is still alive.
  game.world->ReleaseScreens();
}

}  // namespace
