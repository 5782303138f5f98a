// The picture-grid part of the level file (with its masks) and the screen's state block in the
// profile.
#include <cstring>

#include "C3DObjectRawBuffer.h"
#include "DamagedFields.h"
#include "JigsawFixture.h"
#include "MiniGameProbe.h"

namespace {

class JigsawFile : public JigsawTest {
 protected:
  // Returns a copy, since the buffer dies with the call. Comparing two such copies shows whether a
  // load changed anything that is saved.
  Bytes SavedState() {
    C3DObjectRawBuffer out;
    EXPECT_EQ(level->SaveState(&out), RESULT_OK);
    return Bytes(out.Bytes(), out.Bytes() + out.Size());
  }
  // The qualified call skips the jigsaw's override and writes the base part alone. Its size is
  // therefore the offset at which the jigsaw's own block starts.
  size_t BaseStateSize() {
    C3DObjectRawBuffer out;
    EXPECT_EQ(level->ScreenLayeredLevelBase::SaveState(&out), RESULT_OK);
    return out.Size();
  }
  // Hands the result back unchecked, so tests can expect refusals too.
  HRESULT LoadState(const Bytes& bytes) {
    ByteStream s(bytes);
    return level->LoadState(s.get(), 0);
  }
};

// The first param sets its fields to telling values, and the second leaves most of them out to
// show the defaults.
const char* const kTwoParams[] = {
    "size=3,2 skipcolumns=2 skiprows=0 skipcellsa=1 skipcellsb=4 blank=5 mechanics=slide|horizontal|vertical "
    "selection=0xFF00FF00 shuffle=7 picture=front.png back=reverse.png showpicture=1 nextparam=1 nextlevel=-1 "
    "reserved=9 clicksound=1 solvedsound=2 hints=3",
    "size=4,4 mechanics=swap|rotate|flip nextlevel=2",
};

TEST_F(JigsawFile, TheLevelFileGivesEveryParamItsFieldsAndMasks) {
  MakeWorld();
  const std::string text = JigsawLevel({kTwoParams[0], kTwoParams[1]});
  const Bytes bytes = RawBytes(text);
  const Bytes withoutKind = RawBytes(text.substr(0, text.find("jigsaw ")));
  // Eight bytes for the block's head, then 550 fixed bytes per param plus its masks: one byte a
  // column, one a row and two a cell. For 3 x 2 that is 3 + 2 + 12, for 4 x 4 it is 4 + 4 + 32.
  EXPECT_EQ(bytes.size(), withoutKind.size() + 8 + (550 + 3 + 2 + 12) + (550 + 4 + 4 + 32));
  ASSERT_EQ(ReadLevel(text), RESULT_OK);
  EXPECT_EQ(level->GetTypeCode(), kScreenTypePictureGrid);
  EXPECT_EQ(Probe(level).GetFrameGroup(), 0u);
  EXPECT_EQ(level->GetPictureLayer(), 1u);

  const JigsawParam* a = level->GetGameParam(0);
  EXPECT_EQ(a->columns, 3);
  EXPECT_EQ(a->rows, 2);
  // The numbers in the text are zero-based positions: skipcolumns=2 marks the third column, and
  // skiprows=0 marks the first row instead of meaning none.
  EXPECT_EQ(std::vector<int>(a->overlaySkipColumns, a->overlaySkipColumns + 3), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(std::vector<int>(a->overlaySkipRows, a->overlaySkipRows + 2), (std::vector<int>{1, 0}));
  EXPECT_EQ(std::vector<int>(a->overlaySkipCellsA, a->overlaySkipCellsA + 6), (std::vector<int>{0, 1, 0, 0, 0, 0}));
  EXPECT_EQ(std::vector<int>(a->overlaySkipCellsB, a->overlaySkipCellsB + 6), (std::vector<int>{0, 0, 0, 0, 1, 0}));
  EXPECT_EQ(a->blankPiece, 5);
  EXPECT_EQ(a->mechanics, JIGSAW_SLIDE | JIGSAW_HORIZONTAL | JIGSAW_VERTICAL);
  EXPECT_EQ(a->selectionColor, 0xFF00FF00u);
  EXPECT_EQ(a->shuffleMoves, 7);
  EXPECT_STREQ(a->pictureTextureName, "front.png");
  EXPECT_STREQ(a->backTextureName, "reverse.png");
  EXPECT_EQ(a->showPictureLayer, 1);
  EXPECT_EQ(a->nextParam, 1);
  EXPECT_EQ(a->nextLevel, -1);
  EXPECT_EQ(a->reserved, 9u);
  EXPECT_EQ(a->clickSound, 1);
  EXPECT_EQ(a->solvedSound, 2);
  EXPECT_EQ(a->hintReward, 3);
  const JigsawParam* b = level->GetGameParam(1);
  EXPECT_EQ(b->columns, 4);
  // From here on the fields the text leaves out show their defaults: -1 for the blank, 0xFFFF for
  // the click sound, an empty picture name.
  EXPECT_EQ(b->blankPiece, -1);
  EXPECT_EQ(b->mechanics, JIGSAW_SWAP | JIGSAW_ROTATE | JIGSAW_FLIP);
  EXPECT_EQ(b->clickSound, 0xFFFF);
  EXPECT_EQ(b->pictureTextureName[0], 0);
  // Index 15 is the last cell of 4 x 4, the end of the longest mask.
  EXPECT_EQ(b->overlaySkipCellsB[15], 0);
}

TEST_F(JigsawFile, EveryShortFileAfterTheLevelBaseIsRefused) {
  MakeWorld();
  const std::string text = JigsawLevel({kTwoParams[0], kTwoParams[1]});
  const Bytes full = RawBytes(text);
  // Cuts start where the jigsaw's data begins, so each refusal comes from a file whose base part
  // is complete.
  const size_t base = RawBytes(text.substr(0, text.find("jigsaw "))).size();
  for (size_t size = base; size < full.size(); ++size) {
    SCOPED_TRACE(size);
    // A new level for each cut, so nothing left by one failed read can affect the next.
    ScreenLayeredLevelJigsaw fresh(wd, 0);
    const Bytes cut(full.begin(), full.begin() + long(size));
    ByteStream s(cut);
    EXPECT_EQ(fresh.ReadReleaseData(s.get()), RESULT_FAIL);
    fresh.Unload();
  }
  // The uncut file must load, which shows that the refusals came from the missing bytes.
  ByteStream whole(full);
  EXPECT_EQ(level->ReadReleaseData(whole.get()), RESULT_OK);
}

TEST_F(JigsawFile, FieldsThatCannotMakeTheGridAreRefusedAndNamed) {
  const std::string block = "jigsaw frame=0 picture=1";
  // Each case gives a level and the start of the message expected for it; an empty message marks a
  // level that must load. Pieces count from 0, so 3 x 2 ends at piece 5 and blank=6 is the first
  // one refused, while 64 x 64 still takes 4095.
  const std::vector<DamagedField> cases = {
      {"no columns", JigsawLevel({"size=0,3"}), "level 0, param 0: columns is not 1 to 64 cells"},
      {"no rows", JigsawLevel({"size=3,0"}), "level 0, param 0: rows is not"},
      {"a grid of 255 rows", JigsawLevel({"size=3,3", "size=1,255"}), "level 0, param 1: rows is not"},
      {"a grid of 65 columns", JigsawLevel({"size=65,1"}), "level 0, param 0: columns is not"},
      {"a blank past the pieces", JigsawLevel({"size=3,2 blank=6"}), "level 0, param 0: blankPiece is neither"},
      {"a blank below -1", JigsawLevel({"size=3,2 blank=-2"}), "level 0, param 0: blankPiece"},
      {"a picture layer past the layers", JigsawLevel({"size=3,3"}, "256,256,768,768", "jigsaw frame=0 picture=3"),
       "level 0: pictureLayer is not a layer"},
      {"a picture box edge of infinity", JigsawLevel({"size=3,3"}, "256,256,768," + kDamage),
       "level 0: the picture layer's box has an edge that is not", kInfinity},
      {"a picture box edge of 3e38", JigsawLevel({"size=3,3"}, "-3e38,256,768,768"),
       "level 0: the picture layer's box has an edge"},
      {"a picture box of no width", JigsawLevel({"size=3,3"}, "256,256,256,768"),
       "level 0: the picture layer's box has no area"},
      {"one piece, one row, the last piece the blank", JigsawLevel({"size=1,1", "size=4,1 blank=3"}), ""},
      {"the bounds themselves", JigsawLevel({"size=64,64 blank=4095"}, "-1e6,-1e6,1e6,1e6"), ""},
  };
  ExpectFieldRefusals(
      cases,
      [this] {
        MakeWorld();
        return wd;
      },
      [this](const Bytes& bytes) { return ReadLevelBytes(bytes); });
}

TEST_F(JigsawFile, PictureNamesStopAtTheirFields) {
  MakeWorld();
  // A 1 x 1 grid has masks of 1 + 1 + 2 = 4 bytes, and its record is the last thing in the file,
  // so its start can be counted back from the end.
  Bytes bytes = RawBytes(JigsawLevel({"size=1,1 picture=a back=b"}));
  // The only param's record: 2 grid bytes, 4 mask bytes, blank, mechanics, colour and shuffle.
  const size_t record = bytes.size() - (550 + 4);
  const size_t picture = record + 2 + 4 + 2 + 2 + 4 + 1;
  // Overwrites both name fields, which lie side by side, leaving no zero in either. The reader has
  // to end each name in its own last byte, or the picture's name would run on into the back's.
  std::memset(&bytes[picture], 'x', 2 * kLevelNameBytes);
  ByteStream s(bytes);
  ASSERT_EQ(level->ReadReleaseData(s.get()), RESULT_OK);
  EXPECT_EQ(std::strlen(level->GetGameParam(0)->pictureTextureName), kLevelNameBytes - 1);
  EXPECT_EQ(std::strlen(level->GetGameParam(0)->backTextureName), kLevelNameBytes - 1);
}

TEST_F(JigsawFile, TheStateBlockRoundTripsTheBoardAndTheButtons) {
  MakeWorld();
  Start("size=3,2 blank=5 mechanics=swap|rotate|flip", false);
  SetPieces({4, 1, 0, 3, 2, 5});
  level->Board().Cell(1)->rotation = 3;
  level->Board().Cell(2)->flipped = 1;
  level->Board().Cell(3)->spare = 9;
  // Column 0 of row 1 on three columns is cell 3. The click returns RESULT_FAIL although it makes
  // the selection.
  ASSERT_EQ(ClickCell(0, 1), RESULT_FAIL);  // selects cell 3
  state->solveCountdown = 12.5f;
  state->skipCountdown = 0.0f;
  const Bytes saved = SavedState();
  // The block opens with six bytes for each of the six cells.
  EXPECT_EQ(saved.size(), BaseStateSize() + 6 * 6 + 1 + 2 + 14 + 8);

  // A second world, so the values checked below can only come from the saved block.
  MakeWorld();
  Start("size=3,2 blank=5 mechanics=swap|rotate|flip", false, 99);
  ASSERT_EQ(LoadState(saved), RESULT_OK);
  EXPECT_EQ(Pieces(), (std::vector<int>{4, 1, 0, 3, 2, 5}));
  EXPECT_EQ(level->Board().Cell(1)->rotation, 3);
  EXPECT_EQ(level->Board().Cell(2)->flipped, 1);
  EXPECT_EQ(level->Board().Cell(3)->spare, 9);
  EXPECT_EQ(level->GetSelectedCell(), 3);
  EXPECT_EQ(level->GetButtons()[kJigsawSwapChosen], 1);
  EXPECT_FLOAT_EQ(state->solveCountdown, 12.5f);
  // Saving again must give the same bytes, which also covers saved fields without a check of their
  // own, such as skipCountdown.
  EXPECT_EQ(SavedState(), saved);
}

TEST_F(JigsawFile, ACorruptBoardInTheBlockIsRefusedAndChangesNothing) {
  MakeWorld();
  Start("size=3,2 blank=5 mechanics=swap", false);
  const Bytes good = SavedState();
  const size_t cells = BaseStateSize();
  struct Case {
    const char* name;
    size_t offset;
    std::vector<uint8_t> bytes;
  };
  // Values are stored low byte first: 06 00 is piece 6 on a board of 0 to 5, and FE FF is -2. A
  // cell takes six bytes, the piece first and the rotation at byte 3, so cells + 6 is the second
  // cell. The selection follows the 36 cell bytes and one more.
  const Case cases[] = {
      {"a piece twice", cells + 6, {0x00, 0x00}},
      {"a piece past the board", cells, {0x06, 0x00}},
      {"a negative piece", cells, {0xFF, 0xFF}},
      {"a rotation of 4", cells + 3, {4}},
      {"a selection off the board", cells + 36 + 1, {0x06, 0x00}},
      {"a selection of -2", cells + 36 + 1, {0xFE, 0xFF}},
  };
  for (const Case& c : cases) {
    Bytes bad = good;
    for (size_t i = 0; i < c.bytes.size(); ++i) bad[c.offset + i] = c.bytes[i];
    // The reversed board differs from the saved one, so a load that fills some cells before it
    // refuses would show in the comparison.
    SetPieces({5, 4, 3, 2, 1, 0});
    const Bytes before = SavedState();
    EXPECT_EQ(LoadState(bad), RESULT_FAIL) << c.name;
    EXPECT_EQ(SavedState(), before) << c.name;
  }
  // Starts from an empty block, so cuts inside the base part are refused as well.
  for (size_t size = 0; size < good.size(); ++size) {
    const Bytes cut(good.begin(), good.begin() + long(size));
    EXPECT_EQ(LoadState(cut), RESULT_FAIL) << size;
  }
  // The intact block still loads after all the refusals.
  EXPECT_EQ(LoadState(good), RESULT_OK);
}

}  // namespace
