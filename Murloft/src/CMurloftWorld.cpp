#include "CMurloftWorld.h"

#include "OrvaneLog.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"

namespace {

constexpr DWORD kGameSourceKinds = 0x42422;
constexpr const WCHAR* kGameClassName = u"Murloft";
constexpr const WCHAR* kDefaultDataPath = u"Data_full_Win32\\";

}  // namespace

CMurloftWorld::CMurloftWorld() = default;

CMurloftWorld::~CMurloftWorld() = default;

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
  Configure(applicationName, dataPath, BYTE(option1), BYTE(option2));
  return RESULT_FAIL;
}

HRESULT CMurloftWorld::SaveOptions() { return RESULT_FAIL; }

HRESULT CMurloftWorld::SetViewSize(WORD width, WORD height) {
  Resize(width, height, true);
  return RESULT_OK;
}

HRESULT CMurloftWorld::SaveAll() { return SaveOptions() < 0 ? RESULT_FAIL : RESULT_OK; }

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
  StrCopy(m_dataPath, kWorldPathLength, dataPath ? dataPath : kDefaultDataPath);
  SetIdentity(kGameSourceKinds, kGameClassName, applicationName, m_dataPath, 0);
  SetOptionFlag1(option1);
  SetOptionFlag2(option2);
}
