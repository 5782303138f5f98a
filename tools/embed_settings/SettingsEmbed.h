// Turns settings texts into the scrambled blocks that the program carries and reads with
// CParametersEmbedded, and writes the C++ source and header that hold them.
#pragma once

#include <cstdint>
#include <string>

#include "ToolFiles.h"

// The stored block of a settings text: four header bytes and a line end before the text, the whole
// XORed with the key's four bytes. The header is chosen so that the stored block's first
// little-endian word equals the block's length, which tells the reader to descramble it; after
// descrambling it is a line of its own that matches no section. With key 0 the block stays plain.
// Fails (empty result) for texts of 4 GiB or more.
Bytes ScrambleSettingsText(const Bytes& text, uint32_t key);

// The generated files: namespace `space` holds kEngineSettings / kEngineSettingsSize and
// kGameSettings / kGameSettingsSize. headerName is how the source includes the header.
std::string SettingsHeaderText(const std::string& space);
std::string SettingsSourceText(const std::string& space, const std::string& headerName, const Bytes& engineBlock,
                               const Bytes& gameBlock);
