/*
 * Checks two steps of a shader pipeline: ps.1.x text assembled into DWORD tokens, and those tokens
 * translated into GLSL. Table-driven tests compare the assembled tokens exactly and look for
 * fragments of the error messages, while hand-written token streams go straight to the translator.
 * The fixture tests then run the whole path, from text through tokens and GLSL to a linked OpenGL
 * program, and compare drawn pixels except in the test that only compiles. The encoding table
 * feeds both the token comparison and the compile test, so a row must satisfy both. The fixture
 * tests share one context, created before the first of them, and are skipped when it is not ready.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "PixelShaderGlContext.h"
#include "d3d8/PixelShaderAssembler.h"

namespace {

// The tests compare for equality with this value, so a different failing HRESULT would also break
// them.
constexpr HRESULT kFail = HRESULT(0x80000001);
// Closes a token stream. The same value may also occur inside a comment's payload, where it must
// not end the stream.
constexpr DWORD kEnd = 0x0000FFFF;

// Passes the length explicitly, so a NUL inside the string still counts towards the size the
// assembler receives.
HRESULT Assemble(const std::string& text, std::vector<DWORD>* tokens, std::string* errors) {
  return AssemblePixelShaderText(text.data(), text.size(), tokens, errors);
}

// Uses EXPECT rather than ASSERT because gtest's fatal assertions need a function returning void.
// After a failure it still returns whatever tokens there are, so callers carry on with a failure
// already recorded.
std::vector<DWORD> AssembleOk(const std::string& text) {
  std::vector<DWORD> tokens;
  std::string errors;
  HRESULT r = Assemble(text, &tokens, &errors);
  EXPECT_EQ(r, 0) << text << "\n" << errors;
  return tokens;
}

// Gives each token eight hex digits and a space, so two texts are equal exactly when the streams
// are equal, and a failed comparison prints tokens that can be read against the table.
std::string Hex(const std::vector<DWORD>& tokens) {
  std::string text;
  // Needs ten bytes per token: eight digits, the space and the terminator.
  char buffer[16];
  for (DWORD t : tokens) {
    std::snprintf(buffer, sizeof buffer, "%08X ", static_cast<unsigned>(t));
    text += buffer;
  }
  return text;
}

// One shader and its exact encoding. In a parameter token bit 31 is set, bits 28-30 hold the
// register type (0 r, 1 v, 2 c, 3 t) and the low bits the register number. For a source, bits
// 24-27 are the modifier and bits 16-23 the swizzle: -v0_bias is 0x93E40000, with type 1, modifier
// 3 and the identity swizzle E4. For a destination, bits 24-27 are a signed scale, bits 20-23 the
// saturate flag and bits 16-19 the write mask: mul_x2_sat r0 gives 0x811F0000, and _d2 gives scale
// F, which is -1.
struct EncodingCase {
  const char* text;
  // The complete stream, from version token to end token. The four operands of a def appear as raw
  // float bits, so 0.5 is 0x3F000000 and -0.0 keeps its sign as 0x80000000.
  std::vector<DWORD> tokens;
};

// Every instruction, register kind, write mask and modifier class, with the tokens the platform's
// assembler gives for it.
const EncodingCase kEncodings[] = {
    // Versions and the simplest instruction.
    {"ps.1.1\nmov r0, v0", {0xFFFF0101, 0x00000001, 0x800F0000, 0x90E40000, kEnd}},
    {"ps.1.2\nmov r0, v1", {0xFFFF0102, 0x00000001, 0x800F0000, 0x90E40001, kEnd}},
    {"ps.1.3\nmov r0, c7", {0xFFFF0103, 0x00000001, 0x800F0000, 0xA0E40007, kEnd}},
    {"ps.1.4\nmov r5, c0", {0xFFFF0104, 0x00000001, 0x800F0005, 0xA0E40000, kEnd}},
    {"PS.1.1\nMOV R0, V0", {0xFFFF0101, 0x00000001, 0x800F0000, 0x90E40000, kEnd}},
    {"ps_1_1\nmov r0, v0", {0xFFFF0101, 0x00000001, 0x800F0000, 0x90E40000, kEnd}},
    // Texture instructions.
    {"ps.1.1\ntex t0\nmul r0, t0, v0",
     {0xFFFF0101, 0x00000042, 0xB00F0000, 0x00000005, 0x800F0000, 0xB0E40000, 0x90E40000, kEnd}},
    {"ps.1.1\ntexcoord t3\nmov r0, t3",
     {0xFFFF0101, 0x00000040, 0xB00F0003, 0x00000001, 0x800F0000, 0xB0E40003, kEnd}},
    {"ps.1.4\ntexld r0, t0", {0xFFFF0104, 0x00000042, 0x800F0000, 0xB0E40000, kEnd}},
    {"ps.1.4\ntexld r3, t1.xyz", {0xFFFF0104, 0x00000042, 0x800F0003, 0xB0A40001, kEnd}},
    {"ps.1.4\ntexld r1, t2_dz.xyz", {0xFFFF0104, 0x00000042, 0x800F0001, 0xB9A40002, kEnd}},
    {"ps.1.4\ntexld r1, t2_dw.xyw", {0xFFFF0104, 0x00000042, 0x800F0001, 0xBAF40002, kEnd}},
    {"ps.1.4\ntexcrd r1.rgb, t1", {0xFFFF0104, 0x00000040, 0x80070001, 0xB0E40001, kEnd}},
    {"ps.1.4\ntexcrd r4.xyz, t0.xyw", {0xFFFF0104, 0x00000040, 0x80070004, 0xB0F40000, kEnd}},
    {"ps.1.4\ntexcrd r1.rg, t1_da.rga", {0xFFFF0104, 0x00000040, 0x80030001, 0xBAF40001, kEnd}},
    {"ps.1.4\ntexcrd r0.rgb, t0\nphase\ntexld r1, r0\nmov r0, r1",
     {0xFFFF0104, 0x00000040, 0x80070000, 0xB0E40000, 0x0000FFFD, 0x00000042, 0x800F0001, 0x80E40000,
      0x00000001, 0x800F0000, 0x80E40001, kEnd}},
    {"ps.1.4\ntexcrd r0.rgb, t0\nphase\ntexld r2, r0_dz",
     {0xFFFF0104, 0x00000040, 0x80070000, 0xB0E40000, 0x0000FFFD, 0x00000042, 0x800F0002, 0x89E40000, kEnd}},
    // def and the arithmetic instructions.
    {"ps.1.1\ndef c0, 1.0, 0.5, 0, -1\ndef c7, .25, 1e-1, -0.0, 1.0f",
     {0xFFFF0101, 0x00000051, 0xA00F0000, 0x3F800000, 0x3F000000, 0x00000000, 0xBF800000, 0x00000051,
      0xA00F0007, 0x3E800000, 0x3DCCCCCD, 0x80000000, 0x3F800000, kEnd}},
    {"ps.1.1\nadd r0, c0, c1", {0xFFFF0101, 0x00000002, 0x800F0000, 0xA0E40000, 0xA0E40001, kEnd}},
    {"ps.1.1\nsub r1, v0, v1", {0xFFFF0101, 0x00000003, 0x800F0001, 0x90E40000, 0x90E40001, kEnd}},
    {"ps.1.1\nmad r0, v0, c0, v1",
     {0xFFFF0101, 0x00000004, 0x800F0000, 0x90E40000, 0xA0E40000, 0x90E40001, kEnd}},
    {"ps.1.1\nlrp r0, c0, v0, v1",
     {0xFFFF0101, 0x00000012, 0x800F0000, 0xA0E40000, 0x90E40000, 0x90E40001, kEnd}},
    {"ps.1.1\ndp3 r0, v0_bx2, c0_bx2", {0xFFFF0101, 0x00000008, 0x800F0000, 0x94E40000, 0xA4E40000, kEnd}},
    {"ps.1.1\ndp3 r0.rgb, v0, c0", {0xFFFF0101, 0x00000008, 0x80070000, 0x90E40000, 0xA0E40000, kEnd}},
    {"ps.1.2\ndp4 r0, c0, c1", {0xFFFF0102, 0x00000009, 0x800F0000, 0xA0E40000, 0xA0E40001, kEnd}},
    {"ps.1.1\nmov r0, v0\ncnd r0, r0.a, c0, c1",
     {0xFFFF0101, 0x00000001, 0x800F0000, 0x90E40000, 0x00000050, 0x800F0000, 0x80FF0000, 0xA0E40000,
      0xA0E40001, kEnd}},
    {"ps.1.4\ncnd r0, c0, c1, c2",
     {0xFFFF0104, 0x00000050, 0x800F0000, 0xA0E40000, 0xA0E40001, 0xA0E40002, kEnd}},
    {"ps.1.3\ncmp r0, c0, c1, c2",
     {0xFFFF0103, 0x00000058, 0x800F0000, 0xA0E40000, 0xA0E40001, 0xA0E40002, kEnd}},
    {"ps.1.1\nnop\nmov r0, v0", {0xFFFF0101, 0x00000000, 0x00000001, 0x800F0000, 0x90E40000, kEnd}},
    // Instruction modifiers.
    {"ps.1.1\nmul_x2 r0, v0, c0", {0xFFFF0101, 0x00000005, 0x810F0000, 0x90E40000, 0xA0E40000, kEnd}},
    {"ps.1.1\nmul_x4 r0, v0, c0", {0xFFFF0101, 0x00000005, 0x820F0000, 0x90E40000, 0xA0E40000, kEnd}},
    {"ps.1.1\nmul_d2 r0, v0, c0", {0xFFFF0101, 0x00000005, 0x8F0F0000, 0x90E40000, 0xA0E40000, kEnd}},
    {"ps.1.1\nmul_sat r0, v0, c0", {0xFFFF0101, 0x00000005, 0x801F0000, 0x90E40000, 0xA0E40000, kEnd}},
    {"ps.1.1\nmul_x2_sat r0, v0, c0", {0xFFFF0101, 0x00000005, 0x811F0000, 0x90E40000, 0xA0E40000, kEnd}},
    {"ps.1.4\nmul_x8 r0, v0, c0", {0xFFFF0104, 0x00000005, 0x830F0000, 0x90E40000, 0xA0E40000, kEnd}},
    {"ps.1.4\nmul_d4 r0, v0, c0", {0xFFFF0104, 0x00000005, 0x8E0F0000, 0x90E40000, 0xA0E40000, kEnd}},
    {"ps.1.4\nmul_d8_sat r0, v0, c0", {0xFFFF0104, 0x00000005, 0x8D1F0000, 0x90E40000, 0xA0E40000, kEnd}},
    // Write masks.
    {"ps.1.1\nmov r0.rgb, v0", {0xFFFF0101, 0x00000001, 0x80070000, 0x90E40000, kEnd}},
    {"ps.1.1\nmov r0.xyz, v0", {0xFFFF0101, 0x00000001, 0x80070000, 0x90E40000, kEnd}},
    {"ps.1.1\nmov r0.a, v0", {0xFFFF0101, 0x00000001, 0x80080000, 0x90E40000, kEnd}},
    {"ps.1.1\nmov r0.rgba, v0", {0xFFFF0101, 0x00000001, 0x800F0000, 0x90E40000, kEnd}},
    {"ps.1.1\nmov t1, v0", {0xFFFF0101, 0x00000001, 0xB00F0001, 0x90E40000, kEnd}},
    {"ps.1.4\nmov r0.rb, v0", {0xFFFF0104, 0x00000001, 0x80050000, 0x90E40000, kEnd}},
    {"ps.1.4\nmov r0.g, v0", {0xFFFF0104, 0x00000001, 0x80020000, 0x90E40000, kEnd}},
    {"ps.1.4\nmov r0.yw, v0", {0xFFFF0104, 0x00000001, 0x800A0000, 0x90E40000, kEnd}},
    // Source modifiers and selectors.
    {"ps.1.1\nmov r0, -v0", {0xFFFF0101, 0x00000001, 0x800F0000, 0x91E40000, kEnd}},
    {"ps.1.1\nmov r0, v0_bias", {0xFFFF0101, 0x00000001, 0x800F0000, 0x92E40000, kEnd}},
    {"ps.1.1\nmov r0, -v0_bias", {0xFFFF0101, 0x00000001, 0x800F0000, 0x93E40000, kEnd}},
    {"ps.1.1\nmov r0, v0_bx2", {0xFFFF0101, 0x00000001, 0x800F0000, 0x94E40000, kEnd}},
    {"ps.1.1\nmov r0, -v0_bx2", {0xFFFF0101, 0x00000001, 0x800F0000, 0x95E40000, kEnd}},
    {"ps.1.1\nmov r0, 1-v0", {0xFFFF0101, 0x00000001, 0x800F0000, 0x96E40000, kEnd}},
    {"ps.1.1\nmov r0, 1 - v0.a", {0xFFFF0101, 0x00000001, 0x800F0000, 0x96FF0000, kEnd}},
    {"ps.1.1\nmov r0, v0.a", {0xFFFF0101, 0x00000001, 0x800F0000, 0x90FF0000, kEnd}},
    {"ps.1.1\nmov r0, c0.w", {0xFFFF0101, 0x00000001, 0x800F0000, 0xA0FF0000, kEnd}},
    {"ps.1.1\nmov r0.a, v0.b", {0xFFFF0101, 0x00000001, 0x80080000, 0x90AA0000, kEnd}},
    {"ps.1.1\nmov r0, v0_bx2.a", {0xFFFF0101, 0x00000001, 0x800F0000, 0x94FF0000, kEnd}},
    {"ps.1.4\nmov r0, v0_x2", {0xFFFF0104, 0x00000001, 0x800F0000, 0x97E40000, kEnd}},
    {"ps.1.4\nmov r0, -v0_x2", {0xFFFF0104, 0x00000001, 0x800F0000, 0x98E40000, kEnd}},
    {"ps.1.4\nmov r0, v0.r", {0xFFFF0104, 0x00000001, 0x800F0000, 0x90000000, kEnd}},
    {"ps.1.4\nmov r0, v0.g", {0xFFFF0104, 0x00000001, 0x800F0000, 0x90550000, kEnd}},
    {"ps.1.4\nmov r0, v0.b", {0xFFFF0104, 0x00000001, 0x800F0000, 0x90AA0000, kEnd}},
    // Co-issue.
    {"ps.1.1\ntex t0\nmul r0.rgb, t0, v0\n+mov r0.a, v0",
     {0xFFFF0101, 0x00000042, 0xB00F0000, 0x00000005, 0x80070000, 0xB0E40000, 0x90E40000, 0x40000001,
      0x80080000, 0x90E40000, kEnd}},
    {"ps.1.4\nmov r1.a, c0 + add r1.rgb, c1, c2",
     {0xFFFF0104, 0x00000001, 0x80080001, 0xA0E40000, 0x40000002, 0x80070001, 0xA0E40001, 0xA0E40002, kEnd}},
    // Comments, blank lines, operands split over lines.
    {"// lead\nps.1.1 ; version\n\n/* block\n comment */ mov r0, // here\n v0",
     {0xFFFF0101, 0x00000001, 0x800F0000, 0x90E40000, kEnd}},
    {"ps.1.1", {0xFFFF0101, kEnd}},
};

