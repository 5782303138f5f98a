/*
 * Runs the part of a mini-game level that does not depend on which board is played, and calls
 * virtual hooks for the part that does. A game registers the addresses of its mesh and texture
 * pointers. Load creates the objects behind them, LoadReleaseModel fills them through BuildBoard,
 * UnloadReleaseModel empties them and Unload deletes them. Each frame, Update advances the charges
 * and then the board, and Render draws the board between the background and the other scene
 * layers. The screen button bytes are shared state: the charge updates receive them, clicks are
 * checked against them, drawing uses them, and the state block stores them.
 */
#include "ScreenLayeredLevelMiniGame.h"

#include <cstring>

#include "AutoLoad.h"
#include "C3DEngine.h"
#include "C3DObject.h"
#include "C3DObjectRawBuffer.h"
#include "C3DTexture.h"
#include "CBorders.h"
#include "CGameWorld.h"
#include "CHint.h"
#include "CStreamMemory.h"
#include "GameColors.h"
#include "GameState.h"
#include "GameWorldAccess.h"
#include "LevelFieldLimits.h"
#include "MiniGameCommon.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "SaveFields.h"
#include "WorldAccess.h"
#include "WorldData.h"
#include "WorldObjects.h"

namespace {

constexpr DWORD kLayerKindButton = 4;
constexpr DWORD kLayerKindBackground = 11;
constexpr DWORD kLayerKindForeground = 12;
// How the board's meshes are made, by BoardMesh, and its textures.
struct MeshMaking {
  DWORD kind, options;
};
// Indexed by the BoardMesh value, so the rows must stay in the enum's order: kPieces takes the
// first row, kFlat the second.
constexpr MeshMaking kBoardMeshMaking[] = {{0x28010, 0x20C29}, {0x8010, 0xC29}};
constexpr DWORD kBoardTextureFlags = 1, kBoardTextureFormat = 0x52;

// A copy of the level base's block, put back when the rest of a mini-game's block is refused.
struct LevelBlockCopy {
  C3DObjectRawBuffer bytes;
  // Stays false when the copy could not be written, and LoadState then has nothing to put back.
  bool kept = false;
};

}  // namespace

// The count is capped because it later bounds loops and a memcpy over arrays of
// kMiniGameMaxButtons bytes; a request for 20 gives 14. The tutorial is held by reference, so the
// table passed in must outlive this object.
ScreenLayeredLevelMiniGame::ScreenLayeredLevelMiniGame(WorldData* worldData, WORD screenIndex, UINT buttonCount,
                                                       const MiniGameTutorial& tutorial)
    : ScreenLayeredLevelBase(worldData, screenIndex),
      m_buttonCount(buttonCount < kMiniGameMaxButtons ? buttonCount : kMiniGameMaxButtons),
      m_tutorial(tutorial) {}

// Keeps the address of the game's pointer rather than the mesh itself, since the mesh is created
// only in Load. The pointer must therefore stay at the same address as long as this object uses
// it, and must start out null for Load to fill it.
void ScreenLayeredLevelMiniGame::KeepBoardMesh(C3DObject** mesh, BoardMesh kind) {
  m_boardMeshes.push_back(KeptMesh{mesh, kind});
}

void ScreenLayeredLevelMiniGame::KeepBoardTexture(C3DTexture** texture) { m_boardTextures.push_back(texture); }

HRESULT ScreenLayeredLevelMiniGame::Load() {
  if (ScreenLayeredLevelBase::Load() < 0) return RESULT_FAIL;
  C3DEngine* engine = WorldEngine(m_pWorldData);
  if (!engine) return RESULT_FAIL;
  // One failed creation does not stop the loops: the remaining objects are still tried and the
  // failure is reported at the end. Calling Load again retries only the pointers that are still
  // null.
  bool made = true;
  for (const KeptMesh& kept : m_boardMeshes) {
    const MeshMaking& making = kBoardMeshMaking[size_t(kept.kind)];
    if (!*kept.mesh) *kept.mesh = engine->CreateObject(making.kind, making.options);
    made = made && *kept.mesh;
  }
  for (C3DTexture** texture : m_boardTextures) {
    if (!*texture) *texture = engine->CreateTexture(kBoardTextureFlags, kBoardTextureFormat);
    made = made && *texture;
  }
  return made ? RESULT_OK : RESULT_FAIL;
}

