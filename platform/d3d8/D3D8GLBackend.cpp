#include "D3D8GLBackend.h"

#include <GL/glew.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <string>

#include "D3D8Format.h"
#include "D3D8GLStages.h"
#include "D3D8Shaders.h"
#include "D3D8Texture.h"
#include "win32/Win32Display.h"
#include "win32/Win32Libraries.h"
#include "win32/Win32RefreshPacer.h"
#include "win32/Win32Sdl.h"
#include "win32/Win32X11Window.h"

namespace {

GLenum CompareFunction(DWORD f) {
  switch (f) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
  }
}

GLenum BlendFactor(DWORD b) {
  switch (b) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
  }
}

GLenum BlendEquation(DWORD op) {
  switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

GLenum StencilOperation(DWORD op) {
  switch (op) {
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
  }
}

GLenum PrimitiveMode(D3DPRIMITIVETYPE type) {
  switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLELIST: return GL_TRIANGLES;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    default: return GL_TRIANGLE_FAN;
  }
}

void ColourOf(D3DCOLOR c, GLfloat out[4]) {
  out[0] = ((c >> 16) & 255) / 255.0f;
  out[1] = ((c >> 8) & 255) / 255.0f;
  out[2] = (c & 255) / 255.0f;
  out[3] = (c >> 24) / 255.0f;
}

void Enable(GLenum cap, bool on) {
  if (on) {
    glEnable(cap);
  } else {
    glDisable(cap);
  }
}

struct TextureFormat {
  GLint internal;
  GLenum format;
  GLenum type;
};

TextureFormat GLFormatOf(D3DFORMAT f) {
  switch (f) {
    case D3DFMT_X8R8G8B8: return {GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE};
    case D3DFMT_R5G6B5: return {GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    case D3DFMT_A8L8: return {GL_LUMINANCE8_ALPHA8, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE};
    default: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
  }
}

// Where a format keeps its alpha: bytes a texel and the alpha's byte in it; false without alpha.
bool AlphaByte(D3DFORMAT format, size_t* bytes, size_t* at) {
  switch (format) {
    case D3DFMT_A8R8G8B8: *bytes = 4; *at = 3; return true;
    case D3DFMT_A8L8: *bytes = 2; *at = 1; return true;
    default: return false;
  }
}

// Whether every one of count texels has an alpha of 255 (or the format has no alpha).
bool TexelsOpaque(D3DFORMAT format, const BYTE* texels, size_t count) {
  size_t bytes, at;
  if (!AlphaByte(format, &bytes, &at)) return true;
  for (size_t i = at; i < count * bytes; i += bytes) {
    if (texels[i] != 0xFF) return false;
  }
  return true;
}

// The same for every texel of the host copy.
bool TexelsOpaque(const D3D8Texture& t) {
  if (!t.HasHostCopy()) return false;
  const UINT texel = D3D8FormatBytes(t.Format());
  for (UINT level = 0; level < t.Levels(); ++level) {
    const std::vector<BYTE>& texels = t.LevelData(level).bytes;
    if (!TexelsOpaque(t.Format(), texels.data(), texels.size() / texel)) return false;
  }
  return true;
}

// The same for a texture without its host copy, from the rows of each level known to be opaque.
bool RowsOpaque(const D3D8Texture& t) {
  size_t bytes, at;
  if (!AlphaByte(t.Format(), &bytes, &at)) return true;
  for (UINT level = 0; level < t.Levels(); ++level) {
    if (t.LevelData(level).opaqueRows < t.LevelData(level).height) return false;
  }
  return true;
}

// The box of the texels whose alpha is not 0 among width x height texels of a format with alpha,
// rows pitch bytes apart, placed with their first at (x, y); empty when there are none.
RECT VisibleIn(D3DFORMAT format, const BYTE* texels, UINT width, UINT height, size_t pitch, LONG x, LONG y) {
  size_t bytes = 0, at = 0;
  AlphaByte(format, &bytes, &at);
  RECT box = {LONG(width), LONG(height), 0, 0};
  for (UINT row = 0; row < height; ++row) {
    const BYTE* alpha = texels + size_t(row) * pitch + at;
    UINT first = 0;
    while (first < width && alpha[size_t(first) * bytes] == 0) ++first;
    if (first == width) continue;
    UINT last = width - 1;
    while (alpha[size_t(last) * bytes] == 0) --last;
    box.left = std::min(box.left, LONG(first));
    box.right = std::max(box.right, LONG(last) + 1);
    box.top = std::min(box.top, LONG(row));
    box.bottom = LONG(row) + 1;
  }
  if (box.right <= box.left) return RECT{0, 0, 0, 0};
  return RECT{box.left + x, box.top + y, box.right + x, box.bottom + y};
}

// The smallest box holding both.
RECT BoxAround(const RECT& a, const RECT& b) {
  if (a.right <= a.left || a.bottom <= a.top) return b;
  if (b.right <= b.left || b.bottom <= b.top) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Whether D3D8Texture::backendVisible can be narrower than the level: one level, with alpha.
bool KeepsVisibleBox(const D3D8Texture& t) {
  size_t bytes, at;
  return t.Levels() == 1 && AlphaByte(t.Format(), &bytes, &at);
}

// The box of level 0 that holds every texel whose alpha is not 0 (D3D8Texture::backendVisible).
// Without a host copy the level holds zeros until its rectangles come (TextureChanged adds each).
RECT VisibleTexels(const D3D8Texture& t) {
  const D3D8Texture::Level& level = t.LevelData(0);
  const RECT all = {0, 0, LONG(level.width), LONG(level.height)};
  if (!KeepsVisibleBox(t)) return all;
  if (!t.HasHostCopy()) return RECT{0, 0, 0, 0};
  if (size_t(level.pitch) < size_t(level.width) * D3D8FormatBytes(t.Format()) ||
      level.bytes.size() < size_t(level.pitch) * level.height)
    return all;
  return VisibleIn(t.Format(), level.bytes.data(), level.width, level.height, level.pitch, 0, 0);
}

// The source over the destination by an alpha of 1, or one times the source and nothing of the
// destination, is the source: such a blend changes no pixel and is left off.
bool BlendCopiesSource(const DWORD* rs, bool opaque) {
  DWORD src = rs[D3DRS_SRCBLEND], dst = rs[D3DRS_DESTBLEND];
  bool over = (src == D3DBLEND_SRCALPHA && dst == D3DBLEND_INVSRCALPHA) || src == D3DBLEND_BOTHSRCALPHA;
  return rs[D3DRS_BLENDOP] == D3DBLENDOP_ADD && ((src == D3DBLEND_ONE && dst == D3DBLEND_ZERO) || (opaque && over));
}

// Whether the alpha test lets an alpha of 1 through.
bool AlphaTestPassesOne(const DWORD* rs) {
  const DWORD ref = rs[D3DRS_ALPHAREF] & 0xFF;
  switch (rs[D3DRS_ALPHAFUNC]) {
    case D3DCMP_ALWAYS:
    case D3DCMP_GREATEREQUAL: return true;
    case D3DCMP_GREATER:
    case D3DCMP_NOTEQUAL: return ref < 0xFF;
    case D3DCMP_EQUAL:
    case D3DCMP_LESSEQUAL: return ref == 0xFF;
    default: return false;
  }
}

// A stage's texture: the device binds none but its own (SetTexture turns any other away).
D3D8Texture* StageTexture(const D3D8DeviceState& s, UINT stage) { return static_cast<D3D8Texture*>(s.textures[stage]); }

// Whether the alpha test lets every fragment of the draw through (opaque: all have an alpha of 1).
bool AlphaTestDropsNone(const DWORD* rs, bool opaque) {
  return rs[D3DRS_ALPHAFUNC] == D3DCMP_ALWAYS || (opaque && AlphaTestPassesOne(rs));
}

bool IsIdentity(const D3DMATRIX& m) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      if (m.m[r][c] != (r == c ? 1.0f : 0.0f)) return false;
    }
  }
  return true;
}

bool IsFinite(const D3DMATRIX& m) {
  for (const auto& row : m.m) {
    for (float f : row) {
      if (!std::isfinite(f)) return false;
    }
  }
  return true;
}

// A row vector times a Direct3D matrix, in place.
void TransformRow(float v[4], const D3DMATRIX& m) {
  float out[4];
  for (int c = 0; c < 4; ++c) out[c] = v[0] * m.m[0][c] + v[1] * m.m[1][c] + v[2] * m.m[2][c] + v[3] * m.m[3][c];
  std::memcpy(v, out, sizeof(out));
}

// Vertex colours are read for their alpha up to this many vertices a draw.
constexpr UINT kMostScannedVertices = 256;
// Draws of up to this many vertices are copied into one buffer that the vertex arrays keep
// pointing at: a new pointer every draw makes the driver set its vertex arrays up again, which
// costs more than the copy.
constexpr UINT kStagedVertices = 64;

const char kGammaVertex[] =
    "#version 120\n"
    "void main() { gl_Position = gl_Vertex; gl_TexCoord[0] = gl_MultiTexCoord0; }\n";

// The back buffer is stored top row first, so the picture is turned over on its way out.
const char kGammaFragment[] =
    "#version 120\n"
    "uniform sampler2D image;\n"
    "uniform sampler2D ramp;\n"
    "void main() {\n"
    "  vec3 c = texture2D(image, gl_TexCoord[0].st).rgb;\n"
    "  vec3 i = (floor(c * 255.0 + 0.5) + 0.5) / 256.0;\n"
    "  gl_FragColor = vec4(texture2D(ramp, vec2(i.r, 0.5)).r, texture2D(ramp, vec2(i.g, 0.5)).g,\n"
    "                      texture2D(ramp, vec2(i.b, 0.5)).b, 1.0);\n"
    "}\n";

