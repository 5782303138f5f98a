/*
 * Drives a Direct3D 8 device for the base renderer: Load creates the Direct3D object, the device
 * and the view, BeginScene and EndScene enclose the drawing of a frame, and Unload releases what
 * Load made. Device, caps and presentation parameters live in one private record that the
 * constructor also publishes in the world data. A bad device state found at either end of a frame
 * goes to HandleDeviceLost, which can reset the device through ReleaseDisplayMode and
 * SetDisplayMode. The factories register each new resource with the base class, and the delete
 * calls ask the base class before they free one.
 */
#include "C3DEngineDX81.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "C3DObjectIndexDX81.h"
#include "C3DObjectPrivateDX81.h"
#include "C3DShaderDX81.h"
#include "C3DStencilShadowDX81.h"
#include "C3DTextureDX81.h"
#include "C3DViewDX81.h"
#include "DX81RendererState.h"
#include "OrvaneFormat.h"
#include "OrvaneLog.h"
#include "OrvaneResult.h"
#include "WorldAccess.h"
#include "WorldData.h"
#include "d3d8/D3D8State.h"
#include "win32/Win32.h"

namespace {

// Comparison indices 0 to 7 of SetDepthFunc and SetAlphaFunc.
const D3DCMPFUNC kCompareTable[8] = {D3DCMP_NEVER,    D3DCMP_LESS,     D3DCMP_EQUAL,        D3DCMP_LESSEQUAL,
                                     D3DCMP_GREATER, D3DCMP_NOTEQUAL, D3DCMP_GREATEREQUAL, D3DCMP_ALWAYS};

// Depth and stencil share one D24S8 surface, which FillPresentParameters requests; Direct3D
// refuses a stencil clear on a depth format without stencil bits.
constexpr DWORD kClearAll = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
constexpr DWORD kLostWaitMs = 100;
// Together with kLostWaitMs this bounds the wait in SetDisplayMode to 10 times 100 ms, about one
// second.
constexpr int kResetWaits = 10;

const WCHAR kNoDeviceText[] =
    u"# No compatible device found.\nYour video card is not installed correctly.\nOr your video card is too old.\n"
    u"The application must exit now.\n";

}  // namespace

C3DEngineDX81::C3DEngineDX81(WorldData* worldData)
    : C3DEngine(worldData), m_pState(new (std::nothrow) DX81RendererState()) {
  if (m_pWorldData && m_pState) m_pWorldData->moduleSlots[MODULE_3D] = m_pState;
}

C3DEngineDX81::~C3DEngineDX81() {
  delete m_pView;
  m_pView = nullptr;
  // Without the record there is nothing more to release, and ReleaseDevice would dereference null.
  if (!m_pState) return;
  ReleaseDevice();
  if (m_pState->direct3D) m_pState->direct3D->Release();
  m_pState->direct3D = nullptr;
  // The slot is cleared only while it still holds this record, so a record that another renderer
  // has published there stays.
  if (m_pWorldData && m_pWorldData->moduleSlots[MODULE_3D] == m_pState) m_pWorldData->moduleSlots[MODULE_3D] = nullptr;
  delete m_pState;
}

// A constructor cannot report a failed allocation, so an engine without its record is deleted here
// and the caller sees the same null as for a failed engine allocation.
CBaseObject* C3DEngineDX81::CreateModuleInstance(WorldData* worldData) {
  C3DEngineDX81* engine = new (std::nothrow) C3DEngineDX81(worldData);
  if (engine && !engine->HasState()) {
    delete engine;
    return nullptr;
  }
  return engine;
}

// Null without the record, before Load and after Unload alike, so the drawing methods need a
// single test.
IDirect3DDevice8* C3DEngineDX81::Device() const { return m_pState ? m_pState->device : nullptr; }

// Records the result in the world and passes it through, so a failing path can store and return in
// one statement. Paths that return a bare RESULT_FAIL do not touch lastResult here. The world data
// must not be null.
HRESULT C3DEngineDX81::Stored(HRESULT result) {
  m_pWorldData->lastResult = result;
  return result;
}

