// What the four mini-game screens (match three, picture grid, sliding blocks, shooting gallery)
// share: their screen buttons, the SOLVE and SKIP charges, the way a finished board is left, the
// common end of a param, the tutorial pages' texts and drawings, score popups, sounds, and the
// board geometry of a grid of cells (board points, the cell hit test, the release snap of a drag).
//
// How the mini-games use it: their base (ScreenLayeredLevelMiniGame) keeps one byte per screen
// button (`buttons[i]` set = button i shown; the ids are the dialog's: 0 restart, 2/3 SOLVE
// charged/charging, 4/5 SKIP charged/charging, then the game's own mode pairs), draws them with
// MiniGameRenderButtons outside mode 6, reloads the countdowns and loads the games-button texture
// when a mode is entered, runs MiniGameUpdateCharge for kSolve and kSkip every frame, answers
// OnLeaveParam with MiniGameLeaveParam, takes the button of the frame from MiniGameClickedButton
// and shows the tutorial pages' texts and drawings; each game itself
//   - in UpdateGame: when its board is done and MiniGameMayLeave answers true, MiniGameLeave with
//     its param's nextLevel and nextParam;
//   - in OnClick: MiniGameBoardPoint for the board point and MiniGameHitCell for the cell under
//     it; in OnMouseUp MiniGameSnapCells turns a drag offset into whole cells, MiniGameWrap keeps
//     line positions on the line;
//   - builds its board's meshes with MiniGameBuildStrip and MiniGameSetTile;
//   - draws its score with MiniGameRenderScore, its score popups with MiniGameRenderScorePopup and
//     plays its sounds with MiniGamePlaySound.
// Every function does nothing (or answers its neutral value) when the world, the game state or the
// component it reaches is missing.
#pragma once

#include "C3DMath.h"
#include "EngineFwd.h"
#include "win32/Win32Types.h"

class ScreenLayeredLevelBase;

// ---- Screen buttons (ids of the dialog's screen-button container) ----
constexpr INT kMiniGameRestart = 0;
constexpr INT kMiniGameSolveCharged = 2;
constexpr INT kMiniGameSolveCharging = 3;
constexpr INT kMiniGameSkipCharged = 4;
constexpr INT kMiniGameSkipCharging = 5;
// The single buttons the tutorial pages show in the middle of the screen.
constexpr INT kMiniGamePageRestart = 14;
constexpr INT kMiniGamePageSolve = 15;
constexpr INT kMiniGamePageSkip = 16;
constexpr INT kMiniGamePageSlide = 17;
constexpr INT kMiniGamePageSwap = 18;
constexpr INT kMiniGamePageRotate = 19;
constexpr INT kMiniGamePageFlip = 20;

// The dialog's screen buttons: every id i below count whose buttons[i] is set shown, the others
// hidden (HideScreenButtons, ShowScreenButtons, UpdateScreenButtons, RenderScreenButtons).
void MiniGameRenderButtons(WorldData* worldData, const BYTE* buttons, UINT count);
// "Screen button n, then the popup": button n alone drawn, then the tutorial popup.
void MiniGameRenderButtonPage(WorldData* worldData, INT button);
// The screen button clicked in this frame; kNoScreenButton (30) when none or without a dialog.
INT MiniGameClickedButton(WorldData* worldData);
// The dialog's games-button texture (CMenuDialog::LoadGamesButtonTexture): its result, 0 without a
// dialog.
HRESULT MiniGameLoadButtonTexture(WorldData* worldData);
void MiniGameUnloadButtonTexture(WorldData* worldData);

// ---- SOLVE and SKIP ----
enum class MiniGameCharge { kSolve, kSkip };

// The game state's countdown of the charge, and the charge itself (ticks); null / 0 without a game
// state.
float* MiniGameCountdown(WorldData* worldData, MiniGameCharge charge);
float MiniGameChargeTicks(const WorldData* worldData, MiniGameCharge charge);
// The charge in whole minutes of 1,800 ticks, as its tutorial page says it: 0 for a charge below
// one minute or below 0, and a damaged setting's huge charge as the largest count, 2,147,483,520.
INT MiniGameChargeMinutes(const WorldData* worldData, MiniGameCharge charge);
// A countdown, or both, back to the full charge (each mini-game's EnterMode).
void MiniGameReloadCountdown(WorldData* worldData, MiniGameCharge charge);
void MiniGameReloadCountdowns(WorldData* worldData);
// One frame of a countdown: while above 0 it falls by the frame factor; once it is at or below 0
// it is held at 0, and while its charging face (3 or 5) is shown the charged face (2 or 4) replaces
// it and the burst plays: true then. A countdown that lands on exactly 0, or a charge of 0, charges
// too. buttons holds at least the ids 0 to 5.
bool MiniGameUpdateCharge(WorldData* worldData, MiniGameCharge charge, BYTE* buttons);
// The burst at the charge's button: CParticules::ExplosionAround at (0.95 x virtual width, 0.77 x
// virtual height for SOLVE or 0.89 for SKIP, 0) with texture 1, quad ON_BUTTON_PARTICULE_INDEX + 3,
// curve 3, life 2.0, colour -1, no parent.
void MiniGameChargeBurst(WorldData* worldData, MiniGameCharge charge);