GLuint CompileProgram(const char* vertex, const char* fragment, std::string* log) {
  GLuint program = glCreateProgram();
  const char* sources[2] = {vertex, fragment};
  GLenum kinds[2] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
  for (int i = 0; i < 2; ++i) {
    if (!sources[i]) continue;
    GLuint shader = glCreateShader(kinds[i]);
    glShaderSource(shader, 1, &sources[i], nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char text[1024] = {};
      glGetShaderInfoLog(shader, sizeof(text) - 1, nullptr, text);
      if (log) *log = text;
      glDeleteShader(shader);
      glDeleteProgram(program);
      return 0;
    }
    glAttachShader(program, shader);
    glDeleteShader(shader);
  }
  glLinkProgram(program);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char text[1024] = {};
    glGetProgramInfoLog(program, sizeof(text) - 1, nullptr, text);
    if (log) *log = text;
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

struct PixelProgram {
  GLuint program;
  GLint samplers[4];
  GLint constants;
};

class D3D8GLBackend : public D3D8Backend {
 public:
  ~D3D8GLBackend() override;

  HRESULT Open(D3DPRESENT_PARAMETERS* parameters) override;
  HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
  void Clear(const D3DRECT* rects, DWORD count, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) override;
  void Draw(const D3D8DeviceState& state, const D3D8DrawCall& draw) override;
  HRESULT Present() override;
  void SetGammaRamp(const D3DGAMMARAMP& ramp) override;
  HRESULT ReadBackBuffer(const RECT& area, BYTE* pixels, UINT pitch) override;
  HRESULT WriteBackBuffer(const BYTE* pixels, UINT pitch) override;
  void TextureChanged(D3D8Texture* texture, UINT level, const RECT& rect) override;
  bool StreamsTextures() const override { return true; }
  bool ReadTexture(D3D8Texture* texture) override;
  void TextureDestroyed(D3D8Texture* texture) override;
  HRESULT CreatePixelShader(DWORD handle, const DWORD* tokens, size_t count) override;
  void DeletePixelShader(DWORD handle) override;

 private:
  // False once the window is gone: the context then has nothing to draw to, and the GL objects
  // go with the context.
  bool MakeCurrent();
  // Takes the context over to another window (a window re-created for a change of mode), whose
  // drawable then receives the frames.
  bool MoveToWindow(SDL_Window* window);
  void ReadWindowFormat();
  HRESULT Configure(D3DPRESENT_PARAMETERS* parameters);
  bool CreateTargets(UINT width, UINT height, D3DFORMAT format);
  void DestroyTargets();
  void ClearWholeTarget();
  // The window's drawable in pixels, as the X server has it where SDL's figure may be stale.
  void DrawableSize(int* width, int* height);
  // Whether the frames can go straight into the window: same size, no gamma pass, a window format
  // equal to the object's, and a back buffer that need not outlive the present or a driver that
  // shows the window's back buffer without a swap.
  bool DirectPossible();
  // Whether the back buffer must hold its frame over the present (the copy swap effects) where a
  // swap would lose it.
  bool KeepsBackBuffer() const { return preserved_ && windowDoubleBuffered_; }
  // Back into the window after a frame in the framebuffer object; the depth and stencil the
  // frame left go with it, as they outlive a present.
  void ReturnToWindow();
  void UseWindow();
  // Moves drawing into the framebuffer object, carrying over what the window holds if asked.
  bool UseTargets(bool keepPicture);
  // Clip origin and sprite origin for the way rows are stored in the current target.
  void Orient();
  GLuint Target() const { return direct_ ? 0 : framebuffer_; }
  // opaque: every fragment of the draw has an alpha of 1 (OpaqueFragments).
  void ApplyRenderStates(const D3D8DeviceState& s, const D3D8VertexLayout& layout, bool force, bool opaque);
  // Whether every fragment the draw makes comes out of the stages with an alpha of exactly 1: the
  // first stage alone, its alpha from opaque texels, vertex colours, white or the texture factor.
  // Blending the source over the destination by that alpha is then the source as it stands.
  bool OpaqueFragments(const D3D8DeviceState& s, const D3D8VertexLayout& layout, const D3D8DrawCall& draw) const;
  // Whether the draw writes every pixel it covers with a colour of its own, whatever the pixel
  // held: one upright quad in a viewport that is the whole target, nothing tested, blended with
  // the destination or masked. covered gets the pixels whose centres lie inside it by a margin
  // the rasteriser's rounding keeps (right and bottom outside; empty when there are none).
  bool OverwritesPixels(const D3D8DeviceState& s, const D3D8VertexLayout& layout, const D3D8DrawCall& draw,
                        bool opaque, RECT* covered) const;
  // The waiting colour clear, made for the target's pixels outside the box alone (the draw that
  // follows writes those inside).
  void MakePendingClearAround(const RECT& drawn);
  // A one-quad strip as it lands on the target: its corners where Direct3D puts them (pixel
  // centres on whole numbers), each one's vertex, w and place (bit 0 right, bit 1 bottom) on an
  // upright rectangle. False for any other draw, or a corner out of the depth range.
  struct ScreenQuad {
    UINT index[4];
    float x[4], y[4], w[4];
    int corner[4];
    float left, right, top, bottom;
  };
  bool QuadOnTarget(const D3D8DeviceState& s, const D3D8VertexLayout& layout, const D3D8DrawCall& draw,
                    ScreenQuad* q) const;
  // Whether a fragment whose texel has an alpha of 0 leaves every buffer as it was: the first
  // stage alone gives it that alpha, and the alpha test drops it or the blend keeps the
  // destination.
  bool ClearTexelsChangeNothing(const D3D8DeviceState& s) const;
  // The box of target pixels (GL's scissor box) outside which the draw's pixels read only clear
  // texels: an upright quad whose texture coordinates follow its sides, over a texture whose
  // visible texels lie in a smaller box. False when the box would be the whole target.
  bool VisibleBox(const D3D8DeviceState& s, const D3D8VertexLayout& layout, const D3D8DrawCall& draw,
                  GLint box[4]) const;
  // The scissor test as a draw leaves it; clears and blits switch it off first.
  void ApplyScissor(bool on, const GLint box[4]);
  void ScissorOff();
  bool scissorOn_ = false;
  // The box last sent; none at first.
  GLint scissorBox_[4] = {-1, -1, -1, -1};
  // A colour clear of the whole target waits for the frame's next draw, which makes it needless
  // where that draw writes every pixel; anything else that reads or shows the target makes it first.
  bool clearPending_ = false;
  D3DCOLOR pendingColour_ = 0;
  void MakePendingClear();
  void ClearNow(const D3DRECT* rects, DWORD count, DWORD flags, D3DCOLOR colour, float z, DWORD stencil);
  // Returns where in a vertex the colour that OpenGL's colour material follows lies (-1: none).
  int ApplyLighting(const D3D8DeviceState& s, const D3D8VertexLayout& layout);
  void ApplyTransforms(const D3D8DeviceState& s, bool transformed);
  void ApplyStages(const D3D8DeviceState& s, bool force);
  void ApplySampler(D3D8Texture* texture, const DWORD* stage);
  void BindTexture(UINT unit, GLuint name);
  GLuint TextureName(D3D8Texture* texture, UINT unit);
  // The rectangle of a level from texels whose rows are rowLength texels apart, the first
  // texel at the rectangle's corner.
  void UploadRect(D3D8Texture* texture, UINT level, const RECT& rect, const BYTE* texels, UINT rowLength);
  // Zeros in the rows of each level that no write reached (D3D8Texture::Level::definedRows).
  void DefineRows(D3D8Texture* texture);
  void DefineRows(D3D8Texture* texture, UINT level);
  // Shows the frame through the gamma ramp in the window's rectangle at (x, y), rows from the bottom.
  void PresentWithGamma(int x, int y, int width, int height);
  // Blacks the whole window under a picture that leaves bars, the frame's colour mask kept.
  void ClearBars();
  void Swap();
  // Shows the window's back buffer and leaves it as it was (a swap where the driver cannot).
  void ShowKeepingBackBuffer();

  SDL_Window* window_ = nullptr;
  Uint32 windowId_ = 0;
  SDL_GLContext context_ = nullptr;
  bool holdsLibrary_ = false;
  bool madeFullScreen_ = false;
  GLuint framebuffer_ = 0, colour_ = 0, depth_ = 0;
  UINT width_ = 0, height_ = 0;
  D3DFORMAT format_ = D3DFMT_X8R8G8B8;
  // Frames drawn straight into the window's back buffer are stored bottom row first (OpenGL's
  // way), those in the framebuffer object top row first (Direct3D's): viewport and scissor rows
  // count from the bottom in the window.
  bool direct_ = false;
  bool preserved_ = false;
  GLint windowColourBits_[4] = {};
  GLint windowDepth_ = 0, windowStencil_ = 0;
  GLboolean windowDoubleBuffered_ = GL_FALSE;
  bool showsWithoutSwap_ = false;
  bool depthBuffer_ = false;
  Win32RefreshPacer pacer_;
  GLint units_ = 1;
  bool combine3_ = false;
  bool anisotropy_ = false;
  GLuint white_ = 0;
  GLuint boundNames_[D3D8_STAGE_COUNT] = {};
  UINT activeUnit_ = 0;
  GLuint currentProgram_ = 0;
  std::map<DWORD, PixelProgram> programs_;

  bool gammaIdentity_ = true;
  D3DGAMMARAMP gamma_;
  GLuint gammaTexture_ = 0, gammaProgram_ = 0;
  bool gammaDirty_ = false;

  // What the context was last given, so that unchanged states are not sent again: the states
  // compared draw to draw (not the lights, matrices or bindings, which are sent as they come).
  bool applied_ = false;
  struct LastStates {
    DWORD renderStates[D3D8_RENDER_STATE_COUNT];
    DWORD stageStates[D3D8_STAGE_COUNT][D3D8_STAGE_STATE_COUNT];
    DWORD pixelShader;
    D3DVIEWPORT8 viewport;
  } last_;
  // Switches the draws flip often, -1 where unknown.
  enum Switched { kLighting, kColourSum, kColourMaterial, kBlend, kAlphaTest, kSwitched };
  signed char switched_[kSwitched] = {-1, -1, -1, -1, -1};
  signed char unitTexturing_[D3D8_STAGE_COUNT] = {};
  // The units the draw's stages (or its pixel shader) read; the others need no coordinates.
  bool unitUsed_[D3D8_STAGE_COUNT] = {};
  // Client arrays: -1 unknown, 0 off (with the constant value set), 1 on.
  enum ClientArray { kNormalArray, kColourArray, kSecondaryArray, kFogArray, kClientArrays };
  signed char arrays_[kClientArrays] = {-1, -1, -1, -1};
  signed char unitArrays_[D3D8_STAGE_COUNT] = {};
  bool fogOn_ = false;
  // The array pointers last given, null where unknown.
  enum Pointer { kVertexPointer, kNormalPointer, kColourPointer, kSecondaryPointer, kPointers };
  const void* pointers_[kPointers] = {};
  GLsizei pointerStrides_[kPointers] = {};
  const void* unitPointers_[D3D8_STAGE_COUNT] = {};
  GLsizei unitPointerStrides_[D3D8_STAGE_COUNT] = {};
  bool vertexArrayOn_ = false;
  // The texture factor each unit's constant colour holds.
  D3DCOLOR unitFactor_[D3D8_STAGE_COUNT] = {};
  // What the viewport, depth range and matrices were last made from; valid while transformsKnown_.
  bool transformsKnown_ = false;
  GLint sentViewport_[4] = {};
  float sentDepth_[2] = {};
  bool sentTransformed_ = false;
  D3DVIEWPORT8 sentProjectionViewport_ = {};
  D3DMATRIX sentProjection_ = {};
  // The model-view matrix: not known, the identity of pre-transformed vertices, or the view by
  // the world matrix.
  enum Modelview { kModelviewUnknown, kModelviewIdentity, kModelviewViewWorld };
  Modelview modelview_ = kModelviewUnknown;
  D3DMATRIX sentView_ = {}, sentWorld_ = {};
  GLenum matrixMode_ = 0;
  void MatrixMode(GLenum mode);
  void Switch(Switched which, GLenum cap, bool on);
  void Texturing(UINT unit, bool on);
  // Forgets the switches, client arrays, pointers, constant colours and transforms above (with
  // every other state, on a forced draw).
  void ForgetClientArrays();
  // Gives an array its pointer unless it has it already.
  bool NewPointer(Pointer which, const void* at, GLsizei stride);
  DWORD lastFvf_ = 0xFFFFFFFFu;
  std::vector<float> fogCoordinates_;
  // The vertices of the last small draw (kStagedVertices).
  std::vector<BYTE> staged_;
};

D3D8GLBackend::~D3D8GLBackend() {
  if (!context_) {
    if (holdsLibrary_) SDL_GL_UnloadLibrary();
    return;
  }
  if (MakeCurrent()) {
    for (auto& p : programs_) glDeleteProgram(p.second.program);
    if (gammaProgram_) glDeleteProgram(gammaProgram_);
    if (gammaTexture_) glDeleteTextures(1, &gammaTexture_);
    if (white_) glDeleteTextures(1, &white_);
    DestroyTargets();
    SDL_GL_MakeCurrent(window_, nullptr);
  }
  if (madeFullScreen_) ChangeDisplaySettingsW(nullptr, 0);
  SDL_GL_DeleteContext(context_);
  if (holdsLibrary_) SDL_GL_UnloadLibrary();
}

bool D3D8GLBackend::MakeCurrent() {
  if (!context_ || SDL_GetWindowFromID(windowId_) != window_) return false;
  if ((SDL_GL_GetCurrentContext() != context_ || SDL_GL_GetCurrentWindow() != window_) &&
      SDL_GL_MakeCurrent(window_, context_) != 0)
    return false;
  return true;
}

bool D3D8GLBackend::MoveToWindow(SDL_Window* window) {
  if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)) return false;
  // The display mode stays with the process: the next Configure keeps it or gives it back.
  window_ = window;
  windowId_ = SDL_GetWindowID(window);
  if (!MakeCurrent()) return false;
  // The textures, programs and the framebuffer object stay with the context; only the window's
  // own framebuffer is new, and its format decides whether frames can go straight into it.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  ReadWindowFormat();
  if (!direct_ && framebuffer_) glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  applied_ = false;
  return true;
}

void D3D8GLBackend::ReadWindowFormat() {
  glGetIntegerv(GL_RED_BITS, &windowColourBits_[0]);
  glGetIntegerv(GL_GREEN_BITS, &windowColourBits_[1]);
  glGetIntegerv(GL_BLUE_BITS, &windowColourBits_[2]);
  glGetIntegerv(GL_ALPHA_BITS, &windowColourBits_[3]);
  glGetIntegerv(GL_DEPTH_BITS, &windowDepth_);
  glGetIntegerv(GL_STENCIL_BITS, &windowStencil_);
  glGetBooleanv(GL_DOUBLEBUFFER, &windowDoubleBuffered_);
  showsWithoutSwap_ = Win32X11CanShowBackBuffer(window_);
}

