/*
 * Keeps two records of GL state, what callers want and what was last sent, and makes a GL call
 * only where they differ. The Want methods just fill the first record, apart from capabilities
 * without a slot; Settle compares the two, sends the differences and copies them across. Units,
 * bindings, texture environments, client arrays, the colour and the projection are compared and
 * sent as they are called. Two matrix modes are tracked, the context's and the one callers chose,
 * because sending the model-view can change the first without the callers asking.
 */
#include "GLStateCache.h"

#include <cstring>

namespace {

// The order must match the Capability enum, and the next table UnitCapability: a position found
// here indexes the arrays in the class, and Settle turns the index back into a name.
const GLenum kCapabilityNames[] = {GL_FOG,   GL_ALPHA_TEST, GL_BLEND,      GL_POINT_SPRITE, GL_COLOR_MATERIAL,
                                   GL_LIGHT0, GL_LIGHT1,    GL_LIGHTING, GL_DEPTH_TEST,   GL_CULL_FACE};
const GLenum kUnitCapabilityNames[] = {GL_TEXTURE_2D, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R,
                                       GL_TEXTURE_GEN_Q};
// No enum mirrors this table, but its length must stay equal to kEnvNames, because the position
// found indexes env_.
const GLenum kEnvNameList[] = {GL_TEXTURE_ENV_MODE,  GL_COMBINE_RGB_ARB,  GL_SOURCE0_RGB_ARB,
                               GL_SOURCE1_RGB_ARB,   GL_SOURCE2_RGB_ARB, GL_OPERAND0_RGB_ARB,
                               GL_OPERAND1_RGB_ARB,  GL_OPERAND2_RGB_ARB, GL_COMBINE_ALPHA_ARB};
const GLenum kArrayNames[] = {GL_VERTEX_ARRAY, GL_COLOR_ARRAY, GL_NORMAL_ARRAY, GL_TEXTURE_COORD_ARRAY};

template <size_t N>
int IndexIn(const GLenum (&names)[N], GLenum name) {
  for (size_t i = 0; i < N; ++i)
    if (names[i] == name) return int(i);
  return -1;
}

void Switch(GLenum capability, bool on) {
  if (on)
    glEnable(capability);
  else
    glDisable(capability);
}

}  // namespace

int GLStateCache::CapabilityIndex(GLenum capability) { return IndexIn(kCapabilityNames, capability); }
int GLStateCache::UnitCapabilityIndex(GLenum capability) { return IndexIn(kUnitCapabilityNames, capability); }
int GLStateCache::EnvIndex(GLenum name) { return IndexIn(kEnvNameList, name); }
int GLStateCache::ArrayIndex(GLenum array) { return IndexIn(kArrayNames, array); }

// The order matters: Reset wipes the wanted states too, so those not yet sent would be lost
// without the Settle before it.
void GLStateCache::Forget(bool multitexture) {
  Settle();
  Reset(multitexture);
}

void GLStateCache::Reset(bool multitexture) {
  multitexture_ = multitexture;
  drawing_ = false;
  // Filling with -1 works because each element is a single signed byte, so every one of them reads
  // as unknown or not asked for.
  std::memset(want_, -1, sizeof want_);
  std::memset(have_, -1, sizeof have_);
  std::memset(wantUnit_, -1, sizeof wantUnit_);
  std::memset(haveUnit_, -1, sizeof haveUnit_);
  // Clearing the flags is enough here: the values behind them are not compared until a flag is set
  // again.
  std::memset(valueKnown_, 0, sizeof valueKnown_);
  std::memset(valueWanted_, 0, sizeof valueWanted_);
  pointSizeWanted_ = pointSizeKnown_ = false;
  activeUnit_ = -1;
  std::memset(boundKnown_, 0, sizeof boundKnown_);
  std::memset(envKnown_, 0, sizeof envKnown_);
  std::memset(client_, -1, sizeof client_);
  colorKnown_ = false;
  // The stack the objects see stays: code outside the cache leaves the model-view as it found it.
  matrixMode_ = 0;
  projectionKnown_ = false;
  modelviewSent_ = false;
}

