// The process-wide switches that the sound layer's test seam sets: the manual pump, the exact
// mixer and the fault source.
#pragma once

#include "DSoundTestSeam.h"

bool DSoundManualPumpWanted();
bool DSoundExactMixerWanted();
// True when the installed fault source refuses this call.
bool DSoundTakeFault(DSoundTestFault fault);
