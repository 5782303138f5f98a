/*
 * Plays a sound through one DirectSound buffer, filled in one of two ways. The loaders open a wave
 * reader on memory, a pack entry or a file and hand it to MakeBufferFromReader, while
 * MakeAudioFromRaw makes an empty ring that UpdateAudioFromRaw then fills block by block. These
 * makers and loaders unload the previous sound first, so a failed one leaves the old sound gone.
 * The controls work on the current buffer and do nothing, or return zero or false, while there is
 * none; only the loop bit is kept regardless.
 */
#include "CAudioObjectDX81.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "AudioDeviceRecord.h"
#include "CStreamPacker.h"
#include "CWaveReader.h"
#include "OrvaneLog.h"
#include "OrvaneResult.h"
#include "WorldData.h"
#include "win32/Win32.h"

namespace {

// Speed 1.0 plays at this rate whatever the sound's own.
constexpr float kBaseFrequency = 44100.0f;
constexpr DWORD kBufferSeconds = 4;
// A lost buffer is asked this many times to come back, sleeping after each refusal for loss.
constexpr int kRestoreAttempts = 20;
constexpr DWORD kRestoreSleepMs = 10;
// Pack entries are read whole: the largest buffer and room for the headers around it.
constexpr DWORD kMaxPackEntryBytes = kAudioMaxBufferBytes + 0x10000;

}  // namespace

CAudioObjectDX81::CAudioObjectDX81(WorldData* worldData) : CAudioObject(worldData) {}

// Releases neither DirectSound interface: Unload does that and has to run before the object is
// deleted.
CAudioObjectDX81::~CAudioObjectDX81() = default;

// Looked up at each use, so null simply means that no device record is published at that moment.
IDirectSound8* CAudioObjectDX81::Device() const {
  AudioDeviceRecord* record = GetAudioDeviceRecord(m_pWorldData);
  return record ? record->device : nullptr;
}

HRESULT CAudioObjectDX81::Unload() {
  // The 3D interface came from QueryInterface and holds a reference of its own, so both pointers
  // need a Release. The flags and the loop word survive for the next load.
  if (m_p3DBuffer) m_p3DBuffer->Release();
  m_p3DBuffer = nullptr;
  if (m_pBuffer) m_pBuffer->Release();
  m_pBuffer = nullptr;
  m_writeCursor = 0;
  m_ringBytes = 0;
  m_lastPlayPosition = 0;
  return CAudioObject::Unload();
}

void CAudioObjectDX81::Play() {
  if (!m_pBuffer) return;
  // The level is applied again as it stands; a trip through the 0..1 scale could creep by one
  // hundredth of a decibel per play.
  LONG volume;
  if (m_pBuffer->GetVolume(&volume) >= 0) m_pBuffer->SetVolume(volume);
  m_pBuffer->SetCurrentPosition(0);
  m_pBuffer->Play(0, 0, (m_loop & AUDIO_LOOP) ? DSBPLAY_LOOPING : 0);
}

void CAudioObjectDX81::Stop() {
  if (!m_pBuffer) return;
  m_pBuffer->Stop();
  m_pBuffer->SetCurrentPosition(0);
}

void CAudioObjectDX81::Pause() {
  // The play cursor stays where it stopped, but Play starts from the beginning again.
  if (m_pBuffer) m_pBuffer->Stop();
}

float CAudioObjectDX81::GetSpeed() {
  DWORD frequency;
  if (!m_pBuffer || m_pBuffer->GetFrequency(&frequency) < 0) return 0.0f;
  // A buffer running at 22,050 Hz reads as 0.5.
  return float(frequency) * (1.0f / kBaseFrequency);
}

void CAudioObjectDX81::SetSpeed(float factor) {
  if (!m_pBuffer) return;
  const float frequency = factor * kBaseFrequency;
  // Nothing below 1 Hz: 0 would ask for the sound's own rate.
  if (!(frequency >= 1.0f)) return;
  // The float constant rounds to 2^32, the first value a DWORD cannot hold; converting it or
  // anything larger would be undefined.
  m_pBuffer->SetFrequency(frequency >= 4294967295.0f ? 0xFFFFFFFF : DWORD(frequency));
}

