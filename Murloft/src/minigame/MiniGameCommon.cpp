/*
 * Gives the board mini-games free functions that keep no state of their own and work on WorldData,
 * its GameState and the components reached through GameWorldOf. The charge countdowns live in the
 * game state and the button faces in the caller's byte array: a reload fills a countdown,
 * MiniGameUpdateCharge runs it down and switches the face, and MiniGameRenderButtons shows the
 * result. Printed text passes through the one buffer worldData->textBuffer, so each print
 * overwrites the last. A click goes from screen to board by MiniGameBoardPoint and on to a cell by
 * MiniGameHitCell, while a released drag becomes whole cells in MiniGameSnapCells.
 */
#include "MiniGameCommon.h"

#include <climits>
#include <cmath>

#include "C3DObject.h"
#include "CGameWorld.h"
#include "CMenuDialog.h"
#include "COrvaneFont.h"
#include "CParticules.h"
#include "CPopupText.h"
#include "CStringsManager.h"
#include "GameColors.h"
#include "GameSounds.h"
#include "GameState.h"
#include "GameWorldAccess.h"
#include "MissingStrings.h"
#include "OrvaneFormat.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "PlayTimes.h"
#include "PopupTextFormat.h"
#include "ScreenLayeredLevelBase.h"
#include "TextItem.h"
#include "WorldAccess.h"
#include "WorldData.h"

namespace {

constexpr WCHAR kLineBreak = 10;
// The score's text flags: centred on its point both ways.
constexpr DWORD kScoreTextFlags = 3;
// The charge bursts: where the dialog places the SOLVE and SKIP buttons, in screen fractions.
constexpr float kBurstX = 0.95f;
constexpr float kSolveBurstY = 0.77f;
constexpr float kSkipBurstY = 0.89f;
// A drag offset of more cells than this is held there (it is taken modulo its line anyway).
constexpr float kMaxSnapCells = 1.0e6f;

CMenuDialog* DialogOf(const WorldData* worldData) {
  CGameWorld* world = GameWorldOf(worldData);
  return world ? world->GetMenuDialog() : nullptr;
}

}  // namespace

// ---- Screen buttons ----

void MiniGameRenderButtons(WorldData* worldData, const BYTE* buttons, UINT count) {
  CMenuDialog* dialog = DialogOf(worldData);
  if (!dialog || !buttons) return;
  INT shown[32];
  UINT n = 0;
  // Packs the set flags into a list of ids: with bytes 0, 3 and 5 set, shown holds 0, 3, 5 and n
  // is 3. The bound on n keeps the list inside its 32 places.
  for (UINT i = 0; i < count && n < 32; ++i) {
    if (buttons[i]) shown[n++] = INT(i);
  }
  // Hiding comes first, or buttons shown in an earlier frame would stay beside the new ones.
  dialog->HideScreenButtons();
  dialog->ShowScreenButtons(shown, n);
  dialog->UpdateScreenButtons();
  dialog->RenderScreenButtons();
}

void MiniGameRenderButtonPage(WorldData* worldData, INT button) {
  if (CMenuDialog* dialog = DialogOf(worldData)) {
    dialog->HideScreenButtons();
    dialog->ShowScreenButtons(&button, 1);
    dialog->UpdateScreenButtons();
    dialog->RenderScreenButtons();
  }
  CGameWorld* world = GameWorldOf(worldData);
  // The popup is drawn even when there is no dialog to show the button.
  if (CPopupText* popup = world ? world->GetTutorialPopup() : nullptr) popup->Render();
}

INT MiniGameClickedButton(WorldData* worldData) {
  CMenuDialog* dialog = DialogOf(worldData);
  return dialog ? dialog->GetClickedScreenButton() : kNoScreenButton;
}

HRESULT MiniGameLoadButtonTexture(WorldData* worldData) {
  CMenuDialog* dialog = DialogOf(worldData);
  // A missing dialog counts as success, so a caller that checks the result does not fail for want
  // of it.
  return dialog ? dialog->LoadGamesButtonTexture() : RESULT_OK;
}

void MiniGameUnloadButtonTexture(WorldData* worldData) {
  if (CMenuDialog* dialog = DialogOf(worldData)) dialog->UnloadGamesButtonTexture();
}

// ---- SOLVE and SKIP ----

float* MiniGameCountdown(WorldData* worldData, MiniGameCharge charge) {
  GameState* state = worldData ? worldData->gameState : nullptr;
  if (!state) return nullptr;
  return charge == MiniGameCharge::kSolve ? &state->solveCountdown : &state->skipCountdown;
}

