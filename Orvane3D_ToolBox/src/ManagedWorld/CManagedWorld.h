// The world of the engine toolbox: a CWorld that also owns the services a game needs (font,
// screenshot cross-fade, brightness, strings, sounds, music, mouse cursor, an external pack and
// external parameters), manages the main window (creation, centring, showing, destruction and the
// Alt+Enter full-screen toggle) and turns window messages into virtual-screen pointer operations.
// The game's world derives from it and fills the abstract operations.
#pragma once

#include <cstdio>

#include "CWorld.h"
#include "PackHandle.h"
#include "SourceKinds.h"
#include "win32/Win32Types.h"

class CBrightnessManager;
class CMouseCursor;
class CMusicManager;
class C3DTexture;
class COrvaneFont;
class COrvaneFontEx;
class CParameters;
class CScreenshot;
class CSoundsManager;
class CStream;
class CStringsManager;

// What the process entry keeps of its window for the whole run. The window handle is null until
// CreateWorldWindow fills it and again after DestroyWorldWindow.
struct WindowRecord {
  HINSTANCE instance;
  HINSTANCE previousInstance;
  const WCHAR* commandLine;
  int showCommand;
  HWND window;
};

// How the game tells the process entry of its events: 16 and 17 around a long load inside a frame,
// 21 after a language change. The window argument may be null.
typedef HRESULT (*WorldEventCallback)(DWORD event, HWND window);

// The callback a world starts with: it acts on nothing and answers 0x80000001.
HRESULT DefaultWorldEvent(DWORD event, HWND window);

// Window styles of the world's window.
constexpr DWORD kFullscreenWindowStyle = 0x96080000;  // popup, visible, clipping, system menu
constexpr DWORD kResizableWindowStyle = 0x06CF0000;   // overlapped window with clipping
constexpr DWORD kFixedWindowStyle = 0x06CA0000;       // caption, system menu, minimise box, clipping
DWORD WorldWindowStyle(BYTE fullscreen, BYTE resizable);

// The window property that carries the world.
constexpr const WCHAR* kWorldWindowProperty = u"pWorld";

constexpr int kWorldNameLength = 32;

// OpenRawStream's mode that searches only the external pack when one is open.
constexpr DWORD kRawStreamExternalOnly = 2;

// The external parameter files of the packs: the external settings, and the more-games and
// partners pages' files named with the platform's display name ("Win32").
constexpr const WCHAR* kExternalParametersName = u"Murloft.External.ini";
constexpr const WCHAR* kMoreGamesParametersFormat = u"Murloft.MoreGames.%s.ini";
constexpr const WCHAR* kPartnersParametersFormat = u"Murloft.Partners.%s.ini";

class CManagedWorld : public CWorld {
 public:
  CManagedWorld();
  // Deletes what is left of the external parameters; the owner calls Unload first.
  ~CManagedWorld() override;

  // With both layout sizes given (not 0xFFFF), the window size is the real one and the layout
  // size the virtual one: the scale factors become their ratio. Then CWorld::Load and the speed
  // factor (game settings CAMERA SPEED_FACTOR). 0 or 0x80000001.
  HRESULT Load(HWND__* window, WORD width, WORD height, BYTE colorDepth, BYTE fullscreen, BYTE resizable,
               BYTE verticalSync, DWORD screenOrientation, const WCHAR* dataPath, WORD layoutWidth,
               WORD layoutHeight) override;
  // Releases the services, the input handles, the external pack and parameters, then the world.
  HRESULT Unload() override;
  // Window messages: the display and focus changes, the cursor, the full-screen toggle, the
  // aspect-keeping resize and the pointer in virtual-screen coordinates. 0 unless the renderer
  // cannot give up its display mode when the full-screen window loses activation.
  HRESULT OnMessage(WorldMessage* message) override;
  // Scales the frame factor by the speed factor, then updates the world and the mouse cursor; 0.
  HRESULT Update() override;
  // Draws the mouse cursor when there is one.
  void Render() override;

