/*
 * Turns a pixel-shader program into GLSL source text. The GlslWriter constructor scans the
 * instructions to learn which samplers, helper functions and inline constants are needed, since
 * these must be declared ahead of main. Run then emits the declarations and walks the instructions
 * in order, copying operands into a0 to a2, computing into p0 or p1 and finally storing into the
 * destination register. That detour lets a co-issued pair read its operands before either result
 * is stored. The program must have been validated, as register numbers index fixed arrays here.
 */
#include "PixelShaderGlsl.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace pixelshader {

namespace {

const char kXyzw[] = "xyzw";

// A GLSL float literal that does not depend on the C locale.
std::string FloatLiteral(float value) {
  // The shortest form that reads back as the same float fits easily in 32 characters.
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  // A literal without a point gets one, ahead of an exponent if there is one: 1 becomes 1.0 and
  // 1e-05 becomes 1.0e-05. A bare 1 would be an integer in GLSL.
  if (text.find('.') == std::string::npos) {
    size_t e = text.find('e');
    text.insert(e == std::string::npos ? text.size() : e, ".0");
  }
  return text;
}

// Bit 0 stands for x and bit 3 for w, so 0x9 gives .xw. A full mask needs no suffix.
std::string MaskSuffix(DWORD mask) {
  if (mask == 0xF) return "";
  std::string text = ".";
  for (int c = 0; c < 4; ++c) {
    if (mask & (1u << c)) text += kXyzw[c];
  }
  return text;
}

// Two bits per component with x in the lowest pair: 0xFF gives .wwww and 0xA4 gives .xyzz.
std::string SwizzleSuffix(DWORD swizzle) {
  if (swizzle == kNoSwizzle) return "";
  std::string text = ".";
  for (int c = 0; c < 4; ++c) text += kXyzw[(swizzle >> (2 * c)) & 3];
  return text;
}

// Meant for a single Run, which is what WriteProgramGlsl does with a temporary. It keeps a
// reference to the program, which must outlive it.
class GlslWriter {
 public:
  explicit GlslWriter(const Program& program) : program_(program), v14_(program.minor >= 4) {
    for (const Instruction& in : program.instructions) {
      if (in.opcode == kOpDef) {
        defined_[in.dest.number] = true;
        for (int c = 0; c < 4; ++c) {
          float value;
          std::memcpy(&value, &in.defBits[c], sizeof value);
          // Constants of ps.1.x hold -1..1; a value read from a file may even be NaN.
          defValues_[in.dest.number][c] = std::isnan(value) ? 0.0f : std::fmin(1.0f, std::fmax(-1.0f, value));
        }
      }
      if (in.opcode == kOpTex) {
        // The destination number doubles as the sampler stage, in ps.1.4 as well as before.
        samplers_ |= 1u << in.dest.number;
      }
      if (in.opcode == kOpCnd || in.opcode == kOpCmp) usesSelect_ = true;
      for (const Param& s : in.sources) {
        if (s.modifier == kModDz || s.modifier == kModDw) usesDivide_ = true;
      }
    }
  }

