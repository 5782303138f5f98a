/*
 * Walks a wide format text once, copying plain characters and turning each conversion into output.
 * ParseConversion collects flags, width, precision and size into a Conversion, taking "*" values
 * from the argument list; the switch in FormatStringV then fetches the argument itself and hands
 * it to PutNumber, PutText or PutChar. Output passes through one WideOutput, which drops what does
 * not fit, so the helpers need no length checks. Arguments must be fetched in format order and
 * with the right type, since a va_list can be neither checked nor rewound.
 */
#include "OrvaneFormat.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// Widths and precisions beyond this are clamped: no buffer of the program comes near it.
constexpr int kMaxFieldWidth = 1 << 16;

const char kNullText[] = "(null)";

// Bounded writer over the caller's buffer. count_ stays below a non-zero capacity_, so Finish has
// room for the terminator.
class WideOutput {
 public:
  WideOutput(WCHAR* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) {}

  void Put(WCHAR c) {
    // Adding to count_ rather than subtracting from capacity_ keeps a capacity of 0 from wrapping
    // around. Capacity 4 takes three characters.
    if (count_ + 1 < capacity_) buffer_[count_++] = c;
  }
  void Repeat(WCHAR c, int times) {
    for (int i = 0; i < times; ++i) Put(c);
  }
  void Finish() {
    if (capacity_ > 0) buffer_[count_] = 0;
  }
  int Count() const { return int(count_); }

 private:
  WCHAR* buffer_;
  size_t capacity_;
  size_t count_ = 0;
};

enum class Size { kDefault, kChar, kShort, kLong, kLongLong, kLongDouble, kSizeT, kIntMax, kPtrDiff, kInt32, kWide };

// One "%..." conversion of the format text: its flags, width, precision and argument size.
struct Conversion {
  bool left = false;
  bool plus = false;
  bool space = false;
  bool alternate = false;
  bool zero = false;
  int width = 0;
  // -1 means that no precision was given, which differs from 0: "%.0s" prints nothing, "%s" the
  // whole text.
  int precision = -1;
  Size size = Size::kDefault;
};

// Limits the upper end only; callers pass values that are already non-negative.
int ClampField(long long value) { return value > kMaxFieldWidth ? kMaxFieldWidth : int(value); }

// A string field: narrow bytes are widened, the precision cuts, the width pads with blanks.
template <typename Char>
void PutText(WideOutput& out, const Conversion& conv, const Char* text) {
  size_t length = 0;
  while (text[length] && (conv.precision < 0 || length < size_t(conv.precision))) ++length;
  // With width 6 and precision 3, "abcdef" has length 3 and pad 3: three blanks, then "abc", or
  // the reverse with the "-" flag.
  int pad = conv.width > int(length) ? conv.width - int(length) : 0;
  if (!conv.left) out.Repeat(u' ', pad);
  for (size_t i = 0; i < length; ++i) {
    if constexpr (sizeof(Char) == 1) {
      // Without the step through unsigned char, a byte such as 0xE9 would become 0xFFE9 where char
      // is signed.
      out.Put(WCHAR(static_cast<unsigned char>(text[i])));
    } else {
      out.Put(WCHAR(text[i]));
    }
  }
  if (conv.left) out.Repeat(u' ', pad);
}

void PutNullText(WideOutput& out, const Conversion& conv) { PutText(out, conv, kNullText); }

void PutChar(WideOutput& out, const Conversion& conv, WCHAR c) {
  int pad = conv.width > 1 ? conv.width - 1 : 0;
  if (!conv.left) out.Repeat(u' ', pad);
  out.Put(c);
  if (conv.left) out.Repeat(u' ', pad);
}

// Numbers go through the C library's narrow formatter, which already knows every flag; its 8-bit
// result is plain ASCII.
std::string NarrowFormat(const Conversion& conv, const char* size, char letter) {
  std::string s = "%";
  if (conv.left) s += '-';
  if (conv.plus) s += '+';
  if (conv.space) s += ' ';
  if (conv.alternate) s += '#';
  if (conv.zero) s += '0';
  // A width of 0 is left out, since the digit would be read back as the zero flag.
  if (conv.width > 0) s += std::to_string(conv.width);
  if (conv.precision >= 0) s += '.' + std::to_string(conv.precision);
  s += size;
  s += letter;
  return s;
}

