// The signature constant of the score requests: a three-character 8-bit text that the scoring
// server knows. The build gives its own (ORVANE_SCORING_KEY); a build without one sends no scores.
#pragma once

#include <cstddef>

#include "win32/Win32Types.h"

constexpr size_t kScoringKeyLength = 3;

struct ScoringKey {
  BYTE bytes[kScoringKeyLength];
  BYTE length;  // 0 (no key) or kScoringKeyLength
};

// The key of a narrow text: the text's three bytes, or no key for any other length.
ScoringKey MakeScoringKey(const char* text);

// The key this build was configured with (no key when it was configured without one).
ScoringKey BuiltScoringKey();
