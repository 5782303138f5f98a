/*
 * Carries a game world from its window's creation to its teardown and turns window messages into
 * calls on that world. A window is made first with the world attached to it as a property; showing
 * it later stores the record that the full-screen toggle needs. Each message enters OnMessage,
 * which answers display, focus, cursor and sizing events here and hands the rest to CWorld. Mouse
 * positions are rewritten in virtual-screen units before CWorld and the pointer operations see
 * them. The virtual size, scale factors and recreating flag in the shared world data tie these
 * steps together.
 */
#include "CManagedWorld.h"

#include <cmath>
#include <cstring>

#include "C3DEngine.h"
#include "C3DView.h"
#include "CBrightnessManager.h"
#include "CMouseCursor.h"
#include "CMusicManager.h"
#include "COrvaneFont.h"
#include "CParameters.h"
#include "CScreenshot.h"
#include "CSoundsManager.h"
#include "CStringsManager.h"
#include "ModuleRegistry.h"
#include "OrvaneFormat.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "win32/Win32.h"

namespace {

// A layout size of this value means there is no separate layout: Load then leaves the scale
// factors alone.
constexpr WORD kSameAsVirtual = 0xFFFF;
// Only the sign of the wheel delta is used, so a message moves by this amount however far the
// wheel turned.
constexpr float kWheelStep = 0.05f;

// Held while Alt+Enter is down, so that a held key toggles once.
BYTE g_fullscreenToggleLatch = 0;
// The display counter ShowCursor answered last.
int g_cursorCounter = 0;

// Takes the pointer by reference so that the member itself becomes null; a second call then does
// nothing.
template <class Service>
void UnloadAndDelete(Service*& service) {
  if (!service) return;
  service->Unload();
  delete service;
  service = nullptr;
}

// Posted, not sent, so the cursor is chosen after the current message is done. The client-area hit
// code makes OnSetCursor treat the pointer as being over the picture.
void PostSetCursor(HWND window) { PostMessageW(window, WM_SETCURSOR, WPARAM(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)); }

// ShowCursor moves a counter by one and the cursor is visible while it is 0 or more. From 1 the
// calls answer 0, then -1, and the loop stops. The early return keeps repeated messages from
// driving the counter ever lower.
void HideCursorUntilNegative() {
  if (g_cursorCounter < 0) return;
  do {
    g_cursorCounter = ShowCursor(FALSE);
  } while (g_cursorCounter >= 0);
}

// The mirror of the hiding loop: from -1 the calls answer 0, then 1. The starting value 0 passes
// neither function's early return, so the first call of either one reaches ShowCursor.
void ShowCursorUntilPositive() {
  if (g_cursorCounter > 0) return;
  do {
    g_cursorCounter = ShowCursor(TRUE);
  } while (g_cursorCounter <= 0);
}

// The negated test also sends a NaN to 0. The limit itself is allowed: 900 against 800 gives 800,
// not 799.
float ClampTo(float value, WORD limit) {
  if (!(value >= 0.0f)) return 0.0f;
  return value > float(limit) ? float(limit) : value;
}

}  // namespace

HRESULT DefaultWorldEvent(DWORD, HWND) { return RESULT_FAIL; }

// Full screen wins over the resizable flag.
DWORD WorldWindowStyle(BYTE fullscreen, BYTE resizable) {
  if (fullscreen) return kFullscreenWindowStyle;
  return resizable ? kResizableWindowStyle : kFixedWindowStyle;
}

CManagedWorld::CManagedWorld() = default;

CManagedWorld::~CManagedWorld() {
  delete m_pExternalParameters;
  m_pExternalParameters = nullptr;
}