  std::string Run() {
    out_ = "#version 120\n// ps.1." + std::to_string(program_.minor) + "\n";
    out_ += "uniform vec4 c[8];\n";
    for (unsigned s = 0; s < kTextureCount; ++s) {
      if (samplers_ & (1u << s)) out_ += "uniform sampler2D s" + std::to_string(s) + ";\n";
    }
    if (usesDivide_) {
      // A divisor of zero gives coordinates of 1.0 instead of an undefined division.
      out_ += "vec2 psDivide(vec2 xy, float d) { return d == 0.0 ? vec2(1.0) : xy / d; }\n";
    }
    if (usesSelect_) {
      // Selects each component by its own condition; GLSL 1.20 has no mix that takes a bvec.
      out_ +=
          "vec4 psSelect(bvec4 c, vec4 a, vec4 b) {\n"
          "  return vec4(c.x ? a.x : b.x, c.y ? a.y : b.y, c.z ? a.z : b.z, c.w ? a.w : b.w);\n"
          "}\n";
    }
    out_ += "void main() {\n";
    unsigned temps = v14_ ? 6 : 2;
    for (unsigned r = 0; r < temps; ++r) out_ += "  vec4 r" + std::to_string(r) + " = vec4(0.0);\n";
    // Before ps.1.4, texture instructions write the t registers, so these are variables. In ps.1.4
    // they write r registers, and t only names incoming coordinates.
    if (!v14_) {
      for (unsigned t = 0; t < kTextureCount; ++t) out_ += "  vec4 t" + std::to_string(t) + " = vec4(0.0);\n";
    }
    out_ += "  vec4 a0, a1, a2, p0, p1;\n";
    const auto& list = program_.instructions;
    for (size_t i = 0; i < list.size(); ++i) {
      const Instruction& in = list[i];
      switch (in.opcode) {
        case kOpDef:
        case kOpNop:
          break;
        case kOpPhase:
          out_ += "  // phase\n";
          break;
        case kOpTex:
        case kOpTexCoord:
          WriteTexture(in);
          break;
        default: {
          WriteArithmetic(in, in.coIssue ? "p1" : "p0");
          // The first half of a pair is held in p0 until its partner has been computed. For a mul
          // to r0.rgb followed by a co-issued add to r0.a, the order is p0, p1, store p0, store
          // p1. This needs a co-issued instruction to have a predecessor.
          bool pairContinues = i + 1 < list.size() && list[i + 1].coIssue;
          if (pairContinues) break;
          // Both halves of a co-issued pair read their sources before either writes.
          if (in.coIssue) WriteResult(list[i - 1], "p0");
          WriteResult(in, in.coIssue ? "p1" : "p0");
          break;
        }
      }
    }
    // The shader's result is whatever r0 holds at the end.
    out_ += "  gl_FragColor = clamp(r0, 0.0, 1.0);\n}\n";
    return out_;
  }

 private:
  // A constant set by def is written in place as a literal, which takes precedence over the
  // uniform; other constants are read from c and limited to -1..1.
  std::string Register(const Param& p) const {
    std::string n = std::to_string(p.number);
    switch (p.type) {
      case kRegTemp:
        return "r" + n;
      case kRegTexture:
        return "t" + n;
      case kRegInput:
        return p.number == 0 ? "gl_Color" : "gl_SecondaryColor";
      default:
        break;
    }
    if (!defined_[p.number]) return "clamp(c[" + n + "], -1.0, 1.0)";
    const float* v = defValues_[p.number];
    return "vec4(" + FloatLiteral(v[0]) + ", " + FloatLiteral(v[1]) + ", " + FloatLiteral(v[2]) + ", " +
           FloatLiteral(v[3]) + ")";
  }

  // The swizzle is applied before the modifier, and the parentheses let the result stand inside a
  // larger expression. As an example, kModSign maps 0.75 to 0.5. The divide modifiers are not
  // handled here but in Coordinates.
  std::string Source(const Param& p) const {
    std::string x = Register(p) + SwizzleSuffix(p.swizzle);
    switch (p.modifier) {
      case kModNeg:
        return "-" + x;
      case kModBias:
        return "(" + x + " - 0.5)";
      case kModBiasNeg:
        return "-(" + x + " - 0.5)";
      case kModSign:
        return "(2.0 * " + x + " - 1.0)";
      case kModSignNeg:
        return "-(2.0 * " + x + " - 1.0)";
      case kModComp:
        return "(1.0 - " + x + ")";
      case kModX2:
        return "(2.0 * " + x + ")";
      case kModX2Neg:
        return "-(2.0 * " + x + ")";
      default:
        return x;
    }
  }

  // The coordinates a ps.1.4 texld or texcrd reads, as a vec2 (divided or texld) or vec3.
  std::string Coordinates(const Param& s, bool twoComponents) const {
    std::string base = s.type == kRegTexture ? "gl_TexCoord[" + std::to_string(s.number) + "]" : Register(s);
    if (s.modifier == kModDz) return "psDivide(" + base + ".xy, " + base + ".z)";
    if (s.modifier == kModDw) return "psDivide(" + base + ".xy, " + base + ".w)";
    if (twoComponents) return base + ".xy";
    // 0xF4 selects x, y, w, w, of which the first three are the coordinates wanted.
    return base + (s.swizzle == 0xF4 ? ".xyw" : ".xyz");
  }