HRESULT ScreenLayeredLevelMiniGame::Unload() {
  for (const KeptMesh& kept : m_boardMeshes) DeleteWorldObject(m_pWorldData, *kept.mesh);
  for (C3DTexture** texture : m_boardTextures) DeleteWorldTexture(m_pWorldData, *texture);
  UnloadBoard();
  // The base's result is looked at only after the board's objects are gone, so a failing base
  // still leaves them deleted.
  return ScreenLayeredLevelBase::Unload() < 0 ? RESULT_FAIL : RESULT_OK;
}

HRESULT ScreenLayeredLevelMiniGame::SaveState(CStream* stream) {
  if (ScreenLayeredLevelBase::SaveState(stream) < 0) return RESULT_FAIL;
  return WriteBoardState(stream) && WriteButtonsAndCharges(stream) ? RESULT_OK : RESULT_FAIL;
}

HRESULT ScreenLayeredLevelMiniGame::LoadState(CStream* stream, DWORD version) {
  // The level base's block is read first, after a copy of the current one is kept.
  LevelBlockCopy before;
  // The base's LoadState writes straight into the live level, so the copy has to be taken before
  // it runs.
  before.kept = ScreenLayeredLevelBase::SaveState(&before.bytes) >= 0;
  if (ScreenLayeredLevelBase::LoadState(stream, version) < 0) return RESULT_FAIL;
  BYTE buttons[kMiniGameMaxButtons];
  float solve = 0.0f, skip = 0.0f;
  // Reading and applying are split: ReadBoardState hands back a function, and the button bytes and
  // countdowns go into locals. Nothing beyond the base's block has been applied if the stream ends
  // early in the buttons.
  const std::function<void()> take = ReadBoardState(stream);
  if (!take || !ReadButtonsAndCharges(stream, buttons, &solve, &skip)) {
    if (before.kept) {
      CStreamMemory back(STREAM_READ, static_cast<const void*>(before.bytes.Bytes()), before.bytes.Size());
      if (back.Open() >= 0) ScreenLayeredLevelBase::LoadState(&back, version);
    }
    return RESULT_FAIL;
  }
  SetButtonsAndCharges(buttons, solve, skip);
  // Applied last, so anything the board's function sets wins over the buttons and countdowns
  // restored just before it.
  take();
  return RESULT_OK;
}

HRESULT ScreenLayeredLevelMiniGame::CheckBoardLayer(const char* reader, DWORD layer, const char* field,
                                                    const char* boxField) {
  if (m_paramCount == 0) return RESULT_OK;
  const FieldPlace level{reader, "level", m_screenIndex, nullptr, 0};
  // The index must be checked before the next line uses it on m_pLayers. With 5 layers, 4 passes
  // and 5 is refused.
  if (layer >= m_layerCount) return RefuseField(m_pWorldData, level, field, "is not a layer");
  if (const char* reason = BoardBoxRefusal(m_pLayers[layer].box)) return RefuseField(m_pWorldData, level, boxField, reason);
  return RESULT_OK;
}

HRESULT ScreenLayeredLevelMiniGame::LoadReleaseModel() {
  if (ScreenLayeredLevelBase::LoadReleaseModel() < 0) return RESULT_FAIL;
  // The board comes after the base's models because BuildFrameAndBoard takes its texture from the
  // scene object.
  if (BuildBoard() < 0) return RESULT_FAIL;
  return MiniGameLoadButtonTexture(m_pWorldData) < 0 ? RESULT_FAIL : RESULT_OK;
}

HRESULT ScreenLayeredLevelMiniGame::UnloadReleaseModel() {
  if (ScreenLayeredLevelBase::UnloadReleaseModel() < 0) return RESULT_FAIL;
  for (const KeptMesh& kept : m_boardMeshes) {
    // Release drops the contents but keeps the object and its pointer, so the next BuildBoard can
    // fill it again. The null check covers a Load that made only some of the objects.
    if (*kept.mesh) (*kept.mesh)->Release();
  }
  for (C3DTexture** texture : m_boardTextures) {
    if (*texture) (*texture)->Release();
  }
  ReleaseBoard();
  MiniGameUnloadButtonTexture(m_pWorldData);
  return RESULT_OK;
}

void ScreenLayeredLevelMiniGame::Update() {
  CGameWorld* world = GameWorldOf(m_pWorldData);
  if (CBorders* borders = world ? world->GetBorders() : nullptr) borders->Update();
  // Both charges are handed the button bytes and run before UpdateBoard, so the board sees this
  // frame's button faces.
  MiniGameUpdateCharge(m_pWorldData, MiniGameCharge::kSolve, m_screenButtons);
  MiniGameUpdateCharge(m_pWorldData, MiniGameCharge::kSkip, m_screenButtons);
  UpdateBoard();
}