TEST(PixelShaderAssembler, EncodesEachInstructionAndModifierAsThePlatformDoes) {
  for (const EncodingCase& c : kEncodings) {
    // Attaches the shader text to any failure inside the loop, including those raised in
    // AssembleOk; otherwise nothing would tell which row failed.
    SCOPED_TRACE(c.text);
    std::vector<DWORD> tokens = AssembleOk(c.text);
    EXPECT_EQ(Hex(tokens), Hex(c.tokens));
  }
}

TEST(PixelShaderAssembler, StopsAtTheLengthAndAtANul) {
  std::string text = "ps.1.1\nmov r0, v0\nbogus";
  // Seventeen characters are the seven of the version line with its newline plus the ten of "mov
  // r0, v0", so the cut falls just before the newline that leads to "bogus".
  EXPECT_EQ(Hex(AssembleOk(text.substr(0, 17))), Hex({0xFFFF0101, 0x00000001, 0x800F0000, 0x90E40000, kEnd}));
  // The NUL is appended as a char because a literal with an embedded NUL would be cut there when
  // converted to std::string. The size passed below still covers "bogus", so success means that
  // the assembler stopped at the NUL.
  std::string withNul = std::string("ps.1.1\nmov r0, v0\n") + '\0' + "bogus";
  std::vector<DWORD> tokens;
  std::string errors;
  EXPECT_EQ(AssemblePixelShaderText(withNul.data(), withNul.size(), &tokens, &errors), 0) << errors;
}

