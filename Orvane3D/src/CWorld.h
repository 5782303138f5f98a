// The world object, root of a running program: it owns the shared world data block, creates and
// destroys the modules (renderer, audio, input, network), the maths object and the frame timer,
// reads the render settings and turns window messages into the input state of the frame. The
// managed world and the game's world derive from it.
#pragma once

#include "CBaseObject.h"
#include "WorldData.h"
#include "WorldMessage.h"
#include "win32/Win32Types.h"

class C3DEngine;
class C3DMath;
class CEngineModule;
class CParameters;
class CTimerFactor;
struct HWND__;

// The key index (0 to 100) of a virtual-key code; codes outside 0 to 255 and unlisted codes give 0.
BYTE WorldKeyIndex(WPARAM virtualKey);

class CWorld : public CBaseObject {
 public:
  // The argument is not used: the world allocates its own zeroed data block.
  explicit CWorld(WorldData* unused = nullptr);
  // Frees the data block; the owner calls Unload first.
  ~CWorld() override;

  // A real width or height of 0xFFFF means the virtual one. 0, 0x80000001, 0x80000002 or 0x80000006.
  virtual HRESULT Load(HWND__* window, WORD virtualWidth, WORD virtualHeight, BYTE colorDepth, BYTE fullscreen,
                       BYTE resizable, BYTE verticalSync, DWORD screenOrientation, const WCHAR* dataPath,
                       WORD realWidth, WORD realHeight);
  // Destroys what exists of the modules, closes the pack, deletes the timer and the maths; 0.
  virtual HRESULT Unload();
  // Updates the input state of the frame; always 0x80000001 (the derived worlds answer for it).
  virtual HRESULT OnMessage(WorldMessage* message);
  virtual HRESULT Resize(WORD realWidth, WORD realHeight, bool apply);
  // The view recomputes the view matrix from the camera; 0.
  virtual HRESULT Update();
  virtual void Render();

  // Keeps the readers and lookups and opens the pack; 0x8400000B and "Missing file: %s" in the error
  // text when no pack file is open afterwards.
  HRESULT SetParameters(CParameters* engineSettings, CParameters* gameSettings, StaticLookupFunction staticLookup,
                        const WCHAR* packPath, DWORD directoryOffset, PackLookupFunction packLookup,
                        const WCHAR* logPath);

  // Clears the edges of the frame's input: released and pressed keys and buttons, their counts and
  // the last character. The frame driver calls it at the end of every frame.
  void ClearFrameInput();

  WorldData* GetWorldData() const { return m_pWorldData; }
  C3DEngine* Get3DEngine() const { return m_p3DEngine; }
  CEngineModule* GetAudioEngine() const { return m_pAudioEngine; }
  CEngineModule* GetInputEngine() const { return m_pInputEngine; }
  CEngineModule* GetNetworkEngine() const { return m_pNetworkEngine; }
  C3DMath* GetMath() const { return m_pMath; }
  CTimerFactor* GetTimerFactor() const { return m_pTimerFactor; }

 protected:
  WorldData* m_pWorldData;
  C3DEngine* m_p3DEngine = nullptr;
  CEngineModule* m_pAudioEngine = nullptr;
  CEngineModule* m_pInputEngine = nullptr;
  CEngineModule* m_pNetworkEngine = nullptr;
  C3DMath* m_pMath = nullptr;
  CTimerFactor* m_pTimerFactor = nullptr;

 private:
  void SetErrorText(const WCHAR* text);
  void ReadRenderSettings();
  // Unloads the module and hands it to its registration's destroy function.
  void DestroyModule(int kind, CEngineModule* module);
};