// ---- Leaving a finished board ----
// Whether a finished board may be left this frame: the world's level-busy and tooltips-busy values
// are 0, the level is not timed out, and the world is neither in nor heading to screen state 34.
bool MiniGameMayLeave(ScreenLayeredLevelBase* level);
// The leave: in bonus replay the world's ShowMoreBonus; else with a next level (not -1) the world's
// SelectLevel, and the level's FinishGame when the world refuses it; else with a next param the
// world's SelectParam; else the level goes to the free mode 6.
void MiniGameLeave(ScreenLayeredLevelBase* level, INT nextLevel, INT nextParam);
// The mini-games' OnLeaveParam: unless the param is finished, its done text, when usable, is queued
// for the in-game popup (and marked used), and its leave objective goes to the world.
void MiniGameLeaveParam(ScreenLayeredLevelBase* level);

// ---- Tutorial pages ----
// The text of the tutorial table's entry (a string index) into the world's tutorial popup, as the
// popup's text with that index when count is 0, else formatted with the count integers (string
// index -1); an entry outside the table, or a string the strings lack, gives "MISSING STRING !!!".
// Then its first page is shown (ShowNextPage(true)).
void MiniGameShowTutorialText(WorldData* worldData, INT entry, const INT* args, UINT count);
// The same with a string index in place of the table's entry (-1 or a string the strings lack:
// "MISSING STRING !!!").
void MiniGameShowTutorialString(WorldData* worldData, INT index, const INT* args, UINT count);
// Before a page is drawn: the scene mesh on its own matrix, white, placed by the camera matrix.
void MiniGamePrepareTutorialScene(WorldData* worldData, C3DObject* scene);
// Page one: the tutorial popup's whole text, where every coded '$' becomes a line break when the
// board gives hints (reward) and ends the text otherwise, printed with the main font at (0, 0) with
// the game state's popup text flags, white, at the game text size.
void MiniGameRenderFirstPage(WorldData* worldData, bool reward);

// ---- Drawing ----
// The score against its goal, "score/goal", centred on its screen point at the timer text size (which
// carries the softened scale already).
void MiniGameRenderScore(WorldData* worldData, const Vector3& at, INT score, INT goal, DWORD color);
// A score popup at its screen point: "+n" in green or "n" in red, alpha floor(life x 255) (at least
// 1), risen by (1 - life) x half the timer text height, at 1.5 x the timer text size, text flags
// 0x100. A value of 0 draws nothing.
void MiniGameRenderScorePopup(WorldData* worldData, const Vector3& at, float life, INT value);
// White at alpha floor(alpha x 255), held to 0 .. 255 (0 for a NaN).
DWORD MiniGameWhite(float alpha);
// A text with the world's main font, put into the world data's text buffer first and decoded to
// the font's codes when the world runs the indexed strings.
void MiniGamePrintText(WorldData* worldData, const WCHAR* text, const Vector3& at, DWORD flags, DWORD color,
                       float sizeX, float sizeY);

// ---- Sounds ----
// Plays sound n (loaded first, not looped): only with an audio module, n not 0xFFFF and a sound
// volume above 0. True when it started.
bool MiniGamePlaySound(WorldData* worldData, WORD sound);

// ---- Board meshes ----
// One strip group of the points (cull none), textured by their place in the background of W x H
// board units.
HRESULT MiniGameBuildStrip(C3DObject* mesh, const float (*points)[2], UINT count, float W, float H);
// Tile (column, row) of a picture cut into columns x rows tiles: group column + row x columns, a
// w x h quad centred on its point and textured by the tile's share of the uv box (cull back), in
// the mesh's locked vertices from 4 x group.
void MiniGameSetTile(C3DObject* mesh, UINT column, UINT row, UINT columns, UINT rows, const Vector2& uvMin,
                     const Vector2& uvMax, float w, float h);

// ---- Board geometry ----
// A grid of columns x rows cells whose cell (0, 0) has its upper left corner at (left, top), in
// board space (the scene model's units, y down).
struct MiniGameGrid {
  float left, top;
  float cellWidth, cellHeight;
  INT columns, rows;
};

// The game state's camera matrix (level pixels to the virtual screen), or null.
Matrix4* MiniGameCamera(WorldData* worldData);
// A virtual-screen point in board space: (x, y, 0) through the inverse of the camera matrix (the
// point itself without a camera).
Vector3 MiniGameBoardPoint(WorldData* worldData, float x, float y);
// The strict cell hit test: scanning columns from 0 and rows within them, the first cell whose
// rectangle holds the point strictly inside; false on a grid line or outside the board.
bool MiniGameHitCell(const MiniGameGrid& grid, float x, float y, INT* column, INT* row);
// The centre of cell (column, row).
Vector3 MiniGameCellCentre(const MiniGameGrid& grid, INT column, INT row);
// The whole cells a drag offset moves when released: 0 up to half a cell; beyond it the offset to
// the nearest whole number of cells, an exact half going toward 0 (0.51 and 1.5 cells give 1, 1.51
// gives 2), signed as the offset. 0 for a cell size that is not above 0.
INT MiniGameSnapCells(float offset, float cellSize);
// p modulo n in 0 to n - 1 (0 when n is not above 0).
INT MiniGameWrap(INT p, INT n);

// ---- Scores ----
// A score sum held to the range of an INT.
INT MiniGameClampToInt(long long value);
