#include "CParametersStatic.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "OrvaneBytes.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"

namespace {

// A line keeps at most this many characters before its end character.
constexpr size_t kLineCharacters = kParametersLineCapacity - 2;
// Integers are taken from at most this many characters, floats from at most this many bytes.
constexpr size_t kIntegerCharacters = 19;
constexpr size_t kFloatCharacters = 259;

bool IsBlank(WCHAR c) { return c == u' ' || c == u'\t'; }
bool IsSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// How the characters of a text are stored: one byte each, or two (UTF-16, low byte first).
enum class TextForm { kBytes, kWide };

// Where the first line begins: after a UTF-8 byte-order mark, which editors write and which is
// no part of the text, or after a UTF-16LE one, which makes the text wide.
size_t TextStart(const BYTE* text, size_t length, TextForm* form) {
  *form = TextForm::kBytes;
  if (length >= 3 && text[0] == 0xEF && text[1] == 0xBB && text[2] == 0xBF) return 3;
  if (length >= 2 && text[0] == 0xFF && text[1] == 0xFE) {
    *form = TextForm::kWide;
    return 2;
  }
  return 0;
}

// Reads the line at *position into line (cut to kLineCharacters, the rest skipped); false at the
// end of the text. A line ends at CR, LF or a zero character; a wide text's odd last byte is no
// character.
bool ReadLine(const BYTE* text, size_t length, TextForm form, size_t* position, WCHAR* line) {
  size_t p = *position;
  const size_t width = form == TextForm::kWide ? 2 : 1;
  if (p + width > length) return false;
  size_t n = 0;
  while (p + width <= length) {
    WCHAR c = form == TextForm::kWide ? WCHAR(text[p] | (text[p + 1] << 8)) : WCHAR(text[p]);
    p += width;
    if (c == u'\r' || c == u'\n' || c == 0) break;
    if (n < kLineCharacters) line[n++] = c;
  }
  line[n] = 0;
  *position = p;
  return true;
}

// Optional blanks, "[", the name with blanks ignored, "]"; the rest of the line is ignored.
bool MatchSection(const WCHAR* line, const WCHAR* section) {
  size_t i = 0;
  while (IsBlank(line[i])) ++i;
  if (line[i] != u'[') return false;
  size_t s = 0;
  for (++i; line[i]; ++i) {
    WCHAR c = line[i];
    if (IsBlank(c)) continue;
    if (c == u']') return section[s] == 0;
    if (section[s] != c) return false;
    ++s;
  }
  return false;
}

// The key with blanks ignored, then "="; a "/" or ";" before the "=" makes a comment.
bool MatchKey(const WCHAR* line, const WCHAR* key, size_t* equalsIndex) {
  size_t k = 0;
  for (size_t i = 0; line[i]; ++i) {
    WCHAR c = line[i];
    if (IsBlank(c)) continue;
    if (c == u'/' || c == u';') return false;
    if (c == u'=') {
      if (key[k] != 0) return false;
      *equalsIndex = i;
      return true;
    }
    if (key[k] != c) return false;
    ++k;
  }
  return false;
}

// The value: after the "=", less its leading blanks, to the end of the line.
void ExtractValue(const WCHAR* line, size_t equalsIndex, WCHAR* value) {
  const WCHAR* p = line + equalsIndex + 1;
  while (IsBlank(*p)) ++p;
  StrCopy(value, kParametersLineCapacity, p);
}

// Leading white space, an optional sign and digits, as the platform's wide atol reads them, over
// at most kIntegerCharacters characters; saturates at the 32-bit range.
long long ParseInteger(const WCHAR* value) {
  size_t i = 0;
  while (i < kIntegerCharacters && value[i] < 0x80 && IsSpace(value[i])) ++i;
  bool negative = false;
  if (i < kIntegerCharacters && (value[i] == u'+' || value[i] == u'-')) negative = value[i++] == u'-';
  long long n = 0;
  for (; i < kIntegerCharacters && value[i] >= u'0' && value[i] <= u'9'; ++i) {
    if (n <= 0x80000000LL) n = n * 10 + (value[i] - u'0');
  }
  if (negative) n = -n;
  if (n > std::numeric_limits<INT>::max()) return std::numeric_limits<INT>::max();
  if (n < std::numeric_limits<INT>::min()) return std::numeric_limits<INT>::min();
  return n;
}

int HexDigit(WCHAR c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Decimal magnitude of an out-of-range number: positive means it overflowed.
long long DecimalMagnitude(const char* begin, const char* end, bool hex) {
  const char* p = begin;
  long long digits = 0;
  bool nonZero = false;
  for (; p < end && *p != '.' && *p != 'e' && *p != 'E' && *p != 'p' && *p != 'P'; ++p) {
    if (*p != '0') nonZero = true;
    if (nonZero) ++digits;
  }
  if (!nonZero && p < end && *p == '.') {
    for (++p; p < end && *p == '0'; ++p) --digits;
  }
  while (p < end && *p != 'e' && *p != 'E' && *p != 'p' && *p != 'P') ++p;
  long long exponent = 0;
  if (p < end) {
    ++p;
    bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
      if (exponent < 100000000) exponent = exponent * 10 + (*p - '0');
    }
    if (negative) exponent = -exponent;
  }
  return hex ? digits * 4 + exponent : digits + exponent;
}

// As atof reads a number, but always in the C locale: leading white space, a sign, then the
// longest decimal or hexadecimal number; 0 when there is none.
double ParseDouble(const char* text) {
  const char* p = text;
  while (IsSpace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (*p == '+' || *p == '-') return 0.0;
  const char* end = p;
  while (*end) ++end;
  bool hex = p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
  const char* start = hex ? p + 2 : p;
  double value = 0.0;
  std::from_chars_result r =
      std::from_chars(start, end, value, hex ? std::chars_format::hex : std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    value = DecimalMagnitude(start, r.ptr, hex) > 0 ? HUGE_VAL : 0.0;
  } else if (r.ec != std::errc()) {
    value = 0.0;
  }
  return negative ? -value : value;
}

}  // namespace

CParametersStatic::CParametersStatic(const void* text, size_t length)
    : m_text(static_cast<const BYTE*>(text)), m_length(text ? length : 0) {}

CParametersStatic::~CParametersStatic() {
  if (m_cachedSection) EngineFree(m_cachedSection, "UtilsParameters_Static", __LINE__);
}

void CParametersStatic::SetText(const BYTE* text, size_t length) {
  m_text = text;
  m_length = text ? length : 0;
  m_cachedPosition = 0;
}

void CParametersStatic::Descramble(BYTE* text, size_t length, DWORD key) {
  if (key == 0 || !text || length < 4 || ReadLE32(text) != length) return;
  BYTE keyBytes[4];
  ScrambleKeyBytes(key, keyBytes);
  XorBuffer(text, length, keyBytes, 4);
}

void CParametersStatic::CacheSection(const WCHAR* section) {
  if (m_cachedSection && StrCompare(m_cachedSection, section) == RESULT_OK) return;
  if (m_cachedSection) EngineFree(m_cachedSection, "UtilsParameters_Static", __LINE__);
  m_cachedSection = StrDup(section);
}

size_t CParametersStatic::ScanText(const BYTE* text, size_t length, const WCHAR* section, const WCHAR* key,
                                   WCHAR* value, size_t* equalsIndex, WCHAR* line, size_t start) {
  TextForm form;
  const size_t first = TextStart(text, length, &form);
  size_t position = start != 0 ? start : first;
  size_t bodyStart = position;
  bool inside = start != 0;
  while (ReadLine(text, length, form, &position, line)) {
    if (!line[0]) continue;
    if (!inside) {
      bodyStart = position;
      inside = MatchSection(line, section);
      continue;
    }
    if (line[0] == u'[') return 0;
    if (MatchKey(line, key, equalsIndex)) {
      ExtractValue(line, *equalsIndex, value);
      return bodyStart;
    }
  }
  return 0;
}

bool CParametersStatic::FindValue(const BYTE* text, size_t length, const WCHAR* section, const WCHAR* key,
                                  WCHAR* value, size_t* equalsIndex, WCHAR* line) {
  if (length == 0) return false;
  bool scannedFromStart = false;
  if (m_sectionCache == 1) {
    // A cached position belongs to the cached section only; without one, start from the top.
    if (!m_cachedSection || StrCompare(m_cachedSection, section) != RESULT_OK) m_cachedPosition = 0;
    scannedFromStart = m_cachedPosition == 0;
    m_cachedPosition = ScanText(text, length, section, key, value, equalsIndex, line, m_cachedPosition);
    if (m_cachedPosition) {
      CacheSection(section);
      return true;
    }
  }
  if (!scannedFromStart) m_cachedPosition = ScanText(text, length, section, key, value, equalsIndex, line, 0);
  if (!m_cachedPosition) return false;
  if (m_sectionCache == 1) CacheSection(section);
  return true;
}

bool CParametersStatic::Lookup(const WCHAR* section, const WCHAR* key, WCHAR* value) {
  if (!section || !key) return false;
  WCHAR line[kParametersLineCapacity];
  size_t equalsIndex = 0;
  return FindValue(m_text, m_length, section, key, value, &equalsIndex, line);
}

BYTE CParametersStatic::GetBool(const WCHAR* section, const WCHAR* key, BYTE defaultValue) {
  WCHAR value[kParametersLineCapacity];
  if (!Lookup(section, key, value) || !value[0]) return defaultValue;
  return ParseInteger(value) != 0 ? 1 : 0;
}

bool CParametersStatic::LookupInteger(const WCHAR* section, const WCHAR* key, long long* number) {
  WCHAR value[kParametersLineCapacity];
  if (!Lookup(section, key, value) || !StrIsNumber(value)) return false;
  *number = ParseInteger(value);
  return true;
}

BYTE CParametersStatic::GetByte(const WCHAR* section, const WCHAR* key, BYTE defaultValue) {
  long long n;
  return LookupInteger(section, key, &n) ? BYTE(n) : defaultValue;
}

SHORT CParametersStatic::GetShort(const WCHAR* section, const WCHAR* key, SHORT defaultValue) {
  long long n;
  return LookupInteger(section, key, &n) ? SHORT(WORD(n)) : defaultValue;
}

INT CParametersStatic::GetInt(const WCHAR* section, const WCHAR* key, INT defaultValue) {
  long long n;
  return LookupInteger(section, key, &n) ? INT(n) : defaultValue;
}

DWORD CParametersStatic::GetHex(const WCHAR* section, const WCHAR* key, DWORD defaultValue) {
  WCHAR value[kParametersLineCapacity];
  if (!Lookup(section, key, value) || !value[0]) return defaultValue;
  const WCHAR* p = value;
  if (p[0] == u'0' && (p[1] == u'x' || p[1] == u'X')) p += 2;
  DWORD result = 0;
  int digits = 0;
  for (; digits < 8 && HexDigit(p[digits]) >= 0; ++digits) result = (result << 4) | DWORD(HexDigit(p[digits]));
  return digits > 0 ? result : defaultValue;
}

bool CParametersStatic::LookupReal(const WCHAR* section, const WCHAR* key, double* number) {
  WCHAR value[kParametersLineCapacity];
  if (!Lookup(section, key, value) || !value[0]) return false;
  char narrow[kFloatCharacters + 1];
  WideToNarrow(value, narrow, sizeof narrow);
  *number = ParseDouble(narrow);
  return true;
}

double CParametersStatic::GetDouble(const WCHAR* section, const WCHAR* key, double defaultValue) {
  double d;
  return LookupReal(section, key, &d) ? d : defaultValue;
}

float CParametersStatic::GetFloat(const WCHAR* section, const WCHAR* key, float defaultValue) {
  double d;
  if (!LookupReal(section, key, &d)) return defaultValue;
  // Out of the float range the conversion is undefined: such values become infinite.
  if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) {
    return d > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
  }
  return float(d);
}

