/*
 * Measures a recording that may still be growing, by its length and by its root mean square.
 * Frames turns the file size into a count, which the energy methods check before they read.
 * PeakEnergy and SteadyEnergy cut a stretch into back-to-back windows, call Energy on each and
 * take the highest or the median. Nothing is cached, so a later call sees what was written since.
 */
#include "DiskAudio.h"

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

int64_t DiskAudio::Frames() const {
  struct stat s;
  if (stat(path_.c_str(), &s) != 0) return 0;
  // The division drops a partly written frame: 4098 bytes count as 1024 frames.
  return int64_t(s.st_size) / kFrameBytes;
}

bool DiskAudio::WaitForFrames(int64_t frames, int timeoutMs) const {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Frames() < frames) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

double DiskAudio::Energy(int64_t from, int64_t to) const {
  if (from < 0 || to < from || Frames() < to) return -1;
  if (to == from) return 0;
  FILE* f = std::fopen(path_.c_str(), "rb");
  if (!f) return -1;
  std::vector<unsigned char> bytes(size_t(to - from) * kFrameBytes);
  bool read = std::fseek(f, long(from * kFrameBytes), SEEK_SET) == 0 &&
              std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
  std::fclose(f);
  if (!read) return -1;
  double sum = 0;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    // Little-endian, as the mixer's native 16-bit samples are on this platform.
    int16_t s = int16_t(uint16_t(bytes[i]) | uint16_t(bytes[i + 1]) << 8);
    sum += double(s) * double(s);
  }
  // Both channels go into one mean, two samples a frame.
  return std::sqrt(sum / double(bytes.size() / 2));
}

double DiskAudio::PeakEnergy(int64_t from, int64_t to, int64_t window) const {
  if (window <= 0 || Frames() < to) return -1;
  double peak = 0;
  // A remainder shorter than a window is left out: 0 to 2500 with a window of 1000 measures up to
  // 2000.
  for (int64_t start = from; start + window <= to; start += window) {
    double e = Energy(start, start + window);
    if (e < 0) return -1;
    if (e > peak) peak = e;
  }
  return peak;
}

double DiskAudio::SteadyEnergy(int64_t from, int64_t to, int64_t window) const {
  if (window <= 0 || Frames() < to) return -1;
  std::vector<double> energies;
  for (int64_t start = from; start + window <= to; start += window) {
    const double e = Energy(start, start + window);
    if (e < 0) return -1;
    energies.push_back(e);
  }
  if (energies.empty()) return -1;
  // Only the middle element needs its sorted place; with four windows that is index 2, the upper
  // of the two middle ones.
  std::nth_element(energies.begin(), energies.begin() + energies.size() / 2, energies.end());
  return energies[energies.size() / 2];
}
