// Opens arbitrary bytes as a WAV file on disk, through the RIFF reader's buffered file I/O, and
// asks of it what the memory form's target asks.
#include <cstdint>

#include "CWaveReader.h"
#include "FuzzInputFile.h"
#include "WaveChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzInputFile file("sound.wav");
  if (size > (1u << 20) || !file.Write(data, size)) return 0;
  CWaveReader reader(nullptr);
  if (reader.OpenFile(file.Path()) == 0) CheckOpenedWave(reader, size, size ? data[size - 1] : 0);
  reader.Close();
  return 0;
}
