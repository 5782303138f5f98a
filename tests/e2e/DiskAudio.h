// The sound a program played, as SDL's disk audio driver records it (SDL_AUDIODRIVER=disk,
// SDL_DISKAUDIOFILE): 16-bit stereo frames at the mixer's rate, written as fast as a sound card
// would take them, so the file's length marks the moment and the frames after a mark are what was
// heard after it.
#pragma once

#include <cstdint>
#include <string>

class DiskAudio {
 public:
  static constexpr int kRate = 44100;
  static constexpr int kFrameBytes = 4;

  explicit DiskAudio(std::string path) : path_(std::move(path)) {}

  const std::string& Path() const { return path_; }
  // The frames recorded so far (0 while the file does not exist).
  int64_t Frames() const;
  // Waits (bounded by timeoutMs) until at least `frames` frames are recorded.
  bool WaitForFrames(int64_t frames, int timeoutMs) const;
  // The root mean square of the samples of frames [from, to), 0 to 32767; -1 when they are not
  // all recorded.
  double Energy(int64_t from, int64_t to) const;
  // The loudest stretch of `window` frames between `from` and `to`: the highest Energy of its
  // consecutive windows; -1 when the frames are not all recorded.
  double PeakEnergy(int64_t from, int64_t to, int64_t window) const;
  // The energy the stretch keeps: the median Energy of its consecutive windows, which a short
  // sound (a click, a clock's tick) does not raise; -1 when the frames are not all recorded.
  double SteadyEnergy(int64_t from, int64_t to, int64_t window) const;

  static int64_t FramesOf(int milliseconds) { return int64_t(milliseconds) * kRate / 1000; }

 private:
  std::string path_;
};
