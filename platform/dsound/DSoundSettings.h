// Process-wide switches of the sound layer that the test hooks set: the manual pump and the
// pending refusals.
#pragma once

#include "DSoundTest.h"

bool DSoundManualPumpWanted();
// True once for each pending refusal of this kind.
bool DSoundTakeFault(DSoundTestFault fault);
