// 16-bit PCM WAV files: the RIFF header ("RIFF", "WAVE", a 16-byte "fmt " chunk, "data"), all
// little-endian, as the game's wave reader takes them.
#pragma once

#include <cstdint>
#include <vector>

#include "ToolFiles.h"

// samples are interleaved when channels is 2.
Bytes EncodeWave(const std::vector<int16_t>& samples, int channels, int rate);
