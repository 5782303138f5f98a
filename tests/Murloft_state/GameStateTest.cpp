// The game state block: the values it starts with, the developer file, and what each group of
// settings puts into it.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "CParametersStatic.h"
#include "CStreamMemory.h"
#include "GameState.h"
#include "OrvaneResult.h"

namespace {

// A settings reader over a text kept alive with it.
class Settings {
 public:
  // The reader gets a pointer and a length into the member copy, not into the argument, so a
  // temporary string can be passed in, as the over-click loop below does.
  explicit Settings(const std::string& text) : text_(text), reader_(text_.data(), text_.size()) {}
  CParameters* get() { return &reader_; }

 private:
  // Must stay declared above reader_: members are initialised in declaration order and destroyed
  // in reverse, so the text exists before the reader points into it and outlives it.
  std::string text_;
  CParametersStatic reader_;
};

// Owns one state for a scope. A failed ASSERT returns from the test early, and the destructor
// still frees the state. Don't copy a StateBlock: both copies would delete the same pointer.
struct StateBlock {
  StateBlock() : state(CreateGameState()) {}
  ~StateBlock() { DeleteGameState(state); }
  GameState* state;
};

}  // namespace

TEST(GameState, StartsZeroedWithItsFewStartValues) {
  StateBlock block;
  GameState* s = block.state;
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->currentSlot, 0);
  EXPECT_EQ(s->currentTutorialPage, 56u);
  EXPECT_EQ(s->constructionBytes[0], 1);
  EXPECT_EQ(s->constructionBytes[1], 1);
  EXPECT_FLOAT_EQ(s->maximumZoom, 1.0f);
  for (DWORD value : s->tutorialTable) EXPECT_EQ(value, 0u);
  // One sum stands for four switches: as long as none is negative, it is 0 only when each of them
  // is 0.
  EXPECT_EQ(s->developer + s->webScoring + s->links + s->overlay, 0);
  EXPECT_EQ(s->moreGamesParameters, nullptr);
  EXPECT_EQ(s->gameMode, 0u);
  EXPECT_EQ(s->profileSlots[2].levelTimes, nullptr);
  EXPECT_EQ(s->profileNames[1][0], 0);

  // The prefix has its own writer, so it is checked after that call and not among the start
  // values.
  WriteRawFolderPrefix(s);
  EXPECT_EQ(std::u16string(s->rawFolderPrefix), u"_raw.full.Win32/");
}

TEST(GameState, DeletingItDeletesTheMoreGamesParameters) {
  // A reader that says when it is deleted.
  class Watched : public CParametersStatic {
   public:
    explicit Watched(bool* deleted) : CParametersStatic("", 0), deleted_(deleted) {}
    // The override compiles only because the base destructor is virtual, which is also what lets a
    // delete through a base pointer arrive here and set the flag.
    ~Watched() override { *deleted_ = true; }

   private:
    bool* deleted_;
  };
  bool deleted = false;
  // A bare pointer instead of a StateBlock, because the test deletes the state itself and the
  // block's destructor would delete it a second time.
  GameState* s = CreateGameState();
  ASSERT_NE(s, nullptr);
  // From here the state owns the reader, so the test must not delete it. The flag it writes to is
  // a local that outlives the state.
  s->moreGamesParameters = new Watched(&deleted);
  DeleteGameState(s);
  EXPECT_TRUE(deleted);
  DeleteGameState(nullptr);  // nothing to delete, and no crash
}