void ScreenLayeredLevelMiniGame::Render() {
  if (!MiniGameCamera(m_pWorldData) || !GetCurrentLevelParam()) return;
  RenderBackgroundLayers();
  RenderBoard();
  RenderSceneLayers();
  RenderBordersAndButtons();
}

HRESULT ScreenLayeredLevelMiniGame::EnterMode(INT mode) {
  if (ScreenLayeredLevelBase::EnterMode(mode) < 0) return RESULT_FAIL;
  // Cleared before StartBoard so that the board starts on a param that counts as unfinished.
  m_paramFinished = 0;
  if (StartBoard() < 0) return RESULT_FAIL;
  MiniGameReloadCountdowns(m_pWorldData);
  return MiniGameLoadButtonTexture(m_pWorldData) < 0 ? RESULT_FAIL : RESULT_OK;
}

void ScreenLayeredLevelMiniGame::OnLeaveParam() { MiniGameLeaveParam(this); }

HRESULT ScreenLayeredLevelMiniGame::OnMouseDown(float x, float y) {
  if (m_mode == kLevelModeFree || !TakesDrag()) return RESULT_FAIL;
  const Vector3 p = MiniGameBoardPoint(m_pWorldData, x, y);
  // PressBoard runs before m_lastPointer changes, so a game that needs the new point must use the
  // argument. The result is RESULT_FAIL even when the board used the press.
  PressBoard(p);
  m_lastPointer = p;
  return RESULT_FAIL;
}

HRESULT ScreenLayeredLevelMiniGame::OnMouseMove(float x, float y, const float*) {
  if (m_mode == kLevelModeFree || !TakesDrag()) return RESULT_FAIL;
  const Vector3 p = MiniGameBoardPoint(m_pWorldData, x, y);
  // The step is measured from the previous press or move, not from the start of the drag: from
  // (100, 50) to (103, 46) the board gets (3, -4). After a release the last point is zero, so a
  // press must come first for the step to be meaningful.
  const float dx = p.x - m_lastPointer.x;
  const float dy = p.y - m_lastPointer.y;
  m_lastPointer = p;
  DragBoard(dx, dy);
  return RESULT_FAIL;
}

HRESULT ScreenLayeredLevelMiniGame::OnMouseUp(float, float) {
  if (m_mode == kLevelModeFree || !TakesDrag()) return RESULT_FAIL;
  // The drop must come before ClearDrag, while the drag's state still tells the board what is
  // being released and where.
  DropBoard();
  ClearDrag();
  m_lastPointer = Vector3{0.0f, 0.0f, 0.0f};
  return RESULT_FAIL;
}

HRESULT ScreenLayeredLevelMiniGame::OnClick(float x, float y) {
  if (ClickTakenByStarOrArrow(x, y)) return RESULT_OK;
  if (m_mode == kLevelModeFree || !TakesClick()) return RESULT_FAIL;
  // The press before this click may have started a drag; a click ends it.
  ClearDrag();
  // This is called on every click that gets this far, with -1 when no shown button was hit.
  // ClickBoard follows in either case, so a click on a button reaches the board as well.
  OnScreenButton(ClickedScreenButton());
  return ClickBoard(x, y);
}

HRESULT ScreenLayeredLevelMiniGame::ClickBoard(float, float) { return RESULT_FAIL; }

// Each button with two faces has two bytes, and exactly one of the pair is set here. Only the
// bytes change; the countdowns in the game state are left alone.
void ScreenLayeredLevelMiniGame::ResetScreenButtons(bool resetCharges) {
  m_screenButtons[kMiniGameRestart] = 1;
  m_screenButtons[kMiniGameRestart + 1] = 0;
  if (!resetCharges) return;
  m_screenButtons[kMiniGameSolveCharged] = 0;
  m_screenButtons[kMiniGameSolveCharging] = 1;
  m_screenButtons[kMiniGameSkipCharged] = 0;
  m_screenButtons[kMiniGameSkipCharging] = 1;
}

INT ScreenLayeredLevelMiniGame::ClickedScreenButton() {
  const INT button = MiniGameClickedButton(m_pWorldData);
  // The range test must precede the array access, because the id comes from outside and may be
  // negative or beyond this game's count.
  return button >= 0 && button < INT(m_buttonCount) && m_screenButtons[button] ? button : -1;
}