float MiniGameChargeTicks(const WorldData* worldData, MiniGameCharge charge) {
  const GameState* state = worldData ? worldData->gameState : nullptr;
  if (!state) return 0.0f;
  return charge == MiniGameCharge::kSolve ? state->solveCharge : state->skipCharge;
}

INT MiniGameChargeMinutes(const WorldData* worldData, MiniGameCharge charge) {
  // Rounds down: at 1,800 ticks a minute, 5,399 ticks give 2. A NaN fails both comparisons below
  // and ends as 0.
  const float minutes = std::floor(MiniGameChargeTicks(worldData, charge) / kTicksPerMinute);
  // The largest float below 2^31, so that the count stays defined.
  return minutes >= 2147483520.0f ? 2147483520 : minutes > 0.0f ? INT(minutes) : 0;
}

void MiniGameReloadCountdown(WorldData* worldData, MiniGameCharge charge) {
  if (float* countdown = MiniGameCountdown(worldData, charge)) *countdown = MiniGameChargeTicks(worldData, charge);
}

void MiniGameReloadCountdowns(WorldData* worldData) {
  MiniGameReloadCountdown(worldData, MiniGameCharge::kSolve);
  MiniGameReloadCountdown(worldData, MiniGameCharge::kSkip);
}

bool MiniGameUpdateCharge(WorldData* worldData, MiniGameCharge charge, BYTE* buttons) {
  float* countdown = MiniGameCountdown(worldData, charge);
  if (!countdown || !buttons) return false;
  // A countdown that was found proves worldData is not null, so the frame factor can be read
  // without another check.
  if (*countdown > 0.0f) *countdown -= float(worldData->frameFactor);
  // Written as a negation so that a NaN countdown also stops here and never charges.
  if (!(*countdown <= 0.0f)) return false;
  *countdown = 0.0f;
  // The charging face's id is the charged one plus 1, which is what the indexing below depends on.
  const INT charged = charge == MiniGameCharge::kSolve ? kMiniGameSolveCharged : kMiniGameSkipCharged;
  // Makes the burst play once: after the switch the charging byte is 0, so later frames stop here
  // with the countdown still at 0. If the charging face is hidden when time runs out, the switch
  // waits until it is shown.
  if (!buttons[charged + 1]) return false;
  buttons[charged] = 1;
  buttons[charged + 1] = 0;
  MiniGameChargeBurst(worldData, charge);
  return true;
}

void MiniGameChargeBurst(WorldData* worldData, MiniGameCharge charge) {
  CGameWorld* world = GameWorldOf(worldData);
  CParticules* particles = world ? world->GetParticules() : nullptr;
  const GameState* state = worldData ? worldData->gameState : nullptr;
  if (!particles || !state) return;
  // The fractions scale with the virtual screen: at 1024 x 768 the SOLVE burst is at (972.8,
  // 591.36) and the SKIP burst at (972.8, 683.52).
  const float at[3] = {kBurstX * worldData->virtualWidth,
                       (charge == MiniGameCharge::kSolve ? kSolveBurstY : kSkipBurstY) * worldData->virtualHeight, 0.0f};
  particles->ExplosionAround(at, 1, UINT(state->buttonParticleIndex) + 4, 3, 2.0f, 0xFFFFFFFF, nullptr);
}

// ---- Leaving ----

bool MiniGameMayLeave(ScreenLayeredLevelBase* level) {
  CGameWorld* world = level ? GameWorldOf(level->GetWorldData()) : nullptr;
  if (!world) return false;
  // Both the current and the pending screen state are tested, since a solved dialog that is still
  // on its way must hold the board as well.
  return world->GetLevelBusy() == 0 && world->GetTooltipsBusy() == 0 && !level->IsTimedOut() &&
         world->GetScreenState() != ScreenState::kSolvedDialog && world->GetPendingState() != ScreenState::kSolvedDialog;
}

void MiniGameLeave(ScreenLayeredLevelBase* level, INT nextLevel, INT nextParam) {
  if (!level) return;
  WorldData* wd = level->GetWorldData();
  CGameWorld* world = GameWorldOf(wd);
  const GameState* state = wd ? wd->gameState : nullptr;
  // The order of the branches is the priority: bonus replay ignores both numbers, and a next level
  // of 5 with a next param of 2 selects level 5 and drops the param.
  if (world && state && state->gameMode == kGameModeBonusReplay) {
    world->ShowMoreBonus();
  } else if (nextLevel != -1) {
    // A missing world is treated like a refused level, so the game is finished rather than left on
    // a done board.
    if (!world || world->SelectLevel(nextLevel) < 0) level->FinishGame();
  } else if (nextParam != -1) {
    if (world) world->SelectParam(nextParam);
  } else {
    level->SetMode(kLevelModeFree);
  }
}

