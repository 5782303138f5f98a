/*
 * Reads page files made of a ten-byte header, a block of 16-bit units and a table of 16-bit
 * offsets into that block. ReadPageText ignores the offsets and returns the block as one text with
 * line feeds, while ReadPageEntries uses them to cut the block into separate entries. On failure
 * the first leaves an empty text, given a usable buffer, and the second an empty list.
 */
#include "PageTextFile.h"

#include "C3DObjectModifier.h"
#include "CStream.h"
#include "OrvaneResult.h"
#include "StreamFields.h"

namespace {

constexpr BYTE kCharacterSize = 2;
constexpr BYTE kIndexWidth = 2;

struct PageHeader {
  BYTE characterSize = 0;
  DWORD length = 0;
  BYTE indexWidth = 0;
  DWORD count = 0;
};

// The fields are packed without padding, at bytes 0, 1, 5 and 6, so they are picked out of a byte
// buffer instead of being read into the struct.
bool ReadHeader(CStream* stream, PageHeader* header) {
  BYTE bytes[10];
  if (!stream || !stream->Read(bytes, 1, sizeof bytes)) return false;
  header->characterSize = bytes[0];
  header->length = LoadU32(bytes + 1);
  header->indexWidth = bytes[5];
  header->count = LoadU32(bytes + 6);
  return true;
}

// n little-endian units into out; false on a short read.
bool ReadUnits(CStream* stream, DWORD n, WCHAR* out) {
  // Units pass through a fixed buffer in pieces: 1200 of them are read as 512, 512 and 176.
  constexpr DWORD kPiece = 512;
  BYTE bytes[2 * kPiece];
  for (DWORD done = 0; done < n;) {
    const DWORD piece = n - done < kPiece ? n - done : kPiece;
    if (!stream->Read(bytes, 2, piece)) return false;
    for (DWORD i = 0; i < piece; ++i) out[done + i] = WCHAR(LoadU16(bytes + 2 * i));
    done += piece;
  }
  return true;
}

}  // namespace

PageTextResult ReadPageText(CStream* stream, WCHAR* out, size_t capacity, WCHAR breakSymbol) {
  if (!out || !capacity) return PageTextResult::kShortText;
  // Ended at once, so the early returns below leave a valid empty text.
  out[0] = 0;
  PageHeader header;
  if (!ReadHeader(stream, &header)) return PageTextResult::kMissingHeader;
  if (header.characterSize != kCharacterSize) return PageTextResult::kBadCharacterSize;
  // These cases count as read, with the text left empty.
  if (header.indexWidth != kIndexWidth || header.length == 0) return PageTextResult::kRead;
  // The closing zero needs a unit of its own: a capacity of 100 takes a length of at most 99.
  if (header.length > kPageTextLength || header.length >= capacity) return PageTextResult::kTooBig;
  if (!ReadUnits(stream, header.length, out)) {
    out[0] = 0;
    return PageTextResult::kShortText;
  }
  out[header.length] = 0;
  // The last unit is the text's own end; every end before it starts a new line.
  for (DWORD i = 0; i + 1 < header.length; ++i) {
    // With a length of 8 and zeros at 3 and 7, unit 3 becomes a line feed and unit 7 stays the
    // end.
    if (out[i] == 0 || out[i] == breakSymbol) out[i] = kPageLineFeed;
  }
  return PageTextResult::kRead;
}

HRESULT ReadPageEntries(CStream* stream, WCHAR linkSymbol, WCHAR breakSymbol,
                        std::vector<PageEntry>* entries) {
  entries->clear();
  PageHeader header;
  if (!ReadHeader(stream, &header) || header.characterSize != kCharacterSize ||
      header.indexWidth != kIndexWidth)
    return RESULT_FAIL;
  const unsigned long long units = header.length;
  // The sum is made in 64 bits, so two large 32-bit counts cannot wrap; 10 units and 3 offsets
  // need 26 bytes. It comes before the vectors are sized from those counts.
  if (!BytesFit(units + header.count, kIndexWidth, StreamBytesLeft(stream))) return RESULT_FAIL;

  // One more unit than the file's ends its last entry whatever the file holds.
  std::vector<WCHAR> text(size_t(units) + 1, 0);
  if (!ReadUnits(stream, header.length, text.data())) return RESULT_FAIL;
  std::vector<BYTE> offsets(size_t(header.count) * kIndexWidth);
  if (header.count && !stream->Read(offsets.data(), kIndexWidth, header.count)) return RESULT_FAIL;

  std::vector<PageEntry> read;
  read.reserve(header.count);
  for (DWORD i = 0; i < header.count; ++i) {
    const DWORD offset = LoadU16(offsets.data() + size_t(i) * kIndexWidth);
    // An offset outside the text is skipped, so there can be fewer entries than header.count and
    // later ones move up.
    if (offset >= header.length) continue;
    const WCHAR* p = text.data() + offset;
    PageEntry entry;
    // Without the test for a zero linkSymbol, an empty entry would match it and p would step past
    // its end.
    if (*p == linkSymbol && linkSymbol) {
      entry.link = true;
      ++p;
    }
    for (; *p && entry.text.size() < kPageTextLength; ++p)
      entry.text.push_back(*p == breakSymbol ? kPageLineFeed : *p);
    read.push_back(std::move(entry));
  }
  *entries = std::move(read);
  return RESULT_OK;
}
