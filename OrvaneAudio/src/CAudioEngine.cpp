#include "CAudioEngine.h"

#include "CAudioObject.h"
#include "OrvaneResult.h"

CAudioEngine::CAudioEngine(WorldData* worldData) : m_pWorldData(worldData) {}

CAudioEngine::~CAudioEngine() = default;

HRESULT CAudioEngine::Unload() {
  CAudioObject* object = static_cast<CAudioObject*>(m_listAudioObjects.GetFirst());
  while (object) {
    object->Unload();
    delete object;
    // The entry goes whatever its count: the object it named is gone.
    object = static_cast<CAudioObject*>(m_listAudioObjects.RemoveCurrent(true));
  }
  return RESULT_OK;
}
