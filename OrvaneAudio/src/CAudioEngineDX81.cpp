/*
 * Opens the DirectSound device and its 3D listener and makes the sound objects that play through
 * them. The constructor publishes one device record in the world data's audio slot and the
 * destructor withdraws it; Load fills that record and Unload empties it. Sounds enter the
 * inherited list when they are created and leave it through DeleteAudioObject or Unload.
 */
#include "CAudioEngineDX81.h"

#include <new>

#include "CAudioObjectDX81.h"
#include "ModuleRegistry.h"
#include "OrvaneResult.h"
#include "WorldData.h"

namespace {

// The output every sound is mixed into, whatever the sounds' own formats.
constexpr WORD kPrimaryChannels = 2;
constexpr DWORD kPrimaryRate = 44100;
constexpr WORD kPrimaryBits = 16;

HRESULT CreatePrimaryBuffer(IDirectSound8* device, DWORD flags, IDirectSoundBuffer** buffer) {
  // Size and format stay zero, as DirectSound requires for a primary buffer; its format is set
  // afterwards through SetFormat.
  DSBUFFERDESC description = {};
  description.dwSize = DSBUFFERDESC_SIZE32;
  description.dwFlags = flags;
  *buffer = nullptr;
  if (device->CreateSoundBuffer(&description, buffer, nullptr) < 0) {
    *buffer = nullptr;
    return RESULT_FAIL;
  }
  return RESULT_OK;
}

}  // namespace

AudioDeviceRecord* GetAudioDeviceRecord(WorldData* worldData) {
  return worldData ? static_cast<AudioDeviceRecord*>(worldData->moduleSlots[MODULE_AUDIO]) : nullptr;
}

WAVEFORMATEX MakePcmFormat(WORD channels, DWORD rate, WORD bits) {
  WAVEFORMATEX format = {};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = channels;
  format.nSamplesPerSec = rate;
  format.wBitsPerSample = bits;
  // For 2 channels of 16 bits this gives 4 bytes per sample frame, and at 44100 Hz 176400 bytes
  // per second below.
  format.nBlockAlign = WORD(channels * bits / 8);
  format.nAvgBytesPerSec = rate * format.nBlockAlign;
  format.cbSize = 0;
  return format;
}

CAudioEngineDX81::CAudioEngineDX81(WorldData* worldData) : CAudioEngine(worldData), m_device() {
  m_device.applyMode = DS3D_IMMEDIATE;
  if (m_pWorldData) m_pWorldData->moduleSlots[MODULE_AUDIO] = &m_device;
}

CAudioEngineDX81::~CAudioEngineDX81() {
  // The slot is cleared only while it still points at this record, so a record published later by
  // another engine stays.
  if (m_pWorldData && m_pWorldData->moduleSlots[MODULE_AUDIO] == &m_device) {
    m_pWorldData->moduleSlots[MODULE_AUDIO] = nullptr;
  }
}

CBaseObject* CAudioEngineDX81::CreateModuleInstance(WorldData* worldData) {
  return new (std::nothrow) CAudioEngineDX81(worldData);
}

HRESULT CAudioEngineDX81::Load(HWND__* window) {
  HRESULT r = CAudioEngine::Load(window);
  if (r < 0) return r;
  // A second Load without an Unload between them stops here; going on would overwrite the open
  // device pointer and leak the device.
  if (m_device.device) return RESULT_FAIL;
  if (DirectSoundCreate8(nullptr, &m_device.device, nullptr) < 0) {
    m_device.device = nullptr;
    return RESULT_FAIL;
  }
  // Setting the primary format needs at least the priority level, so this comes first. A failure
  // from here on leaves the device in the record until Unload releases it.
  if (m_device.device->SetCooperativeLevel(window, DSSCL_PRIORITY) < 0) return RESULT_FAIL;
  if (SetPrimaryFormat() < 0) return RESULT_FAIL;
  if (OpenListener() < 0) return RESULT_FAIL;

  // Sounds are placed by hand: no fall-off with distance and no pitch shift from motion.
  m_device.listenerParameters = {};
  m_device.listenerParameters.dwSize = sizeof(DS3DLISTENER);
  // Reads the current values first, so that writing the whole structure back changes only the two
  // factors.
  m_device.listener->GetAllParameters(&m_device.listenerParameters);
  m_device.listenerParameters.flRolloffFactor = 0.0f;
  m_device.listenerParameters.flDopplerFactor = 0.0f;
  m_device.listener->SetAllParameters(&m_device.listenerParameters, m_device.applyMode);
  return RESULT_OK;
}

HRESULT CAudioEngineDX81::SetPrimaryFormat() {
  IDirectSoundBuffer* primary;
  if (CreatePrimaryBuffer(m_device.device, DSBCAPS_PRIMARYBUFFER, &primary) < 0) return RESULT_FAIL;
  const WAVEFORMATEX format = MakePcmFormat(kPrimaryChannels, kPrimaryRate, kPrimaryBits);
  HRESULT r = primary->SetFormat(&format);
  primary->Release();
  return r < 0 ? RESULT_FAIL : RESULT_OK;
}

HRESULT CAudioEngineDX81::OpenListener() {
  IDirectSoundBuffer* primary;
  if (CreatePrimaryBuffer(m_device.device, DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, &primary) < 0) return RESULT_FAIL;
  void* listener = nullptr;
  HRESULT r = primary->QueryInterface(IID_IDirectSound3DListener, &listener);
  // The queried listener holds its own reference, so the one to the buffer can go.
  primary->Release();
  if (r < 0) return RESULT_FAIL;
  m_device.listener = static_cast<IDirectSound3DListener*>(listener);
  return RESULT_OK;
}

HRESULT CAudioEngineDX81::Unload() {
  // The sounds are unloaded and deleted while the device still exists.
  HRESULT r = CAudioEngine::Unload();
  // The device frees its buffers at its last release: the listener goes first.
  if (m_device.listener) m_device.listener->Release();
  m_device.listener = nullptr;
  if (m_device.device) m_device.device->Release();
  m_device.device = nullptr;
  return r < 0 ? RESULT_FAIL : RESULT_OK;
}

CAudioObject* CAudioEngineDX81::CreateAudioObject(DWORD flags, DWORD loop) {
  CAudioObjectDX81* object = new (std::nothrow) CAudioObjectDX81(m_pWorldData);
  if (!object) return nullptr;
  object->SetFlags(flags);
  object->SetLoopWord(loop);
  // An object is listed only once its Load has succeeded; if either step fails it is deleted here
  // and the caller gets null.
  if (object->Load() < 0 || m_listAudioObjects.InsertTailTagged(object, BYTE(flags & 1)) < 0) {
    object->Unload();
    delete object;
    return nullptr;
  }
  return object;
}

HRESULT CAudioEngineDX81::DeleteAudioObject(CAudioObject* object) {
  if (!object) return RESULT_FAIL;
  // On success the entry is already gone before the delete, so Unload cannot meet the object
  // again.
  if (m_listAudioObjects.Remove(object) < 0) return RESULT_OK;
  HRESULT r = object->Unload();
  delete object;
  return r;
}
