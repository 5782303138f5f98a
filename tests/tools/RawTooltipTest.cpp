// The raw writer's tooltip data: the shared head with the items, then each kind's data field by
// field, and the statements it refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "RawWriter.h"

namespace {

// Descriptions of tooltips are written to bytes and followed field by field with a moving offset.
// Both kinds share a 15-byte head and then 6 bytes an item; after these the simple kind has its
// texts and one completion, the inventory kind its item data and combos. Lists carry their count
// in front, so later offsets depend on the elements given, and the final size check shows that
// nothing follows the last field.
Bytes Written(const std::string& text) {
  RawWriter writer;
  std::string error;
  EXPECT_TRUE(writer.Parse(text, &error)) << error;
  return writer.GetBytes();
}

// A read past the end gives 0xDEADBEEF instead of touching memory outside the buffer, so output
// that is too short fails the comparison.
uint32_t U32At(const Bytes& b, size_t at) {
  return at + 4 <= b.size() ? uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24
                            : 0xDEADBEEFu;
}
uint32_t U16At(const Bytes& b, size_t at) { return at + 2 <= b.size() ? uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 : 0xDEADu; }
// The bits are copied into a float and not converted: 0x3F800000 gives 1.0, not 1065353216.
float F32At(const Bytes& b, size_t at) {
  uint32_t bits = U32At(b, at);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

}  // namespace

TEST(RawTooltip, TheSimpleKindWritesItsHeadItemTextsAndCompletion) {
  Bytes b = Written(
      "tooltip simple locked=1 state=2 slide=12.5 slidesound=3\n"
      "item layer=1 level=2 part=3 text=40\n"
      "item\n"
      "completion text=50 unlockparams=0x0102 show=1,2 sound=9\n");
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(U32At(b, 1), 2u);
  EXPECT_EQ(F32At(b, 5), 12.5f);
  EXPECT_EQ(U32At(b, 9), 2u) << "the item count";
  EXPECT_EQ(U16At(b, 13), 3u);
  EXPECT_EQ(U16At(b, 15), 1u);
  EXPECT_EQ(U16At(b, 17), 2u);
  EXPECT_EQ(U16At(b, 19), 3u);
  EXPECT_EQ(U16At(b, 21), 0xFFFFu) << "an item without a layer is an empty record";
  // The head's 15 bytes and two item records of 6 end at 27. The texts are kept apart from the
  // records, one for each item, and the completion's text follows them.
  size_t at = 27;
  EXPECT_EQ(U32At(b, at), 40u);
  EXPECT_EQ(U32At(b, at + 4), 0xFFFFFFFFu);
  EXPECT_EQ(U32At(b, at + 8), 50u);
  at += 12;
  EXPECT_EQ(b[at], 1) << "unlock params first";
  EXPECT_EQ(U16At(b, at + 1), 0x0102u);
  EXPECT_EQ(b[at + 3], 2) << "then show";
  EXPECT_EQ(U16At(b, at + 6), 2u);
  // The first list took 1 + 2 bytes and the second 1 + 2 * 2, so the three empty lists start 8
  // bytes on.
  at += 8;
  EXPECT_EQ(b[at] | b[at + 1] | b[at + 2], 0) << "hide, lock and unlock empty";
  EXPECT_EQ(U16At(b, at + 3), 9u);
  EXPECT_EQ(b.size(), at + 5);

  Bytes bare = Written("tooltip simple\n");
  EXPECT_EQ(bare.size(), 15u + 4 + 5 + 2) << "head, completion text, five empty lists, sound";
  EXPECT_EQ(U32At(bare, 1), 1u) << "closed by default";
  // Without items the slide sound is still at 13, and the completion is written even though none
  // was given: its sound is at 15 + 4 + 5 = 24.
  EXPECT_EQ(U16At(bare, 13), 0xFFFFu);
  EXPECT_EQ(U16At(bare, 24), 0xFFFFu);
}

TEST(RawTooltip, TheInventoryKindWritesItsItemsAndCombos) {
  Bytes b = Written(
      "tooltip inventory count=1 combos=2\n"
      "item layer=2 keys=0x00010005,7 uses=3 usetext=10 usesound=4 wrongtext=11 wrongsound=6 usedup=12\n"
      "combo items=0 text=20 lock=0x8001 sound=8\n");
  EXPECT_EQ(U32At(b, 9), 1u);
  // The one item's record follows the head, and its longer data starts behind it at 21.
  size_t at = 15 + 6;
  EXPECT_EQ(U16At(b, at), 2u) << "two keys";
  EXPECT_EQ(U32At(b, at + 2), 0x00010005u);
  EXPECT_EQ(U32At(b, at + 6), 7u);
  // A key count of 2 bytes and two keys of 4 bytes.
  at += 10;
  EXPECT_EQ(U16At(b, at), 3u);
  EXPECT_EQ(U32At(b, at + 2), 10u);
  EXPECT_EQ(U16At(b, at + 6), 4u);
  EXPECT_EQ(U32At(b, at + 8), 11u);
  EXPECT_EQ(U16At(b, at + 12), 6u);
  EXPECT_EQ(U32At(b, at + 14), 12u);
  at += 18;
  // The given combos=2 is written although the text has one combo, so the number comes from the
  // field and not from the statements.
  EXPECT_EQ(U32At(b, at), 2u) << "the combo count as given";
  at += 4;
  EXPECT_EQ(U16At(b, at), 1u);
  EXPECT_EQ(U16At(b, at + 2), 0u);
  EXPECT_EQ(U32At(b, at + 4), 20u);
  at += 8;
  // A combo uses the list order of a completion: unlock params, show and hide are empty here, then
  // comes lock, then unlock.
  EXPECT_EQ(b[at] | b[at + 1] | b[at + 2], 0);
  EXPECT_EQ(b[at + 3], 1) << "the lock list fourth";
  EXPECT_EQ(U16At(b, at + 4), 0x8001u);
  EXPECT_EQ(b[at + 6], 0);
  EXPECT_EQ(U16At(b, at + 7), 8u);
  EXPECT_EQ(b.size(), at + 9);
}

TEST(RawTooltip, MistakesNameTheirLine) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"item layer=1\n", "line 1: item outside a tooltip block"},
      {"tooltip\n", "line 1: tooltip needs its kind: simple or inventory"},
      {"tooltip simple\nitem keys=1\n", "line 2: unknown item field keys"},
      {"tooltip inventory\nitem text=1\n", "line 2: unknown item field text"},
      {"tooltip inventory\ncompletion text=1\n", "line 2: completion belongs to a simple tooltip"},
      {"tooltip simple\ncombo items=1\n", "line 2: combo belongs to an inventory tooltip"},
      {"tooltip simple\ncompletion\ncompletion\n", "line 3: a simple tooltip has one completion"},
      {"tooltip simple\nitem layer=65536\n", "line 2: bad layer 65536"},
      {"tooltip simple state=x\n", "line 1: bad state x"},
      {"tooltip inventory\ncombo show=1,,2\n", "line 2: bad show list 1,,2"},
  };
  // Each text gets a new writer, so no open block is carried over, and the whole message must
  // match.
  for (const Case& c : cases) {
    RawWriter w;
    std::string message;
    EXPECT_FALSE(w.Parse(c.text, &message)) << c.text;
    EXPECT_EQ(message, c.message) << c.text;
  }
}