float CAudioObjectDX81::GetPan() {
  LONG pan;
  if (!m_pBuffer || Is3D() || m_pBuffer->GetPan(&pan) < 0) return 0.0f;
  return float(pan) * 0.0001f;
}

void CAudioObjectDX81::SetPan(float pan) {
  if (!m_pBuffer || Is3D()) return;
  // NaN passes both range comparisons, so it is caught by name before the conversion to LONG,
  // where it would be undefined.
  if (std::isnan(pan) || pan < -1.0f) pan = -1.0f;
  if (pan > 1.0f) pan = 1.0f;
  // The unit is a hundredth of a decibel: 0.5 becomes 5000, which lowers the left channel by 50
  // dB.
  m_pBuffer->SetPan(LONG(pan * 10000.0f));
}

float CAudioObjectDX81::GetVolume() {
  LONG volume;
  if (!m_pBuffer || m_pBuffer->GetVolume(&volume) < 0) return 0.0f;
  // Inverse of SetVolume: 0.5 was set as -1000 (-10 dB), and 1 - 1000 * 0.0005 gives 0.5 back.
  return 1.0f - float(volume) * -0.0005f;
}

void CAudioObjectDX81::SetVolume(float volume) {
  if (!m_pBuffer) return;
  if (std::isnan(volume) || volume < 0.0f) volume = 0.0f;
  if (volume > 1.0f) volume = 1.0f;
  // Volume 0 is -20 dB, not silence.
  m_pBuffer->SetVolume(LONG((1.0f - volume) * -2000.0f));
}

bool CAudioObjectDX81::IsLooping() { return (m_loop & AUDIO_LOOP) != 0; }

void CAudioObjectDX81::SetLoop(bool loop) {
  // The bit is kept without a buffer too: the next load plays by it.
  if (loop) {
    m_loop |= AUDIO_LOOP;
  } else {
    m_loop &= ~AUDIO_LOOP;
  }
  // DirectSound takes the loop flag only through Play. On a buffer already playing the call
  // changes the flag and leaves the cursor alone; a stopped buffer must not be started here.
  if (IsPlaying()) m_pBuffer->Play(0, 0, loop ? DSBPLAY_LOOPING : 0);
}

bool CAudioObjectDX81::IsPlaying() {
  DWORD status;
  if (!m_pBuffer || m_pBuffer->GetStatus(&status) < 0) return false;
  return (status & DSBSTATUS_PLAYING) != 0;
}

void CAudioObjectDX81::SetCurrentPosition(DWORD bytes) {
  if (m_pBuffer) m_pBuffer->SetCurrentPosition(bytes);
}

DWORD CAudioObjectDX81::GetPlayPosition() {
  if (!m_pBuffer) return 0;
  WAVEFORMATEX format;
  DWORD play;
  if (m_pBuffer->GetFormat(&format, sizeof(format), nullptr) < 0) return 0;
  if (m_pBuffer->GetCurrentPosition(&play, nullptr) < 0) return 0;
  // Two bytes per sample whatever the format's sample size.
  const uint64_t bytesPerSecond = uint64_t(format.nChannels) * format.nSamplesPerSec * 2;
  if (bytesPerSecond == 0) return 0;
  // The result is in milliseconds, not bytes: at 44,100 Hz stereo, byte 88,200 of 176,400 per
  // second gives 500. The product needs 64 bits, as it passes 32 bits from about 4.3 MB on.
  return DWORD(uint64_t(play) * 1000 / bytesPerSecond);
}

// Milliseconds played since the previous call, which moves the mark each time, so two callers
// would take time from each other. One trip round the ring can be told, not several: calls must
// come less than four seconds apart. From 3900 to 100 the result is 4000 - 3900 + 100 = 200.
DWORD CAudioObjectDX81::GetElapsedTime() {
  if (!m_pBuffer) return 0;
  const DWORD position = GetPlayPosition();
  const DWORD last = m_lastPlayPosition;
  m_lastPlayPosition = position;
  // Below the last position the cursor went round the ring.
  if (position < last) return GetBufferSeconds() * 1000 - last + position;
  return position - last;
}

