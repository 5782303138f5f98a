#include "D3D8GLStages.h"

#include <GL/glew.h>

namespace {

// One combiner input: where it comes from and which part of it is used.
struct Input {
  GLint source;
  GLint operand;
};

struct Combine {
  GLint mode;
  Input inputs[3];
  GLfloat scale;
};

GLint SourceOf(DWORD arg, int unit) {
  switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_CURRENT: return unit == 0 ? GL_PRIMARY_COLOR : GL_PREVIOUS;
    case D3DTA_TEXTURE: return GL_TEXTURE;
    case D3DTA_TFACTOR: return GL_CONSTANT;
    case D3DTA_TEMP: return GL_PREVIOUS;
    // The vertex specular colour is no combiner input: the diffuse one stands in.
    default: return GL_PRIMARY_COLOR;
  }
}

// An argument as read by a colour combiner (alpha true: as read by the alpha combiner, or the
// colour combiner reading the argument's alpha).
Input InputOf(DWORD arg, int unit, bool alpha, bool invert = false) {
  bool complement = ((arg & D3DTA_COMPLEMENT) != 0) != invert;
  bool useAlpha = alpha || (arg & D3DTA_ALPHAREPLICATE);
  GLint operand = useAlpha ? (complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA)
                           : (complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR);
  return Input{SourceOf(arg, unit), operand};
}

Input Fixed(GLint source, bool alphaOperand) {
  return Input{source, alphaOperand ? GL_SRC_ALPHA : GL_SRC_COLOR};
}

// The combiner for one operation. arg0..arg2 are D3DTSS_*ARG0..2; alpha: the alpha combiner.
Combine CombineOf(DWORD op, DWORD arg0, DWORD arg1, DWORD arg2, int unit, bool alpha, bool multiplyAdd) {
  Combine c = {GL_REPLACE, {InputOf(arg1, unit, alpha), InputOf(arg2, unit, alpha), InputOf(arg0, unit, alpha)}, 1.0f};
  Input a1 = InputOf(arg1, unit, alpha), a2 = InputOf(arg2, unit, alpha), a0 = InputOf(arg0, unit, alpha);
  auto blend = [&](GLint source) {
    c.mode = GL_INTERPOLATE;
    c.inputs[0] = a1;
    c.inputs[1] = a2;
    c.inputs[2] = Input{source, GL_SRC_ALPHA};
  };
  // MODULATE_ADD_ATI computes input0 x input2 + input1.
  auto multiplyAddOf = [&](Input product1, Input product2, Input addend) {
    if (multiplyAdd) {
      c.mode = GL_MODULATE_ADD_ATI;
      c.inputs[0] = product1;
      c.inputs[1] = addend;
      c.inputs[2] = product2;
    } else {
      c.mode = GL_ADD;
      c.inputs[0] = addend;
      c.inputs[1] = product2;
    }
  };
  switch (op) {
    case D3DTOP_SELECTARG1:
      c.inputs[0] = a1;
      break;
    case D3DTOP_SELECTARG2:
      c.inputs[0] = a2;
      break;
    case D3DTOP_MODULATE:
    case D3DTOP_PREMODULATE:
      c.mode = GL_MODULATE;
      break;
    case D3DTOP_MODULATE2X:
      c.mode = GL_MODULATE;
      c.scale = 2.0f;
      break;
    case D3DTOP_MODULATE4X:
      c.mode = GL_MODULATE;
      c.scale = 4.0f;
      break;
    case D3DTOP_ADD:
      c.mode = GL_ADD;
      break;
    case D3DTOP_ADDSIGNED:
      c.mode = GL_ADD_SIGNED;
      break;
    case D3DTOP_ADDSIGNED2X:
      c.mode = GL_ADD_SIGNED;
      c.scale = 2.0f;
      break;
    case D3DTOP_SUBTRACT:
      c.mode = GL_SUBTRACT;
      break;
    case D3DTOP_ADDSMOOTH:  // arg1 + arg2 x (1 - arg1)
      multiplyAddOf(a2, InputOf(arg1, unit, alpha, true), a1);
      break;
    case D3DTOP_BLENDDIFFUSEALPHA:
      blend(GL_PRIMARY_COLOR);
      break;
    case D3DTOP_BLENDTEXTUREALPHA:
      blend(GL_TEXTURE);
      break;
    case D3DTOP_BLENDFACTORALPHA:
      blend(GL_CONSTANT);
      break;
    case D3DTOP_BLENDCURRENTALPHA:
      blend(unit == 0 ? GL_PRIMARY_COLOR : GL_PREVIOUS);
      break;
    case D3DTOP_BLENDTEXTUREALPHAPM:  // arg1 + arg2 x (1 - texture alpha)
      multiplyAddOf(a2, Input{GL_TEXTURE, GL_ONE_MINUS_SRC_ALPHA}, a1);
      break;
    case D3DTOP_MODULATEALPHA_ADDCOLOR:  // arg1 + arg1 alpha x arg2
      multiplyAddOf(InputOf(arg1, unit, true), a2, a1);
      break;
    case D3DTOP_MODULATECOLOR_ADDALPHA:  // arg1 x arg2 + arg1 alpha
      multiplyAddOf(a1, a2, InputOf(arg1, unit, true));
      break;
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR:  // (1 - arg1 alpha) x arg2 + arg1
      multiplyAddOf(InputOf(arg1, unit, true, true), a2, a1);
      break;
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA:  // (1 - arg1) x arg2 + arg1 alpha
      multiplyAddOf(InputOf(arg1, unit, alpha, true), a2, InputOf(arg1, unit, true));
      break;
    case D3DTOP_DOTPRODUCT3:
      c.mode = alpha ? GL_MODULATE : GL_DOT3_RGBA;
      break;
    case D3DTOP_MULTIPLYADD:  // arg0 + arg1 x arg2
      multiplyAddOf(a1, a2, a0);
      break;
    case D3DTOP_LERP:  // arg0 x arg1 + (1 - arg0) x arg2
      c.mode = GL_INTERPOLATE;
      c.inputs[0] = a1;
      c.inputs[1] = a2;
      c.inputs[2] = a0;
      break;
    default:
      // Bump mapping is not drawn, and a disabled alpha operation passes the current alpha on.
      c.inputs[0] = Fixed(unit == 0 ? GL_PRIMARY_COLOR : GL_PREVIOUS, alpha);
      break;
  }
  return c;
}

