/*
 * Runs the hint dial, the count of hints left and the sprite that marks a place in the scene.
 * UpdateTimer charges m_elapsed and turns it into m_dialFrame; OnClick accepts a click on the full
 * dial, spends a hint and empties the dial. ShowHint, a separate call, places and starts the
 * sprite, which UpdateSprite carries through fade-in, shown and fade-out. Dial and count are
 * placed on the screen, the sprite under the scene matrix. The methods here that change m_count
 * also call UpdateCountText, because the text object is given a finished string.
 */
#include "CHint.h"

#include <cmath>

#include "AutoLoad.h"
#include "C3DContainerText.h"
#include "C3DEngine.h"
#include "C3DObject.h"
#include "CManagedWorld.h"
#include "COrvaneFont.h"
#include "CStream.h"
#include "CStringsManager.h"
#include "DrawContainerTextCallback.h"
#include "GameSounds.h"
#include "GameState.h"
#include "GameWorldAccess.h"
#include "OrvaneFormat.h"
#include "OrvaneResult.h"
#include "QuadMesh.h"
#include "StreamFields.h"
#include "WorldAccess.h"
#include "WorldData.h"
#include "WorldObjects.h"

namespace {

constexpr const WCHAR* kSection = u"HINT";
constexpr DWORD kTextureFlags = 1;
constexpr DWORD kTextureFormat = 0x52;
constexpr UINT kDialFrames = 16;
constexpr float kTwoPi = 6.28318531f;
// The sprite turns a tenth of a radian per tick.
constexpr float kSpriteTurn = 0.1f;
// Centred on its place, drawn with the outline pass.
constexpr WORD kCountTextFlags = WORD(kTextCentreX | kTextCentreY | kTextShadow);
constexpr DWORD kAnyContainerId = 0xFFFFFFFF;
constexpr float kDefaultTextSize[2] = {30.0f, 30.0f};

}  // namespace

CHint::~CHint() { Unload(); }

void CHint::ReadSettings() {
  WorldData* wd = m_pWorldData;
  CParameters* external = ExternalParametersOf(wd);
  m_maxCount = WORD(SettingInt(external, kSection, u"HINT_MAX_COUNT", 9));
  const INT highestMinStar = m_maxCount > 0 ? INT(m_maxCount) - 1 : 0;
  // The WORD cast turns a negative setting into a large number, which the next line brings down:
  // with a maximum of 9, both -1 and 12 give 8.
  const WORD minStar = WORD(SettingInt(external, kSection, u"HINT_MIN_STAR", highestMinStar));
  m_minStar = INT(minStar) > highestMinStar ? WORD(highestMinStar) : minStar;
  m_startCount = WORD(SettingInt(external, kSection, u"HINT_START_COUNT", 9));
  const float charge = SettingFloat(external, kSection, u"TIMER_CHARGE_SECONDS", 10.0f) * 30.0f;
  // In ticks, 30 to the second: 10 seconds give 300. A duration of 0 makes FrameOf report a full
  // dial at once.
  m_chargeDuration = std::isfinite(charge) && charge > 0.0f ? charge : 0.0f;

  CParameters* game = wd ? wd->gameSettings : nullptr;
  const float u = UniformScale(wd);
  const float sy = VerticalScale(wd);
  m_dialHalfWidth = SettingFloat(game, kSection, u"TIMER_WIDTH", 64.0f) * u / 2.0f;
  // Kept unscaled because x and y are also the defaults for the count's place, which is scaled on
  // its own below.
  const float x = SettingFloat(game, kSection, u"TIMER_POS_X", 30.0f);
  const float y = SettingFloat(game, kSection, u"TIMER_POS_Y", 736.0f);
  m_dialPosition[0] = x * u;
  m_dialPosition[1] = y * sy;
  m_countTextPosition[0] = SettingFloat(game, kSection, u"TIMER_TEXT_POS_X", x) * u;
  m_countTextPosition[1] = SettingFloat(game, kSection, u"TIMER_TEXT_POS_Y", y) * sy;
  m_fadeInSpeed = SettingFloat(game, kSection, u"HINT_FADE_IN_SPEED", 0.1f);
  m_shownSpeed = SettingFloat(game, kSection, u"HINT_RENDERING_SPEED", 0.01f);
  m_fadeOutSpeed = SettingFloat(game, kSection, u"HINT_FADE_OUT_SPEED", 0.1f);
  // No screen scale here, unlike the dial: the sprite is drawn under the scene matrix.
  m_spriteHalfWidth = SettingFloat(game, kSection, u"HINT_WIDTH", 256.0f) / 2.0f;
}

