// String files read on their own: both index widths and the wide one, the refusals, and the plain
// reader of the screens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CStreamMemory.h"
#include "OrvaneResult.h"
#include "StringsRaw.h"
#include "StringsWriter.h"

namespace {

// Open's result is not looked at, so even a file of no bytes reaches ReadStringFile, and it is
// that function's refusal the tests see.
HRESULT Read(const Bytes& file, StringFileContent* content) {
  CStreamMemory stream(STREAM_READ, static_cast<const void*>(file.data()), file.size());
  stream.Open();
  return ReadStringFile(&stream, content);
}

// The offset counts characters, not bytes, and the string runs to the next zero. That is sound
// only for accepted content, whose offsets lie inside a text that ends in a zero.
std::u16string StringAt(const StringFileContent& content, size_t i) {
  return std::u16string(content.text.data() + content.offsets[i]);
}

// The empty string checks that an offset may point straight at a zero, and the accented letters
// check that characters are read as 16-bit units.
const std::vector<std::u16string> kStrings = {u"Play", u"", u"Options \u00E9t\u00E9", u"Quit"};

}  // namespace

TEST(StringFile, ReadsEveryIndexWidth) {
  for (int width : {1, 2, 4}) {
    SCOPED_TRACE(width);
    StringFileContent content;
    ASSERT_EQ(Read(BuildStringFile(kStrings, width), &content), RESULT_OK);
    EXPECT_EQ(content.indexWidth, width);
    ASSERT_EQ(content.offsets.size(), kStrings.size());
    for (size_t i = 0; i < kStrings.size(); ++i) EXPECT_EQ(StringAt(content, i), kStrings[i]);
  }
}

TEST(StringFile, WideOffsetsReachFarIntoTheText) {
  // 70,000 characters of text: the last offsets need four bytes.
  std::vector<std::u16string> strings(7, std::u16string(9999, u'x'));
  // Each of the 7 strings takes 9999 characters and a zero, so this one starts at 7 * 10000 =
  // 70000, beyond the 65535 that a two-byte offset can hold.
  strings.push_back(u"end");
  ASSERT_EQ(SmallestIndexWidth(strings), 4);
  StringFileContent content;
  ASSERT_EQ(Read(BuildStringFile(strings), &content), RESULT_OK);
  EXPECT_EQ(content.offsets.back(), 70000u);
  EXPECT_EQ(StringAt(content, 7), u"end");
}

TEST(StringFile, EmptyCountsGiveNeitherTextNorStrings) {
  StringFileContent content;
  // The last two arguments are the text length and string count written to the header, independent
  // of the text and offsets passed. The cases below use that to claim content the file does not
  // have.
  ASSERT_EQ(Read(BuildRawStringFile(2, u"", 2, {}, 0, 0), &content), RESULT_OK);
  EXPECT_TRUE(content.text.empty());
  EXPECT_TRUE(content.offsets.empty());
  // A text with no strings, and strings with no text: nothing is read past the header.
  ASSERT_EQ(Read(BuildRawStringFile(2, u"", 2, {}, 5, 0), &content), RESULT_OK);
  EXPECT_TRUE(content.text.empty());
  // Three strings over an empty text are accepted as no strings, because no offset could point
  // anywhere.
  ASSERT_EQ(Read(BuildRawStringFile(2, u"", 2, {}, 0, 3), &content), RESULT_OK);
  EXPECT_TRUE(content.offsets.empty());
  EXPECT_EQ(content.indexWidth, 2);
}

