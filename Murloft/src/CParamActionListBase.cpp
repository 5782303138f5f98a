/*
 * Keeps a list of ids as DWORDs in memory and stores each in a fixed number of bytes, lowest byte
 * first. Load builds a separate array and swaps it in only after the last element is read.
 */
#include "CParamActionListBase.h"

#include <new>

#include "C3DObjectModifier.h"
#include "CStream.h"
#include "OrvaneResult.h"

CParamActionListBase::CParamActionListBase(WorldData* worldData, BYTE elementWidth)
    : m_pWorldData(worldData), m_elementWidth(elementWidth) {}

// A virtual call in a destructor stays in this class, so an override of Clear in a derived list
// does not run here.
CParamActionListBase::~CParamActionListBase() { Clear(); }

HRESULT CParamActionListBase::Apply(INT) { return RESULT_OK; }

void CParamActionListBase::Clear() {
  delete[] m_pElements;
  m_pElements = nullptr;
  m_count = 0;
}

HRESULT CParamActionListBase::Save(CStream* stream) {
  if (!stream || !stream->Write(&m_count, 1, 1)) return RESULT_FAIL;
  for (BYTE i = 0; i < m_count; ++i) {
    BYTE bytes[4];
    // With width 2, 0x1234 is written as 0x34, 0x12; higher bytes are dropped. The buffer limits
    // the width to 4.
    for (BYTE k = 0; k < m_elementWidth; ++k) bytes[k] = BYTE(m_pElements[i] >> (8 * k));
    if (!stream->Write(bytes, 1, m_elementWidth)) return RESULT_FAIL;
  }
  return RESULT_OK;
}

HRESULT CParamActionListBase::Load(CStream* stream) {
  BYTE count;
  if (!stream || !stream->Read(&count, 1, 1)) return RESULT_FAIL;
  // Checked before allocating, so a count too large for the stream costs no memory.
  if (!BytesFit(count, m_elementWidth, StreamBytesLeft(stream))) return RESULT_FAIL;
  DWORD* elements = nullptr;
  if (count > 0) {
    elements = new (std::nothrow) DWORD[count];
    if (!elements) return RESULT_OUT_OF_MEMORY;
  }
  for (BYTE i = 0; i < count; ++i) {
    // Zeroed so that the bytes a narrow element does not read count as 0 when the four are joined.
    BYTE bytes[4] = {0, 0, 0, 0};
    if (!stream->Read(bytes, 1, m_elementWidth)) {
      delete[] elements;
      return RESULT_FAIL;
    }
    elements[i] = DWORD(bytes[0]) | DWORD(bytes[1]) << 8 | DWORD(bytes[2]) << 16 | DWORD(bytes[3]) << 24;
  }
  Clear();
  m_pElements = elements;
  m_count = count;
  return RESULT_OK;
}
