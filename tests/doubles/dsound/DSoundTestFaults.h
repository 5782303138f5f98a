// Refusals of the sound layer's calls, installed as its fault source before main: a test makes
// the next calls of one kind fail, and the fault list starts empty again at DSoundTestClearFaults.
#pragma once

#include "dsound/DSoundTestSeam.h"

// Makes the next count calls of one kind fail (replacing any count still pending for it).
void DSoundTestFailNext(DSoundTestFault fault, UINT count);
void DSoundTestClearFaults();