  virtual HRESULT SetLaunchOptions(DWORD mask) = 0;
  virtual HRESULT LoadOptions(const WCHAR* applicationName, const WCHAR* dataPath, DWORD value1, DWORD value2) = 0;
  virtual HRESULT SaveOptions() = 0;
  virtual void SetScreenOrientation(DWORD orientation);
  virtual void OnTilt(float x, float y, float z);
  virtual HRESULT OnNotify(DWORD event, DWORD argument);
  // A slot the game may fill; answers 0.
  virtual HRESULT OnHook(DWORD argument);
  virtual HRESULT SetViewSize(WORD width, WORD height);
  virtual HRESULT SaveAll();
  // The full-screen toggle: the renderer gives up its display mode, the window is made again with
  // the wanted mode and the renderer takes the mode on the new window. 0 or 0x80000001; the
  // recreating flag of the world data is clear afterwards in every case, and WM_QUIT is posted
  // when the old window is gone and no new one could be made.
  virtual HRESULT RecreateWindow(const WCHAR* className, const WCHAR* applicationName, BYTE fullscreen,
                                 HMENU menu);
  // "<class word> - <application name>" into output (capacity characters, terminator included); 0.
  virtual HRESULT MakeWindowTitle(const WCHAR* classWord, const WCHAR* applicationName, WCHAR* output,
                                  size_t capacity);
  // Keeps the source kinds, the window class name and the application name (also narrowed), and
  // gives the world data the data path and the name prefix length; 0.
  virtual HRESULT SetIdentity(DWORD sourceKinds, const WCHAR* className, const WCHAR* applicationName,
                              const WCHAR* dataPath, INT namePrefixLength);
  virtual void SetOptionFlag1(BYTE value);
  virtual void SetOptionFlag2(BYTE value);

  // Builds the main font of the type MAIN_FONT LOAD_FONT_TYPE (the multi-page one when forced).
  // 0 or 0x80000001; 0x80000002 (also the last result) when it could not be allocated.
  virtual HRESULT LoadFont(BYTE forceMultiPage);
  // Multi-page font only: loads the page textures the language needs and releases the others.
  virtual HRESULT LoadFontTextures(INT language);
  // Each replaces its service (unloaded and deleted) by a new one made with the world data and
  // loaded: 0, 0x80000001 when the service fails (it then stays, for Unload), or 0x80000002 (also
  // the last result) when it could not be allocated. The sounds and music managers are made only
  // with an audio module (0 and none without).
  virtual HRESULT LoadScreenshot();
  virtual HRESULT LoadBrightnessManager();
  virtual HRESULT LoadStringsManager();
  virtual HRESULT LoadSoundsManager();
  virtual HRESULT LoadMusicManager();
  virtual HRESULT LoadMouseCursor(DWORD flags);
  // Input handles need an input module; this program has none: 0x80000001.
  virtual HRESULT OpenInputHandle1();
  virtual HRESULT OpenInputHandle2();
  // A slot the game may fill; answers 0x80000001.
  virtual HRESULT OnInputHook(DWORD argument);
  // Keeps the path and directory offset of the external pack and takes file, or opens the path
  // when file is null (a missing file leaves no external pack); the one open before is closed. 0.
  virtual HRESULT SetExternalPacker(const WCHAR* path, DWORD directoryOffset, FILE* file);
  // Each replaces the external parameters. From a pack entry (raw-data source kind 2 only): the
  // external pack's when it is open, else the main pack's; 0 or 0x80000001 when there is none.
  virtual HRESULT LoadExternalParam_FromPacker(const WCHAR* entryName);
  // From a block stored in the program (raw-data source kind 1 only): 0 or 0x80000001.
  virtual HRESULT LoadExternalParam_FromStatic(const WCHAR* name);
  // From a plain file: 0 even when it is missing (every key then gives its default).
  virtual HRESULT LoadExternalParam_FromFile(const WCHAR* path);
  // Copies the narrow application name into output (cut to capacity) and answers its length.
  virtual DWORD UniqueIdentifier(char* output, DWORD capacity);