void C3DEngineDX81::ReleaseDevice() {
  if (m_pState->device) m_pState->device->Release();
  m_pState->device = nullptr;
}

// Rebuilds the whole record from zero, so nothing of an earlier mode survives. It reads the
// window, the desktop format and the world's vertical sync flag, which must be set before the
// call.
void C3DEngineDX81::FillPresentParameters(WORD width, WORD height, BYTE fullscreen, BYTE colorDepth) {
  D3DPRESENT_PARAMETERS& p = m_pState->presentParameters;
  const bool vsync = m_pWorldData->verticalSync != 0;
  std::memset(&p, 0, sizeof(p));
  p.BackBufferWidth = width;
  p.BackBufferHeight = height;
  p.BackBufferCount = 1;
  p.MultiSampleType = D3DMULTISAMPLE_NONE;
  p.hDeviceWindow = m_pState->window;
  p.EnableAutoDepthStencil = TRUE;
  p.AutoDepthStencilFormat = D3DFMT_D24S8;
  p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  p.FullScreen_RefreshRateInHz = 0;
  if (fullscreen) {
    // A depth of 32 picks X8R8G8B8; any other value, 24 included, gives the 16-bit R5G6B5.
    p.BackBufferFormat = colorDepth == 32 ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = FALSE;
    p.FullScreen_PresentationInterval = vsync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
  } else {
    p.BackBufferFormat = m_pState->desktopMode.Format;
    // Direct3D 8 accepts only the default presentation interval in a window, so vertical sync is
    // asked for through the swap effect instead.
    p.SwapEffect = vsync ? D3DSWAPEFFECT_COPY_VSYNC : D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    p.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
  }
}

// Makes one attempt and keeps its outcome only on success. The behaviour is noted beforehand, so
// after a success it names the flags that worked.
bool C3DEngineDX81::TryCreateDevice(DWORD deviceType, DWORD behaviour) {
  const D3DDEVTYPE type = D3DDEVTYPE(deviceType);
  m_pState->behaviour = behaviour;
  IDirect3DDevice8* device = nullptr;
  // CreateDevice may write into the parameters it is given, so each attempt works on a copy and a
  // failed one leaves the stored record unchanged for the next.
  D3DPRESENT_PARAMETERS parameters = m_pState->presentParameters;
  if (m_pState->direct3D->CreateDevice(D3DADAPTER_DEFAULT, type, m_pState->window, behaviour, &parameters, &device) < 0 ||
      !device) {
    return false;
  }
  // A device that cannot be used at once is given back before the next attempt.
  if (device->TestCooperativeLevel() < 0) {
    device->Release();
    return false;
  }
  m_pState->presentParameters = parameters;
  m_pState->device = device;
  return true;
}

// Walks from the preferred behaviour and hardware vertex processing down to mixed and then
// software processing, stopping at the first usable device.
bool C3DEngineDX81::CreateDeviceOn(DWORD deviceType) {
  DWORD tuned = D3DCREATE_HARDWARE_VERTEXPROCESSING;
  if (m_pState->fpuPreserve) tuned |= D3DCREATE_FPU_PRESERVE;
  if (m_pState->pureDevice) tuned |= D3DCREATE_PUREDEVICE;
  const DWORD attempts[4] = {m_pState->preferredBehaviour, tuned, D3DCREATE_MIXED_VERTEXPROCESSING,
                             D3DCREATE_SOFTWARE_VERTEXPROCESSING};
  for (DWORD behaviour : attempts)
    if (TryCreateDevice(deviceType, behaviour)) return true;
  return false;
}

