// The process shell: start-up (single instance, settings, log, world, pack, modules, window size
// and mode, window class and window, world Load), the message loop with its frame pacing, and the
// stop in a fixed order.
#pragma once

#include "win32/Win32Types.h"

class CManagedWorld;
class CWorld;

// The two settings blocks stored in the program, scrambled with the build's key. main installs
// the build's blocks before it calls wWinMain; without them the game settings have no application
// name and start-up ends with the warning box.
struct BuiltInSettings {
  const void* engineSettings;
  DWORD engineSettingsSize;
  const void* gameSettings;
  DWORD gameSettingsSize;
};
void SetBuiltInSettings(const BuiltInSettings& settings);

// 0 after a normal stop, -1 after every failure (a failed frame included) and when another
// instance is running and the command line is empty.
int wWinMain(HINSTANCE instance, HINSTANCE previousInstance, LPWSTR commandLine, int showCommand);

// Event 21 (the language changed) re-titles the window the event names; every event answers 0.
HRESULT OnWorldEvent(DWORD event, HWND window);

// The game's world, or null when memory runs out.
CManagedWorld* CreateWorld();

// The frame pacing of the WORLD settings: a frame timer of 1000 / FRAME_TIMER milliseconds when
// FRAME_TIMER is not 0 (held to 1..1000 frames a second), else SLEEP_TIMER milliseconds of sleep
// after each frame (held to 0..1000).
struct FramePacing {
  UINT timerInterval;  // 0: no frame timer
  DWORD sleepAfterFrame;
};
FramePacing PacingFromSettings(INT frameTimer, INT sleepTimer);
