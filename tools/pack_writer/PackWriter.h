// Writes packs in the layout the game reads: entries {data size u32 LE, name length u32 LE, name
// bytes XORed with the 4-byte key, data}, led by a count entry "*=<n>" that bounds the lookup.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ToolFiles.h"

struct PackEntry {
  std::string name;  // 8-bit, exactly as the game asks for it ("_raw.full.Win32/_level_0.raw")
  Bytes data;
};

// Raw building blocks, unchecked, so that tests can also build damaged packs.
void AppendPackHeader(Bytes* pack, uint32_t dataSize, uint32_t nameLength);
void AppendPackName(Bytes* pack, const std::string& name, uint32_t key);
void AppendPackEntry(Bytes* pack, const std::string& name, const Bytes& data, uint32_t key);
void AppendPackCountEntry(Bytes* pack, long long count, uint32_t key);

// The whole pack, entries in the given order, led by a count entry when withCount is set. Fails
// for an empty name, a name of 260 bytes or more, a name that reads as a count entry, two names
// equal without ASCII case, and data of 4 GiB or more.
bool BuildPack(const std::vector<PackEntry>& entries, uint32_t key, bool withCount, Bytes* pack,
               std::string* error);

// Every file under folder, named by its path relative to folder with "/" separators (the form the
// game asks for), sorted by name.
bool CollectPackFolder(const std::string& folder, std::vector<PackEntry>* entries, std::string* error);