void CAudioObjectDX81::SetPosition3D(float x, float y, float z) {
  if (!m_pBuffer) return;
  if (!Is3D()) {
    // Without a 3D interface x alone is heard, as a pan clamped to -1..1.
    SetPan(x);
    return;
  }
  if (!m_p3DBuffer) return;
  // The whole parameter block is sent each time, so the stored copy has to keep the velocity, mode
  // and distances set earlier.
  m_3DParameters.vPosition = D3DVECTOR{x, y, z};
  m_p3DBuffer->SetAllParameters(&m_3DParameters, m_3DApplyMode);
}

void CAudioObjectDX81::SetVelocity3D(float x, float y, float z) {
  if (!m_pBuffer || !Is3D() || !m_p3DBuffer) return;
  m_3DParameters.vVelocity = D3DVECTOR{x, y, z};
  m_p3DBuffer->SetAllParameters(&m_3DParameters, m_3DApplyMode);
}

// Needs a buffer. It can block the caller for 20 sleeps of 10 ms, about 200 ms; a refusal other
// than loss is retried at once. Restore brings back the memory, not the samples.
HRESULT CAudioObjectDX81::RestoreIfLost() {
  DWORD status;
  if (m_pBuffer->GetStatus(&status) < 0) return RESULT_FAIL;
  if (!(status & DSBSTATUS_BUFFERLOST)) return RESULT_OK;
  for (int attempt = 0; attempt < kRestoreAttempts; ++attempt) {
    HRESULT r = m_pBuffer->Restore();
    if (r >= 0) return RESULT_OK;
    if (r == DSERR_BUFFERLOST) Sleep(kRestoreSleepMs);
  }
  return RESULT_FAIL;
}

HRESULT CAudioObjectDX81::MakeAudioFromRaw(DWORD channels, DWORD rate, DWORD frames, const void* samples,
                                           const WCHAR* name) {
  // Unload also frees the name, so it has to come before the base call that keeps the new one.
  if (Unload() < 0) return RESULT_FAIL;
  CAudioObject::MakeAudioFromRaw(channels, rate, frames, samples, name);
  IDirectSound8* device = Device();
  if (!device) return RESULT_FAIL;

  // The stream is always 16-bit, whatever the producer decodes.
  if (channels > 0xFFFF) return RESULT_FAIL;
  WAVEFORMATEX format = MakePcmFormat(WORD(channels), rate, 16);
  // For 44,100 Hz stereo this is 2 * 44,100 * 2 * 4 = 705,600 bytes. A zero channel count or rate
  // gives 0 and is refused below. The frames and samples passed in are not written to the ring.
  const uint64_t ring = uint64_t(channels) * rate * 2 * kBufferSeconds;
  if (ring == 0 || ring > kAudioMaxBufferBytes) return RESULT_FAIL;

  DSBUFFERDESC description = {};
  description.dwSize = DSBUFFERDESC_SIZE32;
  description.dwFlags = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
  description.dwBufferBytes = DWORD(ring);
  description.lpwfxFormat = &format;
  description.guid3DAlgorithm = DS3DALG_DEFAULT;
  if (device->CreateSoundBuffer(&description, &m_pBuffer, nullptr) < 0) {
    m_pBuffer = nullptr;
    return RESULT_FAIL;
  }
  m_ringBytes = description.dwBufferBytes;
  m_writeCursor = 0;

  SetPan(0.0f);
  SetVolume(1.0f);
  // The ring is played round and round while the producer keeps it filled.
  SetLoop(true);
  return RESULT_OK;
}

