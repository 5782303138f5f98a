// Reads arbitrary bytes as the dialog box's data file: the raw header, then the dialog's reader.
// What it accepts holds exactly 108 indices; what it refuses leaves the dialog as it was.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "CMenuDialog.h"
#include "CStreamMemory.h"
#include "RawFileHeader.h"
#include "WorldData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  std::unique_ptr<uint8_t[]> block(new uint8_t[size ? size : 1]);
  if (size) memcpy(block.get(), data, size);
  std::unique_ptr<WorldData> wd(new WorldData());

  CMenuDialog dialog(wd.get());
  CStreamMemory stream(STREAM_READ, static_cast<const void*>(block.get()), size);
  if (stream.Open() != 0) return 0;
  RawFileHeader header;
  if (ReadRawFileHeader(&stream, kRawFileVersion, "Murloft", &header) != RawHeaderCheck::kAccepted) return 0;
  const long start = stream.Tell();
  if (dialog.ReadReleaseData(&stream) == 0) {
    if (!dialog.GetStringIndices()) abort();
    if (stream.Tell() - start != long(4 + 2 + 4 + 4 * kDialogLineCount)) abort();
    if (!(dialog.GetScale() >= 0.0f)) abort();
  } else if (dialog.GetStringIndices() || dialog.GetSoundIndex() != 0xFFFF || dialog.GetScale() != 0.0f) {
    abort();
  }
  return 0;
}