HRESULT D3D8GLBackend::Open(D3DPRESENT_PARAMETERS* p) {
  window_ = Win32SdlWindow(p->hDeviceWindow);
  if (!window_ || !(SDL_GetWindowFlags(window_) & SDL_WINDOW_OPENGL)) return D3DERR_NOTAVAILABLE;
  windowId_ = SDL_GetWindowID(window_);
  // SDL unloads the OpenGL driver with the last window that used it, which ends the context with
  // it: the device holds the driver itself so that its context outlives a re-created window.
  if (SDL_GL_LoadLibrary(nullptr) != 0) return D3DERR_NOTAVAILABLE;
  holdsLibrary_ = true;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  context_ = SDL_GL_CreateContext(window_);
  Win32KeepLoadedLibraries();
  Win32KeepFrameHeap();
  if (!context_ || !MakeCurrent()) return D3DERR_NOTAVAILABLE;
  glewExperimental = GL_TRUE;
  GLenum e = glewInit();
  // Without a GLX display (EGL drivers) GLEW reports that, though the entry points are loaded.
  if (e != GLEW_OK && e != GLEW_ERROR_NO_GLX_DISPLAY) return D3DERR_NOTAVAILABLE;
  if (!glGenFramebuffers || !glBlitFramebuffer || !glCreateProgram || !glActiveTexture) return D3DERR_NOTAVAILABLE;
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  std::string ext = extensions ? extensions : "";
  combine3_ = ext.find("GL_ATI_texture_env_combine3") != std::string::npos;
  anisotropy_ = ext.find("GL_EXT_texture_filter_anisotropic") != std::string::npos;
  glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units_);
  if (units_ > GLint(D3D8_STAGE_COUNT)) units_ = D3D8_STAGE_COUNT;
  if (units_ < 1) units_ = 1;

  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  if (glProvokingVertex) glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
  glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
  ReadWindowFormat();
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glFogi(GL_FOG_COORDINATE_SOURCE, GL_FRAGMENT_DEPTH);

  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  const DWORD white = 0xFFFFFFFFu;
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  for (int i = 0; i < 256; ++i) gamma_.red[i] = gamma_.green[i] = gamma_.blue[i] = WORD(i * 257);
  return Configure(p);
}

HRESULT D3D8GLBackend::Reset(D3DPRESENT_PARAMETERS* p) {
  SDL_Window* window = Win32SdlWindow(p->hDeviceWindow);
  if (!window) return D3DERR_NOTAVAILABLE;
  // A window made after the old one was destroyed may come back at the same address.
  if ((window != window_ || SDL_GetWindowID(window) != windowId_) && !MoveToWindow(window)) return D3DERR_NOTAVAILABLE;
  if (!MakeCurrent()) return D3DERR_NOTAVAILABLE;
  return Configure(p);
}

HRESULT D3D8GLBackend::Configure(D3DPRESENT_PARAMETERS* p) {
  // The back buffer starts anew.
  clearPending_ = false;
  if (p->Windowed) {
    if (madeFullScreen_) ChangeDisplaySettingsW(nullptr, 0);
    madeFullScreen_ = false;
  } else {
    // The window layer shows the device's window, which covers the mode's screen, on the whole
    // desktop with the back buffer scaled to it.
    DEVMODEW mode = {};
    mode.dmSize = sizeof(mode);
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmPelsWidth = p->BackBufferWidth;
    mode.dmPelsHeight = p->BackBufferHeight;
    if (ChangeDisplaySettingsW(&mode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL) madeFullScreen_ = true;
  }
  if (p->BackBufferWidth == 0 || p->BackBufferHeight == 0) {
    int w = 0, h = 0;
    DrawableSize(&w, &h);
    if (p->BackBufferWidth == 0) p->BackBufferWidth = UINT(w > 0 ? w : 1);
    if (p->BackBufferHeight == 0) p->BackBufferHeight = UINT(h > 0 ? h : 1);
  }
  int interval;
  if (p->Windowed) {
    interval = p->SwapEffect == D3DSWAPEFFECT_COPY_VSYNC ? 1 : 0;
  } else {
    switch (p->FullScreen_PresentationInterval) {
      case D3DPRESENT_INTERVAL_IMMEDIATE: interval = 0; break;
      case D3DPRESENT_INTERVAL_TWO: interval = 2; break;
      case D3DPRESENT_INTERVAL_THREE: interval = 3; break;
      case D3DPRESENT_INTERVAL_FOUR: interval = 4; break;
      default: interval = 1; break;
    }
  }
  SDL_GL_SetSwapInterval(interval);
  pacer_.SetInterval(interval);
  depthBuffer_ = p->EnableAutoDepthStencil != FALSE;
  format_ = p->BackBufferFormat;
  preserved_ = p->SwapEffect == D3DSWAPEFFECT_COPY || p->SwapEffect == D3DSWAPEFFECT_COPY_VSYNC;
  width_ = p->BackBufferWidth;
  height_ = p->BackBufferHeight;
  if (DirectPossible()) {
    UseWindow();
    ClearWholeTarget();
  } else {
    direct_ = false;
    if (!CreateTargets(p->BackBufferWidth, p->BackBufferHeight, p->BackBufferFormat)) return D3DERR_OUTOFVIDEOMEMORY;
    Orient();
  }
  applied_ = false;
  return D3D_OK;
}

void D3D8GLBackend::DrawableSize(int* w, int* h) {
  *w = *h = 0;
  SDL_GL_GetDrawableSize(window_, w, h);
  if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) Win32X11WindowSize(window_, w, h);
}

bool D3D8GLBackend::DirectPossible() {
  if (!gammaIdentity_ || (KeepsBackBuffer() && !showsWithoutSwap_) || !glClipControl) return false;
  int w = 0, h = 0;
  DrawableSize(&w, &h);
  if (UINT(w) != width_ || UINT(h) != height_) return false;
  for (int i = 0; i < 3; ++i) {
    if (windowColourBits_[i] != 8) return false;
  }
  // The object has alpha only for A8R8G8B8; without it the destination alpha reads as 1.
  if (windowColourBits_[3] != (format_ == D3DFMT_A8R8G8B8 ? 8 : 0)) return false;
  if (depthBuffer_ && (windowDepth_ != 24 || windowStencil_ != 8)) return false;
  return true;
}

void D3D8GLBackend::UseWindow() {
  DestroyTargets();
  direct_ = true;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  Orient();
  applied_ = false;
}

bool D3D8GLBackend::UseTargets(bool keepPicture) {
  if (!direct_) return true;
  direct_ = false;
  if (!CreateTargets(width_, height_, format_)) return false;
  if (keepPicture) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
    GLint w = GLint(width_), h = GLint(height_);
    glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (depthBuffer_) glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  }
  Orient();
  applied_ = false;
  return true;
}

void D3D8GLBackend::Orient() {
  // Stored top row first, Direct3D's clockwise is OpenGL's counter-clockwise and sprite texture
  // coordinates start at the low rows. The window is stored bottom row first: the clip origin turns
  // the picture over there, with the same winding and the same pixels on shared edges.
  glFrontFace(GL_CCW);
  if (glClipControl) glClipControl(direct_ ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
  glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, direct_ ? GL_UPPER_LEFT : GL_LOWER_LEFT);
}

bool D3D8GLBackend::CreateTargets(UINT width, UINT height, D3DFORMAT format) {
  DestroyTargets();
  width_ = width;
  height_ = height;
  glGenTextures(1, &colour_);
  BindTexture(activeUnit_, colour_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  // Without an alpha channel the destination alpha reads as 1, as with X8R8G8B8.
  GLint internal = format == D3DFMT_A8R8G8B8 ? GL_RGBA8 : GL_RGB8;
  glTexImage2D(GL_TEXTURE_2D, 0, internal, GLsizei(width), GLsizei(height), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, GLsizei(width), GLsizei(height));
  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    DestroyTargets();
    return false;
  }
  ClearWholeTarget();
  return true;
}

void D3D8GLBackend::ClearWholeTarget() {
  glDisable(GL_SCISSOR_TEST);
  scissorOn_ = false;
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  glClearColor(0, 0, 0, 0);
  glClearDepth(1.0);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void D3D8GLBackend::DestroyTargets() {
  if (framebuffer_) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer_);
  }
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  if (colour_) {
    for (auto& b : boundNames_) {
      if (b == colour_) b = 0;
    }
    glDeleteTextures(1, &colour_);
  }
  framebuffer_ = depth_ = colour_ = 0;
}

void D3D8GLBackend::BindTexture(UINT unit, GLuint name) {
  if (activeUnit_ != unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    activeUnit_ = unit;
  }
  if (boundNames_[unit] != name) {
    glBindTexture(GL_TEXTURE_2D, name);
    boundNames_[unit] = name;
  }
}

void D3D8GLBackend::Clear(const D3DRECT* rects, DWORD count, DWORD flags, D3DCOLOR colour, float z,
                          DWORD stencil) {
  if (!MakeCurrent()) return;
  const bool whole = count == 1 && rects[0].x1 == 0 && rects[0].y1 == 0 && rects[0].x2 == LONG(width_) &&
                     rects[0].y2 == LONG(height_);
  if (whole && (flags & D3DCLEAR_TARGET)) {
    // It replaces a colour clear still waiting.
    clearPending_ = true;
    pendingColour_ = colour;
    flags &= ~DWORD(D3DCLEAR_TARGET);
    if (!flags) return;
  } else if (flags & D3DCLEAR_TARGET) {
    MakePendingClear();
  }
  ClearNow(rects, count, flags, colour, z, stencil);
}

void D3D8GLBackend::MakePendingClear() {
  if (!clearPending_) return;
  clearPending_ = false;
  const D3DRECT whole = {0, 0, LONG(width_), LONG(height_)};
  ClearNow(&whole, 1, D3DCLEAR_TARGET, pendingColour_, 1.0f, 0);
}

void D3D8GLBackend::MakePendingClearAround(const RECT& drawn) {
  if (drawn.right <= drawn.left || drawn.bottom <= drawn.top) {
    MakePendingClear();
    return;
  }
  clearPending_ = false;
  const LONG w = LONG(width_), h = LONG(height_);
  // Above, below, and either side between.
  const D3DRECT around[4] = {{0, 0, w, drawn.top},
                             {0, drawn.bottom, w, h},
                             {0, drawn.top, drawn.left, drawn.bottom},
                             {drawn.right, drawn.top, w, drawn.bottom}};
  D3DRECT rects[4];
  DWORD count = 0;
  for (const D3DRECT& r : around) {
    if (r.x2 > r.x1 && r.y2 > r.y1) rects[count++] = r;
  }
  if (count) ClearNow(rects, count, D3DCLEAR_TARGET, pendingColour_, 1.0f, 0);
}

void D3D8GLBackend::ClearNow(const D3DRECT* rects, DWORD count, DWORD flags, D3DCOLOR colour, float z,
                             DWORD stencil) {
  glBindFramebuffer(GL_FRAMEBUFFER, Target());
  // The clear ignores the write masks: those the last draw left are opened for it and set again
  // after it.
  const DWORD* rs = last_.renderStates;
  const DWORD colourMask = applied_ ? rs[D3DRS_COLORWRITEENABLE] & 0xF : 0;
  const bool depthMask = applied_ && rs[D3DRS_ZWRITEENABLE];
  const DWORD stencilMask = applied_ ? rs[D3DRS_STENCILWRITEMASK] & 0xFF : 0;
  GLbitfield bits = 0;
  if (flags & D3DCLEAR_TARGET) {
    GLfloat c[4];
    ColourOf(colour, c);
    glClearColor(c[0], c[1], c[2], c[3]);
    if (colourMask != 0xF) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & D3DCLEAR_ZBUFFER) {
    glClearDepth(z);
    if (!depthMask) glDepthMask(GL_TRUE);
    bits |= GL_DEPTH_BUFFER_BIT;
  }
  if (flags & D3DCLEAR_STENCIL) {
    glClearStencil(GLint(stencil & 0xFF));
    if (stencilMask != 0xFF) glStencilMask(0xFF);
    bits |= GL_STENCIL_BUFFER_BIT;
  }
  ScissorOff();
  if (count == 1 && rects[0].x1 == 0 && rects[0].y1 == 0 && rects[0].x2 == LONG(width_) &&
      rects[0].y2 == LONG(height_)) {
    glClear(bits);
  } else {
    glEnable(GL_SCISSOR_TEST);
    for (DWORD i = 0; i < count; ++i) {
      GLint y = direct_ ? GLint(height_) - rects[i].y2 : rects[i].y1;
      glScissor(rects[i].x1, y, rects[i].x2 - rects[i].x1, rects[i].y2 - rects[i].y1);
      glClear(bits);
    }
    glDisable(GL_SCISSOR_TEST);
    // The next draw that trims sets its own box again.
    std::fill(std::begin(scissorBox_), std::end(scissorBox_), -1);
  }
  if (!applied_) return;
  if ((flags & D3DCLEAR_TARGET) && colourMask != 0xF)
    glColorMask((colourMask & 1) != 0, (colourMask & 2) != 0, (colourMask & 4) != 0, (colourMask & 8) != 0);
  if ((flags & D3DCLEAR_ZBUFFER) && !depthMask) glDepthMask(GL_FALSE);
  if ((flags & D3DCLEAR_STENCIL) && stencilMask != 0xFF) glStencilMask(stencilMask);
}

