/*
 * Brings the program up, runs it and takes it down, with one Shell on wWinMain's stack owning what
 * start-up makes. Shell::Run works in order and stops at the first failed step: the box, the way
 * out and -1. Once the world exists, a failure leaves through Abandon, which deletes it; before
 * that, returning is enough. The window record ties the parts together: the world is handed its
 * address, and Run and MessageLoop read the current window back from it. SetBuiltInSettings must
 * come before wWinMain, since Run reads the settings blocks first.
 */
#include "WinMain.h"

#include <new>

#include "CManagedWorld.h"
#include "CMurloftWorld.h"
#include "CParametersEmbedded.h"
#include "DefaultModules.h"
#include "FrameDriver.h"
#include "ModuleRegistry.h"
#include "OrvaneBytes.h"
#include "OrvaneFormat.h"
#include "OrvaneLog.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "PackFile.h"
#include "ShellTestSeam.h"
#include "WorldWindowProc.h"
#include "win32/Win32.h"

namespace {

constexpr const WCHAR* kDataPath = u"Data_full_Win32\\";
constexpr const WCHAR* kWindowClass = u"Murloft";
constexpr int kVersionMajor = 2;
constexpr int kVersionBuild = 536;
constexpr WORD kWindowIcon = 131;
constexpr DWORD kLanguageChangedEvent = 21;
constexpr DWORD kAllLaunchOptions = 15;
constexpr WORD kRendererIndex = 2;  // Direct3D 8
constexpr WORD kAudioIndex = 2;     // DirectSound
constexpr WORD kInputIndex = 0;     // no input module
constexpr WORD kNetworkIndex = 1;   // the operating system's network
constexpr DWORD kUpright = 1;
constexpr WORD kSameAsVirtual = 0xFFFF;
constexpr INT kWin32Platform = 0;
constexpr UINT_PTR kFrameTimerId = 0;
constexpr int kCaptionLength = 64;
constexpr int kBoxTextLength = 512;
constexpr int kKeyLength = 64;

constexpr const WCHAR* kLoadingError = u"An error occurred while loading.\n\nThe application will now exit.";
constexpr const WCHAR* kDataPathError = u"The Data path is unreachable.\n\nThe application will now exit.";

// Holds pointers and sizes, not the blocks themselves, so the blocks must stay in place while Run
// reads them.
BuiltInSettings g_settings{};

void ShowBox(const WCHAR* captionFormat, const WCHAR* text, UINT icon) {
  WCHAR caption[kCaptionLength];
  // The build number is padded to three digits: 2 and 536 give "Error (v2,536)", and a build 7
  // would show as 007.
  FormatString(caption, kCaptionLength, captionFormat, kVersionMajor, kVersionBuild);
  MessageBoxW(nullptr, text, caption, icon | MB_SETFOREGROUND);
}

// The loading error, with the world's error text in brackets when there is one.
void ShowErrorBox(const WCHAR* errorText) {
  WCHAR text[kBoxTextLength];
  if (errorText && errorText[0]) {
    // The error text goes in as an argument, so a percent sign in it is not taken for a format.
    FormatString(text, kBoxTextLength, u"%s%s%s%s", kLoadingError, u"\n\n(", errorText, u")");
  } else {
    StrCopy(text, kBoxTextLength, kLoadingError);
  }
  ShowBox(u"Error (v%d,%03d)", text, MB_ICONERROR);
}

INT Clamp(INT value, INT low, INT high) { return value < low ? low : (value > high ? high : value); }

// What start-up has made so far, and the way back out of it.
class Shell {
 public:
  // Covers the returns that leave the settings behind. The world is gone by then, deleted in
  // Abandon or at the end of Run, so the settings it was given outlive it.
  ~Shell() {
    delete m_engineSettings;
    delete m_gameSettings;
  }

  int Run(HINSTANCE instance, HINSTANCE previousInstance, LPWSTR commandLine, int showCommand);