void GLStateCache::Settle() {
  for (int i = 0; i < kCapabilities; ++i) {
    // A state nobody asked for (-1) is left as the context has it; a wanted 0 or 1 against an
    // unknown -1 differs and is sent.
    if (want_[i] < 0 || want_[i] == have_[i]) continue;
    Switch(kCapabilityNames[i], want_[i] != 0);
    have_[i] = want_[i];
  }
  // Unit calls that follow go to the unit selected before.
  const int selected = activeUnit_;
  for (int unit = 0; unit < kUnits; ++unit)
    for (int i = 0; i < kUnitCapabilities; ++i) {
      if (wantUnit_[unit][i] < 0 || wantUnit_[unit][i] == haveUnit_[unit][i]) continue;
      SelectUnit(unit);
      Switch(kUnitCapabilityNames[i], wantUnit_[unit][i] != 0);
      haveUnit_[unit][i] = wantUnit_[unit][i];
    }
  // With -1 no unit had been selected, so there is none to go back to.
  if (selected >= 0) SelectUnit(selected);
  auto changed = [&](Value v) {
    return valueWanted_[v] && (!valueKnown_[v] || wantValue_[v] != haveValue_[v]);
  };
  // One GL call takes both factors, so a change in either sends the pair. WantBlend marks them
  // wanted together, so neither can be sent unset.
  if (changed(kBlendSource) || changed(kBlendDestination)) {
    glBlendFunc(GLenum(wantValue_[kBlendSource]), GLenum(wantValue_[kBlendDestination]));
  }
  if (changed(kDepthFunc)) glDepthFunc(GLenum(wantValue_[kDepthFunc]));
  if (changed(kDepthMask)) glDepthMask(GLboolean(wantValue_[kDepthMask]));
  if (changed(kPolygonMode)) glPolygonMode(GL_FRONT_AND_BACK, GLenum(wantValue_[kPolygonMode]));
  if (changed(kFrontFace)) glFrontFace(GLenum(wantValue_[kFrontFace]));
  if (changed(kCullFaceMode)) glCullFace(GLenum(wantValue_[kCullFaceMode]));
  if (changed(kColorControl)) glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, wantValue_[kColorControl]);
  // Must follow all the sends above, since the test for a change reads haveValue_ and valueKnown_.
  for (int v = 0; v < kValues; ++v) {
    if (!valueWanted_[v]) continue;
    haveValue_[v] = wantValue_[v];
    valueKnown_[v] = true;
  }
  if (pointSizeWanted_ && (!pointSizeKnown_ || wantPointSize_ != havePointSize_)) {
    glPointSize(wantPointSize_);
    havePointSize_ = wantPointSize_;
    pointSizeKnown_ = true;
  }
  // May leave GL_MODELVIEW selected in the context. intendedMode_ is not touched, so
  // SettleCurrentMatrix can still go back to the callers' choice.
  SendModelview();
}

// Changes the context's mode only. After a Reset matrixMode_ is 0, which equals no mode asked for
// here, so the first selection is sent.
void GLStateCache::SelectMatrix(GLenum mode) {
  if (matrixMode_ == mode) return;
  glMatrixMode(mode);
  matrixMode_ = mode;
}

// Also notes the mode as the callers' own choice, which the cache's internal selections must not
// overwrite.
void GLStateCache::MatrixMode(GLenum mode) {
  intendedMode_ = mode;
  SelectMatrix(mode);
}

void GLStateCache::LoadProjection(const float* matrix) {
  MatrixMode(GL_PROJECTION);
  // The mode is selected before this early return, so GL_PROJECTION is current even when the
  // matrix itself is skipped.
  if (projectionKnown_ && std::memcmp(projection_, matrix, sizeof projection_) == 0) return;
  glLoadMatrixf(matrix);
  std::memcpy(projection_, matrix, sizeof projection_);
  projectionKnown_ = true;
}

bool GLStateCache::SameMatrix(const Modelview& a, const Modelview& b) {
  if (a.base != b.base || a.multiplications != b.multiplications) return false;
  // Only a loaded base has meaningful numbers in load; an identity may carry leftovers there that
  // must not count as a difference.
  if (a.base == Modelview::kLoaded && std::memcmp(a.load, b.load, sizeof a.load) != 0) return false;
  return std::memcmp(a.multiply, b.multiply, sizeof a.multiply[0] * a.multiplications) == 0;
}