TEST(StringFile, DamagedFilesAreRefused) {
  // The length is given because the text holds zeros: "ab" starts at 0, "cd" at 3, and the last
  // zero is character 5.
  const std::u16string text(u"ab\0cd\0", 6);
  struct Case {
    const char* what;
    Bytes file;
  };
  Bytes good = BuildRawStringFile(2, text, 1, {0, 3}, 6, 2);
  // Four characters follow a header that claims six.
  Bytes cutText = BuildRawStringFile(2, text.substr(0, 4), 1, {}, 6, 2);
  Bytes cutOffsets = good;
  // Offsets are one byte wide here, so this removes exactly the second offset.
  cutOffsets.pop_back();
  // An offset must be below the text length: with 6 characters, 5 is the last valid one and 6 is
  // refused. The text's last character must be zero, or a string could run past the end. The 4
  // giga claims must fail against the bytes really present; 0xFFFFFFFF times two does not even fit
  // in 32 bits.
  const Case cases[] = {
      {"no header", {}},
      {"header cut", Bytes(good.begin(), good.begin() + 7)},
      {"character size 1", BuildRawStringFile(1, text, 1, {0, 3}, 6, 2)},
      {"character size 4", BuildRawStringFile(4, text, 1, {0, 3}, 6, 2)},
      {"index width 3", BuildRawStringFile(2, text, 3, {0, 3}, 6, 2)},
      {"index width 0", BuildRawStringFile(2, text, 0, {0, 3}, 6, 2)},
      {"text cut", cutText},
      {"offsets cut", cutOffsets},
      {"offset at the text's end", BuildRawStringFile(2, text, 1, {0, 6}, 6, 2)},
      {"offset past the text", BuildRawStringFile(2, text, 1, {200, 0}, 6, 2)},
      {"text without its last 0", BuildRawStringFile(2, std::u16string(u"ab\0cd", 5), 1, {0, 3}, 5, 2)},
      {"text claiming 4 giga characters", BuildRawStringFile(2, text, 1, {0, 3}, 0xFFFFFFFFu, 2)},
      {"offsets claiming 4 giga entries", BuildRawStringFile(2, text, 2, {0, 3}, 6, 0xFFFFFFFFu)},
  };
  StringFileContent content;
  // Reading the good file first leaves offsets in content, so the first refusal has something to
  // clear.
  ASSERT_EQ(Read(good, &content), RESULT_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Refills the text that the refusal before it emptied, so each case shows that the reader
    // clears it.
    content.text.assign(3, u'z');
    EXPECT_EQ(Read(c.file, &content), RESULT_FAIL);
    EXPECT_TRUE(content.text.empty() && content.offsets.empty()) << "nothing is kept of a refused file";
  }
}

// Get gives an empty string and not null for an index out of range, before a load and after Clear,
// so callers can use the result unchecked.
TEST(StringsRaw, GetsStringsAndAnEmptyOneOutOfRange) {
  StringsRaw strings(nullptr);
  EXPECT_EQ(std::u16string(strings.Get(0)), u"") << "empty before any load";
  Bytes file = BuildStringFile(kStrings);
  CStreamMemory stream(STREAM_READ, static_cast<const void*>(file.data()), file.size());
  stream.Open();
  ASSERT_EQ(strings.Load(&stream), RESULT_OK);
  ASSERT_EQ(strings.GetCount(), 4u);
  EXPECT_EQ(std::u16string(strings.Get(2)), kStrings[2]);
  EXPECT_EQ(std::u16string(strings.Get(1)), u"");
  EXPECT_EQ(std::u16string(strings.Get(4)), u"") << "index equal to the count";
  // The largest index guards against a check that adds one to it, which would wrap to 0 and pass.
  EXPECT_EQ(std::u16string(strings.Get(0xFFFFFFFFu)), u"");
  EXPECT_EQ(strings.Clear(), RESULT_OK);
  EXPECT_EQ(strings.GetCount(), 0u);
  EXPECT_EQ(std::u16string(strings.Get(0)), u"");
}

TEST(StringsRaw, ARefusedLoadLeavesItEmptyAndALoadReplaces) {
  StringsRaw strings(nullptr);
  Bytes first = BuildStringFile({u"one", u"two"});
  Bytes second = BuildStringFile({u"three"});
  Bytes bad = BuildRawStringFile(2, u"x", 1, {0}, 1, 1);  // no terminating 0
  // The second load drops both strings of the first, leaving a count of 1 and not 3. Each stream
  // is gone after its round, so the loaded strings must not depend on it.
  for (const Bytes* file : {&first, &second}) {
    CStreamMemory stream(STREAM_READ, static_cast<const void*>(file->data()), file->size());
    stream.Open();
    ASSERT_EQ(strings.Load(&stream), RESULT_OK);
  }
  EXPECT_EQ(strings.GetCount(), 1u);
  EXPECT_EQ(std::u16string(strings.Get(0)), u"three");
  CStreamMemory stream(STREAM_READ, static_cast<const void*>(bad.data()), bad.size());
  stream.Open();
  // The refused load also discards "three", which was held until now: a failure does not keep the
  // earlier strings.
  EXPECT_EQ(strings.Load(&stream), RESULT_FAIL);
  EXPECT_EQ(strings.GetCount(), 0u);
  EXPECT_EQ(strings.Load(nullptr), RESULT_FAIL);
  // Deleted while holding nothing and while holding strings alike: the sanitizer checks it frees.
  StringsRaw* held = new StringsRaw(nullptr);
  // A new stream over the first file, since the one used in the loop no longer exists.
  CStreamMemory again(STREAM_READ, static_cast<const void*>(first.data()), first.size());
  again.Open();
  ASSERT_EQ(held->Load(&again), RESULT_OK);
  delete held;
}
