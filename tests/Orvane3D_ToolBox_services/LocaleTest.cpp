// The platform's language identifier from the POSIX locale, and the game's language from it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "CStringsManager.h"
#include "ServicesFixture.h"
#include "win32/Win32.h"



// An unknown territory falls back to its language's main identifier, so en_XX gives 1033 and
// es_419 gives 3082. An unknown language or a malformed name gives 1033.
TEST(Locale, NamesMapToTheLanguageIdentifiers) {
  struct Case {
    const char* name;
    LANGID id;
  };
  // The identifier holds the language in its low ten bits and the variant above them: fr_BE is 2 *
  // 1024 + 12 = 2060. Case, a dash for the underscore, and a codeset or modifier suffix make no
  // difference. A broken name is not cut down to its language: "fr_" gives 1033, not 1036.
  const Case cases[] = {
      {"en_US.UTF-8", 1033},   {"en_GB", 2057},       {"en", 1033},          {"en_XX.UTF-8", 1033},
      {"fr_FR.UTF-8", 1036},   {"fr_BE", 2060},       {"fr_CA.UTF-8@euro", 3084}, {"fr-CH", 4108},
      {"FR_fr", 1036},         {"fr", 1036},          {"de_DE@euro", 1031},  {"de_AT.UTF-8", 3079},
      {"de_CH", 2055},         {"es_ES.UTF-8", 3082}, {"es_MX", 2058},       {"es_AR.UTF-8", 11274},
      {"es_419", 3082},        {"it_IT", 1040},       {"it_CH", 2064},       {"ja_JP.UTF-8", 1041},
      {"zh_CN.UTF-8", 2052},   {"zh_TW.UTF-8", 1028}, {"zh_HK", 3076},       {"zh", 2052},
      {"ko_KR.UTF-8", 1042},   {"ru_RU.UTF-8", 1049}, {"nl_NL", 1043},       {"nl_BE.UTF-8", 2067},
      {"pt_BR.UTF-8", 1046},   {"pt_PT", 2070},       {"sv_SE.UTF-8", 1053}, {"sv_FI", 2077},
      {"pl_PL.UTF-8", 1045},   {"nb_NO.UTF-8", 1044}, {"C", 1033},           {"C.UTF-8", 1033},
      {"POSIX", 1033},         {"", 1033},            {"xx_YY", 1033},       {"en_US_extra", 1033},
      {"_FR", 1033},           {"fr_", 1033},         {"1234", 1033},        {"fr_FR junk", 1033},
  };
  for (const Case& c : cases) EXPECT_EQ(LangIdFromLocaleName(c.name), c.id) << '"' << c.name << '"';
  EXPECT_EQ(LangIdFromLocaleName(nullptr), kDefaultLangId);
}

// The order is LC_ALL, LC_MESSAGES, LANG, and the first one that is set and not empty decides,
// even if its value only leads to the default.
TEST(Locale, TheFirstSetVariableDecides) {
  struct Case {
    const char* all;
    const char* messages;
    const char* lang;
    LANGID id;
    INT language;
  };
  const Case cases[] = {
      {"de_DE.UTF-8", "fr_FR.UTF-8", "it_IT.UTF-8", 1031, 3},
      {nullptr, "fr_FR.UTF-8", "it_IT.UTF-8", 1036, 1},
      {"", "", "it_IT.UTF-8", 1040, 4},  // empty values are skipped
      {nullptr, nullptr, "nl_BE.UTF-8", 2067, 0},  // Belgian Dutch has no texts of its own
      {nullptr, nullptr, "nl_NL.UTF-8", 1043, 9},
      {nullptr, nullptr, nullptr, 1033, 0},
      {"C", "ru_RU.UTF-8", nullptr, 1033, 0},  // "C" is set, so it decides
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " "
                                    << (c.lang ? c.lang : "-"));
    // Declared inside the loop so that its destructor restores the runner's variables after each
    // case.
    ScopedEnvironment environment;
    // A null value removes the variable. Without that, a setting of the machine running the test
    // could decide the case.
    environment.Set("LC_ALL", c.all);
    environment.Set("LC_MESSAGES", c.messages);
    environment.Set("LANG", c.lang);
    EXPECT_EQ(GetSystemDefaultLangID(), c.id);
    // The variables change from case to case within one process, so an answer cached from the
    // first call would fail here.
    EXPECT_EQ(CStringsManager::LanguageFromSystem(), c.language);
  }
}