void D3D8GLBackend::ApplyRenderStates(const D3D8DeviceState& s, const D3D8VertexLayout& layout, bool force,
                                      bool opaque) {
  const DWORD* rs = s.renderStates;
  const DWORD* old = last_.renderStates;
  auto changed = [&](std::initializer_list<DWORD> states) {
    if (force) return true;
    for (DWORD st : states) {
      if (rs[st] != old[st]) return true;
    }
    return false;
  };
  if (changed({D3DRS_ZENABLE, D3DRS_ZFUNC, D3DRS_ZWRITEENABLE})) {
    Enable(GL_DEPTH_TEST, depthBuffer_ && rs[D3DRS_ZENABLE] != D3DZB_FALSE);
    glDepthFunc(CompareFunction(rs[D3DRS_ZFUNC]));
    glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
  }
  // An alpha test that lets every fragment through (it always passes, or all of them have an alpha of 1
  // that it passes) is left off.
  Switch(kAlphaTest, GL_ALPHA_TEST, rs[D3DRS_ALPHATESTENABLE] != 0 && !AlphaTestDropsNone(rs, opaque));
  if (changed({D3DRS_ALPHAFUNC, D3DRS_ALPHAREF}))
    glAlphaFunc(CompareFunction(rs[D3DRS_ALPHAFUNC]), (rs[D3DRS_ALPHAREF] & 0xFF) / 255.0f);
  Switch(kBlend, GL_BLEND, rs[D3DRS_ALPHABLENDENABLE] != 0 && !BlendCopiesSource(rs, opaque));
  if (changed({D3DRS_SRCBLEND, D3DRS_DESTBLEND, D3DRS_BLENDOP})) {
    DWORD src = rs[D3DRS_SRCBLEND], dst = rs[D3DRS_DESTBLEND];
    if (src == D3DBLEND_BOTHSRCALPHA) {
      src = D3DBLEND_SRCALPHA;
      dst = D3DBLEND_INVSRCALPHA;
    } else if (src == D3DBLEND_BOTHINVSRCALPHA) {
      src = D3DBLEND_INVSRCALPHA;
      dst = D3DBLEND_SRCALPHA;
    }
    glBlendFunc(BlendFactor(src), BlendFactor(dst));
    glBlendEquation(BlendEquation(rs[D3DRS_BLENDOP]));
  }
  if (changed({D3DRS_CULLMODE})) {
    // Rows are stored top first, which turns Direct3D's clockwise into OpenGL's counter-clockwise.
    DWORD cull = rs[D3DRS_CULLMODE];
    Enable(GL_CULL_FACE, cull == D3DCULL_CW || cull == D3DCULL_CCW);
    glCullFace(cull == D3DCULL_CW ? GL_FRONT : GL_BACK);
  }
  if (changed({D3DRS_FILLMODE})) {
    DWORD fill = rs[D3DRS_FILLMODE];
    glPolygonMode(GL_FRONT_AND_BACK, fill == D3DFILL_POINT ? GL_POINT : fill == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL);
  }
  if (changed({D3DRS_SHADEMODE})) glShadeModel(rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);
  if (changed({D3DRS_DITHERENABLE})) Enable(GL_DITHER, rs[D3DRS_DITHERENABLE] != 0);
  if (changed({D3DRS_COLORWRITEENABLE})) {
    DWORD mask = rs[D3DRS_COLORWRITEENABLE];
    glColorMask((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
  }
  if (changed({D3DRS_STENCILENABLE, D3DRS_STENCILFUNC, D3DRS_STENCILREF, D3DRS_STENCILMASK, D3DRS_STENCILFAIL,
               D3DRS_STENCILZFAIL, D3DRS_STENCILPASS, D3DRS_STENCILWRITEMASK})) {
    Enable(GL_STENCIL_TEST, depthBuffer_ && rs[D3DRS_STENCILENABLE] != 0);
    glStencilFunc(CompareFunction(rs[D3DRS_STENCILFUNC]), GLint(rs[D3DRS_STENCILREF] & 0xFF),
                  rs[D3DRS_STENCILMASK] & 0xFF);
    glStencilOp(StencilOperation(rs[D3DRS_STENCILFAIL]), StencilOperation(rs[D3DRS_STENCILZFAIL]),
                StencilOperation(rs[D3DRS_STENCILPASS]));
    glStencilMask(rs[D3DRS_STENCILWRITEMASK] & 0xFF);
  }
  bool layoutChanged = force || lastFvf_ != s.vertexShader;
  if (layoutChanged || changed({D3DRS_FOGENABLE, D3DRS_FOGTABLEMODE, D3DRS_FOGVERTEXMODE, D3DRS_FOGCOLOR,
                                D3DRS_FOGSTART, D3DRS_FOGEND, D3DRS_FOGDENSITY})) {
    DWORD mode = rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? rs[D3DRS_FOGTABLEMODE] : rs[D3DRS_FOGVERTEXMODE];
    bool fromSpecular = mode == D3DFOG_NONE && layout.specular >= 0;
    bool on = rs[D3DRS_FOGENABLE] && (mode != D3DFOG_NONE || fromSpecular);
    Enable(GL_FOG, on);
    fogOn_ = on;
    if (on) {
      GLfloat c[4];
      ColourOf(rs[D3DRS_FOGCOLOR], c);
      glFogfv(GL_FOG_COLOR, c);
      if (fromSpecular) {
        // The vertices carry their own fog factor in the specular alpha.
        glFogi(GL_FOG_COORDINATE_SOURCE, GL_FOG_COORDINATE);
        glFogi(GL_FOG_MODE, GL_LINEAR);
        glFogf(GL_FOG_START, 1.0f);
        glFogf(GL_FOG_END, 0.0f);
      } else {
        glFogi(GL_FOG_COORDINATE_SOURCE, GL_FRAGMENT_DEPTH);
        glFogi(GL_FOG_MODE, mode == D3DFOG_EXP ? GL_EXP : mode == D3DFOG_EXP2 ? GL_EXP2 : GL_LINEAR);
        glFogf(GL_FOG_START, D3D8StateFloat(rs[D3DRS_FOGSTART]));
        glFogf(GL_FOG_END, D3D8StateFloat(rs[D3DRS_FOGEND]));
        glFogf(GL_FOG_DENSITY, D3D8StateFloat(rs[D3DRS_FOGDENSITY]));
      }
    }
  }
  if (layoutChanged || changed({D3DRS_POINTSIZE, D3DRS_POINTSIZE_MIN, D3DRS_POINTSIZE_MAX, D3DRS_POINTSPRITEENABLE,
                                D3DRS_POINTSCALEENABLE, D3DRS_POINTSCALE_A, D3DRS_POINTSCALE_B,
                                D3DRS_POINTSCALE_C}) ||
      s.viewport.Height != last_.viewport.Height) {
    float size = D3D8StateFloat(rs[D3DRS_POINTSIZE]);
    float low = D3D8StateFloat(rs[D3DRS_POINTSIZE_MIN]);
    float high = D3D8StateFloat(rs[D3DRS_POINTSIZE_MAX]);
    bool scale = rs[D3DRS_POINTSCALEENABLE] && !layout.transformed;
    if (!scale) size = size < low ? low : (size > high ? high : size);
    glPointSize(size > 0.0f ? size : 1.0f);
    glPointParameterf(GL_POINT_SIZE_MIN, low);
    glPointParameterf(GL_POINT_SIZE_MAX, high);
    GLfloat attenuation[3] = {1.0f, 0.0f, 0.0f};
    if (scale) {
      // Direct3D scales by the viewport height as well.
      float h2 = float(s.viewport.Height) * float(s.viewport.Height);
      attenuation[0] = D3D8StateFloat(rs[D3DRS_POINTSCALE_A]) / h2;
      attenuation[1] = D3D8StateFloat(rs[D3DRS_POINTSCALE_B]) / h2;
      attenuation[2] = D3D8StateFloat(rs[D3DRS_POINTSCALE_C]) / h2;
    }
    glPointParameterfv(GL_POINT_DISTANCE_ATTENUATION, attenuation);
    bool sprites = rs[D3DRS_POINTSPRITEENABLE] != 0;
    Enable(GL_POINT_SPRITE, sprites);
    for (GLint u = 0; u < units_; ++u) {
      glActiveTexture(GL_TEXTURE0 + u);
      glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, sprites ? GL_TRUE : GL_FALSE);
    }
    glActiveTexture(GL_TEXTURE0 + activeUnit_);
  }
}

int D3D8GLBackend::ApplyLighting(const D3D8DeviceState& s, const D3D8VertexLayout& layout) {
  const DWORD* rs = s.renderStates;
  bool lit = rs[D3DRS_LIGHTING] && !layout.transformed;
  Switch(kLighting, GL_LIGHTING, lit);
  bool specular = rs[D3DRS_SPECULARENABLE] != 0;
  Switch(kColourSum, GL_COLOR_SUM, specular && !lit && layout.specular >= 0);
  if (!lit) {
    Switch(kColourMaterial, GL_COLOR_MATERIAL, false);
    return layout.diffuse;
  }
  GLfloat ambient[4];
  ColourOf(rs[D3DRS_AMBIENT], ambient);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, rs[D3DRS_LOCALVIEWER] ? 1 : 0);
  Enable(GL_NORMALIZE, rs[D3DRS_NORMALIZENORMALS] != 0);

  // Material colours, with at most one of them following the vertex colour (the one the diffuse
  // colour comes from), which is what OpenGL's colour material can do.
  const D3DMATERIAL8& m = s.material;
  GLfloat diffuse[4] = {m.Diffuse.r, m.Diffuse.g, m.Diffuse.b, m.Diffuse.a};
  GLfloat amb[4] = {m.Ambient.r, m.Ambient.g, m.Ambient.b, m.Ambient.a};
  GLfloat spec[4] = {m.Specular.r, m.Specular.g, m.Specular.b, m.Specular.a};
  GLfloat emissive[4] = {m.Emissive.r, m.Emissive.g, m.Emissive.b, m.Emissive.a};
  if (!specular) spec[0] = spec[1] = spec[2] = 0.0f;
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, amb);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, spec);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emissive);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, m.Power < 0 ? 0 : (m.Power > 128 ? 128 : m.Power));
  auto vertexHas = [&](DWORD source) {
    if (!rs[D3DRS_COLORVERTEX]) return false;
    if (source == D3DMCS_COLOR1) return layout.diffuse >= 0;
    if (source == D3DMCS_COLOR2) return layout.specular >= 0;
    return false;
  };
  DWORD diffuseSource = rs[D3DRS_DIFFUSEMATERIALSOURCE];
  DWORD ambientSource = rs[D3DRS_AMBIENTMATERIALSOURCE];
  DWORD emissiveSource = rs[D3DRS_EMISSIVEMATERIALSOURCE];
  GLenum track = 0;
  DWORD trackedSource = D3DMCS_MATERIAL;
  if (vertexHas(diffuseSource)) {
    track = (ambientSource == diffuseSource) ? GL_AMBIENT_AND_DIFFUSE : GL_DIFFUSE;
    trackedSource = diffuseSource;
  } else if (vertexHas(ambientSource)) {
    track = GL_AMBIENT;
    trackedSource = ambientSource;
  } else if (vertexHas(emissiveSource)) {
    track = GL_EMISSION;
    trackedSource = emissiveSource;
  }
  if (track) {
    glColorMaterial(GL_FRONT_AND_BACK, track);
    Switch(kColourMaterial, GL_COLOR_MATERIAL, true);
  } else {
    Switch(kColourMaterial, GL_COLOR_MATERIAL, false);
  }

  // Lights are given in world space: set them under the view matrix alone.
  MatrixMode(GL_MODELVIEW);
  glLoadMatrixf(&s.view.m[0][0]);
  modelview_ = kModelviewUnknown;
  int unit = 0;
  for (const auto& entry : s.lights) {
    if (!entry.second.enabled || unit >= 8) continue;
    const D3DLIGHT8& l = entry.second.light;
    GLenum light = GLenum(GL_LIGHT0 + unit++);
    glEnable(light);
    GLfloat d[4] = {l.Diffuse.r, l.Diffuse.g, l.Diffuse.b, l.Diffuse.a};
    GLfloat sp[4] = {l.Specular.r, l.Specular.g, l.Specular.b, l.Specular.a};
    GLfloat a[4] = {l.Ambient.r, l.Ambient.g, l.Ambient.b, l.Ambient.a};
    glLightfv(light, GL_DIFFUSE, d);
    glLightfv(light, GL_SPECULAR, sp);
    glLightfv(light, GL_AMBIENT, a);
    if (l.Type == D3DLIGHT_DIRECTIONAL) {
      GLfloat position[4] = {-l.Direction.x, -l.Direction.y, -l.Direction.z, 0.0f};
      glLightfv(light, GL_POSITION, position);
      glLightf(light, GL_SPOT_CUTOFF, 180.0f);
      glLightf(light, GL_CONSTANT_ATTENUATION, 1.0f);
      glLightf(light, GL_LINEAR_ATTENUATION, 0.0f);
      glLightf(light, GL_QUADRATIC_ATTENUATION, 0.0f);
    } else {
      GLfloat position[4] = {l.Position.x, l.Position.y, l.Position.z, 1.0f};
      glLightfv(light, GL_POSITION, position);
      glLightf(light, GL_CONSTANT_ATTENUATION, l.Attenuation0);
      glLightf(light, GL_LINEAR_ATTENUATION, l.Attenuation1);
      glLightf(light, GL_QUADRATIC_ATTENUATION, l.Attenuation2);
      if (l.Type == D3DLIGHT_SPOT) {
        GLfloat direction[3] = {l.Direction.x, l.Direction.y, l.Direction.z};
        glLightfv(light, GL_SPOT_DIRECTION, direction);
        float cutoff = l.Phi * 0.5f * 57.29578f;
        glLightf(light, GL_SPOT_CUTOFF, cutoff > 90.0f ? 90.0f : (cutoff < 0.0f ? 0.0f : cutoff));
        glLightf(light, GL_SPOT_EXPONENT, l.Falloff < 0 ? 0 : (l.Falloff > 128 ? 128 : l.Falloff));
      } else {
        glLightf(light, GL_SPOT_CUTOFF, 180.0f);
      }
    }
  }
  for (; unit < 8; ++unit) glDisable(GLenum(GL_LIGHT0 + unit));
  if (trackedSource == D3DMCS_COLOR2) return layout.specular;
  return track ? layout.diffuse : -1;
}

