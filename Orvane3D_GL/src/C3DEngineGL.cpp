/*
 * Runs the OpenGL renderer on a window: it sets up the pixel format, device context and render
 * context, frames each scene, passes world settings to GL, and makes and destroys the renderer's
 * resources. Load goes from display mode to context, GLEW, view and limits, and Unload takes this
 * down again. The handles live in m_state, which the constructor publishes in the world's 3D
 * module slot. m_state also holds the cache of GL state, so code that calls GL directly must
 * settle, forget or step outside that cache. Failures are reported by result codes, many of them
 * also kept in the world's lastResult.
 */
#include "C3DEngineGL.h"

#include <new>
#include <vector>

#include "C3DObjectIndexGL.h"
#include "C3DObjectPrivateGL.h"
#include "C3DShaderGL.h"
#include "C3DStencilShadowGL.h"
#include "C3DTextureGL.h"
#include "C3DViewGL.h"
#include "OrvaneFormat.h"
#include "OrvaneLog.h"
#include "OrvaneResult.h"
#include "WorldAccess.h"
#include "WorldData.h"
#include "wgl/OpenGL.h"
#include "win32/Win32.h"

namespace {

// SetDepthFunc and SetAlphaFunc, by comparison index.
const GLenum kCompareFunctions[8] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL,
                                     GL_ALWAYS};

// Entry of g_RendererDescriptors that names the renderer in the error text when the world has no
// descriptor selected.
constexpr DWORD kRendererDescriptor = 4;

// The windows' one format, stereo or not.
PIXELFORMATDESCRIPTOR RendererPixelFormat() {
  PIXELFORMATDESCRIPTOR p = WglWindowPixelFormat();
  // Replaces the whole flag set of the window format, so a flag that has to stay must be listed
  // here.
  p.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER | PFD_STEREO_DONTCARE;
  return p;
}

// Entry i of an RGB palette: the channel's bits of i stretched to 0..255.
BYTE PaletteChannel(UINT i, BYTE shift, BYTE bits) {
  if (bits == 0 || bits > 8) return 0;
  UINT max = (1u << bits) - 1;
  // With 3 bits at shift 0, entry 5 gives 5 x 255 / 7 = 182, and entry 7 gives the full 255.
  return BYTE(((i >> shift) & max) * 255 / max);
}

// Takes the colour as ARGB and gives GL's order red, green, blue, alpha: 0x80FF0000 becomes 1, 0,
// 0 and about 0.5.
void SetColor4(float out[4], DWORD argb) {
  out[0] = float((argb >> 16) & 0xFF) / 255.0f;
  out[1] = float((argb >> 8) & 0xFF) / 255.0f;
  out[2] = float(argb & 0xFF) / 255.0f;
  out[3] = float((argb >> 24) & 0xFF) / 255.0f;
}

template <class T>
T* Allocated(WorldData* worldData, T* resource) {
  // The nothrow new of the callers answers null when memory runs out; the reason is stored here,
  // so that they need only test the pointer.
  if (!resource) worldData->lastResult = RESULT_OUT_OF_MEMORY;
  return resource;
}

}  // namespace

// Builds, selects and realizes a palette for a format that needs one, and returns null for a
// format that does not or when creation fails. The caller owns the returned palette.
HPALETTE MakeFormatPalette(HDC dc, const PIXELFORMATDESCRIPTOR& format) {
  bool colorIndex = format.iPixelType == PFD_TYPE_COLORINDEX;
  if (!(format.dwFlags & PFD_NEED_PALETTE) && !colorIndex) return nullptr;
  // A palette has at most 256 entries: 4 colour bits give 16, and 8 or more give 256.
  UINT count = format.cColorBits >= 8 ? 256u : (1u << format.cColorBits);
  // LOGPALETTE already contains one entry, hence count - 1 more.
  std::vector<BYTE> block(sizeof(LOGPALETTE) + (count - 1) * sizeof(PALETTEENTRY));
  auto* palette = reinterpret_cast<LOGPALETTE*>(block.data());
  palette->palVersion = 0x300;
  palette->palNumEntries = WORD(count);
  PALETTEENTRY* entries = palette->palPalEntry;
  // The system colours are read first, so that a colour index palette keeps them in the entries
  // after its four fixed ones. An RGB palette overwrites them all.
  GetSystemPaletteEntries(dc, 0, count, entries);
  if (colorIndex) {
    const PALETTEENTRY kFirst[4] = {{0, 0, 0, PC_NOCOLLAPSE},
                                    {255, 0, 0, PC_NOCOLLAPSE},
                                    {0, 255, 0, PC_NOCOLLAPSE},
                                    {0, 0, 255, PC_NOCOLLAPSE}};
    for (UINT i = 0; i < 4 && i < count; ++i) entries[i] = kFirst[i];
  } else {
    for (UINT i = 0; i < count; ++i) {
      entries[i].peRed = PaletteChannel(i, format.cRedShift, format.cRedBits);
      entries[i].peGreen = PaletteChannel(i, format.cGreenShift, format.cGreenBits);
      entries[i].peBlue = PaletteChannel(i, format.cBlueShift, format.cBlueBits);
      entries[i].peFlags = 0;
    }
  }
  HPALETTE made = CreatePalette(palette);
  if (made) {
    SelectPalette(dc, made, FALSE);
    RealizePalette(dc);
  }
  return made;
}

