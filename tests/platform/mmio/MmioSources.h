// Opens the same bytes as a memory block or as a disk file with several buffer sizes, so that
// every mmio test runs over each way the game reads a RIFF file.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "mmio/MMIO.h"
#include "win32/Win32File.h"

enum class MmioSource { Memory, FileDefaultBuffer, FileSmallBuffer, FileUnbuffered };

// The text becomes the suffix of the parameterised test names, so it must stay unique per source
// and keep to letters, digits and underscores, as GoogleTest demands.
inline const char* MmioSourceName(MmioSource s) {
  switch (s) {
    case MmioSource::Memory: return "Memory";
    case MmioSource::FileDefaultBuffer: return "FileDefaultBuffer";
    case MmioSource::FileSmallBuffer: return "FileSmallBuffer";
    case MmioSource::FileUnbuffered: return "FileUnbuffered";
  }
  return "?";
}

class MmioOpener {
 public:
  // Closes the handle before the file goes. A test that closes the handle itself must also set it
  // to null, or it is closed twice.
  ~MmioOpener() {
    if (handle) mmioClose(handle, 0);
    if (!path.empty()) unlink(path.c_str());
  }

  // The process id keeps test programs that run side by side apart; within one process the same
  // stem gives the same path.
  static std::string TempPath(const char* stem) {
    return testing::TempDir() + "mmio_" + std::to_string(getpid()) + "_" + stem;
  }

  static bool WriteFile(const std::string& p, const std::vector<uint8_t>& bytes) {
    FILE* f = fopen(p.c_str(), "wb");
    if (!f) return false;
    // An empty vector may have a null data pointer, so fwrite is skipped for it.
    bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the test so that the file is closed even after a short write; its own
    // result catches bytes that fail at the final flush.
    return fclose(f) == 0 && ok;
  }

  HMMIO Open(MmioSource source, const std::vector<uint8_t>& bytes) {
    // The memory source is given a pointer into this copy, so it must not be resized while the
    // handle is open.
    data = bytes;
    MMIOINFO info = {};
    if (source == MmioSource::Memory) {
      info.fccIOProc = FOURCC_MEM;
      static char empty = 0;
      // An empty vector may give null, and a memory open without a buffer is refused; the static
      // byte stands in, with length 0.
      info.pchBuffer = data.empty() ? &empty : reinterpret_cast<HPSTR>(data.data());
      info.cchBuffer = LONG(data.size());
      handle = mmioOpenW(nullptr, &info, MMIO_READ);
      return handle;
    }
    path = TempPath("source.wav");
    if (!WriteFile(path, data)) return nullptr;
    std::u16string wide = Utf8ToWide(path.c_str());
    DWORD flags = MMIO_READ;
    if (source == MmioSource::FileDefaultBuffer) flags |= MMIO_ALLOCBUF;
    if (source == MmioSource::FileSmallBuffer) {
      flags |= MMIO_ALLOCBUF;
      // Smaller than the 9-byte reads in the tests, so one such read cannot be served from a
      // single buffer.
      info.cchBuffer = 7;
    }
    handle = mmioOpenW(wide.c_str(), source == MmioSource::FileSmallBuffer ? &info : nullptr, flags);
    return handle;
  }

  std::vector<uint8_t> data;
  std::string path;
  HMMIO handle = nullptr;
};

class MmioSourceTest : public testing::TestWithParam<MmioSource> {
 protected:
  HMMIO Open(const std::vector<uint8_t>& bytes) { return opener_.Open(GetParam(), bytes); }
  // A seek by zero from the current place moves nothing and returns the position.
  LONG Tell() { return mmioSeek(opener_.handle, 0, SEEK_CUR); }
  MmioOpener opener_;
};

#define MMIO_ALL_SOURCES(suite)                                                                              \
  INSTANTIATE_TEST_SUITE_P(AllSources, suite,                                                                \
                           testing::Values(MmioSource::Memory, MmioSource::FileDefaultBuffer,                \
                                           MmioSource::FileSmallBuffer, MmioSource::FileUnbuffered),         \
                           [](const testing::TestParamInfo<MmioSource>& i) { return MmioSourceName(i.param); })
