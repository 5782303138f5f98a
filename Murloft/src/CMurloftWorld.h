// The game's world: the only world the program makes. It configures the managed world for the game
// (identity, source kinds, options), loads and unloads the game on top of it, and answers the
// pointer operations. Its game parts are added as they are built.
#pragma once

#include "CManagedWorld.h"
#include "win32/Win32Types.h"

class CMurloftWorld : public CManagedWorld {
 public:
  CMurloftWorld();
  ~CMurloftWorld() override;

  // CManagedWorld::Load, then the game (LoadWorld). 0 or 0x80000001.
  HRESULT Load(HWND__* window, WORD width, WORD height, BYTE colorDepth, BYTE fullscreen, BYTE resizable,
               BYTE verticalSync, DWORD screenOrientation, const WCHAR* dataPath, WORD realWidth,
               WORD realHeight) override;
  // The game (UnloadWorld), then CManagedWorld::Unload. 0 or 0x80000001.
  HRESULT Unload() override;

  HRESULT SetLaunchOptions(DWORD mask) override;
  // Configures the world, then reads the options file; 0x80000001 when there is none (always, so
  // far: the options file comes with the profiles).
  HRESULT LoadOptions(const WCHAR* applicationName, const WCHAR* dataPath, DWORD option1, DWORD option2) override;
  // Needs the strings and brightness managers; without them nothing is written: 0x80000001.
  HRESULT SaveOptions() override;
  HRESULT SetViewSize(WORD width, WORD height) override;
  HRESULT SaveAll() override;
  // Without a strings manager the title is the default text, or the application name when that
  // is null.
  HRESULT MakeWindowTitle(const WCHAR* ignored, const WCHAR* defaultText, WCHAR* output, size_t capacity) override;

  // Not consumed (0x80000001) until the game answers them; OnTwoPointerMove answers 0.
  HRESULT OnPointerDown(float x, float y, DWORD id) override;
  HRESULT OnPointerMove(float x, float y, DWORD id) override;
  HRESULT OnPointerCancel() override;
  HRESULT OnPointerUp(float x, float y, DWORD id) override;
  HRESULT OnTwoPointerMove(float x1, float y1, float x2, float y2) override;
  HRESULT OnPointerWheel(float delta) override;

  // The game's parts, made after the managed world has loaded and released before it unloads.
  virtual HRESULT LoadWorld(DWORD ignored);
  virtual HRESULT UnloadWorld();
  // The identity of the game (window class "Murloft", source kinds 0x42422) with the data path
  // ("Data_full_Win32\" when null), and the two option flags.
  virtual void Configure(const WCHAR* applicationName, const WCHAR* dataPath, BYTE option1, BYTE option2);

  const WCHAR* GetDataPath() const { return m_dataPath; }

  // ---- Values the interface components read; the game's load sets them ----
  // The game text size pair (width, height; MAIN_FONT GAME_FONT_SIZE_WIDTH and _HEIGHT, 30 x 30
  // until the game's load reads them).
  virtual const float* GetGameTextSize() const { return m_gameTextSize; }
  // The colour of the game's texts (ARGB), white until the game's load reads it.
  virtual DWORD GetTextColor() const { return m_textColor; }

 protected:
  WCHAR m_dataPath[kWorldPathLength] = {};
  float m_gameTextSize[2] = {30.0f, 30.0f};
  DWORD m_textColor = 0xFFFFFFFF;
};