void MiniGameLeaveParam(ScreenLayeredLevelBase* level) {
  LevelParam* p = level ? level->GetCurrentLevelParam() : nullptr;
  if (!p || level->IsParamFinished()) return;
  if (IsTextUsable(p->doneText)) {
    level->PushPopupText(p->doneText.value);
    // Marked once it is queued, so that leaving again does not queue the same text twice.
    MarkTextUsed(&p->doneText);
  }
  // The objective is set whether or not there was a done text to show.
  if (CGameWorld* world = GameWorldOf(level->GetWorldData())) world->SetObjectiveText(&p->leaveObjective);
}

// ---- Tutorial pages ----

void MiniGameShowTutorialText(WorldData* worldData, INT entry, const INT* args, UINT count) {
  const GameState* state = worldData ? worldData->gameState : nullptr;
  INT index = -1;
  // An entry outside the table leaves the index at -1, which the string version turns into the
  // missing-string text.
  if (state && entry >= 0 && entry < kTutorialTableSize) index = INT(state->tutorialTable[entry]);
  MiniGameShowTutorialString(worldData, index, args, count);
}

void MiniGameShowTutorialString(WorldData* worldData, INT index, const INT* args, UINT count) {
  CGameWorld* world = GameWorldOf(worldData);
  CPopupText* popup = world ? world->GetTutorialPopup() : nullptr;
  if (!popup) return;
  const CStringsManager* strings = world->GetStringsManager();
  // A negative index is stopped before the cast, which would turn -1 into a huge unsigned number.
  const WCHAR* text = strings && index >= 0 ? strings->GetString(DWORD(index)) : nullptr;
  if (!text) {
    text = kMissingString;
    // The index is dropped together with the text, so the popup is not given the number of a
    // string it does not show.
    index = -1;
  }
  if (count > 0) {
    popup->SetTextFormat(-1, text, args, count);
  } else {
    popup->SetText(index, text);
  }
  // Comes after the text is set, since it is the new text whose page has to appear.
  popup->ShowNextPage(true);
}

void MiniGamePrepareTutorialScene(WorldData* worldData, C3DObject* scene) {
  Matrix4* camera = MiniGameCamera(worldData);
  // Both are checked before the mesh is touched, so a missing camera does not leave it half
  // prepared.
  if (!scene || !camera) return;
  scene->UseOwnMatrix();
  scene->SetColor(kOpaqueWhite);
  scene->SetMatrixPointer(camera);
}

void MiniGameRenderFirstPage(WorldData* worldData, bool reward) {
  CGameWorld* world = GameWorldOf(worldData);
  CPopupText* popup = world ? world->GetTutorialPopup() : nullptr;
  COrvaneFont* font = world ? world->GetFont() : nullptr;
  const GameState* state = worldData ? worldData->gameState : nullptr;
  const WCHAR* source = popup ? popup->GetSourceText() : nullptr;
  if (!font || !state || !source) return;
  // The popup's text is in the world's symbol codes, so the search must be for the coded dollar
  // and not the plain character.
  const WCHAR dollar = WorldSymbolCoder(worldData).Coded(u'$');
  WCHAR* text = worldData->textBuffer;
  // The edit is made on a copy; the popup keeps its text whole for later pages.
  StrCopy(text, kWorldTextLength, source);
  for (WCHAR* c = text; *c; ++c) {
    if (*c != dollar) continue;
    // For a text "A$B" the reward case prints A and B on two lines, the other case only A, because
    // the first dollar becomes the terminator.
    if (!reward) {
      *c = 0;
      break;
    }
    *c = kLineBreak;
  }
  const Vector3 origin = {0.0f, 0.0f, 0.0f};
  font->Print(text, &origin, state->popupTextFlags, kOpaqueWhite, state->gameTextSize[0], state->gameTextSize[1], nullptr,
              nullptr, 0);
}

// ---- Drawing ----

DWORD MiniGameWhite(float alpha) {
  float v = std::floor(alpha * 255.0f);
  // The negated test also catches NaN. Both limits must hold before the cast, because converting a
  // float outside the DWORD range is undefined. An alpha of 0.5 gives 127, so the colour is
  // 0x7FFFFFFF.
  if (!(v >= 0.0f)) v = 0.0f;
  if (v > 255.0f) v = 255.0f;
  return (DWORD(v) << 24) | 0x00FFFFFFu;
}

