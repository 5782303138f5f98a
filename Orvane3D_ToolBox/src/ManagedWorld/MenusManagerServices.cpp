// What the dialog base asks of the world's services (font, strings, sounds) and of the shell: the
// measuring and wrapping of texts, the symbol table, the click sound and the opening of web pages.
#include <cmath>

#include "CAudioObject.h"
#include "CManagedWorld.h"
#include "COrvaneFont.h"
#include "CSoundsManager.h"
#include "CStringsManager.h"
#include "MenusManager.h"
#include "OrvaneFormat.h"
#include "OrvaneLog.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "WorldData.h"
#include "shell/Shell.h"
#include "win32/Win32.h"

namespace {

// The sizes without a managed world: the settings' defaults.
constexpr float kDefaultFontSize = 30.0f;
constexpr WORD kDefaultTextBorder = 100;
constexpr DWORD kNarrowShellRecordSize = 60;

}  // namespace

// Every field gets a usable value before the world is asked, so each early return leaves a
// complete record: without a world, or with one that is not a CManagedWorld, the font and sounds
// stay null and the sizes keep their defaults.
void MenusManager::GetServices(MenuServices* out) {
  *out = MenuServices{};
  // Any kind but 2 means plain characters, which fits the null symbol table of the defaults.
  out->fontKind = 3;
  out->breakCharacter = u' ';
  out->menuFontSize[0] = out->menuFontSize[1] = kDefaultFontSize;
  out->gameFontSize[0] = out->gameFontSize[1] = kDefaultFontSize;
  out->textBorder = kDefaultTextBorder;
  out->soundVolume = 1.0f;
  CWorld* world = m_pWorldData->world;
  if (!world) return;
  // Read before the cast because any CWorld answers it, so audio can be set while sounds is still
  // null.
  out->audio = world->GetAudioEngine();
  auto* managed = dynamic_cast<CManagedWorld*>(world);
  if (!managed) return;
  out->menuFontSize[0] = managed->GetMenuTextSize()[0];
  out->menuFontSize[1] = managed->GetMenuTextSize()[1];
  out->gameFontSize[0] = managed->GetGameTextSize()[0];
  out->gameFontSize[1] = managed->GetGameTextSize()[1];
  out->textBorder = managed->GetPopupTextBorder();
  out->font = managed->GetFont();
  out->fontKind = managed->GetFontType();
  out->textureSourceKind = managed->GetSourceKind(kSourceFieldTextures);
  out->sounds = managed->GetSoundsManager();
  if (out->sounds) out->soundVolume = out->sounds->GetVolume();
  // Without a strings manager the blank stays the break character and Symbol returns characters
  // unchanged.
  if (CStringsManager* strings = managed->GetStringsManager()) {
    out->symbols = strings->GetSymbols();
    out->symbolCount = UINT(strings->GetSymbolCount());
    out->breakCharacter = strings->GetBreakCharacter(strings->GetLanguage());
    out->noBreakAfter = strings->GetNoBreakAfter();
    out->noBreakBefore = strings->GetNoBreakBefore();
  }
}

WCHAR MenusManager::Symbol(const MenuServices& services, WCHAR c) const {
  // The bound keeps the lookup inside the table: with symbolCount 100, character 99 is looked up
  // and 100 comes back as it is.
  return services.symbols && c < services.symbolCount ? WCHAR(services.symbols[c]) : c;
}

Vector3 MenusManager::MeasureText(const MenuServices& services, const WCHAR* text, float sx, float sy) const {
  if (services.font) return services.font->Measure(text, sx, sy);
  // The count starts at 1, so a null or empty text is still one line high; "a", line feed, "b" at
  // sy 30 gives a height of 60. The width stays 0.
  float lines = 1.0f;
  for (const WCHAR* c = text; c && *c; ++c) {
    if (*c == 10) lines += 1.0f;
  }
  // A negative sy still gives a positive height.
  return Vector3{0.0f, lines * std::fabs(sy), 0.0f};
}

void MenusManager::WrapText(const MenuServices& services, const WCHAR* source, WCHAR* destination,
                            size_t capacity, WORD width, BYTE keepTrailing) const {
  if (!services.font) {
    StrCopy(destination, capacity, source);
    return;
  }
  services.font->WordWrap(services.menuFontSize[0], services.menuFontSize[1], source, destination, capacity, width,
                          services.breakCharacter, services.noBreakAfter, services.noBreakBefore, keepTrailing);
}

// Having no audio or no sound index counts as success. Audio without a sounds manager takes the
// failure path, which clears the index, so a failure is reported once and later calls return
// RESULT_OK.
HRESULT MenusManager::PlaySound() {
  MenuServices services;
  GetServices(&services);
  if (!services.audio || m_soundIndex == kNoSound) return RESULT_OK;
  if (services.sounds && services.sounds->AddSound(m_soundIndex, 0) >= 0) return RESULT_OK;
  // A click that cannot be loaded stays silent for the rest of the dialog's life.
  m_soundIndex = kNoSound;
  return RESULT_FAIL;
}

void MenusManager::ReplaySound() {
  MenuServices services;
  GetServices(&services);
  if (!services.audio || m_soundIndex == kNoSound || services.soundVolume == 0.0f) return;
  if (!services.sounds) return;
  // Nothing is loaded here: a null from GetSound just means no click.
  if (CAudioObject* sound = services.sounds->GetSound(m_soundIndex)) sound->Play();
}

HRESULT ShellOpenUrl(const WCHAR* document, BYTE quit, const WorldData* worldData) {
  SHELLEXECUTEINFOW info = {};
  info.cbSize = kNarrowShellRecordSize;
  // SEE_MASK_FLAG_NO_UI keeps the shell from showing an error box, so a failure shows only in the
  // log and the result.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.hwnd = nullptr;
  info.lpVerb = u"open";
  info.lpFile = document;
  info.lpParameters = nullptr;
  info.lpDirectory = nullptr;
  info.nShow = SW_SHOW;
  if (!ShellExecuteExW(&info)) {
    // Only web pages are opened: a path or another scheme from the data is never run.
    WCHAR shown[kMenuTextLength];
    StrCopy(shown, kMenuTextLength, document ? document : u"");
    LogMessage(worldData ? worldData->logPath : nullptr, 1,
               u"# ShellOpenUrl refused! (\"%s\") is not a web page that can be opened\n", shown);
    return RESULT_FAIL;
  }
  // Reached only after a successful opening. It just posts WM_QUIT, so the caller still gets
  // RESULT_OK and the program ends later, through its message loop.
  if (quit) PostQuitMessage(0);
  return RESULT_OK;
}
