# Checks ORVANE_SCORING_KEY and turns it into the byte values that Murloft's ScoringKey.cpp is
# compiled with: ORVANE_SCORING_KEY_LENGTH (0 or 3) and ORVANE_SCORING_KEY_BYTES ("0x.., 0x.., 0x..").
# Any other length stops the configuration, so a build never signs with a cut or padded key.
string(LENGTH "${ORVANE_SCORING_KEY}" ORVANE_SCORING_KEY_LENGTH)
if(NOT ORVANE_SCORING_KEY_LENGTH EQUAL 0 AND NOT ORVANE_SCORING_KEY_LENGTH EQUAL 3)
  message(FATAL_ERROR "ORVANE_SCORING_KEY must be empty or exactly three 8-bit characters "
                      "(it has ${ORVANE_SCORING_KEY_LENGTH} bytes)")
endif()
set(ORVANE_SCORING_KEY_BYTES "")
if(ORVANE_SCORING_KEY_LENGTH EQUAL 3)
  string(HEX "${ORVANE_SCORING_KEY}" key_hex)
  string(SUBSTRING "${key_hex}" 0 2 b0)
  string(SUBSTRING "${key_hex}" 2 2 b1)
  string(SUBSTRING "${key_hex}" 4 2 b2)
  set(ORVANE_SCORING_KEY_BYTES "0x${b0},0x${b1},0x${b2}")
endif()
