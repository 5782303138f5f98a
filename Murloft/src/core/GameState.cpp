/*
 * Creates, fills and frees the game-wide state block. Settings pass through a small wrapper that
 * answers the caller's default when there is no reader. The scale settings must be read before the
 * text sizes and the font mip level, which use the scales and reference size stored there. Numbers
 * out of range are mostly truncated or held to a limit, while a bad particle index makes the game
 * settings fail.
 */
#include "GameState.h"

#include <cfloat>
#include <cmath>
#include <new>

#include "CParameters.h"
#include "CStream.h"
#include "OrvaneLog.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"

namespace {

constexpr DWORD kStartTutorialPage = 56;
// 30 ticks a second x 60 seconds.
constexpr float kTicksPerMinute = 1800.0f;
constexpr float kFontScaleSoftening = 0.33f;
constexpr BYTE kDeveloperFileMarker = 2;
constexpr DWORD kTextColorOrange = 0xFFFF9600;
constexpr DWORD kTextColorWhite = 0xFFFFFFFF;

// Defaults of the addresses the external parameters normally give.
constexpr const WCHAR* kDefaultWebSite = u"https://murloft.example/";
constexpr const WCHAR* kDefaultScoringService = u"https://scores.murloft.example/";
constexpr const WCHAR* kDefaultFirstSocialPage = u"https://murloft.example/community/";
constexpr const WCHAR* kDefaultSecondSocialPage = u"https://murloft.example/news/";

// The getters, answering their defaults without a reader.
class Settings {
 public:
  explicit Settings(CParameters* parameters) : p_(parameters) {}
  BYTE Bool(const WCHAR* section, const WCHAR* key, BYTE value) { return p_ ? p_->GetBool(section, key, value) : value; }
  INT Int(const WCHAR* section, const WCHAR* key, INT value) { return p_ ? p_->GetInt(section, key, value) : value; }
  float Float(const WCHAR* section, const WCHAR* key, float value) {
    return p_ ? p_->GetFloat(section, key, value) : value;
  }
  // The scale applies to the default as well as to a value that was read: a missing 30 at scale
  // 0.5 gives 15.
  void Pair(float* pair, const WCHAR* section, const WCHAR* width, const WCHAR* height, float value, float scale) {
    pair[0] = Float(section, width, value) * scale;
    pair[1] = Float(section, height, value) * scale;
  }
  void Text(const WCHAR* section, const WCHAR* key, const WCHAR* value, WCHAR* out, DWORD capacity) {
    if (!p_) {
      StrCopy(out, capacity, value);
      return;
    }
    p_->GetString(section, key, value, out, capacity);
  }

 private:
  CParameters* p_;
};

// Whole units of a setting, held within 16 bits: a negative or not-a-number value gives 0.
WORD TruncateToWord(float value) {
  // Written as a negated comparison so that not-a-number also lands here. The upper limit is
  // tested before the cast, since converting a float outside the range of WORD is undefined.
  if (!(value > 0.0f)) return 0;
  return value >= 65535.0f ? WORD(65535) : WORD(value);
}

// Drops the fraction toward zero, so 2.9 gives 2. Infinities and not-a-number give 0.
float WholeUnits(float value) { return std::isfinite(value) ? std::trunc(value) : 0.0f; }

// v raised to the next power of two (a power of two stays as it is).
DWORD NextPowerOfTwo(DWORD v) {
  // Starting at 1 makes 0 give 1, and 768 gives 1024. The limit on p stops the loop at the top
  // bit; one more shift would make p 0 and the loop endless for a v above 0x80000000.
  DWORD p = 1;
  while (p < v && p < 0x80000000u) p <<= 1;
  return p;
}

// Counts the doublings from the window's power of two up to the reference's. A side of 500 against
// 1024 goes from 512 to 1024, so 1; a side of 600 is already raised to 1024, so 0.
BYTE HalvingsBetween(WORD side, WORD reference) {
  DWORD window = NextPowerOfTwo(side);
  DWORD target = NextPowerOfTwo(reference);
  BYTE n = 0;
  while (window < target) {
    window <<= 1;
    ++n;
  }
  return n;
}

}  // namespace

