/*
 * Implements the DirectSound device object and the free functions that create and exercise it. A
 * new buffer passes through CheckDescription, gets allocated or file-backed samples, and joins
 * m_buffers through AddBuffer; mixing then sums the listed secondary buffers into m_mix and
 * applies the master volume and pan. A cooperative level must be set before any buffer can be
 * created. m_mutex guards that level, the buffer list and the mix scratch. Mixing is driven by an
 * output opened in Create or, when there is none, by the test functions at the end.
 */
#include "DSoundDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "DSoundBuffer.h"
#include "DSoundFileSamples.h"
#include "DSoundOutput.h"
#include "DSoundSettings.h"
#include "DSoundSpatial.h"
#include "win32/Win32File.h"

namespace {

// CheckDescription refuses a description with any flag outside this set instead of ignoring the
// flag.
constexpr DWORD kKnownFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_STATIC | DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRL3D |
                              DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_STICKYFOCUS |
                              DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2;

// The output format a device starts with until the primary buffer is given another.
WAVEFORMATEX DefaultPrimaryFormat() {
  WAVEFORMATEX f = {};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = 2;
  f.nSamplesPerSec = 22050;
  f.wBitsPerSample = 8;
  f.nBlockAlign = 2;
  f.nAvgBytesPerSec = 44100;
  return f;
}

bool Known3DAlgorithm(const GUID& g) {
  return g == DS3DALG_DEFAULT || g == DS3DALG_NO_VIRTUALIZATION || g == DS3DALG_HRTF_FULL || g == DS3DALG_HRTF_LIGHT;
}

}  // namespace

// Turns hundredths of a decibel into an amplitude factor; 20 dB is a factor of ten, hence the
// 2000. 0 gives 1.0, -600 about 0.5 and -2000 gives 0.1.
float DSoundGain(LONG hundredths) { return std::pow(10.0f, float(hundredths) / 2000.0f); }

HRESULT DSoundCheckFormat(const WAVEFORMATEX& f) {
  if (f.wFormatTag != WAVE_FORMAT_PCM) return DSERR_BADFORMAT;
  if (f.nChannels < 1 || f.nChannels > 2) return DSERR_BADFORMAT;
  if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) return DSERR_BADFORMAT;
  // The frame size must agree with the other fields: 16-bit stereo needs 2 * 16 / 8 = 4 bytes.
  if (f.nBlockAlign != f.nChannels * f.wBitsPerSample / 8) return DSERR_INVALIDPARAM;
  if (f.nSamplesPerSec < DSBFREQUENCY_MIN || f.nSamplesPerSec > DSBFREQUENCY_MAX) return DSERR_INVALIDPARAM;
  return DS_OK;
}

DSoundDevice::DSoundDevice()
    : m_primaryFormat(DefaultPrimaryFormat()),
      m_listenerCurrent(DSoundDefaultListener()),
      m_listenerPending(DSoundDefaultListener()) {}

DSoundDevice::~DSoundDevice() {
  // The output thread must be gone before the buffers it mixes.
  m_output.reset();
  std::vector<DSoundBuffer*> buffers;
  // The list is swapped out first, so a Forget during the releases edits the emptied member and
  // not the vector being walked. The mutex is not held here because Forget takes it.
  buffers.swap(m_buffers);
  for (DSoundBuffer* b : buffers) {
    // Drops every remaining reference, including those callers still hold, so no buffer outlives
    // its device.
    while (b->Release() > 0) {
    }
  }
}

HRESULT DSoundDevice::Create(DSoundDevice** device) {
  *device = nullptr;
  DSoundDevice* d = new (std::nothrow) DSoundDevice;
  if (!d) return DSERR_OUTOFMEMORY;
  // Two floats for each of 8192 frames, so mixes up to that length need no allocation; a longer
  // one still works but grows the vector.
  d->m_mix.reserve(2 * 8192);
  // In manual mode m_output stays null, which is what OutputKind reports as DSOUND_OUTPUT_MANUAL.
  if (!DSoundManualPumpWanted()) {
    d->m_output = DSoundOutput::Open(d);
    if (!d->m_output) {
      delete d;
      return DSERR_OUTOFMEMORY;
    }
  }
  *device = d;
  return DS_OK;
}

HRESULT DSoundDevice::QueryInterface(REFIID iid, void** object) {
  if (!object) return DSERR_INVALIDPARAM;
  *object = nullptr;
  if (iid == IID_IUnknown || iid == IID_IDirectSound || iid == IID_IDirectSound8) {
    AddRef();
    *object = static_cast<IDirectSound8*>(this);
    return DS_OK;
  }
  return DSERR_NOINTERFACE;
}