void GLStateCache::SendModelview() {
  const Modelview& want = modelviews_[depth_];
  // The context holds it already.
  if (want.base == Modelview::kContext) return;
  // sent_ describes the context's matrix only while modelviewSent_ is true; whatever changes that
  // matrix by another route has to clear the flag.
  if (modelviewSent_ && SameMatrix(want, sent_)) return;
  SelectMatrix(GL_MODELVIEW);
  if (want.base == Modelview::kIdentity) {
    glLoadIdentity();
  } else {
    glLoadMatrixf(want.load);
  }
  for (int k = 0; k < want.multiplications; ++k) glMultMatrixf(want.multiply[k]);
  sent_ = want;
  modelviewSent_ = true;
}

// Normally a push only copies the top entry here. When the top is a matrix that only the context
// knows, no copy of its numbers exists, so the context has to save it with a real glPushMatrix.
void GLStateCache::PushModelview() {
  intendedMode_ = GL_MODELVIEW;
  // The context's stack is as deep as ours at most: a push past it is lost there as well.
  if (depth_ + 1 >= kStackDepth) return;
  const bool inContext = Top().base == Modelview::kContext;
  if (inContext) {
    SelectMatrix(GL_MODELVIEW);
    glPushMatrix();
  }
  modelviews_[depth_ + 1] = Top();
  ++depth_;
  // Set for both cases, because the copied entry may carry the flag of the level below, which
  // belongs to another push.
  Top().pushedInContext = inContext;
}

void GLStateCache::PopModelview() {
  intendedMode_ = GL_MODELVIEW;
  if (depth_ == 0) return;
  if (Top().pushedInContext) {
    SelectMatrix(GL_MODELVIEW);
    glPopMatrix();
    // The context's matrix is the one below again, whatever was sent meanwhile.
    modelviewSent_ = false;
  }
  // Without a push in the context nothing is sent now: the entry below is compared with sent_ at
  // the next send, and costs nothing if it is still the matrix there.
  --depth_;
}

// Replaces the recipe of the top entry but keeps pushedInContext, so that the matching pop still
// reaches the context.
void GLStateCache::LoadModelview(const float* matrix) {
  intendedMode_ = GL_MODELVIEW;
  Modelview& top = Top();
  top.base = matrix ? Modelview::kLoaded : Modelview::kIdentity;
  top.multiplications = 0;
  if (matrix) std::memcpy(top.load, matrix, sizeof top.load);
}

// Records up to two multiplications for later. After a load and two of them, a third sends the
// load and both recorded ones, multiplies in the context and turns the entry into kContext, since
// the recipe can no longer describe the result.
void GLStateCache::MultModelview(const float* matrix) {
  intendedMode_ = GL_MODELVIEW;
  Modelview& top = Top();
  if (top.base == Modelview::kContext || top.multiplications == kMultiplications) {
    // Only the context can go on from here.
    SendModelview();
    SelectMatrix(GL_MODELVIEW);
    glMultMatrixf(matrix);
    top.base = Modelview::kContext;
    modelviewSent_ = false;
    return;
  }
  std::memcpy(top.multiply[top.multiplications++], matrix, sizeof top.multiply[0]);
}

void GLStateCache::SettleModelview() {
  SendModelview();
  MatrixMode(GL_MODELVIEW);
}

// The model-view goes first because sending it may select GL_MODELVIEW; the callers' mode is put
// back after it.
void GLStateCache::SettleCurrentMatrix() {
  SendModelview();
  if (intendedMode_) SelectMatrix(intendedMode_);
}

// A mode other than these two, or 0 before any was chosen, makes the cache doubt both matrices,
// since either may have been changed.
void GLStateCache::MatrixSetOutside() {
  if (intendedMode_ != GL_MODELVIEW) projectionKnown_ = false;
  if (intendedMode_ != GL_PROJECTION) {
    Top().base = Modelview::kContext;
    modelviewSent_ = false;
  }
}

// The fresh entry has the base kContext, so no model-view is sent until a caller loads one.
void GLStateCache::RestartModelview() {
  depth_ = 0;
  modelviews_[0] = Modelview();
  modelviewSent_ = false;
}

// Only notes the wish; the GL call waits for Settle, so switching a state off and on again between
// two draws sends nothing.
void GLStateCache::Want(GLenum capability, bool on) {
  int i = CapabilityIndex(capability);
  if (i < 0) {
    Switch(capability, on);
    return;
  }
  want_[i] = on ? 1 : 0;
}