 private:
  // The failure paths after the world exists: the box, then the world and the readers go.
  int Abandon(bool withErrorText, bool postQuit);
  // With a frame timer this loop just passes messages on, and the frames run in WorldWindowProc on
  // WM_TIMER. Without one it runs a frame itself whenever the queue is empty.
  bool MessageLoop();

  CParameters* m_engineSettings = nullptr;
  CParameters* m_gameSettings = nullptr;
  CManagedWorld* m_world = nullptr;
  WindowRecord m_record{};
  WCHAR m_applicationName[kWorldNameLength] = {};
  WCHAR m_logPath[kWorldPathLength] = {};
  FramePacing m_pacing{0, 0};
};

int Shell::Abandon(bool withErrorText, bool postQuit) {
  // The error text lies in the world's data, so the box must come before the world is deleted.
  ShowErrorBox(withErrorText ? m_world->GetWorldData()->errorText : nullptr);
  // The window outlives the world on these paths: it must not reach the world any more.
  if (m_record.window) RemovePropW(m_record.window, kWorldWindowProperty);
  m_world->Unload();
  delete m_world;
  m_world = nullptr;
  if (postQuit) PostQuitMessage(0);
  return -1;
}

int Shell::Run(HINSTANCE instance, HINSTANCE previousInstance, LPWSTR commandLine, int showCommand) {
  // A start without arguments brings the running window forward, found by its class whatever its
  // title. Any argument skips the check, so a second instance can run beside the first.
  if (!commandLine || !commandLine[0]) {
    if (HWND running = FindWindowW(kWindowClass, nullptr)) {
      SetForegroundWindow(running);
      ShowWindow(running, SW_SHOW);
      return -1;
    }
  }
  const WCHAR* dataPath = kDataPath;

  m_engineSettings = new (std::nothrow)
      CParametersEmbedded(g_settings.engineSettings, g_settings.engineSettingsSize, kBuildScrambleKey);
  m_gameSettings = new (std::nothrow)
      CParametersEmbedded(g_settings.gameSettings, g_settings.gameSettingsSize, kBuildScrambleKey);
  // The default is empty, so a missing APP_NAME ends in the same warning as a failed allocation.
  // The log, the pack path, the options and the window all need the name.
  if (m_gameSettings) m_gameSettings->GetString(u"PATH", u"APP_NAME", u"", m_applicationName, kWorldNameLength);
  if (!m_engineSettings || !m_gameSettings || !m_applicationName[0]) {
    ShowBox(u"Warning (v%d,%03d)", kDataPathError, MB_ICONWARNING);
    return -1;
  }

  // For the name "Demo" this is Data_full_Win32\..\Demo.log, which puts the log beside the data
  // folder, not in it.
  FormatString(m_logPath, kWorldPathLength, u"%s..\\%s.log", dataPath, m_applicationName);
  LogMessage(m_logPath, 0, u"# STARTED...\n");

  ShellSeam& seam = ShellTestSeam();
  m_world = seam.createWorld ? seam.createWorld() : CreateWorld();
  if (!m_world) {
    ShowErrorBox(nullptr);
    return -1;
  }
  m_world->SetWorldEventCallback(OnWorldEvent);
  m_world->SetForceMultiPageFont(1);
  m_world->SetPlatformIndex(kWin32Platform);
  WorldData* wd = m_world->GetWorldData();
  const PlatformDescriptor& platform = g_PlatformDescriptors[kWin32Platform];

  WCHAR packPath[kWorldPathLength];
  FormatString(packPath, kWorldPathLength, u"%s%s_full_%s.pak", dataPath, m_applicationName, platform.displayName);
  LogMessage(m_logPath, 0, u"# RES__PACKER build : \"%s\"\n", packPath);
  if (m_world->SetParameters(m_engineSettings, m_gameSettings, nullptr, packPath, 0, PackFindEntry, m_logPath) < 0)
    return Abandon(true, false);

  // The result is kept and judged below with the platform check, so both failures end in the same
  // box without an error text.
  HRESULT registered = seam.registerModules ? seam.registerModules(m_world) : RegisterDefaultModules(m_world);

  WORD width = WORD(m_engineSettings->GetShort(u"WORLD", u"WIDTH", 1024));
  WORD height = WORD(m_engineSettings->GetShort(u"WORLD", u"HEIGHT", 768));
  BYTE colorDepth = m_engineSettings->GetByte(u"WORLD", u"COLOR_DEPTH", 32);
  BYTE fullscreen = m_engineSettings->GetBool(u"WORLD", u"FULLSCREEN", 1);
  BYTE verticalSync = m_engineSettings->GetBool(u"WORLD", u"V_SYNC_ENABLE", 1);
  BYTE resizable = m_engineSettings->GetBool(u"WORLD", u"RESIZABLE", 0);

  if (registered < 0 || ValidPlatform(kRendererIndex, kAudioIndex, kInputIndex, kNetworkIndex, wd) < 0)
    return Abandon(false, false);

  WCHAR key[kKeyLength];
  // The game's CAMERA values for this platform win over the engine's WORLD values, which are
  // passed as the defaults and so stand when a key is missing. A platform key "ABC" would read
  // DEFAULT_ABC_WIDTH.
  FormatString(key, kKeyLength, u"DEFAULT_%s_WIDTH", platform.key);
  width = WORD(m_gameSettings->GetInt(u"CAMERA", key, width));
  FormatString(key, kKeyLength, u"DEFAULT_%s_HEIGHT", platform.key);
  height = WORD(m_gameSettings->GetInt(u"CAMERA", key, height));
  FormatString(key, kKeyLength, u"DEFAULT_%s_FULLSCREEN", platform.key);
  fullscreen = m_gameSettings->GetBool(u"CAMERA", key, fullscreen);

  // A screen that cannot be measured (0) shrinks nothing.
  int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  if (screenHeight > 0 && int(height) > screenHeight) {
    // The ratio is taken before the height changes. On a screen 1080 high, 1600 x 1200 becomes 864
    // high (80 percent) and 1152 wide. A height equal to the screen's is kept, and the width alone
    // shrinks nothing.
    float ratio = float(width) / float(height);
    height = WORD(float(screenHeight) * 0.8f);
    width = WORD(float(height) * ratio);
  }

  m_world->SetLaunchOptions(kAllLaunchOptions);
  // Options that load replace the mode from both settings; if they fail to load, the settings'
  // mode stands.
  if (m_world->LoadOptions(m_applicationName, dataPath, 0, 0) >= 0) fullscreen = wd->fullscreen;
  // A negative state means the key is down. The test comes last, so holding Shift gives a window
  // whatever the settings and options say.
  if (GetKeyState(VK_SHIFT) < 0) fullscreen = 0;

  WNDCLASSW windowClass{};
  windowClass.style = 0;
  // The procedure finds the world through a window property, so messages that arrive before the
  // world is attached get the default handling.
  windowClass.lpfnWndProc = WorldWindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kWindowIcon));
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszMenuName = nullptr;
  windowClass.lpszClassName = kWindowClass;
  if (!RegisterClassW(&windowClass)) return Abandon(false, true);

  // The window stays null until CreateWorldWindow; Abandon relies on that to skip the property
  // when no window was made.
  m_record = WindowRecord{instance, previousInstance, commandLine, showCommand, nullptr};
  if (m_world->CreateWorldWindow(width, height, fullscreen, resizable, kWindowClass, m_applicationName, &m_record,
                                 nullptr) < 0)
    return Abandon(true, true);
  if (m_world->Load(m_record.window, width, height, colorDepth, fullscreen, resizable, verticalSync, kUpright, dataPath,
                    kSameAsVirtual, kSameAsVirtual) < 0)
    return Abandon(true, true);

  WCHAR title[kWorldPathLength] = {};
  m_world->MakeWindowTitle(kWindowClass, m_applicationName, title, kWorldPathLength);
  SetWindowTextW(m_record.window, title);

  // The world shows the window itself when it has a first picture to show while it loads.
  if (m_world->GetWindowRecord() != &m_record &&
      (m_world->CenterWindow(&m_record) < 0 || m_world->ShowWorldWindow(&m_record) < 0))
    return Abandon(true, true);

  m_pacing = PacingFromSettings(m_engineSettings->GetInt(u"WORLD", u"FRAME_TIMER", 0),
                                m_engineSettings->GetInt(u"WORLD", u"SLEEP_TIMER", 0));

  bool frameFailed = MessageLoop();

  // The window goes before the world because its procedure calls into the world, and before the
  // class because a class with a window left cannot be unregistered.
  if (m_world->DestroyWorldWindow(&m_record) < 0) return Abandon(true, true);
  UnregisterClassW(kWindowClass, instance);
  m_world->Unload();
  delete m_world;
  m_world = nullptr;
  delete m_engineSettings;
  // Cleared so that the destructor does not delete it a second time.
  m_engineSettings = nullptr;
  delete m_gameSettings;
  m_gameSettings = nullptr;
  LogMessage(m_logPath, 0, u"# ENDED.\n");
  return frameFailed ? -1 : 0;
}

