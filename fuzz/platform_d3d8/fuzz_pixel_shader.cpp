// Feeds arbitrary bytes to the pixel-shader assembler as text and to the GLSL translator as a
// token stream; whatever the assembler accepts must translate.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "d3d8/PixelShaderAssembler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<DWORD> tokens;
  std::string errors, glsl;
  if (AssemblePixelShaderText(reinterpret_cast<const char*>(data), size, &tokens, &errors) == 0) {
    if (TranslatePixelShaderToGlsl(tokens.data(), tokens.size(), &glsl, &errors) != 0) std::abort();
  } else if (errors.empty()) {
    std::abort();
  }
  std::vector<DWORD> raw(size / sizeof(DWORD));
  if (!raw.empty()) std::memcpy(raw.data(), data, raw.size() * sizeof(DWORD));
  TranslatePixelShaderToGlsl(raw.data(), raw.size(), &glsl, &errors);
  return 0;
}