// The steps depend on each other: the desktop mode feeds the presentation parameters, these feed
// the device, and the view and the base class come after the device. An early failure undoes
// nothing itself; Unload or the destructor releases what was made. Unload before loading again,
// because the stored pointers are overwritten without a release.
HRESULT C3DEngineDX81::Load(HWND__* window) {
  WorldData* wd = m_pWorldData;
  if (!m_pState) return Stored(RESULT_OUT_OF_MEMORY);
  m_pState->window = window;
  if (!window) return Stored(RESULT_NO_MAIN_MODULE);

  m_pState->direct3D = Direct3DCreate8(D3D_SDK_VERSION);
  if (!m_pState->direct3D) {
    const ModuleDescriptor* descriptor = wd->selectedModules[MODULE_3D].descriptor;
    const WCHAR* name = descriptor && descriptor->displayName ? descriptor->displayName : u"";
    FormatString(wd->errorText, kWorldPathLength, u"No compatible %s was found", name);
    LogMessage(wd->logPath, 0, u"# C3DEngineDX81::Load failed! %s\n", wd->errorText);
    return Stored(RESULT_NOT_CREATED);
  }

  // Without a desktop mode a windowed back buffer takes the format the device chooses.
  if (m_pState->direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &m_pState->desktopMode) < 0)
    std::memset(&m_pState->desktopMode, 0, sizeof(m_pState->desktopMode));
  // If the mode query failed, the zeroed record makes both sizes 0.
  wd->desktopWidth = WORD(m_pState->desktopMode.Width);
  wd->desktopHeight = WORD(m_pState->desktopMode.Height);

  m_pState->fpuPreserve = 0;
  m_pState->pureDevice = 0;
  m_pState->useReference = 0;
  m_pState->preferredBehaviour = D3DCREATE_HARDWARE_VERTEXPROCESSING;
  FillPresentParameters(wd->realWidth, wd->realHeight, wd->fullscreen, wd->colorDepth);

  // The hardware device gets all four behaviours before the reference rasteriser, which is far
  // slower, gets the same four.
  if (!CreateDeviceOn(D3DDEVTYPE_HAL)) {
    m_pState->useReference = 1;
    if (!CreateDeviceOn(D3DDEVTYPE_REF)) {
      LogMessage(wd->logPath, 0, kNoDeviceText);
      return Stored(RESULT_NOT_CREATED);
    }
  }

  // The caps kept here later decide the fog mode, the stencil shadow answer and the texture
  // limits.
  if (m_pState->device->GetDeviceCaps(&m_pState->caps) < 0) return RESULT_FAIL;

  C3DViewDX81* view = new (std::nothrow) C3DViewDX81(wd);
  if (!view) return Stored(RESULT_OUT_OF_MEMORY);
  m_pView = view;
  if (view->Load() < 0) return RESULT_FAIL;

  wd->maxTextureWidth = wd->workingMaxTextureWidth = m_pState->caps.MaxTextureWidth;
  wd->maxTextureHeight = wd->workingMaxTextureHeight = m_pState->caps.MaxTextureHeight;

  // Runs last, so the base class finds the device, the view and the texture limits in place.
  return C3DEngine::Load(window) < 0 ? RESULT_FAIL : RESULT_OK;
}

// The base class goes first, while the device still exists. The pointers are nulled as they are
// released, so the destructor does not release them twice; the private record itself stays until
// then.
HRESULT C3DEngineDX81::Unload() {
  if (C3DEngine::Unload() < 0) return RESULT_FAIL;
  if (m_pView) {
    m_pView->Unload();
    delete m_pView;
    m_pView = nullptr;
  }
  if (!m_pState) return RESULT_OK;
  if (m_pState->direct3D) m_pState->direct3D->Release();
  m_pState->direct3D = nullptr;
  if (m_pState->device) {
    // Release returns the references that remain. Direct3D 8 resources hold one on their device,
    // so a count above 0 means that something created on it was not released.
    ULONG left = m_pState->device->Release();
    m_pState->device = nullptr;
    if (left != 0)
      LogMessage(m_pWorldData->logPath, 0, u"# C3DEngineDX81 detected memory leaks in DX81! (%u lost)\n", unsigned(left));
  }
  return RESULT_OK;
}

