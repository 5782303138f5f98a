// The user's language as the platform names it: a language identifier (primary language in the
// low 10 bits, sub-language above) taken from the POSIX locale of the process environment.
#pragma once

#include "Win32Types.h"

typedef WORD LANGID;

// The language identifier used for "C", "POSIX", an empty or an unknown locale (English, United
// States).
constexpr LANGID kDefaultLangId = 0x0409;

// The identifier of the first locale name found in LC_ALL, LC_MESSAGES and LANG, in this order
// (the order in which POSIX lets them decide the language of messages).
LANGID GetSystemDefaultLangID();

// The identifier of one locale name such as "fr_CA.UTF-8@euro" or "de-AT": the language code
// (case-insensitive) with an optional territory. A known language with an unknown territory gives
// the language's main identifier; anything else kDefaultLangId.
LANGID LangIdFromLocaleName(const char* name);
