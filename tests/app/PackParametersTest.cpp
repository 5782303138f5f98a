/*
 * Checks that settings text kept in a pack entry reads the same plain or scrambled, and that
 * failed lookups and unusable entries give the caller's default or an empty text. Each
 * CParametersPacker gets an entry name, a lookup function, the pack and a key.
 */
#include <gtest/gtest.h>

#include <string>

#include "CParametersPacker.h"
#include "OrvaneResult.h"
#include "PackFile.h"
#include "PackFixture.h"
#include "SettingsEmbed.h"

namespace {

constexpr DWORD kKey = 0x13572468u;

// Succeeds while claiming 0x7FFFFFF0 bytes, almost 2 GiB, from a file with one small entry; the
// text length must then stay 0.
HRESULT LookupClaimingHugeEntry(const WCHAR*, PackHandle* pack) {
  std::fseek(pack->file, 0, SEEK_SET);
  pack->entrySize = 0x7FFFFFF0u;
  return RESULT_OK;
}

}  // namespace

TEST(ParametersPacker, ReadsEntriesPlainOrScrambled) {
  const std::string text = "[MORE]\nCOUNT = 3\n";
  OpenPack pack(MakePack({{"Murloft.External.ini", BytesOf(text)},
                          {"scrambled.ini", ScrambleSettingsText(BytesOf(text), kKey)},
                          {"empty.ini", {}},
                          {"short.ini", BytesOf("[MO")}}));
  struct Case {
    const char16_t* entry;
    DWORD key;
    INT expected;
  };
  // A key given for a plain entry changes nothing, but scrambled text read with key 0 yields no
  // value and so the default.
  const Case cases[] = {
      {u"murloft.external.ini", 0, 3}, {u"Murloft.External.ini", kKey, 3}, {u"scrambled.ini", kKey, 3},
      {u"scrambled.ini", 0, -1},       {u"empty.ini", 0, -1},               {u"missing.ini", 0, -1},
      {u"short.ini", 0, -1},
  };
  for (const Case& c : cases) {
    CParametersPacker p(c.entry, PackFindEntry, &pack.handle, c.key);
    EXPECT_EQ(p.GetInt(u"MORE", u"COUNT", -1), c.expected);
  }
}

TEST(ParametersPacker, MissingLookupOrDamagedEntryGivesDefaults) {
  OpenPack pack(MakePack({{"a.ini", BytesOf("[S]\nK = 1\n")}}));
  CParametersPacker noLookup(u"a.ini", nullptr, &pack.handle, 0);
  EXPECT_EQ(noLookup.GetInt(u"S", u"K", -1), -1);
  CParametersPacker noPack(u"a.ini", PackFindEntry, nullptr, 0);
  EXPECT_EQ(noPack.GetInt(u"S", u"K", -1), -1);
  CParametersPacker huge(u"a.ini", LookupClaimingHugeEntry, &pack.handle, 0);
  EXPECT_EQ(huge.GetTextLength(), 0u);
}
