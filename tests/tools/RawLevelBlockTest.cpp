// The raw writer's level-base block: its place after the layer block, the defaults of an empty
// parameter, the link sounds that follow the links, and the mistakes refused with their line.
#include <gtest/gtest.h>

#include <string>

#include "RawWriterTexts.h"

namespace {

// Each test hands a short description to Written or Refused, which run it through a fresh writer,
// and then compares the bytes or the error text. Offsets count on from the end of the layer block:
// the level block opens with 8 bytes, its current level and its link count, then come 8 bytes a
// link and last the parameters. At joins bytes with the lowest first and checks no bounds, so at +
// width must stay inside the buffer and width must not exceed 4.
uint32_t At(const Bytes& b, size_t at, int width) {
  uint32_t v = 0;
  for (int i = 0; i < width; ++i) v |= uint32_t(b[at + i]) << (8 * i);
  return v;
}

// The layer block of one parameter without a table and no layer: 17 bytes and a present word.
constexpr size_t kBlockStart = 17 + 4;

}  // namespace

TEST(RawLevelBlock, AnEmptyParameterHasItsDefaultsAtTheirOffsets) {
  const Bytes b = Written("layers\nparam\nlevel current=0\nlevelparam\n");
  // 21 bytes of layer block, 8 of level head and 618 of parameter make 647. ASSERT ends the test
  // on a wrong size, because the reads below index the buffer unchecked.
  ASSERT_EQ(b.size(), kBlockStart + 8 + 618);
  const size_t p = kBlockStart + 8;
  EXPECT_EQ(At(b, p + 13, 4), 0x3F800000u) << "zoom ratio 1.0";
  EXPECT_EQ(At(b, p + 18, 2), 0xFFFFu) << "no waiting sound";
  EXPECT_EQ(At(b, p + 20, 4), 0xFFFFFFFFu) << "no waiting text";
  EXPECT_EQ(At(b, p + 30, 1), 0u) << "an empty background name";
  EXPECT_EQ(At(b, p + 550, 4), 0xFFFFFFFFu) << "no start text";
  EXPECT_EQ(At(b, p + 560, 1), 0u) << "the first list is empty";
  EXPECT_EQ(At(b, p + 576, 2), 0xFFFFu) << "no time-out sound";
  // The channel's sound follows its minimum and maximum, which take the first 8 bytes.
  EXPECT_EQ(At(b, p + 595 + 8, 2), 0xFFFFu) << "the first ambient channel is off";
  EXPECT_EQ(b.back(), 0) << "the ghost byte ends the parameter";
}

TEST(RawLevelBlock, LinksComeFirstAndEveryParameterHasOneSoundPerLink) {
  const Bytes b = Written(
      "layers\nparam\nparam\nlevel current=1\nlink 4 2\nlink 5 3\n"
      "levelparam linksounds=7,8 ghosts=1\nlevelparam\n");
  // Two parameters without a table leave two present words of 4 bytes, so the level block starts
  // at 25.
  const size_t start = 17 + 8;
  EXPECT_EQ(At(b, start, 4), 1u);
  EXPECT_EQ(At(b, start + 4, 4), 2u);
  EXPECT_EQ(At(b, start + 8, 4), 4u);
  EXPECT_EQ(At(b, start + 20, 4), 3u);
  // The head's 8 bytes and two links of 8 come first, which puts the first parameter at 49.
  const size_t first = start + 24;
  EXPECT_EQ(At(b, first + 617, 2), 7u);
  EXPECT_EQ(At(b, first + 619, 2), 8u);
  EXPECT_EQ(b[first + 621], 1);
  // One read covers two sounds of 0xFFFF each: a parameter that names no link sounds still stores
  // one for each link, which keeps both parameters at 618 + 2 * 2 = 622 bytes.
  EXPECT_EQ(At(b, first + 622 + 617, 4), 0xFFFFFFFFu) << "default link sounds";
  EXPECT_EQ(b.size(), first + 2 * 622);
}

TEST(RawLevelBlock, MistakesAreRefusedWithTheirLine) {
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"layers\nparam\nlevel\n", "the level block has 0 parameters, its layer block 1"},
      {"layers\nlevel\nlevelparam\n", "the level block has 1 parameters, its layer block 0"},
      {"levelparam\n", "line 1: levelparam outside a level block"},
      {"layers\nparam\nlevel\nlevelparam\nlink 1 2\n", "line 5: links come before the parameters"},
      {"layers\nparam\nlevel\nlink 1\n", "line 4: link takes an arrow layer and a target level"},
      {"layers\nparam\nlevel\nlink 1 2\nlevelparam linksounds=1,2\n",
       "linksounds needs one sound per link (1)"},
      {"layers\nparam\nlevel\nlevelparam color=3\n", "line 4: unknown levelparam field color"},
      {"layers\nparam\nlevel\nlevelparam startlocktooltips=256\n",
       "line 4: bad startlocktooltips element in 256"},
      {"layers\nparam\nlevel\nlevelparam starttext=1,2,3,4,5\n",
       "line 4: starttext needs <value>[,<repeat>[,<spare>[,<done>]]]: 1,2,3,4,5"},
      {"layers\nparam\nlevel\nlevelparam ambient0=1,2\n",
       "line 4: ambient0 needs <min>,<max>,<sound>[,<once>]: 1,2"},
      {"layers\nparam\nlevel speed=2\n", "line 3: unknown level field speed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string error = Refused(c.text);
    // The expected text may stand anywhere in the message, so a case can leave out the line
    // number.
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}
