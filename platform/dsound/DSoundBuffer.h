// One sound buffer of the software mixer: a secondary buffer with its samples, play state,
// volume, pan and frequency (and 3D interface), or a primary buffer standing for the output.
#pragma once

#include <atomic>
#include <memory>

#include "DSound.h"
#include "DSound3DBuffer.h"
#include "DSoundFileSamples.h"
#include "DSoundListener.h"

class DSoundDevice;

class DSoundBuffer final : public IDirectSoundBuffer8 {
 public:
  // A primary buffer (no format, no samples) or a secondary one over samples already allocated.
  DSoundBuffer(DSoundDevice* device, DWORD flags, const WAVEFORMATEX* format, DWORD bytes,
               std::unique_ptr<uint8_t[]> samples);
  // A secondary buffer that plays a file's samples where they lie; it cannot be locked.
  DSoundBuffer(DSoundDevice* device, DWORD flags, const WAVEFORMATEX* format, DWORD bytes,
               std::unique_ptr<DSoundFileSamples> samples);

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor) override;
  HRESULT GetFormat(LPWAVEFORMATEX format, DWORD sizeAllocated, LPDWORD sizeWritten) override;
  HRESULT GetVolume(LPLONG volume) override;
  HRESULT GetPan(LPLONG pan) override;
  HRESULT GetFrequency(LPDWORD frequency) override;
  HRESULT GetStatus(LPDWORD status) override;
  HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* part1, LPDWORD bytes1, LPVOID* part2, LPDWORD bytes2,
               DWORD flags) override;
  HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
  HRESULT SetCurrentPosition(DWORD position) override;
  HRESULT SetFormat(LPCWAVEFORMATEX format) override;
  HRESULT SetVolume(LONG volume) override;
  HRESULT SetPan(LONG pan) override;
  HRESULT SetFrequency(DWORD frequency) override;
  HRESULT Stop() override;
  HRESULT Unlock(LPVOID part1, DWORD bytes1, LPVOID part2, DWORD bytes2) override;
  HRESULT Restore() override;

  // With the device's lock held.
  bool IsPrimary() const { return (m_flags & DSBCAPS_PRIMARYBUFFER) != 0; }
  bool Has3D() const { return !IsPrimary() && (m_flags & DSBCAPS_CTRL3D) != 0; }
  DSound3DBuffer& ThreeD() { return m_3d; }
  // Adds this buffer's next frames of output (interleaved stereo, DSOUND_MIX_RATE) into mix.
  void MixInto(float* mix, size_t frames, const DS3DLISTENER& listener);
  void Lose();

  // Fills samples with the silence of the format (0x80 for 8-bit samples, else 0).
  static void Silence(const WAVEFORMATEX& format, uint8_t* samples, size_t bytes);

 private:
  ~DSoundBuffer();
  // Reads one frame as two channels of 16-bit scale.
  void Frame(uint32_t index, float& left, float& right) const;
  // Mixes one frame as the plain loop does; false once a one-shot has stopped at its end.
  bool MixFrame(float* mix, float left, float right, uint64_t step, uint64_t end);
  // Wraps a looping buffer's position that reached end, or stops a one-shot there (false).
  bool KeepWithin(uint64_t end);
  // Mixes up to frames frames of a run in which every frame and the one after it lie inside the
  // buffer, so that no frame needs the wrap or end rules; answers how many it mixed.
  size_t MixRun(float* mix, size_t frames, float left, float right, uint64_t step);
  DWORD PlayBytes() const;
  // What the mix reads: the buffer's own samples or the file's.
  const uint8_t* Samples() const { return m_file ? m_file->Data() : m_samples.get(); }
  DWORD CurrentFrequency() const;

  DSoundDevice* m_device;
  std::atomic<ULONG> m_refs{1};
  DWORD m_flags;
  WAVEFORMATEX m_format = {};
  DWORD m_bytes = 0;
  DWORD m_frames = 0;
  std::unique_ptr<uint8_t[]> m_samples;
  std::unique_ptr<DSoundFileSamples> m_file;
  // Play position in frames, 32.32 fixed point, so that resampling keeps its fraction.
  uint64_t m_position = 0;
  bool m_playing = false;
  bool m_looping = false;
  bool m_lost = false;
  LONG m_volume = DSBVOLUME_MAX;
  LONG m_pan = DSBPAN_CENTER;
  // The two channel gains of m_volume and m_pan as last worked out (the volume law costs two
  // powers a chunk otherwise); valid while m_gainsKnown.
  bool m_gainsKnown = false;
  LONG m_gainsVolume = 0, m_gainsPan = 0;
  float m_gainLeft = 1.0f, m_gainRight = 1.0f;
  DWORD m_frequency = DSBFREQUENCY_ORIGINAL;
  // An outstanding Lock: the caller writes into a copy that Unlock puts back under the lock.
  std::unique_ptr<uint8_t[]> m_staging;
  DWORD m_lockOffset = 0;
  DWORD m_lockBytes1 = 0;
  DWORD m_lockBytes2 = 0;
  DSound3DBuffer m_3d;
  DSoundListener m_listener;
};
