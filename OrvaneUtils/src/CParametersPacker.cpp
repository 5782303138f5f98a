/*
 * Reads one pack entry from the position the lookup left the file at, then descrambles it and
 * lends it to the base reader; the file is left open.
 */
#include "CParametersPacker.h"

#include <cstdio>

#include "OrvaneMemory.h"

CParametersPacker::CParametersPacker(const WCHAR* entryName, PackLookupFunction lookup, PackHandle* pack, DWORD key)
    : CParametersStatic(nullptr, 0) {
  if (!entryName || !lookup || !pack || lookup(entryName, pack) < 0 || !pack->file || pack->entrySize == 0) return;
  FILE* file = pack->file;
  size_t size = pack->entrySize;
  // An entry that claims more than the file holds is not allocated for.
  long start = std::ftell(file);
  if (start < 0 || std::fseek(file, 0, SEEK_END) != 0) return;
  long end = std::ftell(file);
  // Measuring moved the file to its end, so it must return to start before the read. With start
  // 100, end 150 and entrySize 60, 50 < 60 refuses.
  if (end < start || size_t(end - start) < size || std::fseek(file, start, SEEK_SET) != 0) return;

  m_buffer = static_cast<BYTE*>(EngineAlloc(size, "UtilsParameters_Packer", __LINE__));
  if (!m_buffer) return;
  if (std::fread(m_buffer, 1, size, file) != size) return;
  Descramble(m_buffer, size, key);
  SetText(m_buffer, size);
}

CParametersPacker::~CParametersPacker() {
  if (m_buffer) EngineFree(m_buffer, "UtilsParameters_Packer", __LINE__);
}
