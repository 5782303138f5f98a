// The options file's layout byte for byte, the ranges its reader keeps, and where a damaged file
// stops it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "CStreamMemory.h"
#include "OptionsFile.h"
#include "OrvaneResult.h"

namespace {

// The file built by hand from its layout: offsets as the table gives them.
class Fixture {
 public:
  // Starts from zeros, so text fields need no explicit terminator and the password at 238 stays
  // empty. Each slot takes 65 bytes, a marker of 2 and then 32 units of name, so the three markers
  // fall at 18, 83 and 148 and the slots end at 213. Login and password have 12 units each, which
  // gives 214, 238 and 262 as the starts of the hidden texts.
  Fixture() : bytes(kOptionsFileSize, 0) {
    Word(0, 14);
    bytes[2] = 2;
    bytes[3] = 1;  // fullscreen
    Dword(4, 3);   // language
    bytes[8] = 1;  // current slot
    Float(9, 0.25f);
    Float(13, 0.75f);
    bytes[17] = 200;
    for (int s = 0; s < 3; ++s) bytes[18 + 65 * s] = 2;
    Units(19, u"Ann", false);
    Units(19 + 65, u"Bob", false);
    Units(19 + 130, std::u16string(31, u'z'), false);
    bytes[213] = 1;
    Units(214, u"login1", true);
    Units(262, u"me@example.org", true);
  }

  // Low byte first, as in the file. Writing single bytes also allows odd offsets such as 19, where
  // the names start.
  void Word(size_t at, unsigned v) {
    bytes[at] = BYTE(v);
    bytes[at + 1] = BYTE(v >> 8);
  }
  void Dword(size_t at, DWORD v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = BYTE(v >> (8 * i));
  }
  // Copies the float's bits, so a NaN goes into the file like any other value.
  void Float(size_t at, float f) {
    DWORD v;
    std::memcpy(&v, &f, 4);
    Dword(at, v);
  }
  // Writes only the units of the text. The zero after it stays a plain zero even in a complemented
  // field, where the reader needs it to find the end.
  void Units(size_t at, const std::u16string& text, bool complemented) {
    for (size_t i = 0; i < text.size(); ++i) Word(at + 2 * i, complemented ? WORD(~text[i]) : WORD(text[i]));
  }

  // A size below the full one plays a file cut at that point; it must not exceed the size of the
  // byte vector.
  HRESULT Read(OptionsFile* options, size_t size = kOptionsFileSize) {
    CStreamMemory stream(STREAM_READ, static_cast<const void*>(bytes.data()), size);
    stream.Open();
    return ReadOptionsFile(&stream, options);
  }

  std::vector<BYTE> bytes;
};

// The buffer is 16 bytes longer than the file and filled with 0xEE, so a writer that runs past the
// layout shows up in the size, and a byte it skips shows up as 0xEE in the comparison.
std::vector<BYTE> Written(const OptionsFile& options) {
  std::vector<BYTE> out(kOptionsFileSize + 16, 0xEE);
  CStreamMemory stream(STREAM_WRITE, static_cast<void*>(out.data()), out.size());
  stream.Open();
  EXPECT_TRUE(WriteOptionsFile(&stream, options));
  out.resize(size_t(stream.Tell()));
  return out;
}

}  // namespace

TEST(OptionsFile, AHandBuiltFileIsReadAndWrittenBackByteForByte) {
  Fixture f;
  OptionsFile options{};
  ASSERT_EQ(f.Read(&options), RESULT_OK);
  EXPECT_EQ(options.fullscreen, 1);
  EXPECT_EQ(options.language, 3);
  EXPECT_EQ(options.currentSlot, 1);
  EXPECT_FLOAT_EQ(options.musicVolume, 0.25f);
  EXPECT_FLOAT_EQ(options.soundVolume, 0.75f);
  EXPECT_EQ(options.brightness, 200);
  EXPECT_EQ(std::u16string(options.names[0]), u"Ann");
  EXPECT_EQ(std::u16string(options.names[1]), u"Bob");
  EXPECT_EQ(std::u16string(options.names[2]), std::u16string(31, u'z'));
  EXPECT_EQ(options.registered, 1);
  EXPECT_EQ(std::u16string(options.login), u"login1");
  EXPECT_EQ(std::u16string(options.password), u"");
  EXPECT_EQ(std::u16string(options.email), u"me@example.org");
  // Comparing all the bytes also covers the markers and the zero padding, which the field checks
  // above do not look at.
  EXPECT_EQ(Written(options), f.bytes);
}