HRESULT CManagedWorld::Load(HWND__* window, WORD width, WORD height, BYTE colorDepth, BYTE fullscreen,
                            BYTE resizable, BYTE verticalSync, DWORD screenOrientation, const WCHAR* dataPath,
                            WORD layoutWidth, WORD layoutHeight) {
  WorldData* wd = m_pWorldData;
  // A window of 1600 x 1200 with a layout of 800 x 600 gives scales of 2, and CWorld::Load then
  // receives 800 x 600 as its size. Zero sizes are kept out because they would end up as divisors.
  if (layoutWidth != kSameAsVirtual && layoutHeight != kSameAsVirtual && layoutWidth && layoutHeight && width &&
      height) {
    wd->scaleX = float(width) / float(layoutWidth);
    wd->scaleY = float(height) / float(layoutHeight);
    wd->scaleZ = 1.0f;
    width = WORD(std::floor(float(width) / wd->scaleX));
    height = WORD(std::floor(float(height) / wd->scaleY));
  }
  if (CWorld::Load(window, width, height, colorDepth, fullscreen, resizable, verticalSync, screenOrientation, dataPath,
                   layoutWidth, layoutHeight) < 0)
    return RESULT_FAIL;
  m_speedFactor = wd->gameSettings ? wd->gameSettings->GetFloat(u"CAMERA", u"SPEED_FACTOR", 1.0f) : 1.0f;
  return RESULT_OK;
}

// The font is ended by Release where the others have Unload, so it is handled apart. Each pointer
// is null afterwards, which makes a repeated call harmless.
void CManagedWorld::ReleaseServices() {
  if (m_pFont) {
    m_pFont->Release();
    delete m_pFont;
    m_pFont = nullptr;
  }
  UnloadAndDelete(m_pScreenshot);
  UnloadAndDelete(m_pBrightness);
  UnloadAndDelete(m_pStrings);
  UnloadAndDelete(m_pSounds);
  UnloadAndDelete(m_pMusic);
  UnloadAndDelete(m_pMouseCursor);
}

// The services go first, while the world data they were made with and the external pack's file
// still exist; CWorld::Unload comes last.
HRESULT CManagedWorld::Unload() {
  ReleaseServices();
  // Input handles belong to an input module; this program has none, so none is ever open.
  m_inputHandle1 = 0;
  m_inputHandle2 = 0;
  // The external pack can hold the same FILE as the main pack. Closing it then would leave the
  // main pack with a closed handle, so only a separate file is closed.
  if (m_externalPack.file && m_externalPack.file != m_pWorldData->mainPack.file) std::fclose(m_externalPack.file);
  m_externalPack.file = nullptr;
  delete m_pExternalParameters;
  m_pExternalParameters = nullptr;
  return CWorld::Unload() < 0 ? RESULT_FAIL : RESULT_OK;
}

HRESULT CManagedWorld::Update() {
  WorldData* wd = m_pWorldData;
  // Must come before CWorld::Update so that the world steps with the scaled factor. It multiplies
  // in place: with a speed factor of 0.5, two calls on the same value would leave a quarter.
  wd->frameFactor *= double(m_speedFactor);
  CWorld::Update();
  if (m_pMouseCursor) m_pMouseCursor->Update();
  return RESULT_OK;
}

void CManagedWorld::Render() {
  if (m_pMouseCursor) m_pMouseCursor->Render();
}

// Divides the window position by the scale, holds it within the virtual screen, then turns it to
// match the view. The clamp has to precede the turn because its limits belong to the unturned
// axes.
void CManagedWorld::ToVirtualPosition(WorldMessage* message, float* x, float* y) {
  WorldData* wd = m_pWorldData;
  // Positions outside the client area (a drag held beyond its edge) are negative: they are read
  // signed and held at the edges of the virtual screen instead of wrapping round.
  float vx = std::floor(float(GET_X_LPARAM(message->lParam)) / wd->scaleX);
  float vy = std::floor(float(GET_Y_LPARAM(message->lParam)) / wd->scaleY);
  vx = ClampTo(vx, wd->virtualWidth);
  vy = ClampTo(vy, wd->virtualHeight);
  C3DView* view = m_p3DEngine ? m_p3DEngine->GetView() : nullptr;
  // Without a view the picture counts as upright. On an 800 x 600 virtual screen the point (100,
  // 50) becomes (700, 550) upside down, (50, 700) for the right quarter and (550, 100) for the
  // left one.
  switch (view ? view->GetOrientation() : kOrientationUpright) {
    case kOrientationUpsideDown:
      vx = float(wd->virtualWidth) - vx;
      vy = float(wd->virtualHeight) - vy;
      break;
    case kOrientationQuarterRight: {
      float turned = vy;
      vy = float(wd->virtualWidth) - vx;
      vx = turned;
      break;
    }
    case kOrientationQuarterLeft: {
      float turned = vx;
      vx = float(wd->virtualHeight) - vy;
      vy = turned;
      break;
    }
    default:
      break;
  }
  // The message now holds virtual units, so converting the same message twice would scale and turn
  // it twice.
  message->lParam = MAKELPARAM(WORD(vx), WORD(vy));
  *x = vx;
  *y = vy;
}

