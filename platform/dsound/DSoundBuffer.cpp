#include "DSoundBuffer.h"

#include <cstring>
#include <new>

#include "DSoundDevice.h"
#include "DSoundSettings.h"
#include "DSoundSpatial.h"

namespace {

constexpr uint64_t kOne = uint64_t(1) << 32;
// How far ahead of the play cursor the write cursor runs while playing: 10 ms of the buffer.
constexpr DWORD kWriteLeadPerSecond = 100;

using Guard = std::lock_guard<std::mutex>;

// Frame i of a format as two channels of 16-bit scale: 8-bit samples centred on 128 and scaled,
// mono given to both sides.
template <int Bits, int Channels>
inline void ReadFrame(const uint8_t* samples, size_t i, float& left, float& right) {
  const uint8_t* p = samples + i * size_t(Channels * Bits / 8);
  if constexpr (Bits == 8) {
    left = float(int(p[0]) - 128) * 256.0f;
    right = Channels == 2 ? float(int(p[1]) - 128) * 256.0f : left;
  } else {
    left = float(int16_t(uint16_t(p[0] | (p[1] << 8))));
    right = Channels == 2 ? float(int16_t(uint16_t(p[2] | (p[3] << 8)))) : left;
  }
}

}  // namespace

DSoundBuffer::DSoundBuffer(DSoundDevice* device, DWORD flags, const WAVEFORMATEX* format, DWORD bytes,
                           std::unique_ptr<uint8_t[]> samples)
    : m_device(device), m_flags(flags), m_bytes(bytes), m_samples(std::move(samples)), m_3d(this, device),
      m_listener(this, device) {
  if (format) {
    m_format = *format;
    m_format.cbSize = 0;
    m_format.nAvgBytesPerSec = m_format.nSamplesPerSec * m_format.nBlockAlign;
    m_frames = bytes / m_format.nBlockAlign;
  }
}

DSoundBuffer::DSoundBuffer(DSoundDevice* device, DWORD flags, const WAVEFORMATEX* format, DWORD bytes,
                           std::unique_ptr<DSoundFileSamples> samples)
    : DSoundBuffer(device, flags, format, bytes, std::unique_ptr<uint8_t[]>()) {
  m_file = std::move(samples);
}

DSoundBuffer::~DSoundBuffer() = default;

void DSoundBuffer::Silence(const WAVEFORMATEX& format, uint8_t* samples, size_t bytes) {
  memset(samples, format.wBitsPerSample == 8 ? 0x80 : 0, bytes);
}

HRESULT DSoundBuffer::QueryInterface(REFIID iid, void** object) {
  if (!object) return DSERR_INVALIDPARAM;
  *object = nullptr;
  if (iid == IID_IUnknown || iid == IID_IDirectSoundBuffer || iid == IID_IDirectSoundBuffer8) {
    *object = static_cast<IDirectSoundBuffer8*>(this);
  } else if (iid == IID_IDirectSound3DBuffer && Has3D()) {
    if (DSoundTakeFault(DSOUND_FAULT_QUERY_3D)) return DSERR_NOINTERFACE;
    *object = static_cast<IDirectSound3DBuffer*>(&m_3d);
  } else if (iid == IID_IDirectSound3DListener && IsPrimary() && (m_flags & DSBCAPS_CTRL3D)) {
    if (DSoundTakeFault(DSOUND_FAULT_QUERY_3D)) return DSERR_NOINTERFACE;
    *object = static_cast<IDirectSound3DListener*>(&m_listener);
  } else {
    return DSERR_NOINTERFACE;
  }
  AddRef();
  return DS_OK;
}

ULONG DSoundBuffer::AddRef() { return ++m_refs; }

ULONG DSoundBuffer::Release() {
  ULONG left = --m_refs;
  if (left == 0) {
    m_device->Forget(this);
    delete this;
  }
  return left;
}

DWORD DSoundBuffer::CurrentFrequency() const {
  return m_frequency == DSBFREQUENCY_ORIGINAL ? m_format.nSamplesPerSec : m_frequency;
}

