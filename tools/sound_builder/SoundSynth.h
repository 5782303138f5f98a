// Renders a score into 16-bit samples: each note through its instrument's oscillator, envelope,
// filter and pan, mixed, scaled so that the loudest sample is the score's peak, and (for a loop)
// wrapped round so that the end runs into the start without a step. Every noise is seeded by the
// note's line, so a score always gives the same samples.
#pragma once

#include <cstdint>
#include <vector>

#include "SoundScore.h"

// Interleaved when the score is stereo. A sound that is not a loop starts from silence and fades
// to silence over its last 5 ms.
std::vector<int16_t> RenderScore(const Score& score);

// The mix before scaling (interleaved), for tests of the oscillators.
std::vector<double> MixScore(const Score& score);