  void WriteTexture(const Instruction& in) {
    std::string n = std::to_string(in.dest.number);
    // Up to ps.1.3 one number names the sampler, the coordinate set and the destination. From
    // ps.1.4 the coordinates come from a source operand of their own.
    if (!v14_) {
      if (in.opcode == kOpTex) {
        out_ += "  t" + n + " = texture2D(s" + n + ", gl_TexCoord[" + n + "].xy);\n";
      } else {
        out_ += "  t" + n + " = vec4(clamp(gl_TexCoord[" + n + "].xyz, 0.0, 1.0), 1.0);\n";
      }
      return;
    }
    const Param& s = in.sources[0];
    if (in.opcode == kOpTex) {
      out_ += "  r" + n + " = texture2D(s" + n + ", " + Coordinates(s, true) + ");\n";
      return;
    }
    // GLSL does not convert vector sizes on assignment, so an xy mask needs a vec2 on the right.
    bool two = in.dest.writeMask == 0x3;
    out_ += "  r" + n + MaskSuffix(in.dest.writeMask) + " = clamp(" + Coordinates(s, two) + ", -8.0, 8.0);\n";
  }

  // Leaves the clamped value in the variable named by result and does not touch the destination;
  // WriteResult does that later.
  void WriteArithmetic(const Instruction& in, const char* result) {
    static const char* kArgs[] = {"a0", "a1", "a2"};
    for (size_t k = 0; k < in.sources.size(); ++k)
      out_ += "  " + std::string(kArgs[k]) + " = " + Source(in.sources[k]) + ";\n";
    std::string value;
    switch (in.opcode) {
      case kOpMov:
        value = "a0";
        break;
      case kOpAdd:
        value = "a0 + a1";
        break;
      case kOpSub:
        value = "a0 - a1";
        break;
      case kOpMul:
        value = "a0 * a1";
        break;
      case kOpMad:
        value = "a0 * a1 + a2";
        break;
      case kOpLrp:
        // mix blends from its first argument to its second, so the operands are reversed to get a0
        // * a1 + (1 - a0) * a2.
        value = "mix(a2, a1, a0)";
        break;
      case kOpDp3:
        value = "vec4(dot(a0.xyz, a1.xyz))";
        break;
      case kOpDp4:
        value = "vec4(dot(a0, a1))";
        break;
      case kOpCnd:
        // Strictly greater, so a value of exactly 0.5 picks a2, whereas the cmp case below picks
        // a1 at exactly 0.
        value = "psSelect(greaterThan(a0, vec4(0.5)), a1, a2)";
        break;
      default:
        value = "psSelect(greaterThanEqual(a0, vec4(0.0)), a1, a2)";
        break;
    }
    // The shift is a power of two, 1 giving 2.0 and -1 giving 0.5, and is applied before the
    // clamp.
    if (in.dest.shift != 0) value = "(" + value + ") * " + FloatLiteral(std::ldexp(1.0f, in.dest.shift));
    // Registers of ps.1.1 - ps.1.3 hold -1..1, those of ps.1.4 -8..8; _sat narrows to 0..1.
    const char* range = in.dest.saturate ? "0.0, 1.0" : v14_ ? "-8.0, 8.0" : "-1.0, 1.0";
    out_ += "  " + std::string(result) + " = clamp(" + value + ", " + range + ");\n";
  }

  // The mask goes on both sides, as in r0.xyz = p0.xyz, so the components match and the others
  // keep their values.
  void WriteResult(const Instruction& in, const char* result) {
    std::string mask = MaskSuffix(in.dest.writeMask);
    out_ += "  " + Register(in.dest) + mask + " = " + result + mask + ";\n";
  }

  const Program& program_;
  bool v14_;
  bool defined_[kConstCount] = {};
  float defValues_[kConstCount][4] = {};
  unsigned samplers_ = 0;
  bool usesDivide_ = false;
  bool usesSelect_ = false;
  std::string out_;
};

}  // namespace

std::string WriteProgramGlsl(const Program& program) { return GlslWriter(program).Run(); }

}  // namespace pixelshader