void Send(const Combine& c, bool alpha) {
  static const GLenum kSources[2][3] = {{GL_SRC0_RGB, GL_SRC1_RGB, GL_SRC2_RGB},
                                        {GL_SRC0_ALPHA, GL_SRC1_ALPHA, GL_SRC2_ALPHA}};
  static const GLenum kOperands[2][3] = {{GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB},
                                         {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA}};
  int k = alpha ? 1 : 0;
  glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB, c.mode);
  for (int i = 0; i < 3; ++i) {
    glTexEnvi(GL_TEXTURE_ENV, kSources[k][i], c.inputs[i].source);
    GLint operand = c.inputs[i].operand;
    // The alpha combiner reads alpha operands only.
    if (alpha) operand = (operand == GL_ONE_MINUS_SRC_COLOR || operand == GL_ONE_MINUS_SRC_ALPHA)
                             ? GL_ONE_MINUS_SRC_ALPHA
                             : GL_SRC_ALPHA;
    glTexEnvi(GL_TEXTURE_ENV, kOperands[k][i], operand);
  }
  glTexEnvf(GL_TEXTURE_ENV, alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE, c.scale);
}

// The stage states the combiner is made from.
constexpr D3DTEXTURESTAGESTATETYPE kCombinerStates[] = {D3DTSS_COLOROP,   D3DTSS_COLORARG0, D3DTSS_COLORARG1,
                                                        D3DTSS_COLORARG2, D3DTSS_ALPHAOP,   D3DTSS_ALPHAARG0,
                                                        D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2};

}  // namespace

bool D3D8GLSameCombiner(const DWORD* stage, const DWORD* other) {
  for (D3DTEXTURESTAGESTATETYPE state : kCombinerStates) {
    if (stage[state] != other[state]) return false;
  }
  return true;
}

bool D3D8GLReadsFactor(const DWORD* stage) {
  for (D3DTEXTURESTAGESTATETYPE state : kCombinerStates) {
    DWORD value = stage[state];
    if (state == D3DTSS_COLOROP || state == D3DTSS_ALPHAOP) {
      if (value == D3DTOP_BLENDFACTORALPHA) return true;
    } else if ((value & D3DTA_SELECTMASK) == D3DTA_TFACTOR) {
      return true;
    }
  }
  return false;
}

void D3D8GLSetFactor(D3DCOLOR factor) {
  GLfloat colour[4] = {((factor >> 16) & 255) / 255.0f, ((factor >> 8) & 255) / 255.0f, (factor & 255) / 255.0f,
                       (factor >> 24) / 255.0f};
  glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour);
}

void D3D8GLSetCombiner(int unit, const DWORD* stage, D3DCOLOR factor, bool withMultiplyAdd) {
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
  D3D8GLSetFactor(factor);
  Combine rgb = CombineOf(stage[D3DTSS_COLOROP], stage[D3DTSS_COLORARG0], stage[D3DTSS_COLORARG1],
                          stage[D3DTSS_COLORARG2], unit, false, withMultiplyAdd);
  Combine alpha = CombineOf(stage[D3DTSS_ALPHAOP], stage[D3DTSS_ALPHAARG0], stage[D3DTSS_ALPHAARG1],
                            stage[D3DTSS_ALPHAARG2], unit, true, withMultiplyAdd);
  Send(rgb, false);
  if (rgb.mode != GL_DOT3_RGBA) Send(alpha, true);
}
