/*
 * Keeps one looping audio object and decides when its file has to be replaced. Load creates the
 * object and loads the default file through PlayMusic, which asks IsNewMusic first and leaves the
 * current music alone when nothing would change. Loading does not start playback; SetVolume and
 * Fade do that. The stored volume and the fade level are kept apart: Fade multiplies them, while
 * SetVolume applies the volume alone.
 */
#include "CMusicManager.h"

#include "CAudioEngine.h"
#include "CAudioObject.h"
#include "CParameters.h"
#include "CSoundsManager.h"
#include "OrvaneFormat.h"
#include "OrvaneLog.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"

namespace {

constexpr float kKeepVolume = -1.0f;
constexpr const WCHAR* kDefaultMusicName = u"music.wav";

bool IsEmpty(const WCHAR* name) { return !name || !name[0]; }

}  // namespace

CMusicManager::CMusicManager(WorldData* worldData) : m_pWorldData(worldData) {}

CMusicManager::~CMusicManager() = default;

HRESULT CMusicManager::Load() {
  WorldData* wd = m_pWorldData;
  Unload();
  CAudioEngine* engine = WorldAudioEngine(wd);
  if (!engine) return RESULT_FAIL;
  m_pMusic = engine->CreateAudioObject(AUDIO_OBJECT_MUSIC, 0);
  if (!m_pMusic) return RESULT_FAIL;
  m_pMusic->SetLoop(true);

  CParameters* settings = wd->gameSettings;
  if (!settings || settings->GetString(u"MUSIC", u"MUSIC_FILE_NAME", kDefaultMusicName, m_defaultName,
                                       kWorldPathLength) < 0)
    StrCopy(m_defaultName, kWorldPathLength, kDefaultMusicName);

  if (PlayMusic(m_defaultName, 0) < 0) {
    WCHAR path[kWorldPathLength];
    FormatString(path, kWorldPathLength, u"%s%s", wd->dataPath, m_defaultName);
    LogMessage(wd->logPath, 0, u"# CMusicManager::Load failed! (\"%s\")\n", path);
    return RESULT_FAIL;
  }
  return RESULT_OK;
}

HRESULT CMusicManager::Unload() {
  if (!m_pMusic) return RESULT_OK;
  CAudioEngine* engine = WorldAudioEngine(m_pWorldData);
  m_pMusic->Stop();
  if (engine) engine->DeleteAudioObject(m_pMusic);
  m_pMusic = nullptr;
  return RESULT_OK;
}

const WCHAR* CMusicManager::CurrentFilePart() const {
  return m_pMusic && m_pMusic->GetName() ? GetFileName(m_pMusic->GetName()) : nullptr;
}

bool CMusicManager::IsNewMusic(const WCHAR* name, BYTE emptyMeansDefault) {
  const WCHAR* current = CurrentFilePart();
  // With nothing loaded, any name counts as new, so the first load and a retry after a failure go
  // through.
  if (!current) return true;
  if (name) {
    // Without the flag an empty name keeps what is loaded. A null name is compared as the default
    // below.
    if (!emptyMeansDefault && !name[0]) return false;
    return StrCompare(GetFileName(name), current) < 0;
  }
  return StrCompare(GetFileName(m_defaultName), current) < 0;
}

HRESULT CMusicManager::PlayMusic(const WCHAR* name, BYTE emptyMeansDefault) {
  WorldData* wd = m_pWorldData;
  if (!IsNewMusic(name, emptyMeansDefault)) return RESULT_OK;
  if (IsEmpty(name)) {
    name = m_defaultName;
    // An empty name with the flag set passes the first test because it differs from the loaded
    // file part. The second test, now with the default name, avoids reloading a default that is
    // already current.
    if (!IsNewMusic(name, 0)) return RESULT_OK;
  }
  WCHAR path[kWorldPathLength];
  if (!m_pMusic || !MakeDataFilePath(wd, name, path)) return RESULT_FAIL;
  if (m_pMusic->LoadAudioFromFile(path, false) < 0) {
    // Nothing stays loaded, so that the same name is tried again next time.
    m_pMusic->Unload();
    return RESULT_FAIL;
  }
  m_pMusic->SetVolume(m_volume);
  return RESULT_OK;
}

void CMusicManager::SetVolume(float volume, BYTE stop) {
  if (volume != kKeepVolume) m_volume = volume;
  if (!WorldAudioEngine(m_pWorldData) || !m_pMusic) return;
  m_pMusic->SetVolume(m_volume);
  if (m_volume == 0.0f) {
    if (stop && m_pMusic->IsPlaying()) m_pMusic->Stop();
    return;
  }
  if (!m_pMusic->IsPlaying()) m_pMusic->Play();
}

void CMusicManager::Fade(float speed) {
  const float target = m_fadeDirection == kMusicFadeIn ? 1.0f : 0.0f;
  // The exact comparison works because the clamps below store exactly 1 or 0: a level of 0.95 with
  // a step of 0.1 gives 1.05 and is set to 1.
  if (m_fadeLevel == target) return;
  const float step = float(m_pWorldData->frameFactor) * speed;
  if (m_fadeDirection == kMusicFadeIn) {
    m_fadeLevel += step;
    if (m_fadeLevel > 1.0f) m_fadeLevel = 1.0f;
  } else {
    m_fadeLevel -= step;
    if (m_fadeLevel < 0.0f) m_fadeLevel = 0.0f;
  }
  if (!WorldAudioEngine(m_pWorldData) || !m_pMusic) return;
  // Volume 0.5 at fade level 0.5 gives 0.25. Reaching 0 silences the music but does not stop it.
  const float level = m_volume * m_fadeLevel;
  m_pMusic->SetVolume(level);
  if (level != 0.0f && !m_pMusic->IsPlaying()) m_pMusic->Play();
}
