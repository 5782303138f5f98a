// The recording back end: draws nothing, keeps a back buffer that clears fill, so that tests of
// the renderer classes can run without a display.
#pragma once

#include <memory>

#include "d3d8/D3D8Backend.h"

std::unique_ptr<D3D8Backend> D3D8CreateRecordingBackend();
