// A temporary folder for tests that write files; removed with everything in it at the end.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "win32/Win32File.h"

class TempFolder {
 public:
  TempFolder() {
    // mkdtemp replaces the six X in place with characters that make the name unique, so it needs a
    // writable, zero-terminated copy of the pattern.
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane_test_XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    // On failure path_ stays empty and the destructor then removes nothing; File would give names
    // directly under the root.
    if (mkdtemp(buffer.data())) path_ = buffer.data();
  }
  ~TempFolder() {
    if (!path_.empty()) std::filesystem::remove_all(path_);
  }
  // A copy would share the folder, and the first of the two destroyed would delete it under the
  // other.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  std::u16string WideFile(const std::string& name) const { return Utf8ToWide(File(name).c_str()); }

  void Write(const std::string& name, const std::string& bytes) const {
    // The stream closes on return, so the bytes are there for whoever opens the file next.
    std::ofstream out(File(name), std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
  }
  void Write(const std::string& name, const std::vector<unsigned char>& bytes) const {
    Write(name, std::string(bytes.begin(), bytes.end()));
  }
  std::string Read(const std::string& name) const {
    // A missing file reads as an empty string, so a test for absence has to ask the file system
    // instead.
    std::ifstream in(File(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::string path_;
};
