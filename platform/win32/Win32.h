// Our stand-in for the platform API that the engine calls. Include this, never a system header.
#pragma once

#include "Win32Types.h"
#include "Win32Cursor.h"
#include "Win32Debug.h"
#include "Win32Display.h"
#include "Win32Error.h"
#include "Win32File.h"
#include "Win32Gdi.h"
#include "Win32Keyboard.h"
#include "Win32Locale.h"
#include "Win32MessageBox.h"
#include "Win32Messages.h"
#include "Win32Time.h"
#include "Win32Window.h"