HRESULT CManagedWorld::OnActivate(WorldMessage* message) {
  WorldData* wd = m_pWorldData;
  // Destroying and creating a window brings activation messages of its own; during RecreateWindow
  // they must not switch the display mode as well.
  if (!wd->fullscreen || wd->windowRecreating) return RESULT_OK;
  HWND window = message->window;
  // Every activation state but WA_INACTIVE activates: a click activation (2) included.
  if (LOWORD(message->wParam) != WA_INACTIVE) {
    DEVMODEW mode;
    std::memset(&mode, 0, sizeof mode);
    mode.dmSize = sizeof mode;
    // Only the members named here are read by the mode change.
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
    mode.dmPelsWidth = wd->virtualWidth;
    mode.dmPelsHeight = wd->virtualHeight;
    mode.dmBitsPerPel = wd->colorDepth;
    ChangeDisplaySettingsW(&mode, CDS_FULLSCREEN);
    ShowWindow(window, SW_RESTORE);
    RECT r = AdjustWindowRect(wd->virtualWidth, wd->virtualHeight, wd->fullscreen, wd->resizable, nullptr);
    SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER);
    PostSetCursor(window);
    return RESULT_OK;
  }
  // The renderer gives up its mode before the desktop mode returns. If it cannot, the display and
  // the window are left as they are and the failure goes back through OnMessage.
  if (m_p3DEngine && IsDirect3DFamily(wd->selectedModules[MODULE_3D].descriptor) &&
      m_p3DEngine->ReleaseDisplayMode(1) < 0)
    return RESULT_FAIL;
  // A null mode with no flags brings back the desktop mode stored in the registry.
  ChangeDisplaySettingsW(nullptr, 0);
  ShowWindow(window, SW_MINIMIZE);
  PostSetCursor(window);
  return RESULT_OK;
}

void CManagedWorld::OnSetCursor(WorldMessage* message) {
  WorldData* wd = m_pWorldData;
  BYTE systemCursor = wd->fullscreen ? wd->systemCursorFullscreen : wd->systemCursorWindowed;
  if (systemCursor) {
    RECT r;
    // In full screen the visible system cursor is confined to the window; in a window, or when the
    // rectangle cannot be read, it roams freely.
    if (wd->fullscreen && GetWindowRect(message->window, &r)) {
      ClipCursor(&r);
    } else {
      ClipCursor(nullptr);
    }
    // Raised once to visible rather than once per message, so that hiding it later is one step.
    ShowCursorUntilPositive();
    return;
  }
  ClipCursor(nullptr);
  // The system cursor is hidden over the client area only, so it stays usable on the caption and
  // borders.
  if (LOWORD(message->lParam) == HTCLIENT) {
    HideCursorUntilNegative();
  } else {
    ShowCursorUntilPositive();
  }
}

void CManagedWorld::OnSizing(WorldMessage* message) {
  WorldData* wd = m_pWorldData;
  // The system passes a pointer to the rectangle it is about to apply; changing it here changes
  // the resulting window size.
  RECT* rect = reinterpret_cast<RECT*>(message->lParam);
  if (!rect || !wd->virtualWidth || !wd->virtualHeight) return;
  // A negative key state means the key is down: holding Ctrl or Shift allows a free shape.
  if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_SHIFT) < 0) return;
  float ratio = float(wd->virtualHeight) / float(wd->virtualWidth);
  WORD w = WORD(rect->right - rect->left);
  WORD h = WORD(rect->bottom - rect->top);
  switch (message->wParam) {
    case WMSZ_LEFT:
    case WMSZ_RIGHT:
    case WMSZ_BOTTOMLEFT:
    case WMSZ_BOTTOMRIGHT:
      // Width leads and the bottom edge follows. With a virtual screen of 800 x 600 the ratio is
      // 0.75, so a width of 1000 gives a height of 750.
      rect->bottom = rect->top + LONG(float(w) * ratio);
      break;
    case WMSZ_TOP:
    case WMSZ_BOTTOM:
      // Height leads here: 600 divided by 0.75 gives a width of 800.
      rect->right = rect->left + LONG(float(h) / ratio);
      break;
    case WMSZ_TOPLEFT:
    case WMSZ_TOPRIGHT:
      // A top corner is being dragged, so the top edge moves and the bottom one stays in place.
      rect->top = rect->bottom - LONG(float(w) * ratio);
      break;
    default:
      break;
  }
}

