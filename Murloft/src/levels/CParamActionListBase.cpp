/*
 * Holds the ids of a scripted list as 32-bit values in memory and packs them to the kind's width
 * in the stream. Subclasses supply the width and Apply; saving, loading and masking here follow
 * from that width.
 */
#include "CParamActionListBase.h"

#include "C3DObjectModifier.h"
#include "CGameWorld.h"
#include "CStream.h"
#include "GameWorldAccess.h"
#include "OrvaneResult.h"

namespace {

// Width 2 gives 0xFFFF. Width 4 is answered apart, because shifting a 32-bit value by 32 is
// undefined.
DWORD WidthMask(UINT width) { return width >= 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1u; }

}  // namespace

CParamActionListBase::CParamActionListBase(WorldData* worldData) : m_pWorldData(worldData) {}

CParamActionListBase::~CParamActionListBase() = default;

void CParamActionListBase::Clear() { m_elements.clear(); }

HRESULT CParamActionListBase::Save(CStream* stream) {
  const UINT width = GetElementWidth();
  if (!stream) return RESULT_FAIL;
  const BYTE count = GetCount();
  if (!stream->Write(&count, 1, 1)) return RESULT_FAIL;
  for (DWORD element : m_elements) {
    BYTE bytes[4];
    // Lowest byte first: 0x8102 at width 2 is written as 02 81.
    for (UINT b = 0; b < width; ++b) bytes[b] = BYTE(element >> (8 * b));
    if (!stream->Write(bytes, 1, width)) return RESULT_FAIL;
  }
  return RESULT_OK;
}

HRESULT CParamActionListBase::Load(CStream* stream) {
  const UINT width = GetElementWidth();
  BYTE count;
  if (!stream || !stream->Read(&count, 1, 1)) return RESULT_FAIL;
  if (!BytesFit(count, width, StreamBytesLeft(stream))) return RESULT_FAIL;
  BYTE bytes[kMaxActionElements * 4];
  // Byte by byte: the list is little-endian whatever the stream's swap setting.
  if (count > 0 && !stream->Read(bytes, 1, size_t(count) * width)) return RESULT_FAIL;
  // Decoded into a separate vector, so the old elements are replaced in a single swap.
  std::vector<DWORD> elements(count);
  for (UINT i = 0; i < count; ++i) {
    DWORD value = 0;
    for (UINT b = 0; b < width; ++b) value |= DWORD(bytes[i * width + b]) << (8 * b);
    elements[i] = value;
  }
  m_elements.swap(elements);
  return RESULT_OK;
}

void CParamActionListBase::SetElements(const std::vector<DWORD>& elements) {
  const DWORD mask = WidthMask(GetElementWidth());
  m_elements.clear();
  // Elements past the limit are dropped, since the count must fit its byte.
  for (size_t i = 0; i < elements.size() && i < kMaxActionElements; ++i)
    m_elements.push_back(elements[i] & mask);
}

CGameWorld* CParamActionListBase::World() const { return GameWorldOf(m_pWorldData); }

void ApplyActionLists(std::initializer_list<CParamActionListBase*> lists) {
  for (CParamActionListBase* list : lists) {
    // The result is dropped, so one list's failure does not stop those after it.
    if (list) list->Apply(-1);
  }
}
