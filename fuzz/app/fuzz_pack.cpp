// A pack made of arbitrary bytes: lookups of a few names (by the index and by the walk, which must
// agree), then a stream and a settings reader over what was found.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CParametersPacker.h"
#include "CStreamPacker.h"
#include "OrvaneBytes.h"
#include "PackFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = std::tmpfile();
  if (!file) return 0;
  if (size > 0) std::fwrite(data, 1, size, file);
  PackHandle pack;
  std::memset(&pack, 0, sizeof pack);
  pack.file = file;
  pack.directoryOffset = size > 0 ? data[0] % 4 == 3 ? 8u : 0u : 0u;

  static const std::u16string kNames[] = {u"a",          u"x.png",  u"readme.txt", u"settings.ini",
                                          u"*=1",        u"X.PNG",  u"textures\\logo.png",
                                          std::u16string(259, u'n'), std::u16string(260, u'n')};
  uint8_t buffer[256];
  for (const std::u16string& name : kNames) {
    // The index must answer as the walk of the whole directory does.
    HRESULT walked = PackFindEntryByWalk(name.c_str(), &pack);
    long walkedAt = walked == 0 ? std::ftell(file) : -1;
    DWORD walkedSize = pack.entrySize;
    HRESULT found = PackFindEntry(name.c_str(), &pack);
    if (found != walked || (found == 0 && (std::ftell(file) != walkedAt || pack.entrySize != walkedSize))) {
      std::abort();
    }
    if (found != 0) continue;
    CStreamPacker stream(STREAM_READ | STREAM_SWAP_READ, &pack);
    if (stream.Open() != 0) continue;
    // Another lookup in between must not change what the stream reads.
    PackFindEntry(u"a", &pack);
    while (!stream.IsEOF()) {
      if (!stream.Read(buffer, 2, 64)) break;
    }
    stream.Seek(-4, 2);
    stream.Read(buffer, 4, 1);
    stream.Rewind();
    stream.Read(buffer, 1, sizeof buffer);
    stream.Close();
  }
  CParametersPacker settings(u"settings.ini", PackFindEntry, &pack, kBuildScrambleKey);
  settings.GetInt(u"S", u"K", 0);
  std::fclose(file);
  return 0;
}
