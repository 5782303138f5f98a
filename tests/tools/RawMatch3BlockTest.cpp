// The raw writer's match-three block: its level-wide fields, a parameter's 317 bytes with their
// defaults and given values at their offsets, and the mistakes refused with their line.
#include <gtest/gtest.h>

#include <string>

#include "RawWriterTexts.h"

namespace {

// The tests put a match-three block after a fixed prefix and check it at offsets counted from the
// prefix's end: 16 bytes that hold for the whole level, then 317 for the parameter. One test
// leaves every field out to see the defaults, the next gives them all values that differ from the
// defaults, and the last reads the error texts. At joins up to four bytes with the lowest first
// and returns the raw bits, so floats are compared as their bit patterns and negative numbers as
// two's complement.
uint32_t At(const Bytes& b, size_t at, int width) {
  uint32_t v = 0;
  for (int i = 0; i < width; ++i) v |= uint32_t(b[at + i]) << (8 * i);
  return v;
}

// The blocks before the kind's: one parameter without a table, no layer, an empty level block.
const std::string kLevel = "layers\nparam\nlevel\nlevelparam\n";

}  // namespace

TEST(RawMatch3Block, AParameterHasItsDefaultsAtTheirOffsets) {
  // The prefix is written alone to measure it: 21 + 8 + 618 = 647 bytes. Should an earlier block
  // change its size, the offsets here still hold.
  const size_t start = Written(kLevel).size();
  const Bytes b = Written(kLevel + "match3\nmatch3param\n");
  ASSERT_EQ(b.size(), start + 16 + 317);
  EXPECT_EQ(At(b, start, 4), 0u) << "frame group";
  EXPECT_EQ(At(b, start + 4, 4), 1u) << "board layer";
  const size_t p = start + 16;
  EXPECT_EQ(At(b, p, 1), 4u);
  EXPECT_EQ(At(b, p + 1, 1), 2u);
  EXPECT_EQ(At(b, p + 2, 1), 8u);
  EXPECT_EQ(At(b, p + 3, 1), 8u);
  EXPECT_EQ(At(b, p + 4, 1), 5u) << "kinds";
  EXPECT_EQ(At(b, p + 6, 1), 4u) << "swap";
  EXPECT_EQ(At(b, p + 11, 1), 0u) << "no atlas name";
  // 0x42B40000 is the float 90.0, so the delay is stored as a float and not as the integer 90.
  EXPECT_EQ(At(b, p + 273, 4), 0x42B40000u) << "hint delay 90";
  EXPECT_EQ(At(b, p + 281, 4), 0xFFFFFFFFu) << "no next param";
  EXPECT_EQ(At(b, p + 285, 4), 0xFFFFFFFFu) << "no next level";
  EXPECT_EQ(At(b, p + 297, 4), 300u) << "goal";
  EXPECT_EQ(At(b, p + 305, 4), 0x3F800000u) << "popup seconds";
  EXPECT_EQ(At(b, p + 309, 2), 0xFFFFu) << "move sound";
  EXPECT_EQ(At(b, p + 315, 2), 0u) << "hints reward ends the parameter";
}

TEST(RawMatch3Block, GivenFieldsLandWhereTheScreenReadsThem) {
  const size_t start = Written(kLevel).size();
  const Bytes b = Written(kLevel +
                          "match3 frame=2 board=3 score=10,20\n"
                          "match3param atlas=3,1 size=6,5 kinds=3 first=1 flags=slide|onecell selection=0x11223344 "
                          "texture=gems.png drawboard=1 hintkind=2 hintdelay=1 reserved1=5 nextparam=4 nextlevel=7 "
                          "reserved2=6 points=-3 goal=9 page40=8 popup=2 movesound=1 winsound=2 matchsound=3 hints=4\n");
  EXPECT_EQ(At(b, start, 4), 2u);
  EXPECT_EQ(At(b, start + 4, 4), 3u);
  // The two scores are floats too, 10.0 and 20.0, and they end the 16 level-wide bytes.
  EXPECT_EQ(At(b, start + 8, 4), 0x41200000u);
  EXPECT_EQ(At(b, start + 12, 4), 0x41A00000u);
  const size_t p = start + 16;
  // The seven single bytes in file order: the atlas pair, the size pair, kinds, first and flags,
  // where slide and onecell join to 3.
  const uint32_t bytes[] = {3, 1, 6, 5, 3, 1, 3};
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(At(b, p + i, 1), bytes[i]) << i;
  EXPECT_EQ(At(b, p + 7, 4), 0x11223344u);
  // The string is built up to the first zero byte, so this also shows that the name is terminated.
  // The name field takes 260 bytes, from 11 to 270, which is why drawboard is at 271.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[p + 11])), "gems.png");
  EXPECT_EQ(At(b, p + 271, 1), 1u);
  EXPECT_EQ(At(b, p + 272, 1), 2u);
  EXPECT_EQ(At(b, p + 277, 4), 5u);
  EXPECT_EQ(At(b, p + 281, 4), 4u);
  EXPECT_EQ(At(b, p + 285, 4), 7u);
  EXPECT_EQ(At(b, p + 289, 4), 6u);
  EXPECT_EQ(At(b, p + 293, 4), 0xFFFFFFFDu);
  EXPECT_EQ(At(b, p + 297, 4), 9u);
  EXPECT_EQ(At(b, p + 301, 4), 8u);
  EXPECT_EQ(At(b, p + 305, 4), 0x40000000u);
  EXPECT_EQ(At(b, p + 309, 2), 1u);
  EXPECT_EQ(At(b, p + 315, 2), 4u);
}

TEST(RawMatch3Block, MistakesAreRefusedWithTheirLine) {
  EXPECT_EQ(Refused(kLevel + "match3param\n"), "line 5: match3param outside a match3 block");
  EXPECT_NE(Refused(kLevel + "match3\n").find("the match3 block has 0 parameters, its layer block 1"),
            std::string::npos);
  EXPECT_EQ(Refused(kLevel + "match3\nmatch3param colour=1\n"), "line 6: unknown match3param field colour");
  EXPECT_EQ(Refused(kLevel + "match3\nmatch3param flags=spin\n"), "line 6: bad flags spin");
  // Each size is stored in one byte, so 300 does not fit.
  EXPECT_EQ(Refused(kLevel + "match3\nmatch3param size=300,2\n"), "line 6: bad size 300,2");
  EXPECT_EQ(Refused(kLevel + "match3 score=1\n"), "line 5: score needs two numbers: 1");
  // The field's 260 bytes include the closing zero, so 260 letters are one too many.
  EXPECT_EQ(Refused(kLevel + "match3\nmatch3param texture=" + std::string(260, 'a') + "\n"),
            "line 6: texture is longer than 259 bytes");
}