// Switches the existing device to another mode with Reset. Resources in the default memory pool
// must be gone by then, or Reset fails, so ReleaseDisplayMode comes first, as in HandleDeviceLost.
// The base class is told only after the device has accepted the mode.
HRESULT C3DEngineDX81::SetDisplayMode(HWND__* window, WORD width, WORD height, BYTE fullscreen, BYTE colorDepth,
                                      DWORD flag) {
  if (!m_pState) return Stored(RESULT_OUT_OF_MEMORY);
  m_pState->window = window;
  if (!window) return Stored(RESULT_NO_MAIN_MODULE);
  if (!m_pState->device) return Stored(RESULT_NOT_CREATED);
  FillPresentParameters(width, height, fullscreen, colorDepth);
  D3DPRESENT_PARAMETERS parameters = m_pState->presentParameters;
  if (m_pState->device->Reset(&parameters) < 0) {
    for (int i = 0; i < kResetWaits; ++i) {
      // DEVICENOTRESET means the device is ready for a reset, so the wait ends early; after the
      // last wait the reset is tried regardless.
      if (m_pState->device->TestCooperativeLevel() == D3DERR_DEVICENOTRESET) break;
      Sleep(kLostWaitMs);
    }
    // The failed Reset may have altered the copy, so the second try starts from the filled record
    // again.
    parameters = m_pState->presentParameters;
    if (m_pState->device->Reset(&parameters) < 0) return Stored(RESULT_NOT_CREATED);
  }
  m_pState->presentParameters = parameters;
  return C3DEngine::SetDisplayMode(window, width, height, fullscreen, colorDepth, flag) < 0 ? RESULT_FAIL : RESULT_OK;
}

HRESULT C3DEngineDX81::ReleaseDisplayMode(DWORD flag) {
  return C3DEngine::ReleaseDisplayMode(flag) < 0 ? RESULT_FAIL : RESULT_OK;
}

// Called with the failing result of TestCooperativeLevel or Present. Even when it succeeds the
// caller abandons its frame, and the next BeginScene tests the device again.
HRESULT C3DEngineDX81::HandleDeviceLost(HRESULT deviceResult) {
  const WorldData* wd = m_pWorldData;
  if (deviceResult == D3DERR_DEVICELOST) {
    Sleep(kLostWaitMs);
    return RESULT_OK;
  }
  if (deviceResult != D3DERR_DEVICENOTRESET || !m_pState) return RESULT_FAIL;
  ReleaseDisplayMode(1);
  return SetDisplayMode(m_pState->window, wd->virtualWidth, wd->virtualHeight, wd->fullscreen, wd->colorDepth, 1) < 0
             ? RESULT_FAIL
             : RESULT_OK;
}

// Copies one world light to the device and writes the computed direction back into the world data.
// A light that is off is only disabled; its device settings are not refreshed.
HRESULT C3DEngineDX81::LightInit(INT index) {
  IDirect3DDevice8* device = Device();
  if (index < 0 || index > 1 || !device) return RESULT_FAIL;
  WorldLight& world = m_pWorldData->lights[index];
  if (world.enabledInUse) {
    D3DLIGHT8& light = m_pState->lights[index];
    std::memset(&light, 0, sizeof(light));
    light.Type = world.type ? D3DLIGHT_POINT : D3DLIGHT_DIRECTIONAL;
    light.Diffuse = D3DCOLORVALUE{world.diffuse, world.diffuse, world.diffuse, 0.0f};
    light.Specular = D3DCOLORVALUE{world.specular, world.specular, world.specular, 0.0f};
    light.Ambient = D3DCOLORVALUE{world.ambient, world.ambient, world.ambient, 0.0f};
    light.Position = D3DVECTOR{world.position[0], world.position[1], world.position[2]};
    Vector3 direction = {0.0f, 0.0f, 0.0f};
    if (!world.type) {
      // A directional light shines from its position towards the origin: position (0, 10, 0) gives
      // (0, -10, 0), normalised to (0, -1, 0). A point light keeps a zero direction.
      const Vector3 towards = {-world.position[0], -world.position[1], -world.position[2]};
      WorldMath(m_pWorldData)->Normalize(&direction, &towards);
    }
    world.direction[0] = direction.x;
    world.direction[1] = direction.y;
    world.direction[2] = direction.z;
    light.Direction = D3DVECTOR{direction.x, direction.y, direction.z};
    // The largest range Direct3D 8 allows, since the square of the range must still fit a float.
    light.Range = std::sqrt(FLT_MAX);
    // With the other two factors left at 0, the attenuation is 1 at every distance, so a point
    // light does not fade.
    light.Attenuation0 = 1.0f;
    device->SetLight(DWORD(index), &light);
  }
  device->LightEnable(DWORD(index), world.enabledInUse ? TRUE : FALSE);
  return RESULT_OK;
}

