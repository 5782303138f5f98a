// The save folder, the developer file, the options file and the password kept in the user's
// secret store.
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>

#include "CBrightnessManager.h"
#include "CMurloftWorld.h"
#include "CMusicManager.h"
#include "CSoundsManager.h"
#include "CStreamFile.h"
#include "CStringsManager.h"
#include "OptionsFile.h"
#include "OrvaneFormat.h"
#include "OrvaneLog.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "WorldData.h"
#include "secret/Secret.h"
#include "win32/Win32.h"

namespace {

// Both LoadOptions and SaveOptions build their path from this name; changing it in one place only
// would make the saved options unfindable.
constexpr const WCHAR* kOptionsBaseName = u"options.sav";
// Why a save failed when the file system gave no reason of its own.
constexpr const char* kNoStreamReason = "out of memory";
// Used by LogSaveFailure when it is handed a null reason, so the log line has a string to print.
constexpr const char* kUnknownReason = "no reason given";
constexpr const char* kRefusedContentsReason = "the game could not write its contents whole";
constexpr const WCHAR* kPrefetchName = u"prefetch.params";
constexpr const WCHAR* kSaveFolderWord = u"Murloft";
constexpr const WCHAR* kSaveVersion = u".v2.5.";

// Writes the text into output when it fits whole.
HRESULT CopyWhole(const std::u16string& text, WCHAR* output, size_t capacity) {
  // The terminator counts as one unit: a text of 9 characters needs a capacity of 10. A text that
  // does not fit is refused rather than cut, as a shortened path would name another file.
  if (!output || text.size() + 1 > capacity) return RESULT_FAIL;
  std::memcpy(output, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
  return RESULT_OK;
}

// Makes each level of the folder from the left; one that exists already is no error, and a
// failure shows only when the file cannot be opened.
void CreateFolders(const std::u16string& folder) {
  // Starting at 1 skips a leading slash, and the folder must end with one or its last level is not
  // made. "/data/Murloft Game/" makes "/data" and then "/data/Murloft Game".
  for (size_t i = 1; i < folder.size(); ++i) {
    if (folder[i] != u'/') continue;
    CreateDirectoryW(folder.substr(0, i).c_str(), nullptr);
  }
}

void CopyText(WCHAR* destination, const WCHAR* source, size_t capacity) { StrCopy(destination, capacity, source); }

}  // namespace

// Builds folder and file name from the application's name. With a data folder of "/data", a name
// of "Game" and a base of "options.sav" the result is "/data/Murloft Game/Game.v2.5.options.sav".
// It fails when there is no user data folder or the path does not fit whole.
HRESULT CMurloftWorld::MakeSavePath(const WCHAR* baseName, bool createFolders, WCHAR* output, size_t capacity,
                                    const WCHAR* applicationName) {
  WCHAR home[kWorldPathLength];
  if (!GetUserDataFolderW(home, kWorldPathLength)) {
    LogMessage(m_pWorldData->logPath, 1, u"# CMurloftWorld::MakeSavePath failed! no user data folder, nothing saved\n");
    return RESULT_FAIL;
  }
  // LoadOptions hands its own name in; a null, as SaveOptions passes, means the world's configured
  // one.
  const WCHAR* name = applicationName ? applicationName : m_applicationName;
  std::u16string folder = std::u16string(home) + u"/" + kSaveFolderWord + u" " + name + u"/";
  // Readers pass false so that merely looking for a file leaves no empty folders behind.
  if (createFolders) CreateFolders(folder);
  return CopyWhole(folder + name + kSaveVersion + (baseName ? baseName : u""), output, capacity);
}

HRESULT CMurloftWorld::LoadPrefetchParams() {
  WCHAR path[kWorldPathLength];
  FormatString(path, kWorldPathLength, u"%s%s", m_dataPath, kPrefetchName);
  CStreamFile stream(STREAM_READ, path);
  bool opened = stream.Open() >= 0;
  // The reader is called even without a file, with a null stream, so the game state still goes
  // through it and its result is what the caller gets.
  HRESULT result = ReadDeveloperFile(GetGameState(), opened ? &stream : nullptr, &m_forceMultiPageFont);
  stream.Close();
  return result;
}

// Configures the world, then fills it from the options file and the secret store. The return value
// speaks of the options file alone: RESULT_FAIL covers a missing file as well as a damaged one,
// and the world is usable with its present values in both cases.
HRESULT CMurloftWorld::LoadOptions(const WCHAR* applicationName, const WCHAR* dataPath, DWORD option1,
                                   DWORD option2) {
  Configure(applicationName, dataPath, BYTE(option1), BYTE(option2));
  GameState* gs = GetGameState();
  LoadPrefetchParams();
  WriteRawFolderPrefix(gs);

  // Filled with the present values before reading, so that a field the file does not deliver keeps
  // its value when everything is copied back.
  OptionsFile options{};
  options.fullscreen = m_pWorldData->fullscreen;
  options.language = m_language;
  options.currentSlot = gs->currentSlot;
  options.musicVolume = m_musicVolume;
  options.soundVolume = m_soundVolume;
  options.brightness = m_brightness;
  for (int s = 0; s < kProfileSlotCount; ++s) CopyText(options.names[s], gs->profileNames[s], kProfileNameLength);
  options.registered = gs->accountRegistered;
  CopyText(options.login, gs->login, kLoginLength);
  CopyText(options.password, gs->password, kPasswordLength);
  CopyText(options.email, gs->email, kEmailLength);

  HRESULT result = RESULT_FAIL;
  WCHAR path[kWorldPathLength];
  bool opened = false;
  if (MakeSavePath(kOptionsBaseName, false, path, kWorldPathLength, applicationName) >= 0) {
    // The saves are only ever read under their own names; what a killed save left goes.
    RemoveLeftSaveTemporaries(path);
    CStreamFile file(STREAM_READ, path);
    if (file.Open() >= 0) {
      opened = true;
      result = ReadOptionsFile(&file, &options);
      file.Close();
    }
  }
  // The test is on the opening and not on the result, because a file that opened but failed part
  // way still has good fields to give.
  if (opened) {
    // A damaged file still gives the fields read before the damage.
    m_pWorldData->fullscreen = options.fullscreen;
    m_language = options.language;
    m_musicVolume = options.musicVolume;
    m_soundVolume = options.soundVolume;
    m_brightness = options.brightness;
    for (int s = 0; s < kProfileSlotCount; ++s) CopyText(gs->profileNames[s], options.names[s], kProfileNameLength);
    gs->accountRegistered = options.registered;
    CopyText(gs->login, options.login, kLoginLength);
    CopyText(gs->password, options.password, kPasswordLength);
    CopyText(gs->email, options.email, kEmailLength);
  }
  // Outside the block above on purpose, so the slot is held in range whether or not a file was
  // read. If there were 3 slots, a stored 7 would become 2.
  gs->currentSlot = options.currentSlot > kProfileSlotCount - 1 ? BYTE(kProfileSlotCount - 1) : options.currentSlot;

  const char* why = nullptr;
  if (SecretGetStore(&why) == SECRET_STORE_FILES)
    LogMessage(m_pWorldData->logPath, 1,
               u"# CMurloftWorld::LoadOptions: no secret service answered (%hs); the scoring password is kept "
               u"in a sealed file\n",
               why ? why : "");
  // A password read from the file stays in hand and moves to the store at the next save.
  if (!gs->password[0]) {
    DATA_BLOB secret{};
    if (SecretLoadW(kPasswordSecretName, &secret)) {
      // Records that the store's answer is known. SaveOptions erases the stored password only when
      // this is set, so an empty password caused by a failed read does not wipe the real one.
      m_passwordStoreRead = true;
      // Two bytes make one character and one place is kept for the terminator. An odd last byte is
      // dropped, and a secret longer than the field is cut.
      size_t units = secret.cbData / 2 < size_t(kPasswordLength - 1) ? secret.cbData / 2 : size_t(kPasswordLength - 1);
      // Low byte first, the order SaveOptions writes: the bytes 41 01 give 0x0141.
      for (size_t i = 0; i < units; ++i) gs->password[i] = WCHAR(secret.pbData[2 * i] | (secret.pbData[2 * i + 1] << 8));
      gs->password[units] = 0;
      LocalFree(secret.pbData);
    } else {
      // No stored password is also a clear answer, so it counts as read. Any other error leaves
      // the flag down and is logged.
      m_passwordStoreRead = SecretGetLastError() == ERROR_FILE_NOT_FOUND;
      // The account stays; the dialog box asks for its password before any score is sent.
      if (!m_passwordStoreRead)
        LogMessage(m_pWorldData->logPath, 1,
                   u"# CMurloftWorld::LoadOptions failed! the scoring password could not be read (error %d: %hs); "
                   u"it is asked for again\n",
                   int(SecretGetLastError()), SecretGetLastErrorText());
    }
  }
  return result;
}

// Collects the live values from the managers and writes them with WriteSaveFile. A failure to
// store the password is logged but does not stop the options from being saved; the return value
// tells of the file alone.
HRESULT CMurloftWorld::SaveOptions() {
  GameState* gs = GetGameState();
  // Language and brightness are read from these two, so without them there would be nothing true
  // to write and the existing file is left as it is.
  if (!m_pStrings || !m_pBrightness) return RESULT_FAIL;
  if (m_pAudioEngine && (!m_pSounds || !m_pMusic)) return RESULT_FAIL;

  OptionsFile options{};
  options.fullscreen = m_pWorldData->fullscreen;
  options.language = m_pStrings->GetLanguage();
  options.currentSlot = gs->currentSlot;
  // The check above lets a manager be absent only when there is no audio engine; full volume is
  // written then.
  options.musicVolume = m_pMusic ? m_pMusic->GetVolume() : 1.0f;
  options.soundVolume = m_pSounds ? m_pSounds->GetVolume() : 1.0f;
  options.brightness = WORD(m_pBrightness->GetBrightness() & 0xFF);
  for (int s = 0; s < kProfileSlotCount; ++s) CopyText(options.names[s], gs->profileNames[s], kProfileNameLength);
  options.registered = gs->accountRegistered;
  CopyText(options.login, gs->login, kLoginLength);
  CopyText(options.email, gs->email, kEmailLength);

  // The password never reaches the file: the store keeps it, and a failing store is told
  // without it.
  size_t units = StrLenW(gs->password);
  if (units) {
    BYTE bytes[2 * kPasswordLength];
    for (size_t i = 0; i < units; ++i) {
      // Split low byte first whatever the machine's own order, so that LoadOptions can join them
      // again: 0x0141 is stored as 41 01.
      bytes[2 * i] = BYTE(gs->password[i]);
      bytes[2 * i + 1] = BYTE(WORD(gs->password[i]) >> 8);
    }
    if (SecretStoreW(kPasswordSecretName, bytes, DWORD(2 * units))) {
      m_passwordStoreRead = true;
    } else {
      LogMessage(m_pWorldData->logPath, 1,
                 u"# CMurloftWorld::SaveOptions failed! the password could not be stored (error %d: %hs)\n",
                 int(SecretGetLastError()), SecretGetLastErrorText());
    }
    std::memset(bytes, 0, sizeof bytes);
  } else if (m_passwordStoreRead && !SecretEraseW(kPasswordSecretName)) {
    LogMessage(m_pWorldData->logPath, 1,
               u"# CMurloftWorld::SaveOptions failed! the stored password could not be removed (error %d: %hs)\n",
               int(SecretGetLastError()), SecretGetLastErrorText());
  }

  WCHAR path[kWorldPathLength];
  // Folders are made here, as the first save may find none.
  if (MakeSavePath(kOptionsBaseName, true, path, kWorldPathLength, nullptr) < 0) return RESULT_FAIL;
  return WriteSaveFile(u"SaveOptions", path, [&options](CStream* stream) {
    return WriteOptionsFile(stream, options) ? RESULT_OK : RESULT_FAIL;
  });
}

// A failed allocation returns null instead of throwing, which WriteSaveFile turns into a logged
// failure. The caller owns the stream.
CStreamFile* CMurloftWorld::CreateSaveStream(const WCHAR* path) {
  return new (std::nothrow) CStreamFile(STREAM_WRITE, path);
}

// Opens the stream, lets the callback write and then closes it; each way of failing is logged once
// with the operation's name. The callback reports trouble by a negative result and must leave the
// closing to this method.
HRESULT CMurloftWorld::WriteSaveFile(const WCHAR* operation, const WCHAR* path,
                                     const std::function<HRESULT(CStream*)>& write) {
  std::unique_ptr<CStreamFile> stream(CreateSaveStream(path));
  if (!stream) {
    LogSaveFailure(operation, path, kNoStreamReason);
    return RESULT_FAIL;
  }
  HRESULT result = stream->Open();
  if (result >= 0 && write && write(stream.get()) < 0) {
    // Half a file is worth less than the one before it.
    const char* reason = stream->GetFailureReason();
    LogSaveFailure(operation, path, reason ? reason : kRefusedContentsReason);
    stream->Abandon();
    return RESULT_FAIL;
  }
  // Closing can fail too, so its result decides whether the save counts as done.
  if (result >= 0) result = stream->Close();
  if (result < 0) LogSaveFailure(operation, path, stream->GetFailureReason());
  return result;
}

void CMurloftWorld::LogSaveFailure(const WCHAR* operation, const WCHAR* path, const char* reason) {
  // The old file is still there: the player loses only what this save held.
  LogMessage(m_pWorldData->logPath, 1, u"# CMurloftWorld::%s failed! \"%s\" was not written: %hs\n", operation, path,
             reason ? reason : kUnknownReason);
}

void CMurloftWorld::RemoveLeftSaveTemporaries(const WCHAR* optionsPath) {
  WCHAR profiles[kProfileSlotCount][kWorldPathLength];
  const WCHAR* paths[1 + kProfileSlotCount] = {optionsPath};
  for (BYTE slot = 0; slot < kProfileSlotCount; ++slot) {
    // A slot whose path cannot be made gets a null entry, which the loop below skips; the other
    // files are still looked after.
    paths[1 + slot] = MakeProfilePath(slot, false, profiles[slot], kWorldPathLength) >= 0 ? profiles[slot] : nullptr;
  }
  for (const WCHAR* path : paths) {
    if (path && CStreamFile::RemoveLeftTemporary(path))
      LogMessage(m_pWorldData->logPath, 1,
                 u"# CMurloftWorld::LoadOptions - a save of \"%s\" was cut short: its temporary file is removed\n",
                 path);
  }
}

// The options go first, and the slot is saved only if they succeeded. Outside a story the slot is
// not saved at all, since during a replay it holds the virgin profile and not the player's record.
HRESULT CMurloftWorld::SaveAll() {
  if (SaveOptions() < 0) return RESULT_FAIL;
  if (GetGameState()->gameMode == kGameModeStory && SaveProfileSlot(GetGameState()->currentSlot) < 0) return RESULT_FAIL;
  return RESULT_OK;
}

void CMurloftWorld::SetSoundVolume(float volume) {
  if (m_pAudioEngine && m_pSounds) m_pSounds->SetVolume(volume);
}

// Without an audio engine or a music manager the call does nothing, so callers need no check of
// their own; SetSoundVolume works alike.
void CMurloftWorld::SetMusicVolume(float volume, BYTE apply) {
  if (m_pAudioEngine && m_pMusic) m_pMusic->SetVolume(volume, apply);
}
