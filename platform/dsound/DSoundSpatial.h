// The 3D model of the mixer: how far a source is and where it lies relative to the listener
// give its gain, its left/right balance and its Doppler pitch.
#pragma once

#include "DSound.h"

struct DSoundSpatial {
  float left = 1.0f;
  float right = 1.0f;
  float pitch = 1.0f;
};

// Distance: no attenuation within the minimum distance, then (min / distance)^rolloff up to the
// maximum distance, so each doubling costs 6 dB at rolloff 1. Cone: the outside volume beyond the
// outside angle, blended in decibels between the two angles. Balance: the far side loses up to
// 20 dB as the source moves from straight ahead to fully sideways. Doppler: the speed of sound is
// 343.3 m/s over the distance factor (metres per unit), velocities scaled by the Doppler factor.
DSoundSpatial DSoundSpatialize(const DS3DBUFFER& source, const DS3DLISTENER& listener);

// Defaults of the platform's records.
DS3DBUFFER DSoundDefault3DBuffer();
DS3DLISTENER DSoundDefaultListener();

// Checks a record before it is kept; DSERR_INVALIDPARAM for a bad size, mode, distance, factor,
// orientation or a value that is not finite.
HRESULT DSoundCheck3DBuffer(const DS3DBUFFER& parameters);
HRESULT DSoundCheckListener(const DS3DLISTENER& parameters);
