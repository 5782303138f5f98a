// Where raw data files are read from by the source kinds word, and the raw file header check.
#include <cstring>

#include "CStreamMemory.h"
#include "RawFileHeader.h"
#include "ServicesFixture.h"
#include "SourceKinds.h"

namespace {

// A raw data file: version, id length, id bytes, then the data.
std::string RawFile(WORD version, const std::string& idBytes, const std::string& data, DWORD idLength) {
  // idLength is written as given and not measured from idBytes, so a test can build headers whose
  // length does not match what follows.
  std::string file;
  // The low byte goes first: 0x143 is stored as 43 01.
  file += char(version & 0xFF);
  file += char(version >> 8);
  for (int k = 0; k < 4; ++k) file += char((idLength >> (8 * k)) & 0xFF);
  return file + idBytes + data;
}

// Adds the terminating zero and counts it, as a well-formed file does: "Murloft" has 7 characters
// and a stored length of 8.
std::string RawFile(WORD version, const std::string& id, const std::string& data) {
  return RawFile(version, id + std::string(1, '\0'), data, DWORD(id.size() + 1));
}

}  // namespace

// Each class owns one hexadecimal digit of the word, counted from the right. 0x41414 gives
// textures 4, screen models 1, the third 4, raw data 1 and the fifth 4.
TEST(SourceKinds, EachResourceClassHasItsField) {
  struct Case {
    DWORD word;
    DWORD fields[5];
  };
  const Case cases[] = {
      {0x40400, {0, 0, 4, 0, 4}},  // the engine's default
      {0x42422, {2, 2, 4, 2, 4}},  // the game's: textures, models, raw data from the pack
      {0x41414, {4, 1, 4, 1, 4}},
      {0x00001, {1, 0, 0, 0, 0}},
  };
  // The order must match the columns of Case::fields, since one index walks both arrays.
  const int fields[5] = {kSourceFieldTextures, kSourceFieldScreenModels, kSourceFieldThird, kSourceFieldRawData,
                         kSourceFieldFifth};
  for (const Case& c : cases) {
    for (int f = 0; f < 5; ++f) EXPECT_EQ(SourceKindOf(c.word, fields[f]), c.fields[f]) << std::hex << c.word << " field " << f;
  }
}

