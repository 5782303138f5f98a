// The one seam between the sound layer and its test doubles (tests/doubles/dsound): devices
// without an output thread that the test pumps itself, lost buffers, and a fault source that may
// refuse the calls the audio engine depends on. No fault source is installed in the program.
#pragma once

#include <cstddef>
#include <cstdint>

#include "DSound.h"

enum DSoundOutputKind {
  DSOUND_OUTPUT_MANUAL = 0,  // no output: DSoundTestMix advances the mixer
  DSOUND_OUTPUT_SDL = 1,     // an SDL audio device pulls the mix
  DSOUND_OUTPUT_NULL = 2,    // no audio device could be opened: a silent clock pulls the mix
};

// Devices created after DSoundUseManualPump(true) have no output until it is set back to false.
void DSoundUseManualPump(bool manual);
DSoundOutputKind DSoundGetOutputKind(IDirectSound8* device);

// While true, every voice is mixed frame by frame through the plain loop that the mixer's faster
// runs must match sample for sample.
void DSoundUseExactMixer(bool exact);

// Mixes the next frames of a manual device into out (2 x frames samples). DSERR_INVALIDCALL for a
// device with an output of its own.
HRESULT DSoundTestMix(IDirectSound8* device, int16_t* out, size_t frames);

// As DSoundTestMix, but answers the voices' sum as the mixer holds it, before the master volume,
// pan and the conversion to 16 bits (2 x frames floats).
HRESULT DSoundTestMixVoices(IDirectSound8* device, float* sum, size_t frames);

// Loses every secondary buffer of the device (stopped, contents silenced, status BUFFERLOST);
// the next failingRestores calls of Restore answer DSERR_BUFFERLOST before one succeeds.
HRESULT DSoundTestLoseBuffers(IDirectSound8* device, UINT failingRestores);

enum DSoundTestFault {
  DSOUND_FAULT_CREATE = 0,            // DirectSoundCreate8 answers DSERR_NODRIVER
  DSOUND_FAULT_COOPERATIVE_LEVEL = 1, // SetCooperativeLevel answers DSERR_GENERIC
  DSOUND_FAULT_CREATE_BUFFER = 2,     // CreateSoundBuffer answers DSERR_GENERIC
  DSOUND_FAULT_SET_FORMAT = 3,        // the primary buffer's SetFormat answers DSERR_GENERIC
  DSOUND_FAULT_QUERY_3D = 4,          // QueryInterface for the 3D buffer or listener answers DSERR_NOINTERFACE
  DSOUND_FAULT_COUNT = 5
};

// Asked before each call of those kinds; true makes that call fail. Null (the program's) lets
// every call through.
typedef bool (*DSoundFaultSource)(DSoundTestFault fault);
void DSoundInstallFaultSource(DSoundFaultSource source);