PlayTime NoPlayTime() { return PlayTime{FLT_MAX, 255, 255}; }

GameState* CreateGameState() {
  // The empty parentheses zero the whole record. SetGameStateStartValues sets just a few fields
  // and relies on that.
  GameState* state = new (std::nothrow) GameState();
  if (state) SetGameStateStartValues(state);
  return state;
}

void DeleteGameState(GameState* state) {
  if (!state) return;
  delete state->moreGamesParameters;
  state->moreGamesParameters = nullptr;
  delete state;
}

void SetGameStateStartValues(GameState* state) {
  state->currentSlot = 0;
  for (DWORD& value : state->tutorialTable) value = 0;
  state->currentTutorialPage = kStartTutorialPage;
  state->constructionBytes[0] = 1;
  state->constructionBytes[1] = 1;
  state->maximumZoom = 1.0f;
}

void WriteRawFolderPrefix(GameState* state) { StrCopy(state->rawFolderPrefix, kGameTextLength, u"_raw.full.Win32/"); }

HRESULT ReadDeveloperFile(GameState* state, CStream* stream, BYTE* useCharsetFont) {
  state->links = 1;
  HRESULT result = RESULT_FAIL;
  if (stream) {
    result = RESULT_OK;
    BYTE marker = 0;
    BYTE bytes[5];
    // The switches change only when the marker matches and all five bytes arrive. A short or
    // differently marked file leaves them as they were, and the result is still 0 because the file
    // opened.
    if (stream->Read(&marker, 1, 1) && marker == kDeveloperFileMarker && stream->Read(bytes, 1, 5)) {
      state->developer = bytes[0];
      state->webScoring = bytes[1];
      state->links = bytes[2];
      if (useCharsetFont) *useCharsetFont = bytes[4];
    }
  }
  // Runs on every path, so without a usable file the overlay takes the developer flag the block
  // already held.
  state->overlay = state->developer;
  return result;
}

// The smaller count keeps the side that needs more detail from being reduced too far: 500 x 600
// against 1024 x 768 gives 1 and 0, so level 0.
BYTE TextureMipLevel(WORD width, WORD height, WORD refWidth, WORD refHeight) {
  BYTE x = HalvingsBetween(width, refWidth);
  BYTE y = HalvingsBetween(height, refHeight);
  return x < y ? x : y;
}

void ReadScaleSettings(GameState* state, CParameters* gameSettings, WORD width, WORD height) {
  Settings s(gameSettings);
  state->referenceSize[0] = s.Float(u"CAMERA", u"DEFAULT_WIDTH", 1024.0f);
  state->referenceSize[1] = s.Float(u"CAMERA", u"DEFAULT_HEIGHT", 768.0f);
  // The whole-number sides serve the comparison and the mip level; the scales below divide by the
  // unrounded settings.
  WORD refWidth = TruncateToWord(state->referenceSize[0]);
  WORD refHeight = TruncateToWord(state->referenceSize[1]);
  // A larger window keeps the reference scale: nothing is scaled up. A reference of 0 would scale
  // by infinity and is taken the same way.
  if (width > refWidth || height > refHeight || !refWidth || !refHeight) {
    // One larger side is enough to come here: a 1280 x 600 window against 1024 x 768 gets no
    // height scaling either.
    state->scaleX = state->scaleY = state->meanScale = state->fontScale = 1.0f;
    state->zoomStepCount = 0;
    return;
  }
  state->scaleX = float(width) / state->referenceSize[0];
  state->scaleY = float(height) / state->referenceSize[1];
  float mean = (state->scaleX + state->scaleY) / 2.0f;
  // The mean, unless the width scale is below it. Scales 0.5 and 1.0 have the mean 0.75 and give
  // 0.5; scales 1.0 and 0.5 give 0.75.
  state->meanScale = state->scaleX < mean ? state->scaleX : mean;
  // Moves the scale about a third of the way back to 1, so text shrinks less than the pictures:
  // 0.5 gives 0.5 + 0.5 x 0.33 = 0.665.
  state->fontScale = state->meanScale + (1.0f - state->meanScale) * kFontScaleSoftening;
  state->zoomStepCount = TextureMipLevel(width, height, refWidth, refHeight);
}

