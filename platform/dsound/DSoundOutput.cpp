#include "DSoundOutput.h"

#include <SDL.h>

#include <chrono>
#include <new>
#include <vector>

#include "DSoundDevice.h"
#include "win32/Win32Libraries.h"

namespace {

constexpr int kCallbackFrames = 1024;
constexpr int kSilentPeriodMs = 10;
constexpr int64_t kLargestSilentChunk = DSOUND_MIX_RATE / 10;

}  // namespace

std::unique_ptr<DSoundOutput> DSoundOutput::Open(DSoundDevice* device) {
  std::unique_ptr<DSoundOutput> out(new (std::nothrow) DSoundOutput(device));
  if (!out) return nullptr;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    SDL_AudioSpec want = {};
    want.freq = DSOUND_MIX_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kCallbackFrames;
    want.callback = &DSoundOutput::Callback;
    want.userdata = out.get();
    SDL_AudioSpec have = {};
    // No changes allowed: SDL converts to whatever the device really plays.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    Win32KeepLoadedLibraries();
    if (id != 0) {
      out->m_sdlDevice = id;
      SDL_PauseAudioDevice(id, 0);
      return out;
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  out->m_thread = std::thread(&DSoundOutput::SilentClock, out.get());
  return out;
}

DSoundOutput::~DSoundOutput() {
  if (m_sdlDevice) {
    SDL_CloseAudioDevice(m_sdlDevice);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  if (m_thread.joinable()) {
    {
      std::lock_guard<std::mutex> lock(m_stopMutex);
      m_stop = true;
    }
    m_stopSignal.notify_all();
    m_thread.join();
  }
}

void DSoundOutput::Callback(void* user, uint8_t* stream, int length) {
  DSoundOutput* self = static_cast<DSoundOutput*>(user);
  self->m_device->Mix(reinterpret_cast<int16_t*>(stream), size_t(length) / 4);
}

// Mixes as much as real time has consumed since the start, so that buffers advance, one-shots
// end and streams drain as they would with a sound card.
void DSoundOutput::SilentClock() {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  int64_t mixed = 0;
  std::vector<int16_t> sink(2 * size_t(kLargestSilentChunk));
  std::unique_lock<std::mutex> lock(m_stopMutex);
  while (!m_stop) {
    m_stopSignal.wait_for(lock, std::chrono::milliseconds(kSilentPeriodMs));
    if (m_stop) break;
    int64_t elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    int64_t due = elapsed * DSOUND_MIX_RATE / 1000000 - mixed;
    // After a long stall (a suspended machine) the sound skips ahead rather than racing through.
    if (due > DSOUND_MIX_RATE) {
      mixed += due - DSOUND_MIX_RATE;
      due = DSOUND_MIX_RATE;
    }
    lock.unlock();
    while (due > 0) {
      int64_t n = due < kLargestSilentChunk ? due : kLargestSilentChunk;
      m_device->Mix(sink.data(), size_t(n));
      mixed += n;
      due -= n;
    }
    lock.lock();
  }
}
