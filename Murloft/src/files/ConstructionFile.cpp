/*
 * Reads and writes two binary files field by field, giving up at the first field that fails. In
 * the construction file the level count stands ahead of firstLevel and its codes come after, while
 * the tooltip count stands directly before its codes, so the two lists take different paths.
 * ReadConstructionFile fills the caller's record as it goes, so a failure leaves the earlier
 * fields changed.
 */
#include "ConstructionFile.h"

#include "C3DObjectModifier.h"
#include "OrvaneResult.h"
#include "SaveFields.h"

namespace {

constexpr unsigned long long kCodeBytes = 4;

// count codes; the count is checked against the bytes left before anything is kept, and a
// stream that cannot tell its size gets them one by one, each read before it is kept.
HRESULT ReadCodes(CStream* stream, DWORD count, std::vector<DWORD>* codes) {
  long long left = StreamBytesLeft(stream);
  // A count of 5 needs 20 bytes, so with 19 left the read fails here, before reserve asks for
  // memory.
  if (left >= 0 && !BytesFit(count, kCodeBytes, left)) return RESULT_FAIL;
  codes->clear();
  if (left >= 0) codes->reserve(count);
  for (DWORD i = 0; i < count; ++i) {
    DWORD code;
    if (!ReadDword(stream, &code)) return RESULT_FAIL;
    codes->push_back(code);
  }
  return RESULT_OK;
}

// withCount is false for the level codes, whose count has already been written before firstLevel.
bool WriteCodes(CStream* stream, const std::vector<DWORD>& codes, bool withCount) {
  if (withCount && !WriteDword(stream, DWORD(codes.size()))) return false;
  for (DWORD code : codes) {
    if (!WriteDword(stream, code)) return false;
  }
  return true;
}

}  // namespace

HRESULT ReadConstructionFile(CStream* stream, ConstructionFile* f) {
  DWORD levelCount, tooltipCount;
  // The chain stops at the first failure, so levelCount and tooltipCount are used only once their
  // own reads have succeeded.
  if (!stream || !ReadDword(stream, &f->buildNumber) || !ReadDword(stream, &levelCount) ||
      !ReadDword(stream, &f->firstLevel) || ReadCodes(stream, levelCount, &f->levelCodes) < 0 ||
      !ReadDword(stream, &tooltipCount) || ReadCodes(stream, tooltipCount, &f->tooltipCodes) < 0) {
    return RESULT_FAIL;
  }
  if (!ReadByte(stream, &f->bytes[0]) || !ReadByte(stream, &f->bytes[1]) ||
      !ReadDword(stream, &f->moreBonusCell[0]) || !ReadDword(stream, &f->moreBonusCell[1]) ||
      !ReadDword(stream, &f->moreGamesCell[0]) || !ReadDword(stream, &f->moreGamesCell[1])) {
    return RESULT_FAIL;
  }
  return RESULT_OK;
}

bool WriteConstructionFile(CStream* stream, const ConstructionFile& f) {
  return WriteDword(stream, f.buildNumber) && WriteDword(stream, DWORD(f.levelCodes.size())) &&
         WriteDword(stream, f.firstLevel) && WriteCodes(stream, f.levelCodes, false) &&
         WriteCodes(stream, f.tooltipCodes, true) && WriteByte(stream, f.bytes[0]) && WriteByte(stream, f.bytes[1]) &&
         WriteDword(stream, f.moreBonusCell[0]) && WriteDword(stream, f.moreBonusCell[1]) &&
         WriteDword(stream, f.moreGamesCell[0]) && WriteDword(stream, f.moreGamesCell[1]);
}

HRESULT ReadTutorialFile(CStream* stream, DWORD table[kTutorialTableSize]) {
  // The values wait here until the last one is in, so a short read leaves the caller's table
  // untouched.
  DWORD values[kTutorialTableSize];
  if (!stream) return RESULT_FAIL;
  for (DWORD& value : values) {
    if (!ReadDword(stream, &value)) return RESULT_FAIL;
  }
  for (int i = 0; i < kTutorialTableSize; ++i) table[i] = values[i];
  return RESULT_OK;
}

bool WriteTutorialFile(CStream* stream, const DWORD table[kTutorialTableSize]) {
  for (int i = 0; i < kTutorialTableSize; ++i) {
    if (!WriteDword(stream, table[i])) return false;
  }
  return true;
}