void ReadTextSizeSettings(GameState* state, CParameters* gameSettings) {
  Settings s(gameSettings);
  // Needs ReadScaleSettings to have run: on a fresh block the scales are 0 and all the sizes would
  // come out 0. This pair follows the two axes separately, while the pairs below share the font
  // scale.
  state->gameTextSize[0] = s.Float(u"MAIN_FONT", u"GAME_FONT_SIZE_WIDTH", 30.0f) * state->scaleX;
  state->gameTextSize[1] = s.Float(u"MAIN_FONT", u"GAME_FONT_SIZE_HEIGHT", 30.0f) * state->scaleY;
  state->gameTextColor = kTextColorWhite;
  const float scale = state->fontScale;
  s.Pair(state->timerTextSize, u"MAIN_FONT", u"TIMER_FONT_SIZE_WIDTH", u"TIMER_FONT_SIZE_HEIGHT", 30.0f, scale);
  s.Pair(state->toolbarTextSize, u"MAIN_FONT", u"TOOLBAR_FONT_SIZE_WIDTH", u"TOOLBAR_FONT_SIZE_HEIGHT", 30.0f, scale);
  s.Pair(state->moreGamesTextSize, u"MAIN_FONT", u"MOREGAMES_FONT_SIZE_WIDTH", u"MOREGAMES_FONT_SIZE_HEIGHT", 30.0f,
         scale);
  s.Pair(state->legalTextSize, u"MAIN_FONT", u"LEGALS_FONT_SIZE_WIDTH", u"LEGALS_FONT_SIZE_HEIGHT", 30.0f, scale);
  state->quizTextColor = kTextColorOrange;
  state->linkTextColor = kTextColorOrange;
  state->plainTextColor = kTextColorWhite;
}

// The softened font scale can give a lower level than the pictures get. For 512 x 384 against 1024
// x 768 the font scale is 0.665 and the scaled reference 680 x 510. The width gives 1 and the
// height 0, so the level is 0 where zoomStepCount is 1.
BYTE FontMipLevel(const GameState* state, WORD realWidth, WORD realHeight) {
  return TextureMipLevel(realWidth, realHeight, TruncateToWord(state->referenceSize[0] * state->fontScale),
                         TruncateToWord(state->referenceSize[1] * state->fontScale));
}

void ReadBackgroundSettings(GameState* state, CParameters* gameSettings) {
  Settings s(gameSettings);
  state->backgroundObjectSize[0] = s.Float(u"CAMERA", u"BACKGROUND_OBJECT_WIDTH", 1024.0f);
  state->backgroundObjectSize[1] = s.Float(u"CAMERA", u"BACKGROUND_OBJECT_HEIGHT", 1024.0f);
  state->backgroundTextureSize[0] = s.Float(u"CAMERA", u"BACKGROUND_TEXTURE_WIDTH", 1024.0f);
  state->backgroundTextureSize[1] = s.Float(u"CAMERA", u"BACKGROUND_TEXTURE_HEIGHT", 768.0f);
}

void ResetForFreshStart(GameState* state) {
  state->gameMode = kGameModeNone;
  // The new record sets levelTimes to null without freeing it, so an array still held there would
  // leak. The profile names lie outside the records and stay.
  for (ProfileSlot& slot : state->profileSlots) slot = ProfileSlot();
  state->layerCount = 0;
  state->paramCount = 0;
}

