// The audio module interface: it makes every sound object of the program, takes them back for
// deletion, and unloads and deletes whatever is still listed when it unloads.
#pragma once

#include "C3DVideoSound.h"
#include "CAudioObject.h"
#include "CEngineModule.h"
#include "CRefList.h"
#include "win32/Win32Types.h"

struct WorldData;
// The engine also makes the streamed sounds that videos play through.
class CAudioEngine : public CEngineModule, public C3DVideoSoundEngine {
 public:
  explicit CAudioEngine(WorldData* worldData);
  ~CAudioEngine() override;

  // Unloads and deletes every listed object; 0.
  HRESULT Unload() override;
  // flags: the object's flags word (bit 0 also tags its list entry); loop: its loop word.
  virtual CAudioObject* CreateAudioObject(DWORD flags, DWORD loop) = 0;
  // 0x80000001 for null; 0 when the object is not listed or still referenced (nothing happens);
  // otherwise the result of the object's Unload, the object being deleted.
  virtual HRESULT DeleteAudioObject(CAudioObject* object) = 0;

  C3DVideoSound* CreateVideoSound() override { return CreateAudioObject(AUDIO_OBJECT_TAGGED, 0); }
  HRESULT DeleteVideoSound(C3DVideoSound* sound) override {
    return DeleteAudioObject(static_cast<CAudioObject*>(sound));
  }

  WorldData* GetWorldData() const { return m_pWorldData; }
  // The engine's record of the sounds it made, with their reference counts and tags.
  CRefList* GetAudioObjects() { return &m_listAudioObjects; }

 protected:
  WorldData* m_pWorldData;
  CRefList m_listAudioObjects;
};
