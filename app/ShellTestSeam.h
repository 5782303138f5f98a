// The process shell's one test seam: the start-up steps a test puts its own in place of (the
// test renderer for the program's modules, a scripted world for the game's). Both are null in
// the program, which then takes its own.
#pragma once

#include "win32/Win32Types.h"

class CManagedWorld;
class CWorld;

struct ShellSeam {
  // In place of RegisterDefaultModules.
  HRESULT (*registerModules)(CWorld* world);
  // In place of CreateWorld.
  CManagedWorld* (*createWorld)();
};
ShellSeam& ShellTestSeam();