ULONG DSoundDevice::AddRef() { return ++m_refs; }

ULONG DSoundDevice::Release() {
  // The count is kept in a local because the member is gone once the object deletes itself.
  ULONG left = --m_refs;
  if (left == 0) delete this;
  return left;
}

HRESULT DSoundDevice::SetCooperativeLevel(HWND window, DWORD level) {
  if (DSoundTakeFault(DSOUND_FAULT_COOPERATIVE_LEVEL)) return DSERR_GENERIC;
  if (!window || level < DSSCL_NORMAL || level > DSSCL_EXCLUSIVE) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(m_mutex);
  m_level = level;
  return DS_OK;
}

// Shared checks of both creation paths. Clears *buffer before anything else can fail, and fills
// *format for secondary buffers only; a primary one returns success with *format untouched.
HRESULT DSoundDevice::CheckDescription(LPCDSBUFFERDESC d, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer,
                                       WAVEFORMATEX* format) {
  if (!buffer) return DSERR_INVALIDPARAM;
  *buffer = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  if (!d || (d->dwSize != DSBUFFERDESC_SIZE32 && d->dwSize != sizeof(DSBUFFERDESC))) return DSERR_INVALIDPARAM;
  if (d->dwFlags & ~kKnownFlags) return DSERR_INVALIDPARAM;
  {
    // Held just for this read, since AddBuffer locks the same non-recursive mutex later in the
    // call.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_level == 0) return DSERR_PRIOLEVELNEEDED;
  }
  if (DSoundTakeFault(DSOUND_FAULT_CREATE_BUFFER)) return DSERR_GENERIC;
  if (d->dwFlags & DSBCAPS_PRIMARYBUFFER) {
    if (d->dwBufferBytes != 0 || d->lpwfxFormat || (d->dwFlags & DSBCAPS_CTRLFREQUENCY)) return DSERR_INVALIDPARAM;
    return DS_OK;
  }
  if (!d->lpwfxFormat) return DSERR_INVALIDPARAM;
  // The extensible form of PCM is the plain PCM it describes.
  *format = *d->lpwfxFormat;
  // Tests the caller's structure and not the copy, because the copy holds only the base fields and
  // none of the extension behind them.
  if (WaveFormatIsPcm(d->lpwfxFormat)) format->wFormatTag = WAVE_FORMAT_PCM;
  format->cbSize = 0;
  HRESULT r = DSoundCheckFormat(*format);
  if (r < 0) return r;
  if (d->dwBufferBytes < DSBSIZE_MIN || d->dwBufferBytes > DSBSIZE_MAX || d->dwBufferBytes < format->nBlockAlign) {
    return DSERR_INVALIDPARAM;
  }
  if (d->dwFlags & DSBCAPS_CTRL3D) {
    // Positional buffers are mono and take their balance from their position.
    if (format->nChannels != 1 || (d->dwFlags & DSBCAPS_CTRLPAN) || !Known3DAlgorithm(d->guid3DAlgorithm)) {
      return DSERR_INVALIDPARAM;
    }
  } else if (d->guid3DAlgorithm != DS3DALG_DEFAULT) {
    return DSERR_INVALIDPARAM;
  }
  return DS_OK;
}

// A null made is a failed allocation, reported here for all callers. The list takes no reference
// of its own: the buffer's initial count of one belongs to the caller, so Forget must remove the
// pointer before the buffer dies.
HRESULT DSoundDevice::AddBuffer(DSoundBuffer* made, LPDIRECTSOUNDBUFFER* buffer) {
  if (!made) return DSERR_OUTOFMEMORY;
  std::lock_guard<std::mutex> lock(m_mutex);
  m_buffers.push_back(made);
  *buffer = made;
  return DS_OK;
}

