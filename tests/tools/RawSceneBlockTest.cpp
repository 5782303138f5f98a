// The raw writer's find-the-objects scene block: an empty parameter's 404 bytes and six per layer
// with their defaults, a mode's and an answer's fields at their offsets, the tail, masks from rows,
// words and an art builder's record, and the mistakes refused with their line.
#include <gtest/gtest.h>

#include <string>

#include "RawWriter.h"
#include "TempFolder.h"
#include "ToolFiles.h"

namespace {

// The tests append a scene block to a fixed head of two layers and one parameter, then walk the
// bytes by running offsets. A parameter holds 36 bytes of its own, four modes, the layer data, the
// quiz head, four answers and eight sounds; the scene's own fields and the masks come after it as
// a tail. Lists are stored inline, so each element given moves everything behind it. Written and
// Refused take an include folder, set before Parse, because mask files are read while the text is
// parsed.
Bytes Written(const std::string& text, const std::string& include = "") {
  RawWriter writer;
  writer.SetIncludeFolder(include);
  std::string error;
  EXPECT_TRUE(writer.Parse(text, &error)) << error;
  return writer.GetBytes();
}

// The refusal itself is checked here, so a caller that does not care about the wording can drop
// the result. The text is printed if the writer takes it after all.
std::string Refused(const std::string& text, const std::string& include = "") {
  RawWriter writer;
  writer.SetIncludeFolder(include);
  std::string error;
  EXPECT_FALSE(writer.Parse(text, &error)) << text;
  return error;
}

// Joins width bytes with the lowest first. No bounds are checked, so callers keep at + width
// inside the buffer and width at 4 or less.
uint32_t At(const Bytes& b, size_t at, int width) {
  uint32_t v = 0;
  for (int i = 0; i < width; ++i) v |= uint32_t(b[at + i]) << (8 * i);
  return v;
}

// Two layers, one parameter without a table, an empty level block.
const std::string kHead = "layers\nlayer\nlayer\nparam\nlevel\nlevelparam\n";
// Worked out at start-up by writing the head alone. This relies on kHead being defined above it,
// since globals of one source file are initialised in the order of their definitions.
const size_t kSceneStart = Written(kHead).size();

}  // namespace

TEST(RawSceneBlock, AnEmptyParameterHasItsDefaultsAtTheirOffsets) {
  const Bytes b = Written(kHead + "scene\nsceneparam\n");
  // Beyond the parameter's 404 bytes and 6 for each of two layers, the tail takes 8 bytes of
  // picture size a layer and 3 single bytes, which makes 435 in all.
  ASSERT_EQ(b.size(), kSceneStart + 404 + 6 * 2 + 8 * 2 + 3);
  const size_t p = kSceneStart;
  EXPECT_EQ(At(b, p, 4), 5u) << "five visible slots";
  EXPECT_EQ(At(b, p + 8, 4), 0u) << "start mode 0";
  EXPECT_EQ(At(b, p + 13, 4), 0xFFFFFFFFu) << "no negative param";
  EXPECT_EQ(At(b, p + 21, 4), 14u) << "the negative mode enters the mode again";
  EXPECT_EQ(At(b, p + 25, 4), 0xFFFFFFFFu) << "no negative text";
  const size_t mode0 = p + 36;
  EXPECT_EQ(At(b, mode0 + 23, 4), 0xFFFFFFFFu) << "no extra seconds";
  EXPECT_EQ(At(b, mode0 + 38, 4), 6u) << "the next mode is the free mode";
  // Without list elements a mode takes 46 bytes, so the layer data starts 36 + 184 = 220 bytes
  // into the parameter.
  const size_t layers = mode0 + 4 * 46;
  const size_t quiz = layers + 2 * 6;
  EXPECT_EQ(At(b, quiz, 2), 0xFFFFu) << "no ghost sound";
  EXPECT_EQ(At(b, quiz + 4, 4), 0xFFFFFFFFu) << "no question";
  EXPECT_EQ(At(b, quiz + 8, 4), 1u) << "one column";
  const size_t answers = quiz + 12;
  EXPECT_EQ(At(b, answers, 4), 0xFFFFFFFFu) << "an empty answer";
  EXPECT_EQ(At(b, answers + 4, 1), 0u) << "not right: no lists in its right outcome";
  EXPECT_EQ(At(b, answers + 37, 2), 0xFFFFu) << "no wrong-outcome sound";
  // Four empty answers of 39 bytes each lie before the eight sounds of 2 bytes. Together the
  // pieces give 36 + 184 + 12 + 12 + 156 + 16 = 416, that is 404 plus the two layers' 12.
  const size_t sounds = answers + 4 * 39;
  for (int k = 0; k < 8; ++k) EXPECT_EQ(At(b, sounds + 2 * k, 2), 0xFFFFu);
  // The tail is 2 * 8 + 3 = 19 bytes long, so the sounds must end exactly there.
  EXPECT_EQ(sounds + 16, b.size() - 19) << "then the tail";
}

