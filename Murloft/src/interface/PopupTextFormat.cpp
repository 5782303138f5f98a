/*
 * Puts integers into popup texts and reads the tag block of a page. FormatIntegers cuts each
 * conversion out with ScanConversion and hands it to FormatString, while FormatCodedIntegers and
 * ReadPageTags compare against characters coded by a SymbolCoder. Both formatters write through
 * Output, which keeps room for the terminator.
 */
#include "PopupTextFormat.h"

#include "CGameWorld.h"
#include "CStringsManager.h"
#include "GameWorldAccess.h"
#include "OrvaneFormat.h"

namespace {

// Longest conversion text that is given an argument ("%-+ #0" flags, a width, a precision).
constexpr size_t kSpecLength = 24;

class Output {
 public:
  Output(WCHAR* out, size_t capacity) : m_out(out), m_capacity(capacity) {}
  // One place is held back for the terminator: with a capacity of 5, four characters are kept and
  // later ones dropped.
  void Put(WCHAR c) {
    if (m_count + 1 < m_capacity) m_out[m_count++] = c;
  }
  // The room left, terminator included, for a formatter to write into directly.
  WCHAR* Tail() { return m_out + m_count; }
  size_t Room() const { return m_capacity - m_count; }
  // The count excludes the terminator and must be below Room(), or Finish would write outside the
  // buffer.
  void Took(size_t written) { m_count += written; }
  size_t Finish() {
    if (m_capacity) m_out[m_count] = 0;
    return m_count;
  }

 private:
  WCHAR* m_out;
  size_t m_capacity;
  size_t m_count = 0;
};

bool IsFlag(WCHAR c) { return c == u'-' || c == u'+' || c == u' ' || c == u'#' || c == u'0'; }
bool IsDecimal(WCHAR c) { return c >= u'0' && c <= u'9'; }
bool IsIntegerConversion(WCHAR c) { return c == u'd' || c == u'i' || c == u'u'; }

// The end of the conversion that starts at format[0] == '%': one past its conversion character,
// or at the terminator when the format ends first. *spec receives the conversion without its
// size letters, for FormatString.
const WCHAR* ScanConversion(const WCHAR* format, WCHAR* spec, size_t* specLength, bool* fits) {
  const WCHAR* p = format + 1;
  size_t n = 0;
  *fits = true;
  auto keep = [&](WCHAR c) {
    // A conversion too long for the buffer clears *fits, and the caller then copies it from the
    // format instead of using the shortened spec.
    if (n + 1 < kSpecLength) {
      spec[n++] = c;
    } else {
      *fits = false;
    }
  };
  keep(u'%');
  while (IsFlag(*p)) keep(*p++);
  while (IsDecimal(*p)) keep(*p++);
  if (*p == u'.') {
    keep(*p++);
    while (IsDecimal(*p)) keep(*p++);
  }
  // The arguments are plain integers whatever size the format names.
  while (*p == u'h' || *p == u'l') ++p;
  // "%05ld" ends up as "%05d". At the end of the format nothing is kept, so p never passes the
  // terminator.
  if (*p) keep(*p++);
  spec[n] = 0;
  *specLength = n;
  return p;
}

}  // namespace

// The coder holds a pointer to the manager's symbol table, not a copy, so it must not outlive that
// table.
SymbolCoder WorldSymbolCoder(const WorldData* worldData) {
  CGameWorld* world = GameWorldOf(worldData);
  const CStringsManager* strings = world ? world->GetStringsManager() : nullptr;
  return strings ? SymbolCoder(strings->GetSymbols(), strings->GetSymbolCount()) : SymbolCoder(nullptr, 0);
}

int SymbolCoder::Digit(WCHAR coded) const {
  // Reverses Coded by trying the ten digits, as the table only maps from plain to coded.
  for (int d = 0; d < 10; ++d) {
    if (Coded(WCHAR(u'0' + d)) == coded) return d;
  }
  return -1;
}

