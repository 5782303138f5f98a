// embed_settings: the engine and game settings texts into a C++ source and header of scrambled
// blocks.
//
//   embed_settings --key KEY --namespace NAME --engine engine.ini --game game.ini
//                  --source out.cpp --header out.h
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "SettingsEmbed.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "embed_settings: %s\n", message.c_str());
  return 1;
}

bool IsIdentifier(const std::string& s) {
  if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
  for (char c : s) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

Bytes TextBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> options;
  // Options come in name and value pairs. A repeated option keeps its last value, and an unknown
  // one is stored but not looked at.
  for (int i = 1; i + 1 < argc; i += 2) options[argv[i]] = argv[i + 1];
  const char* needed[] = {"--key", "--namespace", "--engine", "--game", "--source", "--header"};
  for (const char* n : needed) {
    // The program name plus whole pairs makes argc odd, so an even argc means an option without
    // its value.
    if (!options.count(n) || argc % 2 == 0) {
      std::fprintf(stderr,
                   "usage: embed_settings --key KEY --namespace NAME --engine engine.ini --game game.ini "
                   "--source out.cpp --header out.h\n");
      return 2;
    }
  }
  uint32_t key;
  if (!ParseKey(options["--key"], &key)) return Fail("the key must be a 32-bit number, such as 0x5A3C96E1");
  const std::string space = options["--namespace"];
  if (!IsIdentifier(space)) return Fail("the namespace must be a C++ identifier: " + space);

  std::string error;
  Bytes engine, game;
  if (!ReadWholeFile(options["--engine"], &engine, &error) || !ReadWholeFile(options["--game"], &game, &error)) {
    return Fail(error);
  }
  Bytes engineBlock = ScrambleSettingsText(engine, key);
  Bytes gameBlock = ScrambleSettingsText(game, key);
  // A block carries its header even for an empty text, so an empty result can only mean failure.
  if (engineBlock.empty() || gameBlock.empty()) return Fail("settings text too large");

  // The source includes the header by its bare file name, so the header must lie beside it or on
  // the include path.
  std::string headerName = std::filesystem::path(options["--header"]).filename().string();
  // The header goes first, and a failure there leaves the source untouched. Each file is compared
  // on its own, so a change in the settings texts alone leaves the header as it was.
  if (!WriteFileReplacing(options["--header"], TextBytes(SettingsHeaderText(space)), &error, true) ||
      !WriteFileReplacing(options["--source"],
                          TextBytes(SettingsSourceText(space, headerName, engineBlock, gameBlock)), &error, true)) {
    return Fail(error);
  }
  return 0;
}