// A shader that must be refused, with two fragments its message must contain. They are searched
// for separately, so the wording around them is free to change.
struct ErrorCase {
  const char* text;
  const char* line;   // "line N" expected in the error text
  const char* token;  // the offending token, named in the error text
};

const ErrorCase kErrors[] = {
    // Instructions and versions outside the supported set.
    {"ps.1.1\ntexkill t0", "line 2", "texkill"},
    {"ps.1.1\ntex t0\ntexbem t1, t0", "line 3", "texbem"},
    {"ps.1.4\nbem r0.rg, r1, r2", "line 2", "bem"},
    {"ps.1.1\nrcp r0, c0", "line 2", "rcp"},
    {"ps.1.1\ndp4 r0, v0, v1", "line 2", "dp4"},
    {"ps.1.1\ncmp r0, v0, v1, c0", "line 2", "cmp"},
    {"ps.1.3\nphase", "line 2", "phase"},
    {"ps.1.4\ntex t0", "line 2", "tex"},
    {"ps.1.4\ntexcoord t0", "line 2", "texcoord"},
    {"ps.1.1\ntexld r0, t0", "line 2", "texld"},
    {"ps.2.0\nmov r0, v0", "line 1", "ps.2.0"},
    {"ps.1.0\nmov r0, v0", "line 1", "ps.1.0"},
    {"vs.1.1\nmov r0, v0", "line 1", "vs.1.1"},
    {"\n\nmov r0, v0", "line 3", "mov"},
    {"", "line 1", "version"},
    // Registers out of range or of the wrong kind.
    {"ps.1.1\nmov r2, v0", "line 2", "r2"},
    {"ps.1.1\nmov r0, c8", "line 2", "c8"},
    {"ps.1.1\nmov r0, v2", "line 2", "v2"},
    {"ps.1.1\ntex t4", "line 2", "t4"},
    {"ps.1.4\nmov r6, c0", "line 2", "r6"},
    {"ps.1.4\ntexld r4, t0", "line 2", "r4"},
    {"ps.1.4\ntexcrd r0.rgb, t4", "line 2", "t4"},
    {"ps.1.1\nmov r0, v99999", "line 2", "v99999"},
    {"ps.1.1\nmov r0, q0", "line 2", "q0"},
    {"ps.1.1\nmov v0, c0", "line 2", "v0"},
    {"ps.1.1\nmov c0, v0", "line 2", "c0"},
    {"ps.1.1\ndef r0, 0, 0, 0, 0", "line 2", "r0"},
    {"ps.1.4\nphase\nmov r0, t0", "line 3", "t0"},
    {"ps.1.4\nmov r0, v0\nphase", "line 2", "v0"},
    {"ps.1.4\ntexld r0, r1", "line 2", "r1"},
    {"ps.1.4\ntexcrd r0.rgb, c0", "line 2", "c0"},
    // Reads of registers nothing wrote.
    {"ps.1.1\nmov r0, r1", "line 2", "r1"},
    {"ps.1.1\nmov r0, t0", "line 2", "t0"},
    {"ps.1.1\nmov r0.rgb, v0\nmov r1, r0.a", "line 3", "r0.a"},
    {"ps.1.1\nmov r0.rgb, v0\n+mov r1.a, r0.b", "line 3", "r0.b"},
    {"ps.1.4\ntexld r0, t0\nphase\nmov r1, r0.a", "line 4", "r0.a"},
    // Modifiers and masks outside the version.
    {"ps.1.1\nmov r0.rg, v0", "line 2", "r0.rg"},
    {"ps.1.1\nmov r0.gr, v0", "line 2", "r0.gr"},
    {"ps.1.1\ndp3 r0.a, v0, v1", "line 2", "r0.a"},
    {"ps.1.1\nmov r0, v0_x2", "line 2", "v0_x2"},
    {"ps.1.1\nmov r0, v0.g", "line 2", "v0.g"},
    {"ps.1.1\nmov r0, v0.b", "line 2", "v0.b"},
    {"ps.1.1\nmov r0, v0.xy", "line 2", "v0.xy"},
    {"ps.1.1\nmov r0, v0_dz", "line 2", "v0_dz"},
    {"ps.1.1\nmov r0, v0_foo", "line 2", "v0_foo"},
    {"ps.1.1\nmov r0, 1-v0_bias", "line 2", "1-v0_bias"},
    {"ps.1.1\nmov r0, v0_bias_bx2", "line 2", "v0_bias_bx2"},
    {"ps.1.1\nmov r0_bx2, v0", "line 2", "r0_bx2"},
    {"ps.1.1\nmov_x3 r0, v0", "line 2", "_x3"},
    {"ps.1.1\nmov_x8 r0, v0", "line 2", "mov_x8"},
    {"ps.1.1\nmov_x2_x4 r0, v0", "line 2", "mov_x2_x4"},
    {"ps.1.1\ntex_sat t0", "line 2", "tex_sat"},
    {"ps.1.1\ntex t0.rgb", "line 2", "t0.rgb"},
    {"ps.1.4\ntexld r0.rgb, t0", "line 2", "r0.rgb"},
    {"ps.1.4\ntexcrd r0, t0", "line 2", "r0"},
    {"ps.1.4\ntexcrd r0.rgb, t0_dw.xyw", "line 2", "r0.rgb"},
    {"ps.1.4\ntexld r0, t0_dw", "line 2", "t0_dw"},
    {"ps.1.4\ntexld r0, -t0", "line 2", "-t0"},
    {"ps.1.4\ntexld r0, t0.xyz\ntexld r1, t0.xyw", "line 3", "t0.xyw"},
    {"ps.1.1\nmov r0, v0\ncnd r0, r1.a, v0, v1", "line 3", "r1.a"},
    {"ps.1.1\nmov r0, v0\ncnd r0, r0, v0, v1", "line 3", "r0"},
    // Ordering and pairing.
    {"ps.1.1\nmov r0, v0\ntex t0", "line 3", "tex"},
    {"ps.1.1\ntex t0\ntex t0", "line 3", "t0"},
    {"ps.1.1\nmov r0, v0\ndef c0, 0, 0, 0, 0", "line 3", "def"},
    {"ps.1.4\nmov r0, c0\ntexld r1, t0", "line 3", "texld"},
    {"ps.1.4\ntexld r0, t0\ntexld r0, t1", "line 3", "r0"},
    {"ps.1.4\nphase\nphase", "line 3", "phase"},
    {"ps.1.1\n+mov r0.a, v0", "line 2", "+"},
    {"ps.1.1\nmov r0.rgb, v0\n+mov r0.rgb, v1", "line 3", "r0.rgb"},
    {"ps.1.1\nmov r0, v0\n+mov r0.a, v1", "line 3", "r0.a"},
    {"ps.1.1\ntex t0\n+tex t1", "line 3", "tex"},
    {"ps.1.2\ndp4 r0.rgb, v0, v1\n+mov r0.a, v0", "line 3", "dp4"},
    {"ps.1.1\nmov r0.rgb, v0\n+mov r0.a, v0\n+mov r1.a, v1", "line 4", "+"},
    {"ps.1.1\nmov r0, v0\nmov r0, v0\nmov r0, v0\nmov r0, v0\nmov r0, v0\nmov r0, v0\nmov r0, v0\nmov r0, "
     "v0\n"
     "mov r0, v0",
     "line 10", "slots"},
    {"ps.1.2\ncmp r0, v0, v0, v0\ncmp r0, v0, v0, v0\ncmp r0, v0, v0, v0\ncmp r0, v0, v0, v0\ncmp r0, v0, "
     "v0, v0",
     "line 6", "'cmp' goes past"},
    // Malformed lines.
    {"ps.1.1\nmov r0", "line 2", "r0"},
    {"ps.1.1\nmov r0,\nadd r0, v0, v1", "line 3", "add"},
    {"ps.1.1\nmov r0 v0", "line 2", "v0"},
    {"ps.1.1\nmov r0, v0, v1", "line 2", "','"},
    {"ps.1.1\nmov r0, v0 @", "line 2", "'@'"},
    {"ps.1.1\nmov r0, v0\n#define X 1", "line 3", "preprocessor"},
    {"ps.1.1\n/* never\nclosed", "line 2", "/*"},
    {"ps.1.1\ndef c0, 1, 2, 3", "line 2", "def"},
    {"ps.1.1\ndef c0, 1, a, 3, 4", "line 2", "'a'"},
    {"ps.1.1\ndef c0, 1, 2..5, 3, 4", "line 2", "2..5"},
    {"ps.1.1\ndef c0, 1, 1e99, 3, 4", "line 2", "1e99"},
    {"ps.1.1\ndef c0.rgb, 1, 1, 1, 1", "line 2", "c0.rgb"},
    {"ps.1.1\nmov r0, , v0", "line 2", "','"},
    {"ps.1.1\n, mov r0, v0", "line 2", "','"},
    {"ps.1.1\nmov r0, v0.", "line 2", "v0."},
    {"ps.1.1\nmov r0.q, v0", "line 2", "r0.q"},
};