HRESULT DSoundDevice::CreateSoundBuffer(LPCDSBUFFERDESC d, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer) {
  WAVEFORMATEX format = {};
  HRESULT r = CheckDescription(d, buffer, outer, &format);
  if (r < 0) return r;
  if (d->dwFlags & DSBCAPS_PRIMARYBUFFER) {
    return AddBuffer(new (std::nothrow) DSoundBuffer(this, d->dwFlags, nullptr, 0, std::unique_ptr<uint8_t[]>()), buffer);
  }
  std::unique_ptr<uint8_t[]> samples(new (std::nothrow) uint8_t[d->dwBufferBytes]);
  if (!samples) return DSERR_OUTOFMEMORY;
  // The array comes uninitialised from new, and for 8-bit samples zero would not be silence.
  DSoundBuffer::Silence(format, samples.get(), d->dwBufferBytes);
  return AddBuffer(new (std::nothrow) DSoundBuffer(this, d->dwFlags, &format, d->dwBufferBytes, std::move(samples)),
                   buffer);
}

HRESULT DSoundDevice::CreateFileBuffer(LPCDSBUFFERDESC d, const WCHAR* path, DWORD dataOffset,
                                       LPDIRECTSOUNDBUFFER* buffer) {
  WAVEFORMATEX format = {};
  HRESULT r = CheckDescription(d, buffer, nullptr, &format);
  if (r < 0) return r;
  if ((d->dwFlags & DSBCAPS_PRIMARYBUFFER) || !path) return DSERR_INVALIDPARAM;
  std::unique_ptr<DSoundFileSamples> samples =
      DSoundFileSamples::Map(ResolveHostPath(path).c_str(), dataOffset, d->dwBufferBytes);
  if (!samples) return DSERR_UNSUPPORTED;
  return AddBuffer(new (std::nothrow) DSoundBuffer(this, d->dwFlags, &format, d->dwBufferBytes, std::move(samples)),
                   buffer);
}

// Waits for a mix in progress, so once this returns no later mix can reach the buffer. The caller
// must not hold m_mutex.
void DSoundDevice::Forget(DSoundBuffer* buffer) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_buffers.erase(std::remove(m_buffers.begin(), m_buffers.end(), buffer), m_buffers.end());
}

// Call with m_mutex held, as nothing is locked here. Listener and buffers change together, so no
// mix hears only half of the deferred settings.
void DSoundDevice::CommitDeferred() {
  m_listenerCurrent = m_listenerPending;
  for (DSoundBuffer* b : m_buffers) {
    if (b->Has3D()) b->ThreeD().Commit();
  }
}

// Uses up one failure armed by LoseBuffers: after LoseBuffers(2), two calls answer true and later
// ones false.
bool DSoundDevice::TakeRestoreFailure() {
  if (m_restoreFailures == 0) return false;
  --m_restoreFailures;
  return true;
}

void DSoundDevice::LoseBuffers(UINT failingRestores) {
  std::lock_guard<std::mutex> lock(m_mutex);
  for (DSoundBuffer* b : m_buffers) {
    if (!b->IsPrimary()) b->Lose();
  }
  m_restoreFailures = failingRestores;
}

DSoundOutputKind DSoundDevice::OutputKind() const { return m_output ? m_output->Kind() : DSOUND_OUTPUT_MANUAL; }

// Call with m_mutex held. The scratch is zeroed first because MixInto adds to it, so a device
// without playing buffers yields silence.
void DSoundDevice::SumVoices(size_t frames) {
  m_mix.assign(2 * frames, 0.0f);
  for (DSoundBuffer* b : m_buffers) {
    if (!b->IsPrimary()) b->MixInto(m_mix.data(), frames, m_listenerCurrent);
  }
}

// Gives the plain sum, before master gain and clipping; sum must hold 2 * frames floats.
void DSoundDevice::MixVoices(float* sum, size_t frames) {
  std::lock_guard<std::mutex> lock(m_mutex);
  SumVoices(frames);
  std::copy(m_mix.begin(), m_mix.end(), sum);
}

