// Stand-ins for the pixel-shader assembler while it is built elsewhere: they refuse everything,
// so only the paths that do not need a shader can be tested with them.
#include "d3d8/D3D8Shaders.h"

__attribute__((weak)) HRESULT AssemblePixelShaderText(const char*, size_t, std::vector<DWORD>* tokens,
                                                      std::string* errors) {
  if (tokens) tokens->clear();
  if (errors) *errors = "no pixel-shader assembler in this build";
  return HRESULT(0x80000001);
}

__attribute__((weak)) HRESULT TranslatePixelShaderToGlsl(const DWORD*, size_t, std::string* glsl,
                                                         std::string* errors) {
  if (glsl) glsl->clear();
  if (errors) *errors = "no pixel-shader translator in this build";
  return HRESULT(0x80000001);
}