HRESULT CManagedWorld::OnMessage(WorldMessage* message) {
  if (!message) return RESULT_FAIL;
  WorldData* wd = m_pWorldData;
  float x = 0.0f, y = 0.0f;
  switch (message->message) {
    case WM_DESTROY:
      // The toggle destroys the old window on purpose; quitting then would end the program in the
      // middle of the switch.
      if (!wd->windowRecreating) PostQuitMessage(0);
      break;
    case WM_SIZE:
      Resize(LOWORD(message->lParam), HIWORD(message->lParam), false);
      break;
    case WM_ACTIVATE:
      return OnActivate(message);
    case WM_SETFOCUS:
      if (m_pBrightness) m_pBrightness->SetBrightness(0xFFFF);
      break;
    case WM_KILLFOCUS:
      if (m_pBrightness) m_pBrightness->RestoreDesktopRamp();
      break;
    case WM_CANCELMODE:
      if (wd->fullscreen) ShowWindow(message->window, SW_MINIMIZE);
      break;
    case WM_SETCURSOR:
      OnSetCursor(message);
      break;
    case WM_SYSKEYDOWN:
      if (message->wParam == VK_RETURN && (message->lParam & 1)) {
        // A failed toggle may leave no window or display mode to run in, so it ends the message
        // loop. The latch is set either way and cleared by the next system key release.
        if (!g_fullscreenToggleLatch &&
            RecreateWindow(m_windowClassName, m_applicationName, wd->fullscreen ? 0 : 1, nullptr) < 0)
          PostQuitMessage(0);
        g_fullscreenToggleLatch = 1;
      }
      break;
    case WM_SYSKEYUP:
      g_fullscreenToggleLatch = 0;
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      // Buttons have no bounds test, unlike moves: a release outside the client area arrives held
      // to the edge and still reaches OnPointerUp.
      ToVirtualPosition(message, &x, &y);
      CWorld::OnMessage(message);
      if (message->message == WM_LBUTTONDOWN) {
        OnPointerDown(x, y, 0);
      } else {
        OnPointerUp(x, y, 0);
      }
      break;
    case WM_MOUSEMOVE:
      ToVirtualPosition(message, &x, &y);
      // The tests are strict, so with an upright view a position held at an edge by the clamp is
      // dropped: -5 becomes 0 and fails.
      if (x > 0.0f && x < float(wd->virtualWidth) && y > 0.0f && y < float(wd->virtualHeight)) {
        CWorld::OnMessage(message);
        OnPointerMove(x, y, 0);
      }
      break;
    case WM_MOUSEWHEEL:
      CWorld::OnMessage(message);
      OnPointerWheel(GET_WHEEL_DELTA_WPARAM(message->wParam) > 0 ? kWheelStep : -kWheelStep);
      break;
    case WM_SIZING:
      OnSizing(message);
      break;
    default:
      CWorld::OnMessage(message);
      break;
  }
  return RESULT_OK;
}

// The defaults from here to SaveAll do nothing but differ in their answers: the notification and
// the hook succeed, while the view size and saving fail.
void CManagedWorld::SetScreenOrientation(DWORD) {}

void CManagedWorld::OnTilt(float, float, float) {}

HRESULT CManagedWorld::OnNotify(DWORD, DWORD) { return RESULT_OK; }

HRESULT CManagedWorld::OnHook(DWORD) { return RESULT_OK; }

HRESULT CManagedWorld::SetViewSize(WORD, WORD) { return RESULT_FAIL; }

HRESULT CManagedWorld::SaveAll() { return RESULT_FAIL; }

