// The sound device that the DirectSound audio engine opens and publishes in the world data's
// audio module slot, where every sound object finds it.
#pragma once

#include "dsound/DSound.h"

struct WorldData;

struct AudioDeviceRecord {
  IDirectSound8* device;  // null until the engine's Load
  DWORD applyMode;        // every SetAllParameters of the listener and the 3D buffers passes it
  IDirectSound3DListener* listener;
  DS3DLISTENER listenerParameters;
};

// The record published in the world data, or null when no engine published one.
AudioDeviceRecord* GetAudioDeviceRecord(WorldData* worldData);

// A PCM format of whole bytes per sample, no extra bytes.
WAVEFORMATEX MakePcmFormat(WORD channels, DWORD rate, WORD bits);
