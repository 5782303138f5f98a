// The program the whole-chapter play-through runs: murloft, its settings built in, but for the
// mini-games' SOLVE and SKIP, which charge at once (QuickCharges.cmake); the shipped chapter keeps
// a player's minutes.
#include <string>

#include "CommandLine.h"
#include "WinMain.h"
#include "murloft_quick_settings.h"
#include "win32/Win32.h"

int main(int argc, char** argv) {
  SetBuiltInSettings(BuiltInSettings{murloft_quick_settings::kEngineSettings,
                                     murloft_quick_settings::kEngineSettingsSize,
                                     murloft_quick_settings::kGameSettings, murloft_quick_settings::kGameSettingsSize});
  std::u16string commandLine = JoinCommandLine(argc, argv);
  return wWinMain(GetModuleHandleW(nullptr), nullptr, commandLine.data(), SW_SHOWDEFAULT);
}
