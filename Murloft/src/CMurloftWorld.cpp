/*
 * Sets up the game's world on top of the managed world, owns the game state and gives the screens
 * bounds-checked access to levels and tooltips. Load brings up the managed world before the game's
 * own part, and Unload takes them down in the reverse order. LoadOptions passes the identity, data
 * path and flags on through Configure. The game state hangs on the shared WorldData record, so
 * code that holds the record reaches it without going through this class. The level-flow, camera
 * and pointer calls leave the world unchanged and give fixed answers.
 */
#include "CMurloftWorld.h"

#include "GameState.h"
#include "OrvaneLog.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"

namespace {

constexpr DWORD kGameSourceKinds = 0x42422;
constexpr const WCHAR* kGameClassName = u"Murloft";
// The doubled backslash is one character in the string, so the path ends with a separator.
constexpr const WCHAR* kDefaultDataPath = u"Data_full_Win32\\";

}  // namespace

// The base constructor has to provide m_pWorldData, since it is written through here without a
// check.
CMurloftWorld::CMurloftWorld() { m_pWorldData->gameState = CreateGameState(); }

CMurloftWorld::~CMurloftWorld() {
  DeleteGameState(m_pWorldData->gameState);
  // The record is shared and the base destructor runs after this one, so the pointer is cleared to
  // keep later readers from reaching the deleted state.
  m_pWorldData->gameState = nullptr;
}

// Null when the record is null, holds no world, or holds a world of another class; the dynamic
// cast covers the last two, so callers need one null check.
CMurloftWorld* GameWorldOf(const WorldData* worldData) {
  return worldData ? dynamic_cast<CMurloftWorld*>(worldData->world) : nullptr;
}

// The game is loaded only once the managed world stands. Both calls signal failure by a negative
// result, and whatever negative code they give is reduced to RESULT_FAIL. LoadWorld is virtual, so
// a derived world's version runs here.
HRESULT CMurloftWorld::Load(HWND__* window, WORD width, WORD height, BYTE colorDepth, BYTE fullscreen,
                            BYTE resizable, BYTE verticalSync, DWORD screenOrientation, const WCHAR* dataPath,
                            WORD realWidth, WORD realHeight) {
  const WCHAR* logPath = m_pWorldData->logPath;
  LogMessage(logPath, 0, u"# CMurloftWorld::Load - CManagedWorld::Load\n");
  if (CManagedWorld::Load(window, width, height, colorDepth, fullscreen, resizable, verticalSync, screenOrientation,
                          dataPath, realWidth, realHeight) < 0) {
    LogMessage(logPath, 0, u"# CWorld::Load failed! internal error\n");
    return RESULT_FAIL;
  }
  LogMessage(logPath, 0, u"# CMurloftWorld::Load - LoadWorld\n");
  if (LoadWorld(0) < 0) return RESULT_FAIL;
  return RESULT_OK;
}

HRESULT CMurloftWorld::Unload() {
  if (UnloadWorld() < 0) return RESULT_FAIL;
  return CManagedWorld::Unload() < 0 ? RESULT_FAIL : RESULT_OK;
}

HRESULT CMurloftWorld::SetLaunchOptions(DWORD) { return RESULT_OK; }

HRESULT CMurloftWorld::LoadOptions(const WCHAR* applicationName, const WCHAR* dataPath, DWORD option1,
                                   DWORD option2) {
  // The options arrive as DWORDs but only their low bytes are kept: 0x101 would reach Configure as
  // 1. Identity, path and flags are set even though the answer is a failure code.
  Configure(applicationName, dataPath, BYTE(option1), BYTE(option2));
  return RESULT_FAIL;
}

HRESULT CMurloftWorld::SaveOptions() { return RESULT_FAIL; }

HRESULT CMurloftWorld::SetViewSize(WORD width, WORD height) {
  Resize(width, height, true);
  return RESULT_OK;
}

HRESULT CMurloftWorld::SaveAll() { return SaveOptions() < 0 ? RESULT_FAIL : RESULT_OK; }

// The first argument is ignored. A null output or a capacity of 0 fails before anything is
// written; a null default text falls back to the application name.
HRESULT CMurloftWorld::MakeWindowTitle(const WCHAR*, const WCHAR* defaultText, WCHAR* output, size_t capacity) {
  if (!output || !capacity) return RESULT_FAIL;
  StrCopy(output, capacity, defaultText ? defaultText : m_applicationName);
  return RESULT_OK;
}

HRESULT CMurloftWorld::OnPointerDown(float, float, DWORD) { return RESULT_FAIL; }

HRESULT CMurloftWorld::OnPointerMove(float, float, DWORD) { return RESULT_FAIL; }

HRESULT CMurloftWorld::OnPointerCancel() { return RESULT_FAIL; }

HRESULT CMurloftWorld::OnPointerUp(float, float, DWORD) { return RESULT_FAIL; }

HRESULT CMurloftWorld::OnTwoPointerMove(float, float, float, float) { return RESULT_OK; }

HRESULT CMurloftWorld::OnPointerWheel(float) { return RESULT_FAIL; }

HRESULT CMurloftWorld::LoadWorld(DWORD) { return RESULT_OK; }

HRESULT CMurloftWorld::UnloadWorld() {
  // The options are saved whatever else fails.
  SaveOptions();
  return RESULT_OK;
}

