// d3d8/PixelShaderAssembler.h
// The pixel-shader assembler of the Direct3D 8 layer (ps.1.1 - ps.1.4, the instructions that
// fixed-function effects use) and the translation of its token stream to a GLSL fragment shader.
#pragma once
#include <string>
#include <vector>
#include "win32/Win32Types.h"
// Assembles pixel-shader text into the Direct3D 8 token stream.
HRESULT AssemblePixelShaderText(const char* text, size_t length, std::vector<DWORD>* tokens, std::string* errors);
// Translates a token stream into a GLSL 1.20 fragment shader.
HRESULT TranslatePixelShaderToGlsl(const DWORD* tokens, size_t count, std::string* glslFragmentSource, std::string* errors);
