/*
 * Turns a source record and a listener record into left gain, right gain and pitch, and supplies
 * and checks those records. DSoundSpatialize works in steps: it places the source in listener
 * space, then multiplies distance, cone and side attenuation into the gains, and derives the pitch
 * from the velocities. It divides by vector lengths and by the distance factor, so it relies on
 * listener records that passed DSoundCheckListener. Nothing here keeps state or takes a lock.
 */
#include "DSoundSpatial.h"

#include <cmath>

namespace {

constexpr float kSpeedOfSound = 343.3f;
// The far side's attenuation, in hundredths of a decibel, for a source fully to one side.
constexpr float kSidePanAttenuation = 2000.0f;

D3DVECTOR Vec(float x, float y, float z) { return D3DVECTOR{x, y, z}; }
D3DVECTOR Sub(const D3DVECTOR& a, const D3DVECTOR& b) { return Vec(a.x - b.x, a.y - b.y, a.z - b.z); }
D3DVECTOR Scale(const D3DVECTOR& a, float s) { return Vec(a.x * s, a.y * s, a.z * s); }
float Dot(const D3DVECTOR& a, const D3DVECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(const D3DVECTOR& a) { return std::sqrt(Dot(a, a)); }
D3DVECTOR Cross(const D3DVECTOR& a, const D3DVECTOR& b) {
  return Vec(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
bool Finite(const D3DVECTOR& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Amplitude gain, hence 2000 and not 1000: -2000 (20 dB down) gives 0.1 and 0 gives 1.
float DbGain(float hundredths) { return std::pow(10.0f, hundredths / 2000.0f); }

// Cone attenuation in hundredths of a decibel for a listener seen at angle degrees off the
// cone's axis.
float ConeAttenuation(const DS3DBUFFER& s, float angle) {
  // The record holds full cone widths while angle is measured from the axis, so both are halved.
  float inside = float(s.dwInsideConeAngle) * 0.5f;
  float outside = float(s.dwOutsideConeAngle) * 0.5f;
  if (angle <= inside) return 0.0f;
  // Outside not wider than inside makes a hard edge, which also keeps the division below from a
  // zero divisor.
  if (angle >= outside || outside <= inside) return float(s.lConeOutsideVolume);
  // With cones of 60 and 120 degrees and an outside volume of -1000, an angle of 45 lies halfway
  // between 30 and 60 and gives -500.
  return float(s.lConeOutsideVolume) * (angle - inside) / (outside - inside);
}

}  // namespace

DS3DBUFFER DSoundDefault3DBuffer() {
  DS3DBUFFER b = {};
  b.dwSize = sizeof(DS3DBUFFER);
  b.dwInsideConeAngle = DS3D_DEFAULTCONEANGLE;
  b.dwOutsideConeAngle = DS3D_DEFAULTCONEANGLE;
  b.vConeOrientation = Vec(0, 0, 1);
  b.lConeOutsideVolume = DS3D_DEFAULTCONEOUTSIDEVOLUME;
  b.flMinDistance = DS3D_DEFAULTMINDISTANCE;
  b.flMaxDistance = DS3D_DEFAULTMAXDISTANCE;
  b.dwMode = DS3DMODE_NORMAL;
  return b;
}

DS3DLISTENER DSoundDefaultListener() {
  DS3DLISTENER l = {};
  l.dwSize = sizeof(DS3DLISTENER);
  l.vOrientFront = Vec(0, 0, 1);
  l.vOrientTop = Vec(0, 1, 0);
  l.flDistanceFactor = DS3D_DEFAULTDISTANCEFACTOR;
  l.flRolloffFactor = DS3D_DEFAULTROLLOFFFACTOR;
  l.flDopplerFactor = DS3D_DEFAULTDOPPLERFACTOR;
  return l;
}

HRESULT DSoundCheck3DBuffer(const DS3DBUFFER& p) {
  if (p.dwSize != sizeof(DS3DBUFFER)) return DSERR_INVALIDPARAM;
  if (!Finite(p.vPosition) || !Finite(p.vVelocity) || !Finite(p.vConeOrientation)) return DSERR_INVALIDPARAM;
  // Written as !(x > 0) so that NaN, which fails every comparison, is refused too. A maximum below
  // the minimum passes; DSoundSpatialize then applies no distance attenuation.
  if (!(p.flMinDistance > 0.0f) || !(p.flMaxDistance > 0.0f) || !std::isfinite(p.flMinDistance) ||
      !std::isfinite(p.flMaxDistance)) {
    return DSERR_INVALIDPARAM;
  }
  if (p.dwInsideConeAngle > DS3D_MAXCONEANGLE || p.dwOutsideConeAngle > DS3D_MAXCONEANGLE) return DSERR_INVALIDPARAM;
  if (p.lConeOutsideVolume < DSBVOLUME_MIN || p.lConeOutsideVolume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  if (p.dwMode > DS3DMODE_DISABLE) return DSERR_INVALIDPARAM;
  return DS_OK;
}

HRESULT DSoundCheckListener(const DS3DLISTENER& p) {
  if (p.dwSize != sizeof(DS3DLISTENER)) return DSERR_INVALIDPARAM;
  if (!Finite(p.vPosition) || !Finite(p.vVelocity) || !Finite(p.vOrientFront) || !Finite(p.vOrientTop)) {
    return DSERR_INVALIDPARAM;
  }
  // The negated comparisons refuse NaN here and for the two factors below.
  if (!(p.flDistanceFactor >= DS3D_MINDISTANCEFACTOR) || !(p.flDistanceFactor <= DS3D_MAXDISTANCEFACTOR)) {
    return DSERR_INVALIDPARAM;
  }
  if (!(p.flRolloffFactor >= DS3D_MINROLLOFFFACTOR && p.flRolloffFactor <= DS3D_MAXROLLOFFFACTOR)) {
    return DSERR_INVALIDPARAM;
  }
  if (!(p.flDopplerFactor >= DS3D_MINDOPPLERFACTOR && p.flDopplerFactor <= DS3D_MAXDOPPLERFACTOR)) {
    return DSERR_INVALIDPARAM;
  }
  // The two orientation vectors must span a plane: neither zero nor parallel.
  if (Length(Cross(p.vOrientFront, p.vOrientTop)) <= 1e-6f * Length(p.vOrientFront) * Length(p.vOrientTop) ||
      Length(p.vOrientFront) == 0.0f) {
    return DSERR_INVALIDPARAM;
  }
  return DS_OK;
}

DSoundSpatial DSoundSpatialize(const DS3DBUFFER& s, const DS3DLISTENER& l) {
  DSoundSpatial out;
  // A disabled source keeps the defaults: both gains and the pitch stay 1.
  if (s.dwMode == DS3DMODE_DISABLE) return out;

  // The source in listener space: x to the right, y up, z ahead.
  D3DVECTOR local;
  D3DVECTOR toSource;  // listener to source, in the space the velocities are given in
  D3DVECTOR listenerVelocity = Vec(0, 0, 0);
  // A head-relative position is already in listener space, so the listener's position, orientation
  // and velocity play no part.
  if (s.dwMode == DS3DMODE_HEADRELATIVE) {
    local = s.vPosition;
    toSource = s.vPosition;
  } else {
    toSource = Sub(s.vPosition, l.vPosition);
    D3DVECTOR front = Scale(l.vOrientFront, 1.0f / Length(l.vOrientFront));
    // Top need not be perpendicular to front: its part along front is removed, then the rest is
    // brought to length 1. The check against parallel vectors keeps that length from being zero.
    D3DVECTOR up = Sub(l.vOrientTop, Scale(front, Dot(l.vOrientTop, front)));
    up = Scale(up, 1.0f / Length(up));
    // The order gives a left-handed frame: up (0,1,0) and front (0,0,1) make right (1,0,0).
    D3DVECTOR right = Cross(up, front);
    local = Vec(Dot(toSource, right), Dot(toSource, up), Dot(toSource, front));
    listenerVelocity = l.vVelocity;
  }
  const float distance = Length(local);

  float gain = 1.0f;
  // Beyond the maximum distance the gain stops falling. With minimum 1, maximum 10 and rolloff 1,
  // a distance of 4 gives 0.25, and 10 or more gives 0.1.
  float clamped = distance < s.flMaxDistance ? distance : s.flMaxDistance;
  if (clamped > s.flMinDistance && l.flRolloffFactor > 0.0f) {
    gain = std::pow(s.flMinDistance / clamped, l.flRolloffFactor);
  }
  if ((s.dwInsideConeAngle < 360 || s.dwOutsideConeAngle < 360) && distance > 0.0f) {
    float axis = Length(s.vConeOrientation);
    if (axis > 0.0f) {
      // The cone points from the source; the listener lies along -toSource.
      float c = -Dot(s.vConeOrientation, toSource) / (axis * distance);
      // Rounding can push the cosine just past 1, for which acos would answer NaN.
      c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
      float angle = std::acos(c) * 57.29577951f;
      gain *= DbGain(ConeAttenuation(s, angle));
    }
  }

  // Sine of the angle off the listener's vertical middle plane, from -1 (left) to 1 (right). At
  // 0.5 the left gain drops by 10 dB, to about 0.316 of the right, which is unchanged.
  float side = distance > 0.0f ? local.x / distance : 0.0f;
  out.left = gain;
  out.right = gain;
  if (side > 0.0f) out.left *= DbGain(-side * kSidePanAttenuation);
  if (side < 0.0f) out.right *= DbGain(side * kSidePanAttenuation);

  if (l.flDopplerFactor > 0.0f && distance > 0.0f) {
    // Speed of sound in the caller's units per second, to match the velocities.
    const float c = kSpeedOfSound / l.flDistanceFactor;
    D3DVECTOR u = Scale(toSource, 1.0f / Length(toSource));
    // Positive: the listener closes in on the source, or the source moves away from it.
    float towardSource = Dot(listenerVelocity, u) * l.flDopplerFactor;
    float awayFromListener = Dot(s.vVelocity, u) * l.flDopplerFactor;
    // Holding both speeds within 0.9 of the speed of sound keeps the divisor at 0.1c or more, so
    // the pitch stays positive and at most 19.
    float limit = 0.9f * c;
    towardSource = towardSource > limit ? limit : (towardSource < -limit ? -limit : towardSource);
    awayFromListener = awayFromListener > limit ? limit : (awayFromListener < -limit ? -limit : awayFromListener);
    // With both factors 1, a source receding at 34.33 from a still listener gives 343.3 / 377.63,
    // about 0.91.
    out.pitch = (c + towardSource) / (c + awayFromListener);
  }
  return out;
}