C3DEngineGL::C3DEngineGL(WorldData* worldData) : C3DEngine(worldData) {
  if (m_pWorldData) m_pWorldData->moduleSlots[MODULE_3D] = &m_state;
}

C3DEngineGL::~C3DEngineGL() {
  delete m_pView;
  m_pView = nullptr;
  // The slot is cleared only if it still points at this engine's state, so that another renderer
  // published since then keeps its place.
  if (m_pWorldData && m_pWorldData->moduleSlots[MODULE_3D] == &m_state) m_pWorldData->moduleSlots[MODULE_3D] = nullptr;
}

CBaseObject* C3DEngineGL::CreateModuleInstance(WorldData* worldData) {
  return new (std::nothrow) C3DEngineGL(worldData);
}

// Records the result in the world and hands it back, so that a failure can be stored and returned
// in one statement.
HRESULT C3DEngineGL::Stored(HRESULT result) {
  m_pWorldData->lastResult = result;
  return result;
}

HRESULT C3DEngineGL::NoCompatibleContext() {
  const ModuleDescriptor* descriptor = m_pWorldData->selectedModules[MODULE_3D].descriptor;
  if (!descriptor) descriptor = &g_RendererDescriptors[kRendererDescriptor];
  FormatString(m_pWorldData->errorText, kWorldPathLength, u"No compatible %s was found", descriptor->displayName);
  return Stored(RESULT_NOT_CREATED);
}

// Each step needs the one before it: the render context needs a device context with its pixel
// format set, GLEW needs a current context, and the view and the limits are handled once the GL
// entry points are loaded. A failed step returns at once and leaves what was already made for
// Unload to take down.
HRESULT C3DEngineGL::Load(HWND__* window) {
  WorldData* wd = m_pWorldData;
  if (SetDisplayMode(window, wd->virtualWidth, wd->virtualHeight, wd->fullscreen, wd->colorDepth, 0) < 0)
    return RESULT_FAIL;

  m_state.renderContext = wglCreateContext(m_state.deviceContext);
  if (!m_state.renderContext || !wglMakeCurrent(m_state.deviceContext, m_state.renderContext))
    return NoCompatibleContext();
  GLenum glew = glewInit();
  // Without a GLX display (contexts on EGL) GLEW reports it after the GL entry points are loaded.
  if (glew != GLEW_OK && glew != GLEW_ERROR_NO_GLX_DISPLAY) return NoCompatibleContext();
  m_state.extensionsLoaded = 1;

  auto* view = new (std::nothrow) C3DViewGL(wd);
  if (!view) return Stored(RESULT_OUT_OF_MEMORY);
  m_pView = view;
  if (m_pView->Load() < 0) return RESULT_FAIL;

  ReadImplementation();
  if (C3DEngine::Load(window) < 0) return RESULT_FAIL;
  return RESULT_OK;
}

