/*
 * Builds packs in memory or on disk and looks names up in them, comparing the data at the position
 * where the lookup leaves the file. An entry is a header with data size and name length, the
 * scrambled name, then the data; an entry named "*=" plus a number bounds how many follow. A whole
 * name wins over a name that merely begins with the wanted text, and among equals the first in the
 * pack wins. PackFindEntry answers through an index, which is checked against the plain walk, also
 * while the file changes. The pack writer is tested for the names it refuses and the ones it makes
 * from a folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "OrvaneResult.h"
#include "PackFile.h"
#include "PackFixture.h"
#include "TempFolder.h"

namespace {

// Names have to be scrambled with the key the lookup uses, or nothing is found.
constexpr uint32_t kKey = kBuildScrambleKey;

// Looks name up and returns the entry's data, or "<missing>".
std::string Find(OpenPack& pack, const char16_t* name) {
  // The marker keeps a failed lookup apart from an entry without data, which gives an empty
  // string.
  if (PackFindEntry(name, &pack.handle) != RESULT_OK) return "<missing>";
  return pack.ReadHere(pack.handle.entrySize);
}

struct LookupCase {
  const char16_t* wanted;
  const char* expected;
};

}  // namespace

TEST(PackFindEntry, NamesMatchWithoutAsciiCase) {
  OpenPack pack(MakePack({{"Textures\\Logo.PNG", BytesOf("logo")},
                          {"strings.en.raw", BytesOf("hello")},
                          {"empty.txt", {}}}));
  // Only letter case is forgiven. A slash does not match a backslash, the folder is part of the
  // name, and a wanted name longer than the stored one misses.
  const LookupCase cases[] = {
      {u"Textures\\Logo.PNG", "logo"}, {u"textures\\logo.png", "logo"}, {u"STRINGS.EN.RAW", "hello"},
      {u"empty.txt", ""},              {u"Textures/Logo.PNG", "<missing>"}, {u"logo.png", "<missing>"},
      {u"strings.en.raw2", "<missing>"},
  };
  for (const LookupCase& c : cases) EXPECT_EQ(Find(pack, c.wanted), c.expected);

  ASSERT_EQ(PackFindEntry(u"textures\\LOGO.png", &pack.handle), RESULT_OK);
  EXPECT_EQ(pack.handle.entrySize, 4u);
  // The handle keeps the name as it was asked for, not as the pack spells it.
  EXPECT_EQ(std::u16string(pack.handle.entryName), u"textures\\LOGO.png");
}

TEST(PackFindEntry, WholeNameWinsOverEarlierPrefixEntries) {
  struct Case {
    std::vector<PackEntry> entries;
    const char* expected;
  };
  // All rows look for "x.png". A later whole name beats an earlier longer one; without a whole
  // name the first entry beginning with the wanted text serves, so "x.png.old" wins over
  // "x.png.bak" when it comes first.
  const Case cases[] = {
      {{{"x.png.bak", BytesOf("backup")}, {"x.png", BytesOf("image")}}, "image"},
      {{{"x.png.bak", BytesOf("backup")}, {"y.png", BytesOf("other")}}, "backup"},
      {{{"x.png.old", BytesOf("old")}, {"x.png.bak", BytesOf("backup")}}, "old"},
      {{{"X.PNG.bak", BytesOf("backup")}, {"a", BytesOf("-")}, {"X.png", BytesOf("image")}}, "image"},
  };
  for (const Case& c : cases) {
    OpenPack pack(MakePack(c.entries));
    EXPECT_EQ(Find(pack, u"x.png"), c.expected);
  }
}

TEST(PackFindEntry, CountEntryBoundsTheWalk) {
  Bytes pack;
  AppendPackCountEntry(&pack, 2, kKey);
  AppendPackEntry(&pack, "a", BytesOf("A"), kKey);
  AppendPackEntry(&pack, "b", BytesOf("B"), kKey);
  AppendPackEntry(&pack, "c", BytesOf("C"), kKey);
  OpenPack open(pack);
  EXPECT_EQ(Find(open, u"a"), "A");
  EXPECT_EQ(Find(open, u"b"), "B");
  // The count of 2 is used up by a and b, so c is out of reach although its bytes are in the file.
  EXPECT_EQ(Find(open, u"c"), "<missing>");
}

TEST(PackFindEntry, CountEntryHasNoDataWhateverItsSizeSays) {
  Bytes pack;
  std::string count = "*=3";
  // The header is written by hand to claim 12345 bytes of data. A walk that believed it would jump
  // past the end and miss every entry.
  AppendPackHeader(&pack, 12345, uint32_t(count.size()));
  AppendPackName(&pack, count, kKey);
  AppendPackEntry(&pack, "a", BytesOf("A"), kKey);
  // A later count entry replaces the number of entries left.
  AppendPackCountEntry(&pack, 1, kKey);
  // The first count allowed three and a took one; the second then sets one, which b takes, so c is
  // not reached.
  AppendPackEntry(&pack, "b", BytesOf("B"), kKey);
  AppendPackEntry(&pack, "c", BytesOf("C"), kKey);
  OpenPack open(pack);
  EXPECT_EQ(Find(open, u"a"), "A");
  EXPECT_EQ(Find(open, u"b"), "B");
  EXPECT_EQ(Find(open, u"c"), "<missing>");
}

TEST(PackFindEntry, CountsOfZeroOrBelowFindNothing) {
  // A count of zero or less ends the walk before the first entry, rather than meaning no limit.
  for (long long n : {0LL, -4LL}) {
    Bytes pack;
    AppendPackCountEntry(&pack, n, kKey);
    AppendPackEntry(&pack, "a", BytesOf("A"), kKey);
    OpenPack open(pack);
    EXPECT_EQ(Find(open, u"a"), "<missing>") << n;
  }
  // "*=" without a number is an ordinary entry name.
  Bytes pack;
  AppendPackEntry(&pack, "*=x", BytesOf("star"), kKey);
  AppendPackEntry(&pack, "a", BytesOf("A"), kKey);
  OpenPack open(pack);
  EXPECT_EQ(Find(open, u"*=x"), "star");
  EXPECT_EQ(Find(open, u"a"), "A");
}

TEST(PackFindEntry, NameLengthLimits) {
  // 259 characters is the longest name that can be stored or asked for; one more fails on either
  // side.
  std::string longest(259, 'n');
  Bytes pack;
  AppendPackEntry(&pack, longest, BytesOf("259"), kKey);
  AppendPackEntry(&pack, "after", BytesOf("ok"), kKey);
  OpenPack open(pack);
  std::u16string wanted(longest.begin(), longest.end());
  EXPECT_EQ(Find(open, wanted.c_str()), "259");
  EXPECT_EQ(Find(open, u"after"), "ok");
  std::u16string tooLong(260, u'n');
  EXPECT_EQ(PackFindEntry(tooLong.c_str(), &open.handle), RESULT_FAIL);

  // A stored name of 260 bytes means a damaged pack: nothing after it is found.
  Bytes damaged;
  AppendPackEntry(&damaged, "first", BytesOf("1"), kKey);
  AppendPackEntry(&damaged, std::string(260, 'm'), BytesOf("x"), kKey);
  AppendPackEntry(&damaged, "last", BytesOf("2"), kKey);
  OpenPack bad(damaged);
  EXPECT_EQ(Find(bad, u"first"), "1");
  EXPECT_EQ(Find(bad, u"last"), "<missing>");
}

TEST(PackFindEntry, DamagedSizesAndTruncationAreNotFound) {
  // The data size claims more than the file holds.
  Bytes oversized;
  AppendPackEntry(&oversized, "ok", BytesOf("fine"), kKey);
  // The header promises 1000 bytes of data and a name of four, but a single byte of data follows.
  // The entry before it stays readable.
  AppendPackHeader(&oversized, 1000, 4);
  AppendPackName(&oversized, "big!", kKey);
  oversized.push_back('z');
  OpenPack a(oversized);
  EXPECT_EQ(Find(a, u"ok"), "fine");
  EXPECT_EQ(Find(a, u"big!"), "<missing>");

  Bytes bigThenMore;
  // Added in 32 bits, this size would act as a step 16 bytes back instead of far past the end. The
  // entry behind it must not be found that way.
  AppendPackHeader(&bigThenMore, 0xFFFFFFF0u, 1);
  AppendPackName(&bigThenMore, "q", kKey);
  AppendPackEntry(&bigThenMore, "r", BytesOf("R"), kKey);
  OpenPack b(bigThenMore);
  EXPECT_EQ(Find(b, u"r"), "<missing>");

  // Truncated header and truncated name.
  Bytes full;
  AppendPackEntry(&full, "name", BytesOf("data"), kKey);
  // The whole entry takes 16 bytes: 8 of header, 4 of name, 4 of data. The cuts fall inside the
  // header, right behind it, inside the name and inside the data, so even a full name is not
  // enough when its data is short.
  for (size_t cut : {size_t(3), size_t(8), size_t(10), size_t(14)}) {
    OpenPack t(Bytes(full.begin(), full.begin() + long(cut)));
    EXPECT_EQ(Find(t, u"name"), "<missing>") << cut;
  }
  OpenPack exact(full);
  EXPECT_EQ(Find(exact, u"name"), "data");
}

TEST(PackFindEntry, EmptyNameFailsWithoutTouchingTheFile) {
  OpenPack pack(MakePack({{"a", BytesOf("A")}}));
  // An odd position serves as a mark: the refused lookups must return before they seek, so ftell
  // still gives 3.
  std::fseek(pack.handle.file, 3, SEEK_SET);
  EXPECT_EQ(PackFindEntry(u"", &pack.handle), RESULT_FAIL);
  EXPECT_EQ(PackFindEntry(nullptr, &pack.handle), RESULT_FAIL);
  EXPECT_EQ(std::ftell(pack.handle.file), 3);
  EXPECT_EQ(PackFindEntry(u"a", nullptr), RESULT_FAIL);
  // A zeroed handle has no file and is refused like a null one.
  PackHandle closed{};
  EXPECT_EQ(PackFindEntry(u"a", &closed), RESULT_FAIL);
}

TEST(PackFindEntry, DirectoryOffsetAndKey) {
  Bytes withPrefix = BytesOf("sixteen bytes!!!");
  Bytes body = MakePack({{"a", BytesOf("A")}, {"b", BytesOf("B")}});
  withPrefix.insert(withPrefix.end(), body.begin(), body.end());
  // The text in front is exactly 16 bytes long, matching the offset given here. Asking for b
  // before a shows that each lookup starts again at the directory, not where the last one stopped.
  OpenPack pack(withPrefix, 16);
  EXPECT_EQ(Find(pack, u"b"), "B");
  EXPECT_EQ(Find(pack, u"a"), "A");
  // An offset past the end of the file is a miss, even for a handle that has already found
  // entries.
  pack.handle.directoryOffset = 100000;
  EXPECT_EQ(Find(pack, u"a"), "<missing>");

  // Names scrambled with another key are not found.
  Bytes other;
  std::string error;
  // The names are alike but scrambled with a different key, so they do not compare equal when the
  // lookup reads them.
  ASSERT_TRUE(BuildPack({{"a", BytesOf("A")}}, kKey ^ 0x01010101u, false, &other, &error));
  OpenPack wrongKey(other);
  EXPECT_EQ(Find(wrongKey, u"a"), "<missing>");
}

TEST(PackWriter, RefusesNamesTheLookupCouldNotServe) {
  Bytes pack;
  std::string error;
  // Refused are an empty name, one of 260 characters, one that would read as a count entry, and
  // two that differ only by case, since the second could not be reached. The message names the
  // offending entry.
  EXPECT_FALSE(BuildPack({{"", {}}}, kKey, true, &pack, &error));
  EXPECT_FALSE(BuildPack({{std::string(260, 'a'), {}}}, kKey, true, &pack, &error));
  EXPECT_FALSE(BuildPack({{"*=5", {}}}, kKey, true, &pack, &error));
  EXPECT_FALSE(BuildPack({{"A.png", {}}, {"a.PNG", {}}}, kKey, true, &pack, &error));
  EXPECT_NE(error.find("a.PNG"), std::string::npos);
  // One name beginning with another is allowed, because the whole name wins in the lookup.
  EXPECT_TRUE(BuildPack({{"a.png", {}}, {"a.png.bak", {}}}, kKey, true, &pack, &error));
}

TEST(PackWriter, FolderEntriesAreNamedAsTheGameAsksForThem) {
  TempFolder folder;
  std::filesystem::create_directories(folder.File("_raw.full.Win32"));
  std::filesystem::create_directories(folder.File("strings"));
  folder.Write("_raw.full.Win32/_level_0.raw", std::string("level"));
  folder.Write("strings/_sounds.ascii.ucs2.raw", std::string("sounds"));
  folder.Write("star.png", std::string("star"));

  std::vector<PackEntry> entries;
  std::string error;
  ASSERT_TRUE(CollectPackFolder(folder.path(), &entries, &error)) << error;
  // Folders give no entries of their own, and the files come sorted by name: "_" lies before "s",
  // and "star" before "strings". The size is asserted first because the next lines index the list.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "_raw.full.Win32/_level_0.raw");
  EXPECT_EQ(entries[1].name, "star.png");
  EXPECT_EQ(entries[2].name, "strings/_sounds.ascii.ucs2.raw");

  OpenPack pack(MakePack(entries));
  EXPECT_EQ(Find(pack, u"_raw.full.Win32/_level_0.raw"), "level");
  EXPECT_EQ(Find(pack, u"_RAW.FULL.WIN32/_LEVEL_0.RAW"), "level");
  EXPECT_EQ(Find(pack, u"strings/_sounds.ascii.ucs2.raw"), "sounds");
  // The writer joins folders with a forward slash, so a request with a backslash misses.
  EXPECT_EQ(Find(pack, u"_raw.full.Win32\\_level_0.raw"), "<missing>");
}

namespace {

// What a lookup left behind: its result, the entry's size and the data it positioned the file at.
std::string Answer(HRESULT (*lookup)(const WCHAR*, PackHandle*), PackHandle* pack, const char16_t* name) {
  // The lookup is passed in so that the index and the walk are judged by the same code.
  if (lookup(name, pack) != RESULT_OK) return "<missing>";
  std::string data(pack->entrySize, '\0');
  // Shortened to what could really be read, so data cut off by the end of the file shows up next
  // to the size the entry claims.
  data.resize(std::fread(&data[0], 1, data.size(), pack->file));
  return std::to_string(pack->entrySize) + ":" + data;
}

// Names that hit whole entries in either case, hit only prefixes, narrow to the same bytes
// (U+0158 narrows to 'X'), or miss.
const char16_t* const kProbes[] = {
    u"x.png",  u"X.PNG",   u"x.png.b", u"x",       u"y.png",     u"Y.PNG.OLD", u"dup",  u"Dup.t", u"z",
    u"zz",     u"a",       u"\u0158.png", u"textures\\", u"textures\\logo.png", u"q.png", u"x.png.bak.",
    u"nothere", u"*=x",    u"b",       u"new.png", u"tail",
};

// Entries in an order where the walk's first-whole and first-prefix rules both matter, with
// equal names (which the writer would refuse but a pack may hold).
Bytes ProbePack(const std::string& renamed = "x.png", bool withTail = false) {
  // The renamed argument replaces the whole name "x.png", and withTail adds a last entry. Tests
  // use these to make packs of equal, greater or smaller size.
  Bytes pack;
  for (const char* name : {"x.png.bak", "Y.PNG.old", "y.png.bak", "Textures\\Logo.PNG", "zz", "Dup", "dup.txt",
                           "DUP", "*=x", "a"}) {
    AppendPackEntry(&pack, name, BytesOf(std::string("<") + name + ">"), kKey);
  }
  AppendPackEntry(&pack, renamed, BytesOf("image"), kKey);
  AppendPackEntry(&pack, "x.png.old", BytesOf("old"), kKey);
  if (withTail) AppendPackEntry(&pack, "tail", BytesOf("end"), kKey);
  return pack;
}

// The walk is the reference: for each probe the index has to give the same result, size and data,
// whatever the state of the pack. The stage tells in a failure message which state it was.
void ExpectIndexAnswersAsTheWalk(PackHandle* pack, const char* stage) {
  for (const char16_t* probe : kProbes) {
    const std::string walked = Answer(PackFindEntryByWalk, pack, probe);
    EXPECT_EQ(Answer(PackFindEntry, pack, probe), walked)
        << stage << ": " << std::string(probe, probe + std::char_traits<char16_t>::length(probe));
  }
}

}  // namespace

TEST(PackFindEntry, IndexAnswersAsTheWalk) {
  OpenPack pack(ProbePack());
  ExpectIndexAnswersAsTheWalk(&pack.handle, "plain");
  // "x.png" stands behind "x.png.bak" and still wins as a whole name. "y.png" exists only as a
  // beginning, so the earlier Y.PNG.old answers, and of the equal names Dup and DUP the first
  // does.
  EXPECT_EQ(Find(pack, u"x.png"), "image");
  EXPECT_EQ(Find(pack, u"x.png.b"), "<x.png.bak>");
  EXPECT_EQ(Find(pack, u"y.png"), "<Y.PNG.old>");
  EXPECT_EQ(Find(pack, u"dup"), "<Dup>");
  EXPECT_EQ(Find(pack, u"textures\\"), "<Textures\\Logo.PNG>");
  EXPECT_EQ(Find(pack, u"z"), "<zz>");
  EXPECT_EQ(Find(pack, u"nothere"), "<missing>");

  // Bounded by a count, behind a prefix of other bytes, and a copy of an indexed handle.
  Bytes counted;
  // Four entries are in reach, and the whole name "x.png" is the eleventh, so the lookup has to
  // fall back to x.png.bak. An index over the full file would wrongly answer with the image.
  AppendPackCountEntry(&counted, 4, kKey);
  Bytes body = ProbePack();
  counted.insert(counted.end(), body.begin(), body.end());
  OpenPack bounded(counted);
  ExpectIndexAnswersAsTheWalk(&bounded.handle, "counted");
  EXPECT_EQ(Find(bounded, u"x.png"), "<x.png.bak>");
  Bytes shifted = BytesOf("0123456789");
  shifted.insert(shifted.end(), body.begin(), body.end());
  OpenPack offset(shifted, 10);
  ExpectIndexAnswersAsTheWalk(&offset.handle, "offset");
  // A copied handle shares the open file and carries over what the lookup stored in it, and must
  // answer the same.
  PackHandle copy = offset.handle;
  ExpectIndexAnswersAsTheWalk(&copy, "copy");
  // The offset changes after the index was used. Answers kept for offset 10 no longer hold, and
  // the walk from 3 decides what is right.
  offset.handle.directoryOffset = 3;
  ExpectIndexAnswersAsTheWalk(&offset.handle, "moved offset");
}

TEST(PackFindEntry, IndexFollowsAFileThatChanges) {
  TempFolder folder;
  const std::string path = folder.File("game.pak");
  auto rewrite = [&](const Bytes& bytes) {
    // The existing file is emptied and refilled rather than replaced, so a handle opened earlier
    // sees the new bytes.
    folder.Write("game.pak", bytes);
    // Rewrites of equal size within one tick of the file clock still count as changes.
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(1));
    // A pack changed under an open handle is seen from the next frame on.
    PackNewFrame();
  };
  rewrite(ProbePack());
  PackHandle pack{};
  pack.file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(pack.file, nullptr);
  ExpectIndexAnswersAsTheWalk(&pack, "first");
  const Bytes whole = ProbePack();
  // Each stage changes the pack under the open handle and names the lookup that an outdated index
  // would get wrong. "q.png" is as long as "x.png", so the file size alone does not show that
  // change. The cut at 30 leaves the first entry whole, 8 + 9 + 11 = 28 bytes, and two bytes of
  // the next header.
  const struct {
    Bytes bytes;
    const char16_t* name;
    const char* expected;
  } stages[] = {
      {ProbePack("q.png"), u"x.png", "11:<x.png.bak>"},  // same size, the whole name renamed
      {ProbePack("x.png", true), u"tail", "3:end"},    // grown
      {ProbePack("new.png"), u"tail", "<missing>"},    // shrunk
      {Bytes(whole.begin(), whole.begin() + 30), u"Y.png", "<missing>"},  // cut in the second
  };
  for (const auto& stage : stages) {
    rewrite(stage.bytes);
    EXPECT_EQ(Answer(PackFindEntry, &pack, stage.name), stage.expected);
    ExpectIndexAnswersAsTheWalk(&pack, stage.expected);
  }
  std::fclose(pack.file);
}

TEST(PackFindEntry, AHandleOpenedAnewInTheSameFrameAnswersFromItsNewFile) {
  TempFolder folder;
  folder.Write("first.pak", MakePack({{"a", BytesOf("first")}}));
  folder.Write("second.pak", MakePack({{"a", BytesOf("second")}, {"b", BytesOf("B")}}));
  PackHandle pack{};
  pack.file = std::fopen(folder.File("first.pak").c_str(), "rb");
  ASSERT_NE(pack.file, nullptr);
  // This lookup leaves the handle with an index of the first file. No new frame starts before the
  // second file is opened, so a check made once per frame would not notice the change.
  ASSERT_EQ(PackFindEntry(u"a", &pack), RESULT_OK);
  std::fclose(pack.file);
  // As the world opens a pack: the new file (which may well come back at the old address) with
  // the handle's index key cleared.
  pack.file = std::fopen(folder.File("second.pak").c_str(), "rb");
  ASSERT_NE(pack.file, nullptr);
  // Zero marks the handle as having no index. Without it the entries of the first pack could be
  // used to answer for the second.
  pack.indexKey = 0;
  ASSERT_EQ(PackFindEntry(u"a", &pack), RESULT_OK);
  std::string data(pack.entrySize, '\0');
  data.resize(std::fread(&data[0], 1, data.size(), pack.file));
  EXPECT_EQ(data, "second");
  // Only the second pack holds b, so finding it shows that the new file was indexed.
  EXPECT_EQ(PackFindEntry(u"b", &pack), RESULT_OK);
  std::fclose(pack.file);
}
