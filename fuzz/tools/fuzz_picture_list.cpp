// Reads arbitrary text as a picture list: every line taken has a safe relative name, a size the
// builder can draw and keys it can read back through every typed reader.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ArtSource.h"
#include "SourceText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<PictureLine> lines;
  std::string error;
  if (!ParsePictureList(text, "fuzz.txt", &lines, &error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  for (const PictureLine& line : lines) {
    if (!IsSafeRelativeName(line.file) || line.width < 1 || line.height < 1 || line.width > 4096 ||
        line.height > 4096)
      std::abort();
    ArtParams params(line);
    for (const auto& kv : line.params) {
      params.Number(kv.first, 0);
      params.Integer(kv.first, 0);
      params.Colour(kv.first, Color{});
      params.Text(kv.first, "");
      int w = 0, h = 0;
      params.Size(kv.first, &w, &h);
    }
    if (!params.Unread().empty()) std::abort();
  }
  return 0;
}