TEST(OptionsFile, ValuesAreKeptWithinTheirRanges) {
  struct Case {
    INT language;
    float music;
    BYTE slot;
    INT wantLanguage;
    float wantMusic;
    BYTE wantSlot;
  } cases[] = {
      {15, 1.5f, 7, 11, 1.0f, 2},
      {-3, -0.2f, 2, 0, 0.0f, 2},
      {11, std::nanf(""), 0, 11, 0.0f, 0},
      {0, 0.5f, 255, 0, 0.5f, 2},
  };
  for (const Case& c : cases) {
    Fixture f;
    // A language of -3 is stored as 0xFFFFFFFD. It has to be taken as signed to end at 0; as an
    // unsigned number it would end at the upper limit, 11.
    f.Dword(4, DWORD(c.language));
    // NaN compares false with both limits, so a clamp made of two plain comparisons would let it
    // through; the expected volume for it is 0.
    f.Float(9, c.music);
    f.bytes[8] = c.slot;
    OptionsFile options{};
    EXPECT_EQ(f.Read(&options), RESULT_OK);
    EXPECT_EQ(options.language, c.wantLanguage);
    EXPECT_FLOAT_EQ(options.musicVolume, c.wantMusic);
    EXPECT_EQ(options.currentSlot, c.wantSlot);
  }
}

TEST(OptionsFile, AFullNameFieldGetsATerminator) {
  Fixture f;
  // 32 units fill the field from 19 to 82 with no zero in it, right up to the next slot's marker
  // at 83. The reader has to give up the last unit for the terminator, which leaves 31.
  f.Units(19, std::u16string(32, u'x'), false);
  OptionsFile options{};
  ASSERT_EQ(f.Read(&options), RESULT_OK);
  EXPECT_EQ(std::u16string(options.names[0]), std::u16string(31, u'x'));
}

TEST(OptionsFile, ALegacyPasswordFieldIsReadInTheClear) {
  Fixture f;
  f.Units(238, u"secret", true);
  OptionsFile options{};
  ASSERT_EQ(f.Read(&options), RESULT_OK);
  EXPECT_EQ(std::u16string(options.password), u"secret");
  // Only the first unit is cleared, so the rest of the word is still in memory behind the zero.
  // None of it may reach the 24 bytes of the field.
  options.password[0] = 0;
  std::vector<BYTE> out = Written(options);
  for (size_t i = 238; i < 262; ++i) EXPECT_EQ(out[i], 0) << "the field is written empty, byte " << i;
}

TEST(OptionsFile, ADamagedFileStopsWhereItIsDamagedAndKeepsWhatCameBefore) {
  struct Case {
    const char* what;
    size_t at;
    BYTE value;
    size_t size;
    BYTE wantFullscreen;
    BYTE wantBrightness;
  } cases[] = {
      {"another version", 0, 13, kOptionsFileSize, 9, 9},
      {"a wrong marker", 2, 1, kOptionsFileSize, 9, 9},
      {"cut inside the volumes", 0, 14, 12, 1, 9},
      {"a wrong name marker", 18 + 65, 0, kOptionsFileSize, 1, 200},
      {"cut in the e-mail", 0, 14, kOptionsFileSize - 1, 1, 200},
  };
  // Rows that test only a cut write 14 at offset 0, the value already there. A size of 12 ends
  // inside the first volume at 9 to 12, after fullscreen was taken but before brightness, so
  // brightness keeps its 9.
  for (const Case& c : cases) {
    Fixture f;
    f.bytes[c.at] = c.value;
    OptionsFile options{};
    options.fullscreen = 9;
    options.brightness = 9;
    options.currentSlot = 5;
    EXPECT_EQ(f.Read(&options, c.size), RESULT_FAIL) << c.what;
    EXPECT_EQ(options.fullscreen, c.wantFullscreen) << c.what;
    EXPECT_EQ(options.brightness, c.wantBrightness) << c.what;
    // Holds even where the file is refused before the slot's byte is reached: the 5 set above must
    // be brought into range too, since the slot serves as an index from 0 to 2.
    EXPECT_LE(options.currentSlot, 2) << c.what;
  }
}

TEST(OptionsFile, HiddenTextsAreComplementedUpToTheirFirstZero) {
  const WCHAR plain[5] = {u'a', 0, u'b', u'c', 0};
  WCHAR stored[5];
  // The target starts uninitialised, so the zeros expected after the first one must be written by
  // the call for the whole count. Applying it a second time restores the text.
  ComplementUnits(plain, stored, 5);
  EXPECT_EQ(stored[0], WCHAR(~u'a'));
  for (int i = 1; i < 5; ++i) EXPECT_EQ(stored[i], 0) << "nothing after the first zero";
  WCHAR back[5];
  ComplementUnits(stored, back, 5);
  EXPECT_EQ(back[0], u'a');
  EXPECT_EQ(back[1], 0);
}