DWORD DSoundBuffer::PlayBytes() const {
  uint64_t frame = m_position >> 32;
  if (frame > m_frames) frame = m_frames;
  return DWORD(frame) * m_format.nBlockAlign;
}

HRESULT DSoundBuffer::GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor) {
  Guard lock(m_device->Mutex());
  if (IsPrimary()) {
    if (playCursor) *playCursor = 0;
    if (writeCursor) *writeCursor = 0;
    return DS_OK;
  }
  if (m_lost) return DSERR_BUFFERLOST;
  DWORD play = PlayBytes();
  DWORD write = play;
  if (m_playing) {
    DWORD lead = (CurrentFrequency() + kWriteLeadPerSecond - 1) / kWriteLeadPerSecond * m_format.nBlockAlign;
    write = DWORD((uint64_t(play) + lead) % (uint64_t(m_frames) * m_format.nBlockAlign));
  }
  if (playCursor) *playCursor = play;
  if (writeCursor) *writeCursor = write;
  return DS_OK;
}

HRESULT DSoundBuffer::GetFormat(LPWAVEFORMATEX format, DWORD sizeAllocated, LPDWORD sizeWritten) {
  Guard lock(m_device->Mutex());
  const WAVEFORMATEX& f = IsPrimary() ? m_device->PrimaryFormat() : m_format;
  if (!format) {
    if (!sizeWritten) return DSERR_INVALIDPARAM;
    *sizeWritten = sizeof(WAVEFORMATEX);
    return DS_OK;
  }
  if (sizeAllocated < sizeof(WAVEFORMATEX)) return DSERR_INVALIDPARAM;
  format->wFormatTag = f.wFormatTag;
  format->nChannels = f.nChannels;
  format->nSamplesPerSec = f.nSamplesPerSec;
  format->nAvgBytesPerSec = f.nAvgBytesPerSec;
  format->nBlockAlign = f.nBlockAlign;
  format->wBitsPerSample = f.wBitsPerSample;
  format->cbSize = 0;
  if (sizeWritten) *sizeWritten = sizeof(WAVEFORMATEX);
  return DS_OK;
}

