/*
 * Turns a POSIX locale name into a platform language identifier. The environment supplies the
 * name, a small parser splits it into a lower-case language and an upper-case territory, and a
 * linear search of the table picks the row. An exact territory wins over the language's main row,
 * and a name that cannot be parsed or has no row gives kDefaultLangId. Nothing is cached, so each
 * call sees the current environment.
 */
#include "Win32Locale.h"

#include <cstdlib>
#include <cstring>

namespace {

// An id is the sub-language times 1024 plus the primary language: "fr", "CA" is 3 * 1024 + 12 =
// 3084. Codes are stored in the case the parser folds to, since the search compares them exactly.
struct LocaleRow {
  const char* language;
  const char* territory;  // null: the language's main identifier when no row names the territory
  LANGID id;
};

// The main row of each language comes first.
const LocaleRow kLocaleRows[] = {
    {"ar", nullptr, 1025},
    {"bg", nullptr, 1026},
    {"ca", nullptr, 1027},
    {"zh", nullptr, 2052},  {"zh", "CN", 2052}, {"zh", "TW", 1028}, {"zh", "HK", 3076}, {"zh", "SG", 4100},
    {"zh", "MO", 5124},
    {"cs", nullptr, 1029},
    {"da", nullptr, 1030},
    {"de", nullptr, 1031},  {"de", "DE", 1031}, {"de", "CH", 2055}, {"de", "AT", 3079}, {"de", "LU", 4103},
    {"de", "LI", 5127},
    {"el", nullptr, 1032},
    {"en", nullptr, 1033},  {"en", "US", 1033}, {"en", "GB", 2057}, {"en", "AU", 3081}, {"en", "CA", 4105},
    {"en", "NZ", 5129},     {"en", "IE", 6153}, {"en", "ZA", 7177}, {"en", "JM", 8201}, {"en", "BZ", 10249},
    {"en", "TT", 11273},    {"en", "ZW", 12297}, {"en", "PH", 13321}, {"en", "IN", 16393}, {"en", "MY", 17417},
    {"en", "SG", 18441},
    {"es", nullptr, 3082},  {"es", "ES", 3082}, {"es", "MX", 2058}, {"es", "GT", 4106}, {"es", "CR", 5130},
    {"es", "PA", 6154},     {"es", "DO", 7178}, {"es", "VE", 8202}, {"es", "CO", 9226}, {"es", "PE", 10250},
    {"es", "AR", 11274},    {"es", "EC", 12298}, {"es", "CL", 13322}, {"es", "UY", 14346}, {"es", "PY", 15370},
    {"es", "BO", 16394},    {"es", "SV", 17418}, {"es", "HN", 18442}, {"es", "NI", 19466}, {"es", "PR", 20490},
    {"es", "US", 21514},
    {"fi", nullptr, 1035},
    {"fr", nullptr, 1036},  {"fr", "FR", 1036}, {"fr", "BE", 2060}, {"fr", "CA", 3084}, {"fr", "CH", 4108},
    {"fr", "LU", 5132},     {"fr", "MC", 6156},
    {"he", nullptr, 1037},
    {"hu", nullptr, 1038},
    {"is", nullptr, 1039},
    {"it", nullptr, 1040},  {"it", "IT", 1040}, {"it", "CH", 2064},
    {"ja", nullptr, 1041},
    {"ko", nullptr, 1042},
    {"nl", nullptr, 1043},  {"nl", "NL", 1043}, {"nl", "BE", 2067},
    {"nb", nullptr, 1044},  {"no", nullptr, 1044}, {"nn", nullptr, 2068},
    {"pl", nullptr, 1045},
    {"pt", nullptr, 1046},  {"pt", "BR", 1046}, {"pt", "PT", 2070},
    {"ro", nullptr, 1048},
    {"ru", nullptr, 1049},
    {"hr", nullptr, 1050},
    {"sk", nullptr, 1051},
    {"sv", nullptr, 1053},  {"sv", "SE", 1053}, {"sv", "FI", 2077},
    {"th", nullptr, 1054},
    {"tr", nullptr, 1055},
    {"id", nullptr, 1057},
    {"uk", nullptr, 1058},
    {"sl", nullptr, 1060},
    {"et", nullptr, 1061},
    {"lv", nullptr, 1062},
    {"lt", nullptr, 1063},
    {"vi", nullptr, 1066},
};

// These helpers know ASCII only, so the result does not depend on the C library's current locale,
// and bytes above 127 count as neither letter nor digit.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c; }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - ('a' - 'A')) : c; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsLetterOrDigit(char c) { return IsLetter(c) || (c >= '0' && c <= '9'); }

// Copies the run of characters that `accept` takes from name[*position] into out, folded; false
// when the run is empty or does not fit capacity - 1 characters.
bool TakeRun(const char* name, size_t* position, char* out, size_t capacity, bool (*accept)(char),
             char (*fold)(char)) {
  // The terminating zero is refused by both accept functions, which ends the loop at the end of
  // the name. With a capacity of 4, three characters fit and a fourth fails: "POSIX" stops at its
  // "I". On that failure out has no terminator, so the caller must not read it.
  size_t n = 0;
  while (accept(name[*position])) {
    if (n + 1 >= capacity) return false;
    out[n++] = fold(name[(*position)++]);
  }
  out[n] = 0;
  return n > 0;
}

}  // namespace

// "de-AT" splits into "de" and "AT" and gives 3079; "de_XX" falls back to 1031. "C" parses as the
// language "c", matches no row and gives the default.
LANGID LangIdFromLocaleName(const char* name) {
  if (!name) return kDefaultLangId;
  size_t position = 0;
  char language[4];
  if (!TakeRun(name, &position, language, sizeof language, IsLetter, Lower)) return kDefaultLangId;
  // The territory may be a region number ("es_419"): such a one is simply not in the table.
  char territory[4] = "";
  if (name[position] == '_' || name[position] == '-') {
    ++position;
    // A separator must be followed by one to three characters: "en_" and "zh_Hans" both give the
    // default, not the language's main identifier.
    if (!TakeRun(name, &position, territory, sizeof territory, IsLetterOrDigit, Upper)) return kDefaultLangId;
  }
  // Only a code set (".UTF-8") or a modifier ("@euro") may follow.
  const char end = name[position];
  if (end != 0 && end != '.' && end != '@') return kDefaultLangId;

  // Holds the main row's identifier while the search goes on for an exact territory. Without a
  // territory the empty string equals none in the table, so "pt" ends with 1046.
  LANGID main = 0;
  for (const LocaleRow& row : kLocaleRows) {
    if (std::strcmp(row.language, language) != 0) continue;
    if (!row.territory) {
      if (!main) main = row.id;
    } else if (std::strcmp(row.territory, territory) == 0) {
      return row.id;
    }
  }
  return main ? main : kDefaultLangId;
}

LANGID GetSystemDefaultLangID() {
  static const char* const kVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  for (const char* variable : kVariables) {
    const char* value = std::getenv(variable);
    // An empty variable counts as unset. The first one with a value decides even if its locale is
    // unknown: LC_ALL=C with LANG=de_DE gives the default, not German.
    if (value && value[0]) return LangIdFromLocaleName(value);
  }
  return kDefaultLangId;
}