TEST(PixelShaderAssembler, RefusesWhatItDoesNotSupportNamingTheLineAndTheToken) {
  for (const ErrorCase& c : kErrors) {
    SCOPED_TRACE(c.text);
    // Starts with stale tokens so that the emptiness check below proves a failed call clears its
    // output, not merely that it adds nothing.
    std::vector<DWORD> tokens = {1, 2, 3};
    std::string errors;
    EXPECT_EQ(Assemble(c.text, &tokens, &errors), kFail);
    EXPECT_TRUE(tokens.empty());
    EXPECT_NE(errors.find(c.line), std::string::npos) << errors;
    EXPECT_NE(errors.find(c.token), std::string::npos) << errors;
  }
}

// Passes null for each pointer in turn. A null error string only drops the message, while null
// input or a null result pointer makes the call fail.
TEST(PixelShaderAssembler, AcceptsMissingOutputsAndNullErrorText) {
  std::vector<DWORD> tokens;
  // The shader is one that the error table also refuses, so the assembler has a message to report
  // and nowhere to put it.
  EXPECT_EQ(AssemblePixelShaderText("ps.1.1\ntexkill t0", 17, &tokens, nullptr), kFail);
  EXPECT_EQ(AssemblePixelShaderText(nullptr, 0, &tokens, nullptr), kFail);
  std::string errors;
  // A bare version line assembles successfully in the encoding table, so the failure here can only
  // come from the null token output, and it must still be explained in the error text.
  EXPECT_EQ(AssemblePixelShaderText("ps.1.1", 6, nullptr, &errors), kFail);
  EXPECT_FALSE(errors.empty());
  std::string glsl;
  EXPECT_EQ(TranslatePixelShaderToGlsl(nullptr, 0, &glsl, nullptr), kFail);
  // The smallest stream that translates, a version token and an end token, which leaves the null
  // GLSL output as the only reason to fail.
  DWORD ok[] = {0xFFFF0101, kEnd};
  EXPECT_EQ(TranslatePixelShaderToGlsl(ok, 2, nullptr, &errors), kFail);
}

