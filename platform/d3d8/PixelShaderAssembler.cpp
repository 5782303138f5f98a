/*
 * Chains the pixel-shader stages into two conversions: text to tokens, and tokens to GLSL. Each
 * fills a Program, has it validated and only then writes output, stopping at the first stage that
 * fails.
 */
#include "PixelShaderAssembler.h"

#include "PixelShaderGlsl.h"
#include "PixelShaderParser.h"
#include "PixelShaderProgram.h"

using pixelshader::kFail;
using pixelshader::Program;

HRESULT AssemblePixelShaderText(const char* text, size_t length, std::vector<DWORD>* tokens,
                                std::string* errors) {
  if (errors) errors->clear();
  if (!tokens) {
    if (errors) *errors = "no token buffer";
    return kFail;
  }
  // Cleared up front and filled only after validation, so the caller finds an empty vector after
  // any failure.
  tokens->clear();
  Program program;
  HRESULT r = pixelshader::ParseProgramText(text, length, &program, errors);
  if (r < 0) return r;
  r = pixelshader::ValidateProgram(program, errors);
  if (r < 0) return r;
  pixelshader::EncodeProgram(program, tokens);
  return 0;
}

HRESULT TranslatePixelShaderToGlsl(const DWORD* tokens, size_t count, std::string* glslFragmentSource,
                                   std::string* errors) {
  if (errors) errors->clear();
  if (!glslFragmentSource) {
    if (errors) *errors = "no output for the fragment shader";
    return kFail;
  }
  glslFragmentSource->clear();
  Program program;
  HRESULT r = pixelshader::DecodeProgram(tokens, count, &program, errors);
  if (r < 0) return r;
  // Decoded tokens are validated as well, because the GLSL writer uses register numbers as array
  // indices without checking them.
  r = pixelshader::ValidateProgram(program, errors);
  if (r < 0) return r;
  *glslFragmentSource = pixelshader::WriteProgramGlsl(program);
  return 0;
}