HRESULT ReadGameSettings(GameState* state, CParameters* gameSettings, const WCHAR* logPath) {
  Settings s(gameSettings);
  state->legalPage = s.Bool(u"LEGALS", u"ENABLE_LEGALS", 0);
  state->quizQuestionBorder = TruncateToWord(s.Float(u"QUIZZ", u"QUIZZ_QUESTION_TEXT_BORDER", 50.0f));
  state->quizAnswersBorder = TruncateToWord(s.Float(u"QUIZZ", u"QUIZZ_ANSWERS_TEXT_BORDER", 25.0f));
  state->partFadeOutSpeed = s.Float(u"TOOLBAR", u"OBJECTS_FADE_OUT_SPEED", 0.05f);
  state->starFadeInSpeed = s.Float(u"STARS", u"STARS_FADE_IN_SPEED", 0.01f);
  // Keeps the low byte of the setting: 300 gives 44 and -1 gives 255.
  state->secondsPerStar = DWORD(s.Int(u"STARS", u"ADD_SECONDS_PER_STAR_IN_TIMED_MODE", 5)) & 0xFF;
  state->overClickPause = WholeUnits(s.Float(u"ABUSE", u"ABUSE_SECONDS_SHOWED", 2.0f));
  state->overClickWindow = WholeUnits(s.Float(u"ABUSE", u"IS_ABUSING_UNDER_SECONDS", 2.0f));
  // Cut to a byte before the lower limit is applied, so 257 becomes 1 and is then raised to 2.
  BYTE limit = BYTE(s.Int(u"ABUSE", u"ABUSE_OVER_CLICK", 2) & 0xFF);
  state->overClickLimit = limit < 2 ? 2 : limit;
  // The fraction is dropped while the value is still in minutes: 1.5 gives 1 minute, 1800 ticks.
  state->solveCharge = WholeUnits(s.Float(u"MINI_GAMES", u"SOLVE_CHARGE_MINUTES", 1.0f)) * kTicksPerMinute;
  state->skipCharge = WholeUnits(s.Float(u"MINI_GAMES", u"SKIP_CHARGE_MINUTES", 3.0f)) * kTicksPerMinute;
  // The default 0 is itself outside the accepted range, so a missing setting fails the read. The
  // fields stored above keep their new values in that case.
  INT particle = s.Int(u"MINI_GAMES", u"ON_BUTTON_PARTICULE_INDEX", 0);
  if (particle < 1 || particle > 4) {
    LogMessage(logPath, 0, u"# CMurloftWorld::Load error ON_BUTTON_PARTICULE_INDEX invalid index !!!\n");
    return RESULT_FAIL;
  }
  // From the file's 1 to 4 to an index of 0 to 3.
  state->buttonParticleIndex = BYTE(particle - 1);
  return RESULT_OK;
}

void ReadWebSettings(GameState* state, CParameters* externalParameters) {
  Settings s(externalParameters);
  state->scoringVersion = s.Int(u"WEB_SCORING", u"NORMAL_MODE_VERSION", 0);
  s.Text(u"WEB_SCORING", u"MAIN_WEB_SITE_URL", kDefaultWebSite, state->webSiteAddress, kGameTextLength);
  s.Text(u"WEB_SCORING", u"WEB_SCORING_SERVER_URL", kDefaultScoringService, state->scoringServiceAddress,
         kGameTextLength);
  // The switch and the address are read independently, so the page address is filled in even when
  // the switch is off.
  state->firstSocial = s.Bool(u"FACEBOOK", u"ENABLE_FACEBOOK", 0);
  s.Text(u"FACEBOOK", u"FACEBOOK_URL", kDefaultFirstSocialPage, state->firstSocialPage, kGameTextLength);
  state->secondSocial = s.Bool(u"TWITTER", u"ENABLE_TWITTER", 0);
  s.Text(u"TWITTER", u"TWITTER_URL", kDefaultSecondSocialPage, state->secondSocialPage, kGameTextLength);
}

void ReadTimeAttackSettings(GameState* state, CParameters* externalParameters) {
  Settings s(externalParameters);
  // The order of the keys gives the indexes of secondsPerPart their meaning, so it must stay in
  // step with that field.
  static const WCHAR* const kKeys[4] = {u"SECONDS_PER_EXTRA_OBJECT", u"SECONDS_PER_MURLOFT",
                                        u"SECONDS_PER_COLLECTION_OBJECT", u"SECONDS_PER_BONUS_OBJECT"};
  state->timeAttack = s.Bool(u"TIME_ATTACK", u"ENABLE_TIME_ATTACK", 0);
  for (int i = 0; i < 4; ++i) state->secondsPerPart[i] = s.Int(u"TIME_ATTACK", kKeys[i], 10);
}