size_t FormatIntegers(WCHAR* out, size_t capacity, const WCHAR* format, const INT* args, UINT count) {
  if (!out || !capacity) return 0;
  Output o(out, capacity);
  UINT next = 0;
  for (const WCHAR* p = format ? format : u""; *p;) {
    if (*p != u'%') {
      o.Put(*p++);
      continue;
    }
    if (p[1] == u'%') {
      o.Put(u'%');
      p += 2;
      continue;
    }
    WCHAR spec[kSpecLength];
    size_t specLength = 0;
    bool fits = false;
    const WCHAR* end = ScanConversion(p, spec, &specLength, &fits);
    // A lone '%' at the end gives 0 here and "%5" gives '5'. Neither is an integer conversion, so
    // both are copied as written.
    const WCHAR conversion = specLength > 1 ? spec[specLength - 1] : 0;
    // A conversion that is copied uses up no argument: "%s %d" with 7 becomes "%s 7".
    if (fits && IsIntegerConversion(conversion) && next < count && args) {
      const INT value = args[next++];
      const int written = conversion == u'u' ? FormatString(o.Tail(), o.Room(), spec, unsigned(value))
                                             : FormatString(o.Tail(), o.Room(), spec, value);
      o.Took(size_t(written));
    } else {
      while (p < end) o.Put(*p++);
    }
    p = end;
  }
  return o.Finish();
}

size_t FormatCodedIntegers(WCHAR* out, size_t capacity, const WCHAR* format, const INT* args, UINT count,
                           const SymbolCoder& coder) {
  if (!out || !capacity) return 0;
  Output o(out, capacity);
  const WCHAR percent = coder.Coded(u'%');
  UINT next = 0;
  for (const WCHAR* p = format ? format : u""; *p;) {
    // The test of p[1] keeps the step of two from jumping over the terminator. Only one character
    // after the '%' is consumed, so flags and widths have no effect here: a coded "%02d" becomes
    // the number followed by "2d".
    if (*p == percent && p[1] && next < count && args) {
      // The longest value, -2147483648, needs 11 characters and a terminator.
      WCHAR digits[16];
      FormatString(digits, 16, u"%d", args[next++]);
      for (const WCHAR* d = digits; *d; ++d) o.Put(coder.Coded(*d));
      p += 2;
      continue;
    }
    o.Put(*p++);
  }
  return o.Finish();
}

const WCHAR* ReadPageTags(const WCHAR* page, const SymbolCoder& coder, PageTags* tags) {
  *tags = PageTags();
  if (!page) return page;
  const WCHAR block = coder.Coded(u'\\');
  if (*page != block) return page;
  const WCHAR* close = page + 1;
  while (*close && *close != block) ++close;
  if (!*close) return page;

  const WCHAR separator = coder.Coded(u',');
  const WCHAR equals = coder.Coded(u'=');
  // For a coded "\L=3,A=1\Hello" this loop sees "L=3" and "A=1", and the function returns the
  // address of "Hello".
  for (const WCHAR* tag = page + 1; tag < close;) {
    const WCHAR* end = tag;
    while (end < close && *end != separator) ++end;
    const size_t length = size_t(end - tag);
    // The length includes the name and the equals sign, so 3 means a single value character.
    if (length >= 3 && length - 2 <= kPopupTagValueLength && tag[1] == equals) {
      DWORD value = 0;
      bool digits = true;
      for (const WCHAR* c = tag + 2; c < end && digits; ++c) {
        const int d = coder.Digit(*c);
        if (d < 0) {
          digits = false;
        } else {
          // The test comes before the multiplication, which could wrap. From 429496729 a digit 5
          // still gives 4294967295, while a 6 is held at that value, and further digits leave it
          // there.
          value = value > (0xFFFFFFFFu - DWORD(d)) / 10u ? 0xFFFFFFFFu : value * 10u + DWORD(d);
        }
      }
      // When a tag is repeated, the later valid one wins.
      if (digits && tag[0] == coder.Coded(u'L')) {
        tags->hasLabel = true;
        tags->labelNumber = value;
      } else if (digits && tag[0] == coder.Coded(u'A')) {
        tags->hasArrow = true;
        tags->arrowIndex = value;
      }
      // "S=" is read and dropped, like any other name.
    }
    // Steps over the separator, so even an empty tag between two commas moves the loop forward.
    tag = end < close ? end + 1 : close;
  }
  return close + 1;
}
