/*
 * Loads, plays and marks sounds by index, all through one lookup of the world's sounds manager
 * that gives null without audio. Having no sound to name or no manager is a success when loading,
 * but counts as not started when playing. Playing may first load or mark the entry, then needs a
 * volume above 0 and a sound object.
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
  // A world that is not a CManagedWorld casts to null and is treated as having no audio.
  auto* world = dynamic_cast<CManagedWorld*>(worldData->world);
  return world ? world->GetSoundsManager() : nullptr;
}

// The entry an index plays: itself, or entry 0 past the list.
UINT EntryOf(const CSoundsManager* sounds, WORD index) { return index < sounds->GetCount() ? index : 0; }

}  // namespace

HRESULT LoadGameSound(WorldData* worldData, WORD index, BYTE loop) {
  if (index == kNoSoundIndex) return RESULT_OK;
  CSoundsManager* sounds = AudibleSounds(worldData);
  if (!sounds) return RESULT_OK;
  return sounds->AddSound(index, loop) < 0 ? RESULT_FAIL : RESULT_OK;
}

HRESULT ReadSoundRecord(CStream* stream, WORD* index) {
  BYTE bytes[4];
  if (!stream || !index || !stream->Read(bytes, 1, sizeof bytes)) return RESULT_FAIL;
  *index = LoadU16(bytes);
  return RESULT_OK;
}

bool PlayGameSound(WorldData* worldData, WORD index, SoundForm form) {
  if (index == kNoSoundIndex) return false;
  CSoundsManager* sounds = AudibleSounds(worldData);
  if (!sounds) return false;
  if (form == SoundForm::kLoadFirst) {
    // The volume is tested before the load, so a muted game loads nothing. The negated comparison
    // also refuses a not-a-number volume.
    if (!(sounds->GetVolume() > 0.0f) || sounds->AddSound(index, 0) < 0) return false;
  } else if (form == SoundForm::kMarking) {
    // Marked ahead of the volume test, so the mark is made even when the game is muted.
    sounds->MarkWanted(EntryOf(sounds, index));
  }
  if (!(sounds->GetVolume() > 0.0f)) return false;
  CAudioObject* sound = sounds->GetSound(index);
  if (!sound) return false;
  sound->Play();
  return true;
}

void MarkGameSound(WorldData* worldData, WORD index) {
  if (index == kNoSoundIndex) return;
  CSoundsManager* sounds = AudibleSounds(worldData);
  if (sounds) sounds->MarkWanted(EntryOf(sounds, index));
}

CAudioObject* GameSoundObject(WorldData* worldData, WORD index) {
  if (index == kNoSoundIndex) return nullptr;
  CSoundsManager* sounds = AudibleSounds(worldData);
  return sounds ? sounds->GetSound(index) : nullptr;
}
