// The shared libraries that SDL and the drivers under it open while the program runs (the GL
// driver and its compiler, the X, D-Bus and sound client libraries) stay mapped until the process
// ends. SDL closes them with its last window, context or device and opens them again for the next
// one; the GL driver keeps caches past its contexts that point into its own memory, so once it is
// unmapped a leak check would take those caches for our leaks and could not name their frames.
#pragma once

// Keeps every library open now mapped for good. Called after each step that may open new ones
// (starting a subsystem, a window with OpenGL, a GL context, an audio device); cheap when none
// was opened since the last call.
void Win32KeepLoadedLibraries();
