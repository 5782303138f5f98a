// The full-screen pictures the world draws behind and between everything else: the intro logos and
// splash screens, the black backdrop and the spinners of the loading screens, the darkening
// backdrop behind dialogs and popups, the red flash of the over-click penalty and the extra
// background picture that a level's intro text can ask for.
#pragma once

#include "CGameComponent.h"
#include "EngineFwd.h"
#include "win32/Win32Types.h"

// The current logo when none is shown.
constexpr INT kNoLogo = 4;
// Screen-mesh groups.
constexpr UINT kBackgroundLogoGroup = 0;
constexpr UINT kBackgroundAbuseGroup = 1;
constexpr UINT kBackgroundExtraGroup = 2;
constexpr UINT kBackgroundBlackGroup = 3;
constexpr UINT kBackgroundGroupCount = 5;
// Spinner-mesh groups.
constexpr UINT kSmallSpinnerGroup = 0;
constexpr UINT kBigSpinnerGroup = 1;

class CBackground : public CGameComponent {
 public:
  using CGameComponent::CGameComponent;
  ~CBackground() override;

  // The abuse colour, the screen and spinner meshes with their textures, the logo duration, the
  // logos and splash screens looked for, and the first picture shown. 0, or 0x80000001 at the
  // first mesh or texture that cannot be made, an intro logo whose file is missing in both forms,
  // or a first picture that cannot be shown.
  HRESULT Load() override;
  // Both meshes and the three textures go back to the renderer (a texture already released is
  // skipped); 0.
  HRESULT Unload() override;

  // Logo index's file (its localized form first) must exist by the texture source; with a splash
  // number and a flag, the flag is set when that splash screen exists as a plain file. 0, or
  // 0x80000001 for a named logo whose file is missing in both forms.
  HRESULT CheckLogo(INT logo, INT splash, BYTE* present);
  // Logo i (splash 0) or splash screen n into the logo texture, localized form first, with the
  // screen texture reduction; the logo becomes the current one even when the load failed. The
  // load's result; 0x80000001 without a name and a splash, for the logo already shown, or once the
  // logo texture was released.
  HRESULT ShowLogo(INT logo, INT splash);
  // The logo texture leaves group 0 and goes back to the renderer (the logos are not shown again).
  void ReleaseLogo();
  // Each spinner whose random flag is set is mirrored left to right or not, one draw each.
  void RandomizeLoading();
  // The picture into the extra background texture: nothing when it holds that picture already;
  // from the external pack when textures come from the packs and it holds the name, else by the
  // texture source. 0, or 0x80000001 when the picture cannot be loaded.
  HRESULT Load_ExtraBackground(const WCHAR* name);

  // The logo timer advanced by the frame: past the logo duration it restarts and answers 1, else 0.
  INT UpdateLogoTimer();
  // The logo timer advanced by the frame; true once it is past the logo duration (not restarted).
  bool IsLogoTimeOver();
  // The next timer step ends the logo.
  void SkipLogo();

  void RenderLogo();
  // The whole screen in the abuse colour.
  void RenderAbuse();
  // The whole screen darkened to black at the alpha.
  virtual void RenderFade(BYTE alpha);
  // The black screen, then the big spinner.
  void RenderLoadingScreen();
  // In this order: the extra background when asked and loaded, the black backdrop when asked, the
  // small spinner, the big spinner.
  using CComponent::Render;
  virtual void Render(bool smallSpinner, bool bigSpinner, bool black, bool extraBackground);
  // The extra background texture has a name: a picture was loaded into it.
  virtual bool HasExtraBackgroundName();
  // The black backdrop (RenderFade at 255, the loading screen's black) and the abuse colour hide
  // the whole screen under them: their picture has no alpha and the colour is opaque.
  bool IsBlackOpaque() const;
  bool IsAbuseOpaque() const;
  // A picture without alpha that blends over what lies under it (not added to it): drawn at full
  // alpha it hides everything under it.
  static bool IsOpaquePicture(const C3DTexture* texture);

  // "<name before its last dot>.<language code><extension>" (bubble.png, 1 gives bubble.fr.png),
  // as the layered screens build it: 0x80000001 for a name without a dot or an extension of 32
  // characters or more.
  static HRESULT MakeLocalizedFileName(const WCHAR* name, INT language, WCHAR* out, size_t capacity);

  INT GetCurrentLogo() const { return m_currentLogo; }
  // Whether the splash screen 1 or 2 was found by Load.
  bool IsSplashPresent(INT splash) const;

 private:
  // The tests' look at what the game itself never reads (tests/fixtures/game).
  friend struct BackgroundProbe;

  HRESULT CreateScreenMesh();
  HRESULT CreateSpinnerMesh();
  HRESULT CreateTextures();
  // The file of a named logo (LOGOS_INTRO LOGO_TEXTURE_<name>), localized when that form exists
  // by the texture source; false for a logo without a name or a file in neither form (name then
  // holds the plain form, or nothing for a logo without a name).
  bool FindLogoFile(INT logo, WCHAR* name, size_t capacity);
  // The splash screen's name, localized when that form exists as a plain file; false when neither
  // form exists (name then holds the plain form).
  bool FindSplashFile(INT splash, WCHAR* name, size_t capacity);
  INT CurrentLanguage() const;

  float m_logoTimer = 0.0f;
  C3DObject* m_pScreenMesh = nullptr;
  C3DObject* m_pSpinnerMesh = nullptr;
  BYTE m_smallRandom = 1;
  BYTE m_bigRandom = 1;
  DWORD m_abuseColor = 0;
  C3DTexture* m_pDialogBackground = nullptr;
  C3DTexture* m_pExtraBackground = nullptr;
  INT m_currentLogo = kNoLogo;
  C3DTexture* m_pLogoTexture = nullptr;
  float m_logoDuration = 0.0f;
  BYTE m_splashPresent[2] = {0, 0};
  WCHAR m_extraName[260] = {};
};
