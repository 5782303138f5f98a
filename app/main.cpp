// The program murloft: the build's settings blocks, then the process entry with the command line.
#include <string>

#include "CommandLine.h"
#include "WinMain.h"
#include "murloft_settings.h"
#include "win32/Win32.h"

int main(int argc, char** argv) {
  SetBuiltInSettings(BuiltInSettings{murloft_settings::kEngineSettings, murloft_settings::kEngineSettingsSize,
                                     murloft_settings::kGameSettings, murloft_settings::kGameSettingsSize});
  std::u16string commandLine = JoinCommandLine(argc, argv);
  return wWinMain(GetModuleHandleW(nullptr), nullptr, commandLine.data(), SW_SHOWDEFAULT);
}