void D3D8GLBackend::ApplyTransforms(const D3D8DeviceState& s, bool transformed) {
  const D3DVIEWPORT8& v = s.viewport;
  GLint top = direct_ ? GLint(height_) - GLint(v.Y + v.Height) : GLint(v.Y);
  const GLint viewport[4] = {GLint(v.X), top, GLsizei(v.Width), GLsizei(v.Height)};
  if (!transformsKnown_ || std::memcmp(viewport, sentViewport_, sizeof(viewport)) != 0) {
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    std::memcpy(sentViewport_, viewport, sizeof(viewport));
  }
  const float depth[2] = {transformed ? 0.0f : v.MinZ, transformed ? 1.0f : v.MaxZ};
  if (!transformsKnown_ || std::memcmp(depth, sentDepth_, sizeof(depth)) != 0) {
    glDepthRange(depth[0], depth[1]);
    std::memcpy(sentDepth_, depth, sizeof(depth));
  }
  // The projection follows the viewport (and, through the pipeline, the projection matrix).
  bool sameProjection = transformsKnown_ && sentTransformed_ == transformed && sentProjectionViewport_.X == v.X &&
                        sentProjectionViewport_.Y == v.Y && sentProjectionViewport_.Width == v.Width &&
                        sentProjectionViewport_.Height == v.Height &&
                        (transformed || std::memcmp(&sentProjection_, &s.projection, sizeof(D3DMATRIX)) == 0);
  float w = v.Width ? float(v.Width) : 1.0f;
  float h = v.Height ? float(v.Height) : 1.0f;
  GLfloat m[16] = {};
  if (transformed) {
    if (!sameProjection) {
      // Screen positions with Direct3D's pixel centres on whole numbers, depth 0..1 as given.
      m[0] = 2.0f / w;
      m[5] = 2.0f / h;
      m[10] = 2.0f;
      m[12] = (0.5f - float(v.X)) * 2.0f / w - 1.0f;
      m[13] = (0.5f - float(v.Y)) * 2.0f / h - 1.0f;
      m[14] = -1.0f;
      m[15] = 1.0f;
      MatrixMode(GL_PROJECTION);
      glLoadMatrixf(m);
    }
    if (modelview_ != kModelviewIdentity) {
      MatrixMode(GL_MODELVIEW);
      glLoadIdentity();
      modelview_ = kModelviewIdentity;
    }
  } else {
    if (!sameProjection) {
      // Direct3D's clip space: y up to the top row (stored first here), depth 0..w, pixel centres
      // on whole numbers; row vectors, which OpenGL reads as the transposed matrices it wants.
      m[0] = 1.0f;
      m[12] = 1.0f / w;
      m[5] = -1.0f;
      m[13] = 1.0f / h;
      m[10] = 2.0f;
      m[14] = -1.0f;
      m[15] = 1.0f;
      MatrixMode(GL_PROJECTION);
      glLoadMatrixf(m);
      glMultMatrixf(&s.projection.m[0][0]);
      sentProjection_ = s.projection;
    }
    // OpenGL multiplies the view by the world as it always did, so the product is the same.
    if (modelview_ != kModelviewViewWorld || std::memcmp(&sentView_, &s.view, sizeof(D3DMATRIX)) != 0 ||
        std::memcmp(&sentWorld_, &s.world, sizeof(D3DMATRIX)) != 0) {
      MatrixMode(GL_MODELVIEW);
      if (IsIdentity(s.view) && IsFinite(s.world)) {
        // The identity times the world is the world, element for element: one matrix to send.
        glLoadMatrixf(&s.world.m[0][0]);
      } else {
        glLoadMatrixf(&s.view.m[0][0]);
        glMultMatrixf(&s.world.m[0][0]);
      }
      sentView_ = s.view;
      sentWorld_ = s.world;
      modelview_ = kModelviewViewWorld;
    }
  }
  sentTransformed_ = transformed;
  sentProjectionViewport_ = v;
  transformsKnown_ = true;
}

GLuint D3D8GLBackend::TextureName(D3D8Texture* t, UINT unit) {
  if (t->backendName) return t->backendName;
  GLuint name = 0;
  glGenTextures(1, &name);
  t->backendName = name;
  std::memset(t->backendSampler, 0xFF, sizeof(t->backendSampler));
  BindTexture(unit, name);
  TextureFormat f = GLFormatOf(t->Format());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(t->Levels()) - 1);
  for (UINT level = 0; level < t->Levels(); ++level) {
    const D3D8Texture::Level& l = t->LevelData(level);
    glTexImage2D(GL_TEXTURE_2D, GLint(level), f.internal, GLsizei(l.width), GLsizei(l.height), 0, f.format, f.type,
                 l.bytes.empty() ? nullptr : l.bytes.data());
  }
  // Without a host copy the texels come a rectangle at a time; rows none of them reach are made
  // zeros before the texture is used.
  t->backendUndefined = !t->HasHostCopy();
  t->backendOpaque = TexelsOpaque(*t);
  t->backendVisible = VisibleTexels(*t);
  // The context keeps the texels from here on, as long as the device lives.
  t->DropHostCopy();
  return name;
}

bool D3D8GLBackend::OpaqueFragments(const D3D8DeviceState& s, const D3D8VertexLayout& layout,
                                    const D3D8DrawCall& draw) const {
  if (s.pixelShader) return false;
  const DWORD* stage = s.stageStates[0];
  if (stage[D3DTSS_COLOROP] == D3DTOP_DISABLE) return false;
  if (units_ > 1 && s.stageStates[1][D3DTSS_COLOROP] != D3DTOP_DISABLE) return false;
  const DWORD* rs = s.renderStates;
  auto opaqueArgument = [&](DWORD argument) {
    if (argument & D3DTA_COMPLEMENT) return false;
    switch (argument & D3DTA_SELECTMASK) {
      case D3DTA_DIFFUSE:
      case D3DTA_CURRENT: {
        // The vertex colours (white without them), unless lighting makes the colour.
        if (rs[D3DRS_LIGHTING] && !layout.transformed) return false;
        if (layout.diffuse < 0) return true;
        if (draw.lastVertex - draw.firstVertex >= kMostScannedVertices) return false;
        const BYTE* alpha = draw.vertices + size_t(draw.firstVertex) * draw.stride + size_t(layout.diffuse) + 3;
        for (UINT i = draw.firstVertex; i <= draw.lastVertex; ++i, alpha += draw.stride) {
          if (*alpha != 0xFF) return false;
        }
        return true;
      }
      case D3DTA_TEXTURE: {
        D3D8Texture* texture = StageTexture(s, 0);
        if (!texture) return true;  // the white texture
        bool border = stage[D3DTSS_ADDRESSU] == D3DTADDRESS_BORDER || stage[D3DTSS_ADDRESSV] == D3DTADDRESS_BORDER;
        if (border && (stage[D3DTSS_BORDERCOLOR] >> 24) != 0xFF) return false;
        return texture->backendName && texture->backendOpaque;
      }
      case D3DTA_TFACTOR: return (rs[D3DRS_TEXTUREFACTOR] >> 24) == 0xFF;
      default: return false;
    }
  };
  switch (stage[D3DTSS_ALPHAOP]) {
    case D3DTOP_SELECTARG1: return opaqueArgument(stage[D3DTSS_ALPHAARG1]);
    case D3DTOP_SELECTARG2: return opaqueArgument(stage[D3DTSS_ALPHAARG2]);
    case D3DTOP_MODULATE: return opaqueArgument(stage[D3DTSS_ALPHAARG1]) && opaqueArgument(stage[D3DTSS_ALPHAARG2]);
    default: return false;
  }
}

bool D3D8GLBackend::OverwritesPixels(const D3D8DeviceState& s, const D3D8VertexLayout& layout,
                                     const D3D8DrawCall& draw, bool opaque, RECT* covered) const {
  const DWORD* rs = s.renderStates;
  const D3DVIEWPORT8& v = s.viewport;
  if (s.pixelShader || draw.type != D3DPT_TRIANGLESTRIP || draw.elementCount != 4) return false;
  if (v.X != 0 || v.Y != 0 || v.Width != width_ || v.Height != height_) return false;
  if ((rs[D3DRS_COLORWRITEENABLE] & 0xF) != 0xF || rs[D3DRS_FILLMODE] != D3DFILL_SOLID || rs[D3DRS_CLIPPLANEENABLE])
    return false;
  if (rs[D3DRS_ALPHABLENDENABLE] && !BlendCopiesSource(rs, opaque)) return false;
  if (rs[D3DRS_ALPHATESTENABLE] && !AlphaTestDropsNone(rs, opaque)) return false;
  if (depthBuffer_ && rs[D3DRS_STENCILENABLE]) return false;
  if (depthBuffer_ && rs[D3DRS_ZENABLE] != D3DZB_FALSE && rs[D3DRS_ZFUNC] != D3DCMP_ALWAYS) return false;

  ScreenQuad q;
  if (!QuadOnTarget(s, layout, draw, &q)) return false;
  const float *x = q.x, *y = q.y;
  const int* corner = q.corner;
  const float left = q.left, right = q.right, top = q.top, bottom = q.bottom;
  if ((corner[1] ^ corner[2]) != 3 || (corner[0] ^ corner[3]) != 3) return false;
  const float turn = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
  const DWORD cull = rs[D3DRS_CULLMODE];
  if ((cull == D3DCULL_CCW && !(turn > 0.0f)) || (cull == D3DCULL_CW && !(turn < 0.0f)) || turn == 0.0f) return false;
  // The pixel centres inside, by a margin the rasteriser's rounding keeps.
  constexpr float kMargin = 0.25f;
  auto first = [](float edge) { return double(std::ceil(double(edge) + kMargin)); };
  auto past = [](float edge) { return double(std::floor(double(edge) - kMargin)) + 1.0; };
  const double x0 = std::max(first(left), 0.0), x1 = std::min(past(right), double(width_));
  const double y0 = std::max(first(top), 0.0), y1 = std::min(past(bottom), double(height_));
  if (x1 <= x0 || y1 <= y0) {
    *covered = RECT{0, 0, 0, 0};
  } else {
    *covered = RECT{LONG(x0), LONG(y0), LONG(x1), LONG(y1)};
  }
  return true;
}

