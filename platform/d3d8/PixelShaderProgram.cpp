/*
 * Converts pixel shader programs to and from the Direct3D token stream, and spells operands and
 * mnemonics as shader text. EncodeProgram packs instruction records into tokens without checking
 * them; DecodeProgram walks a stream, checks its bounds and bit fields, and fills the same
 * records. The decoder also disassembles each operand and builds the mnemonic, so that later
 * messages can quote shader syntax for input that had no text. Version rules such as register
 * counts are left to ValidateProgram, which has to run before EncodeProgram.
 */
#include "PixelShaderProgram.h"

#include <cstdio>

namespace pixelshader {

namespace {

const char kComponentLetters[] = "rgba";

// A null errors drops the message; the failure code is returned either way.
HRESULT Fail(std::string* errors, size_t tokenIndex, const std::string& message) {
  if (errors) *errors = "token " + std::to_string(tokenIndex) + ": " + message;
  return kFail;
}

std::string Hex(DWORD value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(value));
  return buffer;
}

std::string RegisterName(const Param& param) {
  static const char kLetters[] = "rvct";
  std::string name(1, param.type <= kRegTexture ? kLetters[param.type] : '?');
  return name + std::to_string(param.number);
}

// Each pair of bits selects the component read for one channel, lowest pair first. 0xA4 is 10 10
// 01 00, so it reads x, y, z, z and is written .xyz; 0x1B has no short form and comes out as
// .wzyx.
std::string SwizzleText(DWORD swizzle) {
  switch (swizzle) {
    case kNoSwizzle:
      return "";
    case 0x00:
      return ".r";
    case 0x55:
      return ".g";
    case 0xAA:
      return ".b";
    case 0xFF:
      return ".a";
    case 0xA4:
      return ".xyz";
    case 0xF4:
      return ".xyw";
    default:
      break;
  }
  static const char kXyzw[] = "xyzw";
  std::string text = ".";
  for (int c = 0; c < 4; ++c) text += kXyzw[(swizzle >> (2 * c)) & 3];
  return text;
}

// A shift without a spelling still gets a visible suffix: a decoded 4 becomes "_shift4", so an
// error message shows what the token held.
std::string ShiftText(int shift) {
  for (const ScaleName& s : kScaleNames) {
    if (s.shift == shift) return std::string("_") + s.name;
  }
  return shift == 0 ? "" : "_shift" + std::to_string(shift);
}

// The signed shift is kept as four bits of two's complement, so _d2 (-1) is stored as 0xF. A
// destination r0.rgb with _x2_sat packs to 0x81170000.
DWORD EncodeDest(const Param& param) {
  return kParamBit | (static_cast<DWORD>(param.type) << 28) | param.number | (param.writeMask << 16) |
         (param.saturate ? kSaturateBit : 0) | ((static_cast<DWORD>(param.shift) & 0xF) << 24);
}

// The selector sits in bits 16-23 and the modifier in bits 24-27; -t0_bx2 packs to 0xB5E40000.
DWORD EncodeSource(const Param& param) {
  return kParamBit | (static_cast<DWORD>(param.type) << 28) | param.number | (param.swizzle << 16) |
         (static_cast<DWORD>(param.modifier) << 24);
}

// Reads the register type and number common to both kinds of parameter token.
HRESULT DecodeRegister(DWORD token, size_t index, Param* param, std::string* errors) {
  if (!(token & kParamBit)) return Fail(errors, index, "expected a parameter token, found " + Hex(token));
  if (token & 0x0000E000) return Fail(errors, index, "reserved bits set in parameter token " + Hex(token));
  DWORD type = (token >> 28) & 0x7;
  if (type > kRegTexture)
    return Fail(errors, index, "unsupported register type in parameter token " + Hex(token));
  param->type = static_cast<RegisterType>(type);
  // The number can be as high as 8191 here. It must pass the validator's range check before it is
  // used as an index.
  param->number = token & 0x1FFF;
  return 0;
}

HRESULT DecodeDest(DWORD token, size_t index, Param* param, std::string* errors) {
  HRESULT r = DecodeRegister(token, index, param, errors);
  if (r < 0) return r;
  // Bits 20-23 hold the destination modifiers. Bit 20 is saturate, so the mask 0xE refuses the
  // other three.
  if ((token >> 20) & 0xE) return Fail(errors, index, "unsupported destination modifier in " + Hex(token));
  param->writeMask = (token >> 16) & 0xF;
  param->saturate = (token & kSaturateBit) != 0;
  int shift = static_cast<int>((token >> 24) & 0xF);
  // Sign-extends the four-bit field: 0xF becomes -1 and 0x8 becomes -8. Values outside -3 to 3
  // pass here and are refused by the validator.
  param->shift = shift >= 8 ? shift - 16 : shift;
  // Comes last because the text is built from the type, number and mask set above.
  param->text = DisassembleParam(*param, true);
  return 0;
}

HRESULT DecodeSource(DWORD token, size_t index, Param* param, std::string* errors) {
  HRESULT r = DecodeRegister(token, index, param, errors);
  if (r < 0) return r;
  param->swizzle = (token >> 16) & 0xFF;
  DWORD modifier = (token >> 24) & 0xF;
  // Values 11 to 15 have no enumerator, so they are refused before the cast.
  if (modifier > kModDw) return Fail(errors, index, "unsupported source modifier in " + Hex(token));
  param->modifier = static_cast<SourceModifier>(modifier);
  param->text = DisassembleParam(*param, false);
  return 0;
}

}  // namespace

