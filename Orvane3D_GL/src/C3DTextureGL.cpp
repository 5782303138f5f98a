/*
 * Holds one GL texture per object: Create uploads an image and fixes its wrapping and filters,
 * UpdateFromRaw and CopyFromScreen replace its texels, and Apply sets it up for drawing. They
 * share m_textureName, where 0 means no GL texture, and the m_format bits steer both the upload
 * and the texture environment. The flags and format must therefore be set before Create.
 */
#include "C3DTextureGL.h"

#include "GLRendererState.h"
#include "OrvaneResult.h"
#include "WorldData.h"
#include "wgl/OpenGL.h"

namespace {

constexpr DWORD kOptionAlpha = 0x8;

struct UploadFormat {
  GLint components;
  GLenum pixels;
};

// The upload of an image of bpp bits per pixel; false for a depth that is not 8, 16, 24 or 32.
bool FormatOf(BYTE bitsPerPixel, DWORD format, UploadFormat* out) {
  // Every channel is one byte: 16 bits mean luminance plus alpha, not packed colour, and 24 and 32
  // bits are read in the order R, G, B, A. Only the 8-bit case looks at the format, to choose
  // between alpha alone and luminance.
  switch (bitsPerPixel) {
    case 8:
      *out = (format & kFormatAlpha) ? UploadFormat{GL_ALPHA8, GL_ALPHA} : UploadFormat{1, GL_LUMINANCE};
      return true;
    case 16:
      *out = {2, GL_LUMINANCE_ALPHA};
      return true;
    case 24:
      *out = {3, GL_RGB};
      return true;
    case 32:
      *out = {4, GL_RGBA};
      return true;
    default:
      return false;
  }
}

// Rounds up: 600 gives 1024, 512 stays 512 and 0 gives 1. The stop at 1 << 30 keeps the shift from
// overflowing.
GLsizei NextPowerOfTwo(DWORD side) {
  GLsizei p = 1;
  while (DWORD(p) < side && p < (1 << 30)) p <<= 1;
  return p;
}

// The eye planes of format bit 0x400, rows S, T, R and Q.
const GLfloat kEyePlanes[4][4] = {
    {-0.97831f, -0.46783715f, -0.72879684f, 1603.1221f},
    {-0.9234046f, -0.04189157f, 0.9234046f, 1603.1221f},
    {-0.24951814f, -0.935693f, 0.24951814f, 3205.3083f},
    {-0.24951315f, -0.9356743f, 0.24951315f, 3206.2441f},
};
const GLenum kCoordinates[4] = {GL_S, GL_T, GL_R, GL_Q};
const GLenum kGenerations[4] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q};

// GL ignores the combine values in GL_MODULATE mode; writing them replaces the function and source
// 0 left by the interpolating branch of Apply.
void ModulateTexture(GLStateCache& gl) {
  gl.TexEnv(GL_TEXTURE_ENV_MODE, GL_MODULATE);
  gl.TexEnv(GL_COMBINE_RGB_ARB, GL_MODULATE);
  gl.TexEnv(GL_SOURCE0_RGB_ARB, GL_TEXTURE);
  gl.TexEnv(GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
}

}  // namespace

C3DTextureGL::C3DTextureGL(WorldData* worldData) : C3DTexture(worldData) {}

C3DTextureGL::~C3DTextureGL() { DeleteTextureName(); }

void C3DTextureGL::DeleteTextureName() {
  if (!m_textureName) return;
  GLuint name = m_textureName;
  GLOutsideCache outside(m_pWorldData);
  glDeleteTextures(1, &name);
  m_textureName = 0;
}

HRESULT C3DTextureGL::Release() {
  HRESULT result = C3DTexture::Release();
  DeleteTextureName();
  return result;
}

HRESULT C3DTextureGL::Create(WORD width, WORD height, BYTE bitsPerPixel, const void* pixels, const WCHAR* name) {
  UploadFormat upload;
  // Checked before anything changes, so an unsupported depth leaves the present texture as it was.
  if (!FormatOf(bitsPerPixel, m_format, &upload)) return RESULT_FAIL;
  m_bitsPerPixel = bitsPerPixel;
  m_width = width;
  m_height = height;

  // A texture made again gives back the GL texture it had.
  DeleteTextureName();
  GLuint texture = 0;
  glGenTextures(1, &texture);
  if (!texture) return RESULT_FAIL;
  m_textureName = texture;
  GLOutsideCache outside(m_pWorldData);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, (m_flags & kTextureRepeatU) ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, (m_flags & kTextureRepeatV) ? GL_REPEAT : GL_CLAMP_TO_EDGE);

  // An image without pixels (a target for screen copies) has one level.
  bool oneLevel = (m_flags & kTextureOneLevel) || !pixels;
  // Point sampling wins over linear, and both win over mipmaps. A mipmap filter on a texture with
  // one level would make it incomplete, and GL would draw as if texturing were off.
  GLint minFilter = GL_LINEAR;
  if (m_format & kFormatPointMin)
    minFilter = GL_NEAREST;
  else if (m_format & kFormatLinearMin)
    minFilter = GL_LINEAR;
  else if ((m_format & kFormatMipmaps) && !(m_format & kFormatEyePlanes) && !oneLevel)
    minFilter = GL_LINEAR_MIPMAP_LINEAR;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, (m_format & kFormatPointMag) ? GL_NEAREST : GL_LINEAR);

  // Image rows are packed without padding.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (oneLevel) {
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_FALSE);
    glTexImage2D(GL_TEXTURE_2D, 0, upload.components, width, height, 0, upload.pixels, GL_UNSIGNED_BYTE, pixels);
  } else if (gluBuild2DMipmaps(GL_TEXTURE_2D, upload.components, width, height, upload.pixels, GL_UNSIGNED_BYTE,
                               pixels) != 0) {
    Release();
    return RESULT_FAIL;
  }
  return C3DTexture::Create(width, height, bitsPerPixel, pixels, name);
}