  // Pointer operations, in virtual-screen units; id 0 is the mouse.
  virtual HRESULT OnPointerDown(float x, float y, DWORD id) = 0;
  virtual HRESULT OnPointerMove(float x, float y, DWORD id) = 0;
  virtual HRESULT OnPointerCancel() = 0;
  virtual HRESULT OnPointerUp(float x, float y, DWORD id) = 0;
  virtual HRESULT OnTwoPointerMove(float x1, float y1, float x2, float y2) = 0;
  virtual HRESULT OnPointerWheel(float delta) = 0;

  // The window rectangle for a client area of width x height at (0, 0) in the world's style.
  RECT AdjustWindowRect(WORD width, WORD height, BYTE fullscreen, BYTE resizable, HMENU menu);
  // Makes the window (titled by MakeWindowTitle) into record->window and attaches the world to it
  // as the property "pWorld". 0, or 0x80000007 (also the last result) when no window was made.
  HRESULT CreateWorldWindow(WORD width, WORD height, BYTE fullscreen, BYTE resizable, const WCHAR* className,
                            const WCHAR* applicationName, WindowRecord* record, HMENU menu);
  // Keeps the record, shows the window and gives it the focus; 0.
  HRESULT ShowWorldWindow(WindowRecord* record);
  // In a window, centres it on the screen unless it is larger than the screen; 0, or 0x80000001
  // when the window is unknown.
  HRESULT CenterWindow(WindowRecord* record);
  // Detaches the world and destroys the window (one already gone is no error); 0.
  HRESULT DestroyWorldWindow(WindowRecord* record);

  // An open read stream over a raw data file found by the raw-data source kind (a block of the
  // program, the external pack then the main pack, or a plain file named by the path), or null.
  // With kRawStreamExternalOnly and an open external pack the main pack is not searched. The
  // caller closes and deletes the stream.
  CStream* OpenRawStream(const WCHAR* name, DWORD mode);
  // OpenRawStream, then the raw file header: a stream standing after it, or null. A missing file
  // and another version leave their texts in the world's error text; another application id
  // leaves none.
  CStream* OpenRawChecked(const WCHAR* name, WORD version, const char* applicationId, DWORD mode);
  // A reader of a keyed parameter file of the packs (descrambled with the build's key): from the
  // external pack when it is open and holds the entry, else from the main pack when that holds
  // it; null when neither does. The caller deletes it.
  CParameters* ReadPackParameters(const WCHAR* entryName);

  DWORD GetSourceKinds() const { return m_sourceKinds; }
  // One field of the source kinds word (kSourceField...).
  DWORD GetSourceKind(int field) const { return SourceKindOf(m_sourceKinds, field); }
  INT GetFontType() const { return m_fontType; }
  COrvaneFont* GetFont() const { return m_pFont; }
  CScreenshot* GetScreenshot() const { return m_pScreenshot; }
  CBrightnessManager* GetBrightnessManager() const { return m_pBrightness; }
  CStringsManager* GetStringsManager() const { return m_pStrings; }
  CSoundsManager* GetSoundsManager() const { return m_pSounds; }
  CMusicManager* GetMusicManager() const { return m_pMusic; }
  CMouseCursor* GetMouseCursor() const { return m_pMouseCursor; }
  // The external pack; its file is null when there is none.
  PackHandle* GetExternalPack() { return &m_externalPack; }
  CParameters* GetExternalParameters() const { return m_pExternalParameters; }