bool D3D8GLBackend::QuadOnTarget(const D3D8DeviceState& s, const D3D8VertexLayout& layout, const D3D8DrawCall& draw,
                                 ScreenQuad* q) const {
  if (draw.type != D3DPT_TRIANGLESTRIP || draw.elementCount != 4) return false;
  const D3DVIEWPORT8& v = s.viewport;
  // The corners where Direct3D puts them, pixel centres on whole numbers.
  float* x = q->x;
  float* y = q->y;
  for (UINT i = 0; i < 4; ++i) {
    UINT index = i;
    if (draw.indices && draw.indexSize == 2) {
      WORD w;
      std::memcpy(&w, static_cast<const BYTE*>(draw.indices) + 2 * i, 2);
      index = w;
    } else if (draw.indices) {
      std::memcpy(&index, static_cast<const BYTE*>(draw.indices) + 4 * i, 4);
    }
    if (index < draw.firstVertex || index > draw.lastVertex) return false;
    q->index[i] = index;
    float p[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::memcpy(p, draw.vertices + size_t(index) * draw.stride, 3 * sizeof(float));
    if (layout.transformed) {
      if (!(p[2] >= 0.0f && p[2] <= 1.0f)) return false;
      std::memcpy(&q->w[i], draw.vertices + size_t(index) * draw.stride + 3 * sizeof(float), sizeof(float));
      x[i] = p[0];
      y[i] = p[1];
    } else {
      TransformRow(p, s.world);
      TransformRow(p, s.view);
      TransformRow(p, s.projection);
      if (!(p[3] > 0.0f) || !(p[2] >= 0.0f && p[2] <= p[3])) return false;
      q->w[i] = p[3];
      x[i] = float(v.X) + (p[0] / p[3] + 1.0f) * 0.5f * float(v.Width);
      y[i] = float(v.Y) + (1.0f - p[1] / p[3]) * 0.5f * float(v.Height);
    }
  }
  // An upright rectangle.
  q->left = std::min(std::min(x[0], x[1]), std::min(x[2], x[3]));
  q->right = std::max(std::max(x[0], x[1]), std::max(x[2], x[3]));
  q->top = std::min(std::min(y[0], y[1]), std::min(y[2], y[3]));
  q->bottom = std::max(std::max(y[0], y[1]), std::max(y[2], y[3]));
  constexpr float kSnap = 1.0f / 1024.0f;
  for (int i = 0; i < 4; ++i) {
    const bool atLeft = std::fabs(x[i] - q->left) <= kSnap, atRight = std::fabs(x[i] - q->right) <= kSnap;
    const bool atTop = std::fabs(y[i] - q->top) <= kSnap, atBottom = std::fabs(y[i] - q->bottom) <= kSnap;
    if (atLeft == atRight || atTop == atBottom) return false;
    q->corner[i] = (atRight ? 1 : 0) | (atBottom ? 2 : 0);
  }
  return true;
}

bool D3D8GLBackend::ClearTexelsChangeNothing(const D3D8DeviceState& s) const {
  const DWORD* rs = s.renderStates;
  const DWORD* stage = s.stageStates[0];
  if (s.pixelShader || stage[D3DTSS_COLOROP] == D3DTOP_DISABLE) return false;
  if (units_ > 1 && s.stageStates[1][D3DTSS_COLOROP] != D3DTOP_DISABLE) return false;
  // The stage's alpha is the texel's times something, or the texel's alone: 0 for a clear texel.
  switch (stage[D3DTSS_ALPHAOP]) {
    case D3DTOP_MODULATE:
    case D3DTOP_MODULATE2X:
    case D3DTOP_MODULATE4X:
      if (stage[D3DTSS_ALPHAARG1] != D3DTA_TEXTURE && stage[D3DTSS_ALPHAARG2] != D3DTA_TEXTURE) return false;
      break;
    case D3DTOP_SELECTARG1:
      if (stage[D3DTSS_ALPHAARG1] != D3DTA_TEXTURE) return false;
      break;
    case D3DTOP_SELECTARG2:
      if (stage[D3DTSS_ALPHAARG2] != D3DTA_TEXTURE) return false;
      break;
    default: return false;
  }
  if (rs[D3DRS_ALPHATESTENABLE]) {
    const DWORD ref = rs[D3DRS_ALPHAREF] & 0xFF;
    switch (rs[D3DRS_ALPHAFUNC]) {
      case D3DCMP_NEVER:
      case D3DCMP_GREATER: return true;
      case D3DCMP_LESS:
      case D3DCMP_NOTEQUAL:
        if (ref == 0) return true;
        break;
      case D3DCMP_EQUAL:
      case D3DCMP_GREATEREQUAL:
        if (ref != 0) return true;
        break;
      default: break;
    }
  }
  // Over the destination by an alpha of 0 is the destination; depth and stencil would still be
  // written.
  const DWORD src = rs[D3DRS_SRCBLEND], dst = rs[D3DRS_DESTBLEND];
  const bool over = (src == D3DBLEND_SRCALPHA && dst == D3DBLEND_INVSRCALPHA) || src == D3DBLEND_BOTHSRCALPHA;
  if (!rs[D3DRS_ALPHABLENDENABLE] || rs[D3DRS_BLENDOP] != D3DBLENDOP_ADD || !over) return false;
  if (depthBuffer_ && ((rs[D3DRS_ZENABLE] != D3DZB_FALSE && rs[D3DRS_ZWRITEENABLE]) || rs[D3DRS_STENCILENABLE]))
    return false;
  return true;
}

namespace {

// The pixels along one side of an upright quad whose texture coordinate runs from `from` at pixel
// position `start` to `to` at `end`, whose filter may read a texel in [first, last) of `size`:
// bilinear reads the texel under coordinate x size - 0.5 and the next, nearest one of them. A
// texel more either side covers rounding; a box at an edge of the texture reaches past the quad,
// as clamped coordinates read that edge. Inclusive pixel numbers.
void PixelsReading(float start, float end, float from, float to, LONG first, LONG last, LONG size, double* low,
                   double* high) {
  constexpr double kFar = 1e9;
  const double lowTexel = first == 0 ? -kFar : double(first) - 1.5;
  const double highTexel = last == size ? kFar : double(last) + 1.5;
  const double a = double(from) * double(size), b = double(to) * double(size);
  if (a == b) {
    const bool reads = a >= lowTexel && a <= highTexel;
    *low = reads ? -kFar : kFar;
    *high = reads ? kFar : -kFar;
    return;
  }
  const double perTexel = (double(end) - double(start)) / (b - a);
  double p = double(start) + (lowTexel - a) * perTexel, r = double(start) + (highTexel - a) * perTexel;
  if (p > r) std::swap(p, r);
  *low = std::floor(p) - 1.0;
  *high = std::ceil(r) + 1.0;
}

}  // namespace

bool D3D8GLBackend::VisibleBox(const D3D8DeviceState& s, const D3D8VertexLayout& layout, const D3D8DrawCall& draw,
                               GLint box[4]) const {
  const DWORD* stage = s.stageStates[0];
  D3D8Texture* texture = StageTexture(s, 0);
  if (!texture || !texture->backendName || texture->Levels() != 1) return false;
  if (stage[D3DTSS_ADDRESSU] != D3DTADDRESS_CLAMP || stage[D3DTSS_ADDRESSV] != D3DTADDRESS_CLAMP) return false;
  // Point or bilinear reads: an anisotropic filter reaches further along the quad.
  if (stage[D3DTSS_MAGFILTER] == D3DTEXF_ANISOTROPIC || stage[D3DTSS_MINFILTER] == D3DTEXF_ANISOTROPIC) return false;
  const DWORD set = stage[D3DTSS_TEXCOORDINDEX];
  if (set >= layout.texCoordSets) return false;
  const RECT& visible = texture->backendVisible;
  const D3D8Texture::Level& level = texture->LevelData(0);
  if (visible.left == 0 && visible.top == 0 && visible.right == LONG(level.width) &&
      visible.bottom == LONG(level.height))
    return false;
  ScreenQuad q;
  if (!QuadOnTarget(s, layout, draw, &q)) return false;
  // The texture coordinates follow the quad's sides, without perspective.
  float u[4], v[4];
  for (int i = 0; i < 4; ++i) {
    if (q.w[i] != q.w[0]) return false;
    float uv[2];
    std::memcpy(uv, draw.vertices + size_t(q.index[i]) * draw.stride + size_t(layout.texCoords[set]), sizeof(uv));
    u[q.corner[i]] = uv[0];
    v[q.corner[i]] = uv[1];
  }
  if (u[0] != u[2] || u[1] != u[3] || v[0] != v[1] || v[2] != v[3]) return false;
  double x0, x1, y0, y1;
  if (visible.right <= visible.left || visible.bottom <= visible.top) {
    x0 = y0 = 1.0;
    x1 = y1 = 0.0;
  } else {
    PixelsReading(q.left, q.right, u[0], u[1], visible.left, visible.right, LONG(level.width), &x0, &x1);
    PixelsReading(q.top, q.bottom, v[0], v[2], visible.top, visible.bottom, LONG(level.height), &y0, &y1);
  }
  x0 = std::max(x0, 0.0);
  y0 = std::max(y0, 0.0);
  x1 = std::min(x1, double(width_) - 1.0);
  y1 = std::min(y1, double(height_) - 1.0);
  if (x0 == 0.0 && y0 == 0.0 && x1 == double(width_) - 1.0 && y1 == double(height_) - 1.0) return false;
  if (x1 < x0 || y1 < y0) {
    box[0] = box[1] = box[2] = box[3] = 0;
    return true;
  }
  // Rows from the bottom in the window, from the top in the framebuffer object.
  box[0] = GLint(x0);
  box[1] = direct_ ? GLint(height_) - GLint(y1) - 1 : GLint(y0);
  box[2] = GLint(x1 - x0) + 1;
  box[3] = GLint(y1 - y0) + 1;
  return true;
}

void D3D8GLBackend::ApplyScissor(bool on, const GLint box[4]) {
  if (!on) {
    ScissorOff();
    return;
  }
  if (!scissorOn_) {
    glEnable(GL_SCISSOR_TEST);
    scissorOn_ = true;
  }
  if (std::memcmp(box, scissorBox_, sizeof(scissorBox_)) != 0) {
    glScissor(box[0], box[1], box[2], box[3]);
    std::memcpy(scissorBox_, box, sizeof(scissorBox_));
  }
}

void D3D8GLBackend::ScissorOff() {
  if (!scissorOn_) return;
  glDisable(GL_SCISSOR_TEST);
  scissorOn_ = false;
}

bool D3D8GLBackend::ReadTexture(D3D8Texture* t) {
  // Never written: the zeros the caller allocated are its texels.
  if (!t->backendName) return true;
  if (!MakeCurrent()) return false;
  if (t->backendUndefined) DefineRows(t);
  TextureFormat f = GLFormatOf(t->Format());
  BindTexture(activeUnit_, t->backendName);
  for (UINT level = 0; level < t->Levels(); ++level) {
    D3D8Texture::Level& l = t->MutableLevel(level);
    glGetTexImage(GL_TEXTURE_2D, GLint(level), f.format, f.type, l.bytes.data());
  }
  return true;
}

void D3D8GLBackend::UploadRect(D3D8Texture* t, UINT level, const RECT& r, const BYTE* texels, UINT rowLength) {
  TextureFormat f = GLFormatOf(t->Format());
  BindTexture(activeUnit_, t->backendName);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(rowLength));
  glTexSubImage2D(GL_TEXTURE_2D, GLint(level), r.left, r.top, r.right - r.left, r.bottom - r.top, f.format, f.type,
                  texels);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void D3D8GLBackend::DefineRows(D3D8Texture* t, UINT level) {
  constexpr size_t kZeroBytes = 256 * 1024;
  D3D8Texture::Level& l = t->MutableLevel(level);
  if (l.definedRows >= l.height) return;
  const UINT rows = std::max<UINT>(1, UINT(kZeroBytes / l.pitch));
  const std::vector<BYTE> zeros(size_t(l.pitch) * std::min(rows, l.height - l.definedRows), 0);
  for (UINT top = l.definedRows; top < l.height; top += rows) {
    const RECT band = {0, LONG(top), LONG(l.width), LONG(std::min(top + rows, l.height))};
    UploadRect(t, level, band, zeros.data(), l.width);
  }
  l.definedRows = l.height;
}

void D3D8GLBackend::DefineRows(D3D8Texture* t) {
  for (UINT level = 0; level < t->Levels(); ++level) DefineRows(t, level);
  t->backendUndefined = false;
}

void D3D8GLBackend::TextureChanged(D3D8Texture* texture, UINT level, const RECT& rect) {
  if (!MakeCurrent()) return;
  if (const BYTE* staging = texture->Staging(level)) {
    if (!texture->backendName) TextureName(texture, activeUnit_);
    const UINT width = UINT(rect.right - rect.left);
    D3D8Texture::Level& l = texture->MutableLevel(level);
    // Bands from the top leave nothing undefined above them; any other rectangle has the rows
    // below the written ones made zeros first.
    const bool fullRows = rect.left == 0 && UINT(rect.right) == l.width;
    if (fullRows && UINT(rect.top) <= l.definedRows) {
      l.definedRows = std::max(l.definedRows, UINT(rect.bottom));
    } else {
      DefineRows(texture, level);
    }
    UploadRect(texture, level, rect, staging, width);
    // The rows from the top known to be opaque stand for the texels, which have no host copy.
    if (!TexelsOpaque(texture->Format(), staging, size_t(width) * UINT(rect.bottom - rect.top))) {
      l.opaqueRows = std::min(l.opaqueRows, UINT(rect.top));
    } else if (fullRows && UINT(rect.top) <= l.opaqueRows) {
      l.opaqueRows = std::max(l.opaqueRows, UINT(rect.bottom));
    }
    texture->backendOpaque = RowsOpaque(*texture);
    if (level == 0 && KeepsVisibleBox(*texture)) {
      const RECT added = VisibleIn(texture->Format(), staging, width, UINT(rect.bottom - rect.top),
                                   size_t(width) * D3D8FormatBytes(texture->Format()), rect.left, rect.top);
      texture->backendVisible = BoxAround(texture->backendVisible, added);
    }
    return;
  }
  if (texture->backendName) {
    const D3D8Texture::Level& l = texture->LevelData(level);
    const UINT texel = D3D8FormatBytes(texture->Format());
    UploadRect(texture, level, rect, l.bytes.data() + size_t(rect.top) * l.pitch + size_t(rect.left) * texel, l.width);
    texture->backendOpaque = TexelsOpaque(*texture);
    texture->backendVisible = VisibleTexels(*texture);
  } else if (texture->Pool() != D3DPOOL_SYSTEMMEM) {
    // Sent whole now rather than at its first draw, so that its host copy goes at once.
    TextureName(texture, activeUnit_);
  }
}

void D3D8GLBackend::TextureDestroyed(D3D8Texture* texture) {
  if (!texture->backendName) return;
  GLuint name = texture->backendName;
  texture->backendName = 0;
  if (!MakeCurrent()) return;
  for (UINT u = 0; u < D3D8_STAGE_COUNT; ++u) {
    if (boundNames_[u] == name) boundNames_[u] = 0;
  }
  glDeleteTextures(1, &name);
}

void D3D8GLBackend::ApplySampler(D3D8Texture* t, const DWORD* stage) {
  DWORD* cache = t->backendSampler;
  auto address = [](DWORD a) -> GLint {
    switch (a) {
      case D3DTADDRESS_MIRROR:
      case D3DTADDRESS_MIRRORONCE: return GL_MIRRORED_REPEAT;
      case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
      case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
      default: return GL_REPEAT;
    }
  };
  if (cache[0] != stage[D3DTSS_ADDRESSU]) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, address(stage[D3DTSS_ADDRESSU]));
    cache[0] = stage[D3DTSS_ADDRESSU];
  }
  if (cache[1] != stage[D3DTSS_ADDRESSV]) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, address(stage[D3DTSS_ADDRESSV]));
    cache[1] = stage[D3DTSS_ADDRESSV];
  }
  if (cache[2] != stage[D3DTSS_BORDERCOLOR]) {
    GLfloat c[4];
    ColourOf(stage[D3DTSS_BORDERCOLOR], c);
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, c);
    cache[2] = stage[D3DTSS_BORDERCOLOR];
  }
  DWORD mag = stage[D3DTSS_MAGFILTER], min = stage[D3DTSS_MINFILTER], mip = stage[D3DTSS_MIPFILTER];
  if (t->Levels() == 1) mip = D3DTEXF_NONE;
  DWORD filterKey = mag | (min << 8) | (mip << 16);
  if (cache[3] != filterKey) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag == D3DTEXF_POINT ? GL_NEAREST : GL_LINEAR);
    bool point = min == D3DTEXF_POINT;
    GLint minFilter = point ? GL_NEAREST : GL_LINEAR;
    if (mip == D3DTEXF_POINT) minFilter = point ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_NEAREST;
    if (mip >= D3DTEXF_LINEAR) minFilter = point ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    cache[3] = filterKey;
  }
  DWORD anisotropy = (mag == D3DTEXF_ANISOTROPIC || min == D3DTEXF_ANISOTROPIC) ? stage[D3DTSS_MAXANISOTROPY] : 1;
  if (anisotropy < 1) anisotropy = 1;
  if (anisotropy_ && cache[4] != anisotropy) {
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, float(anisotropy));
    cache[4] = anisotropy;
  }
  if (cache[5] != stage[D3DTSS_MIPMAPLODBIAS]) {
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, D3D8StateFloat(stage[D3DTSS_MIPMAPLODBIAS]));
    cache[5] = stage[D3DTSS_MIPMAPLODBIAS];
  }
  DWORD base = stage[D3DTSS_MAXMIPLEVEL] < t->Levels() ? stage[D3DTSS_MAXMIPLEVEL] : t->Levels() - 1;
  if (cache[6] != base) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, GLint(base));
    cache[6] = base;
  }
}