HRESULT CHint::Load() {
  WorldData* wd = m_pWorldData;
  Unload();
  ReadSettings();
  C3DEngine* engine = WorldEngine(wd);
  if (!engine) return RESULT_FAIL;

  QuadRect frames[kDialFrames];
  for (UINT k = 0; k < kDialFrames; ++k) {
    // The texture is a 4 x 4 sheet read row by row: frame 6 is column 2, row 1, so u runs from 0.5
    // to 0.75 and v from 0.25 to 0.5.
    const float column = float(k % 4), row = float(k / 4);
    frames[k] = CentredQuad(m_dialHalfWidth, m_dialHalfWidth, column / 4.0f, row / 4.0f,
                            (column + 1.0f) / 4.0f, (row + 1.0f) / 4.0f);
  }
  m_pDialMesh = CreateQuadMesh(wd, frames, kDialFrames);
  if (!m_pDialMesh) return RESULT_FAIL;
  const DWORD source = TextureSourceKind(wd);
  CParameters* game = wd->gameSettings;
  if (AutoLoad3DObjectTextureFromParam(source, m_pDialMesh, kTextureFlags, kTextureFormat, 0, game, kSection,
                                       u"TIMER_TEXTURE_FILE_NAME", u"timer.png", wd) < 0)
    return RESULT_FAIL;

  const QuadRect sprite = CentredQuad(m_spriteHalfWidth, m_spriteHalfWidth, 0.0f, 0.0f, 1.0f, 1.0f);
  m_pSpriteMesh = CreateQuadMesh(wd, &sprite, 1);
  if (!m_pSpriteMesh) return RESULT_FAIL;
  if (AutoLoad3DObjectTextureFromParam(source, m_pSpriteMesh, kTextureFlags, kTextureFormat, 0, game,
                                       kSection, u"HINT_TEXTURE_FILE_NAME", u"hint.png", wd) < 0)
    return RESULT_FAIL;

  m_pCountText = engine->CreateContainerText(kAnyContainerId, false);
  if (!m_pCountText) return RESULT_FAIL;
  const GameState* gs = wd->gameState;
  const float* size = gs ? gs->gameTextSize : kDefaultTextSize;
  m_pCountText->SetDrawCallback(&DrawContainerTextCallback);
  m_pCountText->SetUserData(wd->world);
  m_pCountText->SetTextScale(size[0], size[1]);
  m_pCountText->SetColor(gs ? gs->gameTextColor : 0xFFFFFFFF, false, 0);
  m_pCountText->SetDrawFlags(kCountTextFlags);
  UpdateCountText();
  return RESULT_OK;
}

HRESULT CHint::Unload() {
  DeleteWorldObject(m_pWorldData, m_pDialMesh);
  DeleteWorldObject(m_pWorldData, m_pSpriteMesh);
  DeleteWorldContainer(m_pWorldData, m_pCountText);
  return RESULT_OK;
}

// Only the sound index comes from this stream; the enabled flag, charge and count come through
// LoadState.
HRESULT CHint::ReadState(CStream* stream) { return ReadSoundRecord(stream, &m_soundIndex); }

// Calls LoadGameSound only; ShowHint is what plays the sound.
HRESULT CHint::PlaySound() { return LoadGameSound(m_pWorldData, m_soundIndex); }

BYTE CHint::FrameOf(float elapsed) const {
  if (!(m_chargeDuration > 0.0f)) return kHintFullFrame;
  // The result is cut down, not rounded, so the full frame shows only when the whole duration has
  // passed.
  const float frame = elapsed / m_chargeDuration * float(kHintFullFrame);
  if (!(frame > 0.0f)) return 0;
  return frame >= float(kHintFullFrame) ? kHintFullFrame : BYTE(frame);
}

void CHint::UpdateTimer() {
  // With no hints left or the dial disabled, the charge stands still and keeps what it had.
  if (m_count == 0 || !m_enabled) return;
  m_elapsed += float(m_pWorldData->frameFactor);
  // Every level answers the full dial with nothing, so the full dial is only held here.
  if (m_elapsed > m_chargeDuration) m_elapsed = m_chargeDuration;
  m_dialFrame = FrameOf(m_elapsed);
}

