/*
 * Copies a block into an owned buffer, descrambles it there and lends it to the base reader.
 */
#include "CParametersEmbedded.h"

#include <cstring>

#include "OrvaneMemory.h"

CParametersEmbedded::CParametersEmbedded(const void* block, size_t length, DWORD key) : CParametersStatic(nullptr, 0) {
  if (!block || length == 0) return;
  m_buffer = static_cast<BYTE*>(EngineAlloc(length, "UtilsParameters_Static", __LINE__));
  if (!m_buffer) return;
  std::memcpy(m_buffer, block, length);
  // Descrambling writes in place, so it must work on the copy.
  Descramble(m_buffer, length, key);
  SetText(m_buffer, length);
}

CParametersEmbedded::~CParametersEmbedded() {
  if (m_buffer) EngineFree(m_buffer, "UtilsParameters_Static", __LINE__);
}
