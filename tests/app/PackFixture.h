// Packs for the tests, built with the pack writer and opened as a PackHandle over an anonymous
// temporary file.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

#include "OrvaneBytes.h"
#include "PackHandle.h"
#include "PackWriter.h"

inline Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

class OpenPack {
 public:
  explicit OpenPack(const Bytes& bytes, DWORD directoryOffset = 0) {
    std::memset(&handle, 0, sizeof handle);
    handle.file = std::tmpfile();
    if (handle.file && !bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), handle.file);
    handle.directoryOffset = directoryOffset;
  }
  ~OpenPack() {
    if (handle.file) std::fclose(handle.file);
  }
  OpenPack(const OpenPack&) = delete;
  OpenPack& operator=(const OpenPack&) = delete;

  // The bytes at the pack's current position.
  std::string ReadHere(size_t n) {
    std::string s(n, '\0');
    s.resize(std::fread(&s[0], 1, n, handle.file));
    return s;
  }

  PackHandle handle;
};

// A pack of the given entries, scrambled with the build's key.
inline Bytes MakePack(const std::vector<PackEntry>& entries, bool withCount = true) {
  Bytes pack;
  std::string error;
  BuildPack(entries, kBuildScrambleKey, withCount, &pack, &error);
  return pack;
}
