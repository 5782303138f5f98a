// The options file: the display mode, language, volumes, brightness, the three players' names and
// the scoring account, 326 bytes in a fixed layout. The account's login, password field and
// e-mail are stored with every unit complemented up to the first zero unit.
#pragma once

#include "EngineFwd.h"
#include "GameState.h"
#include "win32/Win32Types.h"

constexpr WORD kOptionsVersion = 14;
constexpr BYTE kOptionsMarker = 2;
constexpr size_t kOptionsFileSize = 326;
constexpr int kOptionsLanguageCount = 12;
constexpr int kOptionsLoginUnits = kLoginLength - 1;
constexpr int kOptionsPasswordUnits = kPasswordLength - 1;
constexpr int kOptionsEmailUnits = kEmailLength - 1;

struct OptionsFile {
  BYTE fullscreen;
  INT language;  // 0 to 11
  BYTE currentSlot;  // 0 to 2
  float musicVolume;  // 0 to 1
  float soundVolume;
  WORD brightness;  // 0 to 255 as read; the low byte is written
  WCHAR names[kProfileSlotCount][kProfileNameLength];  // the last unit is always 0
  BYTE registered;
  WCHAR login[kLoginLength];
  WCHAR password[kPasswordLength];  // what the password field held: empty in files written here
  WCHAR email[kEmailLength];
};

// Reads the fields in file order into options, each kept within its range (a volume that is not
// a number becomes 0). A wrong version or marker or a short read stops the reading with
// 0x80000001; the fields read before it stay, and the current slot is kept at most 2 in every
// case. 0 when the whole file was read.
HRESULT ReadOptionsFile(CStream* stream, OptionsFile* options);

// The 326 bytes of the file, the password field as given. False at the first failed write.
bool WriteOptionsFile(CStream* stream, const OptionsFile& options);

// Complements each unit up to the first zero unit; that one and the rest become zeros. The
// stored form and the plain one turn into each other.
void ComplementUnits(const WCHAR* source, WCHAR* destination, size_t count);
