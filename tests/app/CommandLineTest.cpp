#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandLine.h"

// Only a start without arguments gives the empty line that asks for the running instance.
TEST(CommandLine, JoinsTheArgumentsAfterTheProgramName) {
  struct Case {
    std::vector<const char*> argv;
    std::u16string line;
  };
  const Case cases[] = {
      {{"murloft"}, u""},
      {{"murloft", "-window"}, u"-window"},
      {{"murloft", "a", "b"}, u"a b"},
      {{"murloft", ""}, u"\"\""},
      {{"murloft", "two words", "x"}, u"\"two words\" x"},
      {{"murloft", "say \"hi\""}, u"\"say \\\"hi\\\"\""},
      {{"murloft", "\xc3\xa9t\xc3\xa9"}, u"\u00e9t\u00e9"},
      {{}, u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JoinCommandLine(int(c.argv.size()), c.argv.data()), c.line);
  }
  EXPECT_EQ(JoinCommandLine(3, nullptr), u"");
}
