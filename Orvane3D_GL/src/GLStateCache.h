// What the renderer's objects last gave the context for the states they set on every draw, so
// that calls which would change nothing are not made. Capabilities and fixed-function values are
// wanted first and sent together just before a draw (an object's states, its textures' and the
// defaults after it then cost nothing when they agree); units, bindings, texture environments and
// the projection are sent at once. The model-view stack is kept here: its top is sent just before
// a draw, from the same load and multiplications the objects asked for, so that the context
// computes the same matrix, and objects drawn with the matrix of the one before send none. Code
// that sets the context itself settles the cache before and makes it forget after (the
// model-view it leaves as it found it).
#pragma once

#include "wgl/OpenGL.h"

class GLStateCache {
 public:
  static constexpr int kUnits = 2;

  GLStateCache() { Reset(false); }
  // Sends what is still wanted, then knows nothing about the context; `multitexture` says
  // whether units are selected.
  void Forget(bool multitexture);
  // Sends what is wanted and differs from what the context has.
  void Settle();
  // While an object draws, what its states and textures want waits for its draw; asked
  // directly, they are sent at once.
  void SetDrawing(bool drawing) { drawing_ = drawing; }
  // Settle, unless an object is drawing.
  void SettleOutsideDraws() {
    if (!drawing_) Settle();
  }

  // GL_FOG, GL_ALPHA_TEST, GL_BLEND, GL_POINT_SPRITE, GL_COLOR_MATERIAL, GL_LIGHT0, GL_LIGHT1,
  // GL_LIGHTING, GL_DEPTH_TEST and GL_CULL_FACE; other capabilities are switched at once.
  void Want(GLenum capability, bool on);
  // GL_TEXTURE_2D and the texture generations, on a unit.
  void WantOnUnit(int unit, GLenum capability, bool on);
  void WantBlend(GLenum source, GLenum destination);
  void WantDepthFunc(GLenum function);
  void WantDepthMask(GLboolean on);
  void WantPolygonMode(GLenum mode);
  void WantFrontFace(GLenum mode);
  void WantCullFace(GLenum face);
  void WantColorControl(GLint control);
  void WantPointSize(float size);

  // The unit later unit calls go to (unit 0 without multitexture).
  void ActiveUnit(int unit);
  int CurrentUnit() const { return activeUnit_; }
  void BindTexture(GLuint name);
  // A texture environment value of the current unit.
  void TexEnv(GLenum name, GLint value);
  void ClientState(GLenum array, bool on);
  // The current colour, sent unless it is the last one given; a draw from a colour array or a
  // display list may set it itself, and ColorSetByDraw says so.
  void Color(const float* rgba);
  void ColorSetByDraw() { colorKnown_ = false; }

  // The matrix mode later matrix calls go to.
  void MatrixMode(GLenum mode);
  // Selects the projection and loads it, unless it holds that matrix already.
  void LoadProjection(const float* matrix);
  // The model-view stack as glPushMatrix, glPopMatrix, glLoadMatrixf (null: glLoadIdentity) and
  // glMultMatrixf would leave it.
  void PushModelview();
  void PopModelview();
  void LoadModelview(const float* matrix);
  void MultModelview(const float* matrix);
  // Sends the model-view and selects it, for calls that read it (light positions).
  void SettleModelview();
  // For code that works on the current matrix itself: the model-view is sent and the matrix the
  // calls so far selected is selected again. MatrixSetOutside tells the cache afterwards that
  // this matrix now holds what that code left, for the draws that follow.
  void SettleCurrentMatrix();
  void MatrixSetOutside();
  // A new frame: the model-view is what the context holds, with nothing pushed.
  void RestartModelview();

 private:
  enum Capability { kFog, kAlphaTest, kBlend, kPointSprite, kColorMaterial, kLight0, kLight1, kLighting, kDepthTest,
                    kCullFace, kCapabilities };
  enum UnitCapability { kTexture2D, kGenS, kGenT, kGenR, kGenQ, kUnitCapabilities };
  enum Value { kBlendSource, kBlendDestination, kDepthFunc, kDepthMask, kPolygonMode, kFrontFace, kCullFaceMode,
               kColorControl, kValues };
  static constexpr int kEnvNames = 9;
  enum ClientArray { kVertexArray, kColorArray, kNormalArray, kTexCoordArray, kClientArrays };

  static int CapabilityIndex(GLenum capability);
  static int UnitCapabilityIndex(GLenum capability);
  static int EnvIndex(GLenum name);
  static int ArrayIndex(GLenum array);
  void SelectUnit(int unit);
  void Reset(bool multitexture);

  bool multitexture_ = false;
  bool drawing_ = false;
  // -1 where unknown (have) or not asked for (want).
  signed char want_[kCapabilities] = {};
  signed char have_[kCapabilities] = {};
  signed char wantUnit_[kUnits][kUnitCapabilities] = {};
  signed char haveUnit_[kUnits][kUnitCapabilities] = {};
  GLint wantValue_[kValues] = {};
  GLint haveValue_[kValues] = {};
  bool valueKnown_[kValues] = {};
  bool valueWanted_[kValues] = {};
  float wantPointSize_ = 0.0f, havePointSize_ = 0.0f;
  bool pointSizeWanted_ = false, pointSizeKnown_ = false;
  int activeUnit_ = -1;
  GLint bound_[kUnits] = {};
  bool boundKnown_[kUnits] = {};
  GLint env_[kUnits][kEnvNames] = {};
  bool envKnown_[kUnits][kEnvNames] = {};
  signed char client_[kClientArrays] = {};
  bool colorKnown_ = false;
  float color_[4] = {};

  // A model-view matrix as the calls that make it: what the context holds already, the identity
  // or a loaded matrix, then up to kMultiplications multiplications.
  static constexpr int kMultiplications = 2;
  static constexpr int kStackDepth = 32;
  struct Modelview {
    enum Base : unsigned char { kContext, kIdentity, kLoaded };
    Base base = kContext;
    unsigned char multiplications = 0;
    // A push that reached the context (over a matrix only the context knows): its pop does too.
    bool pushedInContext = false;
    float load[16];
    float multiply[kMultiplications][16];
  };
  static bool SameMatrix(const Modelview& a, const Modelview& b);
  void SendModelview();
  void SelectMatrix(GLenum mode);
  Modelview& Top() { return modelviews_[depth_]; }

  GLenum matrixMode_ = 0;  // the context's; 0 where unknown
  GLenum intendedMode_ = 0;  // the one the calls so far selected; 0 before any
  bool projectionKnown_ = false;
  float projection_[16] = {};
  Modelview modelviews_[kStackDepth];
  int depth_ = 0;
  bool modelviewSent_ = false;
  Modelview sent_;
};
