// The raw writer: descriptions to the bytes of raw data files, field by field (the layer block,
// typed fields, the tooltip data), and the mistakes it refuses with the line that holds them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "RawWriterTexts.h"
#include "TempFolder.h"

namespace {

// These tests pin down the writer's output byte by byte: the file header, the layer block, the
// free typed fields and the tooltips. Each test parses a small description, then steps an offset
// through the result, adding the size of each part it has checked. What a layer block gives is
// split up in the output: first the block's 17 bytes, then the 71-byte layer records, the
// parameters' tables, and last a 2-byte word for each layer. The readers give a marker value past
// the end, so short output fails its comparison.
uint32_t U32At(const Bytes& b, size_t at) {
  return at + 4 <= b.size() ? uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24
                            : 0xDEADBEEFu;
}
// The two-byte reader has its own marker, 0xDEAD, for a read past the end.
uint32_t U16At(const Bytes& b, size_t at) { return at + 2 <= b.size() ? uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 : 0xDEADu; }
// Takes the four bytes as the bit pattern of a float. memcpy is the well-defined way to do this,
// where a pointer cast would break the aliasing rules.
float F32At(const Bytes& b, size_t at) {
  uint32_t bits = U32At(b, at);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

}  // namespace

TEST(RawWriter, TheHeaderHoldsTheVersionAndTheIdWithItsZeroByte) {
  Bytes b = Written("header\n");
  // 2 bytes of version, 4 of id length and the default id's 7 letters with a zero byte make 14.
  ASSERT_EQ(b.size(), 2u + 4 + 8);
  EXPECT_EQ(U16At(b, 0), 0x143u);
  EXPECT_EQ(U32At(b, 2), 8u);
  // The length 8 is passed because a string built from the literal alone would stop at the zero
  // and lose the byte under test.
  EXPECT_EQ(std::string(b.begin() + 6, b.end()), std::string("Murloft\0", 8));
  b = Written("header version=0x142 id=\"Other game\"\n");
  EXPECT_EQ(U16At(b, 0), 0x142u);
  // The stored length counts the zero byte: ten characters and one.
  EXPECT_EQ(U32At(b, 2), 11u);
}

TEST(RawWriter, ALayerBlockOfOneTablelessParameterIs21Plus73BytesALayer) {
  for (int layers : {0, 1, 3}) {
    std::string text = "layers\n";
    for (int i = 0; i < layers; ++i) text += "layer\n";
    text += "param\n";
    // The fixed 21 are 17 bytes of head and the parameter's present word; a layer adds a 71-byte
    // record and its 2-byte word. Three layers give 21 + 219 = 240.
    EXPECT_EQ(Written(text).size(), size_t(21 + 73 * layers)) << layers;
  }
  EXPECT_EQ(Written("layers\n").size(), 17u) << "no parameter: no present word";
}

TEST(RawWriter, LayerFieldsLandAtTheirOffsets) {
  Bytes b = Written(
      "layers header=0 width=2048 height=1536.5\n"
      "layer header=7 kind=MU flags=visible|active|interface id=0x01020304 draw=1,2,3 pick=-4,5.5,6 block=9"
      " depth=2.5 tooltip=513 parallax=40,10 block2=1 extra=2 mask=3 box=10,20,30,40 word=0xBEEF\n"
      "layer kind=13 flags=0x21 depthword=0xAABBCCDD\n");
  // There is no param statement, so no present word stands between the records and the layer
  // words: 17 + 142 + 4 = 163 bytes.
  ASSERT_EQ(b.size(), 17u + 2 * 71 + 2 * 2);
  EXPECT_EQ(b[0], 0);
  EXPECT_EQ(F32At(b, 1), 2048.0f);
  EXPECT_EQ(F32At(b, 5), 1536.5f);
  EXPECT_EQ(U32At(b, 9), 0u) << "no parameters";
  EXPECT_EQ(U32At(b, 13), 2u);
  const size_t r = 17;
  EXPECT_EQ(b[r + 0], 7);
  EXPECT_EQ(U32At(b, r + 1), 1u) << "kind, then flags, then id";
  // The three named flags are joined with or into one word, 0x43. The second layer gives its flags
  // as a plain number instead.
  EXPECT_EQ(U32At(b, r + 5), 0x43u);
  EXPECT_EQ(U32At(b, r + 9), 0x01020304u);
  EXPECT_EQ(F32At(b, r + 13), 1.0f);
  EXPECT_EQ(F32At(b, r + 21), 3.0f);
  EXPECT_EQ(F32At(b, r + 25), -4.0f);
  EXPECT_EQ(F32At(b, r + 29), 5.5f);
  EXPECT_EQ(b[r + 37], 9);
  EXPECT_EQ(F32At(b, r + 38), 2.5f);
  EXPECT_EQ(U16At(b, r + 42), 513u);
  EXPECT_EQ(F32At(b, r + 44), 40.0f);
  EXPECT_EQ(F32At(b, r + 48), 10.0f);
  EXPECT_EQ(b[r + 52], 1);
  EXPECT_EQ(b[r + 53], 2);
  EXPECT_EQ(b[r + 54], 3);
  EXPECT_EQ(F32At(b, r + 55), 10.0f);
  EXPECT_EQ(F32At(b, r + 67), 40.0f);
  // Records have a fixed size of 71 bytes, whatever fields are given, so the second one starts
  // right behind the first.
  const size_t second = r + 71;
  EXPECT_EQ(U32At(b, second + 1), 13u);
  EXPECT_EQ(U32At(b, second + 5), 0x21u);
  // depthword puts raw bits where depth would put a float, at offset 38 of the record.
  EXPECT_EQ(U32At(b, second + 38), 0xAABBCCDDu);
  EXPECT_EQ(U16At(b, r + 2 * 71), 0xBEEFu) << "the layer words follow the records";
  // A layer that gives no word still has one, of zero.
  EXPECT_EQ(U16At(b, r + 2 * 71 + 2), 0u);
}

TEST(RawWriter, ParameterTablesFollowTheRecords) {
  Bytes b = Written(
      "layers\n"
      "layer word=5\nlayer word=6\n"
      "param\n"
      "param table\n"
      "entry 1 7 8\n"
      "entry 0\n"
      "param none\n"
      "param present=9\n"
      "entry 2 0x10\n"
      "entry 3\n"
      "u8 0xEE\n");
  // The count is 4 although only three of the parameters leave bytes behind.
  EXPECT_EQ(U32At(b, 9), 4u) << "every param statement counts";
  // The tables start behind the two layer records, since the layer words wait until all parameters
  // are written.
  size_t at = 17 + 2 * 71;
  EXPECT_EQ(U32At(b, at), 0u);
  at += 4;
  // The table form sets the present word to 1 and is followed by one entry for each layer.
  EXPECT_EQ(U32At(b, at), 1u);
  at += 4;
  EXPECT_EQ(b[at], 1);
  EXPECT_EQ(U16At(b, at + 1), 2u);
  EXPECT_EQ(U32At(b, at + 3), 7u);
  EXPECT_EQ(U32At(b, at + 7), 8u);
  // An entry is a byte, a 2-byte value count and 4 bytes a value: 1 + 2 + 2 * 4 = 11 here, and 3
  // for an entry without values.
  at += 11;
  EXPECT_EQ(b[at], 0);
  EXPECT_EQ(U16At(b, at + 1), 0u) << "an entry of no values";
  at += 3;
  // A given present value is written as it stands, and its entries follow as they do for a plain
  // table.
  EXPECT_EQ(U32At(b, at), 9u) << "a param of no record takes no bytes";
  at += 4;
  EXPECT_EQ(U32At(b, at + 3), 0x10u);
  // Its two entries take 7 and 3 bytes, and after them come the words 5 and 6 of the layers.
  at += 7 + 3;
  EXPECT_EQ(U16At(b, at), 5u);
  EXPECT_EQ(U16At(b, at + 2), 6u);
  ASSERT_EQ(b.size(), at + 4 + 1) << "the typed field after the block closes it";
  EXPECT_EQ(b.back(), 0xEE);

  // Given counts replace the counted ones in the head: it says 3 parameters and 9 layers, while
  // the bytes that follow are those of the one layer, 17 + 73 = 90.
  b = Written("layers params=3 count=9\nlayer\nend\n");
  EXPECT_EQ(U32At(b, 9), 3u);
  EXPECT_EQ(U32At(b, 13), 9u);
  EXPECT_EQ(b.size(), 17u + 73);
}

TEST(RawWriter, TypedFields) {
  Bytes b = Written(
      "u8 1 255\nu16 0x1234\nu32 4294967295\ns8 -1\ns16 -2\ns32 -3\nf32 0.5 -2\n"
      "name \"door.png\"\nactions 2 0x8312 0x0312\nactions 1\nactions 4 70000\nhex 0a FF\n");
  size_t at = 0;
  EXPECT_EQ(b[at], 1);
  EXPECT_EQ(b[at + 1], 255);
  at += 2;
  EXPECT_EQ(U16At(b, at), 0x1234u);
  at += 2;
  EXPECT_EQ(U32At(b, at), 0xFFFFFFFFu);
  at += 4;
  EXPECT_EQ(b[at], 0xFF);
  EXPECT_EQ(U16At(b, at + 1), 0xFFFEu);
  // s8 takes 1 byte, s16 2 and s32 4, with no padding between them, so s32 begins 3 bytes after
  // s8. Negative values are two's complement.
  EXPECT_EQ(U32At(b, at + 3), 0xFFFFFFFDu);
  at += 7;
  EXPECT_EQ(F32At(b, at), 0.5f);
  EXPECT_EQ(F32At(b, at + 4), -2.0f);
  at += 8;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[at])), "door.png");
  // A name fills 260 bytes whatever its length, so the last byte is zero and the next field is
  // always 260 further on.
  EXPECT_EQ(b[at + 259], 0);
  at += 260;
  EXPECT_EQ(b[at], 2) << "an action list: its count, then its elements";
  EXPECT_EQ(U16At(b, at + 1), 0x8312u);
  EXPECT_EQ(U16At(b, at + 3), 0x0312u);
  // The count takes one byte and the elements the width named first in the statement: 1 + 2 * 2 =
  // 5.
  at += 5;
  EXPECT_EQ(b[at], 0) << "an empty list takes one byte";
  at += 1;
  EXPECT_EQ(b[at], 1);
  // With a width of 4 an element can go beyond 65535; this list takes 1 + 4 bytes.
  EXPECT_EQ(U32At(b, at + 1), 70000u);
  at += 5;
  EXPECT_EQ(b[at], 0x0A);
  EXPECT_EQ(b[at + 1], 0xFF);
  // The two hex bytes close the file, which shows that no field left extra bytes behind it.
  EXPECT_EQ(b.size(), at + 2);
}

