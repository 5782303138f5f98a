// The game's world: the only world the program makes. It configures the managed world for the game
// (identity, source kinds, options), loads every game part on top of it in a fixed order and
// unloads them again, keeps the options and the three player profiles, and answers the pointer
// operations.
#pragma once

#include "CManagedWorld.h"
#include "GameState.h"
#include "ProfileFile.h"
#include "win32/Win32Types.h"

class CParameters;
class CStream;
class CStreamFile;

// The language member's value when no options file gave one.
constexpr INT kNoLanguage = 12;
// The brightness member's value when no options file gave one.
constexpr WORD kNoBrightness = 0xFFFF;
// The main font type whose strings hold the font's codes.
constexpr INT kFontTypeIndexed = 2;
// The name under which the scoring account's password is kept in the user's secret store.
constexpr const WCHAR* kPasswordSecretName = u"murloft-scoring-password";

class CMurloftWorld : public CManagedWorld {
 public:
  CMurloftWorld();
  ~CMurloftWorld() override;

  // The reference size and scale factors of the window, CManagedWorld::Load, the screenshot, the
  // sounds manager, then the game (LoadWorld). 0 or 0x80000001.
  HRESULT Load(HWND__* window, WORD width, WORD height, BYTE colorDepth, BYTE fullscreen, BYTE resizable,
               BYTE verticalSync, DWORD screenOrientation, const WCHAR* dataPath, WORD realWidth,
               WORD realHeight) override;
  // The game (UnloadWorld), then CManagedWorld::Unload, whatever the first answered. 0 or
  // 0x80000001.
  HRESULT Unload() override;

  HRESULT SetLaunchOptions(DWORD mask) override;
  // Configures the world, reads the developer file and the options file. 0, or 0x80000001 when
  // the options file is missing or damaged (the fields read before the damage stay).
  HRESULT LoadOptions(const WCHAR* applicationName, const WCHAR* dataPath, DWORD option1, DWORD option2) override;
  // Needs the strings and brightness managers and, with an audio module, the sounds and music
  // managers; without them nothing is written: 0x80000001. The password goes to the secret store,
  // never into the file.
  HRESULT SaveOptions() override;
  HRESULT SetViewSize(WORD width, WORD height) override;
  // The options, then in story mode the current slot's profile.
  HRESULT SaveAll() override;
  // Game string 1 of the current language; without a strings manager the default text, or the
  // application name when that is null.
  HRESULT MakeWindowTitle(const WCHAR* ignored, const WCHAR* defaultText, WCHAR* output, size_t capacity) override;

  // Not consumed (0x80000001) until the game answers them; OnTwoPointerMove answers 0.
  HRESULT OnPointerDown(float x, float y, DWORD id) override;
  HRESULT OnPointerMove(float x, float y, DWORD id) override;
  HRESULT OnPointerCancel() override;
  HRESULT OnPointerUp(float x, float y, DWORD id) override;
  HRESULT OnTwoPointerMove(float x1, float y1, float x2, float y2) override;
  HRESULT OnPointerWheel(float delta) override;

  // The game's parts, made after the managed world has loaded and released before it unloads.
  // UnloadWorld releases everything it finds, then reports the first failure.
  virtual HRESULT LoadWorld(DWORD ignored);
  virtual HRESULT UnloadWorld();
  // The identity of the game (window class "Murloft", source kinds 0x42422) with the data path
  // ("Data_full_Win32\" when null), the raw folder prefix and the two option flags.
  virtual void Configure(const WCHAR* applicationName, const WCHAR* dataPath, BYTE option1, BYTE option2);

  // The path of a saved file: "<user data>/Murloft <application name>/<application name>.v2.5.<base
  // name>", the folders made first when asked. 0, or 0x80000001 (logged) when the user has no
  // usable home or the path does not fit.
  HRESULT MakeSavePath(const WCHAR* baseName, bool createFolders, WCHAR* output, size_t capacity,
                       const WCHAR* applicationName);
  // The developer file of the data folder: 0 when it opened, else 0x80000001.
  HRESULT LoadPrefetchParams();

