/*
 * Checks what LogMessage writes to stderr and appends to a file when it is switched off, switched
 * on, given no usable path or given too long a text. Capture must start before the calls, and
 * reading it ends it.
 */
#include <gtest/gtest.h>

#include <string>

#include "OrvaneLog.h"
#include "TempFolder.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

TEST(Log, DisabledMessageDoesNothing) {
  TempFolder tmp;
  std::u16string path = tmp.WideFile("game.log");
  CaptureStderr();
  LogMessage(nullptr, 0, u"# CWorld::Load failed! %s\n", u"text");
  LogMessage(path.c_str(), 0, u"# hidden\n");
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_FALSE(std::filesystem::exists(tmp.File("game.log")));
}

TEST(Log, EnabledMessageGoesToStderrAndIsAppendedUnchanged) {
  TempFolder tmp;
  std::u16string path = tmp.WideFile("game.log");
  CaptureStderr();
  // The argument contains "%d", which must come out as it is and not be formatted again.
  LogMessage(path.c_str(), 1, u"Missing file: %s\n", u"100%d_\u00e9.png");
  LogMessage(path.c_str(), 1, u"second %d\n", 2);
  std::string err = GetCapturedStderr();
  EXPECT_EQ(err, "Missing file: 100%d_\xC3\xA9.png\nsecond 2\n");
  EXPECT_EQ(tmp.Read("game.log"), err);
}

TEST(Log, MissingPathOrUnwritableFileIsSkipped) {
  TempFolder tmp;
  // The parent folders do not exist, so the file cannot be opened, but stderr still gets the text.
  std::u16string bad = tmp.WideFile("no/such/folder/game.log");
  CaptureStderr();
  LogMessage(bad.c_str(), 1, u"a\n");
  LogMessage(u"", 1, u"b\n");
  LogMessage(nullptr, 1, u"c\n");
  EXPECT_EQ(GetCapturedStderr(), "a\nb\nc\n");
}

TEST(Log, LongMessagesAreCut) {
  std::u16string big(10000, u'x');
  CaptureStderr();
  LogMessage(nullptr, 1, u"%s", big.c_str());
  // One place of the capacity goes to the terminator.
  EXPECT_EQ(GetCapturedStderr().size(), size_t(kLogMessageCapacity - 1));
}
