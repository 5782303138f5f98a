// Test hooks of the sound layer: devices without an output thread that the test pumps itself,
// lost buffers, and refusals of the calls the audio engine depends on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "DSound.h"

// The mixer's output: interleaved 16-bit stereo at this rate.
#define DSOUND_MIX_RATE 44100

enum DSoundOutputKind {
  DSOUND_OUTPUT_MANUAL = 0,  // no output: DSoundTestMix advances the mixer
  DSOUND_OUTPUT_SDL = 1,     // an SDL audio device pulls the mix
  DSOUND_OUTPUT_NULL = 2,    // no audio device could be opened: a silent clock pulls the mix
};

// Devices created after DSoundUseManualPump(true) have no output until it is set back to false.
void DSoundUseManualPump(bool manual);
DSoundOutputKind DSoundGetOutputKind(IDirectSound8* device);

// Mixes the next frames of a manual device into out (2 x frames samples). DSERR_INVALIDCALL for a
// device with an output of its own.
HRESULT DSoundTestMix(IDirectSound8* device, int16_t* out, size_t frames);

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

// Makes the next count calls of one kind fail; DSoundTestClearFaults forgets every pending fault.
void DSoundTestFailNext(DSoundTestFault fault, UINT count);
void DSoundTestClearFaults();
