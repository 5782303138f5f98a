#include "D3D8GammaRamp.h"

#include <cmath>

namespace {

void BuildChannel(double sum, WORD* entries) {
  double e = std::log(sum / 255.0) / std::log(0.5);
  for (int i = 0; i < 256; ++i) {
    // pow(1, NaN) is 1: an exponent that is not a number makes the whole channel 0.
    double v = (e == e) ? 65535.0 * std::pow(i / 255.0, e) : e;
    if (!(v == v)) {
      entries[i] = 0;
    } else if (v <= 0.0) {
      entries[i] = 0;
    } else if (v >= 65535.0) {
      entries[i] = 65535;
    } else {
      entries[i] = WORD(v);
    }
  }
}

}  // namespace

void D3D8BuildGammaRamp(double initial, double red, double green, double blue, D3DGAMMARAMP* ramp) {
  BuildChannel(red + initial, ramp->red);
  BuildChannel(green + initial, ramp->green);
  BuildChannel(blue + initial, ramp->blue);
}
