// profile_writer: writes the virgin profile of a data set.
//
//   profile_writer --data DIR/ --output FILE.raw
//
// DIR holds the data set's pack as the game finds it ("Murloft_full_Win32.pak"); the output is
// the raw data file a new story starts from.
#include <cstdio>
#include <string>

#include "ProfileWriter.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: profile_writer --data DIR/ --output FILE.raw\n");
  return 2;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "profile_writer: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string data, output;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "--data" || a == "--output") && i + 1 < argc) {
      (a == "--data" ? data : output) = argv[++i];
    } else {
      return Usage();
    }
  }
  if (data.empty() || output.empty()) return Usage();
  if (data.back() != '/') data += '/';

  std::string error;
  Bytes profile;
  if (!BuildVirginProfile(data, &profile, &error)) return Fail(error);
  if (!WriteFileReplacing(output, profile, &error)) return Fail(error);
  return 0;
}