HRESULT CManagedWorld::RecreateWindow(const WCHAR* className, const WCHAR* applicationName, BYTE fullscreen,
                                      HMENU menu) {
  WorldData* wd = m_pWorldData;
  WindowRecord* record = m_pWindowRecord;
  if (!record || !m_p3DEngine) return RESULT_FAIL;
  wd->windowRecreating = 1;
  // Clears the flag on every return below, the failing ones included; a flag left set would make
  // OnActivate and WM_DESTROY be ignored from then on.
  struct ClearRecreating {
    WorldData* wd;
    ~ClearRecreating() { wd->windowRecreating = 0; }
  } clearOnExit{wd};

  BYTE modeChange = wd->fullscreen != fullscreen ? 1 : 0;
  // The renderer lets go while its window still exists; only then is the window destroyed.
  if (m_p3DEngine->ReleaseDisplayMode(modeChange) < 0) return RESULT_FAIL;
  DestroyWorldWindow(record);
  if (CreateWorldWindow(wd->virtualWidth, wd->virtualHeight, fullscreen, wd->resizable, className, applicationName,
                        record, menu) < 0) {
    // Nothing is left to run in.
    PostQuitMessage(0);
    return RESULT_FAIL;
  }
  if (m_p3DEngine->SetDisplayMode(record->window, wd->virtualWidth, wd->virtualHeight, fullscreen, wd->colorDepth,
                                  modeChange) < 0)
    return RESULT_FAIL;
  // CenterWindow goes by the full-screen flag in the world data, not by the argument. Nothing in
  // this method writes that flag itself, so it is read as it stands after SetDisplayMode.
  if (CenterWindow(record) < 0 || ShowWorldWindow(record) < 0) return RESULT_FAIL;
  PostSetCursor(record->window);
  return RESULT_OK;
}

HRESULT CManagedWorld::MakeWindowTitle(const WCHAR* classWord, const WCHAR* applicationName, WCHAR* output,
                                       size_t capacity) {
  if (!output || !capacity) return RESULT_FAIL;
  // A null part counts as empty, but the separator stays: no class word and "Game" give " - Game".
  FormatString(output, capacity, u"%s - %s", classWord ? classWord : u"", applicationName ? applicationName : u"");
  return RESULT_OK;
}

HRESULT CManagedWorld::SetIdentity(DWORD sourceKinds, const WCHAR* className, const WCHAR* applicationName,
                                   const WCHAR* dataPath, INT namePrefixLength) {
  WorldData* wd = m_pWorldData;
  m_sourceKinds = sourceKinds;
  StrCopy(m_windowClassName, kWorldNameLength, className ? className : u"");
  StrCopy(m_applicationName, kWorldNameLength, applicationName ? applicationName : u"");
  // Narrowed from the stored copy, not from the argument, so both forms come from the same cut
  // name.
  WideToNarrow(m_applicationName, m_narrowApplicationName, kWorldNameLength);
  StrCopy(wd->dataPath, kWorldPathLength, dataPath ? dataPath : u"");
  wd->namePrefixLength = namePrefixLength;
  return RESULT_OK;
}

void CManagedWorld::SetMenuTextSize(float width, float height, DWORD color) {
  m_menuTextSize[0] = width;
  m_menuTextSize[1] = height;
  m_menuTextColor = color;
}

void CManagedWorld::SetGameTextSize(float width, float height, DWORD color) {
  m_gameTextSize[0] = width;
  m_gameTextSize[1] = height;
  m_gameTextColor = color;
}

void CManagedWorld::SetOptionFlag1(BYTE value) { m_optionFlag1 = value; }

void CManagedWorld::SetOptionFlag2(BYTE value) { m_optionFlag2 = value; }

// The operations of the services and the raw data files are in CManagedWorldServices.cpp.

HRESULT CManagedWorld::OnInputHook(DWORD) { return RESULT_FAIL; }

DWORD CManagedWorld::UniqueIdentifier(char* output, DWORD capacity) {
  if (!output || !capacity) return 0;
  size_t n = std::strlen(m_narrowApplicationName);
  // Leaves room for the terminator: a name of 12 characters with a capacity of 8 is cut to 7, and
  // 7 is answered.
  if (n >= capacity) n = capacity - 1;
  std::memcpy(output, m_narrowApplicationName, n);
  output[n] = 0;
  return DWORD(n);
}