void CMurloftWorld::Configure(const WCHAR* applicationName, const WCHAR* dataPath, BYTE option1, BYTE option2) {
  // The member is filled first and then handed to SetIdentity, so a null dataPath has already
  // become the default folder by the time the identity is set.
  StrCopy(m_dataPath, kWorldPathLength, dataPath ? dataPath : kDefaultDataPath);
  SetIdentity(kGameSourceKinds, kGameClassName, applicationName, m_dataPath, 0);
  // The prefix is written into the game state, so this step is skipped when there is none.
  if (m_pWorldData->gameState) WriteRawFolderPrefix(m_pWorldData->gameState);
  SetOptionFlag1(option1);
  SetOptionFlag2(option2);
}

// ---- Level flow, camera, tooltips and options: neutral answers until the game world fills them ----

HRESULT CMurloftWorld::SelectLevel(INT) { return RESULT_FAIL; }

HRESULT CMurloftWorld::SelectParam(INT) { return RESULT_FAIL; }

void CMurloftWorld::FinishGame(BYTE) {}

HRESULT CMurloftWorld::StartGameAtLevel(INT) { return RESULT_FAIL; }

void CMurloftWorld::ShowMoreBonus() {}

void CMurloftWorld::ShowSolvedDialog() {}

void CMurloftWorld::ReturnToMainMenu() {}

void CMurloftWorld::ResumeLevel() {}

void CMurloftWorld::PauseGame() {}

HRESULT CMurloftWorld::ShowTutorial(DWORD) { return RESULT_FAIL; }

void CMurloftWorld::ShowObjectivePopup() {}

void CMurloftWorld::RequestZoomToggle() {}

void CMurloftWorld::SkipCurrentStep() {}

void CMurloftWorld::SetObjectiveText(const TextItem*) {}

HRESULT CMurloftWorld::ShowNextInGameText(INT) { return RESULT_FAIL; }

void CMurloftWorld::AutoCenterOn(const Vector3*, float) {}

void CMurloftWorld::AutoCenterToMaxXMinY() {}

void CMurloftWorld::AutoCenterToMaxXMaxY() {}

void CMurloftWorld::ResetCameraView() {}

void CMurloftWorld::SetCameraPan(const Vector3*) {}

void CMurloftWorld::SetViewOffset(const Vector3*) {}

float CMurloftWorld::ComputeFitZoom(float, float, bool, bool) { return 1.0f; }

float CMurloftWorld::ComputeFitZoomX(float, bool) { return 1.0f; }

float CMurloftWorld::ComputeFitZoomY(float, bool) { return 1.0f; }

// The size argument must have room for two floats; both are set, so a caller never reads
// uninitialised values. A null pointer is ignored.
void CMurloftWorld::ComputeBackgroundSize(float* size, bool, bool) {
  if (!size) return;
  size[0] = 0.0f;
  size[1] = 0.0f;
}

bool CMurloftWorld::IsZoomDisabled() { return true; }

BYTE CMurloftWorld::GetSceneViewFlag() { return 0; }

void CMurloftWorld::LockTooltip(BYTE) {}

void CMurloftWorld::UnlockTooltip(BYTE) {}

HRESULT CMurloftWorld::TryTooltipClick(float, float) { return RESULT_FAIL; }

void CMurloftWorld::UpdateTooltips() {}

HRESULT CMurloftWorld::OpenMoreGames(INT) { return RESULT_FAIL; }

HRESULT CMurloftWorld::OpenMoreBonus(INT) { return RESULT_FAIL; }

void CMurloftWorld::CloseMoreGames() {}

void CMurloftWorld::CloseMoreBonus() {}

void CMurloftWorld::OpenUrl(const WCHAR*) {}

void CMurloftWorld::OpenUrlAndQuit() {}

void CMurloftWorld::RequestLanguage(INT) {}

void CMurloftWorld::EraseProfileSlot(BYTE, BYTE) {}

HRESULT CMurloftWorld::SaveGameProgress(BYTE) { return RESULT_FAIL; }

void CMurloftWorld::SetMusicVolume(float, BYTE) {}

void CMurloftWorld::SetSoundVolume(float) {}

// ---- What the screens read ----

GameState* CMurloftWorld::GetGameState() const { return m_pWorldData->gameState; }

const DWORD* CMurloftWorld::GetTutorialTable() const {
  return m_pWorldData->gameState ? m_pWorldData->gameState->tutorialTable : nullptr;
}

// The sign is tested before the cast, because -1 as a DWORD would be 4294967295. With a count of
// 5, index 4 gives the last entry and 5 gives null. The array pointer is tested too, so a count
// set without an array still answers null.
ScreenLayeredLevelBase* CMurloftWorld::GetLevel(INT index) const {
  return index >= 0 && DWORD(index) < m_levelCount && m_pLevels ? m_pLevels[index] : nullptr;
}

// The same count bounds both the level array and the type codes, so the two must be kept at equal
// length. 0 stands for an index outside the list or a missing array.
DWORD CMurloftWorld::GetLevelTypeCode(INT index) const {
  return index >= 0 && DWORD(index) < m_levelCount && m_pLevelTypeCodes ? m_pLevelTypeCodes[index] : 0;
}

ScreenLayeredTooltipBase* CMurloftWorld::GetTooltip(INT index) const {
  return index >= 0 && DWORD(index) < m_tooltipCount && m_pTooltips ? m_pTooltips[index] : nullptr;
}

// Tooltips follow the same rule as levels: one count for two parallel arrays, and 0 when there is
// no entry.
DWORD CMurloftWorld::GetTooltipTypeCode(INT index) const {
  return index >= 0 && DWORD(index) < m_tooltipCount && m_pTooltipTypeCodes ? m_pTooltipTypeCodes[index] : 0;
}

void CMurloftWorld::ReplayDialogClick() {}