void CHint::UpdateSprite() {
  if (m_spriteState == HintSpriteState::kIdle) return;
  WorldData* wd = m_pWorldData;
  const float dt = float(wd->frameFactor);
  // The state as it was before this step, so the step that ends a fade still sets the alpha: 255
  // after the fade-in, 0 after the fade-out.
  const HintSpriteState state = m_spriteState;
  if (state == HintSpriteState::kFadeIn) {
    m_spriteProgress += dt * m_fadeInSpeed;
    if (m_spriteProgress > 1.0f) {
      m_spriteState = HintSpriteState::kShown;
      m_spriteProgress = 1.0f;
    }
  } else if (state == HintSpriteState::kShown) {
    // In this state the progress is only a clock: a speed of 0.01 takes it from 1 to below 0 in
    // about a hundred ticks.
    m_spriteProgress -= dt * m_shownSpeed;
    if (m_spriteProgress < 0.0f) {
      m_spriteState = HintSpriteState::kFadeOut;
      m_spriteProgress = 1.0f;
    }
  } else {
    m_spriteProgress -= dt * m_fadeOutSpeed;
    if (m_spriteProgress < 0.0f) {
      m_spriteState = HintSpriteState::kIdle;
      m_spriteProgress = 0.0f;
    }
  }
  if (m_pSpriteMesh && (state == HintSpriteState::kFadeIn || state == HintSpriteState::kFadeOut)) {
    const float alpha = m_spriteProgress < 0.0f ? 0.0f : m_spriteProgress > 1.0f ? 1.0f : m_spriteProgress;
    m_pSpriteMesh->SetAlpha(BYTE(alpha * 255.0f));
  }
  m_spriteAngle -= dt * kSpriteTurn;
  while (m_spriteAngle < 0.0f) m_spriteAngle += kTwoPi;

  if (!m_pSpriteMesh) return;
  const GameState* gs = wd->gameState;
  m_pSpriteMesh->UseOwnMatrix();
  if (gs) {
    m_pSpriteMesh->SetMatrix(AsMatrix(gs->sceneMatrix));
  } else {
    m_pSpriteMesh->Identity();
  }
  const float offsetX = gs ? gs->viewOffset[0] : 0.0f;
  const float offsetY = gs ? gs->viewOffset[1] : 0.0f;
  // A view offset of 100 with a parallax of 0.5 shifts the sprite by 50. The stored third
  // coordinate is not used here.
  const Vector3 at = {m_spritePosition[0] + offsetX * m_spriteParallax[0],
                      m_spritePosition[1] + offsetY * m_spriteParallax[1], 0.0f};
  m_pSpriteMesh->TranslateV(&at);
  // Done last, so the sprite turns about its own centre and not about the scene's origin.
  m_pSpriteMesh->RotateZLocal(m_spriteAngle);
}

void CHint::DrawDial(BYTE frame, float x, float y) {
  if (!m_pDialMesh) return;
  m_pDialMesh->UseOwnMatrix();
  m_pDialMesh->Identity();
  const Vector3 at = {x, y, 0.0f};
  m_pDialMesh->SetTranslation(&at);
  m_pDialMesh->RenderGroup(frame);
}

void CHint::RenderTimer(float y) {
  float dial[2] = {m_dialPosition[0], m_dialPosition[1]};
  float text[2] = {m_countTextPosition[0], m_countTextPosition[1]};
  // A y of 0 stands for the places from the settings; any other y centres dial and count across
  // the screen at that height.
  if (y != 0.0f) {
    dial[0] = text[0] = float(m_pWorldData->virtualWidth) / 2.0f;
    dial[1] = text[1] = y;
  }
  DrawDial(GetShownFrame(), dial[0], dial[1]);
  if (!m_pCountText) return;
  const Vector3 at = {text[0], text[1], 0.0f};
  m_pCountText->UseOwnMatrix();
  m_pCountText->Identity();
  m_pCountText->SetTranslation(&at);
  m_pCountText->UpdateWorld();
  m_pCountText->Render();
}

void CHint::RenderTimerStages(float y) {
  const float width = float(m_pWorldData->virtualWidth);
  DrawDial(6, width * 0.25f, y);
  DrawDial(10, width * 0.5f, y);
  DrawDial(14, width * 0.75f, y);
}

void CHint::RenderSprite() {
  if (m_spriteState != HintSpriteState::kIdle && m_pSpriteMesh) m_pSpriteMesh->RenderGroup(0);
}