HRESULT CParametersStatic::GetString(const WCHAR* section, const WCHAR* key, const WCHAR* defaultValue,
                                     WCHAR* output, DWORD capacity) {
  WCHAR value[kParametersLineCapacity];
  if (Lookup(section, key, value)) {
    StrCopy(output, capacity, value);
    return RESULT_OK;
  }
  StrCopy(output, capacity, defaultValue);
  return RESULT_FAIL;
}

namespace {

// prefix + text into output when it fits; otherwise an empty output. True when it fitted.
bool ComposePath(WCHAR* output, DWORD capacity, const WCHAR* prefix, const WCHAR* text) {
  if (!output || capacity == 0) return false;
  size_t prefixLength = prefix ? StrLenW(prefix) : 0;
  size_t textLength = StrLenW(text);
  if (prefixLength + textLength >= capacity) {
    output[0] = 0;
    return false;
  }
  StrCopy(output, capacity, prefix);
  StrCopy(output + prefixLength, capacity - prefixLength, text);
  return true;
}

}  // namespace

HRESULT CParametersStatic::GetPath(const WCHAR* section, const WCHAR* key, const WCHAR* defaultValue, WCHAR* output,
                                   DWORD capacity, const WCHAR* prefix) {
  WCHAR value[kParametersLineCapacity];
  if (Lookup(section, key, value) && value[0]) {
    return ComposePath(output, capacity, prefix, value) ? RESULT_OK : RESULT_FAIL;
  }
  if (!defaultValue || !defaultValue[0]) return RESULT_FAIL;
  ComposePath(output, capacity, prefix, defaultValue);
  return RESULT_FAIL;
}
