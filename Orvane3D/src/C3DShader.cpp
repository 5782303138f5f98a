/*
 * Keeps a private copy of a shader's name and loads shader source as zero-terminated text. The
 * three creation methods differ only in how they derive the name, and all pass it to KeepName.
 * Both text readers end in ReadText, which owns the buffer until it succeeds.
 */
#include "C3DShader.h"

#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "PackHandle.h"
#include "WorldAccess.h"
#include "WorldData.h"
#include "win32/Win32.h"

C3DShader::C3DShader(WorldData* worldData) : m_pWorldData(worldData) {}

C3DShader::~C3DShader() {
  ENGINE_FREE(m_name);
  m_name = nullptr;
}

HRESULT C3DShader::Init() { return RESULT_OK; }

HRESULT C3DShader::Release() {
  ENGINE_FREE(m_name);
  // The null lets the destructor, or a second Release, run later without freeing the name twice.
  m_name = nullptr;
  return RESULT_OK;
}

void C3DShader::Spare1() {}
void C3DShader::Prepare(C3DTexture*, DWORD) {}
void C3DShader::Enable(C3DTexture*, C3DTexture*, C3DTexture*) {}
void C3DShader::Disable() {}

// A null name succeeds and leaves the current one. The copy is made before the old name is freed,
// so a failed allocation also leaves it.
HRESULT C3DShader::KeepName(const WCHAR* name) {
  if (!name) return RESULT_OK;
  WCHAR* copy = StrDup(name);
  if (!copy) return Report(RESULT_OUT_OF_MEMORY);
  ENGINE_FREE(m_name);
  m_name = copy;
  return RESULT_OK;
}

HRESULT C3DShader::CreateFromAddress(const void*, DWORD, const WCHAR* name) {
  return KeepName(name ? GetFileName(name) : nullptr);
}

HRESULT C3DShader::CreateFromPacker(PackHandle* entry) {
  return KeepName(entry ? entry->entryName : nullptr);
}

HRESULT C3DShader::CreateFromFile(const WCHAR* path) {
  return KeepName(path ? WorldResourceName(m_pWorldData, path) : nullptr);
}

HRESULT C3DShader::Spare2(DWORD_PTR) { return RESULT_FAIL; }

HRESULT C3DShader::Report(HRESULT result) {
  if (m_pWorldData) m_pWorldData->lastResult = result;
  return result;
}

// Reads from the file's current position, so the caller must place it first. A size of 10 gives an
// 11-byte buffer and reports 10; a size of 0 gives an empty string.
HRESULT C3DShader::ReadText(FILE* file, uint64_t size, char** text, DWORD* size32) {
  *text = nullptr;
  *size32 = 0;
  // The text and its terminator must fit the 32-bit sizes the device calls take.
  if (size >= 0xFFFFFFFFu) return RESULT_FAIL;
  char* buffer = static_cast<char*>(ENGINE_ALLOC(size_t(size) + 1));
  if (!buffer) return Report(RESULT_OUT_OF_MEMORY);
  if (size != 0 && std::fread(buffer, 1, size_t(size), file) != size_t(size)) {
    ENGINE_FREE(buffer);
    return RESULT_FAIL;
  }
  buffer[size] = 0;
  *text = buffer;
  *size32 = DWORD(size);
  return RESULT_OK;
}

HRESULT C3DShader::ReadPackerText(PackHandle* entry, char** text, DWORD* size) {
  *text = nullptr;
  *size = 0;
  if (!entry || !entry->file) return RESULT_FAIL;
  return ReadText(entry->file, entry->entrySize, text, size);
}

HRESULT C3DShader::ReadFileText(const WCHAR* path, char** text, DWORD* size) {
  *text = nullptr;
  *size = 0;
  FILE* file = path ? _wfopen(path, u"rb") : nullptr;
  if (!file) return Report(RESULT_OPEN_FAILED);
  // Stays -1 when the seek fails, which skips the read but still reaches fclose.
  long length = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
  HRESULT result = RESULT_FAIL;
  if (length >= 0 && std::fseek(file, 0, SEEK_SET) == 0)
    result = ReadText(file, uint64_t(length), text, size);
  std::fclose(file);
  return result;
}