// The client area starts at (0, 0), so a framed style pushes left and top below zero. With borders
// of 8 and a caption of 31, a client area of 800 x 600 gives (-8, -31, 808, 608), a window 816
// wide.
RECT CManagedWorld::AdjustWindowRect(WORD width, WORD height, BYTE fullscreen, BYTE resizable, HMENU menu) {
  RECT r{0, 0, LONG(width), LONG(height)};
  ::AdjustWindowRect(&r, WorldWindowStyle(fullscreen, resizable), menu ? TRUE : FALSE);
  return r;
}

HRESULT CManagedWorld::CreateWorldWindow(WORD width, WORD height, BYTE fullscreen, BYTE resizable,
                                         const WCHAR* className, const WCHAR* applicationName, WindowRecord* record,
                                         HMENU menu) {
  WorldData* wd = m_pWorldData;
  if (!record) return RESULT_FAIL;
  // The platform has no per-process DPI awareness to ask for: window sizes are pixels already.
  RECT r = AdjustWindowRect(width, height, fullscreen, resizable, menu);
  WCHAR title[kWorldPathLength];
  title[0] = 0;
  MakeWindowTitle(className, applicationName, title, kWorldPathLength);
  record->window = CreateWindowExW(0, className, title, WorldWindowStyle(fullscreen, resizable), r.left, r.top,
                                   r.right - r.left, r.bottom - r.top, GetDesktopWindow(), menu, record->instance,
                                   nullptr);
  if (!record->window) {
    wd->lastResult = RESULT_NOT_CREATED;
    return RESULT_NOT_CREATED;
  }
  // Messages sent while CreateWindowExW runs arrive before this property exists. It holds a bare
  // pointer, so the world must stay alive until DestroyWorldWindow removes it.
  SetPropW(record->window, kWorldWindowProperty, static_cast<HANDLE>(this));
  m_pCreatedRecord = record;
  return RESULT_OK;
}

HRESULT CManagedWorld::ShowWindowBeforeLoadEnds() {
  WindowRecord* record = m_pCreatedRecord;
  if (!record || !record->window) return RESULT_FAIL;
  // The shown record is set by ShowWorldWindow alone, so equal records mean this window has been
  // shown already.
  if (m_pWindowRecord == record) return RESULT_OK;
  WCHAR title[kWorldPathLength];
  title[0] = 0;
  MakeWindowTitle(m_windowClassName, m_applicationName, title, kWorldPathLength);
  SetWindowTextW(record->window, title);
  if (CenterWindow(record) < 0) return RESULT_FAIL;
  return ShowWorldWindow(record);
}

HRESULT CManagedWorld::ShowWorldWindow(WindowRecord* record) {
  if (!record) return RESULT_FAIL;
  // Stored before the calls below, which send messages at once, so their handlers already find the
  // record.
  m_pWindowRecord = record;
  ShowWindow(record->window, SW_SHOW);
  UpdateWindow(record->window);
  SetFocus(record->window);
  return RESULT_OK;
}

HRESULT CManagedWorld::CenterWindow(WindowRecord* record) {
  if (!record) return RESULT_FAIL;
  if (m_pWorldData->fullscreen) return RESULT_OK;
  RECT r;
  if (!GetWindowRect(record->window, &r)) return RESULT_FAIL;
  int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  int width = r.right - r.left;
  int height = r.bottom - r.top;
  if (width > screenWidth || height > screenHeight) return RESULT_OK;
  // Shifts the window from its present place, counting on it standing near the origin where
  // CreateWorldWindow put it. A window 816 wide at -8 on a screen 1920 wide moves to -8 + 552 =
  // 544.
  SetWindowPos(record->window, HWND_NOTOPMOST, r.left + (screenWidth - width) / 2, r.top + (screenHeight - height) / 2,
               width, height, SWP_SHOWWINDOW);
  return RESULT_OK;
}

HRESULT CManagedWorld::DestroyWorldWindow(WindowRecord* record) {
  if (!record) return RESULT_FAIL;
  // Removed first, so that messages sent during the destruction no longer find the world through
  // the property.
  RemovePropW(record->window, kWorldWindowProperty);
  DestroyWindow(record->window);
  // The record itself is kept for the next CreateWorldWindow; the null handle makes
  // ShowWindowBeforeLoadEnds refuse it until then.
  record->window = nullptr;
  return RESULT_OK;
}