// Formats into a stack buffer first. snprintf returns the full length needed, so a result of 128
// characters or more is formatted again into a string of that length plus the zero. The type of
// value must match size and letter, because the format text is built at run time.
template <typename Value>
void PutNumber(WideOutput& out, const Conversion& conv, const char* size, char letter, Value value) {
  std::string fmt = NarrowFormat(conv, size, letter);
  char small[128];
  int n = std::snprintf(small, sizeof small, fmt.c_str(), value);
  if (n < 0) return;
  const char* text = small;
  std::string large;
  if (size_t(n) >= sizeof small) {
    large.resize(size_t(n) + 1);
    std::snprintf(&large[0], large.size(), fmt.c_str(), value);
    text = large.c_str();
  }
  for (int i = 0; i < n; ++i) out.Put(WCHAR(static_cast<unsigned char>(text[i])));
}

// va_arg must name the type after promotion: char and short arrive as int and are cut back
// afterwards, so 0x1FF with "hh" becomes -1.
long long SignedArgument(Size size, va_list& args) {
  switch (size) {
    case Size::kChar: return static_cast<signed char>(va_arg(args, int));
    case Size::kShort: return static_cast<short>(va_arg(args, int));
    case Size::kLong: return va_arg(args, long);
    case Size::kLongLong: return va_arg(args, long long);
    case Size::kSizeT:
    case Size::kPtrDiff: return va_arg(args, ptrdiff_t);
    case Size::kIntMax: return va_arg(args, intmax_t);
    case Size::kInt32: return va_arg(args, int32_t);
    default: return va_arg(args, int);
  }
}

unsigned long long UnsignedArgument(Size size, va_list& args) {
  switch (size) {
    case Size::kChar: return static_cast<unsigned char>(va_arg(args, unsigned int));
    case Size::kShort: return static_cast<unsigned short>(va_arg(args, unsigned int));
    case Size::kLong: return va_arg(args, unsigned long);
    case Size::kLongLong: return va_arg(args, unsigned long long);
    case Size::kSizeT:
    case Size::kPtrDiff: return va_arg(args, size_t);
    case Size::kIntMax: return va_arg(args, uintmax_t);
    case Size::kInt32: return va_arg(args, uint32_t);
    default: return va_arg(args, unsigned int);
  }
}

// Reads flags, width, precision and size after a "%"; returns the conversion character's position.
const WCHAR* ParseConversion(const WCHAR* p, Conversion& conv, va_list& args) {
  // Flags may come in any order and repeat. In "%08d" the 0 is taken here and only the 8 is left
  // as the width.
  for (;; ++p) {
    if (*p == u'-') {
      conv.left = true;
    } else if (*p == u'+') {
      conv.plus = true;
    } else if (*p == u' ') {
      conv.space = true;
    } else if (*p == u'#') {
      conv.alternate = true;
    } else if (*p == u'0') {
      conv.zero = true;
    } else {
      break;
    }
  }
  if (*p == u'*') {
    int w = va_arg(args, int);
    if (w < 0) {
      conv.left = true;
      // INT32_MIN has no positive counterpart in an int, so it goes straight to the limit instead
      // of being negated.
      w = w == INT32_MIN ? kMaxFieldWidth : -w;
    }
    conv.width = ClampField(w);
    ++p;
  } else {
    long long w = 0;
    for (; *p >= u'0' && *p <= u'9'; ++p) {
      // Digits past the limit are skipped but no longer added, so a long run cannot overflow: w
      // never exceeds 655369.
      if (w <= kMaxFieldWidth) w = w * 10 + (*p - u'0');
    }
    conv.width = ClampField(w);
  }
  if (*p == u'.') {
    ++p;
    if (*p == u'*') {
      int pr = va_arg(args, int);
      // A negative "*" precision counts as none given, unlike a negative width, which turns into
      // left alignment.
      conv.precision = pr < 0 ? -1 : ClampField(pr);
      ++p;
    } else {
      // A "." without digits leaves this at 0, so "%.f" has precision 0.
      long long pr = 0;
      for (; *p >= u'0' && *p <= u'9'; ++p) {
        if (pr <= kMaxFieldWidth) pr = pr * 10 + (*p - u'0');
      }
      conv.precision = ClampField(pr);
    }
  }
  switch (*p) {
    case u'h':
      ++p;
      if (*p == u'h') {
        ++p;
        conv.size = Size::kChar;
      } else {
        conv.size = Size::kShort;
      }
      break;
    case u'l':
      ++p;
      if (*p == u'l') {
        ++p;
        conv.size = Size::kLongLong;
      } else {
        conv.size = Size::kLong;
      }
      break;
    case u'w':
      ++p;
      conv.size = Size::kWide;
      break;
    case u'L':
      ++p;
      conv.size = Size::kLongDouble;
      break;
    case u'z':
      ++p;
      conv.size = Size::kSizeT;
      break;
    case u'j':
      ++p;
      conv.size = Size::kIntMax;
      break;
    case u't':
      ++p;
      conv.size = Size::kPtrDiff;
      break;
    case u'I':
      // p[2] is read only when p[1] matched, so the look-ahead cannot pass the terminator.
      if (p[1] == u'6' && p[2] == u'4') {
        p += 3;
        conv.size = Size::kLongLong;
      } else if (p[1] == u'3' && p[2] == u'2') {
        p += 3;
        conv.size = Size::kInt32;
      } else {
        ++p;
        conv.size = Size::kSizeT;
      }
      break;
    default:
      break;
  }
  return p;
}

