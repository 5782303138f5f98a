/*
 * Discards debugger output: the call returns at once, whatever the text.
 */
#include "Win32Debug.h"

void OutputDebugStringW(const WCHAR*) {}