// The same name exists in all three sources with different contents, so the text read back names
// the source that was used.
TEST_F(ServicesTest, RawFilesComeFromThePackFileOrProgramByTheRawDataField) {
  // This also installs the static lookup, which the program cases below need.
  UseMainPack({{"level.raw", BytesOf("from the pack")}});
  StaticBlocks()[u"level.raw"] = "from the program";
  folder.Write("level.raw", std::string("from a file"));
  // Kept in a variable because the table stores its c_str() pointer, which would dangle if it came
  // from a temporary.
  const std::u16string file = folder.WideFile("level.raw");

  struct Case {
    DWORD kinds;
    const WCHAR* name;
    const char* expected;
  };
  // In 0x21244 the fourth digit from the right is 1, so the program serves the file although the
  // other digits name packs and files. The digit is a single choice and not a set of bits: 3 does
  // not mean program and pack together, it finds nothing.
  const Case cases[] = {
      {0x02000, u"level.raw", "from the pack"},
      {0x01000, u"level.raw", "from the program"},
      {0x04000, file.c_str(), "from a file"},
      // Only field 3 decides: the other classes' fields change nothing.
      {0x42422, u"level.raw", "from the pack"},
      {0x21244, u"level.raw", "from the program"},
      // Misses and kinds that name no source.
      {0x02000, u"missing.raw", "<none>"},
      {0x01000, u"missing.raw", "<none>"},
      {0x04000, u"/no/such/level.raw", "<none>"},
      {0x00000, u"level.raw", "<none>"},
      {0x03000, u"level.raw", "<none>"},
      {0x08000, u"level.raw", "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.kinds << " " << WideToUtf8(c.name));
    // Only the kinds word changes between cases; the pack, the block and the file all stay
    // available, so a miss is due to the kind or the name.
    UseSourceKinds(c.kinds);
    EXPECT_EQ(Contents(world.OpenRawStream(c.name, 0)), c.expected);
  }
}

// UseMainPack is not called, so the lookup pointer is still unset and the opener has to test it
// before calling it.
TEST_F(ServicesTest, WithoutAStaticLookupTheProgramKindFindsNothing) {
  UseSourceKinds(0x01000);
  StaticBlocks()[u"level.raw"] = "block";
  EXPECT_EQ(world.OpenRawStream(u"level.raw", 0), nullptr) << "no lookup installed yet";
  wd->staticLookup = TestStaticLookup;
  EXPECT_EQ(Contents(world.OpenRawStream(u"level.raw", 0)), "block");
}

TEST_F(ServicesTest, TheExternalPackIsSearchedFirstAndAloneInModeTwo) {
  UseMainPack({{"both.raw", BytesOf("main both")}, {"main.raw", BytesOf("main only")}});
  UseExternalPack({{"both.raw", BytesOf("external both")}});
  // Without this guard a pack that failed to open would mislead: external-only mode searches the
  // main pack when no external pack is open.
  ASSERT_NE(world.GetExternalPack()->file, nullptr);

  struct Case {
    const WCHAR* name;
    DWORD mode;
    const char* expected;
  };
  // The mode matters only after a miss in the external pack: main.raw is then found in the main
  // pack in mode 0 and refused in external-only mode.
  const Case cases[] = {
      {u"both.raw", 0, "external both"},
      {u"both.raw", kRawStreamExternalOnly, "external both"},
      {u"main.raw", 0, "main only"},  // falls back to the main pack
      {u"main.raw", kRawStreamExternalOnly, "<none>"},
      {u"none.raw", 0, "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.name) + " mode " + std::to_string(c.mode));
    EXPECT_EQ(Contents(world.OpenRawStream(c.name, c.mode)), c.expected);
  }
}

// External-only mode excludes the main pack just while an external pack is open. With none open,
// the main pack still answers.
TEST_F(ServicesTest, ModeTwoSearchesTheMainPackWhenNoExternalPackIsOpen) {
  UseMainPack({{"main.raw", BytesOf("main only")}});
  world.SetExternalPacker(folder.WideFile("missing_external.pak").c_str(), 0, nullptr);
  EXPECT_EQ(world.GetExternalPack()->file, nullptr) << "a missing file is no external pack";
  EXPECT_EQ(Contents(world.OpenRawStream(u"main.raw", kRawStreamExternalOnly)), "main only");
}

TEST_F(ServicesTest, StreamsOverBothPacksReadSideBySide) {
  UseMainPack({{"a.raw", BytesOf("aaaa")}, {"b.raw", BytesOf("bbbb")}});
  // Both entries lie in one pack file. The second read of a comes after a read of b and must
  // continue in a's own entry; with one shared position it would return "bb".
  CStream* a = world.OpenRawStream(u"a.raw", 0);
  CStream* b = world.OpenRawStream(u"b.raw", 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  char x[2], y[2];
  ASSERT_TRUE(a->Read(x, 1, 2));
  ASSERT_TRUE(b->Read(y, 1, 2));
  ASSERT_TRUE(a->Read(x, 1, 2));
  EXPECT_EQ(std::string(x, 2), "aa") << "each stream keeps its own entry";
  EXPECT_EQ(std::string(y, 2), "bb");
  Drop(a);
  Drop(b);
}

TEST_F(ServicesTest, CheckedRawFilesStandAfterTheirHeader) {
  // Each bad file has a single defect against the accepted version 0x143 and the id "Murloft".
  // short.raw is one byte long, so even its two-byte version cannot be read.
  UseMainPack({
      {"good.raw", BytesOf(RawFile(0x143, "Murloft", "DATA"))},
      {"old.raw", BytesOf(RawFile(0x142, "Murloft", "DATA"))},
      {"case.raw", BytesOf(RawFile(0x143, "murloft", "DATA"))},
      {"longer.raw", BytesOf(RawFile(0x143, "Murloft2", "DATA"))},
      {"short.raw", BytesOf(std::string("\x43", 1))},
  });
  char id[32];
  world.UniqueIdentifier(id, sizeof id);
  // The files above were built with this literal, so the world's own identifier has to match
  // before the cases mean anything.
  ASSERT_STREQ(id, "Murloft");

  // The check consumes 2 + 4 + 8 = 14 header bytes, so the caller's first read gives the data.
  EXPECT_EQ(Contents(world.OpenRawChecked(u"good.raw", kRawFileVersion, id, 0)), "DATA");
  EXPECT_EQ(wd->errorText[0], 0);

  struct Case {
    const WCHAR* name;
    const char16_t* errorText;
  };
  // Just a wrong version and a missing file leave a text; a wrong id and a cut header fail with
  // the text empty.
  const Case refused[] = {
      {u"old.raw", u"The raw version files changed,\na new construction must be made"},
      {u"case.raw", u""},  // an id that differs only in case: no text
      {u"longer.raw", u""},
      {u"short.raw", u""},
      {u"missing.raw", u"Invalid construction,\na new construction must be made"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(WideToUtf8(c.name));
    // The text outlives a call, so without this reset old.raw's message would still be there when
    // case.raw expects none.
    wd->errorText[0] = 0;
    EXPECT_EQ(world.OpenRawChecked(c.name, kRawFileVersion, id, 0), nullptr);
    EXPECT_EQ(std::u16string(wd->errorText), c.errorText);
  }
}

// The stored id need not end in a zero, so the comparison must stop at the stored length as well
// as at a zero byte.
TEST(RawFileHeader, IdIsComparedWithinItsStoredBytes) {
  const std::string full(260, 'M');  // fills the whole id buffer with no zero byte
  struct Case {
    const char* what;
    std::string file;
    const char* wanted;
    RawHeaderCheck check;
  };
  // "Mur\0loft" matches "Mur" because the comparison ends at the first zero. A length of 260 fills
  // the buffer and is accepted, while 261 is an id mismatch even though all its bytes are present.
  // "id cut short" claims 8 bytes and has 4, so it is a short read and not a mismatch.
  const Case cases[] = {
      {"exact", RawFile(0x143, "Murloft", ""), "Murloft", RawHeaderCheck::kAccepted},
      {"empty id", RawFile(0x143, "", ""), "", RawHeaderCheck::kAccepted},
      {"no zero byte", RawFile(0x143, "Murloft", "", 7), "Murloft", RawHeaderCheck::kAccepted},
      {"zero inside", RawFile(0x143, std::string("Mur\0loft", 8), "", 8), "Mur", RawHeaderCheck::kAccepted},
      {"260 bytes unterminated", RawFile(0x143, full, "", 260), full.c_str(), RawHeaderCheck::kAccepted},
      {"260 bytes, wanted shorter", RawFile(0x143, full, "", 260), "MMMM", RawHeaderCheck::kIdMismatch},
      {"length above 260", RawFile(0x143, full + "M", "", 261), full.c_str(), RawHeaderCheck::kIdMismatch},
      {"prefix of the wanted id", RawFile(0x143, "Murl", ""), "Murloft", RawHeaderCheck::kIdMismatch},
      {"case", RawFile(0x143, "MURLOFT", ""), "Murloft", RawHeaderCheck::kIdMismatch},
      {"version", RawFile(0x142, "Murloft", ""), "Murloft", RawHeaderCheck::kVersionMismatch},
      {"no version", std::string("\x43", 1), "Murloft", RawHeaderCheck::kShortRead},
      {"no id length", std::string("\x43\x01\x08\x00", 4), "Murloft", RawHeaderCheck::kShortRead},
      {"id cut short", RawFile(0x143, "Murl", "", 8), "Murloft", RawHeaderCheck::kShortRead},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The id is copied into a block of its own so that a read past it shows under the sanitizer.
    std::vector<char> block(c.file.begin(), c.file.end());
    CStreamMemory stream(STREAM_READ, static_cast<const void*>(block.data()), block.size());
    ASSERT_EQ(stream.Open(), RESULT_OK);
    RawFileHeader header;
    EXPECT_EQ(ReadRawFileHeader(&stream, 0x143, c.wanted, &header), c.check);
  }
}