HRESULT C3DEngineDX81::PointSpriteInit() { return RESULT_OK; }

HRESULT C3DEngineDX81::FogingInit() {
  WorldFog& fog = m_pWorldData->fog;
  if (!m_pState) return RESULT_FAIL;
  const DWORD raster = m_pState->caps.RasterCaps;
  // Table fog needs the table capability and at least one of the two depth sources, W or Z.
  m_pState->fogTableUsable =
      (raster & D3DPRASTERCAPS_FOGTABLE) && (raster & (D3DPRASTERCAPS_WFOG | D3DPRASTERCAPS_ZFOG)) ? 1 : 0;
  m_pState->fogVertexCap = (raster & D3DPRASTERCAPS_FOGVERTEX) ? 1 : 0;
  m_pState->fogWCap = (raster & D3DPRASTERCAPS_WFOG) ? 1 : 0;
  m_pState->fogZCap = (raster & D3DPRASTERCAPS_ZFOG) ? 1 : 0;
  IDirect3DDevice8* device = m_pState->device;
  if (fog.enabledInUse && m_pState->fogWCap && device) {
    device->SetRenderState(D3DRS_FOGCOLOR, fog.color);
    // Render states are DWORDs, so the float values pass through D3D8FloatState.
    device->SetRenderState(D3DRS_FOGSTART, D3D8FloatState(fog.start));
    device->SetRenderState(D3DRS_FOGEND, D3D8FloatState(fog.end));
    device->SetRenderState(D3DRS_FOGDENSITY, D3D8FloatState(fog.density));
    fog.tableFog = m_pState->fogTableUsable;
    if (fog.tableFog) {
      // Vertex fog is switched off so that the table mode alone decides the fog.
      device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
      device->SetRenderState(D3DRS_FOGTABLEMODE, fog.fogMode);
      return RESULT_OK;
    }
  }
  // Every path that did not set up table fog ends here. With both flags cleared, the call in the
  // next BeginScene sends no fog states unless enabledInUse is set again.
  fog.enabledInUse = 0;
  fog.enabledConfigured = 0;
  return RESULT_OK;
}

HRESULT C3DEngineDX81::SetDepthFunc(DWORD comparison) {
  IDirect3DDevice8* device = Device();
  if (comparison >= 8 || !device) return RESULT_FAIL;
  // The table is needed because Direct3D numbers its comparisons from 1: index 3 becomes
  // D3DCMP_LESSEQUAL, whose value is 4.
  device->SetRenderState(D3DRS_ZFUNC, kCompareTable[comparison]);
  return RESULT_OK;
}

HRESULT C3DEngineDX81::SetAlphaFunc(DWORD comparison, DWORD reference) {
  IDirect3DDevice8* device = Device();
  if (comparison >= 8 || !device) return RESULT_FAIL;
  device->SetRenderState(D3DRS_ALPHAFUNC, kCompareTable[comparison]);
  // The reference is an 8-bit value, so higher bits are dropped: 0x180 becomes 0x80.
  device->SetRenderState(D3DRS_ALPHAREF, reference & 0xFF);
  return RESULT_OK;
}

HRESULT C3DEngineDX81::SetColorMask(BOOL red, BOOL green, BOOL blue, BOOL alpha) {
  IDirect3DDevice8* device = Device();
  if (!device) return RESULT_FAIL;
  // The four channels form one mask that replaces the previous one, so a channel passed as false
  // is blocked from now on. Red and alpha alone give 1 | 8 = 9.
  DWORD mask = (red ? D3DCOLORWRITEENABLE_RED : 0) | (green ? D3DCOLORWRITEENABLE_GREEN : 0) |
               (blue ? D3DCOLORWRITEENABLE_BLUE : 0) | (alpha ? D3DCOLORWRITEENABLE_ALPHA : 0);
  device->SetRenderState(D3DRS_COLORWRITEENABLE, mask);
  return RESULT_OK;
}

