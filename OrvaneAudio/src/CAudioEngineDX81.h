// The DirectSound 8 audio engine: opens the device on the game window, sets the primary format
// to 44,100 Hz 16-bit stereo, keeps the listener and makes CAudioObjectDX81 sounds. Its device
// record is published in the world data's audio module slot for the sound objects.
#pragma once

#include "AudioDeviceRecord.h"
#include "CAudioEngine.h"

class CAudioEngineDX81 : public CAudioEngine {
 public:
  explicit CAudioEngineDX81(WorldData* worldData);
  // Takes the record out of the world data when it is still the one published there.
  ~CAudioEngineDX81() override;

  // The registry's create function: a new engine for this world data, or null.
  static CBaseObject* CreateModuleInstance(WorldData* worldData);

  // 0, or 0x80000001 without a device, cooperative level, primary format or listener.
  HRESULT Load(HWND__* window) override;
  // Unloads every object, then releases the listener and the device.
  HRESULT Unload() override;
  CAudioObject* CreateAudioObject(DWORD flags, DWORD loop) override;
  HRESULT DeleteAudioObject(CAudioObject* object) override;

  AudioDeviceRecord* GetDeviceRecord() { return &m_device; }

 private:
  HRESULT SetPrimaryFormat();
  HRESULT OpenListener();

  AudioDeviceRecord m_device;
};
