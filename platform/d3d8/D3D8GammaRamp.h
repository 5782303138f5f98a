// The brightness ramp the engine gives SetGammaRamp.
#pragma once

#include "D3D8Types.h"

// For each channel, entry i = trunc(65535 x (i / 255) ^ e) with e = ln((c + b) / 255) / ln(0.5),
// b the initial value and c the channel's correction, computed in double; every entry is
// clamped to 0..65535 and one that is not a number becomes 0.
void D3D8BuildGammaRamp(double initial, double red, double green, double blue, D3DGAMMARAMP* ramp);