HRESULT CHint::OnClick() {
  WorldData* wd = m_pWorldData;
  const bool developer = wd->gameState && wd->gameState->developer;
  // A disabled dial shows its disabled frame and cannot be used, whatever its last frame was.
  if (!developer && !(m_enabled && m_dialFrame == kHintFullFrame && m_count != 0)) return RESULT_FAIL;
  auto inside = [this](const float* p) {
    return std::fabs(p[0] - m_dialPosition[0]) < m_dialHalfWidth &&
           std::fabs(p[1] - m_dialPosition[1]) < m_dialHalfWidth;
  };
  // Both the press and the current pointer position must be on the dial, so a drag that starts
  // elsewhere does not count.
  if (!inside(wd->pointerPosition) || !inside(wd->pressPosition)) return RESULT_FAIL;
  // Developer mode can get here with a count of 0, which the decrement would wrap to 65535.
  if (m_count > 0) {
    --m_count;
    UpdateCountText();
  }
  m_spriteProgress = 0.0f;
  m_elapsed = 0.0f;
  m_dialFrame = 0;
  return RESULT_OK;
}

void CHint::AddHints(WORD n) {
  // Summed in 32 bits so that two WORDs cannot wrap; 7 + 5 with a maximum of 9 gives 9.
  const DWORD sum = DWORD(m_count) + n;
  m_count = sum > m_maxCount ? m_maxCount : WORD(sum);
  UpdateCountText();
}

void CHint::FillTimer() {
  if (m_count == 0) return;
  m_elapsed = m_chargeDuration;
  m_dialFrame = kHintFullFrame;
}

void CHint::ResetTimer() {
  m_elapsed = 0.0f;
  m_dialFrame = 0;
}

void CHint::SetEnabled(bool enabled) { m_enabled = enabled ? 1 : 0; }

void CHint::ShowHint(const float* point, float parallaxX, float parallaxY, bool onTop) {
  // Without a point the sprite comes up at its last place.
  if (point) {
    for (int i = 0; i < 3; ++i) m_spritePosition[i] = point[i];
  }
  m_spriteParallax[0] = parallaxX;
  m_spriteParallax[1] = parallaxY;
  m_spriteOnTop = onTop ? 1 : 0;
  m_spriteState = HintSpriteState::kFadeIn;
  m_spriteProgress = 0.0f;
  m_elapsed = 0.0f;
  PlayGameSound(m_pWorldData, m_soundIndex);
  // Sets matrix and alpha now, or a draw before the next update would show the sprite at its
  // earlier place and opacity.
  UpdateSprite();
}

void CHint::HideHint() {
  // A fade-out under way is left alone, so repeated calls do not start it over.
  if (m_spriteState != HintSpriteState::kFadeIn && m_spriteState != HintSpriteState::kShown) return;
  m_spriteState = HintSpriteState::kFadeOut;
  m_spriteProgress = 1.0f;
}

void CHint::StopHint() {
  m_spriteState = HintSpriteState::kIdle;
  m_spriteProgress = 0.0f;
}

HRESULT CHint::SaveState(CStream* stream) {
  // Seven bytes in this order: flag, float, count. LoadState reads them at offsets 0, 1 and 5, so
  // both must change together.
  if (!WriteU8(stream, m_enabled) || !WriteF32(stream, m_elapsed) || !WriteU16(stream, m_count))
    return RESULT_FAIL;
  return RESULT_OK;
}

HRESULT CHint::LoadState(CStream* stream, DWORD) {
  BYTE bytes[kHintStateSize];
  if (!stream || !stream->Read(bytes, 1, sizeof bytes)) return RESULT_FAIL;
  m_enabled = bytes[0];
  float elapsed = LoadF32(bytes + 1);
  // A NaN would slip through the upper limit below, since comparing it gives false.
  if (!std::isfinite(elapsed) || elapsed < 0.0f) elapsed = 0.0f;
  m_elapsed = elapsed > m_chargeDuration ? m_chargeDuration : elapsed;
  WORD count = LoadU16(bytes + 5);
  // The marker is replaced before the limit is applied, so the start count is held to m_maxCount
  // too.
  if (count == kHintCountNotSet) count = m_startCount;
  m_count = count > m_maxCount ? m_maxCount : count;
  m_dialFrame = FrameOf(m_elapsed);
  UpdateCountText();
  return RESULT_OK;
}

void CHint::UpdateCountText() {
  // AddHints and LoadState may run with no text object; Load catches up by calling this once it
  // has made one.
  if (!m_pCountText) return;
  WCHAR text[16];
  FormatString(text, 16, u"%d", INT(m_count));
  CManagedWorld* world = ManagedWorldOf(m_pWorldData);
  CStringsManager* strings = world ? world->GetStringsManager() : nullptr;
  // DecodeSymbols is handed the buffer itself, so it must come before SetText.
  if (strings && world->GetFontType() == 2) strings->DecodeSymbols(text);
  m_pCountText->SetText(text);
}
