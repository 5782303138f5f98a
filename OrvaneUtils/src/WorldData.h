// The one zeroed block of shared state that the world owns and every engine and game object
// reaches through the pointer it keeps. Fields follow the order in which the engine lays them out.
#pragma once

#include "ModuleRegistry.h"
#include "PackHandle.h"
#include "win32/Win32Types.h"

class CParameters;
class CWorld;
class C3DMath;
class CTimerFactor;
struct GameState;
struct HWND__;

// Where the static lookup found a block stored in the program.
struct StaticLookupResult {
  DWORD size;
  const void* address;
};

// Finds a block stored in the program by name; 0 with the result filled, or a negative code.
typedef HRESULT (*StaticLookupFunction)(const WCHAR* name, StaticLookupResult* result);

constexpr int kWorldKeyCount = 101;
constexpr int kWorldPathLength = MAX_PATH;
// Characters of the shared text buffer, terminator included.
constexpr int kWorldTextLength = 4096;

struct WorldLight {
  BYTE enabledInUse;
  BYTE enabledConfigured;
  INT type;
  float position[3];
  float direction[3];  // written by the renderers' LightInit
  float diffuse;
  float specular;
  float ambient;
  float materialDiffuse;
  float materialSpecular;
  float materialAmbient;
};

struct WorldFog {
  BYTE enabledInUse;
  BYTE enabledConfigured;
  DWORD color;  // ARGB
  float start;
  float end;
  float density;
  BYTE tableFog;  // 1 after Load
  DWORD fogMode;  // 0 after Load
  BYTE thirdFlag;  // 1 after Load
};

struct WorldData {
  float sceneProjection[16];
  float screenProjection[16];
  float scaleX, scaleY, scaleZ;
  float cameraMatrix[16];
  float viewMatrix[16];
  float screenViewMatrix[16];
  C3DMath* math;
  CTimerFactor* timerFactor;
  CParameters* engineSettings;
  CParameters* gameSettings;
  CWorld* world;
  DWORD version;
  HRESULT lastResult;
  WCHAR errorText[kWorldPathLength];
  WCHAR logPath[kWorldPathLength];
  INT namePrefixLength;
  WCHAR dataPath[kWorldPathLength];
  WCHAR fontPath[kWorldPathLength];
  StaticLookupResult staticLookupResult;
  StaticLookupFunction staticLookup;
  PackHandle mainPack;
  PackLookupFunction packLookup;

  BYTE keysDown[kWorldKeyCount];
  BYTE keysReleased[kWorldKeyCount];
  BYTE releasedCount;
  BYTE keysPressed[kWorldKeyCount];
  BYTE pressedCount;
  WORD lastCharacter;
  BYTE buttonsDown[3];  // left, middle, right
  BYTE buttonsReleased[3];
  BYTE buttonsPressed[3];
  float pressPosition[2];
  float pointerPosition[2];

  WORD virtualWidth, virtualHeight;
  BYTE colorDepth;
  WORD realWidth, realHeight;
  WORD desktopWidth, desktopHeight;
  DWORD screenOrientation;  // 1 to 4, 1 upright
  BYTE verticalSync, resizable, fullscreen;
  BYTE inFrame;
  BYTE windowRecreating;
  BYTE minimised, focused;
  INT renderState;
  HWND__* window;
  INT gammaInitial, gammaRed, gammaGreen, gammaBlue;
  BYTE systemCursorFullscreen, systemCursorWindowed;
  float pointSpriteMinSize, pointSpriteMaxSize;
  float pointSpriteAttenuation[3];
  DWORD textureSizeShift;
  DWORD maxTextureWidth, maxTextureHeight;
  DWORD workingMaxTextureWidth, workingMaxTextureHeight;
  BYTE powerOfTwoTextures;
  BYTE lightingInUse, lightingConfigured;
  BYTE specularInUse, specularConfigured;
  BYTE alphaInUse, alphaConfigured;
  BYTE stencilShadowInUse, stencilShadowConfigured;
  BYTE depthTestInUse, depthTestConfigured;
  BYTE wireframe;
  BYTE text;
  DWORD textColor;
  DWORD clearColor;
  // The world asks to clear each frame itself, only as far as the frame needs it; a renderer that
  // grants it makes no clear in BeginScene and says so in sceneLeftUncleared for that frame.
  BYTE worldClearsFrames;
  BYTE sceneLeftUncleared;
  DWORD ambientColor;
  DWORD wireframeColor;
  float nearDistance, farDistance;
  float screenNearDistance, screenFarDistance;
  float fieldOfView;  // degrees
  float aspectRatio;
  WorldLight lights[2];
  WorldLight savedLights[2];
  WorldFog fog;
  WorldFog savedFog;
  double framesPerSecond;
  double frameFactor;
  ModuleRegistration selectedModules[MODULE_KIND_COUNT];
  ModuleRegistration** registrationLists[MODULE_KIND_COUNT];
  void* moduleSlots[MODULE_KIND_COUNT];
  DWORD randomState[624];
  WORD randomIndex;
  GameState* gameState;
  // Scratch text that the screens format or copy into before a text is drawn or wrapped; every
  // write into it takes kWorldTextLength as its capacity and is cut to fit.
  WCHAR textBuffer[kWorldTextLength];
};
