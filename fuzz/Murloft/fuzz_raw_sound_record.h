// Reads arbitrary bytes as a menu raw file ("%s_menu_hint.raw", "%s_menu_stars.raw"): the raw
// header, then the sound record. An accepted header followed by four bytes must give their first
// two as the sound index; anything else must leave the index as it was.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "CStreamMemory.h"
#include "RawFileHeader.h"

template <class Reader>
int FuzzRawSoundRecord(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  // An exact-sized copy, so that any read past the bytes is caught.
  std::unique_ptr<uint8_t[]> block(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(block.get(), data, size);
  CStreamMemory stream(STREAM_READ, static_cast<const void*>(block.get()), size);
  if (stream.Open() < 0) return 0;
  RawFileHeader header;
  if (ReadRawFileHeader(&stream, kRawFileVersion, "Murloft", &header) != RawHeaderCheck::kAccepted) return 0;
  const LONG at = stream.Tell();
  Reader reader(nullptr);
  const WORD before = reader.GetSoundIndex();
  const HRESULT r = reader.ReadState(&stream);
  if (size_t(at) + 4 <= size) {
    if (r != 0) abort();
    if (reader.GetSoundIndex() != WORD(block[at] | block[at + 1] << 8)) abort();
  } else {
    if (r >= 0 || reader.GetSoundIndex() != before) abort();
  }
  return 0;
}
