/*
 * Builds a key record from a three-character text or from the build's configured bytes; length
 * stays 0 unless all three bytes were copied, so length alone tells whether a key exists.
 */
#include "ScoringKey.h"

#include <cstring>

ScoringKey MakeScoringKey(const char* text) {
  ScoringKey key = {};
  if (text && std::strlen(text) == kScoringKeyLength) {
    std::memcpy(key.bytes, text, kScoringKeyLength);
    key.length = BYTE(kScoringKeyLength);
  }
  return key;
}

ScoringKey BuiltScoringKey() {
  ScoringKey key = {};
#if defined(ORVANE_SCORING_KEY_LENGTH) && ORVANE_SCORING_KEY_LENGTH == 3
  const BYTE bytes[kScoringKeyLength] = {ORVANE_SCORING_KEY_BYTES};
  std::memcpy(key.bytes, bytes, kScoringKeyLength);
  key.length = BYTE(kScoringKeyLength);
#endif
  return key;
}