void DSoundDevice::Mix(int16_t* out, size_t frames) {
  std::lock_guard<std::mutex> lock(m_mutex);
  SumVoices(frames);
  const float master = DSoundGain(m_masterVolume);
  // Pan only turns down the opposite side. With volume -2000 and pan 2000, master is 0.1, left
  // becomes 0.1 * 0.1 = 0.01 and right stays 0.1.
  const float left = master * (m_masterPan > 0 ? DSoundGain(-m_masterPan) : 1.0f);
  const float right = master * (m_masterPan < 0 ? DSoundGain(m_masterPan) : 1.0f);
  // Adding and taking away 1.5 x 2^23 rounds a float within the 16-bit range to an integer
  // as lrint does, in the current rounding mode. The bounds apply one after the other (a NaN
  // passes both, as it passed the nested comparisons), two frames at a time.
  typedef float Float4 __attribute__((vector_size(16)));
  typedef int Int4 __attribute__((vector_size(16)));
  typedef int16_t Short4 __attribute__((vector_size(8)));
  const float kRound = 12582912.0f;
  const Float4 gain = {left, right, left, right};
  const float* mix = m_mix.data();
  auto convert = [&](Float4 v) {
    v *= gain;
    // Clipping must come before the narrowing to 16 bits, which would wrap: 40000 would turn into
    // -25536 instead of 32767.
    v = v > 32767.0f ? Float4{} + 32767.0f : v;
    v = v < -32768.0f ? Float4{} - 32768.0f : v;
    // Near kRound neighbouring floats are 1 apart, so the sum drops the fraction: 100.6 becomes
    // 12583013, then 101. Compiler options that let float sums be reordered would cancel the two
    // steps and lose the rounding.
    return __builtin_convertvector(__builtin_convertvector((v + kRound) - kRound, Int4), Short4);
  };
  size_t i = 0;
  // Written as i + 2 because frames - 2 would wrap for 0 or 1. Five frames go as pairs at 0 and 2,
  // leaving frame 4 to the tail below.
  for (; i + 2 <= frames; i += 2) {
    Float4 v;
    // Copied with memcpy since neither array is promised to have the vector's alignment.
    std::memcpy(&v, mix + 2 * i, sizeof v);
    const Short4 pair = convert(v);
    std::memcpy(out + 2 * i, &pair, sizeof pair);
  }
  if (i < frames) {
    // The last frame of an odd count, alone in its pair.
    Float4 v = {mix[2 * i], mix[2 * i + 1], 0.0f, 0.0f};
    const Short4 pair = convert(v);
    // Stores two samples only; the padding half of the pair would land past the end of out.
    std::memcpy(out + 2 * i, &pair, 2 * sizeof(int16_t));
  }
}

HRESULT DirectSoundCreate8(LPCGUID device, LPDIRECTSOUND8* directSound, LPUNKNOWN outer) {
  if (!directSound) return DSERR_INVALIDPARAM;
  *directSound = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  // Only the default device exists, named by null or GUID_NULL.
  if (device && *device != GUID_NULL) return DSERR_NODRIVER;
  if (DSoundTakeFault(DSOUND_FAULT_CREATE)) return DSERR_NODRIVER;
  DSoundDevice* made = nullptr;
  HRESULT r = DSoundDevice::Create(&made);
  if (r < 0) return r;
  *directSound = made;
  return DS_OK;
}

DSoundOutputKind DSoundGetOutputKind(IDirectSound8* device) {
  if (!device) return DSOUND_OUTPUT_MANUAL;
  return static_cast<DSoundDevice*>(device)->OutputKind();
}

HRESULT DSoundTestMix(IDirectSound8* device, int16_t* out, size_t frames) {
  if (!device || (!out && frames > 0)) return DSERR_INVALIDPARAM;
  DSoundDevice* d = static_cast<DSoundDevice*>(device);
  // Refused while a real output runs, because each mix advances the play positions and would take
  // frames away from it.
  if (d->OutputKind() != DSOUND_OUTPUT_MANUAL) return DSERR_INVALIDCALL;
  d->Mix(out, frames);
  return DS_OK;
}

HRESULT DSoundTestMixVoices(IDirectSound8* device, float* sum, size_t frames) {
  if (!device || (!sum && frames > 0)) return DSERR_INVALIDPARAM;
  DSoundDevice* d = static_cast<DSoundDevice*>(device);
  if (d->OutputKind() != DSOUND_OUTPUT_MANUAL) return DSERR_INVALIDCALL;
  d->MixVoices(sum, frames);
  return DS_OK;
}

HRESULT DSoundCreateFileBuffer(LPDIRECTSOUND8 device, LPCDSBUFFERDESC description, const WCHAR* path,
                               DWORD dataOffset, LPDIRECTSOUNDBUFFER* buffer) {
  if (!device) return DSERR_INVALIDPARAM;
  return static_cast<DSoundDevice*>(device)->CreateFileBuffer(description, path, dataOffset, buffer);
}

HRESULT DSoundTestLoseBuffers(IDirectSound8* device, UINT failingRestores) {
  if (!device) return DSERR_INVALIDPARAM;
  // Allowed with any output kind, unlike the mixing tests: it consumes no frames and LoseBuffers
  // takes the lock.
  static_cast<DSoundDevice*>(device)->LoseBuffers(failingRestores);
  return DS_OK;
}