void MiniGamePrintText(WorldData* worldData, const WCHAR* text, const Vector3& at, DWORD flags, DWORD color,
                       float sizeX, float sizeY) {
  CGameWorld* world = GameWorldOf(worldData);
  COrvaneFont* font = world ? world->GetFont() : nullptr;
  if (!font || !text) return;
  WCHAR* buffer = worldData->textBuffer;
  // The caller may pass the world's buffer itself, in which case there is nothing to copy.
  if (buffer != text) StrCopy(buffer, kWorldTextLength, text);
  CStringsManager* strings = world->GetStringsManager();
  // Decoding is done in place in the buffer, so the caller's own string stays unchanged unless it
  // is that buffer.
  if (strings && world->GetFontType() == kIndexedFontType) strings->DecodeSymbols(buffer);
  font->Print(buffer, &at, flags, color, sizeX, sizeY, nullptr, nullptr, 0);
}

void MiniGameRenderScore(WorldData* worldData, const Vector3& at, INT score, INT goal, DWORD color) {
  const GameState* state = worldData ? worldData->gameState : nullptr;
  if (!state) return;
  // Ample room: two INTs take at most 11 characters each, with the slash and the terminator 24 in
  // all.
  WCHAR text[64];
  FormatString(text, 64, u"%d/%d", score, goal);
  MiniGamePrintText(worldData, text, at, kScoreTextFlags, color, state->timerTextSize[0], state->timerTextSize[1]);
}

void MiniGameRenderScorePopup(WorldData* worldData, const Vector3& at, float life, INT value) {
  const GameState* state = worldData ? worldData->gameState : nullptr;
  if (!state || value == 0) return;
  float a = std::floor(life * 255.0f);
  if (!(a >= 1.0f)) a = 1.0f;
  if (a > 255.0f) a = 255.0f;
  const DWORD color = (DWORD(a) << 24) | (value > 0 ? 0x00FF00u : 0xFF0000u);
  WCHAR text[32];
  // Only the plus sign has to be written out; a negative number brings its own minus.
  FormatString(text, 32, value > 0 ? u"+%d" : u"%d", value);
  // Rises as life runs from 1 to 0: with a timer text height of 40, a life of 0.5 lifts it by 10
  // and a life of 0 by 20.
  const Vector3 p = {at.x, at.y - (1.0f - life) * state->timerTextSize[1] / 2.0f, at.z};
  MiniGamePrintText(worldData, text, p, kTextShadow, color, 1.5f * state->timerTextSize[0],
                    1.5f * state->timerTextSize[1]);
}

// ---- Sounds ----

bool MiniGamePlaySound(WorldData* worldData, WORD sound) {
  return PlayGameSound(worldData, sound, SoundForm::kLoadFirst);
}

// ---- Board meshes ----

HRESULT MiniGameBuildStrip(C3DObject* mesh, const float (*points)[2], UINT count, float W, float H) {
  // The vertices can be written only between Lock and Unlock, so a mesh that fails to be created
  // or locked is given up here.
  if (mesh->Create(1, count, count) < 0 || mesh->Lock() < 0) return RESULT_FAIL;
  for (UINT i = 0; i < count; ++i) {
    mesh->SetVertex(i, points[i][0], points[i][1], 0.0f, kOpaqueWhite, points[i][0] / W, points[i][1] / H, 0.0f, 0.0f,
                    0.0f, 0);
  }
  mesh->SetGroup(0, 0, INT(count), 0, INT(count), INT(count) - 2, PRIMITIVE_TRIANGLE_STRIP, 0, -1);
  mesh->FillIndices();
  return mesh->Unlock(1) < 0 ? RESULT_FAIL : RESULT_OK;
}

