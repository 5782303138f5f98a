/*
 * Gives a concrete video its shared state and defaults: the loaders here only fail, and Free
 * returns sound and texture through the world's engines. The destructor frees just the name, so
 * Free has to run before it.
 */
#include "C3DVideo.h"

#include "C3DEngine.h"
#include "C3DVideoSound.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "WorldAccess.h"

C3DVideo::C3DVideo(WorldData* worldData) : m_pWorldData(worldData) {}

C3DVideo::~C3DVideo() {
  ENGINE_FREE(m_name);
  m_name = nullptr;
}

HRESULT C3DVideo::Init() { return RESULT_OK; }

HRESULT C3DVideo::Free() {
  m_bitsPerPixel = 0;
  m_width = m_height = 0;
  // The pointer is cleared even when the world has no audio engine, so a second Free skips this.
  if (m_pAudioObject) {
    C3DVideoSoundEngine* audio = WorldVideoSoundEngine(m_pWorldData);
    if (audio) audio->DeleteVideoSound(m_pAudioObject);
    m_pAudioObject = nullptr;
  }
  if (m_pTexture) {
    C3DEngine* engine = WorldEngine(m_pWorldData);
    if (engine) engine->DeleteTexture(m_pTexture, 1);
    m_pTexture = nullptr;
  }
  return RESULT_OK;
}

void C3DVideo::Update() {}
void C3DVideo::Spare1() {}
HRESULT C3DVideo::LoadFromAddress(const void*, DWORD, const WCHAR*) { return RESULT_FAIL; }
HRESULT C3DVideo::LoadFromPacker(PackHandle*) { return RESULT_FAIL; }
HRESULT C3DVideo::LoadFromFile(const WCHAR*) { return RESULT_FAIL; }
// Free zeroes all three, so this turns false after it.
BOOL C3DVideo::HasVideo() { return m_bitsPerPixel != 0 || m_width != 0 || m_height != 0; }
BOOL C3DVideo::IsStopped() { return m_playing == 0; }
void C3DVideo::Stop() {
  m_playing = 0;
  // The sound plays its ring round and round until it is told to stop.
  if (m_pAudioObject) m_pAudioObject->Stop();
}