// A failure tells the caller to skip the frame, and EndScene with it, even if the device has just
// been reset.
HRESULT C3DEngineDX81::BeginScene() {
  IDirect3DDevice8* device = Device();
  if (!device) return RESULT_FAIL;
  HRESULT level = device->TestCooperativeLevel();
  if (level < 0) {
    HandleDeviceLost(level);
    return RESULT_FAIL;
  }
  // When worldClearsFrames is set, the clear is left out here and the flag records that for the
  // frame.
  m_pWorldData->sceneLeftUncleared = m_pWorldData->worldClearsFrames;
  if (!m_pWorldData->sceneLeftUncleared) device->Clear(0, nullptr, kClearAll, m_pWorldData->clearColor, 1.0f, 0);
  device->BeginScene();
  // Fog, lights and view are sent again in every frame, so changes in the world data take effect
  // and the states that a device reset discards come back.
  FogingInit();
  LightingInit(-1);
  if (m_pView) m_pView->ApplyView();
  return RESULT_OK;
}

HRESULT C3DEngineDX81::EndScene() {
  IDirect3DDevice8* device = Device();
  if (!device) return RESULT_FAIL;
  device->EndScene();
  // The four nulls present the whole back buffer to the window given at creation. A device lost
  // during the frame shows up in this result.
  HRESULT presented = device->Present(nullptr, nullptr, nullptr, nullptr);
  if (presented < 0) {
    HandleDeviceLost(presented);
    return RESULT_FAIL;
  }
  return RESULT_OK;
}

HRESULT C3DEngineDX81::ClearAll() {
  IDirect3DDevice8* device = Device();
  if (!device) return RESULT_FAIL;
  device->Clear(0, nullptr, kClearAll, m_pWorldData->clearColor, 1.0f, 0);
  return RESULT_OK;
}

// Clears the chosen buffers to the world's clear colour, depth 1 (the far end) and stencil 0.
HRESULT C3DEngineDX81::Clear(BOOL color, BOOL depth, BOOL stencil) {
  IDirect3DDevice8* device = Device();
  if (!device) return RESULT_FAIL;
  DWORD flags = (color ? D3DCLEAR_TARGET : 0) | (depth ? D3DCLEAR_ZBUFFER : 0) | (stencil ? D3DCLEAR_STENCIL : 0);
  device->Clear(0, nullptr, flags, m_pWorldData->clearColor, 1.0f, 0);
  return RESULT_OK;
}

// Lets each factory test a single null: the reason is already stored when the allocation failed.
template <class T>
T* C3DEngineDX81::Allocated(T* resource) {
  if (!resource) Stored(RESULT_OUT_OF_MEMORY);
  return resource;
}

// The vertex kind in the flags picks the class. An unlisted kind stores RESULT_UNKNOWN_KIND, and
// the caller gets null for that, for lack of memory and for a refused registration alike.
C3DObject* C3DEngineDX81::CreateObject(DWORD kindFlags, DWORD renderOptions) {
  C3DObjectPrivateDX81* object = nullptr;
  switch (VertexKindOfFlags(kindFlags)) {
    case kObjectVertexLit: object = Allocated(new (std::nothrow) C3DObjectNormalDX81(m_pWorldData)); break;
    case kObjectVertexTwoTexture:
      object = Allocated(new (std::nothrow) C3DObjectMultiTexturesDX81(m_pWorldData));
      break;
    case kObjectVertexPointSprite:
      object = Allocated(new (std::nothrow) C3DObjectPointSpriteDX81(m_pWorldData));
      break;
    case kObjectVertexScreen: object = Allocated(new (std::nothrow) C3DObjectScreenDX81(m_pWorldData)); break;
    default: Stored(RESULT_UNKNOWN_KIND); return nullptr;
  }
  if (!object || RegisterObject(object, kindFlags, renderOptions) < 0) return nullptr;
  return object;
}