HRESULT C3DTextureGL::UpdateFromRaw(WORD width, WORD height, BYTE bitsPerPixel, const void* pixels) {
  UploadFormat upload;
  if (!FormatOf(bitsPerPixel, m_format, &upload) || !pixels || !m_textureName) return RESULT_FAIL;
  // The new pixels must fit the level they replace.
  if (width > m_width || height > m_height) return RESULT_FAIL;
  GLOutsideCache outside(m_pWorldData);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, m_textureName);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // A smaller image replaces only the corner at texel (0, 0); the rest keeps its old content.
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, upload.pixels, GL_UNSIGNED_BYTE, pixels);
  return RESULT_OK;
}

void C3DTextureGL::Bind(DWORD) {
  GLOutsideCache outside(m_pWorldData);
  glBindTexture(GL_TEXTURE_2D, m_textureName);
}

HRESULT C3DTextureGL::CopyFromScreen(DWORD subImage, DWORD screenSize, DWORD luminance, DWORD level) {
  const WorldData* wd = m_pWorldData;
  GLOutsideCache outside(wd);
  glEnable(GL_TEXTURE_2D);
  Bind(level);
  DWORD width = screenSize ? wd->realWidth : m_width;
  DWORD height = screenSize ? wd->realHeight : m_height;
  if (wd->screenOrientation == 3 || wd->screenOrientation == 4) {
    DWORD side = width;
    width = height;
    height = side;
  }
  // An 800 by 600 area is copied as 1024 by 1024. The full copy defines the level anew at that
  // size, while a sub-image copy needs a level that is already that large.
  GLsizei w = NextPowerOfTwo(width);
  GLsizei h = NextPowerOfTwo(height);
  if (subImage)
    glCopyTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, 0, 0, w, h);
  else
    glCopyTexImage2D(GL_TEXTURE_2D, GLint(level), luminance ? GL_LUMINANCE : GL_RGB, 0, 0, w, h, 0);
  return RESULT_OK;
}

DWORD C3DTextureGL::GetPixel(float, float) { return 0; }

void C3DTextureGL::Apply(DWORD renderOptions, DWORD stage) {
  const WorldData* wd = m_pWorldData;
  GLStateCache& gl = GLCache(wd);
  // The world, the caller and the texture's format must all agree; otherwise blending and the
  // alpha test are both switched off.
  bool alpha = wd->alphaInUse && (renderOptions & kOptionAlpha) && (m_format & kFormatAlpha);
  gl.Want(GL_BLEND, alpha);
  gl.Want(GL_ALPHA_TEST, alpha);
  gl.WantBlend(GL_SRC_ALPHA, (m_format & kFormatAdditive) ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
  const bool units = GLMultitexture(wd) && glActiveTextureARB;
  if (units) gl.ActiveUnit(int(stage));
  // Without multitexturing the stage is ignored, so textures applied for several stages land on
  // the same unit and the last one stays.
  const int unit = units ? int(stage) : gl.CurrentUnit();
  gl.WantOnUnit(unit, GL_TEXTURE_2D, true);
  gl.BindTexture(m_textureName);
  // Clears coordinate generation that an earlier eye-plane texture may have left on; the eye-plane
  // branch below turns it on again.
  for (GLenum generation : kGenerations) gl.WantOnUnit(unit, generation, false);

  if (m_format & kFormatReplace) {
    gl.TexEnv(GL_TEXTURE_ENV_MODE, GL_REPLACE);
  } else if (m_format & kFormatInterpolate) {
    // The colour becomes previous * primary + texture * (1 - primary): a primary colour of 0.25
    // gives a quarter of the previous stage and three quarters of this texture.
    gl.TexEnv(GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    gl.TexEnv(GL_COMBINE_RGB_ARB, GL_INTERPOLATE_ARB);
    gl.TexEnv(GL_SOURCE0_RGB_ARB, GL_PREVIOUS_ARB);
    gl.TexEnv(GL_SOURCE1_RGB_ARB, GL_TEXTURE);
    gl.TexEnv(GL_SOURCE2_RGB_ARB, GL_PRIMARY_COLOR_ARB);
    gl.TexEnv(GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
    gl.TexEnv(GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
    gl.TexEnv(GL_OPERAND2_RGB_ARB, GL_SRC_COLOR);
  } else if (m_format & kFormatEyePlanes) {
    // The matrices are set up on the current one, which keeps them for the draw.
    gl.SettleCurrentMatrix();
    glLoadIdentity();
    gluPerspective(wd->fieldOfView, 1.0, wd->nearDistance, wd->farDistance);
    glLoadIdentity();
    const float* eye = wd->lights[0].position;
    gluLookAt(eye[0], eye[1], eye[2], 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    gl.MatrixSetOutside();
    ModulateTexture(gl);
    for (int k = 0; k < 4; ++k) {
      glTexGeni(kCoordinates[k], GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
      // GL transforms an eye plane by the inverse of the model-view matrix in force at this call,
      // so a model-view change made before this loop alters the generated coordinates.
      glTexGenfv(kCoordinates[k], GL_EYE_PLANE, kEyePlanes[k]);
      gl.WantOnUnit(unit, kGenerations[k], true);
    }
  } else {
    ModulateTexture(gl);
  }
  gl.SettleOutsideDraws();
}
