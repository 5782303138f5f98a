// The root of every screen drawn from an authored scene: its identity (type code, index, the
// enabled header byte of its raw file), whether its models are loaded, the model-loading service
// with localised textures, and the default answers of every screen operation the world calls.
#pragma once

#include "CBaseObject.h"
#include "EngineFwd.h"
#include "win32/Win32Types.h"

// Layer type codes of the screens.
constexpr DWORD kScreenTypeBase = 0;
constexpr DWORD kScreenTypeLayered = 0x8000;
constexpr DWORD kScreenTypeMenuScene = 0x8001;
constexpr DWORD kScreenTypeCountdown = 0x8002;
constexpr DWORD kScreenTypeLabels = 0x8003;
constexpr DWORD kScreenTypeTooltipBase = 0x2000;
constexpr DWORD kScreenTypeTooltipSimple = 0x2001;
constexpr DWORD kScreenTypeTooltipInventory = 0x2002;
constexpr DWORD kScreenTypeLevelBase = 0x4000;
constexpr DWORD kScreenTypeScene = 0x4001;
constexpr DWORD kScreenTypePictureGrid = 0xC002;
constexpr DWORD kScreenTypeGallery = 0xC003;
constexpr DWORD kScreenTypeSlidingBlocks = 0xC004;
constexpr DWORD kScreenTypeMatchThree = 0xC005;
// A screen whose layers live in screen space (the tooltips).
constexpr DWORD kScreenSpaceBit = 0x2000;
// The mini-game levels.
constexpr DWORD kMiniGameBit = 0x8000;

// The characters an extension of a localized name may hold, its terminator included.
constexpr size_t kLocalizedExtensionLength = 32;

// The option bit of a mesh whose textures LoadObjectFile localises.
constexpr DWORD kLocalizedTexturesOption = 0x800;

class CScreenBase : public CBaseObject {
 public:
  CScreenBase(WorldData* worldData, WORD screenIndex);
  ~CScreenBase() override;

  virtual HRESULT Load();
  virtual HRESULT Unload();
  virtual void Update();
  virtual void Render();
  // Virtual-screen coordinates; 0x80000001 when the screen does not take the event.
  virtual HRESULT OnMouseDown(float x, float y);
  // movement: 3 floats, the pointer's move since the previous move event.
  virtual HRESULT OnMouseMove(float x, float y, const float* movement);
  virtual HRESULT OnMouseUp(float x, float y);
  virtual HRESULT OnClick(float x, float y);
  // Sets modelLoaded; every override ends by calling it.
  virtual HRESULT LoadReleaseModel();
  virtual HRESULT UnloadReleaseModel();
  // One .3dx model of the screen-model source into the mesh, its textures (localised when the
  // mesh's options ask for it) from the texture source. 0 or 0x80000001.
  virtual HRESULT LoadObjectFile(C3DObject* mesh, const WCHAR* name);
  virtual HRESULT SaveProgress(CStream* stream);
  virtual HRESULT SaveState(CStream* stream);
  virtual HRESULT LoadProgress(CStream* stream, DWORD version);
  virtual HRESULT LoadState(CStream* stream, DWORD version);
  // The header byte; a short read fails.
  virtual HRESULT ReadReleaseData(CStream* stream);
  // The world's questions to the current level, answered for a screen without a level's rules.
  virtual INT GetZoomMode();
  virtual bool IsCameraLocked();
  virtual float GetMaxZoom();
  virtual float GetZoomRatio();
  virtual bool IsOverClickIgnored();
  virtual bool IsCameraFixed();
  virtual bool UsesFlashlight();
  virtual bool IsPanInverted();
  virtual bool IsMenubarSuppressed();
  virtual bool IsToolbarSuppressed();
  virtual bool IsHintTimerPaused();
  virtual bool AreHintsBlocked();
  // Replaces each texture name of the raw model by its variant in the current language when the
  // pack holds one ("door.png" becomes "door.fr.png"); a variant that does not fit a name field
  // keeps the original. Without a strings manager nothing is replaced.
  virtual void LocalizeTextures(C3DObjectRaw* raw);

  // "<name before its last dot>.<language code><extension>" into out (capacity characters); the
  // name is left alone. 0x80000001 for a name without a dot, an extension (its dot included) of
  // kLocalizedExtensionLength characters or more, a language outside the table, or an out that
  // cannot hold the whole name. The background screens build their localized names with it too.
  static HRESULT MakeLocalizedFileName(const WCHAR* name, INT language, WCHAR* out, size_t capacity);

  WorldData* GetWorldData() const { return m_pWorldData; }
  BYTE IsModelLoaded() const { return m_modelLoaded; }
  // The enabled byte: the world selects and saves only screens whose byte is set.
  BYTE GetHeaderByte() const { return m_headerByte; }
  WORD GetScreenIndex() const { return m_screenIndex; }
  DWORD GetTypeCode() const { return m_typeCode; }

 protected:
  WorldData* m_pWorldData;
  BYTE m_modelLoaded = 0;
  BYTE m_headerByte = 1;
  WORD m_screenIndex;
  DWORD m_typeCode = kScreenTypeBase;
};