  void SetWorldEventCallback(WorldEventCallback callback) { m_worldEvent = callback ? callback : DefaultWorldEvent; }
  WorldEventCallback GetWorldEventCallback() const { return m_worldEvent; }
  void SetForceMultiPageFont(BYTE value) { m_forceMultiPageFont = value; }
  BYTE GetForceMultiPageFont() const { return m_forceMultiPageFont; }
  void SetPlatformIndex(INT index) { m_platformIndex = index; }
  INT GetPlatformIndex() const { return m_platformIndex; }
  float GetSpeedFactor() const { return m_speedFactor; }
  BYTE GetOptionFlag1() const { return m_optionFlag1; }
  // The second one-byte option of the configure step (0 from the program's start).
  BYTE GetOptionFlag2() const { return m_optionFlag2; }
  // The record of the shown window; null until ShowWorldWindow.
  WindowRecord* GetWindowRecord() const { return m_pWindowRecord; }
  // Centres, titles and shows the window that CreateWorldWindow made before the load ends, as the
  // entry point shows it after the load, so that a first picture is seen while the rest loads.
  // 0 (nothing done when it is shown already), or 0x80000001 without a window made here.
  HRESULT ShowWindowBeforeLoadEnds();
  const WCHAR* GetApplicationName() const { return m_applicationName; }
  // The sizes the game gives its texts: the border taken off the screen width for a popup's text,
  // and the menu and game text sizes (width, height) with their colours.
  WORD GetPopupTextBorder() const { return m_popupTextBorder; }
  void SetPopupTextBorder(WORD border) { m_popupTextBorder = border; }
  const float* GetMenuTextSize() const { return m_menuTextSize; }
  const float* GetGameTextSize() const { return m_gameTextSize; }
  DWORD GetMenuTextColor() const { return m_menuTextColor; }
  DWORD GetGameTextColor() const { return m_gameTextColor; }
  void SetMenuTextSize(float width, float height, DWORD color);
  void SetGameTextSize(float width, float height, DWORD color);

 protected:
  BYTE m_forceMultiPageFont = 1;
  DWORD m_sourceKinds = 0x40400;
  INT m_platformIndex = 15;
  float m_speedFactor = 1.0f;
  BYTE m_optionFlag1 = 0;
  BYTE m_optionFlag2 = 0;
  INT m_fontType = 3;
  COrvaneFont* m_pFont = nullptr;
  CScreenshot* m_pScreenshot = nullptr;
  CBrightnessManager* m_pBrightness = nullptr;
  CStringsManager* m_pStrings = nullptr;
  CSoundsManager* m_pSounds = nullptr;
  CMusicManager* m_pMusic = nullptr;
  CMouseCursor* m_pMouseCursor = nullptr;
  PackHandle m_externalPack{};
  CParameters* m_pExternalParameters = nullptr;
  DWORD m_inputHandle1 = 0;
  DWORD m_inputHandle2 = 0;
  WCHAR m_windowClassName[kWorldNameLength] = {};
  char m_narrowApplicationName[kWorldNameLength] = {};
  WCHAR m_applicationName[kWorldNameLength] = {};
  WorldEventCallback m_worldEvent = DefaultWorldEvent;
  WindowRecord* m_pWindowRecord = nullptr;
  // The record of the window CreateWorldWindow made last.
  WindowRecord* m_pCreatedRecord = nullptr;
  WORD m_popupTextBorder = 100;
  float m_menuTextSize[2] = {30.0f, 30.0f};
  float m_gameTextSize[2] = {30.0f, 30.0f};
  DWORD m_menuTextColor = 0xFFFFFFFF;
  DWORD m_gameTextColor = 0xFFFFFFFF;

 private:
  // The pointer of a mouse message in virtual-screen units, written back into its second
  // parameter so that the world's input state is virtual too.
  void ToVirtualPosition(WorldMessage* message, float* x, float* y);
  HRESULT OnActivate(WorldMessage* message);
  void OnSetCursor(WorldMessage* message);
  void OnSizing(WorldMessage* message);
  void ReleaseServices();
  // The multi-page font's file and its page textures.
  HRESULT LoadMultiPageFont(COrvaneFontEx* font);
  // One page texture by the textures' source kind: the external pack first while it is open or
  // once a page came from it (*fromExternal), then the main pack; or the texture auto-loader.
  HRESULT LoadPageTexture(C3DTexture* texture, UINT page, bool* fromExternal);
};
