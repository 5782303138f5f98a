// Where the mix goes: an SDL audio device that pulls it from its own thread, or, when none can be
// opened, a thread that pulls it at the same pace and drops it, so that positions keep moving.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "DSoundTestSeam.h"

class DSoundDevice;

class DSoundOutput {
 public:
  static std::unique_ptr<DSoundOutput> Open(DSoundDevice* device);
  ~DSoundOutput();
  DSoundOutputKind Kind() const { return m_sdlDevice ? DSOUND_OUTPUT_SDL : DSOUND_OUTPUT_NULL; }

 private:
  explicit DSoundOutput(DSoundDevice* device) : m_device(device) {}
  static void Callback(void* user, uint8_t* stream, int length);
  void SilentClock();

  DSoundDevice* m_device;
  uint32_t m_sdlDevice = 0;
  std::thread m_thread;
  std::mutex m_stopMutex;
  std::condition_variable m_stopSignal;
  bool m_stop = false;
};
