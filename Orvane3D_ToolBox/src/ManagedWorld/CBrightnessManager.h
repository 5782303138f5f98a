// The display's brightness: sets the screen's gamma ramp from one brightness value and keeps the
// desktop's ramp, to give it back when the game loses the focus or ends.
#pragma once

#include "CBaseObject.h"
#include "win32/Win32Types.h"

struct WorldData;

constexpr int kGammaRampEntries = 256;
constexpr WORD kBrightnessKeep = 0xFFFF;
constexpr WORD kBrightnessDefault = 127;

class CBrightnessManager : public CBaseObject {
 public:
  explicit CBrightnessManager(WorldData* worldData);
  ~CBrightnessManager() override;

  // Saves the desktop ramp; 0.
  virtual HRESULT Load();
  // Gives the desktop ramp back; 0.
  virtual HRESULT Unload();

  // 0xFFFF keeps the current brightness; 256 and more become 255. The ramp is
  // min(0xFFFF, i x (brightness + 128)) on every channel. Non-zero when the display took it;
  // 0x80000001 when it did not, or off the Windows platform row.
  HRESULT SetBrightness(WORD value);
  // 0 when the screen's ramp was read and kept, else 0x80000001.
  HRESULT SaveDesktopRamp();
  // Loads the kept ramp back; 0x80000001 when none was kept or the display refused it.
  HRESULT RestoreDesktopRamp();

  WORD GetBrightness() const { return m_brightness; }
  bool IsDesktopRampSaved() const { return m_saved != 0; }
  // The ramp for a brightness of 0 to 255: red, green and blue, 256 entries each.
  static void BuildRamp(WORD brightness, WORD* ramp);

 protected:
  // The screen's gamma ramp (3 x 256 entries); TRUE when the display gave or took it.
  virtual BOOL ReadDisplayRamp(WORD* ramp);
  virtual BOOL WriteDisplayRamp(const WORD* ramp);

 private:
  // The ramp operations act only on the Windows row of the platform table.
  bool OnRampPlatform() const;

  WorldData* m_pWorldData;
  WORD m_brightness = kBrightnessDefault;
  BYTE m_saved = 0;
  WORD m_desktopRamp[3 * kGammaRampEntries] = {};
};
