#include "PackFile.h"

#include <cstdio>
#include <cstring>

#include "OrvaneBytes.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"

namespace {

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c; }

// The stored (scrambled) name begins with the wanted name, folded wanted[] being in lower case.
bool StartsWithNoCase(const BYTE* stored, DWORD nameLength, const char* folded, size_t wantedLength,
                      const BYTE key[4]) {
  if (nameLength < wantedLength) return false;
  for (size_t i = 0; i < wantedLength; ++i) {
    if (FoldAscii(char(stored[i] ^ key[i & 3])) != folded[i]) return false;
  }
  return true;
}

// A count entry is named "*=" and a decimal number (read as "%d" reads it). Returns false for
// any other name.
bool ReadCountEntry(const char* name, DWORD length, long long* count) {
  if (length < 3 || name[0] != '*' || name[1] != '=') return false;
  DWORD i = 2;
  while (i < length && (name[i] == ' ' || (name[i] >= '\t' && name[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < length && (name[i] == '+' || name[i] == '-')) negative = name[i++] == '-';
  if (i >= length || name[i] < '0' || name[i] > '9') return false;
  long long value = 0;
  for (; i < length && name[i] >= '0' && name[i] <= '9'; ++i) {
    if (value <= 0x7FFFFFFF) value = value * 10 + (name[i] - '0');
  }
  if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
  *count = negative ? -value : value;
  return true;
}

// Reads the directory through a window of its own, so that walking over small entries costs no
// seek or read of the pack file per entry.
class DirectoryReader {
 public:
  explicit DirectoryReader(FILE* file) : file_(file) {}

  // The n bytes (n below the window's size) at position, valid until the next call; null when the
  // file ends before them.
  const BYTE* Peek(long long position, size_t n) {
    const long long end = position + static_cast<long long>(n);
    if (start_ < 0 || position < start_ || end > start_ + static_cast<long long>(length_)) {
      if (std::fseek(file_, static_cast<long>(position), SEEK_SET) != 0) return nullptr;
      start_ = position;
      length_ = std::fread(buffer_, 1, sizeof buffer_, file_);
      if (length_ < n) return nullptr;
    }
    return buffer_ + (position - start_);
  }

 private:
  FILE* file_;
  BYTE buffer_[32768];
  long long start_ = -1;
  size_t length_ = 0;
};

HRESULT Found(PackHandle* pack, const WCHAR* name, long long dataStart, DWORD dataSize) {
  if (std::fseek(pack->file, static_cast<long>(dataStart), SEEK_SET) != 0) return RESULT_FAIL;
  pack->entrySize = dataSize;
  StrCopy(pack->entryName, MAX_PATH, name);
  return RESULT_OK;
}

}  // namespace

HRESULT PackFindEntry(const WCHAR* name, PackHandle* pack) {
  if (!name || !name[0] || !pack || !pack->file) return RESULT_FAIL;
  size_t wantedLength = StrLenW(name);
  if (wantedLength >= kPackNameLimit) return RESULT_FAIL;
  char wanted[kPackNameLimit];
  WideToNarrow(name, wanted, kPackNameLimit);
  for (size_t i = 0; i < wantedLength; ++i) wanted[i] = FoldAscii(wanted[i]);

  FILE* file = pack->file;
  if (std::fseek(file, 0, SEEK_END) != 0) return RESULT_FAIL;
  long long fileSize = std::ftell(file);
  long long position = pack->directoryOffset;
  if (fileSize < 0 || position > fileSize) return RESULT_FAIL;

  BYTE keyBytes[4];
  ScrambleKeyBytes(kBuildScrambleKey, keyBytes);
  bool limited = false;
  long long entriesLeft = 0;
  bool havePrefix = false;
  long long prefixStart = 0;
  DWORD prefixSize = 0;

  DirectoryReader reader(file);
  while (!limited || entriesLeft > 0) {
    const BYTE* header = reader.Peek(position, 8);
    if (!header) break;
    DWORD dataSize = ReadLE32(header);
    DWORD nameLength = ReadLE32(header + 4);
    if (nameLength >= kPackNameLimit) break;
    const BYTE* stored = reader.Peek(position + 8, nameLength);
    if (!stored) break;
    position += 8 + nameLength;

    // Names are descrambled only as far as the comparison needs, and whole for a count entry.
    long long count;
    if (nameLength >= 2 && (stored[0] ^ keyBytes[0]) == '*' && (stored[1] ^ keyBytes[1]) == '=') {
      char entryName[kPackNameLimit];
      std::memcpy(entryName, stored, nameLength);
      XorBuffer(entryName, nameLength, keyBytes, 4);
      if (ReadCountEntry(entryName, nameLength, &count)) {
        // A count entry has no data: the next header follows its name.
        limited = true;
        entriesLeft = count;
        continue;
      }
    }
    // An entry that claims more data than the file holds means a damaged pack.
    if (dataSize > fileSize - position) break;
    if (StartsWithNoCase(stored, nameLength, wanted, wantedLength, keyBytes)) {
      if (nameLength == wantedLength) return Found(pack, name, position, dataSize);
      // An earlier entry that only begins with the name (a backup copy "x.png.bak") is kept in
      // case no entry has the whole name.
      if (!havePrefix) {
        havePrefix = true;
        prefixStart = position;
        prefixSize = dataSize;
      }
    }
    position += dataSize;
    if (limited) --entriesLeft;
  }
  if (havePrefix) return Found(pack, name, prefixStart, prefixSize);
  return RESULT_FAIL;
}
