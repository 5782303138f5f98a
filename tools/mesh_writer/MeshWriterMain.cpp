// mesh_writer --input <description.txt> --output <mesh.3dx> [--animations <mesh.ani.3dx>]
// Builds the mesh of a text description (see MeshWriter.h) and writes it as a version 32 .3dx
// file, and its animation channels as an .ani.3dx file when asked.

#include <cstdio>
#include <cstring>
#include <string>

#include "MeshWriter.h"
#include "ToolFiles.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: mesh_writer --input <description.txt> --output <mesh.3dx> [--animations <mesh.ani.3dx>]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string input, output, animations;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (i + 1 >= argc) return Usage();
    if (option == "--input") {
      input = argv[++i];
    } else if (option == "--output") {
      output = argv[++i];
    } else if (option == "--animations") {
      animations = argv[++i];
    } else {
      return Usage();
    }
  }
  if (input.empty() || output.empty()) return Usage();

  Bytes text;
  std::string error;
  if (!ReadWholeFile(input, &text, &error)) {
    std::fprintf(stderr, "mesh_writer: %s\n", error.c_str());
    return 1;
  }
  MeshWriter writer;
  if (!writer.Parse(std::string(text.begin(), text.end()), &error) || !writer.WriteMesh(output, &error) ||
      (!animations.empty() && !writer.WriteAnimations(animations, &error))) {
    std::fprintf(stderr, "mesh_writer: %s: %s\n", input.c_str(), error.c_str());
    return 1;
  }
  return 0;
}
