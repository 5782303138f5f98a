// Writes a validated ps.1.x program as a GLSL 1.20 fragment shader: texture stages are the
// sampler2D uniforms s0-s3, constants the uniform array c[8], r0 the fragment colour.
#pragma once

#include <string>

#include "PixelShaderProgram.h"

namespace pixelshader {

std::string WriteProgramGlsl(const Program& program);

}  // namespace pixelshader
