// What the renderer's objects last gave the context for the states they set on every draw, so
// that calls which would change nothing are not made. Capabilities and fixed-function values are
// wanted first and sent together just before a draw (an object's states, its textures' and the
// defaults after it then cost nothing when they agree); units, bindings and texture
// environments are sent at once. Code that sets the context itself settles the cache before
// and makes it forget after.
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
};
