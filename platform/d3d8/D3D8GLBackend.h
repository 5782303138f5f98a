// The OpenGL back end: a compatibility context on the device window's SDL window, a framebuffer
// object as back buffer, fixed-function state from the device's states, texture combiners for
// the stages and GLSL programs for pixel shaders.
#pragma once

#include <memory>
#include <vector>

#include "D3D8Backend.h"

std::unique_ptr<D3D8Backend> D3D8CreateGLBackend();

// The display system under the Direct3D object: started once per object, stopped with it.
bool D3D8GLStartVideo();
void D3D8GLStopVideo();
bool D3D8GLDesktopMode(D3DDISPLAYMODE* mode);
void D3D8GLDisplayModes(std::vector<D3DDISPLAYMODE>* modes);
