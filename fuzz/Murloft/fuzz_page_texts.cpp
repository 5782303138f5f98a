// The credits and legal pages' text readers on any bytes: a text read must end inside its buffer,
// and every legal entry must stay within a page text's length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "CStreamMemory.h"
#include "PageTextFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    CStreamMemory in(STREAM_READ, static_cast<const void*>(data), size);
    in.Open();
    std::vector<WCHAR> text(kPageTextCapacity + 1, 0x7777);
    ReadPageText(&in, text.data(), kPageTextCapacity, u'|');
    size_t n = 0;
    while (n < kPageTextCapacity && text[n]) ++n;
    if (n >= kPageTextCapacity || text[kPageTextCapacity] != 0x7777) std::abort();
  }
  {
    CStreamMemory in(STREAM_READ, static_cast<const void*>(data), size);
    in.Open();
    std::vector<PageEntry> entries;
    ReadPageEntries(&in, u'@', u'|', &entries);
    for (const PageEntry& e : entries) {
      if (e.text.size() > kPageTextLength) std::abort();
    }
  }
  return 0;
}