// A token stream for the translator alone. Writing the tokens by hand reaches states that shader
// text cannot express, such as reserved bits or a missing end token.
struct StreamCase {
  // Labels the row in failure output, since a raw stream has no source text to print.
  const char* what;
  std::vector<DWORD> tokens;
  const char* expected;  // part of the error text
};

// Many rows are a valid stream with one field altered. The register number 0x1FFF must be reported
// as r8191, and swizzle 0x1B, read two bits at a time from the low end, is 3, 2, 1, 0 and so
// appears as .wzyx. A comment token holds its length in the high word, so 0x0005FFFE claims five
// DWORDs where only three remain. In ps.1.4 the destination number of texld also selects the
// texture stage, which is why writing r5 is reported as stage 5.
const StreamCase kBadStreams[] = {
    {"empty", {}, "empty"},
    {"vertex shader version", {0xFFFE0101, kEnd}, "version"},
    {"version 2.0", {0xFFFF0200, kEnd}, "version"},
    {"version 1.5", {0xFFFF0105, kEnd}, "version"},
    {"no end token", {0xFFFF0101, 0x00000001, 0x800F0000, 0x90E40000}, "end token"},
    {"texkill opcode", {0xFFFF0101, 0x00000041, 0xB00F0000, kEnd}, "opcode 65"},
    {"dp4 in ps.1.1", {0xFFFF0101, 0x00000009, 0x800F0000, 0x90E40000, 0x90E40001, kEnd}, "opcode 9"},
    {"phase in ps.1.1", {0xFFFF0101, 0x0000FFFD, kEnd}, "opcode 65533"},
    {"truncated instruction", {0xFFFF0101, 0x00000005, 0x800F0000, 0x90E40000}, "past the end"},
    {"truncated def", {0xFFFF0101, 0x00000051, 0xA00F0000, 0, 0}, "past the end"},
    {"parameter where an instruction belongs", {0xFFFF0101, 0x800F0000, kEnd}, "instruction token"},
    {"instruction where a parameter belongs",
     {0xFFFF0101, 0x00000001, 0x00000001, 0x90E40000, kEnd},
     "parameter"},
    {"reserved instruction bits", {0xFFFF0101, 0x00010001, 0x800F0000, 0x90E40000, kEnd}, "reserved"},
    {"relative addressing bit", {0xFFFF0101, 0x00000001, 0x800F0000, 0x90E42000, kEnd}, "reserved"},
    {"register type 4", {0xFFFF0101, 0x00000001, 0x800F0000, 0xC0E40000, kEnd}, "register type"},
    {"source modifier 11", {0xFFFF0101, 0x00000001, 0x800F0000, 0x9BE40000, kEnd}, "source modifier"},
    {"destination modifier 2",
     {0xFFFF0101, 0x00000001, 0x802F0000, 0x90E40000, kEnd},
     "destination modifier"},
    {"constant out of range", {0xFFFF0101, 0x00000001, 0x800F0000, 0xA0E40008, kEnd}, "c8"},
    {"huge register number", {0xFFFF0101, 0x00000001, 0x800F1FFF, 0x90E40000, kEnd}, "r8191"},
    {"write to a colour register", {0xFFFF0101, 0x00000001, 0x900F0000, 0xA0E40000, kEnd}, "v0"},
    {"empty write mask", {0xFFFF0104, 0x00000001, 0x80000000, 0xA0E40000, kEnd}, "mask"},
    {"shift 5", {0xFFFF0104, 0x00000001, 0x850F0000, 0xA0E40000, kEnd}, "modifier"},
    {"arbitrary swizzle", {0xFFFF0101, 0x00000001, 0x800F0000, 0x901B0000, kEnd}, "v0.wzyx"},
    {"uninitialised temporary", {0xFFFF0101, 0x00000001, 0x800F0000, 0x80E40001, kEnd}, "r1"},
    {"comment past the end", {0xFFFF0101, 0x0005FFFE, 0, 0, kEnd}, "comment"},
    {"co-issued first instruction", {0xFFFF0101, 0x40000001, 0x80080000, 0x90E40000, kEnd}, "'+'"},
    // The messages name the operands in shader syntax.
    {"blue replicate on a colour write",
     {0xFFFF0101, 0x00000001, 0x800F0000, 0x93AA0000, kEnd},
     "'-v0_bias.b'"},
    {"_x2 source in ps.1.1", {0xFFFF0101, 0x00000001, 0x80080000, 0x98FF0000, kEnd}, "'-v0_x2.a'"},
    {"divide on an arithmetic source", {0xFFFF0104, 0x00000001, 0x80070000, 0x99E40000, kEnd}, "'v0_dz'"},
    {"_x8 in ps.1.1", {0xFFFF0101, 0x00000005, 0x831F0000, 0x90E40000, 0x90E40000, kEnd}, "'mul_x8_sat'"},
    {"complement in texld", {0xFFFF0104, 0x00000042, 0x800F0000, 0xB6F40001, kEnd}, "'1-t1.xyw'"},
    {"texld sampling stage 5", {0xFFFF0104, 0x00000042, 0x800F0005, 0xB0E40000, kEnd}, "stage 5"},
};

