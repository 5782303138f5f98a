// The sound device: the buffers it made, the primary format, master volume and listener, and the
// mix of every playing buffer into 16-bit stereo at 44,100 Hz for its output.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "DSound.h"
#include "DSoundTestSeam.h"

class DSoundBuffer;
class DSoundOutput;

class DSoundDevice final : public IDirectSound8 {
 public:
  // Makes a device with its output: none for a manual pump, else SDL audio or the silent clock.
  static HRESULT Create(DSoundDevice** device);

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT CreateSoundBuffer(LPCDSBUFFERDESC description, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer) override;
  HRESULT SetCooperativeLevel(HWND window, DWORD level) override;
  // DSoundCreateFileBuffer's work.
  HRESULT CreateFileBuffer(LPCDSBUFFERDESC description, const WCHAR* path, DWORD dataOffset,
                           LPDIRECTSOUNDBUFFER* buffer);

  // Takes the lock and mixes the next frames of output (2 x frames samples).
  void Mix(int16_t* out, size_t frames);
  // The same step, answering the voices' sum before the master controls (2 x frames floats).
  void MixVoices(float* sum, size_t frames);
  DSoundOutputKind OutputKind() const;
  void LoseBuffers(UINT failingRestores);

  // Guards every buffer, 3D and listener operation against the output thread.
  std::mutex& Mutex() { return m_mutex; }

  // With the lock held.
  DWORD CooperativeLevel() const { return m_level; }
  WAVEFORMATEX& PrimaryFormat() { return m_primaryFormat; }
  LONG& MasterVolume() { return m_masterVolume; }
  LONG& MasterPan() { return m_masterPan; }
  DS3DLISTENER& ListenerCurrent() { return m_listenerCurrent; }
  DS3DLISTENER& ListenerPending() { return m_listenerPending; }
  void CommitDeferred();
  bool TakeRestoreFailure();
  // A buffer's last Release takes it out of the mix.
  void Forget(DSoundBuffer* buffer);

 private:
  // The checks of CreateSoundBuffer up to the buffer's making; format gets the buffer's format.
  HRESULT CheckDescription(LPCDSBUFFERDESC description, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer,
                           WAVEFORMATEX* format);
  HRESULT AddBuffer(DSoundBuffer* made, LPDIRECTSOUNDBUFFER* buffer);
  // With the lock held: the voices' sum of the next frames into m_mix.
  void SumVoices(size_t frames);
  DSoundDevice();
  ~DSoundDevice();

  std::mutex m_mutex;
  std::atomic<ULONG> m_refs{1};
  std::unique_ptr<DSoundOutput> m_output;
  std::vector<DSoundBuffer*> m_buffers;
  std::vector<float> m_mix;
  DWORD m_level = 0;
  WAVEFORMATEX m_primaryFormat;
  LONG m_masterVolume = DSBVOLUME_MAX;
  LONG m_masterPan = DSBPAN_CENTER;
  DS3DLISTENER m_listenerCurrent;
  DS3DLISTENER m_listenerPending;
  UINT m_restoreFailures = 0;
};

// Checks a PCM format for a secondary buffer or the primary: DSERR_BADFORMAT for what the mixer
// cannot play (other encodings, more than 2 channels, other sample sizes), DSERR_INVALIDPARAM for
// an inconsistent block alignment or a rate out of range.
HRESULT DSoundCheckFormat(const WAVEFORMATEX& format);

// Gain of a level in hundredths of a decibel.
float DSoundGain(LONG hundredths);
