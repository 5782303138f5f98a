/*
 * On WM_TIMER a frame runs first, and a failed one posts the quit code. The message, ticks
 * included, then goes to the attached world, and a negative answer keeps it from DefWindowProcW.
 */
#include "WorldWindowProc.h"

#include "CManagedWorld.h"
#include "FrameDriver.h"
#include "WorldMessage.h"
#include "win32/Win32.h"

LRESULT WorldWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CManagedWorld* world = static_cast<CManagedWorld*>(GetPropW(window, kWorldWindowProperty));
  if (world && message == WM_TIMER) {
    NoteWindowState(world, window);
    if (RunFrame(world) < 0) PostQuitMessage(kFailedFrameQuitCode);
  }
  if (world) {
    WorldMessage record{window, message, wParam, lParam, {0, 0, 0}};
    if (world->OnMessage(&record) < 0) return -1;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}