HRESULT CAudioObjectDX81::UpdateAudioFromRaw(DWORD channels, DWORD, DWORD frames, const void* samples) {
  if (!m_pBuffer || m_ringBytes == 0 || !samples) return RESULT_FAIL;
  if (RestoreIfLost() < 0) return RESULT_FAIL;
  // Frames count once for all channels: 1,024 stereo frames are 4,096 bytes.
  const uint64_t length = uint64_t(channels) * frames * 2;
  const DWORD ring = m_ringBytes;
  if (length > ring) return RESULT_FAIL;
  const DWORD len = DWORD(length);

  DWORD play;
  if (m_pBuffer->GetCurrentPosition(&play, nullptr) < 0) return RESULT_FAIL;
  void* part1 = nullptr;
  void* part2 = nullptr;
  DWORD bytes1 = 0, bytes2 = 0;
  const DWORD cursor = m_writeCursor;
  // A range that runs past the end of the buffer comes back as two parts, the second starting at
  // offset 0.
  if (m_pBuffer->Lock(cursor, len, &part1, &bytes1, &part2, &bytes2, 0) < 0) return RESULT_FAIL;

  const BYTE* block = static_cast<const BYTE*>(samples);
  const WCHAR* logPath = m_pWorldData ? m_pWorldData->logPath : nullptr;
  // With a ring of 705,600 and the cursor at 700,000, a block of 8,192 bytes puts 5,600 at the end
  // and 2,592 at the start, and the cursor becomes 2,592.
  if (uint64_t(cursor) + len > ring) {
    const DWORD first = ring - cursor;
    const DWORD rest = len - first;
    memcpy(part1, block, first < bytes1 ? first : bytes1);
    if (part2) memcpy(part2, block + first, rest < bytes2 ? rest : bytes2);
    if (play > cursor) LogMessage(logPath, 0, u"# CAudioObjectDX81::UpdateAudioFromRaw error buffer overrun\n");
    m_writeCursor = cursor + len - ring;
  } else {
    memcpy(part1, block, len < bytes1 ? len : bytes1);
    // The play cursor lies inside the range being overwritten. This is only logged; the block
    // stays written and the write cursor moves on.
    if (play > cursor && play < cursor + len) {
      LogMessage(logPath, 0, u"# CAudioObjectDX81::UpdateAudioFromRaw error buffer overrun\n");
    }
    // A block ending exactly at the ring's end wraps to 0, which keeps the cursor a valid offset
    // for the next Lock.
    m_writeCursor = cursor + len == ring ? 0 : cursor + len;
  }
  m_pBuffer->Unlock(part1, bytes1, part2, bytes2);
  LogMessage(logPath, 0, u"# CAudioObjectDX81::UpdateAudioFromRaw...\n");
  return RESULT_OK;
}

DWORD CAudioObjectDX81::GetBufferSeconds() { return kBufferSeconds; }

HRESULT CAudioObjectDX81::MakeBufferFromReader(CWaveReader* reader, const WCHAR* path) {
  // The format belongs to the reader, whose Close frees it, so it must not be used after any of
  // the Close calls below.
  const WAVEFORMATEX* format = reader->GetFormat();
  IDirectSound8* device = Device();
  const DWORD dataSize = reader->GetDataSize();
  // A positional sound is mono PCM.
  const bool usable3D = format && format->nChannels <= 1 && WaveFormatIsPcm(format);
  if (!format || !device || (Is3D() && !usable3D) || dataSize > kAudioMaxBufferBytes) {
    reader->Close();
    return RESULT_FAIL;
  }

  DSBUFFERDESC description = {};
  description.dwSize = DSBUFFERDESC_SIZE32;
  if (Is3D()) {
    // DirectSound does not allow pan control together with 3D control, which is why SetPan and
    // GetPan skip positional sounds.
    description.dwFlags = DSBCAPS_CTRL3D | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLVOLUME;
    description.guid3DAlgorithm = DS3DALG_HRTF_FULL;
  } else {
    description.dwFlags = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
    description.guid3DAlgorithm = DS3DALG_DEFAULT;
  }
  description.dwBufferBytes = dataSize;
  description.lpwfxFormat = const_cast<WAVEFORMATEX*>(format);
  // The music's samples need no copy: the buffer plays them from the file, as they are read in.
  const bool fromFile = path && (m_flags & AUDIO_OBJECT_MUSIC) && !Is3D() &&
                        DSoundCreateFileBuffer(device, &description, path, reader->GetDataOffset(), &m_pBuffer) >= 0;
  // When the file buffer is not made, the music falls back to an ordinary buffer that is filled
  // below.
  if (!fromFile && device->CreateSoundBuffer(&description, &m_pBuffer, nullptr) < 0) {
    m_pBuffer = nullptr;
    reader->Close();
    return RESULT_FAIL;
  }

  // A fill that cannot be made leaves the buffer as created, silent, and the load goes on.
  void* part1 = nullptr;
  DWORD bytes1 = 0;
  if (!fromFile && RestoreIfLost() >= 0 && m_pBuffer->Lock(0, dataSize, &part1, &bytes1, nullptr, nullptr, 0) >= 0) {
    DWORD got = 0;
    // SeekData finds the data chunk afresh, restoring the byte count that Read uses up. A failed
    // read counts as nothing read, so the whole buffer is silenced; 8-bit PCM is unsigned and
    // rests at 0x80.
    if (reader->SeekData() < 0 || reader->Read(part1, bytes1, &got) < 0) got = 0;
    // The tail of a file shorter than its data chunk claims is silence.
    if (got < bytes1) memset(static_cast<BYTE*>(part1) + got, format->wBitsPerSample == 8 ? 0x80 : 0, bytes1 - got);
    m_pBuffer->Unlock(part1, bytes1, nullptr, 0);
  }
  m_pBuffer->SetCurrentPosition(0);

  if (Is3D()) {
    void* buffer3D = nullptr;
    if (m_pBuffer->QueryInterface(IID_IDirectSound3DBuffer, &buffer3D) < 0) {
      reader->Close();
      return RESULT_FAIL;
    }
    m_p3DBuffer = static_cast<IDirectSound3DBuffer*>(buffer3D);
    m_3DParameters = {};
    m_3DParameters.dwSize = sizeof(DS3DBUFFER);
    // The buffer's own defaults are read first, as sending a zeroed block would overwrite its
    // distances and cone. The size field must be set before this call.
    m_p3DBuffer->GetAllParameters(&m_3DParameters);
    // Positions are measured from the listener's head, so 0, 0, 0 is at the listener.
    m_3DParameters.dwMode = DS3DMODE_HEADRELATIVE;
    m_p3DBuffer->SetAllParameters(&m_3DParameters, m_3DApplyMode);
  }

  reader->Close();
  SetPan(0.0f);
  SetVolume(1.0f);
  SetLoop((m_loop & AUDIO_LOOP) != 0);
  return RESULT_OK;
}