void C3DEngineGL::ReadImplementation() {
  WorldData* wd = m_pWorldData;
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  LogMessage(wd->logPath, 0, u"# OpenGL implementation (%S)\n", version ? version : "");
  // The version string may be null, which is why the log line above puts an empty text in its
  // place.
  m_state.version14 = IsVersion14OrLater(version);
  m_state.multitexture =
      ExtensionListed(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), "GL_ARB_multitexture") ? 1 : 0;

  glFogi(GL_FOG_MODE, GL_LINEAR);
  glHint(GL_FOG_HINT, GL_NICEST);
  glShadeModel(GL_SMOOTH);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glEnable(GL_POINT_SMOOTH);
  // Texture coordinates run across each point sprite, instead of one coordinate for the whole
  // point.
  glTexEnvf(GL_POINT_SPRITE, GL_COORD_REPLACE, 1.0f);

  // Starts at 0 so that a query that writes nothing leaves a limit of 0, not a random value.
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  wd->maxTextureWidth = wd->maxTextureHeight = DWORD(maxSize);
  wd->workingMaxTextureWidth = wd->workingMaxTextureHeight = DWORD(maxSize);
  // The calls above went to GL directly, so what the cache remembers may no longer hold.
  GLForgetState(wd);
}

// Goes on after a failed step so that the rest is still released, and reports the failure at the
// end. The view is unloaded while the context can still be current; ReleaseDisplayMode then
// detaches the context before it is deleted.
HRESULT C3DEngineGL::Unload() {
  HRESULT result = C3DEngine::Unload();
  if (m_pView) {
    m_pView->Unload();
    delete m_pView;
    m_pView = nullptr;
  }
  if (ReleaseDisplayMode(0) < 0) result = RESULT_FAIL;
  if (m_state.renderContext) {
    BOOL deleted = wglDeleteContext(m_state.renderContext);
    m_state.renderContext = nullptr;
    m_state.extensionsLoaded = 0;
    if (!deleted) result = RESULT_FAIL;
  }
  // The global DeleteObject is named with :: because the class has a DeleteObject of its own,
  // which hides it.
  if (m_state.palette) {
    ::DeleteObject(m_state.palette);
    m_state.palette = nullptr;
  }
  return result < 0 ? RESULT_FAIL : RESULT_OK;
}

// Uses a device context only for the duration of the call; the pixel format stays with the window,
// and SetDisplayMode then takes the context that is kept.
HRESULT C3DEngineGL::SetPixelFormatOf(HWND window) {
  HDC dc = GetDC(window);
  if (!dc) {
    m_pWorldData->lastResult = RESULT_NOT_CREATED;
    return RESULT_FAIL;
  }
  PIXELFORMATDESCRIPTOR format = RendererPixelFormat();
  HRESULT result = RESULT_FAIL;
  int chosen = ChoosePixelFormat(dc, &format);
  // DescribePixelFormat overwrites the request with the format really chosen, so the palette below
  // follows what the window got and not what was asked for.
  if (chosen && SetPixelFormat(dc, chosen, &format) &&
      DescribePixelFormat(dc, chosen, sizeof(PIXELFORMATDESCRIPTOR), &format)) {
    // A window made again gets a palette of its own.
    HPALETTE palette = MakeFormatPalette(dc, format);
    if (palette) {
      if (m_state.palette) ::DeleteObject(m_state.palette);
      m_state.palette = palette;
    }
    // A missing palette is no failure, since most formats need none.
    result = RESULT_OK;
  }
  ReleaseDC(window, dc);
  return result;
}