TEST(PixelShaderTranslator, RefusesMalformedTokenStreams) {
  for (const StreamCase& c : kBadStreams) {
    SCOPED_TRACE(c.what);
    // The old contents must be gone after a failure, so that a caller cannot take earlier GLSL for
    // the result of this call.
    std::string glsl = "left over", errors;
    EXPECT_EQ(TranslatePixelShaderToGlsl(c.tokens.data(), c.tokens.size(), &glsl, &errors), kFail);
    EXPECT_TRUE(glsl.empty());
    // The translator has no source lines to refer to, so its messages give a token position where
    // the assembler's give a line.
    EXPECT_NE(errors.find("token "), std::string::npos) << errors;
    EXPECT_NE(errors.find(c.expected), std::string::npos) << errors;
  }
}

TEST(PixelShaderTranslator, ReadsOnlyTheGivenCountAndSkipsComments) {
  // 0x0002FFFE opens a comment of two DWORDs, and the second of them equals the end token. A
  // translator that did not skip the payload as a block would stop there and lose the mov from v0,
  // whose trace in the GLSL is gl_Color. In the shortened call below, that inner value must not
  // pass for the missing end token either.
  std::vector<DWORD> tokens = {0xFFFF0101, 0x0002FFFE, 0x12345678, 0x0000FFFF,
                               0x00000001, 0x800F0000, 0x90E40000, kEnd};
  std::string glsl, errors;
  EXPECT_EQ(TranslatePixelShaderToGlsl(tokens.data(), tokens.size(), &glsl, &errors), 0) << errors;
  EXPECT_NE(glsl.find("gl_Color"), std::string::npos);
  // The same stream cut before its end token.
  EXPECT_EQ(TranslatePixelShaderToGlsl(tokens.data(), tokens.size() - 1, &glsl, &errors), kFail);
}

// Covers both sources of a constant: values given by def are clamped while translating, whereas
// values from the uniform array are clamped in the GLSL.
TEST(PixelShaderTranslator, DefinedConstantsBecomeClampedLiterals) {
  DWORD nan = 0x7FC00000, inf = 0x7F800000, big = 0x40000000;  // NaN, +inf, 2.0
  // Defines c3 from the four values, then adds c3 and c4 into r0. c4 has no def, so one
  // instruction reads a constant of each kind.
  std::vector<DWORD> tokens = {0xFFFF0101, 0x00000051, 0xA00F0003, nan,        inf,        big,
                               0x3F000000, 0x00000002, 0x800F0000, 0xA0E40003, 0xA0E40004, kEnd};
  std::string glsl, errors;
  // Stops the test on failure, as the searches below would have no GLSL to look through.
  ASSERT_EQ(TranslatePixelShaderToGlsl(tokens.data(), tokens.size(), &glsl, &errors), 0) << errors;
  // NaN becomes 0.0, while +inf and 2.0 both come down to 1.0 and 0.5 is already in range.
  // Infinity and NaN have no GLSL literal, so they cannot be written out as they are.
  EXPECT_NE(glsl.find("vec4(0.0, 1.0, 1.0, 0.5)"), std::string::npos) << glsl;
  EXPECT_NE(glsl.find("clamp(c[4], -1.0, 1.0)"), std::string::npos) << glsl;
  // The array keeps all eight registers, c0 to c7, although this shader takes only c4 from it.
  EXPECT_NE(glsl.find("uniform vec4 c[8];"), std::string::npos);
}