TEST(RawWriter, MistakesNameTheirLine) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"smile\n", "line 1: unknown statement smile"},
      {"\n# only a comment\nlayer\n", "line 3: layer outside a layers block"},
      {"layers\nlayer kind=ZZ\n", "line 2: bad kind ZZ"},
      {"layers\nlayer flags=visible|shiny\n", "line 2: bad flags visible|shiny"},
      {"layers\nlayer pick=1,2\n", "line 2: pick takes x,y,z"},
      {"layers\nlayer colour=1\n", "line 2: unknown layer field colour"},
      {"layers\nlayer depth=1 depthword=2\n", "line 2: depth and depthword are the same field"},
      {"layers\nlayer kind=1 kind=2\n", "line 2: kind given twice"},
      {"layers\nlayer tooltip=65536\n", "line 2: bad tooltip 65536"},
      {"layers\nlayer\nparam table\nentry 0\nentry 0\n", "line 5: more entries than layers"},
      {"layers\nlayer\nlayer\nparam table\nentry 0\nparam\n", "line 6: the parameter of line 4 has 1 entries for 2 layers"},
      {"layers\nlayer\nparam table\nu8 1\n", "line 4: the parameter of line 3 has 0 entries for 1 layers"},
      {"layers\nlayer\nparam table\n", "at the end: the parameter of line 3 has 0 entries for 1 layers"},
      {"layers\nlayer\nparam\nentry 1\n", "line 4: entry outside a parameter with a table"},
      {"layers\nparam\nlayer\n", "line 3: layers come before the parameters"},
      {"u8 256\n", "line 1: bad u8 value 256"},
      {"s8 -129\n", "line 1: bad s8 value -129"},
      {"u16 -1\n", "line 1: bad u16 value -1"},
      {"f32 nan\n", "line 1: bad f32 value nan"},
      {"name \"door.png\n", "line 1: a quote is not closed"},
      {"actions 3 1\n", "line 1: actions needs an element width of 1, 2 or 4"},
      {"actions 1 256\n", "line 1: bad action element 256"},
      {"hex 1\n", "line 1: bad byte 1"},
      {"header version=0x10000\n", "line 1: bad version 0x10000"},
  };
  // A fresh writer for each text keeps a failed parse from affecting the next one, and messages
  // are compared whole.
  for (const Case& c : cases) {
    RawWriter w;
    std::string message;
    EXPECT_FALSE(w.Parse(c.text, &message)) << c.text;
    EXPECT_EQ(message, c.message) << c.text;
  }
  RawWriter w;
  std::string message;
  // This case stands apart because its text is built at run time, while the table holds plain
  // pointers to literals. The name field has 260 bytes with the closing zero, so 259 letters is
  // the limit.
  EXPECT_FALSE(w.Parse("name \"" + std::string(260, 'a') + "\"\n", &message));
  EXPECT_EQ(message, "line 1: the name is longer than 259 bytes");
}

