// The pixel-shader assembler under D3DXAssembleShader and CreatePixelShader: ps.1.1 to ps.1.4
// text to the Direct3D 8 token stream, and a token stream to an OpenGL fragment shader.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "D3D8Types.h"

// Assembles shader text into its tokens (version token first, end token last). On failure the
// result is negative and errors tells why (line and instruction).
HRESULT AssemblePixelShaderText(const char* text, size_t length, std::vector<DWORD>* tokens, std::string* errors);

// Translates a token stream into a GLSL 1.20 fragment shader that reads gl_TexCoord[n], the
// sampler2D uniforms "s0" to "s3", the uniform vec4 array "c[8]", gl_Color for v0 and
// gl_SecondaryColor for v1.
HRESULT TranslatePixelShaderToGlsl(const DWORD* tokens, size_t count, std::string* glslFragmentSource,
                                   std::string* errors);
