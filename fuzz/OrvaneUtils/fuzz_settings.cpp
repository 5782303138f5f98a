// Settings texts of any content through every getter, with and without the section cache, plain
// and as a block descrambled with the build's key.
#include <cstddef>
#include <cstdint>

#include "CParametersEmbedded.h"
#include "CParametersStatic.h"
#include "OrvaneBytes.h"

namespace {

// A few names, so that each input is read quickly; the rest of the variety comes from the text.
const char16_t* const kSections[] = {u"WORLD", u"S", u""};
const char16_t* const kKeys[] = {u"WIDTH", u"K", u""};

void ReadEverything(CParameters& p) {
  WCHAR out[300];
  for (const char16_t* section : kSections) {
    for (const char16_t* key : kKeys) {
      p.GetBool(section, key, 1);
      p.GetByte(section, key, 2);
      p.GetShort(section, key, 3);
      p.GetInt(section, key, 4);
      p.GetHex(section, key, 5);
      p.GetFloat(section, key, 6.0f);
      p.GetDouble(section, key, 7.0);
      p.GetString(section, key, u"default", out, 300);
      p.GetPath(section, key, u"default.png", out, 300, u"Data_full_Win32\\");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CParametersStatic plain(data, size);
  ReadEverything(plain);
  plain.SetSectionCache(1);
  ReadEverything(plain);

  CParametersEmbedded embedded(data, size, kBuildScrambleKey);
  embedded.SetSectionCache(1);
  ReadEverything(embedded);
  return 0;
}