// Switches the screen if asked, gives the window its pixel format, takes the device context that
// is kept until ReleaseDisplayMode, and tells the base class last, with the fullscreen value that
// really took effect.
HRESULT C3DEngineGL::SetDisplayMode(HWND__* window, WORD width, WORD height, BYTE fullscreen, BYTE colorDepth,
                                    DWORD flag) {
  WorldData* wd = m_pWorldData;
  m_state.window = window;
  if (!window) return Stored(RESULT_NO_MAIN_MODULE);

  if (fullscreen) {
    DEVMODEW mode = {};
    mode.dmSize = sizeof(DEVMODEW);
    mode.dmPelsWidth = width;
    mode.dmPelsHeight = height;
    mode.dmBitsPerPel = colorDepth;
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    if (ChangeDisplaySettingsW(&mode, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) {
      // A refused mode goes on in a window.
      fullscreen = 0;
      // ReleaseDisplayMode reads this flag to decide whether to restore the desktop mode, so it
      // has to tell what really happened.
      wd->fullscreen = 0;
    }
  }

  if (SetPixelFormatOf(window) < 0) return RESULT_FAIL;

  m_state.deviceContext = GetDC(window);
  if (!m_state.deviceContext) return Stored(RESULT_NOT_CREATED);
  // On the first Load there is no render context yet and Load makes it afterwards. On a later
  // change of mode the existing context moves to the new device context.
  if (m_state.renderContext) {
    if (!wglMakeCurrent(m_state.deviceContext, m_state.renderContext)) return Stored(RESULT_NOT_CREATED);
  }
  if (C3DEngine::SetDisplayMode(window, width, height, fullscreen, colorDepth, flag) < 0) return RESULT_FAIL;
  return RESULT_OK;
}

// Detaches the render context without deleting it, so that a later SetDisplayMode can attach it
// again; Unload is what deletes it.
HRESULT C3DEngineGL::ReleaseDisplayMode(DWORD flag) {
  HRESULT result = C3DEngine::ReleaseDisplayMode(flag);
  // A null mode returns the screen to the settings stored in the registry.
  if (m_pWorldData->fullscreen) ChangeDisplaySettingsW(nullptr, 0);
  if (!wglMakeCurrent(nullptr, nullptr)) result = RESULT_FAIL;
  // Released after the context is detached from it, and set to null so that EndScene has nothing
  // to swap.
  if (m_state.deviceContext) {
    ReleaseDC(m_state.window, m_state.deviceContext);
    m_state.deviceContext = nullptr;
  }
  return result < 0 ? RESULT_FAIL : RESULT_OK;
}

// Passes one of the world's two lights to GL and writes the direction it worked out back to the
// world. Its outcome depends on the model-view matrix that is current at the call.
HRESULT C3DEngineGL::LightInit(INT index) {
  if (index < 0 || index > 1) return RESULT_FAIL;
  WorldLight& light = m_pWorldData->lights[index];
  GLenum id = GLenum(GL_LIGHT0 + index);
  GLOutsideCache outside(m_pWorldData);
  if (!light.enabledInUse) {
    glDisable(id);
    return RESULT_OK;
  }
  glEnable(id);
  // Each strength is one number used for red, green and blue, so the lights are white or grey.
  const float ambient[4] = {light.ambient, light.ambient, light.ambient, 1.0f};
  const float diffuse[4] = {light.diffuse, light.diffuse, light.diffuse, 1.0f};
  const float specular[4] = {light.specular, light.specular, light.specular, 1.0f};
  glLightfv(id, GL_AMBIENT, ambient);
  glLightfv(id, GL_DIFFUSE, diffuse);
  glLightfv(id, GL_SPECULAR, specular);
  const float emission[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // GL has one material, not one per light, so the light set up last decides these values.
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 25.0f);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
  // Attenuation of 1, 0 and 0 means that the light does not weaken with distance.
  glLightf(id, GL_CONSTANT_ATTENUATION, 1.0f);
  glLightf(id, GL_LINEAR_ATTENUATION, 0.0f);
  glLightf(id, GL_QUADRATIC_ATTENUATION, 0.0f);

  // The position is taken in the model-view matrix current now (the scene view in BeginScene).
  float position[4];
  // Type 0 is a directional light, which GL marks by a fourth coordinate of 0: a position of (0,
  // 10, 0) becomes the direction (0, 1, 0, 0). Other types keep their position, with a fourth
  // coordinate of 1.
  if (light.type == 0) {
    Vector3 p = {light.position[0], light.position[1], light.position[2]};
    Vector3 direction;
    WorldMath(m_pWorldData)->Normalize(&direction, &p);
    light.direction[0] = direction.x;
    light.direction[1] = direction.y;
    light.direction[2] = direction.z;
    position[0] = direction.x;
    position[1] = direction.y;
    position[2] = direction.z;
    position[3] = 0.0f;
  } else {
    light.direction[0] = light.direction[1] = light.direction[2] = 0.0f;
    position[0] = light.position[0];
    position[1] = light.position[1];
    position[2] = light.position[2];
    position[3] = 1.0f;
  }
  glLightfv(id, GL_POSITION, position);
  return RESULT_OK;
}

HRESULT C3DEngineGL::PointSpriteInit() {
  // Point parameters are optional: without OpenGL 1.4 or the entry points the call still succeeds
  // and GL keeps its own defaults.
  if (!m_state.version14 || !glPointParameterfv || !glPointParameterf) return RESULT_OK;
  glPointParameterfv(GL_POINT_DISTANCE_ATTENUATION, m_pWorldData->pointSpriteAttenuation);
  glPointParameterf(GL_POINT_SIZE_MAX, m_pWorldData->pointSpriteMaxSize);
  glPointParameterf(GL_POINT_SIZE_MIN, m_pWorldData->pointSpriteMinSize);
  return RESULT_OK;
}

HRESULT C3DEngineGL::FogingInit() {
  const WorldFog& fog = m_pWorldData->fog;
  float color[4];
  SetColor4(color, fog.color);
  glFogfv(GL_FOG_COLOR, color);
  glFogf(GL_FOG_START, fog.start);
  glFogf(GL_FOG_END, fog.end);
  // Has no effect in the linear fog mode that ReadImplementation sets, where start and end decide;
  // exponential modes would use it.
  glFogf(GL_FOG_DENSITY, fog.density);
  return RESULT_OK;
}

HRESULT C3DEngineGL::SetDepthFunc(DWORD comparison) {
  // Checked before use because comparison is an index into kCompareFunctions.
  if (comparison > COMPARE_ALWAYS) return RESULT_FAIL;
  GLOutsideCache outside(m_pWorldData);
  glDepthFunc(kCompareFunctions[comparison]);
  return RESULT_OK;
}

HRESULT C3DEngineGL::SetAlphaFunc(DWORD comparison, DWORD reference) {
  if (comparison > COMPARE_ALWAYS) return RESULT_FAIL;
  // Only the low byte of the reference counts: 128 gives about 0.5, and so does 384.
  glAlphaFunc(kCompareFunctions[comparison], float(reference & 0xFF) / 255.0f);
  return RESULT_OK;
}

HRESULT C3DEngineGL::SetColorMask(BOOL red, BOOL green, BOOL blue, BOOL alpha) {
  glColorMask(red ? GL_TRUE : GL_FALSE, green ? GL_TRUE : GL_FALSE, blue ? GL_TRUE : GL_FALSE,
              alpha ? GL_TRUE : GL_FALSE);
  return RESULT_OK;
}

HRESULT C3DEngineGL::BeginScene() {
  // Without a context there is nothing to draw on.
  if (!m_state.renderContext) return RESULT_FAIL;
  // Anything may have set the context between two frames.
  GLForgetState(m_pWorldData);
  // The clear also puts the depth test, function and mask into a known state for the frame.
  ClearAll();
  m_state.cache.RestartModelview();
  // Has to come before LightingInit, because GL transforms a light's position by the model-view
  // matrix at the moment it is set. Setting the lights first would place them by whatever matrix
  // was left over.
  m_state.cache.LoadModelview(m_pWorldData->viewMatrix);
  if (m_pView) m_pView->ApplyView();
  FogingInit();
  LightingInit(-1);
  return RESULT_OK;
}

HRESULT C3DEngineGL::EndScene() {
  // The context ends the frame with what its last object left wanted.
  m_state.cache.Settle();
  if (m_state.deviceContext) SwapBuffers(m_state.deviceContext);
  return RESULT_OK;
}

HRESULT C3DEngineGL::ClearAll() {
  GLOutsideCache outside(m_pWorldData);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // glClear leaves the depth buffer alone while the depth mask is off, so the mask has to be on
  // before the clear.
  glDepthMask(GL_TRUE);
  float color[4];
  SetColor4(color, m_pWorldData->clearColor);
  glClearColor(color[0], color[1], color[2], color[3]);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  return RESULT_OK;
}

HRESULT C3DEngineGL::Clear(BOOL color, BOOL depth, BOOL stencil) {
  GLbitfield mask = 0;
  if (color) mask |= GL_COLOR_BUFFER_BIT;
  if (depth) mask |= GL_DEPTH_BUFFER_BIT;
  if (stencil) mask |= GL_STENCIL_BUFFER_BIT;
  // The depth mask the clear obeys may still be wanted.
  GLCache(m_pWorldData).Settle();
  // With no buffer asked for, the cache is still settled but no clear is issued.
  if (mask) glClear(mask);
  return RESULT_OK;
}

// Picks the mesh class from the vertex kind in the flags, then lets the base class register it.
// Null means an unknown kind, no memory or a refused registration; the first two store their
// reason here.
C3DObject* C3DEngineGL::CreateObject(DWORD kindFlags, DWORD renderOptions) {
  C3DObject* object = nullptr;
  switch (VertexKindOfFlags(kindFlags)) {
    case kObjectVertexLit:
      object = Allocated(m_pWorldData, new (std::nothrow) C3DObjectNormalGL(m_pWorldData));
      break;
    case kObjectVertexTwoTexture:
      object = Allocated(m_pWorldData, new (std::nothrow) C3DObjectMultiTexturesGL(m_pWorldData));
      break;
    case kObjectVertexPointSprite:
      object = Allocated(m_pWorldData, new (std::nothrow) C3DObjectPointSpriteGL(m_pWorldData));
      break;
    case kObjectVertexScreen:
      object = Allocated(m_pWorldData, new (std::nothrow) C3DObjectScreenGL(m_pWorldData));
      break;
    default:
      m_pWorldData->lastResult = RESULT_UNKNOWN_KIND;
      return nullptr;
  }
  if (!object) return nullptr;
  return RegisterObject(object, kindFlags, renderOptions) < 0 ? nullptr : object;
}

HRESULT C3DEngineGL::DeleteObject(C3DObject* object) {
  // The base class decides first: when it refuses, the object is neither released nor deleted, and
  // the caller's pointer stays valid.
  if (C3DEngine::DeleteObject(object) < 0) return RESULT_FAIL;
  // Called before delete, while the virtual call still reaches the derived class.
  object->Release();
  delete object;
  return RESULT_OK;
}

// Makes a 16-bit or 32-bit index list by type; another type leaves the pointer null and so returns
// null.
C3DObjectIndex* C3DEngineGL::CreateObjectIndex(UINT count, INT type) {
  C3DObjectIndex* index = nullptr;
  if (type == kIndex16)
    index = Allocated(m_pWorldData, new (std::nothrow) C3DObjectIndex16GL(m_pWorldData));
  else if (type == kIndex32)
    index = Allocated(m_pWorldData, new (std::nothrow) C3DObjectIndex32GL(m_pWorldData));
  if (!index) return nullptr;
  return RegisterObjectIndex(index, count, type) < 0 ? nullptr : index;
}

HRESULT C3DEngineGL::DeleteObjectIndex(C3DObjectIndex* index) {
  if (C3DEngine::DeleteObjectIndex(index) < 0) return RESULT_FAIL;
  index->Release();
  delete index;
  return RESULT_OK;
}

C3DTexture* C3DEngineGL::CreateTexture(DWORD flags, DWORD format) {
  auto* texture = Allocated(m_pWorldData, new (std::nothrow) C3DTextureGL(m_pWorldData));
  if (!texture) return nullptr;
  return RegisterTexture(texture, flags, format) < 0 ? nullptr : texture;
}

HRESULT C3DEngineGL::DeleteTexture(C3DTexture* texture, BYTE force) {
  // The base class may refuse, and force is passed to it for that decision. The texture is then
  // left as it is.
  if (C3DEngine::DeleteTexture(texture, force) < 0) return RESULT_FAIL;
  texture->Release();
  delete texture;
  return RESULT_OK;
}

C3DShader* C3DEngineGL::CreateShader(DWORD flags, DWORD option) {
  auto* shader = Allocated(m_pWorldData, new (std::nothrow) C3DShaderGL(m_pWorldData));
  if (!shader) return nullptr;
  return RegisterShader(shader, flags, option) < 0 ? nullptr : shader;
}

HRESULT C3DEngineGL::DeleteShader(C3DShader* shader) {
  if (C3DEngine::DeleteShader(shader) < 0) return RESULT_FAIL;
  shader->Release();
  delete shader;
  return RESULT_OK;
}

C3DStencilShadow* C3DEngineGL::CreateStencilShadow(UINT casterCount, DWORD shadowColor) {
  auto* shadow = Allocated(m_pWorldData, new (std::nothrow) C3DStencilShadowGL(m_pWorldData));
  if (!shadow) return nullptr;
  // Registration also gets the caster count and the shadow colour, since a shadow needs both.
  return RegisterStencilShadow(shadow, casterCount, shadowColor) < 0 ? nullptr : shadow;
}

HRESULT C3DEngineGL::DeleteStencilShadow(C3DStencilShadow* shadow) {
  if (C3DEngine::DeleteStencilShadow(shadow) < 0) return RESULT_FAIL;
  // Shadows are taken down by Free, where the other resources use Release.
  shadow->Free();
  delete shadow;
  return RESULT_OK;
}

// Queries nothing and accepts in every case; the pixel format and the context are settled in Load.
HRESULT C3DEngineGL::CheckStencilShadowCaps() { return RESULT_OK; }
