// Reads ps.1.x shader text (version line, instructions, operands, modifiers, comments) into a
// program; the rules of the version are checked afterwards by ValidateProgram.
#pragma once

#include <string>

#include "PixelShaderProgram.h"

namespace pixelshader {

HRESULT ParseProgramText(const char* text, size_t length, Program* program, std::string* errors);

}  // namespace pixelshader