// True when the loop ended on a failed frame.
bool Shell::MessageLoop() {
  // The frame timer belongs to its window: the full-screen toggle makes a new window, which gets
  // the timer anew.
  HWND timerWindow = nullptr;
  MSG msg;
  for (;;) {
    if (m_pacing.timerInterval && m_record.window && m_record.window != timerWindow) {
      timerWindow = m_record.window;
      SetTimer(timerWindow, kFrameTimerId, m_pacing.timerInterval, nullptr);
    }
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT || msg.message == WM_CLOSE) {
        if (timerWindow) KillTimer(timerWindow, kFrameTimerId);
        // WorldWindowProc posts a quit code of -1 after a failed frame, so a nonzero code reports
        // failure. A posted WM_CLOSE counts as a normal stop.
        return msg.message == WM_QUIT && int(msg.wParam) != 0;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      // Waiting messages are handled before this loop runs its next frame.
      continue;
    }
    if (m_pacing.timerInterval) continue;
    NoteWindowState(m_world, m_record.window);
    if (RunFrame(m_world) < 0) return true;
    if (m_pacing.sleepAfterFrame) Sleep(m_pacing.sleepAfterFrame);
  }
}

}  // namespace

void SetBuiltInSettings(const BuiltInSettings& settings) { g_settings = settings; }