// The base class must accept the deletion first; if it refuses, the object stays alive. Its flags
// are read afterwards, so the base call must not free it.
HRESULT C3DEngineDX81::DeleteObject(C3DObject* object) {
  if (C3DEngine::DeleteObject(object) < 0) return RESULT_FAIL;
  if (VertexKindOfFlags(object->GetKindFlags())) {
    object->Release();
    delete object;
  }
  return RESULT_OK;
}

// A type other than the two index sizes leaves the pointer null and returns null without storing a
// result.
C3DObjectIndex* C3DEngineDX81::CreateObjectIndex(UINT count, INT type) {
  C3DObjectIndexDX81* index = nullptr;
  if (type == kIndex16)
    index = Allocated(new (std::nothrow) C3DObjectIndex16DX81(m_pWorldData));
  else if (type == kIndex32)
    index = Allocated(new (std::nothrow) C3DObjectIndex32DX81(m_pWorldData));
  if (!index || RegisterObjectIndex(index, count, type) < 0) return nullptr;
  return index;
}

HRESULT C3DEngineDX81::DeleteObjectIndex(C3DObjectIndex* index) {
  if (C3DEngine::DeleteObjectIndex(index) < 0) return RESULT_FAIL;
  if (index->GetType() != kIndex16 && index->GetType() != kIndex32) return RESULT_FAIL;
  index->Release();
  delete index;
  return RESULT_OK;
}

C3DTexture* C3DEngineDX81::CreateTexture(DWORD flags, DWORD format) {
  C3DTextureDX81* texture = Allocated(new (std::nothrow) C3DTextureDX81(m_pWorldData));
  if (!texture || RegisterTexture(texture, flags, format) < 0) return nullptr;
  return texture;
}

// Whether the texture may go is the base class's decision, with force passed on to it. After a
// failure the texture still exists and the caller may keep using it.
HRESULT C3DEngineDX81::DeleteTexture(C3DTexture* texture, BYTE force) {
  if (C3DEngine::DeleteTexture(texture, force) < 0) return RESULT_FAIL;
  texture->Release();
  delete texture;
  return RESULT_OK;
}

C3DShader* C3DEngineDX81::CreateShader(DWORD flags, DWORD option) {
  C3DShaderDX81* shader = Allocated(new (std::nothrow) C3DShaderDX81(m_pWorldData));
  if (!shader || RegisterShader(shader, flags, option) < 0) return nullptr;
  return shader;
}

HRESULT C3DEngineDX81::DeleteShader(C3DShader* shader) {
  if (C3DEngine::DeleteShader(shader) < 0) return RESULT_FAIL;
  shader->Release();
  delete shader;
  return RESULT_OK;
}

C3DStencilShadow* C3DEngineDX81::CreateStencilShadow(UINT casterCount, DWORD shadowColor) {
  C3DStencilShadowDX81* shadow = Allocated(new (std::nothrow) C3DStencilShadowDX81(m_pWorldData));
  if (!shadow || RegisterStencilShadow(shadow, casterCount, shadowColor) < 0) return nullptr;
  return shadow;
}

// Works like the other delete calls, except that a shadow gives up its resources through Free.
HRESULT C3DEngineDX81::DeleteStencilShadow(C3DStencilShadow* shadow) {
  if (C3DEngine::DeleteStencilShadow(shadow) < 0) return RESULT_FAIL;
  shadow->Free();
  delete shadow;
  return RESULT_OK;
}

HRESULT C3DEngineDX81::CheckStencilShadowCaps() {
  const DWORD needed = D3DSTENCILCAPS_DECR | D3DSTENCILCAPS_DECRSAT | D3DSTENCILCAPS_INCR | D3DSTENCILCAPS_INVERT |
                       D3DSTENCILCAPS_KEEP | D3DSTENCILCAPS_REPLACE | D3DSTENCILCAPS_ZERO;
  // Every listed operation must be present; a single missing bit fails the check. Before Load the
  // caps are still zero, so the answer is RESULT_FAIL.
  return m_pState && (m_pState->caps.StencilCaps & needed) == needed ? RESULT_OK : RESULT_FAIL;
}