// Every shader of the encoding table assembles, translates, and the GLSL compiles and links.
class PixelShaderGl : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, so the tests share this context. Each test that
  // samples a texture binds it itself instead of relying on an earlier test.
  static void SetUpTestSuite() { gl_ = new PixelShaderGlContext(); }
  static void TearDownTestSuite() {
    delete gl_;
    gl_ = nullptr;
  }
  // A skip raised in SetUp keeps the test body from running, so the bodies can use the context
  // unchecked. The assembler and translator tests above do not use this fixture and still run
  // without OpenGL.
  void SetUp() override {
    if (!gl_->ready()) GTEST_SKIP() << "no OpenGL context: " << gl_->reason();
  }

  // Takes text through assembler, translator and GL build, recording a failure at whichever step
  // goes wrong. Returns 0 if the build fails; otherwise the caller owns the program and must hand
  // it to DeleteProgram.
  GLuint BuildFromText(const std::string& text) {
    std::vector<DWORD> tokens = AssembleOk(text);
    std::string glsl, errors, log;
    EXPECT_EQ(TranslatePixelShaderToGlsl(tokens.data(), tokens.size(), &glsl, &errors), 0) << errors;
    GLuint program = gl_->Build(glsl, &log);
    EXPECT_NE(program, 0u) << text << "\n" << glsl << "\n" << log;
    return program;
  }

  // Builds, draws once and deletes the program again. The element at index n of the constants
  // supplies register cn, and the list may be shorter than eight.
  std::array<int, 4> DrawText(const std::string& text, const PixelShaderGlContext::Vertex& vertex = {},
                              const std::vector<std::array<float, 4>>& constants = {}) {
    GLuint program = BuildFromText(text);
    // BuildFromText has already recorded the failure; this only avoids drawing without a program.
    // The -1 values are not colours that an 8-bit channel can hold.
    if (!program) return {-1, -1, -1, -1};
    std::array<int, 4> pixel = gl_->Draw(program, vertex, constants);
    gl_->DeleteProgram(program);
    return pixel;
  }

  static PixelShaderGlContext* gl_;
};

PixelShaderGlContext* PixelShaderGl::gl_ = nullptr;

// Allows a difference of 2 per channel because many expected values fall between two steps: 0.5 *
// 255 is 127.5, which may be stored as 127 or 128.
void ExpectColour(const std::array<int, 4>& got, std::array<int, 4> expected) {
  for (int c = 0; c < 4; ++c) {
    EXPECT_NEAR(got[c], expected[c], 2)
        << "channel " << c << " of " << got[0] << "," << got[1] << "," << got[2] << "," << got[3];
  }
}

// Only builds the programs, so rows that sample textures need none bound here.
TEST_F(PixelShaderGl, EveryTranslatedShaderCompiles) {
  for (const EncodingCase& c : kEncodings) {
    SCOPED_TRACE(c.text);
    GLuint program = BuildFromText(c.text);
    // Build gives 0 for a failed row, which leaves nothing to delete, and the loop goes on to the
    // next row.
    if (program) gl_->DeleteProgram(program);
  }
}

TEST_F(PixelShaderGl, ConstantColour) {
  ExpectColour(DrawText("ps.1.1\ndef c0, 1.0, 0.5, 0.25, 1.0\nmov r0, c0"), {255, 128, 64, 255});
  // A uniform constant, and def'd constants override the uniforms of the same register.
  ExpectColour(DrawText("ps.1.1\nmov r0, c2", {}, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0.0f, 1.0f, 0.5f, 1.0f}}),
               {0, 255, 128, 255});
  // The uniform would make c2 green and the def makes it red, so a red pixel shows that the
  // literal wins.
  ExpectColour(
      DrawText("ps.1.1\ndef c2, 1, 0, 0, 1\nmov r0, c2", {}, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 0, 1}}),
      {255, 0, 0, 255});
}

TEST_F(PixelShaderGl, TextureTimesDiffuse) {
  gl_->BindSolidTexture(0, {200, 100, 50, 255});
  PixelShaderGlContext::Vertex vertex;
  // With the texture above, red is 200 * 0.5 = 100, green 100 * 1 = 100, blue 50 * 0 = 0 and alpha
  // 255 * 0.5, about 128.
  vertex.diffuse[0] = 0.5f, vertex.diffuse[1] = 1.0f, vertex.diffuse[2] = 0.0f, vertex.diffuse[3] = 0.5f;
  ExpectColour(DrawText("ps.1.1\ntex t0\nmul r0, t0, v0", vertex), {100, 100, 0, 128});
  // The same product in ps.1.4 form, where texld writes a temporary that is then both source and
  // destination of the mul. Both versions must give the same pixel.
  ExpectColour(DrawText("ps.1.4\ntexld r0, t0\nmul r0, r0, v0", vertex), {100, 100, 0, 128});
  // Colour from the texture, alpha from the diffuse colour through a co-issued pair.
  ExpectColour(DrawText("ps.1.1\ntex t0\nmov r0.rgb, t0\n+mov r0.a, v0", vertex), {200, 100, 50, 128});
}

TEST_F(PixelShaderGl, TexcoordClampsTheCoordinates) {
  PixelShaderGlContext::Vertex vertex;
  // One value inside 0..1, one above and one below: 0.25 gives 64, 1.5 is held at 255 and -0.5 at
  // 0. The fourth coordinate is 0, yet alpha is expected to be 255, because texcoord sets alpha to
  // 1 instead of copying that coordinate.
  vertex.texCoord[0] = 0.25f, vertex.texCoord[1] = 1.5f, vertex.texCoord[2] = -0.5f,
  vertex.texCoord[3] = 0.0f;
  ExpectColour(DrawText("ps.1.1\ntexcoord t1\nmov r0, t1", vertex), {64, 255, 0, 255});
}

TEST_F(PixelShaderGl, Lrp) {
  // lrp computes c0 * c1 + (1 - c0) * c2 per channel. As c1 is white and c2 is black, the colour
  // equals the weights 0.25, 0.5 and 1. Alpha has weight 0, so it comes wholly from c2, which is
  // 1.
  std::vector<std::array<float, 4>> c = {{0.25f, 0.5f, 1.0f, 0.0f}, {1, 1, 1, 1}, {0, 0, 0, 1}};
  ExpectColour(DrawText("ps.1.1\nlrp r0, c0, c1, c2", {}, c), {64, 128, 255, 255});
}