HRESULT DSoundBuffer::SetFormat(LPCWAVEFORMATEX format) {
  if (!IsPrimary()) return DSERR_INVALIDCALL;
  if (!format) return DSERR_INVALIDPARAM;
  Guard lock(m_device->Mutex());
  if (m_device->CooperativeLevel() < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
  if (DSoundTakeFault(DSOUND_FAULT_SET_FORMAT)) return DSERR_GENERIC;
  WAVEFORMATEX f = *format;
  f.cbSize = 0;
  HRESULT r = DSoundCheckFormat(f);
  if (r < 0) return r;
  if (f.nAvgBytesPerSec != f.nSamplesPerSec * f.nBlockAlign) return DSERR_INVALIDPARAM;
  // The mixer always renders 16-bit stereo at 44,100 Hz; the primary format is kept and reported.
  m_device->PrimaryFormat() = f;
  return DS_OK;
}

HRESULT DSoundBuffer::GetVolume(LPLONG volume) {
  if (!volume) return DSERR_INVALIDPARAM;
  if (!(m_flags & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  Guard lock(m_device->Mutex());
  *volume = IsPrimary() ? m_device->MasterVolume() : m_volume;
  return DS_OK;
}

HRESULT DSoundBuffer::SetVolume(LONG volume) {
  if (!(m_flags & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  Guard lock(m_device->Mutex());
  (IsPrimary() ? m_device->MasterVolume() : m_volume) = volume;
  return DS_OK;
}

HRESULT DSoundBuffer::GetPan(LPLONG pan) {
  if (!pan) return DSERR_INVALIDPARAM;
  if (!(m_flags & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  Guard lock(m_device->Mutex());
  *pan = IsPrimary() ? m_device->MasterPan() : m_pan;
  return DS_OK;
}

HRESULT DSoundBuffer::SetPan(LONG pan) {
  if (!(m_flags & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
  Guard lock(m_device->Mutex());
  (IsPrimary() ? m_device->MasterPan() : m_pan) = pan;
  return DS_OK;
}

HRESULT DSoundBuffer::GetFrequency(LPDWORD frequency) {
  if (!frequency) return DSERR_INVALIDPARAM;
  if (IsPrimary() || !(m_flags & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
  Guard lock(m_device->Mutex());
  *frequency = CurrentFrequency();
  return DS_OK;
}

HRESULT DSoundBuffer::SetFrequency(DWORD frequency) {
  if (IsPrimary() || !(m_flags & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
  if (frequency != DSBFREQUENCY_ORIGINAL && (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX)) {
    return DSERR_INVALIDPARAM;
  }
  Guard lock(m_device->Mutex());
  m_frequency = frequency;
  return DS_OK;
}

HRESULT DSoundBuffer::GetStatus(LPDWORD status) {
  if (!status) return DSERR_INVALIDPARAM;
  Guard lock(m_device->Mutex());
  DWORD s = 0;
  if (IsPrimary()) {
    s = DSBSTATUS_PLAYING | DSBSTATUS_LOOPING;
  } else {
    if (m_playing) s |= DSBSTATUS_PLAYING | (m_looping ? DSBSTATUS_LOOPING : 0);
    if (m_lost) s |= DSBSTATUS_BUFFERLOST;
  }
  *status = s;
  return DS_OK;
}

HRESULT DSoundBuffer::Play(DWORD reserved, DWORD priority, DWORD flags) {
  if (reserved != 0 || priority != 0) return DSERR_INVALIDPARAM;
  // The primary buffer always plays; it may only be asked to play looped.
  if (IsPrimary()) return (flags & DSBPLAY_LOOPING) ? DS_OK : DSERR_INVALIDPARAM;
  Guard lock(m_device->Mutex());
  if (m_lost) return DSERR_BUFFERLOST;
  // A buffer that played to its end starts again from the beginning.
  if ((m_position >> 32) >= m_frames) m_position = 0;
  m_playing = true;
  m_looping = (flags & DSBPLAY_LOOPING) != 0;
  return DS_OK;
}

HRESULT DSoundBuffer::Stop() {
  if (IsPrimary()) return DS_OK;
  Guard lock(m_device->Mutex());
  m_playing = false;
  return DS_OK;
}

HRESULT DSoundBuffer::SetCurrentPosition(DWORD position) {
  if (IsPrimary()) return DSERR_INVALIDCALL;
  if (position >= m_bytes) return DSERR_INVALIDPARAM;
  Guard lock(m_device->Mutex());
  if (m_lost) return DSERR_BUFFERLOST;
  m_position = uint64_t(position / m_format.nBlockAlign) << 32;
  return DS_OK;
}

HRESULT DSoundBuffer::Lock(DWORD offset, DWORD bytes, LPVOID* part1, LPDWORD bytes1, LPVOID* part2,
                           LPDWORD bytes2, DWORD flags) {
  if (!part1 || !bytes1) return DSERR_INVALIDPARAM;
  *part1 = nullptr;
  *bytes1 = 0;
  if (part2) *part2 = nullptr;
  if (bytes2) *bytes2 = 0;
  // Writing the output directly is not offered.
  if (IsPrimary()) return DSERR_PRIOLEVELNEEDED;
  Guard lock(m_device->Mutex());
  if (m_lost) return DSERR_BUFFERLOST;
  if (m_staging || m_file) return DSERR_INVALIDCALL;
  if (flags & DSBLOCK_ENTIREBUFFER) bytes = m_bytes;
  if (flags & DSBLOCK_FROMWRITECURSOR) {
    DWORD play = PlayBytes();
    DWORD lead = m_playing
                     ? (CurrentFrequency() + kWriteLeadPerSecond - 1) / kWriteLeadPerSecond * m_format.nBlockAlign
                     : 0;
    offset = DWORD((uint64_t(play) + lead) % (uint64_t(m_frames) * m_format.nBlockAlign));
  }
  if (bytes == 0 || bytes > m_bytes || offset >= m_bytes) return DSERR_INVALIDPARAM;
  DWORD first = bytes;
  DWORD second = 0;
  if (uint64_t(offset) + bytes > m_bytes) {
    first = m_bytes - offset;
    // Without a place for the second part, only the first is locked.
    second = (part2 && bytes2) ? bytes - first : 0;
  }
  std::unique_ptr<uint8_t[]> staging(new (std::nothrow) uint8_t[size_t(first) + second]);
  if (!staging) return DSERR_OUTOFMEMORY;
  memcpy(staging.get(), m_samples.get() + offset, first);
  if (second) memcpy(staging.get() + first, m_samples.get(), second);
  m_staging = std::move(staging);
  m_lockOffset = offset;
  m_lockBytes1 = first;
  m_lockBytes2 = second;
  *part1 = m_staging.get();
  *bytes1 = first;
  if (second) {
    *part2 = m_staging.get() + first;
    *bytes2 = second;
  }
  return DS_OK;
}

HRESULT DSoundBuffer::Unlock(LPVOID part1, DWORD bytes1, LPVOID part2, DWORD bytes2) {
  if (IsPrimary()) return DSERR_INVALIDCALL;
  Guard lock(m_device->Mutex());
  if (!m_staging) return DSERR_INVALIDCALL;
  uint8_t* expected2 = m_lockBytes2 ? m_staging.get() + m_lockBytes1 : nullptr;
  if (part1 != m_staging.get() || bytes1 > m_lockBytes1 || (part2 && part2 != expected2) ||
      (!part2 && bytes2 != 0) || bytes2 > m_lockBytes2) {
    return DSERR_INVALIDPARAM;
  }
  memcpy(m_samples.get() + m_lockOffset, m_staging.get(), bytes1);
  if (part2 && bytes2) memcpy(m_samples.get(), expected2, bytes2);
  m_staging.reset();
  m_lockBytes1 = 0;
  m_lockBytes2 = 0;
  return DS_OK;
}

HRESULT DSoundBuffer::Restore() {
  Guard lock(m_device->Mutex());
  if (!m_lost) return DS_OK;
  if (m_device->TakeRestoreFailure()) return DSERR_BUFFERLOST;
  m_lost = false;
  return DS_OK;
}

void DSoundBuffer::Lose() {
  m_lost = true;
  m_playing = false;
  // A file's samples stay where they are.
  if (!m_file) Silence(m_format, m_samples.get(), m_bytes);
}

void DSoundBuffer::Frame(uint32_t index, float& left, float& right) const {
  const bool stereo = m_format.nChannels == 2;
  if (m_format.wBitsPerSample == 8) {
    stereo ? ReadFrame<8, 2>(Samples(), index, left, right) : ReadFrame<8, 1>(Samples(), index, left, right);
  } else {
    stereo ? ReadFrame<16, 2>(Samples(), index, left, right) : ReadFrame<16, 1>(Samples(), index, left, right);
  }
}

void DSoundBuffer::MixInto(float* mix, size_t frames, const DS3DLISTENER& listener) {
  if (!m_playing || m_lost || m_frames == 0) return;
  if (m_file) m_file->KeepAround(size_t(m_position >> 32) * m_format.nBlockAlign);

  if (!m_gainsKnown || m_gainsVolume != m_volume || m_gainsPan != m_pan) {
    const float gain = DSoundGain(m_volume);
    m_gainLeft = gain * (m_pan > 0 ? DSoundGain(-m_pan) : 1.0f);
    m_gainRight = gain * (m_pan < 0 ? DSoundGain(m_pan) : 1.0f);
    m_gainsVolume = m_volume;
    m_gainsPan = m_pan;
    m_gainsKnown = true;
  }
  float left = m_gainLeft;
  float right = m_gainRight;
  double rate = CurrentFrequency();
  if (Has3D()) {
    DSoundSpatial s = DSoundSpatialize(m_3d.Current(), listener);
    left *= s.left;
    right *= s.right;
    rate *= s.pitch;
  }
  if (rate < DSBFREQUENCY_MIN) rate = DSBFREQUENCY_MIN;
  const uint64_t step = uint64_t(rate * double(kOne) / DSOUND_MIX_RATE + 0.5);
  const uint64_t end = uint64_t(m_frames) << 32;

  const bool exact = DSoundExactMixerWanted();
  for (size_t n = 0; n < frames;) {
    if (!exact) {
      n += MixRun(mix + 2 * n, frames - n, left, right, step);
      if (n == frames) break;
    }
    if (!MixFrame(mix + 2 * n, left, right, step, end)) return;
    ++n;
  }
}

bool DSoundBuffer::MixFrame(float* mix, float left, float right, uint64_t step, uint64_t end) {
  const uint32_t index = uint32_t(m_position >> 32);
  const uint32_t fraction = uint32_t(m_position);
  float l, r;
  Frame(index, l, r);
  if (fraction != 0) {
    // Linear interpolation towards the next frame; at the end of a one-shot the last holds.
    uint32_t next = index + 1;
    if (next >= m_frames) next = m_looping ? 0 : index;
    float l1, r1;
    Frame(next, l1, r1);
    const float t = float(fraction) * (1.0f / 4294967296.0f);
    l += (l1 - l) * t;
    r += (r1 - r) * t;
  }
  mix[0] += l * left;
  mix[1] += r * right;
  m_position += step;
  return KeepWithin(end);
}

bool DSoundBuffer::KeepWithin(uint64_t end) {
  if (m_position < end) return true;
  if (m_looping) {
    m_position %= end;
    return true;
  }
  // A one-shot stops with its play cursor at its end.
  m_playing = false;
  m_position = end;
  return false;
}

namespace {

// Four floats: two frames' two output channels side by side, as the mix holds them.
typedef float Float4 __attribute__((vector_size(16)));
typedef int Int4 __attribute__((vector_size(16)));

// Source frames converted for a run: stereo floats of 16-bit scale, as ReadFrame gives them.
constexpr size_t kStagedFrames = 1024;

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "16-bit samples are read as native words");

// The same conversions as ReadFrame, in loops the compiler can widen: one float a channel, a
// mono frame once (its two channels are the same).
template <int Bits, int Channels>
void StageFrames(const uint8_t* __restrict samples, size_t first, size_t count, float* __restrict staged) {
  if constexpr (Bits == 16) {
    const uint8_t* p = samples + 2 * Channels * first;
    for (size_t i = 0; i < count * Channels; ++i) {
      int16_t v;
      std::memcpy(&v, p + 2 * i, 2);
      staged[i] = float(v);
    }
  } else {
    const uint8_t* p = samples + Channels * first;
    for (size_t i = 0; i < count * Channels; ++i) staged[i] = float(int(p[i]) - 128) * 256.0f;
  }
}

// The four fractions of the frames a round starts with, kept as 32-bit lanes: each round adds
// four steps, whose low 32 bits are all a fraction needs.
typedef uint32_t Unsigned4 __attribute__((vector_size(16)));

inline Unsigned4 FractionsFrom(uint64_t position, uint64_t step) {
  return Unsigned4{uint32_t(position), uint32_t(position + step), uint32_t(position + 2 * step),
                   uint32_t(position + 3 * step)};
}

inline Float4 FractionsAsFloats(Unsigned4 fractions) {
  return __builtin_convertvector(fractions, Float4) * (1.0f / 4294967296.0f);
}

// The plain loop's arithmetic over staged frames, two output frames at a time in four lanes:
// each lane does the plain loop's operations in its order, so the sums are the same to the bit.
// Interpolating with a fraction of 0 leaves a frame exactly as it is (staged samples are finite
// and never -0), so no lane needs a branch for it. position counts from the first staged frame.
void MixStaged(const float* __restrict staged, float* __restrict mix, size_t count, uint64_t position, uint64_t step,
               float left, float right) {
  const Float4 gain = {left, right, left, right};
  size_t n = 0;
  if (step == kOne / 2 && uint32_t(position) < 0x80000000u) {
    // Half the mix rate: two output frames per source frame, at the fraction and half a frame on.
    const float ta = float(uint32_t(position)) * (1.0f / 4294967296.0f);
    const float tb = float(uint32_t(position) + 0x80000000u) * (1.0f / 4294967296.0f);
    const Float4 t = {ta, ta, tb, tb};
    const float* f = staged + 2 * (position >> 32);
    for (; n + 2 <= count; n += 2) {
      Float4 pair, sum;
      std::memcpy(&pair, f + n, sizeof pair);
      const Float4 from = __builtin_shufflevector(pair, pair, 0, 1, 0, 1);
      const Float4 to = __builtin_shufflevector(pair, pair, 2, 3, 2, 3);
      std::memcpy(&sum, mix + 2 * n, sizeof sum);
      sum += (from + (to - from) * t) * gain;
      std::memcpy(mix + 2 * n, &sum, sizeof sum);
    }
    position += uint64_t(n) << 31;
  }
  // Four frames a round: their fractions convert together (as each alone would, rounded once).
  Unsigned4 fractions = FractionsFrom(position, step);
  const Unsigned4 advance = Unsigned4{} + uint32_t(4 * step);
  for (; n + 4 <= count; n += 4, fractions += advance) {
    const uint64_t p1 = position + step, p2 = p1 + step, p3 = p2 + step;
    const Float4 t = FractionsAsFloats(fractions);
    Float4 a, b, c, d, sum01, sum23;
    std::memcpy(&a, staged + 2 * (position >> 32), sizeof a);
    std::memcpy(&b, staged + 2 * (p1 >> 32), sizeof b);
    std::memcpy(&c, staged + 2 * (p2 >> 32), sizeof c);
    std::memcpy(&d, staged + 2 * (p3 >> 32), sizeof d);
    const Float4 t01 = __builtin_shufflevector(t, t, 0, 0, 1, 1);
    const Float4 t23 = __builtin_shufflevector(t, t, 2, 2, 3, 3);
    const Float4 from01 = __builtin_shufflevector(a, b, 0, 1, 4, 5), to01 = __builtin_shufflevector(a, b, 2, 3, 6, 7);
    const Float4 from23 = __builtin_shufflevector(c, d, 0, 1, 4, 5), to23 = __builtin_shufflevector(c, d, 2, 3, 6, 7);
    std::memcpy(&sum01, mix + 2 * n, sizeof sum01);
    std::memcpy(&sum23, mix + 2 * n + 4, sizeof sum23);
    sum01 += (from01 + (to01 - from01) * t01) * gain;
    sum23 += (from23 + (to23 - from23) * t23) * gain;
    std::memcpy(mix + 2 * n, &sum01, sizeof sum01);
    std::memcpy(mix + 2 * n + 4, &sum23, sizeof sum23);
    position = p3 + step;
  }
  for (; n + 2 <= count; n += 2) {
    const uint64_t second = position + step;
    Float4 a, b;
    std::memcpy(&a, staged + 2 * (position >> 32), sizeof a);
    std::memcpy(&b, staged + 2 * (second >> 32), sizeof b);
    const float ta = float(uint32_t(position)) * (1.0f / 4294967296.0f);
    const float tb = float(uint32_t(second)) * (1.0f / 4294967296.0f);
    const Float4 t = {ta, ta, tb, tb};
    const Float4 from = __builtin_shufflevector(a, b, 0, 1, 4, 5);
    const Float4 to = __builtin_shufflevector(a, b, 2, 3, 6, 7);
    Float4 sum;
    std::memcpy(&sum, mix + 2 * n, sizeof sum);
    sum += (from + (to - from) * t) * gain;
    std::memcpy(mix + 2 * n, &sum, sizeof sum);
    position = second + step;
  }
  if (n < count) {
    const float* f = staged + 2 * (position >> 32);
    const float t = float(uint32_t(position)) * (1.0f / 4294967296.0f);
    mix[2 * n] += (f[0] + (f[2] - f[0]) * t) * left;
    mix[2 * n + 1] += (f[1] + (f[3] - f[1]) * t) * right;
  }
}

// Adds four mono frames to the four stereo frames at mix, each channel at its gain.
inline void AddMonoFrames(float* __restrict mix, Float4 frames, Float4 gain) {
  Float4 sum01, sum23;
  std::memcpy(&sum01, mix, sizeof sum01);
  std::memcpy(&sum23, mix + 4, sizeof sum23);
  sum01 += __builtin_shufflevector(frames, frames, 0, 0, 1, 1) * gain;
  sum23 += __builtin_shufflevector(frames, frames, 2, 2, 3, 3) * gain;
  std::memcpy(mix, &sum01, sizeof sum01);
  std::memcpy(mix + 4, &sum23, sizeof sum23);
}

// The same for mono frames staged once: each lane interpolates one output frame as the plain
// loop does each of its two (equal) channels, and the result is given to both channels.
void MixStagedMono(const float* __restrict staged, float* __restrict mix, size_t count, uint64_t position,
                   uint64_t step, float left, float right) {
  const Float4 gain = {left, right, left, right};
  size_t n = 0;
  if (step == kOne / 2 && uint32_t(position) < 0x80000000u) {
    // Half the mix rate: each source frame gives two output frames, at the fraction and half a
    // frame on; three source frames are read for four output frames.
    const float ta = float(uint32_t(position)) * (1.0f / 4294967296.0f);
    const float tb = float(uint32_t(position) + 0x80000000u) * (1.0f / 4294967296.0f);
    const Float4 t = {ta, tb, ta, tb};
    const float* f = staged + (position >> 32);
    for (; n + 4 <= count; n += 4) {
      // The fourth lane is read but not used: it lies inside the staging, which mono frames
      // fill to half at most.
      Float4 three;
      std::memcpy(&three, f + n / 2, sizeof three);
      const Float4 from = __builtin_shufflevector(three, three, 0, 0, 1, 1);
      const Float4 to = __builtin_shufflevector(three, three, 1, 1, 2, 2);
      AddMonoFrames(mix + 2 * n, from + (to - from) * t, gain);
    }
    position += uint64_t(n) << 31;
  }
  Unsigned4 fractions = FractionsFrom(position, step);
  const Unsigned4 advance = Unsigned4{} + uint32_t(4 * step);
  for (; n + 4 <= count; n += 4, fractions += advance) {
    const uint64_t p1 = position + step, p2 = p1 + step, p3 = p2 + step;
    const Float4 t = FractionsAsFloats(fractions);
    const float* a = staged + (position >> 32);
    const float* b = staged + (p1 >> 32);
    const float* c = staged + (p2 >> 32);
    const float* d = staged + (p3 >> 32);
    const Float4 from = {a[0], b[0], c[0], d[0]};
    const Float4 to = {a[1], b[1], c[1], d[1]};
    AddMonoFrames(mix + 2 * n, from + (to - from) * t, gain);
    position = p3 + step;
  }
  for (; n < count; ++n, position += step) {
    const float* f = staged + (position >> 32);
    const float t = float(uint32_t(position)) * (1.0f / 4294967296.0f);
    const float m = f[0] + (f[1] - f[0]) * t;
    mix[2 * n] += m * left;
    mix[2 * n + 1] += m * right;
  }
}

typedef int16_t Short4 __attribute__((vector_size(8)));
typedef int16_t Short2 __attribute__((vector_size(4)));
typedef uint8_t Byte4 __attribute__((vector_size(4)));
typedef uint8_t Byte2 __attribute__((vector_size(2)));

// Frames i and i + 1 as {left, right, left, right}, converted as ReadFrame converts them (the
// 8-bit scaling is exact in integers as in floats).
template <int Bits, int Channels>
inline Float4 FramePair(const uint8_t* samples, size_t i) {
  const uint8_t* p = samples + i * size_t(Channels * Bits / 8);
  Int4 v;
  if constexpr (Bits == 16 && Channels == 2) {
    Short4 s;
    std::memcpy(&s, p, sizeof s);
    v = __builtin_convertvector(s, Int4);
  } else if constexpr (Bits == 16) {
    Short2 s;
    std::memcpy(&s, p, sizeof s);
    v = Int4{s[0], s[0], s[1], s[1]};
  } else if constexpr (Channels == 2) {
    Byte4 s;
    std::memcpy(&s, p, sizeof s);
    v = (__builtin_convertvector(s, Int4) - 128) * 256;
  } else {
    Byte2 s;
    std::memcpy(&s, p, sizeof s);
    v = (Int4{s[0], s[0], s[1], s[1]} - 128) * 256;
  }
  return __builtin_convertvector(v, Float4);
}

// A run in step with the mix rate (one source frame per output frame: the fraction stays and
// the frames follow one another), read straight from the samples; the same lanes as MixStaged.
// Answers the frames it mixed, an even number.
template <int Bits, int Channels>
size_t MixInStep(const uint8_t* __restrict samples, float* __restrict mix, size_t count, uint64_t position,
                 float left, float right) {
  const Float4 gain = {left, right, left, right};
  const float t = float(uint32_t(position)) * (1.0f / 4294967296.0f);
  const Float4 t4 = {t, t, t, t};
  const size_t first = size_t(position >> 32);
  size_t n = 0;
  if (uint32_t(position) == 0) {
    // On the frames themselves: interpolating by 0 would give each frame back unchanged.
    for (; n + 2 <= count; n += 2) {
      Float4 sum;
      std::memcpy(&sum, mix + 2 * n, sizeof sum);
      sum += FramePair<Bits, Channels>(samples, first + n) * gain;
      std::memcpy(mix + 2 * n, &sum, sizeof sum);
    }
    return n;
  }
  for (; n + 2 <= count; n += 2) {
    const Float4 from = FramePair<Bits, Channels>(samples, first + n);
    const Float4 to = FramePair<Bits, Channels>(samples, first + n + 1);
    Float4 sum;
    std::memcpy(&sum, mix + 2 * n, sizeof sum);
    sum += (from + (to - from) * t4) * gain;
    std::memcpy(mix + 2 * n, &sum, sizeof sum);
  }
  return n;
}

}  // namespace

size_t DSoundBuffer::MixRun(float* mix, size_t frames, float left, float right, uint64_t step) {
  if (m_frames < 2) return 0;
  const uint64_t limit = uint64_t(m_frames - 1) << 32;
  if (m_position >= limit) return 0;
  uint64_t count = (limit - m_position + step - 1) / step;
  if (count > frames) count = frames;
  // Blocks of output frames whose source frames (and the one after each) fit the staging.
  const uint64_t block = (uint64_t(kStagedFrames - 2) << 32) / step + 1;
  void (*stage)(const uint8_t*, size_t, size_t, float*);
  const bool stereo = m_format.nChannels == 2;
  if (m_format.wBitsPerSample == 8) {
    stage = stereo ? StageFrames<8, 2> : StageFrames<8, 1>;
  } else {
    stage = stereo ? StageFrames<16, 2> : StageFrames<16, 1>;
  }
  uint64_t position = m_position;
  uint64_t done = 0;
  if (step == kOne) {
    size_t (*inStep)(const uint8_t*, float*, size_t, uint64_t, float, float);
    if (m_format.wBitsPerSample == 8) {
      inStep = stereo ? MixInStep<8, 2> : MixInStep<8, 1>;
    } else {
      inStep = stereo ? MixInStep<16, 2> : MixInStep<16, 1>;
    }
    done = inStep(Samples(), mix, size_t(count), position, left, right);
    position += done << 32;
  }
  float staged[2 * kStagedFrames];
  for (; done < count;) {
    const uint64_t n = count - done < block ? count - done : block;
    const size_t first = size_t(position >> 32);
    const size_t last = size_t((position + (n - 1) * step) >> 32) + 1;
    stage(Samples(), first, last - first + 1, staged);
    const uint64_t from = position - (uint64_t(first) << 32);
    if (stereo) {
      MixStaged(staged, mix + 2 * done, size_t(n), from, step, left, right);
    } else {
      MixStagedMono(staged, mix + 2 * done, size_t(n), from, step, left, right);
    }
    position += n * step;
    done += n;
  }
  m_position = position;
  // Only the run's last step can reach the end (a step of more than one frame); a one-shot that
  // stops there mixes nothing more.
  return KeepWithin(uint64_t(m_frames) << 32) ? size_t(count) : frames;
}