const ScaleName kScaleNames[6] = {{"x2", 1}, {"x4", 2}, {"x8", 3}, {"d2", -1}, {"d4", -2}, {"d8", -3}};

// Order matters: db and da repeat the modifiers of dz and dw, and DisassembleParam stops at the
// first match, so the dz and dw rows must come first to be the spellings it prints.
const SourceModifierName kSourceModifierNames[7] = {
    {"bias", kModBias, kModBiasNeg}, {"bx2", kModSign, kModSignNeg}, {"x2", kModX2, kModX2Neg},
    {"dz", kModDz, kModNone},        {"dw", kModDw, kModNone},       {"db", kModDz, kModNone},
    {"da", kModDw, kModNone}};

std::string DescribeLocation(const Instruction& instruction) {
  if (instruction.line > 0) return "line " + std::to_string(instruction.line);
  return "token " + std::to_string(instruction.tokenIndex);
}

// A destination's shift and saturate are left out, because they belong to the mnemonic:
// DecodeProgram adds them to the instruction name.
std::string DisassembleParam(const Param& param, bool isDest) {
  if (isDest) {
    std::string text = RegisterName(param);
    if (param.writeMask != 0xF) {
      text += '.';
      for (int c = 0; c < 4; ++c) {
        if (param.writeMask & (1u << c)) text += kComponentLetters[c];
      }
    }
    return text;
  }
  std::string prefix, suffix;
  if (param.modifier == kModNeg) prefix = "-";
  if (param.modifier == kModComp) prefix = "1-";
  for (const SourceModifierName& m : kSourceModifierNames) {
    // The kModNone test keeps a plain source from matching the rows that cannot be negated;
    // without it r0 would print as "-r0_dz".
    bool negated = m.negated != kModNone && m.negated == param.modifier;
    if (m.plain == param.modifier || negated) {
      prefix = negated ? "-" : "";
      suffix = std::string("_") + m.name;
      break;
    }
  }
  return prefix + RegisterName(param) + suffix + SwizzleText(param.swizzle);
}

// The empty string doubles as the version test: DecodeProgram and the validator both refuse an
// opcode whose name is empty.
const char* OpcodeName(Opcode opcode, unsigned minor) {
  bool v14 = minor >= 4;
  switch (opcode) {
    case kOpNop:
      return "nop";
    case kOpMov:
      return "mov";
    case kOpAdd:
      return "add";
    case kOpSub:
      return "sub";
    case kOpMad:
      return "mad";
    case kOpMul:
      return "mul";
    case kOpDp3:
      return "dp3";
    case kOpDp4:
      return minor >= 2 ? "dp4" : "";
    case kOpLrp:
      return "lrp";
    case kOpTexCoord:
      return v14 ? "texcrd" : "texcoord";
    case kOpTex:
      return v14 ? "texld" : "tex";
    case kOpCnd:
      return "cnd";
    case kOpDef:
      return "def";
    case kOpCmp:
      return minor >= 2 ? "cmp" : "";
    case kOpPhase:
      return v14 ? "phase" : "";
    default:
      return "";
  }
}

// DecodeProgram uses this count to find where the next instruction starts, so a wrong value would
// misread the rest of the stream.
unsigned SourceCount(Opcode opcode, unsigned minor) {
  switch (opcode) {
    case kOpMov:
      return 1;
    case kOpAdd:
    case kOpSub:
    case kOpMul:
    case kOpDp3:
    case kOpDp4:
      return 2;
    case kOpMad:
    case kOpLrp:
    case kOpCnd:
    case kOpCmp:
      return 3;
    case kOpTex:
    case kOpTexCoord:
      return minor >= 4 ? 1 : 0;
    default:
      return 0;
  }
}