TEST_F(PixelShaderGl, CndComparesR0AlphaWithAHalf) {
  // The mov has to come first: in ps.1.1 cnd takes its condition from r0.a, and reading a register
  // that nothing has written is refused.
  const char* text = "ps.1.1\ndef c1, 1, 0, 0, 1\ndef c2, 0, 0, 1, 1\nmov r0, c0\ncnd r0, r0.a, c1, c2";
  ExpectColour(DrawText(text, {}, {{0, 0, 0, 0.75f}}), {255, 0, 0, 255});
  // Exactly 0.5 selects the second choice, blue, so the comparison is strictly greater than a
  // half.
  ExpectColour(DrawText(text, {}, {{0, 0, 0, 0.5f}}), {0, 0, 255, 255});
  // ps.1.4 compares each channel.
  ExpectColour(DrawText("ps.1.4\ndef c1, 1, 1, 1, 1\ndef c2, 0, 0, 0, 0\ncnd r0, c0, c1, c2", {},
                        {{0.6f, 0.4f, 1, 0}}),
               {255, 0, 255, 0});
}

// Zero counts as passing: the inputs 0 and 0.3 select c1, while -0.1 and -1 select c2. The
// negative values also show that uniforms reach the comparison with their sign.
TEST_F(PixelShaderGl, CmpComparesWithZero) {
  ExpectColour(DrawText("ps.1.2\ndef c1, 1, 1, 1, 1\ndef c2, 0, 0, 0, 0\ncmp r0, c0, c1, c2", {},
                        {{0, -0.1f, 0.3f, -1}}),
               {255, 0, 255, 0});
}

// Each case picks numbers for which a missing or misplaced step changes the pixel. _bx2 maps 1 to
// 1 and 0.5 to 0, and dp3 copies its result to all four channels. In the range cases 1 + 1 is held
// at 1 in ps.1.1, leaving 0.5, but stays 2 in ps.1.4, leaving 1.5, which is drawn as 255. In the
// _sat case green goes from -0.5 to 0 and then to 0.5; without the clamp it would end at 0.
TEST_F(PixelShaderGl, ModifiersAndTheRegisterRange) {
  // _bx2 and dp3: (1, 0, 0) . (1, 0, 0) = 1.
  ExpectColour(DrawText("ps.1.1\ndef c0, 1, 0.5, 0.5, 1\ndp3 r0, c0_bx2, c0_bx2"), {255, 255, 255, 255});
  // Results between instructions stay within -1..1 in ps.1.1: 1 + 1 = 1, then 1 - 0.5.
  ExpectColour(
      DrawText("ps.1.1\ndef c0, 1, 1, 1, 1\ndef c1, 0.5, 0.5, 0.5, 0\nadd r1, c0, c0\nsub r0, r1, c1"),
      {128, 128, 128, 255});
  // ps.1.4 keeps -8..8.
  ExpectColour(
      DrawText("ps.1.4\ndef c0, 1, 1, 1, 1\ndef c1, 0.5, 0.5, 0.5, 0\nadd r1, c0, c0\nsub r0, r1, c1"),
      {255, 255, 255, 255});
  // _sat clamps to 0..1 before the next instruction reads it.
  ExpectColour(
      DrawText("ps.1.1\ndef c0, -1, 0.5, 1, 1\ndef c1, 0.5, 0.5, 0.5, 0.5\nmov_sat r1, -c0\nadd r0, r1, c1"),
      {255, 128, 128, 128});
  // Complement, negate, bias, instruction scales.
  ExpectColour(DrawText("ps.1.1\ndef c0, 0.25, 0.5, 0.75, 1\nmov r0, 1-c0"), {191, 128, 64, 0});
  // The bias applies to the source before the instruction doubles the result: (0.75 - 0.5) * 2 =
  // 0.5, and for blue (1 - 0.5) * 2 = 1.
  ExpectColour(DrawText("ps.1.1\ndef c0, 0.75, 0.5, 1, 1\nmov_x2 r0, c0_bias"), {128, 0, 255, 255});
  // Halves the product, not the operands: 0.5 * 0.5 / 2 = 0.125, which is about 32, where halving
  // both operands would give 0.0625, about 16.
  ExpectColour(DrawText("ps.1.1\ndef c0, 0.5, 0.25, 1, 1\nmul_d2 r0, c0, c0"), {32, 8, 128, 128});
  // Reads c0 three times with different treatment: plain, alpha replicated and negated. As alpha
  // is 1, each channel is c0 * 1 - c0 = 0, and losing the negation or mixing up the operands would
  // leave a visible colour.
  ExpectColour(DrawText("ps.1.1\ndef c0, 0.25, 0.1, 0, 1\nmad r0, c0, c0.a, -c0"), {0, 0, 0, 0});
  // Replicated alpha feeds every channel; blue replicate on an alpha instruction.
  ExpectColour(DrawText("ps.1.1\ndef c0, 0, 0, 0.5, 0.25\nmov r0.rgb, c0.a\n+mov r0.a, c0.b"),
               {64, 64, 64, 128});
}

// r0 starts with blue 0.25. The pair then sets its colour to 1 and its alpha to r0.b, which must
// still be the old 0.25, about 64. Running the halves one after the other would read the new blue
// and give 255.
TEST_F(PixelShaderGl, CoIssuedHalvesReadTheirSourcesBeforeEitherWrites) {
  ExpectColour(
      DrawText(
          "ps.1.1\ndef c0, 0, 0, 0.25, 0\ndef c1, 1, 1, 1, 1\nmov r0, c0\nmov r0.rgb, c1\n+mov r0.a, r0.b"),
      {255, 255, 255, 64});
}

TEST_F(PixelShaderGl, DependentReadAfterThePhase) {
  // Bound to stage 1 because the texld in the first shader writes r1. Being one solid colour, the
  // texture gives the same result for any coordinates held in r0.
  gl_->BindSolidTexture(1, {10, 20, 30, 40});
  PixelShaderGlContext::Vertex vertex;
  vertex.texCoord[0] = 0.25f, vertex.texCoord[1] = 0.75f;
  ExpectColour(DrawText("ps.1.4\ntexcrd r0.rgb, t0\nphase\ntexld r1, r0\nmov r0, r1", vertex),
               {10, 20, 30, 40});
  // Draws r0 itself to show that its colour survives the phase: 0.25 and 0.75 come out as 64 and
  // 191. Alpha does not carry over a phase, so the shader writes it afterwards from c0.
  ExpectColour(DrawText("ps.1.4\ntexcrd r0.rgb, t0\nphase\nmov r0.a, c0", vertex, {{0, 0, 0, 1}}),
               {64, 191, 0, 255});
}

}  // namespace
