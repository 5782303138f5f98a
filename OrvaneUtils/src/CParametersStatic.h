// The settings reader over an 8-bit INI-style text held in memory (not owned). Sections are
// "[NAME]" lines, keys "KEY = value" lines; names are compared case-sensitively, blanks inside
// them are ignored, and "/" or ";" before the "=" makes a line a comment. Only the first section
// of a name is searched, up to the next line that begins with "[". A leading UTF-8 byte-order
// mark is skipped; a leading UTF-16LE one makes the text wide, two bytes to a character.
#pragma once

#include <cstddef>

#include "CParameters.h"

// Line and value buffers of a lookup, in characters; longer lines are cut.
constexpr size_t kParametersLineCapacity = 4096;

class CParametersStatic : public CParameters {
 public:
  CParametersStatic(const void* text, size_t length);
  ~CParametersStatic() override;
  CParametersStatic(const CParametersStatic&) = delete;
  CParametersStatic& operator=(const CParametersStatic&) = delete;

  // Decimal integer (leading blanks, sign, digits), true when not 0.
  BYTE GetBool(const WCHAR* section, const WCHAR* key, BYTE defaultValue) override;
  // Only values made wholly of "+", "-" and digits; anything else (a trailing comment too) gives
  // the default.
  BYTE GetByte(const WCHAR* section, const WCHAR* key, BYTE defaultValue) override;
  SHORT GetShort(const WCHAR* section, const WCHAR* key, SHORT defaultValue) override;
  INT GetInt(const WCHAR* section, const WCHAR* key, INT defaultValue) override;
  // An optional "0x", then up to eight hexadecimal digits.
  DWORD GetHex(const WCHAR* section, const WCHAR* key, DWORD defaultValue) override;
  // Parsed in the C locale whatever the process locale.
  float GetFloat(const WCHAR* section, const WCHAR* key, float defaultValue) override;
  double GetDouble(const WCHAR* section, const WCHAR* key, double defaultValue) override;
  // The value, even an empty one, and 0; the default and 0x80000001 when the key is missing.
  HRESULT GetString(const WCHAR* section, const WCHAR* key, const WCHAR* defaultValue, WCHAR* output,
                    DWORD capacity) override;
  // prefix + value and 0 when the value is not empty. Otherwise prefix + default and 0x80000001,
  // or 0x80000001 with the output untouched when the default is empty. A path that does not fit
  // the capacity leaves an empty output and answers 0x80000001.
  HRESULT GetPath(const WCHAR* section, const WCHAR* key, const WCHAR* defaultValue, WCHAR* output,
                  DWORD capacity, const WCHAR* prefix) override;

  size_t GetTextLength() const { return m_length; }

  // Descrambles text in place when key is not 0 and its first little-endian 32-bit word equals
  // its length.
  static void Descramble(BYTE* text, size_t length, DWORD key);

 protected:
  // For the kinds that fill their own buffer after construction.
  void SetText(const BYTE* text, size_t length);

  // Finds key in section, through the section cache when it is on. value and line hold
  // kParametersLineCapacity characters.
  virtual bool FindValue(const BYTE* text, size_t length, const WCHAR* section, const WCHAR* key, WCHAR* value,
                         size_t* equalsIndex, WCHAR* line);
  // Scans from start (from inside the section when start is not 0). Returns where the found
  // section's body starts, with the value copied out, or 0.
  virtual size_t ScanText(const BYTE* text, size_t length, const WCHAR* section, const WCHAR* key, WCHAR* value,
                          size_t* equalsIndex, WCHAR* line, size_t start);

 private:
  // Looks key up; true with the value when found.
  bool Lookup(const WCHAR* section, const WCHAR* key, WCHAR* value);
  // A value made wholly of signs and digits, read as a decimal integer.
  bool LookupInteger(const WCHAR* section, const WCHAR* key, long long* number);
  // A value that is not empty, read as a C-locale floating-point number.
  bool LookupReal(const WCHAR* section, const WCHAR* key, double* number);
  void CacheSection(const WCHAR* section);

  size_t m_cachedPosition = 0;
  WCHAR* m_cachedSection = nullptr;
  const BYTE* m_text;
  size_t m_length;
};
