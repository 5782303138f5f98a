/*
 * Loads and plays screen sounds through the world's sounds manager. Both paths look the manager up
 * on each call, so a world without audio is handled in one place.
 */
#include "GameSounds.h"

#include "CAudioObject.h"
#include "CManagedWorld.h"
#include "CSoundsManager.h"
#include "CStream.h"
#include "OrvaneResult.h"
#include "StreamFields.h"
#include "WorldData.h"

namespace {

// The world's sounds manager when the world has audio, else null.
CSoundsManager* AudibleSounds(WorldData* worldData) {
  if (!worldData || !WorldAudioEngine(worldData)) return nullptr;
  auto* world = dynamic_cast<CManagedWorld*>(worldData->world);
  return world ? world->GetSoundsManager() : nullptr;
}

}  // namespace

HRESULT LoadGameSound(WorldData* worldData, WORD index) {
  if (index == kNoSoundIndex) return RESULT_OK;
  CSoundsManager* sounds = AudibleSounds(worldData);
  // Missing audio counts as success, so a screen still loads on a machine without sound.
  if (!sounds) return RESULT_OK;
  return sounds->AddSound(index, 0) < 0 ? RESULT_FAIL : RESULT_OK;
}

HRESULT ReadSoundRecord(CStream* stream, WORD* index) {
  // All four bytes are read to leave the stream at the next record.
  BYTE bytes[4];
  if (!stream || !index || !stream->Read(bytes, 1, sizeof bytes)) return RESULT_FAIL;
  *index = LoadU16(bytes);
  return RESULT_OK;
}

bool PlayGameSound(WorldData* worldData, WORD index) {
  if (index == kNoSoundIndex) return false;
  CSoundsManager* sounds = AudibleSounds(worldData);
  // Written as a negated comparison, so a NaN volume is refused along with 0 and below.
  if (!sounds || !(sounds->GetVolume() > 0.0f)) return false;
  if (sounds->AddSound(index, 0) < 0) return false;
  CAudioObject* sound = sounds->GetSound(index);
  if (!sound) return false;
  sound->Play();
  return true;
}