ShellSeam& ShellTestSeam() {
  static ShellSeam seam{};
  return seam;
}

FramePacing PacingFromSettings(INT frameTimer, INT sleepTimer) {
  FramePacing pacing{0, 0};
  if (frameTimer != 0) {
    // 60 gives 16 ms, the fraction dropped; 5000 is held to 1000 and gives 1 ms, and a negative
    // value gives 1000 ms. The upper limit keeps the interval from reaching 0, which would mean no
    // timer.
    pacing.timerInterval = UINT(1000.0f / float(Clamp(frameTimer, 1, 1000)));
  } else {
    pacing.sleepAfterFrame = DWORD(Clamp(sleepTimer, 0, 1000));
  }
  return pacing;
}

CManagedWorld* CreateWorld() {
  CMurloftWorld* world = new (std::nothrow) CMurloftWorld();
  // A world without its data is treated as a failed one, since Run uses the data without testing
  // it.
  if (world && !world->GetWorldData()) {
    delete world;
    return nullptr;
  }
  return world;
}

HRESULT OnWorldEvent(DWORD event, HWND window) {
  if (event != kLanguageChangedEvent) return RESULT_OK;
  CManagedWorld* world = static_cast<CManagedWorld*>(GetPropW(window, kWorldWindowProperty));
  // The property is missing before the world is attached and after Abandon removes it; there is
  // then nothing to title.
  if (!world) return RESULT_OK;
  WCHAR title[kWorldPathLength] = {};
  world->MakeWindowTitle(kWindowClass, u"", title, kWorldPathLength);
  SetWindowTextW(window, title);
  return RESULT_OK;
}

int wWinMain(HINSTANCE instance, HINSTANCE previousInstance, LPWSTR commandLine, int showCommand) {
  Shell shell;
  return shell.Run(instance, previousInstance, commandLine, showCommand);
}
