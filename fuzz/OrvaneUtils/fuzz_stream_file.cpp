// A file stream driven by a script of operations, as the memory stream's target drives it: the
// input's first half is the script, the second half the file's bytes. One stream reads and
// writes the file, another only reads it; a third writes the file's bytes again through the
// temporary file that replaces the target on Close, and the result must be those bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "CStreamFile.h"
#include "FuzzInputFile.h"
#include "StreamScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzInputFile file("stream.bin");
  const size_t scriptSize = size / 2;
  if (!file.Write(data + scriptSize, size - scriptSize)) return 0;
  const DWORD flags = (scriptSize > 0 && (data[0] & 1)) ? (STREAM_READ | STREAM_WRITE | STREAM_SWAP_READ)
                                                        : (STREAM_READ | STREAM_WRITE);
  {
    CStreamFile both(flags, file.Path());
    CStreamFile reading(STREAM_READ, file.Path());
    both.Open();
    reading.Open();
    if (scriptSize > 0) PlayStreamScript(data + 1, scriptSize - 1, both, reading);
  }

  CStreamFile writing(STREAM_WRITE, file.Path());
  if (writing.Open() != 0) return 0;
  if (size > scriptSize && !writing.Write(data + scriptSize, 1, size - scriptSize)) abort();
  if (writing.Close() != 0) abort();
  std::ifstream in(file.HostPath(), std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (written != std::string(reinterpret_cast<const char*>(data + scriptSize), size - scriptSize)) abort();
  return 0;
}
