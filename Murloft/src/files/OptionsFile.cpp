/*
 * Moves the options record to and from its fixed binary layout, one field after another, so the
 * order in ReadFields and WriteOptionsFile must stay the same. Numbers are brought into range as
 * they are read, and the three account texts pass through ComplementUnits in both directions.
 * Reading goes straight into the caller's record, which therefore needs usable values beforehand
 * in case the file ends early.
 */
#include "OptionsFile.h"

#include <cmath>

#include "OrvaneResult.h"
#include "SaveFields.h"

namespace {

constexpr BYTE kLastSlot = kProfileSlotCount - 1;

float UnitVolume(float value) {
  // The negated test also catches a NaN, which compares false with everything; value <= 0.0f would
  // let it through.
  if (!(value > 0.0f)) return 0.0f;
  return value > 1.0f ? 1.0f : value;
}

// A complemented field of units into a text of units + 1.
bool ReadHiddenText(CStream* stream, WCHAR* text, size_t units) {
  // The buffer is sized by the e-mail field, so units must not exceed kOptionsEmailUnits here or
  // in WriteHiddenText.
  WCHAR stored[kOptionsEmailUnits];
  if (!ReadUnits(stream, stored, units)) return false;
  ComplementUnits(stored, text, units);
  text[units] = 0;
  return true;
}

bool WriteHiddenText(CStream* stream, const WCHAR* text, size_t units) {
  WCHAR stored[kOptionsEmailUnits];
  ComplementUnits(text, stored, units);
  return WriteUnits(stream, stored, units);
}

HRESULT ReadFields(CStream* stream, OptionsFile* o) {
  WORD version;
  BYTE marker;
  if (!ReadWord(stream, &version) || version != kOptionsVersion) return RESULT_FAIL;
  if (!ReadByte(stream, &marker) || marker != kOptionsMarker) return RESULT_FAIL;
  if (!ReadByte(stream, &o->fullscreen)) return RESULT_FAIL;
  INT language;
  if (!ReadInt(stream, &language)) return RESULT_FAIL;
  // A stored -1 becomes 0 and a stored 12 becomes 11, so the result can index a table of twelve
  // languages.
  o->language = language < 0 ? 0 : (language >= kOptionsLanguageCount ? kOptionsLanguageCount - 1 : language);
  if (!ReadByte(stream, &o->currentSlot)) return RESULT_FAIL;
  float volume;
  if (!ReadFloat(stream, &volume)) return RESULT_FAIL;
  o->musicVolume = UnitVolume(volume);
  if (!ReadFloat(stream, &volume)) return RESULT_FAIL;
  o->soundVolume = UnitVolume(volume);
  BYTE brightness;
  if (!ReadByte(stream, &brightness)) return RESULT_FAIL;
  o->brightness = brightness;
  for (auto& name : o->names) {
    if (!ReadByte(stream, &marker) || marker != kOptionsMarker) return RESULT_FAIL;
    if (!ReadUnits(stream, name, kProfileNameLength)) return RESULT_FAIL;
    // The field has no room for a terminator of its own.
    name[kProfileNameLength - 1] = 0;
  }
  if (!ReadByte(stream, &o->registered)) return RESULT_FAIL;
  if (!ReadHiddenText(stream, o->login, kOptionsLoginUnits)) return RESULT_FAIL;
  if (!ReadHiddenText(stream, o->password, kOptionsPasswordUnits)) return RESULT_FAIL;
  if (!ReadHiddenText(stream, o->email, kOptionsEmailUnits)) return RESULT_FAIL;
  return RESULT_OK;
}

}  // namespace

// For 16-bit units, 0x0041, 0, 0x0042 becomes 0xFFBE, 0, 0: once a zero is met, ended stays set
// and whatever followed it is dropped. The zero itself is not complemented, as it marks the end in
// both forms.
void ComplementUnits(const WCHAR* source, WCHAR* destination, size_t count) {
  bool ended = false;
  for (size_t i = 0; i < count; ++i) {
    ended = ended || source[i] == 0;
    destination[i] = ended ? WCHAR(0) : WCHAR(~source[i]);
  }
}

HRESULT ReadOptionsFile(CStream* stream, OptionsFile* options) {
  HRESULT result = stream ? ReadFields(stream, options) : RESULT_FAIL;
  // This runs after a failed read too, even with a null stream, so currentSlot must be set before
  // the call.
  if (options->currentSlot > kLastSlot) options->currentSlot = kLastSlot;
  return result;
}

bool WriteOptionsFile(CStream* stream, const OptionsFile& o) {
  if (!WriteWord(stream, kOptionsVersion) || !WriteByte(stream, kOptionsMarker) || !WriteByte(stream, o.fullscreen) ||
      !WriteInt(stream, o.language) || !WriteByte(stream, o.currentSlot) || !WriteFloat(stream, o.musicVolume) ||
      !WriteFloat(stream, o.soundVolume) || !WriteByte(stream, BYTE(o.brightness))) {
    return false;
  }
  for (const auto& name : o.names) {
    WCHAR field[kProfileNameLength];
    for (int i = 0; i < kProfileNameLength; ++i) field[i] = name[i];
    // The last unit is forced to zero in a copy, as the record is const; a name filling the whole
    // field loses its final unit.
    field[kProfileNameLength - 1] = 0;
    if (!WriteByte(stream, kOptionsMarker) || !WriteUnits(stream, field, kProfileNameLength)) return false;
  }
  return WriteByte(stream, o.registered) && WriteHiddenText(stream, o.login, kOptionsLoginUnits) &&
         WriteHiddenText(stream, o.password, kOptionsPasswordUnits) &&
         WriteHiddenText(stream, o.email, kOptionsEmailUnits);
}