TEST(GameState, TheDeveloperFileSetsTheSwitches) {
  struct Case {
    const char* what;
    std::string file;  // "missing": no stream
    HRESULT result;
    BYTE developer, webScoring, links, overlay, useCharsetFont;
  };
  // The contents are built with an explicit length because they hold zero bytes, at which a plain
  // literal would end. A wrong marker, a short file and an empty one still return RESULT_OK and
  // give the same switches as no file: links 1, the rest 0. That differs from a new state, where
  // links is 0 too.
  const Case cases[] = {
      {"missing", "missing", RESULT_FAIL, 0, 0, 1, 0, 9},
      {"all set", std::string("\x02\x01\x01\x00\x07\x00", 6), RESULT_OK, 1, 1, 0, 1, 0},
      {"links only", std::string("\x02\x00\x00\x01\x00\x01", 6), RESULT_OK, 0, 0, 1, 0, 1},
      {"another marker", std::string("\x03\x01\x01\x01\x01\x01", 6), RESULT_OK, 0, 0, 1, 0, 9},
      {"cut short", std::string("\x02\x01\x01", 3), RESULT_OK, 0, 0, 1, 0, 9},
      {"empty", std::string(), RESULT_OK, 0, 0, 1, 0, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StateBlock block;
    // 9 is a value no file here supplies, so finding it afterwards shows that the reader left the
    // caller's variable alone.
    BYTE useCharsetFont = 9;
    CStreamMemory stream(STREAM_READ, static_cast<const void*>(c.file.data()), c.file.size());
    stream.Open();
    // The stream is built in the missing case too, over the letters of that word, but null is
    // passed in its place.
    CStream* given = c.file == "missing" ? nullptr : &stream;
    EXPECT_EQ(ReadDeveloperFile(block.state, given, &useCharsetFont), c.result);
    EXPECT_EQ(block.state->developer, c.developer);
    EXPECT_EQ(block.state->webScoring, c.webScoring);
    EXPECT_EQ(block.state->links, c.links);
    EXPECT_EQ(block.state->overlay, c.overlay) << "the overlay follows the developer flag";
    EXPECT_EQ(useCharsetFont, c.useCharsetFont);
  }
}

TEST(GameState, ScaleFactorsFollowTheWindowBelowTheReference) {
  struct Case {
    WORD width, height;
    const char* settings;
    float scaleX, scaleY, mean, font;
    BYTE mip;
  };
  // The mean column is the smaller of the two scales, not their average: 256 x 576 gives 0.25 and
  // 0.75, and the mean is 0.25. The font column is 0.33 + 0.67 x mean, so 0.5 gives 0.665 and
  // 0.125 gives 0.41375. In the 1280 x 720 row scaleY stays 1 although 720 / 768 is below 1, since
  // the width is over its reference.
  const Case cases[] = {
      {512, 384, "", 0.5f, 0.5f, 0.5f, 0.665f, 1},
      {1024, 768, "", 1.0f, 1.0f, 1.0f, 1.0f, 0},
      {1280, 720, "", 1.0f, 1.0f, 1.0f, 1.0f, 0},  // wider than the reference: nothing scales up
      {1024, 800, "", 1.0f, 1.0f, 1.0f, 1.0f, 0},
      {256, 576, "", 0.25f, 0.75f, 0.25f, 0.4975f, 0},  // the side that needs no halving decides
      {800, 600, "[CAMERA]\nDEFAULT_WIDTH = 1600\nDEFAULT_HEIGHT = 1200\n", 0.5f, 0.5f, 0.5f, 0.665f, 1},
      {200, 150, "[CAMERA]\nDEFAULT_WIDTH = 1600\nDEFAULT_HEIGHT = 1200\n", 0.125f, 0.125f, 0.125f, 0.41375f, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.settings);
    StateBlock block;
    Settings settings(c.settings);
    ReadScaleSettings(block.state, settings.get(), c.width, c.height);
    EXPECT_FLOAT_EQ(block.state->scaleX, c.scaleX);
    EXPECT_FLOAT_EQ(block.state->scaleY, c.scaleY);
    EXPECT_FLOAT_EQ(block.state->meanScale, c.mean);
    EXPECT_NEAR(block.state->fontScale, c.font, 1e-6f);
    EXPECT_EQ(block.state->zoomStepCount, c.mip);
  }
  // Null settings fall back to the 1024 x 768 reference. The call also sets fontScale to 0.665,
  // which the FontMipLevel checks below depend on.
  StateBlock block;
  ReadScaleSettings(block.state, nullptr, 512, 384);
  EXPECT_FLOAT_EQ(block.state->referenceSize[0], 1024.0f) << "the defaults without settings";
  EXPECT_FLOAT_EQ(block.state->referenceSize[1], 768.0f);
  EXPECT_EQ(FontMipLevel(block.state, 512, 384), 0) << "the font reference is 1024 x 0.665 = 680";
  // The font reference height is about 768 x 0.665 = 510. Rounded up to powers of two, 192 becomes
  // 256 and 510 becomes 512, one halving; the width would allow two (256 against 1024), and the
  // smaller count wins.
  EXPECT_EQ(FontMipLevel(block.state, 256, 192), 1);
}

TEST(GameState, MipLevelsCountHalvingsOfThePowersOfTwo) {
  struct Case {
    WORD width, height, refWidth, refHeight;
    BYTE level;
  };
  // The levels fit rounding each side up to a power of two, counting the halvings from the
  // reference and taking the smaller count. 513 rounds up to 1024 and gives 0, while 512 gives 1.
  // 100 becomes 128, three halvings below 1024, and 768 also rounds to 1024, so the level is 3. A
  // size of 0 counts like 1.
  const Case cases[] = {
      {1024, 768, 1024, 768, 0}, {512, 384, 1024, 768, 1}, {513, 385, 1024, 768, 0}, {100, 100, 1024, 768, 3},
      {1, 1, 1024, 768, 10},     {0, 0, 1024, 768, 10},     {2000, 2000, 1024, 768, 0}, {64, 768, 1024, 768, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TextureMipLevel(c.width, c.height, c.refWidth, c.refHeight), c.level) << c.width << "x" << c.height;
}

TEST(GameState, TextSizesAndBackgroundComeFromTheGameSettings) {
  StateBlock block;
  // The scales are set by hand, before the read, because ReadTextSizeSettings multiplies the sizes
  // by them as it stores them.
  block.state->fontScale = 0.5f;
  block.state->scaleX = 0.75f;
  block.state->scaleY = 0.5f;
  Settings settings(
      "[MAIN_FONT]\nTIMER_FONT_SIZE_WIDTH = 40\nLEGALS_FONT_SIZE_HEIGHT = 10\nGAME_FONT_SIZE_HEIGHT = 20\n"
      "[CAMERA]\nBACKGROUND_TEXTURE_WIDTH = 2048\n");
  ReadTextSizeSettings(block.state, settings.get());
  EXPECT_FLOAT_EQ(block.state->gameTextSize[0], 22.5f) << "the game text follows the horizontal scale";
  EXPECT_FLOAT_EQ(block.state->gameTextSize[1], 10.0f) << "and the vertical one, not the font scale";
  EXPECT_EQ(block.state->gameTextColor, 0xFFFFFFFFu);
  // The given 40 times the font scale 0.5. The sizes missing from the settings start from 30,
  // which gives the 15 expected for the timer height and the toolbar width.
  EXPECT_FLOAT_EQ(block.state->timerTextSize[0], 20.0f);
  EXPECT_FLOAT_EQ(block.state->timerTextSize[1], 15.0f);
  EXPECT_FLOAT_EQ(block.state->toolbarTextSize[0], 15.0f);
  EXPECT_FLOAT_EQ(block.state->moreGamesTextSize[1], 15.0f);
  EXPECT_FLOAT_EQ(block.state->legalTextSize[1], 5.0f);
  EXPECT_EQ(block.state->quizTextColor, 0xFFFF9600u);
  EXPECT_EQ(block.state->linkTextColor, 0xFFFF9600u);
  EXPECT_EQ(block.state->plainTextColor, 0xFFFFFFFFu);
  ReadBackgroundSettings(block.state, settings.get());
  // The texture width is stored as given, without the 0.75 scale, and it leaves the object size at
  // its own default of 1024 x 1024.
  EXPECT_FLOAT_EQ(block.state->backgroundTextureSize[0], 2048.0f);
  EXPECT_FLOAT_EQ(block.state->backgroundTextureSize[1], 768.0f);
  EXPECT_FLOAT_EQ(block.state->backgroundObjectSize[0], 1024.0f);
  EXPECT_FLOAT_EQ(block.state->backgroundObjectSize[1], 1024.0f);
}

TEST(GameState, GameSettingsAreTruncatedAndBounded) {
  StateBlock block;
  GameState* s = block.state;
  // The particle index has to be given even when checking defaults, since the read fails without
  // it. It counts from 1 in the settings and from 0 in the state, so 1 is stored as 0.
  Settings defaults("[MINI_GAMES]\nON_BUTTON_PARTICULE_INDEX = 1\n");
  ASSERT_EQ(ReadGameSettings(s, defaults.get(), nullptr), RESULT_OK);
  EXPECT_EQ(s->legalPage, 0);
  EXPECT_EQ(s->quizQuestionBorder, 50);
  EXPECT_EQ(s->quizAnswersBorder, 25);
  EXPECT_FLOAT_EQ(s->partFadeOutSpeed, 0.05f);
  EXPECT_FLOAT_EQ(s->starFadeInSpeed, 0.01f);
  EXPECT_EQ(s->secondsPerStar, 5u);
  EXPECT_FLOAT_EQ(s->overClickPause, 2.0f);
  EXPECT_FLOAT_EQ(s->overClickWindow, 2.0f);
  EXPECT_EQ(s->overClickLimit, 2);
  EXPECT_FLOAT_EQ(s->solveCharge, 1800.0f);
  EXPECT_FLOAT_EQ(s->skipCharge, 5400.0f);
  EXPECT_EQ(s->buttonParticleIndex, 0);

  // Read into the same state, so these values must replace the defaults. Fractions are dropped
  // before use: 1.9 and 1.5 minutes both count as 1 and give a charge of 1800, where the default
  // skip charge of 5400 is three such minutes. A window of 0.5 seconds becomes 0.
  Settings chosen(
      "[LEGALS]\nENABLE_LEGALS = 1\n[QUIZZ]\nQUIZZ_QUESTION_TEXT_BORDER = 61.9\nQUIZZ_ANSWERS_TEXT_BORDER = -4\n"
      "[STARS]\nADD_SECONDS_PER_STAR_IN_TIMED_MODE = 300\n"
      "[ABUSE]\nABUSE_SECONDS_SHOWED = 2.7\nIS_ABUSING_UNDER_SECONDS = 0.5\nABUSE_OVER_CLICK = 7\n"
      "[MINI_GAMES]\nSOLVE_CHARGE_MINUTES = 1.9\nSKIP_CHARGE_MINUTES = 1.5\nON_BUTTON_PARTICULE_INDEX = 4\n");
  ASSERT_EQ(ReadGameSettings(s, chosen.get(), nullptr), RESULT_OK);
  EXPECT_EQ(s->legalPage, 1);
  EXPECT_EQ(s->quizQuestionBorder, 61);
  EXPECT_EQ(s->quizAnswersBorder, 0) << "a negative border is held at 0";
  EXPECT_EQ(s->secondsPerStar, 44u) << "the low byte of 300";
  EXPECT_FLOAT_EQ(s->overClickPause, 2.0f);
  EXPECT_FLOAT_EQ(s->overClickWindow, 0.0f);
  EXPECT_EQ(s->overClickLimit, 7);
  EXPECT_FLOAT_EQ(s->solveCharge, 1800.0f);
  EXPECT_FLOAT_EQ(s->skipCharge, 1800.0f);
  EXPECT_EQ(s->buttonParticleIndex, 3);

  // The click limit has a floor of 2, applied after the value is cut to its low byte; applied
  // before, 256 would pass the floor and end up as 0.
  for (const char* limit : {"0", "1", "256"}) {  // 256 keeps its low byte, 0
    Settings few(std::string("[ABUSE]\nABUSE_OVER_CLICK = ") + limit + "\n[MINI_GAMES]\nON_BUTTON_PARTICULE_INDEX = 2\n");
    ASSERT_EQ(ReadGameSettings(s, few.get(), nullptr), RESULT_OK);
    EXPECT_EQ(s->overClickLimit, 2) << limit;
    EXPECT_EQ(s->buttonParticleIndex, 1);
  }
}

TEST(GameState, AButtonParticleOutsideOneToFourFails) {
  // The accepted range is 1 to 4. The rows lie just outside both ends, with a negative index and
  // an empty text, which falls back to 0 and so fails as well.
  for (const char* text : {"", "[MINI_GAMES]\nON_BUTTON_PARTICULE_INDEX = 0\n", "[MINI_GAMES]\nON_BUTTON_PARTICULE_INDEX = 5\n",
                           "[MINI_GAMES]\nON_BUTTON_PARTICULE_INDEX = -1\n"}) {
    StateBlock block;
    Settings settings(text);
    EXPECT_EQ(ReadGameSettings(block.state, settings.get(), nullptr), RESULT_FAIL) << text;
  }
  StateBlock block;
  EXPECT_EQ(ReadGameSettings(block.state, nullptr, nullptr), RESULT_FAIL) << "the default 0 is no particle";
}

TEST(GameState, ExternalSettingsGiveTheAddressesAndTheTimeAttack) {
  StateBlock block;
  GameState* s = block.state;
  // Null settings still have to fill in the defaults: the state starts zeroed, so the addresses
  // and the 10 seconds per part come from these two calls.
  ReadWebSettings(s, nullptr);
  ReadTimeAttackSettings(s, nullptr);
  EXPECT_EQ(s->scoringVersion, 0);
  EXPECT_NE(s->webSiteAddress[0], 0) << "a default address";
  EXPECT_NE(s->scoringServiceAddress[0], 0);
  EXPECT_EQ(s->firstSocial, 0);
  EXPECT_EQ(s->secondSocial, 0);
  EXPECT_EQ(s->timeAttack, 0);
  for (INT seconds : s->secondsPerPart) EXPECT_EQ(seconds, 10);

  Settings external(
      "[WEB_SCORING]\nNORMAL_MODE_VERSION = 12\nMAIN_WEB_SITE_URL = https://site.example/\n"
      "WEB_SCORING_SERVER_URL = https://scores.example/api\n"
      "[FACEBOOK]\nENABLE_FACEBOOK = 1\nFACEBOOK_URL = https://one.example/\n"
      "[TWITTER]\nENABLE_TWITTER = 1\nTWITTER_URL = https://two.example/\n"
      "[TIME_ATTACK]\nENABLE_TIME_ATTACK = 1\nSECONDS_PER_EXTRA_OBJECT = 1\nSECONDS_PER_MURLOFT = 2\n"
      "SECONDS_PER_COLLECTION_OBJECT = 3\nSECONDS_PER_BONUS_OBJECT = 4\n");
  ReadWebSettings(s, external.get());
  ReadTimeAttackSettings(s, external.get());
  EXPECT_EQ(s->scoringVersion, 12);
  EXPECT_EQ(std::u16string(s->webSiteAddress), u"https://site.example/");
  EXPECT_EQ(std::u16string(s->scoringServiceAddress), u"https://scores.example/api");
  EXPECT_EQ(s->firstSocial, 1);
  EXPECT_EQ(std::u16string(s->firstSocialPage), u"https://one.example/");
  EXPECT_EQ(s->secondSocial, 1);
  EXPECT_EQ(std::u16string(s->secondSocialPage), u"https://two.example/");
  EXPECT_EQ(s->timeAttack, 1);
  // The array order is extra object, MURLOFT, collection object, bonus object. The settings give
  // them 1 to 4 in that order, so a swapped pair would show.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(s->secondsPerPart[i], i + 1);
}

TEST(GameState, AFreshStartClearsTheSlotsAndCounters) {
  StateBlock block;
  GameState* s = block.state;
  // The fields are made non-zero first, because a new state is already zeroed and a reset that did
  // nothing would pass.
  s->gameMode = kGameModeStory;
  s->layerCount = 40;
  s->paramCount = 9;
  s->profileSlots[1].inUse = 1;
  s->profileSlots[1].bestTime = NoPlayTime();
  s->profileSlots[2].tutorialFlags[8] = 1;
  WriteRawFolderPrefix(s);
  ResetForFreshStart(s);
  EXPECT_EQ(s->gameMode, kGameModeNone);
  EXPECT_EQ(s->layerCount, 0u);
  EXPECT_EQ(s->paramCount, 0u);
  EXPECT_EQ(s->profileSlots[1].inUse, 0);
  // A reset leaves a best time of 0 ticks, not the NoPlayTime value that was put in above, so the
  // two states stay distinct.
  EXPECT_FLOAT_EQ(s->profileSlots[1].bestTime.ticks, 0.0f);
  EXPECT_EQ(s->profileSlots[2].tutorialFlags[8], 0);
  EXPECT_EQ(std::u16string(s->rawFolderPrefix), u"_raw.full.Win32/") << "the rest stays";

  PlayTime none = NoPlayTime();
  EXPECT_EQ(none.ticks, FLT_MAX);
  EXPECT_EQ(none.minutes, 255);
  EXPECT_EQ(none.hours, 255);
}