TEST(RawSceneBlock, AModeAndARightAnswerWriteTheirFieldsAndLists) {
  const Bytes b = Written(kHead +
                          "scene view=1 played=1\nsceneparam startmode=3 noburst=1 sparkles=0\n"
                          "mode 1 sparkle=7 burst=9 seconds=30 nextparam=2 parts=1,-1 locktooltips=4\n"
                          "depends 1 reserved=3 0\n"
                          "answer right=1 text=5 rtext=6 raddin=0x00020001 rlevel=2 wtext=7\n"
                          "picture 1 64 32\nmask rows=10,01\n");
  // Mode 0 gets no statement but still takes its 46 bytes, so mode 1 starts one mode further on.
  const size_t mode1 = kSceneStart + 36 + 46;
  EXPECT_EQ(At(b, mode1, 1), 9u) << "the burst colour first";
  EXPECT_EQ(At(b, mode1 + 1, 1), 7u);
  EXPECT_EQ(At(b, mode1 + 23, 4), 30u);
  EXPECT_EQ(At(b, mode1 + 30, 4), 2u);
  EXPECT_EQ(At(b, mode1 + 42, 1), 1u) << "one tooltip to lock";
  EXPECT_EQ(At(b, mode1 + 43, 1), 4u);
  // The part count is one byte later than in an empty mode, pushed on by the single locked
  // tooltip. It is two bytes wide, while the tooltip count takes one.
  EXPECT_EQ(At(b, mode1 + 45, 2), 2u) << "two parts";
  EXPECT_EQ(At(b, mode1 + 47, 4), 1u);
  EXPECT_EQ(At(b, mode1 + 51, 4), 0xFFFFFFFFu) << "parts are signed";
  // The extra 1 + 8 are mode 1's list elements: one tooltip byte and two parts of 4 bytes.
  const size_t layers = kSceneStart + 36 + 4 * 46 + 1 + 8;
  EXPECT_EQ(At(b, layers, 1), 0u);
  EXPECT_EQ(At(b, layers + 1, 1), 1u) << "layer 1 shows no burst";
  EXPECT_EQ(At(b, layers + 2, 1), 1u) << "layer 0 sparkles";
  // The one-byte flags of all layers come first, 4 bytes for two layers. Then each layer has 4
  // bytes of dependency head, so layer 1's is at 8, with the reserved value before the count.
  EXPECT_EQ(At(b, layers + 8, 2), 3u) << "layer 1's dependency";
  EXPECT_EQ(At(b, layers + 10, 2), 1u);
  EXPECT_EQ(At(b, layers + 12, 4), 0u);
  // The layer data has grown from 12 to 16 bytes by the one dependency, and the quiz head adds 12
  // more.
  const size_t answer = layers + 16 + 12;
  EXPECT_EQ(At(b, answer, 4), 5u);
  EXPECT_EQ(At(b, answer + 4, 1), 1u);
  EXPECT_EQ(At(b, answer + 9, 1), 1u) << "the right outcome's AddinTooltips list";
  EXPECT_EQ(At(b, answer + 10, 4), 0x00020001u);
  EXPECT_EQ(At(b, answer + 19, 4), 0xFFFFFFFFu) << "no param";
  EXPECT_EQ(At(b, answer + 23, 4), 2u) << "the level";
  // The tail: two picture sizes, the two bytes, one mask of 2 x 2 bits, the rows bottom first.
  const size_t tail = b.size() - (16 + 3 + 8);
  EXPECT_EQ(At(b, tail + 8, 4), 0x42800000u) << "64.0";
  EXPECT_EQ(At(b, tail + 16, 1), 1u);
  EXPECT_EQ(At(b, tail + 17, 1), 1u);
  EXPECT_EQ(At(b, tail + 18, 1), 1u) << "one mask";
  EXPECT_EQ(At(b, tail + 19, 4), 1u) << "one word";
  // Bits are filled from the lowest up, the bottom row first and each row from its left: 01 sets
  // bit 1, 10 sets bit 2, and 2 + 4 = 6.
  EXPECT_EQ(At(b, tail + 23, 4), 0x6u) << "top row 10 at bit 2, bottom row 01 at bit 1";
}

