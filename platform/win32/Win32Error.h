// The calling thread's last error code, set by the functions of this layer that fail.
#pragma once

#include "Win32Types.h"

#define ERROR_SUCCESS 0L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_CLASS_HAS_WINDOWS 1412L
#define ERROR_INVALID_PIXEL_FORMAT 2000L
#define ERROR_NOT_SUPPORTED 50L

DWORD GetLastError();
void SetLastError(DWORD code);