void D3D8GLBackend::ApplyStages(const D3D8DeviceState& s, bool force) {
  bool shader = s.pixelShader != 0 && programs_.count(s.pixelShader);
  bool enabled = true;
  DWORD factor = s.renderStates[D3DRS_TEXTUREFACTOR];
  for (GLint unit = 0; unit < units_; ++unit) {
    const DWORD* stage = s.stageStates[unit];
    // A disabled stage ends the cascade; a pixel shader reads its four samplers whatever the stages say.
    if (shader) {
      enabled = unit < 4;
    } else if (enabled && stage[D3DTSS_COLOROP] == D3DTOP_DISABLE) {
      enabled = false;
    }
    unitUsed_[unit] = enabled;
    if (!enabled) {
      if (force || boundNames_[unit] != 0 || last_.stageStates[unit][D3DTSS_COLOROP] != D3DTOP_DISABLE) {
        BindTexture(unit, 0);
        Texturing(UINT(unit), false);
      }
      continue;
    }
    D3D8Texture* texture = StageTexture(s, UINT(unit));
    BindTexture(unit, texture ? TextureName(texture, unit) : white_);
    // Rows no write reached are zeros before the texture's first draw too; they are sent once the
    // texture is bound on its own unit, so that no other stage's binding moves.
    if (texture && texture->backendUndefined) DefineRows(texture);
    Texturing(UINT(unit), true);
    if (texture) ApplySampler(texture, stage);
    if (shader) continue;
    bool same = !force && last_.pixelShader == 0 && D3D8GLSameCombiner(stage, last_.stageStates[unit]);
    if (!same) {
      D3D8GLSetCombiner(unit, stage, factor, combine3_);
      unitFactor_[unit] = factor;
    } else if (unitFactor_[unit] != factor && D3D8GLReadsFactor(stage)) {
      // The factor is the combiner's constant colour: a new one changes nothing else.
      D3D8GLSetFactor(factor);
      unitFactor_[unit] = factor;
    }
  }
  if (activeUnit_ != 0) {
    glActiveTexture(GL_TEXTURE0);
    activeUnit_ = 0;
  }
}

void D3D8GLBackend::Switch(Switched which, GLenum cap, bool on) {
  if (switched_[which] == (on ? 1 : 0)) return;
  Enable(cap, on);
  switched_[which] = on ? 1 : 0;
}

void D3D8GLBackend::Texturing(UINT unit, bool on) {
  if (unitTexturing_[unit] == (on ? 1 : 0)) return;
  if (activeUnit_ != unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    activeUnit_ = unit;
  }
  Enable(GL_TEXTURE_2D, on);
  unitTexturing_[unit] = on ? 1 : 0;
}

void D3D8GLBackend::ForgetClientArrays() {
  std::memset(switched_, -1, sizeof(switched_));
  std::memset(unitTexturing_, -1, sizeof(unitTexturing_));
  std::memset(arrays_, -1, sizeof(arrays_));
  std::memset(unitArrays_, -1, sizeof(unitArrays_));
  std::memset(pointers_, 0, sizeof(pointers_));
  std::memset(unitPointers_, 0, sizeof(unitPointers_));
  vertexArrayOn_ = false;
  transformsKnown_ = false;
  modelview_ = kModelviewUnknown;
  matrixMode_ = 0;
}

bool D3D8GLBackend::NewPointer(Pointer which, const void* at, GLsizei stride) {
  if (pointers_[which] == at && pointerStrides_[which] == stride) return false;
  pointers_[which] = at;
  pointerStrides_[which] = stride;
  return true;
}

void D3D8GLBackend::MatrixMode(GLenum mode) {
  if (matrixMode_ == mode) return;
  glMatrixMode(mode);
  matrixMode_ = mode;
}

void D3D8GLBackend::Draw(const D3D8DeviceState& s, const D3D8DrawCall& draw) {
  if (!MakeCurrent()) return;
  D3D8VertexLayout layout;
  if (!D3D8DescribeFvf(draw.fvf, &layout)) return;
  const bool opaque = OpaqueFragments(s, layout, draw);
  if (clearPending_) {
    RECT covered;
    if (OverwritesPixels(s, layout, draw, opaque, &covered)) {
      MakePendingClearAround(covered);
    } else {
      MakePendingClear();
    }
  }
  bool force = !applied_;
  if (force) ForgetClientArrays();
  ApplyRenderStates(s, layout, force, opaque);
  int colour = ApplyLighting(s, layout);
  ApplyTransforms(s, layout.transformed);
  ApplyStages(s, force);
  GLint box[4] = {};
  ApplyScissor(ClearTexelsChangeNothing(s) && VisibleBox(s, layout, draw, box), box);

  GLuint program = 0;
  auto p = programs_.find(s.pixelShader);
  if (s.pixelShader && p != programs_.end()) program = p->second.program;
  if (program != currentProgram_) {
    glUseProgram(program);
    currentProgram_ = program;
  }
  if (program) {
    for (int i = 0; i < 4; ++i) {
      if (p->second.samplers[i] >= 0) glUniform1i(p->second.samplers[i], i);
    }
    if (p->second.constants >= 0) glUniform4fv(p->second.constants, 8, &s.pixelShaderConstants[0][0]);
  }

  const BYTE* v = draw.vertices;
  GLsizei stride = GLsizei(draw.stride);
  if (draw.lastVertex < kStagedVertices) {
    size_t bytes = (size_t(draw.lastVertex) + 1) * draw.stride;
    if (staged_.size() < bytes) staged_.resize(kStagedVertices * size_t(draw.stride));
    std::memcpy(staged_.data(), v, bytes);
    v = staged_.data();
  }
  if (!vertexArrayOn_) {
    glEnableClientState(GL_VERTEX_ARRAY);
    vertexArrayOn_ = true;
  }
  if (NewPointer(kVertexPointer, v, stride)) glVertexPointer(3, GL_FLOAT, stride, v);
  // An array switched off leaves its constant value to set; a value set stays until the array is
  // switched on again (a draw from an array leaves the current value undefined).
  auto array = [&](ClientArray which, GLenum name, bool on) {
    if (arrays_[which] == (on ? 1 : 0)) return false;
    if (on) {
      glEnableClientState(name);
    } else {
      glDisableClientState(name);
    }
    arrays_[which] = on ? 1 : 0;
    return !on;
  };
  if (layout.normal >= 0) {
    array(kNormalArray, GL_NORMAL_ARRAY, true);
    if (NewPointer(kNormalPointer, v + layout.normal, stride)) glNormalPointer(GL_FLOAT, stride, v + layout.normal);
  } else if (array(kNormalArray, GL_NORMAL_ARRAY, false)) {
    glNormal3f(0.0f, 0.0f, 0.0f);
  }
  if (colour >= 0) {
    array(kColourArray, GL_COLOR_ARRAY, true);
    if (NewPointer(kColourPointer, v + colour, stride)) glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, v + colour);
  } else if (array(kColourArray, GL_COLOR_ARRAY, false)) {
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  }
  if (layout.specular >= 0) {
    array(kSecondaryArray, GL_SECONDARY_COLOR_ARRAY, true);
    if (NewPointer(kSecondaryPointer, v + layout.specular, stride))
      glSecondaryColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, v + layout.specular);
  } else if (array(kSecondaryArray, GL_SECONDARY_COLOR_ARRAY, false)) {
    glSecondaryColor3f(0.0f, 0.0f, 0.0f);
  }
  bool fogFromSpecular = fogOn_ && layout.specular >= 0 &&
                         s.renderStates[D3DRS_FOGTABLEMODE] == D3DFOG_NONE &&
                         s.renderStates[D3DRS_FOGVERTEXMODE] == D3DFOG_NONE;
  if (fogFromSpecular) {
    fogCoordinates_.resize(size_t(draw.lastVertex) + 1);
    for (UINT i = draw.firstVertex; i <= draw.lastVertex; ++i) {
      fogCoordinates_[i] = v[size_t(i) * draw.stride + layout.specular + 3] / 255.0f;
    }
    array(kFogArray, GL_FOG_COORDINATE_ARRAY, true);
    glFogCoordPointer(GL_FLOAT, 0, fogCoordinates_.data());
  } else {
    array(kFogArray, GL_FOG_COORDINATE_ARRAY, false);
  }
  GLint clientUnit = 0;
  for (GLint unit = 0; unit < units_; ++unit) {
    DWORD set = s.stageStates[unit][D3DTSS_TEXCOORDINDEX] & 0xFFFF;
    bool on = unitUsed_[unit] && set < layout.texCoordSets;
    if (!on && unitArrays_[unit] == 0) continue;
    const BYTE* at = on ? v + layout.texCoords[set] : nullptr;
    if (on && unitArrays_[unit] == 1 && unitPointers_[unit] == at && unitPointerStrides_[unit] == stride) continue;
    if (clientUnit != unit) {
      glClientActiveTexture(GL_TEXTURE0 + unit);
      clientUnit = unit;
    }
    if (on) {
      if (unitArrays_[unit] != 1) glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glTexCoordPointer(2, GL_FLOAT, stride, at);
      unitPointers_[unit] = at;
      unitPointerStrides_[unit] = stride;
    } else {
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      glMultiTexCoord4f(GL_TEXTURE0 + unit, 0.0f, 0.0f, 0.0f, 1.0f);
    }
    unitArrays_[unit] = on ? 1 : 0;
  }
  if (clientUnit != 0) glClientActiveTexture(GL_TEXTURE0);

  GLenum mode = PrimitiveMode(draw.type);
  if (draw.indices && draw.sequential) {
    // Indices that count up from the lowest one draw the same as the vertices in that order.
    glDrawArrays(mode, GLint(draw.firstVertex), GLsizei(draw.elementCount));
  } else if (draw.indices) {
    glDrawRangeElements(mode, draw.firstVertex, draw.lastVertex, GLsizei(draw.elementCount),
                        draw.indexSize == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT, draw.indices);
  } else {
    glDrawArrays(mode, 0, GLsizei(draw.elementCount));
  }

  std::memcpy(last_.renderStates, s.renderStates, sizeof(last_.renderStates));
  std::memcpy(last_.stageStates, s.stageStates, sizeof(last_.stageStates));
  last_.pixelShader = s.pixelShader;
  last_.viewport = s.viewport;
  lastFvf_ = s.vertexShader;
  applied_ = true;
}

