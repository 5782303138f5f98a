#include "PackFile.h"

#include <cstdio>

#include "OrvaneBytes.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"

namespace {

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c; }

bool StartsWithNoCase(const char* name, DWORD nameLength, const char* wanted, size_t wantedLength) {
  if (nameLength < wantedLength) return false;
  for (size_t i = 0; i < wantedLength; ++i) {
    if (FoldAscii(name[i]) != FoldAscii(wanted[i])) return false;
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

  FILE* file = pack->file;
  if (std::fseek(file, 0, SEEK_END) != 0) return RESULT_FAIL;
  long long fileSize = std::ftell(file);
  long long position = pack->directoryOffset;
  if (fileSize < 0 || position > fileSize || std::fseek(file, static_cast<long>(position), SEEK_SET) != 0) {
    return RESULT_FAIL;
  }

  BYTE keyBytes[4];
  ScrambleKeyBytes(kBuildScrambleKey, keyBytes);
  bool limited = false;
  long long entriesLeft = 0;
  bool havePrefix = false;
  long long prefixStart = 0;
  DWORD prefixSize = 0;

  while (!limited || entriesLeft > 0) {
    BYTE header[8];
    if (std::fread(header, 1, 8, file) != 8) break;
    DWORD dataSize = ReadLE32(header);
    DWORD nameLength = ReadLE32(header + 4);
    if (nameLength >= kPackNameLimit) break;
    char entryName[kPackNameLimit];
    if (std::fread(entryName, 1, nameLength, file) != nameLength) break;
    position += 8 + nameLength;
    XorBuffer(entryName, nameLength, keyBytes, 4);

    long long count;
    if (ReadCountEntry(entryName, nameLength, &count)) {
      // A count entry has no data: the next header follows its name.
      limited = true;
      entriesLeft = count;
      continue;
    }
    // An entry that claims more data than the file holds means a damaged pack.
    if (dataSize > fileSize - position) break;
    if (StartsWithNoCase(entryName, nameLength, wanted, wantedLength)) {
      if (nameLength == wantedLength) return Found(pack, name, position, dataSize);
      // An earlier entry that only begins with the name (a backup copy "x.png.bak") is kept in
      // case no entry has the whole name.
      if (!havePrefix) {
        havePrefix = true;
        prefixStart = position;
        prefixSize = dataSize;
      }
    }
    if (std::fseek(file, static_cast<long>(dataSize), SEEK_CUR) != 0) break;
    position += dataSize;
    if (limited) --entriesLeft;
  }
  if (havePrefix) return Found(pack, name, prefixStart, prefixSize);
  return RESULT_FAIL;
}
