// The Theora decoder's calls, taken from its library when the first video loads: a run that plays
// no video maps neither it nor the drawing libraries that library links.
#pragma once

#include <theora/theora.h>

struct TheoraLibrary {
  decltype(&theora_info_init) info_init;
  decltype(&theora_info_clear) info_clear;
  decltype(&theora_comment_init) comment_init;
  decltype(&theora_comment_clear) comment_clear;
  decltype(&theora_decode_header) decode_header;
  decltype(&theora_decode_init) decode_init;
  decltype(&theora_decode_packetin) decode_packetin;
  decltype(&theora_decode_YUVout) decode_YUVout;
  decltype(&theora_granule_time) granule_time;
  decltype(&theora_clear) clear;
};

// Loads the library once; the calls, or null when it is missing or lacks one of them.
const TheoraLibrary* LoadTheora();
// The calls of the library LoadTheora loaded: only for code that runs after it answered.
const TheoraLibrary& Theora();
