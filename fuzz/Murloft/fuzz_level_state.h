// The round trip the mini-games' state targets share: a level made from a raw-writer text, and
// arbitrary bytes offered as its state block. A refused block changes nothing the level saves; a
// taken one passes the target's own check and saves back to a block that loads to the same bytes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "C3DObjectRawBuffer.h"
#include "CStreamMemory.h"
#include "RawWriter.h"

inline std::vector<uint8_t> RawLevelFile(const char* text) {
  RawWriter writer;
  std::string error;
  if (!writer.Parse(text, &error)) abort();
  return std::vector<uint8_t>(writer.GetBytes().begin(), writer.GetBytes().end());
}

template <class Level>
bool ReadLevelFile(Level* level, const std::vector<uint8_t>& file) {
  CStreamMemory s(STREAM_READ, static_cast<const void*>(file.data()), file.size());
  return s.Open() >= 0 && level->ReadReleaseData(&s) == 0;
}

template <class Level>
std::vector<uint8_t> SavedState(Level* level) {
  C3DObjectRawBuffer out;
  if (level->SaveState(&out) != 0) abort();
  return std::vector<uint8_t>(out.Bytes(), out.Bytes() + out.Size());
}

// make(Level*) readies a level (false aborts), check(Level&) holds on every taken block, then
// (Level&) runs on the taken level after the round trip.
template <class Level, class Make, class Check, class Then>
int FuzzLevelState(const uint8_t* data, size_t size, Make make, Check check, Then then) {
  if (size > 1 << 16) return 0;
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(bytes.get(), data, size);

  Level level(nullptr, 0);
  if (!make(&level)) abort();
  const std::vector<uint8_t> before = SavedState(&level);
  CStreamMemory stream(STREAM_READ, static_cast<const void*>(bytes.get()), size);
  if (stream.Open() < 0) return 0;
  const bool taken = level.LoadState(&stream, 0) == 0;
  if (!taken && SavedState(&level) != before) abort();
  if (taken) {
    if (!check(level)) abort();
    const std::vector<uint8_t> saved = SavedState(&level);
    Level again(nullptr, 0);
    if (!make(&again)) abort();
    CStreamMemory in(STREAM_READ, static_cast<const void*>(saved.data()), saved.size());
    if (in.Open() < 0 || again.LoadState(&in, 0) != 0 || SavedState(&again) != saved) abort();
    again.Unload();
    then(level);
  }
  level.Unload();
  return 0;
}
