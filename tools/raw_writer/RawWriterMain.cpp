// raw_writer --input <description.txt> --output <file.raw> [--include <folder>]
// Builds a raw data file from a text description (see RawWriter.h); the files it names are read
// below the include folder.

#include <cstdio>
#include <string>

#include "RawWriter.h"
#include "ToolFiles.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: raw_writer --input <description.txt> --output <file.raw> [--include <folder>]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string input, output, include;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (i + 1 >= argc) return Usage();
    if (option == "--input") {
      input = argv[++i];
    } else if (option == "--output") {
      output = argv[++i];
    } else if (option == "--include") {
      include = argv[++i];
    } else {
      return Usage();
    }
  }
  if (input.empty() || output.empty()) return Usage();

  Bytes text;
  std::string error;
  if (!ReadWholeFile(input, &text, &error)) {
    std::fprintf(stderr, "raw_writer: %s\n", error.c_str());
    return 1;
  }
  RawWriter writer;
  writer.SetIncludeFolder(include);
  if (!writer.Parse(std::string(text.begin(), text.end()), &error) || !writer.Write(output, &error)) {
    std::fprintf(stderr, "raw_writer: %s: %s\n", input.c_str(), error.c_str());
    return 1;
  }
  return 0;
}
