/*
 * Drives the screen's gamma ramp through the screen device context. Load keeps the ramp found on
 * the display, SetBrightness replaces it with a computed one, and Unload writes the kept one back,
 * so Load has to come before the first SetBrightness. Every such step first asks OnRampPlatform.
 */
#include "CBrightnessManager.h"

#include "CManagedWorld.h"
#include "OrvaneResult.h"
#include "WorldData.h"
#include "wgl/Wgl.h"

namespace {

constexpr WORD kBrightnessMax = 255;
// The "WIN32" row of the platform table.
constexpr INT kWindowsPlatform = 0;

}  // namespace

CBrightnessManager::CBrightnessManager(WorldData* worldData) : m_pWorldData(worldData) {}

CBrightnessManager::~CBrightnessManager() = default;

HRESULT CBrightnessManager::Load() {
  SaveDesktopRamp();
  return RESULT_OK;
}

HRESULT CBrightnessManager::Unload() {
  RestoreDesktopRamp();
  return RESULT_OK;
}

bool CBrightnessManager::OnRampPlatform() const {
  const CManagedWorld* world =
      m_pWorldData ? dynamic_cast<const CManagedWorld*>(m_pWorldData->world) : nullptr;
  return world && world->GetPlatformIndex() == kWindowsPlatform;
}

void CBrightnessManager::BuildRamp(WORD brightness, WORD* ramp) {
  const DWORD step = DWORD(brightness) + 128;
  for (int i = 0; i < kGammaRampEntries; ++i) {
    // Brightness 127 gives step 255 and a last entry of 65025; brightness 255 gives step 383,
    // which reaches the cap from entry 172 on (65876).
    DWORD value = DWORD(i) * step;
    if (value > 0xFFFF) value = 0xFFFF;
    ramp[i] = ramp[kGammaRampEntries + i] = ramp[2 * kGammaRampEntries + i] = WORD(value);
  }
}

HRESULT CBrightnessManager::SetBrightness(WORD value) {
  // The value is stored before the platform test, so GetBrightness reports it even where no ramp
  // can be set.
  if (value != kBrightnessKeep) m_brightness = value > kBrightnessMax ? kBrightnessMax : value;
  if (!OnRampPlatform()) return RESULT_FAIL;
  WORD ramp[3 * kGammaRampEntries];
  BuildRamp(m_brightness, ramp);
  const BOOL applied = WriteDisplayRamp(ramp);
  return applied ? HRESULT(applied) : RESULT_FAIL;
}

HRESULT CBrightnessManager::SaveDesktopRamp() {
  if (!OnRampPlatform()) return RESULT_FAIL;
  WORD ramp[3 * kGammaRampEntries];
  // Read into a local buffer first, so a failed read leaves an earlier kept ramp intact.
  if (!ReadDisplayRamp(ramp)) return RESULT_FAIL;
  for (int i = 0; i < 3 * kGammaRampEntries; ++i) m_desktopRamp[i] = ramp[i];
  m_saved = 1;
  return RESULT_OK;
}

HRESULT CBrightnessManager::RestoreDesktopRamp() {
  // Until a ramp is saved the array is all zeros, and writing that would black out the screen.
  if (!OnRampPlatform() || !m_saved) return RESULT_FAIL;
  return WriteDisplayRamp(m_desktopRamp) ? RESULT_OK : RESULT_FAIL;
}

BOOL CBrightnessManager::ReadDisplayRamp(WORD* ramp) {
  HDC screen = GetDC(nullptr);
  const BOOL read = GetDeviceGammaRamp(screen, ramp);
  ReleaseDC(nullptr, screen);
  return read;
}

BOOL CBrightnessManager::WriteDisplayRamp(const WORD* ramp) {
  HDC screen = GetDC(nullptr);
  const BOOL written = SetDeviceGammaRamp(screen, const_cast<WORD*>(ramp));
  ReleaseDC(nullptr, screen);
  return written;
}