// Without multitexture every request counts for unit 0. A capability without a slot is switched at
// once and leaves its unit selected.
void GLStateCache::WantOnUnit(int unit, GLenum capability, bool on) {
  int i = UnitCapabilityIndex(capability);
  if (!multitexture_) unit = 0;
  if (i < 0 || unit < 0 || unit >= kUnits) {
    SelectUnit(unit);
    Switch(capability, on);
    return;
  }
  wantUnit_[unit][i] = on ? 1 : 0;
}

void GLStateCache::WantBlend(GLenum source, GLenum destination) {
  wantValue_[kBlendSource] = GLint(source);
  wantValue_[kBlendDestination] = GLint(destination);
  valueWanted_[kBlendSource] = valueWanted_[kBlendDestination] = true;
}

void GLStateCache::WantDepthFunc(GLenum function) {
  wantValue_[kDepthFunc] = GLint(function);
  valueWanted_[kDepthFunc] = true;
}

void GLStateCache::WantDepthMask(GLboolean on) {
  // Reduced to two values, so that any nonzero argument compares equal to an earlier GL_TRUE.
  wantValue_[kDepthMask] = on ? GL_TRUE : GL_FALSE;
  valueWanted_[kDepthMask] = true;
}

void GLStateCache::WantPolygonMode(GLenum mode) {
  wantValue_[kPolygonMode] = GLint(mode);
  valueWanted_[kPolygonMode] = true;
}

void GLStateCache::WantFrontFace(GLenum mode) {
  wantValue_[kFrontFace] = GLint(mode);
  valueWanted_[kFrontFace] = true;
}

void GLStateCache::WantCullFace(GLenum face) {
  wantValue_[kCullFaceMode] = GLint(face);
  valueWanted_[kCullFaceMode] = true;
}

void GLStateCache::WantColorControl(GLint control) {
  wantValue_[kColorControl] = control;
  valueWanted_[kColorControl] = true;
}

void GLStateCache::WantPointSize(float size) {
  wantPointSize_ = size;
  pointSizeWanted_ = true;
}

// Without multitexture activeUnit_ stays -1 and no call is made; BindTexture and TexEnv then keep
// their records under unit 0.
void GLStateCache::SelectUnit(int unit) {
  if (!multitexture_ || !glActiveTextureARB) return;
  if (activeUnit_ == unit) return;
  glActiveTextureARB(GLenum(GL_TEXTURE0_ARB + unit));
  activeUnit_ = unit;
}

void GLStateCache::ActiveUnit(int unit) { SelectUnit(unit); }

void GLStateCache::BindTexture(GLuint name) {
  int unit = multitexture_ ? activeUnit_ : 0;
  // With multitexture but no unit selected yet, the cache can't tell which unit is bound, so it
  // sends the call and records nothing.
  if (unit < 0 || unit >= kUnits) {
    glBindTexture(GL_TEXTURE_2D, name);
    return;
  }
  if (boundKnown_[unit] && bound_[unit] == GLint(name)) return;
  glBindTexture(GL_TEXTURE_2D, name);
  bound_[unit] = GLint(name);
  boundKnown_[unit] = true;
}

void GLStateCache::TexEnv(GLenum name, GLint value) {
  int unit = multitexture_ ? activeUnit_ : 0;
  int i = EnvIndex(name);
  if (unit < 0 || unit >= kUnits || i < 0) {
    glTexEnvi(GL_TEXTURE_ENV, name, value);
    return;
  }
  // Environment values belong to a unit, so the same value set on unit 0 is still sent for unit 1.
  if (envKnown_[unit][i] && env_[unit][i] == value) return;
  glTexEnvi(GL_TEXTURE_ENV, name, value);
  env_[unit][i] = value;
  envKnown_[unit][i] = true;
}

void GLStateCache::Color(const float* rgba) {
  if (colorKnown_ && std::memcmp(color_, rgba, sizeof color_) == 0) return;
  glColor4f(rgba[0], rgba[1], rgba[2], rgba[3]);
  std::memcpy(color_, rgba, sizeof color_);
  colorKnown_ = true;
}

void GLStateCache::ClientState(GLenum array, bool on) {
  int i = ArrayIndex(array);
  // An unknown array holds -1, which equals neither 0 nor 1, so its first switch is sent.
  if (i >= 0 && client_[i] == (on ? 1 : 0)) return;
  if (on)
    glEnableClientState(array);
  else
    glDisableClientState(array);
  if (i >= 0) client_[i] = on ? 1 : 0;
}