void EncodeProgram(const Program& program, std::vector<DWORD>* tokens) {
  // Builds the version token, such as 0xFFFF0104 for ps.1.4.
  tokens->push_back(kVersionBase | 0x0100 | program.minor);
  for (const Instruction& in : program.instructions) {
    tokens->push_back(static_cast<DWORD>(in.opcode) | (in.coIssue ? kCoIssueBit : 0));
    if (in.hasDest) tokens->push_back(EncodeDest(in.dest));
    if (in.opcode == kOpDef) {
      // The four values go out as raw float bits, without the parameter bit that register operands
      // carry.
      tokens->insert(tokens->end(), in.defBits, in.defBits + 4);
      continue;
    }
    for (const Param& source : in.sources) tokens->push_back(EncodeSource(source));
  }
  tokens->push_back(kEndToken);
}

// On failure the program keeps the instructions read so far, so its contents count only when the
// result is 0.
HRESULT DecodeProgram(const DWORD* tokens, size_t count, Program* program, std::string* errors) {
  program->instructions.clear();
  if (!tokens || count == 0) return Fail(errors, 0, "the token stream is empty");
  DWORD version = tokens[0];
  DWORD minor = version & 0xFF;
  if ((version & 0xFFFFFF00u) != (kVersionBase | 0x0100) || minor < 1 || minor > 4) {
    return Fail(errors, 0, "unsupported version token " + Hex(version) + " (ps.1.1 to ps.1.4 are supported)");
  }
  program->minor = minor;
  size_t i = 1;
  for (;;) {
    if (i >= count) return Fail(errors, i, "the token stream ends without its end token");
    DWORD token = tokens[i];
    // Tokens after the end token are not looked at.
    if (token == kEndToken) return 0;
    DWORD opcode = token & 0xFFFF;
    if (opcode == kOpComment && !(token & kParamBit)) {
      size_t size = (token >> 16) & 0x7FFF;
      // i is below count, so the subtraction cannot wrap. A comment of size 3 at index 1 covers
      // tokens 2 to 4, and reading resumes at 5.
      if (size > count - i - 1) return Fail(errors, i, "the comment runs past the end of the token stream");
      i += 1 + size;
      continue;
    }
    if (token & kParamBit) return Fail(errors, i, "expected an instruction token, found " + Hex(token));
    // The mask leaves out bit 30, the co-issue flag, and bit 31, tested just above.
    if (token & 0x3FFF0000) return Fail(errors, i, "reserved bits set in instruction token " + Hex(token));
    const char* name = OpcodeName(static_cast<Opcode>(opcode), minor);
    if (!*name)
      return Fail(errors, i,
                  "unsupported opcode " + std::to_string(opcode) + " in ps.1." + std::to_string(minor) +
                      " (" + Hex(token) + ")");
    Instruction in;
    in.opcode = static_cast<Opcode>(opcode);
    in.coIssue = (token & kCoIssueBit) != 0;
    in.tokenIndex = i;
    in.hasDest = in.opcode != kOpNop && in.opcode != kOpPhase;
    unsigned sources = SourceCount(in.opcode, minor);
    size_t params = (in.hasDest ? 1 : 0) + (in.opcode == kOpDef ? 4 : sources);
    // This one check covers every operand read below, so those reads need no bounds test of their
    // own.
    if (params > count - i - 1)
      return Fail(errors, i, std::string(name) + " runs past the end of the token stream");
    size_t at = i + 1;
    if (in.hasDest) {
      HRESULT r = DecodeDest(tokens[at], at, &in.dest, errors);
      if (r < 0) return r;
      ++at;
    }
    if (in.opcode == kOpDef) {
      for (int c = 0; c < 4; ++c) in.defBits[c] = tokens[at++];
    } else {
      in.sources.resize(sources);
      for (Param& source : in.sources) {
        HRESULT r = DecodeSource(tokens[at], at, &source, errors);
        if (r < 0) return r;
        ++at;
      }
    }
    in.name = name;
    // def keeps its bare name; a shift or saturate on it is refused by the validator.
    if (in.hasDest && in.opcode != kOpDef)
      in.name += ShiftText(in.dest.shift) + (in.dest.saturate ? "_sat" : "");
    program->instructions.push_back(std::move(in));
    i = at;
  }
}

}  // namespace pixelshader
