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

// The GL driver's rasteriser takes the memory for each frame's work from the heap and gives it
// back at the end of the frame; the C library would then hand the top of the heap back to the
// system and fault it in anew the next frame. Keeps that much free heap instead (blocks of a
// megabyte or more still come from the system and go back to it). Called where a GL context is
// made; the first call decides.
void Win32KeepFrameHeap();

// A library the program can run without, opened by its installed name when its feature is first
// used and kept mapped from then on; null when it cannot be loaded.
void* Win32OpenLibrary(const char* name);
// The address of a function of a library Win32OpenLibrary opened; null when it has none.
void* Win32LibraryFunction(void* library, const char* name);
// Sets the call to the library's function of that name; false when it has none.
template <typename Call>
bool Win32TakeFunction(void* library, const char* name, Call* call) {
  *call = reinterpret_cast<Call>(Win32LibraryFunction(library, name));
  return *call != nullptr;
}
