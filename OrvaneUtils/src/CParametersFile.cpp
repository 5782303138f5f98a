/*
 * Loads a whole file into an owned buffer, descrambles it and lends it to the base reader, which
 * does the lookups.
 */
#include "CParametersFile.h"

#include <cstdio>

#include "OrvaneMemory.h"
#include "win32/Win32.h"

namespace {

// Closes the file whichever way the constructor leaves.
struct FileCloser {
  FILE* file;
  ~FileCloser() {
    if (file) std::fclose(file);
  }
};

}  // namespace

CParametersFile::CParametersFile(const WCHAR* path, DWORD key) : CParametersStatic(nullptr, 0) {
  if (!path) return;
  FileCloser closer{_wfopen(path, u"rb")};
  FILE* file = closer.file;
  if (!file || std::fseek(file, 0, SEEK_END) != 0) return;
  long size = std::ftell(file);
  // Covers both an empty file and the -1 of a failed ftell.
  if (size <= 0 || std::fseek(file, 0, SEEK_SET) != 0) return;

  m_buffer = static_cast<BYTE*>(EngineAlloc(size_t(size), "UtilsParameters_File", __LINE__));
  if (!m_buffer) return;
  // A short read leaves before SetText, so the text stays empty; the destructor still frees the
  // buffer.
  if (std::fread(m_buffer, 1, size_t(size), file) != size_t(size)) return;
  Descramble(m_buffer, size_t(size), key);
  SetText(m_buffer, size_t(size));
}

CParametersFile::~CParametersFile() {
  if (m_buffer) EngineFree(m_buffer, "UtilsParameters_File", __LINE__);
}