  // The slot's profile file: its header only, or whole. 0x80000001 when it does not open or is
  // refused (the cause logged; the slot is then not started).
  HRESULT OnLoadProfile(BYTE slot, bool full);
  // Writes the slot's profile whole or not at all: the old file stays on any failure.
  HRESULT SaveProfileSlot(BYTE slot);
  // SaveProfileSlot, except in bonus-replay mode (0, nothing saved).
  HRESULT SaveGameProgress(BYTE slot);
  // Empties the slot's file and resets its record (and its name when asked).
  void EraseProfileSlot(BYTE slot, bool clearName);
  // The virgin profile of the data set into the slot: its world part and its times, the slot's
  // own date-valid byte kept. 0 or 0x80000001.
  HRESULT OnLoadVirginProfile(BYTE slot);
  // A profile from the stream into record: the header part is checked whole before it replaces
  // the record; with full, the world part follows (only for a slot in use, or the virgin file).
  HRESULT LoadProfile(CStream* stream, ProfileSlot* record, bool full, bool virgin);
  // The header part and the world part; false-free: 0, or 0x80000001 at the first failure.
  HRESULT SaveProfile(CStream* stream, const ProfileSlot* record);
  // The frame's time into the slot's play time and its current level's time.
  void AccumulatePlayTime(BYTE slot);

  // Reads the construction file and builds the screens from their type codes. 0 or 0x80000001.
  virtual HRESULT OnPrepareGame(DWORD ignored);
  // The more-games parameters of the packs into the game state; the partners' file is only
  // looked for. Both answer 0.
  HRESULT OnLoadMoreGames();
  HRESULT OnLoadPartners();
  // One intro logo's texture name (LOGOS_INTRO LOGO_TEXTURE_<index + 1>_WIN32, a leading '*'
  // dropped); 0.
  HRESULT LoadIntroLogo(INT index, INT platform, CParameters* gameSettings, WCHAR* output, size_t capacity, BYTE skip);
  // The strings of a language (12: the current one) and the font pages it needs.
  virtual HRESULT OnRawLanguage(INT language);

  // The dialog box's sliders: the value goes to the sounds or music manager when there is audio.
  void SetSoundVolume(float volume);
  void SetMusicVolume(float volume, BYTE flag);

  const WCHAR* GetDataPath() const { return m_dataPath; }
  GameState* GetGameState() const { return m_pGameState; }
  INT GetLanguage() const { return m_language; }
  float GetMusicVolume() const { return m_musicVolume; }
  float GetSoundVolume() const { return m_soundVolume; }
  WORD GetBrightness() const { return m_brightness; }

 protected:
  // The stream a save writes through: a file stream that renames its temporary into place on
  // Close. Null when it could not be made.
  virtual CStreamFile* CreateSaveStream(const WCHAR* path);

  // LoadWorld's stages: the services and their settings, the game settings, the profiles'
  // headers and the maximum zoom.
  HRESULT LoadWorldServices();
  HRESULT LoadGameFont();
  HRESULT ReadWorldSettings();
  HRESULT LoadProfiles();
  void ComputeMaximumZoom();
  // The zoom that fits the background texture to the screen.
  virtual float FitZoomOfBackground() const;

  // The counts a profile of this data set is written with.
  virtual ProfileCounts CurrentProfileCounts() const;
  // The world's values of the world part, and their taking back after they were checked.
  virtual ProfileWorld CurrentProfileWorld() const;
  virtual bool IsProfileWorldAcceptable(const ProfileWorld& world) const;
  virtual void ApplyProfileWorld(const ProfileWorld& world);
  // The components' and screens' blocks after the world's values, in their fixed order.
  virtual HRESULT SaveProfileBlocks(CStream* stream);
  virtual HRESULT LoadProfileBlocks(CStream* stream, WORD version);
  // "%s%s.v2.5.profile_full_%d.sav" of a slot.
  HRESULT MakeProfilePath(BYTE slot, bool createFolders, WCHAR* output, size_t capacity);
  // A raw data file's name: the raw folder prefix and the suffix, with the data path in front
  // when raw files are plain files.
  void MakeRawName(const WCHAR* suffix, WCHAR* output, size_t capacity) const;
  // After a refused full load: the world part again from the virgin profile, no game running.
  void RestoreVirginWorld();
  // The per-level time arrays of the three slots (level count entries, all none) and their
  // freeing.
  HRESULT AllocateLevelTimes(DWORD levelCount);
  void FreeLevelTimes();

  WCHAR m_dataPath[kWorldPathLength] = {};
  GameState* m_pGameState = nullptr;
  // The world part's own values.
  float m_overClickTimer = 0.0f;
  BYTE m_missCount = 1;
  float m_zoom = -1.0f;
  float m_pan[3] = {0.0f, 0.0f, 0.0f};
  float m_autoCenterSpeed = 0.0f;
  // From the options file.
  INT m_language = kNoLanguage;
  float m_musicVolume = 1.0f;
  float m_soundVolume = 1.0f;
  WORD m_brightness = kNoBrightness;
  // The secret store answered (a password or none): an emptied password may then be erased.
  bool m_passwordStoreRead = false;
  // A complete load has run: progress may be saved.
  bool m_worldLoaded = false;
  // The per-level time arrays' entry count.
  DWORD m_levelTimeCount = 0;
};