// Fills one tile and neither locks nor unlocks: the caller creates the mesh with columns x rows
// groups and four vertices for each, locks it, and calls this once per tile.
void MiniGameSetTile(C3DObject* mesh, UINT column, UINT row, UINT columns, UINT rows, const Vector2& uvMin,
                     const Vector2& uvMax, float w, float h) {
  const float du = (uvMax.x - uvMin.x) / float(columns), dv = (uvMax.y - uvMin.y) / float(rows);
  const float hw = w / 2.0f, hh = h / 2.0f;
  // With 4 columns, tile (2, 1) is group 1 x 4 + 2 = 6 and owns vertices 24 to 27.
  const UINT group = row * columns + column;
  const UINT v = 4 * group;
  // Each edge is counted from uvMin, so a tile's right edge is computed just as its neighbour's
  // left one is and no gap opens between them. Over a box of 0 to 1 with 4 columns, column 2 spans
  // 0.5 to 0.75.
  const float u0 = uvMin.x + float(column) * du, u1 = uvMin.x + float(column + 1) * du;
  const float v0 = uvMin.y + float(row) * dv, v1 = uvMin.y + float(row + 1) * dv;
  // Upper left, upper right, lower left, lower right is the order that lets a strip of two
  // triangles cover the quad. The corners lie around the origin, so translating the mesh puts the
  // tile's centre on the wanted point.
  mesh->SetVertex(v + 0, -hw, -hh, 0.0f, kOpaqueWhite, u0, v0, 0.0f, 0.0f, 0.0f, 0);
  mesh->SetVertex(v + 1, hw, -hh, 0.0f, kOpaqueWhite, u1, v0, 0.0f, 0.0f, 0.0f, 0);
  mesh->SetVertex(v + 2, -hw, hh, 0.0f, kOpaqueWhite, u0, v1, 0.0f, 0.0f, 0.0f, 0);
  mesh->SetVertex(v + 3, hw, hh, 0.0f, kOpaqueWhite, u1, v1, 0.0f, 0.0f, 0.0f, 0);
  mesh->SetGroup(group, INT(v), 4, INT(v), 4, 2, PRIMITIVE_TRIANGLE_STRIP, 1, -1);
  mesh->FillIndexRange(v, 4);
}

// ---- Board geometry ----

Matrix4* MiniGameCamera(WorldData* worldData) {
  GameState* state = worldData ? worldData->gameState : nullptr;
  return state ? AsMatrix(state->sceneMatrix) : nullptr;
}

Vector3 MiniGameBoardPoint(WorldData* worldData, float x, float y) {
  const Matrix4* camera = MiniGameCamera(worldData);
  if (!camera) return Vector3{x, y, 0.0f};
  const C3DMath* math = WorldMath(worldData);
  // A copy is inverted because the camera pointer leads to the matrix that drawing uses.
  Matrix4 inverse = *camera;
  math->Invert(&inverse);
  Vector3 p;
  math->TransformCoordXYZ(&p, x, y, 0.0f, &inverse);
  return p;
}

bool MiniGameHitCell(const MiniGameGrid& g, float x, float y, INT* column, INT* row) {
  for (INT c = 0; c < g.columns; ++c) {
    // Both comparisons are strict: with left 10 and width 40, x = 50 belongs neither to column 0
    // nor to column 1. On a miss column and row keep their old values, and either pointer may be
    // null.
    if (!(g.left + c * g.cellWidth < x && x < g.left + (c + 1) * g.cellWidth)) continue;
    for (INT r = 0; r < g.rows; ++r) {
      if (g.top + r * g.cellHeight < y && y < g.top + (r + 1) * g.cellHeight) {
        if (column) *column = c;
        if (row) *row = r;
        return true;
      }
    }
  }
  return false;
}

Vector3 MiniGameCellCentre(const MiniGameGrid& g, INT column, INT row) {
  // With left 10 and width 40, column 2 has its centre at 10 + 2.5 x 40 = 110. The indices are not
  // checked against the grid.
  return Vector3{g.left + (float(column) + 0.5f) * g.cellWidth, g.top + (float(row) + 0.5f) * g.cellHeight, 0.0f};
}

INT MiniGameSnapCells(float offset, float cellSize) {
  if (!(cellSize > 0.0f)) return 0;
  const float magnitude = std::fabs(offset);
  // An offset of exactly half a cell stays at 0, and so does a NaN, which fails the comparison.
  if (!(magnitude > cellSize / 2.0f)) return 0;
  // The first half cell gives one; each further whole cell past the next half gives one more.
  float cells = std::ceil((magnitude - cellSize / 2.0f) / cellSize);
  if (cells < 1.0f) cells = 1.0f;
  // The limit also keeps the conversion to INT defined for a huge offset.
  if (cells > kMaxSnapCells) cells = kMaxSnapCells;
  return offset < 0.0f ? -INT(cells) : INT(cells);
}

INT MiniGameWrap(INT p, INT n) {
  if (n <= 0) return 0;
  // The remainder takes the sign of p in C++, so a negative one is moved up by n: with n = 8, p =
  // -1 gives 7 and p = 10 gives 2.
  const INT m = p % n;
  return m < 0 ? m + n : m;
}

// Takes the sum as a long long so that the caller can add without overflow first: 2,147,483,647 +
// 10 comes back as 2,147,483,647.
INT MiniGameClampToInt(long long value) { return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : INT(value); }
