// Our stand-in for the platform API that the engine calls. Include this, never a system header.
#pragma once

#include "Win32Types.h"
#include "Win32Debug.h"
#include "Win32File.h"
#include "Win32Time.h"
