/*
 * Converts the arguments from UTF-8 and builds one line from them, with NeedsQuotes deciding which
 * ones are wrapped.
 */
#include "CommandLine.h"

#include "win32/Win32.h"

namespace {

bool NeedsQuotes(const std::u16string& argument) {
  // Without quotes an empty argument would leave no trace but a blank.
  if (argument.empty()) return true;
  return argument.find_first_of(u" \t\"") != std::u16string::npos;
}

}  // namespace

std::u16string JoinCommandLine(int argc, const char* const* argv) {
  std::u16string line;
  // Starts at 1 to skip the program name.
  for (int i = 1; i < argc && argv && argv[i]; ++i) {
    std::u16string argument = Utf8ToWide(argv[i]);
    if (i > 1) line += u' ';
    if (!NeedsQuotes(argument)) {
      line += argument;
      continue;
    }
    line += u'"';
    for (char16_t c : argument) {
      if (c == u'"') line += u'\\';
      line += c;
    }
    line += u'"';
  }
  return line;
}