bool ScreenLayeredLevelMiniGame::ClickTakenByStarOrArrow(float x, float y) {
  // The arrow is asked only when the star did not take the click, so one click cannot trigger
  // both.
  return TryTakeStar(x, y, -1) >= 0 || ClickArrow(x, y) >= 0;
}

void ScreenLayeredLevelMiniGame::ShowTutorialPageText() {
  const GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  if (!state) return;
  const MiniGameTutorial& t = m_tutorial;
  const INT page = INT(state->currentTutorialPage);
  // With pages 10 to 15 and an offset of -4, page 12 gives entry 8, while page 16 gives -1.
  const INT entry = page >= t.firstPage && page <= t.lastPage ? page + t.entryOffset : -1;
  INT args[2] = {0, 0};
  UINT count = 0;
  if (page == t.firstPage) {
    CGameWorld* world = GameWorldOf(m_pWorldData);
    const CHint* hint = world ? world->GetHint() : nullptr;
    args[0] = HintReward();
    args[1] = hint ? hint->GetMaxCount() : 0;
    count = 2;
  } else if (page == t.solvePage || page == t.skipPage) {
    args[0] = MiniGameChargeMinutes(m_pWorldData, page == t.solvePage ? MiniGameCharge::kSolve : MiniGameCharge::kSkip);
    count = 1;
  }
  MiniGameShowTutorialText(m_pWorldData, entry, args, count);
}

void ScreenLayeredLevelMiniGame::RenderTutorialPage() { RenderTablePage(); }

bool ScreenLayeredLevelMiniGame::RenderTablePage() {
  const GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  // True tells the caller that nothing is left to draw, so without a game state the game does not
  // try a page of its own.
  if (!state) return true;
  MiniGamePrepareTutorialScene(m_pWorldData, m_pSceneObject);
  const MiniGameTutorial& t = m_tutorial;
  const INT page = INT(state->currentTutorialPage);
  INT button = -1;
  if (page == t.firstPage) {
    MiniGameRenderFirstPage(m_pWorldData, HintReward() != 0);
    return true;
  }
  if (page == t.starsPage) {
    RenderStarTutorialPage();
    return true;
  }
  if (page == t.restartPage) {
    button = kMiniGamePageRestart;
  } else if (page == t.solvePage) {
    button = kMiniGamePageSolve;
  } else if (page == t.skipPage) {
    button = kMiniGamePageSkip;
  }
  // The loop is skipped when a fixed page already chose a button, and it stops at the first
  // matching row, so a duplicate page later in the table has no effect.
  for (size_t i = 0; button == -1 && i < t.modePageCount; ++i) {
    if (t.modePages[i].page == page) button = t.modePages[i].button;
  }
  // The scene has already been prepared at this point, so a game that draws the page itself need
  // not prepare it again.
  if (button == -1) return false;
  MiniGameRenderButtonPage(m_pWorldData, button);
  return true;
}

HRESULT ScreenLayeredLevelMiniGame::BuildFrameAndBoard(C3DObject* frame, C3DObject* board, float left, float top,
                                                       float right, float bottom, DWORD frameGroup) {
  const GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  const float W = state ? state->backgroundObjectSize[0] : 1024.0f;
  const float H = state ? state->backgroundObjectSize[1] : 1024.0f;
  // The points alternate between a background corner and the matching box corner, going round from
  // (0, 0), and the first pair is repeated to close the ring. Ten strip points make eight
  // triangles, two for each side. With top at 200, the first four points cover the band between y
  // 0 and 200.
  const float ring[10][2] = {{0.0f, 0.0f}, {left, top},    {W, 0.0f},     {right, top},     {W, H},
                             {right, bottom}, {0.0f, H}, {left, bottom}, {0.0f, 0.0f}, {left, top}};
  const float quad[4][2] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
  if (MiniGameBuildStrip(frame, ring, 10, W, H) < 0 || MiniGameBuildStrip(board, quad, 4, W, H) < 0)
    return RESULT_FAIL;
  // The frame, board and scene object are used without null checks, so Load and the base's models
  // must have succeeded before this is called.
  C3DTexture* texture = m_pSceneObject->GetTexture(frameGroup, 0);
  frame->SetTextureAll(texture, 0);
  board->SetTextureAll(texture, 0);
  return RESULT_OK;
}