HRESULT D3D8GLBackend::Present() {
  if (!MakeCurrent()) return D3D_OK;
  MakePendingClear();
  ScissorOff();
  int w = 0, h = 0;
  DrawableSize(&w, &h);
  if (direct_) {
    if (KeepsBackBuffer()) {
      ShowKeepingBackBuffer();
    } else {
      Swap();
    }
    // The window changed size under the frames: later ones are scaled to it.
    if (UINT(w) != width_ || UINT(h) != height_) UseTargets(false);
    return D3D_OK;
  }
  if (w > 0 && h > 0) {
    // The picture's place in the window, rows from the bottom: all of it, or between bars.
    SDL_Rect to = {0, 0, w, h};
    if (Win32ScaledPicture(window_, w, h, &to)) ClearBars();
    const GLint x0 = to.x, x1 = to.x + to.w, top = h - to.y, bottom = h - to.y - to.h;
    if (gammaIdentity_) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      bool same = UINT(to.w) == width_ && UINT(to.h) == height_;
      glBlitFramebuffer(0, 0, GLint(width_), GLint(height_), x0, top, x1, bottom, GL_COLOR_BUFFER_BIT,
                        same ? GL_NEAREST : GL_LINEAR);
    } else {
      PresentWithGamma(x0, bottom, to.w, to.h);
    }
  }
  // The frame in the window's back buffer is the one the next frame in the window starts from.
  const bool direct = DirectPossible();
  if (direct && KeepsBackBuffer()) {
    ShowKeepingBackBuffer();
  } else {
    Swap();
  }
  if (direct) {
    ReturnToWindow();
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  }
  return D3D_OK;
}

void D3D8GLBackend::ReturnToWindow() {
  ScissorOff();
  if (depthBuffer_ && framebuffer_) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    GLint w = GLint(width_), h = GLint(height_);
    glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, GL_NEAREST);
  }
  UseWindow();
}

void D3D8GLBackend::Swap() {
  // The drawing is finished first, so that the pacer times the present alone: a swap that waited
  // for the rasteriser would pass for one that waits for the refresh, and the pacing would stop.
  glFinish();
  pacer_.BeforeSwap(window_);
  SDL_GL_SwapWindow(window_);
  pacer_.AfterSwap();
}

void D3D8GLBackend::ShowKeepingBackBuffer() {
  glFinish();
  pacer_.BeforeSwap(window_);
  if (!Win32X11ShowBackBuffer(window_, int(width_), int(height_))) SDL_GL_SwapWindow(window_);
  pacer_.AfterSwap();
}

void D3D8GLBackend::ClearBars() {
  ScissorOff();
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // The clear obeys the colour mask: the frame's is opened for it and set again after it (every
  // clear sets its own colour).
  const DWORD mask = applied_ ? last_.renderStates[D3DRS_COLORWRITEENABLE] & 0xF : 0;
  if (mask != 0xF) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  if (applied_ && mask != 0xF) glColorMask((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
}

void D3D8GLBackend::PresentWithGamma(int x, int y, int w, int h) {
  if (!gammaProgram_) {
    gammaProgram_ = CompileProgram(kGammaVertex, kGammaFragment, nullptr);
    glGenTextures(1, &gammaTexture_);
    gammaDirty_ = true;
  }
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, gammaTexture_);
  if (gammaDirty_) {
    std::vector<WORD> ramp(256 * 3);
    for (int i = 0; i < 256; ++i) {
      ramp[i * 3] = gamma_.red[i];
      ramp[i * 3 + 1] = gamma_.green[i];
      ramp[i * 3 + 2] = gamma_.blue[i];
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB16, 256, 1, 0, GL_RGB, GL_UNSIGNED_SHORT, ramp.data());
    gammaDirty_ = false;
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, colour_);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(x, y, w, h);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glUseProgram(gammaProgram_);
  glUniform1i(glGetUniformLocation(gammaProgram_, "image"), 0);
  glUniform1i(glGetUniformLocation(gammaProgram_, "ramp"), 1);
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
  glBegin(GL_TRIANGLE_STRIP);
  glMultiTexCoord2f(GL_TEXTURE0, 0.0f, 1.0f);
  glVertex2f(-1.0f, -1.0f);
  glMultiTexCoord2f(GL_TEXTURE0, 1.0f, 1.0f);
  glVertex2f(1.0f, -1.0f);
  glMultiTexCoord2f(GL_TEXTURE0, 0.0f, 0.0f);
  glVertex2f(-1.0f, 1.0f);
  glMultiTexCoord2f(GL_TEXTURE0, 1.0f, 0.0f);
  glVertex2f(1.0f, 1.0f);
  glEnd();
  glPopClientAttrib();
  glUseProgram(currentProgram_);
  glPopAttrib();
  // The pass bound its own textures on units 0 and 1.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, boundNames_[1]);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, boundNames_[0]);
  activeUnit_ = 0;
  // The pass set its own current texture coordinates: the next draw sends everything again.
  applied_ = false;
}

void D3D8GLBackend::SetGammaRamp(const D3DGAMMARAMP& ramp) {
  gamma_ = ramp;
  gammaIdentity_ = true;
  for (int i = 0; i < 256; ++i) {
    WORD linear = WORD(i * 257);
    if (ramp.red[i] != linear || ramp.green[i] != linear || ramp.blue[i] != linear) gammaIdentity_ = false;
  }
  gammaDirty_ = true;
  if (!gammaIdentity_ && direct_ && MakeCurrent()) {
    MakePendingClear();
    UseTargets(true);
  }
}

HRESULT D3D8GLBackend::ReadBackBuffer(const RECT& area, BYTE* pixels, UINT pitch) {
  if (!MakeCurrent()) return D3DERR_INVALIDCALL;
  MakePendingClear();
  const GLsizei w = GLsizei(area.right - area.left), h = GLsizei(area.bottom - area.top);
  if (w <= 0 || h <= 0) return D3D_OK;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, Target());
  glPixelStorei(GL_PACK_ROW_LENGTH, GLint(pitch / 4));
  // The framebuffer object holds its rows top first, the window bottom first.
  const GLint y = direct_ ? GLint(height_) - GLint(area.bottom) : GLint(area.top);
  glReadPixels(GLint(area.left), y, w, h, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  if (direct_) {
    // The window's rows are turned over here, and the frames go on straight into the window.
    std::vector<BYTE> row(size_t(w) * 4);
    for (UINT top = 0, bottom = UINT(h) - 1; top < bottom; ++top, --bottom) {
      BYTE* a = pixels + size_t(top) * pitch;
      BYTE* b = pixels + size_t(bottom) * pitch;
      std::memcpy(row.data(), a, row.size());
      std::memcpy(a, b, row.size());
      std::memcpy(b, row.data(), row.size());
    }
  }
  return glGetError() == GL_NO_ERROR ? D3D_OK : D3DERR_DRIVERINTERNALERROR;
}

HRESULT D3D8GLBackend::WriteBackBuffer(const BYTE* pixels, UINT pitch) {
  if (!MakeCurrent()) return D3DERR_INVALIDCALL;
  MakePendingClear();
  // The rest of this frame is drawn in the framebuffer object over what was written; the present
  // shows it and takes the next frame back into the window.
  if (!UseTargets(true)) return D3DERR_OUTOFVIDEOMEMORY;
  BindTexture(activeUnit_, colour_);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(pitch / 4));
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(width_), GLsizei(height_), GL_BGRA, GL_UNSIGNED_BYTE, pixels);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  return glGetError() == GL_NO_ERROR ? D3D_OK : D3DERR_DRIVERINTERNALERROR;
}

HRESULT D3D8GLBackend::CreatePixelShader(DWORD handle, const DWORD* tokens, size_t count) {
  std::string source, errors;
  if (TranslatePixelShaderToGlsl(tokens, count, &source, &errors) < 0) return D3DERR_INVALIDCALL;
  if (!MakeCurrent()) return D3DERR_INVALIDCALL;
  GLuint program = CompileProgram(nullptr, source.c_str(), &errors);
  if (!program) return D3DERR_INVALIDCALL;
  PixelProgram p;
  p.program = program;
  for (int i = 0; i < 4; ++i) {
    char name[4] = {'s', char('0' + i), 0, 0};
    p.samplers[i] = glGetUniformLocation(program, name);
  }
  p.constants = glGetUniformLocation(program, "c");
  programs_[handle] = p;
  return D3D_OK;
}

void D3D8GLBackend::DeletePixelShader(DWORD handle) {
  auto it = programs_.find(handle);
  if (it == programs_.end()) return;
  if (!MakeCurrent()) {
    programs_.erase(it);
    return;
  }
  if (currentProgram_ == it->second.program) {
    glUseProgram(0);
    currentProgram_ = 0;
  }
  glDeleteProgram(it->second.program);
  programs_.erase(it);
}

int g_videoStarts = 0;

}  // namespace

std::unique_ptr<D3D8Backend> D3D8CreateGLBackend() { return std::unique_ptr<D3D8Backend>(new D3D8GLBackend); }

bool D3D8GLStartVideo() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  Win32KeepLoadedLibraries();
  ++g_videoStarts;
  return true;
}

void D3D8GLStopVideo() {
  if (g_videoStarts == 0) return;
  --g_videoStarts;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

namespace {

D3DDISPLAYMODE ModeOf(const SDL_DisplayMode& m) {
  D3DFORMAT format = SDL_BITSPERPIXEL(m.format) == 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
  return D3DDISPLAYMODE{UINT(m.w), UINT(m.h), UINT(m.refresh_rate), format};
}

}  // namespace

bool D3D8GLDesktopMode(D3DDISPLAYMODE* mode) {
  SDL_DisplayMode m;
  if (SDL_GetDesktopDisplayMode(0, &m) != 0) return false;
  *mode = ModeOf(m);
  return true;
}

void D3D8GLDisplayModes(std::vector<D3DDISPLAYMODE>* modes) {
  modes->clear();
  int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(0, i, &m) != 0) continue;
    D3DDISPLAYMODE d = ModeOf(m);
    bool known = false;
    for (const auto& e : *modes) {
      known = known || (e.Width == d.Width && e.Height == d.Height && e.RefreshRate == d.RefreshRate &&
                        e.Format == d.Format);
    }
    if (!known) modes->push_back(d);
  }
  if (modes->empty()) {
    D3DDISPLAYMODE d;
    if (D3D8GLDesktopMode(&d)) modes->push_back(d);
  }
}