TEST(RawWriter, WritesItsFileInPlace) {
  TempFolder folder;
  RawWriter w;
  std::string error;
  ASSERT_TRUE(w.Parse("header\nlayers\nlayer\nparam\n", &error)) << error;
  // Write saves what Parse has built, so it comes second, and ASSERT stops the test if either
  // fails.
  ASSERT_TRUE(w.Write(folder.File("screen.raw"), &error)) << error;
  // The blocks follow each other without gaps: 14 bytes of header, 21 of layer block and 73 for
  // its layer, 108 in all.
  EXPECT_EQ(folder.Read("screen.raw").size(), 14u + 21 + 73);
}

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
  // Two 6-byte item records follow the 15-byte head. The item without a text stores 0xFFFFFFFF, so
  // each item keeps its place among the texts.
  size_t at = 27;
  EXPECT_EQ(U32At(b, at), 40u);
  EXPECT_EQ(U32At(b, at + 4), 0xFFFFFFFFu);
  EXPECT_EQ(U32At(b, at + 8), 50u);
  at += 12;
  EXPECT_EQ(b[at], 1) << "unlock params first";
  EXPECT_EQ(U16At(b, at + 1), 0x0102u);
  EXPECT_EQ(b[at + 3], 2) << "then show";
  EXPECT_EQ(U16At(b, at + 6), 2u);
  // Past a list of one 2-byte element and a list of two: 3 + 5 bytes.
  at += 8;
  EXPECT_EQ(b[at] | b[at + 1] | b[at + 2], 0) << "hide, lock and unlock empty";
  EXPECT_EQ(U16At(b, at + 3), 9u);
  EXPECT_EQ(b.size(), at + 5);

  Bytes bare = Written("tooltip simple\n");
  // Even an empty completion takes its full 11 bytes, which brings the smallest simple tooltip to
  // 26.
  EXPECT_EQ(bare.size(), 15u + 4 + 5 + 2) << "head, completion text, five empty lists, sound";
  EXPECT_EQ(U32At(bare, 1), 1u) << "closed by default";
  EXPECT_EQ(U16At(bare, 13), 0xFFFFu);
  EXPECT_EQ(U16At(bare, 24), 0xFFFFu);
}

