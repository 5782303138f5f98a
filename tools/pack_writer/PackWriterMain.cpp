// pack_writer: builds a pack from a folder or from a list of files.
//
//   pack_writer --key KEY --output FILE.pak [--no-count] --folder DIR
//   pack_writer --key KEY --output FILE.pak [--no-count] [NAME=]FILE...
//
// Folder entries are named by their relative paths with "/" separators; a listed file is named
// NAME, or its file name when no NAME= is given.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "PackWriter.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: pack_writer --key KEY --output FILE.pak [--no-count] --folder DIR\n"
               "       pack_writer --key KEY --output FILE.pak [--no-count] [NAME=]FILE...\n");
  return 2;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "pack_writer: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string keyText, output, folder;
  bool withCount = true;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "--key" || a == "--output" || a == "--folder") && i + 1 < argc) {
      std::string& target = a == "--key" ? keyText : a == "--output" ? output : folder;
      target = argv[++i];
    } else if (a == "--no-count") {
      withCount = false;
    } else if (!a.empty() && a[0] == '-') {
      return Usage();
    } else {
      files.push_back(a);
    }
  }
  uint32_t key = 0;
  if (output.empty() || (folder.empty() == files.empty())) return Usage();
  if (!ParseKey(keyText, &key)) return Fail("the key must be a 32-bit number, such as 0x5A3C96E1");

  std::string error;
  std::vector<PackEntry> entries;
  if (!folder.empty()) {
    if (!CollectPackFolder(folder, &entries, &error)) return Fail(error);
  } else {
    for (const std::string& f : files) {
      PackEntry e;
      size_t eq = f.find('=');
      std::string path = eq == std::string::npos ? f : f.substr(eq + 1);
      e.name = eq == std::string::npos ? std::filesystem::path(f).filename().string() : f.substr(0, eq);
      if (!ReadWholeFile(path, &e.data, &error)) return Fail(error);
      entries.push_back(std::move(e));
    }
  }
  Bytes pack;
  if (!BuildPack(entries, key, withCount, &pack, &error)) return Fail(error);
  if (!WriteFileReplacing(output, pack, &error)) return Fail(error);
  return 0;
}
