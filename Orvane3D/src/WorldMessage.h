// The record that the window procedure hands to the world's and the components' OnMessage.
#pragma once

#include "win32/Win32Types.h"

struct HWND__;

struct WorldMessage {
  HWND__* window;
  UINT message;
  WPARAM wParam;  // first parameter
  LPARAM lParam;  // second parameter
  DWORD extra[3];  // the window procedure sets them to 0
};
