// The renderer-independent base of a video: the frame size, the texture it plays into, its sound and
// its play state. The Ogg Theora kind decodes into it.
#pragma once

#include "CBaseObject.h"
#include "win32/Win32Types.h"

struct WorldData;
struct PackHandle;
class C3DTexture;
class C3DVideoSound;

// Video flags and options.
constexpr DWORD kVideoPowerOfTwo = 0x1;
constexpr DWORD kVideoShareable = 0x2;
constexpr DWORD kVideoLoop = 0x1;

class C3DVideo : public CBaseObject {
 public:
  explicit C3DVideo(WorldData* worldData);
  // Frees the name.
  ~C3DVideo() override;

  virtual HRESULT Init();
  // Gives back the texture (through the renderer) and the sound, and clears the frame size.
  virtual HRESULT Free();
  virtual void Update();
  virtual void Spare1();
  virtual HRESULT LoadFromAddress(const void* address, DWORD size, const WCHAR* name);
  virtual HRESULT LoadFromPacker(PackHandle* entry);
  virtual HRESULT LoadFromFile(const WCHAR* path);
  virtual BOOL HasVideo();
  virtual BOOL IsStopped();
  virtual void Stop();

  void SetWords(DWORD flags, DWORD option) {
    m_flags = flags;
    m_option = option;
  }
  DWORD GetFlags() const { return m_flags; }
  DWORD GetOption() const { return m_option; }
  C3DTexture* GetTexture() const { return m_pTexture; }
  C3DVideoSound* GetAudioObject() const { return m_pAudioObject; }
  const WCHAR* GetName() const { return m_name; }
  WORD GetWidth() const { return m_width; }
  WORD GetHeight() const { return m_height; }
  BYTE GetBitsPerPixel() const { return m_bitsPerPixel; }

 protected:
  WorldData* m_pWorldData;
  C3DTexture* m_pTexture = nullptr;
  // The sound object; it belongs to the audio engine, which is asked to delete it.
  C3DVideoSound* m_pAudioObject = nullptr;
  DWORD m_flags = 0;
  DWORD m_option = 0;
  BYTE m_bitsPerPixel = 0;
  WORD m_width = 0;
  WORD m_height = 0;
  WCHAR* m_name = nullptr;
  BYTE m_playing = 1;
};
