// The decoded form of a ps.1.1 - ps.1.4 pixel shader, shared by the text assembler, the token
// reader and the GLSL writer, with the rules every accepted shader keeps.
#pragma once

#include <string>
#include <vector>

#include "win32/Win32Types.h"

namespace pixelshader {

constexpr HRESULT kFail = HRESULT(0x80000001);

// Opcode numbers of the token format.
enum Opcode : DWORD {
  kOpNop = 0,
  kOpMov = 1,
  kOpAdd = 2,
  kOpSub = 3,
  kOpMad = 4,
  kOpMul = 5,
  kOpDp3 = 8,
  kOpDp4 = 9,
  kOpLrp = 18,
  kOpTexCoord = 64,  // texcoord; texcrd in ps.1.4
  kOpTex = 66,       // tex; texld in ps.1.4
  kOpCnd = 80,
  kOpDef = 81,
  kOpCmp = 88,
  kOpPhase = 0xFFFD,
  kOpComment = 0xFFFE,
};

constexpr DWORD kVersionBase = 0xFFFF0000u;
constexpr DWORD kEndToken = 0x0000FFFFu;
constexpr DWORD kCoIssueBit = 0x40000000u;
constexpr DWORD kParamBit = 0x80000000u;
constexpr DWORD kSaturateBit = 0x00100000u;
constexpr DWORD kNoSwizzle = 0xE4;

enum RegisterType : DWORD {
  kRegTemp = 0,     // r
  kRegInput = 1,    // v
  kRegConst = 2,    // c
  kRegTexture = 3,  // t
};

enum SourceModifier : DWORD {
  kModNone = 0,
  kModNeg = 1,
  kModBias = 2,
  kModBiasNeg = 3,
  kModSign = 4,  // _bx2
  kModSignNeg = 5,
  kModComp = 6,  // 1 - x
  kModX2 = 7,
  kModX2Neg = 8,
  kModDz = 9,
  kModDw = 10,
};

// Register limits this layer offers (texture stages and coordinate sets s0-s3 / t0-t3).
constexpr unsigned kConstCount = 8;
constexpr unsigned kInputCount = 2;
constexpr unsigned kTextureCount = 4;

// One register operand. Destinations use writeMask, shift and saturate; sources use swizzle and
// modifier. text is the operand as written (or as disassembled from tokens) for error messages.
struct Param {
  RegisterType type = kRegTemp;
  unsigned number = 0;
  DWORD writeMask = 0xF;
  int shift = 0;  // -3 (_d8) .. 3 (_x8)
  bool saturate = false;
  DWORD swizzle = kNoSwizzle;
  SourceModifier modifier = kModNone;
  std::string text;
};

struct Instruction {
  Opcode opcode = kOpNop;
  bool coIssue = false;
  bool hasDest = false;
  Param dest;
  std::vector<Param> sources;
  DWORD defBits[4] = {0, 0, 0, 0};  // def: the four values as float bits
  std::string name;                 // the mnemonic as written or disassembled
  int line = 0;                     // text source: 1-based line; 0 for a token stream
  size_t tokenIndex = 0;            // token stream: index of the instruction token
};

struct Program {
  unsigned minor = 1;  // ps.1.<minor>
  std::vector<Instruction> instructions;
};

// The spellings of the instruction scales (after '_') and their shift values.
struct ScaleName {
  const char* name;
  int shift;
};
extern const ScaleName kScaleNames[6];

// The spellings of the source modifiers written after the register, plain and negated.
struct SourceModifierName {
  const char* name;
  SourceModifier plain;
  SourceModifier negated;  // kModNone: cannot be negated
};
extern const SourceModifierName kSourceModifierNames[7];

// "line 3" for text, "token 7" for a token stream.
std::string DescribeLocation(const Instruction& instruction);

// The operand in shader syntax, such as "-t0_bx2" or "r0.rgb".
std::string DisassembleParam(const Param& param, bool isDest);

// The mnemonic of an opcode for a version, or "" when it is not one this layer supports.
const char* OpcodeName(Opcode opcode, unsigned minor);

// Number of source operands of an opcode (def's four values not counted).
unsigned SourceCount(Opcode opcode, unsigned minor);

// Checks the register, modifier, ordering and initialisation rules of the shader's version.
HRESULT ValidateProgram(const Program& program, std::string* errors);

// Appends the token stream of a validated program: version, instructions, end.
void EncodeProgram(const Program& program, std::vector<DWORD>* tokens);

// Reads a token stream into a program, checking its bounds and every field.
HRESULT DecodeProgram(const DWORD* tokens, size_t count, Program* program, std::string* errors);

}  // namespace pixelshader
