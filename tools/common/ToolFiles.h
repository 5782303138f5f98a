// File and argument helpers of the build-time tools.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

typedef std::vector<unsigned char> Bytes;

// The whole file; false with a message in error when it cannot be read.
bool ReadWholeFile(const std::string& path, Bytes* bytes, std::string* error);

// Writes bytes to a temporary file beside path and renames it into place. With keepIfSame, a
// file that already holds exactly these bytes is left alone (generated sources then do not make
// their library rebuild).
bool WriteFileReplacing(const std::string& path, const Bytes& bytes, std::string* error, bool keepIfSame = false);

// A 32-bit key written in decimal or as 0x... hexadecimal; false for anything else.
bool ParseKey(const std::string& text, uint32_t* key);
