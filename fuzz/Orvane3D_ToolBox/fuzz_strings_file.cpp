// String files and symbol files of any content through the checked reader and the screens' plain
// reader: every string they accept must end inside its text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "CStreamMemory.h"
#include "StringsRaw.h"

namespace {

// Walks every string to its terminator, which must lie inside the text.
void WalkStrings(const std::vector<WCHAR>& text, const std::vector<DWORD>& offsets) {
  for (DWORD offset : offsets) {
    size_t i = offset;
    while (i < text.size() && text[i]) ++i;
    if (i >= text.size()) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    CStreamMemory stream(STREAM_READ, static_cast<const void*>(data), size);
    stream.Open();
    StringFileContent content;
    if (ReadStringFile(&stream, &content) >= 0) WalkStrings(content.text, content.offsets);
  }
  {
    CStreamMemory stream(STREAM_READ, static_cast<const void*>(data), size);
    stream.Open();
    StringsRaw strings(nullptr);
    if (strings.Load(&stream) >= 0) {
      volatile size_t characters = 0;
      for (DWORD i = 0; i <= strings.GetCount(); ++i) {
        for (const WCHAR* s = strings.Get(i); *s; ++s) characters = characters + 1;
      }
    }
  }
  {
    CStreamMemory stream(STREAM_READ, static_cast<const void*>(data), size);
    stream.Open();
    std::vector<WORD> symbols;
    ReadSymbolFile(&stream, &symbols);
  }
  return 0;
}
