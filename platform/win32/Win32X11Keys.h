// The modifier keys held on the X display, read straight from the server: SDL only learns the
// keyboard once one of its windows has the focus (private to platform/win32).
#pragma once

#include "Win32Types.h"

// Sets down[vk] for the Shift, Control and Alt keys held now (generic and left/right codes);
// false when there is no X display to ask.
bool Win32X11HeldModifiers(bool down[256]);