TEST(RawSceneBlock, AMaskRecordOfTheArtBuilderIsTakenFromTheIncludeFolder) {
  TempFolder folder;
  // A record is a word count and then that many 4-byte words, lowest byte first: here a count of 2
  // and 8 bytes of words.
  const Bytes record = {2, 0, 0, 0, 0xAA, 0, 0, 0, 0x55, 0, 0, 0};
  std::string error;
  ASSERT_TRUE(WriteFileReplacing(folder.File("m.mask"), record, &error)) << error;
  const Bytes b = Written(kHead + "scene\nsceneparam\nmask file=m.mask\n", folder.File(""));
  // The mask is the last thing written, so the file's bytes must end the output unchanged.
  EXPECT_EQ(Bytes(b.end() - long(record.size()), b.end()), record);
  // The count says 3 words, which would need 16 bytes, but the file has only 8.
  ASSERT_TRUE(WriteFileReplacing(folder.File("bad.mask"), {3, 0, 0, 0, 1, 0, 0, 0}, &error)) << error;
  EXPECT_NE(
      Refused(kHead + "scene\nsceneparam\nmask file=bad.mask\n", folder.File("")).find("not a mask record"),
      std::string::npos);
  // A path that climbs out of the include folder is refused for that reason.
  EXPECT_NE(
      Refused(kHead + "scene\nsceneparam\nmask file=../m.mask\n", folder.File("")).find("below the include"),
      std::string::npos);
  // Only the refusal of an absent file is checked, inside Refused, and the wording is left open.
  Refused(kHead + "scene\nsceneparam\nmask file=missing.mask\n", folder.File(""));
}

TEST(RawSceneBlock, MistakesAreRefusedWithTheirLine) {
  struct Case {
    std::string text;
    std::string reason;
  } cases[] = {
      {"scene\n", "at the end: the scene block has 0 parameters, its layer block 1"},
      {"sceneparam\n", "line 7: sceneparam outside a scene block"},
      {"scene\nmode 1\n", "line 8: mode before the first sceneparam"},
      {"scene\nsceneparam\nmode 4\n", "line 9: mode takes a search mode 0 to 3"},
      {"scene\nsceneparam\ndepends 2 0\n", "line 9: depends takes a layer of the layer block"},
      {"scene\nsceneparam\nanswer rshow=1\n", "line 9: only a right answer's right outcome has lists"},
      {"scene\nsceneparam\nanswer\nanswer\nanswer\nanswer\nanswer\n",
       "line 13: a parameter has four answers"},
      {"scene\nsceneparam colour=1\n", "line 8: unknown sceneparam field colour"},
      {"scene\nsceneparam found=1,2\n", "line 8: bad found 1,2"},
      {"scene\nsceneparam\npicture 2 1 1\n", "line 9: picture takes a layer of the layer block"},
      {"scene\nsceneparam\nmask rows=10,1\n", "line 9: every mask row must be as long as the first"},
      {"scene\nsceneparam\nmask rows=12\n", "line 9: a mask row holds only 0 and 1"},
      {"scene\nsceneparam\nmask rows=1 words=1\n", "line 9: a mask takes one of rows=, file= or words="},
  };
  for (const Case& c : cases) {
    const std::string error = Refused(kHead + c.text);
    // rfind from position 0 matches only at the start, so the message must begin with the reason
    // but may go on after it.
    EXPECT_EQ(error.rfind(c.reason, 0), 0u) << error;
  }
}