// The memory need only last for this call: the samples are copied into the buffer and the reader
// is closed before it returns.
HRESULT CAudioObjectDX81::MakeAudioFromAddress(const void* address, DWORD size, const WCHAR* name) {
  if (Unload() < 0) return RESULT_FAIL;
  CAudioObject::MakeAudioFromAddress(address, size, name);
  CWaveReader reader(m_pWorldData);
  if (reader.OpenWaveMemory(address, size) < 0) {
    // The reader can fail with its handle still open, when no usable data chunk is found, and its
    // destructor does not close it.
    reader.Close();
    return RESULT_FAIL;
  }
  return MakeBufferFromReader(&reader);
}

HRESULT CAudioObjectDX81::LoadAudioFromPacker(PackHandle* pack) {
  if (Unload() < 0) return RESULT_FAIL;
  CAudioObject::LoadAudioFromPacker(pack);
  if (!pack || !pack->file || pack->entrySize == 0 || pack->entrySize > kMaxPackEntryBytes) return RESULT_FAIL;

  // The entry is read whole and parsed as a WAV file in memory.
  const DWORD size = pack->entrySize;
  // The block has to outlive the reader's use of it, since the reader parses it in place.
  std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[size]);
  if (!block) return RESULT_FAIL;
  CStreamPacker stream(STREAM_READ, pack);
  if (stream.Open() < 0) return RESULT_FAIL;
  const bool read = stream.Read(block.get(), 1, size);
  stream.Close();
  if (!read) return RESULT_FAIL;

  CWaveReader reader(m_pWorldData);
  if (reader.OpenWaveMemory(block.get(), size) < 0) {
    reader.Close();
    return RESULT_FAIL;
  }
  return MakeBufferFromReader(&reader);
}

HRESULT CAudioObjectDX81::LoadAudioFromFile(const WCHAR* path, bool relative) {
  if (Unload() < 0) return RESULT_FAIL;
  CAudioObject::LoadAudioFromFile(path, relative);
  CWaveReader reader(m_pWorldData);
  // The path is opened as given; the relative flag affects only the name that is kept.
  if (reader.OpenFile(path) < 0) {
    reader.Close();
    return RESULT_FAIL;
  }
  return MakeBufferFromReader(&reader, path);
}

HRESULT CAudioObjectDX81::LoadAudioReserved(DWORD value) {
  // Nothing is unloaded here, so a sound already held stays as it is.
  CAudioObject::LoadAudioReserved(value);
  return RESULT_FAIL;
}