HRESULT ScreenLayeredLevelMiniGame::LoadBoardPicture(C3DTexture* texture, const char* name) {
  // The old picture goes first, so neither an empty name nor a failed load leaves the previous
  // param's picture showing.
  texture->Release();
  if (!name[0]) return RESULT_OK;
  WCHAR wide[kLevelNameBytes];
  NarrowToWide(name, wide, kLevelNameBytes);
  return AutoLoadTexture(TextureSourceKind(m_pWorldData), texture, wide, m_pWorldData) < 0 ? RESULT_FAIL : RESULT_OK;
}

void ScreenLayeredLevelMiniGame::RenderOnCamera(C3DObject* mesh) {
  Matrix4* camera = MiniGameCamera(m_pWorldData);
  // A mesh whose contents were released has no groups and is skipped.
  if (!mesh || !camera || mesh->GetGroupCount() == 0) return;
  mesh->UseOwnMatrix();
  mesh->SetMatrixPointer(camera);
  mesh->Render();
}

void ScreenLayeredLevelMiniGame::RenderLayer(DWORD layer) {
  Matrix4* camera = MiniGameCamera(m_pWorldData);
  const LayerState* state = GetLayer(layer);
  // The layer number doubles as the scene's group number, so it must be valid in both lists.
  if (!m_pSceneObject || !camera || !state || layer >= m_pSceneObject->GetGroupCount()) return;
  // The matrix is set afresh for each layer, so that one layer's offset does not carry over into
  // the next.
  m_pSceneObject->SetMatrix(camera);
  m_pSceneObject->TranslateV(&state->drawPos);
  m_pSceneObject->RenderGroup(layer);
}

void ScreenLayeredLevelMiniGame::RenderBackgroundLayers() {
  if (m_pSceneObject) {
    // Set once for the whole scene object. RenderSceneLayers does not set them again and relies on
    // this having run earlier in the frame.
    m_pSceneObject->UseOwnMatrix();
    m_pSceneObject->SetColor(kOpaqueWhite);
  }
  const DWORD layers = VisitedLayerCount();
  for (DWORD i = 0; i < layers; ++i) {
    if (m_pLayers[i].kind == kLayerKindBackground) RenderLayer(i);
  }
}

void ScreenLayeredLevelMiniGame::RenderSceneLayers() {
  const DWORD layers = VisitedLayerCount();
  for (DWORD i = 0; i < layers; ++i) {
    const DWORD kind = m_pLayers[i].kind;
    if (kind != kLayerKindButton && kind != kLayerKindArrow && kind != kLayerKindBackground &&
        kind != kLayerKindForeground)
      RenderLayer(i);
  }
}

void ScreenLayeredLevelMiniGame::RenderBordersAndButtons() {
  CGameWorld* world = GameWorldOf(m_pWorldData);
  if (CBorders* borders = world ? world->GetBorders() : nullptr) borders->Render();
  if (m_mode == kLevelModeFree) {
    RenderArrows(false, 0.0f);
  } else {
    MiniGameRenderButtons(m_pWorldData, m_screenButtons, m_buttonCount);
  }
  const GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  if (state && state->developer && state->developerDrawing && !AreStarsDisabled()) RenderStarOnLayer(-1, false, 0.0f);
}

bool ScreenLayeredLevelMiniGame::ReadButtonsAndCharges(CStream* stream, BYTE* buttons, float* solve,
                                                       float* skip) const {
  // No count is stored in the stream, so reader and writer must agree on m_buttonCount; a
  // different count would shift both countdowns. On a short read the caller's buffers are partly
  // filled and must be discarded.
  for (UINT i = 0; i < m_buttonCount; ++i) {
    if (!ReadByte(stream, &buttons[i])) return false;
  }
  return ReadFloat(stream, solve) && ReadFloat(stream, skip);
}

void ScreenLayeredLevelMiniGame::SetButtonsAndCharges(const BYTE* buttons, float solve, float skip) {
  // The bytes are taken even without a game state; only the countdowns are dropped then.
  std::memcpy(m_screenButtons, buttons, m_buttonCount);
  GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  if (!state) return;
  state->solveCountdown = solve;
  state->skipCountdown = skip;
}

bool ScreenLayeredLevelMiniGame::WriteButtonsAndCharges(CStream* stream) const {
  for (UINT i = 0; i < m_buttonCount; ++i) {
    if (!WriteByte(stream, m_screenButtons[i])) return false;
  }
  const GameState* state = m_pWorldData ? m_pWorldData->gameState : nullptr;
  // Zeros are written without a game state so that the block keeps the same layout for
  // ReadButtonsAndCharges.
  return WriteFloat(stream, state ? state->solveCountdown : 0.0f) && WriteFloat(stream, state ? state->skipCountdown : 0.0f);
}