bool IsWideSize(Size size) { return size == Size::kLong || size == Size::kWide; }

}  // namespace

int FormatString(WCHAR* buffer, size_t capacity, const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  int n = FormatStringV(buffer, capacity, format, args);
  va_end(args);
  return n;
}

int FormatStringV(WCHAR* buffer, size_t capacity, const WCHAR* format, va_list argsIn) {
  // Without a buffer nothing is stored, and the result is 0 rather than the length that would be
  // needed.
  if (!buffer) capacity = 0;
  WideOutput out(buffer, capacity);
  if (!format) {
    out.Finish();
    return 0;
  }
  va_list args;
  // Where va_list is an array type, the parameter has decayed to a pointer and could not bind to
  // the helpers' va_list&; a local copy can.
  va_copy(args, argsIn);
  for (const WCHAR* p = format; *p; ++p) {
    if (*p != u'%') {
      out.Put(*p);
      continue;
    }
    const WCHAR* start = p;
    Conversion conv;
    p = ParseConversion(p + 1, conv, args);
    // The format ended inside a conversion, as in "50%". Leaving here keeps the loop's ++p from
    // stepping over the terminator; the output is "50".
    if (!*p) break;
    switch (*p) {
      case u'%':
        out.Put(u'%');
        break;
      case u'd':
      case u'i':
        // The argument was already widened to long long, so "ll" is right whatever size the format
        // named.
        PutNumber(out, conv, "ll", 'd', SignedArgument(conv.size, args));
        break;
      case u'u':
      case u'o':
      case u'x':
      case u'X':
        PutNumber(out, conv, "ll", char(*p), UnsignedArgument(conv.size, args));
        break;
      case u'f':
      case u'F':
      case u'e':
      case u'E':
      case u'g':
      case u'G':
      case u'a':
      case u'A':
        if (conv.size == Size::kLongDouble) {
          PutNumber(out, conv, "L", char(*p), va_arg(args, long double));
        } else {
          PutNumber(out, conv, "", char(*p), va_arg(args, double));
        }
        break;
      case u'c':
      case u'C': {
        bool narrow = (*p == u'C') ? !IsWideSize(conv.size) : conv.size == Size::kShort;
        // Characters passed through "..." are promoted, so narrow and wide ones are both fetched
        // as an int-sized value and masked afterwards.
        unsigned int c = va_arg(args, unsigned int);
        PutChar(out, conv, narrow ? WCHAR(c & 0xFF) : WCHAR(c & 0xFFFF));
        break;
      }
      case u's':
      case u'S': {
        bool narrow = (*p == u'S') ? !IsWideSize(conv.size) : conv.size == Size::kShort;
        if (narrow) {
          const char* text = va_arg(args, const char*);
          if (text) {
            PutText(out, conv, text);
          } else {
            PutNullText(out, conv);
          }
        } else {
          const WCHAR* text = va_arg(args, const WCHAR*);
          if (text) {
            PutText(out, conv, text);
          } else {
            PutNullText(out, conv);
          }
        }
        break;
      }
      case u'p': {
        // Pointers print as all their hexadecimal digits in upper case, so that they line up in logs.
        Conversion digits;
        // The parsed flags and width are ignored. Pointers of 8 bytes give 16 digits, those of 4
        // bytes give 8.
        digits.zero = true;
        digits.width = int(2 * sizeof(void*));
        PutNumber(out, digits, "ll", 'X', static_cast<unsigned long long>(uintptr_t(va_arg(args, void*))));
        break;
      }
      // The argument is still consumed, so that the conversions after it read their own.
      case u'n':
        (void)va_arg(args, void*);
        break;
      default:
        // An unknown conversion is copied as it stands, from its "%" on. No argument is fetched
        // for it beyond the "*" values already taken.
        for (const WCHAR* q = start; q <= p; ++q) out.Put(*q);
        break;
    }
  }
  va_end(args);
  out.Finish();
  return out.Count();
}
