// The OpenGL 1.x functions, the extension loader and the utility library, for the OpenGL
// renderer. GLEW has to come before the GL header.
#pragma once

#include <GL/glew.h>
#include <GL/glu.h>
