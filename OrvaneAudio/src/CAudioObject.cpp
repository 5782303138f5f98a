/*
 * Keeps a private copy of a sound's name, which is all that the make and load operations do at
 * this level before they report success. The raw update and the reserved load fail here, as there
 * is no buffer to fill. A derived sound object calls these versions for the name and builds the
 * sound itself.
 */
#include "CAudioObject.h"

#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "WorldAccess.h"
#include "WorldData.h"

CAudioObject::CAudioObject(WorldData* worldData) : m_pWorldData(worldData) {}

CAudioObject::~CAudioObject() { FreeName(); }

void CAudioObject::FreeName() {
  if (m_pName) ENGINE_FREE(m_pName);
  m_pName = nullptr;
}

void CAudioObject::KeepName(const WCHAR* name) {
  // The old copy is freed before the text is read, so the object's own current name must not be
  // passed in.
  FreeName();
  if (name) m_pName = StrDup(name);
}

HRESULT CAudioObject::Load() { return RESULT_OK; }

HRESULT CAudioObject::Unload() {
  FreeName();
  return RESULT_OK;
}

HRESULT CAudioObject::MakeAudioFromRaw(DWORD, DWORD, DWORD, const void*, const WCHAR* name) {
  KeepName(GetFileName(name));
  return RESULT_OK;
}

HRESULT CAudioObject::UpdateAudioFromRaw(DWORD, DWORD, DWORD, const void*) { return RESULT_FAIL; }

DWORD CAudioObject::GetBufferSeconds() { return 0; }

HRESULT CAudioObject::MakeAudioFromAddress(const void*, DWORD, const WCHAR* name) {
  KeepName(GetFileName(name));
  return RESULT_OK;
}

HRESULT CAudioObject::LoadAudioFromPacker(PackHandle* pack) {
  KeepName(pack ? pack->entryName : nullptr);
  return RESULT_OK;
}

HRESULT CAudioObject::LoadAudioFromFile(const WCHAR* path, bool relative) {
  const INT prefix = m_pWorldData ? m_pWorldData->namePrefixLength : -1;
  // A relative path with no prefix length set is kept whole.
  KeepName(relative && prefix == -1 ? path : WorldResourceName(m_pWorldData, path));
  return RESULT_OK;
}

HRESULT CAudioObject::LoadAudioReserved(DWORD) { return RESULT_FAIL; }