TEST(RawTooltip, TheInventoryKindWritesItsItemsAndCombos) {
  Bytes b = Written(
      "tooltip inventory count=1 combos=2\n"
      "item layer=2 keys=0x00010005,7 uses=3 usetext=10 usesound=4 wrongtext=11 wrongsound=6 usedup=12\n"
      "combo items=0 text=20 lock=0x8001 sound=8\n");
  EXPECT_EQ(U32At(b, 9), 1u);
  size_t at = 15 + 6;
  EXPECT_EQ(U16At(b, at), 2u) << "two keys";
  EXPECT_EQ(U32At(b, at + 2), 0x00010005u);
  EXPECT_EQ(U32At(b, at + 6), 7u);
  // Keys are 4 bytes each behind a 2-byte count. What follows has a fixed 18 bytes: the uses, then
  // the text and sound of a use, those of a wrong use, and the used-up text.
  at += 10;
  EXPECT_EQ(U16At(b, at), 3u);
  EXPECT_EQ(U32At(b, at + 2), 10u);
  EXPECT_EQ(U16At(b, at + 6), 4u);
  EXPECT_EQ(U32At(b, at + 8), 11u);
  EXPECT_EQ(U16At(b, at + 12), 6u);
  EXPECT_EQ(U32At(b, at + 14), 12u);
  at += 18;
  EXPECT_EQ(U32At(b, at), 2u) << "the combo count as given";
  at += 4;
  // The combo's item list has a 2-byte count, here 1, and the element 0 is an item's index, not an
  // empty mark.
  EXPECT_EQ(U16At(b, at), 1u);
  EXPECT_EQ(U16At(b, at + 2), 0u);
  EXPECT_EQ(U32At(b, at + 4), 20u);
  at += 8;
  EXPECT_EQ(b[at] | b[at + 1] | b[at + 2], 0);
  EXPECT_EQ(b[at + 3], 1) << "the lock list fourth";
  EXPECT_EQ(U16At(b, at + 4), 0x8001u);
  EXPECT_EQ(b[at + 6], 0);
  EXPECT_EQ(U16At(b, at + 7), 8u);
  // The lists end with an empty unlock list and the sound closes the file: 3 + 3 + 1 + 2 = 9
  // bytes.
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
  for (const Case& c : cases) {
    RawWriter w;
    std::string message;
    EXPECT_FALSE(w.Parse(c.text, &message)) << c.text;
    EXPECT_EQ(message, c.message) << c.text;
  }
}
