// Our stand-in for WGL and the GDI calls the OpenGL renderer makes. Include this (and OpenGL.h
// for the GL functions themselves), never a system header.
#pragma once

#include "WglContext.h"
#include "WglGamma.h"
#include "WglPalette.h"
#include "win32/Win32.h"
