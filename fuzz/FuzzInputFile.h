// The fuzz input written to a file, for the readers that take a path: one folder per process in
// the temporary folder, emptied again when the process ends.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "win32/Win32Types.h"

class FuzzInputFile {
 public:
  // name: the file's name in the folder ("input.3ds").
  explicit FuzzInputFile(const char* name) {
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern = std::string(temporary && temporary[0] ? temporary : "/tmp") + "/orvane-fuzz-XXXXXX";
    if (!mkdtemp(&pattern[0])) return;
    folder_ = pattern;
    host_ = folder_ + "/" + name;
    for (char c : host_) wide_ += WCHAR(static_cast<unsigned char>(c));
  }
  ~FuzzInputFile() {
    if (folder_.empty()) return;
    std::remove(host_.c_str());
    ::rmdir(folder_.c_str());
  }
  FuzzInputFile(const FuzzInputFile&) = delete;
  FuzzInputFile& operator=(const FuzzInputFile&) = delete;

  // Replaces the file's bytes; false when it cannot be written.
  bool Write(const uint8_t* data, size_t size) {
    if (host_.empty()) return false;
    FILE* file = std::fopen(host_.c_str(), "wb");
    if (!file) return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
  }
  // The path as the engine takes it (UTF-16) and as the host names it.
  const WCHAR* Path() const { return wide_.c_str(); }
  const std::string& HostPath() const { return host_; }

 private:
  std::string folder_;
  std::string host_;
  std::u16string wide_;
};
