// Mesa keeps allocations of its EGL and GLX drivers (surfaces, contexts) to the end of the process
// and unloads the driver before a leak check could name them. Calls into the GL driver made by the
// platform layers run inside this scope, so that a leak check sees only our own allocations
// (private to the platform layers; nothing happens without the address sanitizer).
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define ORVANE_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANE_LEAK_CHECKED 1
#endif
#endif

#ifdef ORVANE_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
class Win32DriverScope {
 public:
  Win32DriverScope() { __lsan_disable(); }
  ~Win32DriverScope() { __lsan_enable(); }
  Win32DriverScope(const Win32DriverScope&) = delete;
  Win32DriverScope& operator=(const Win32DriverScope&) = delete;
};
#else
class Win32DriverScope {
 public:
  // Declared so that a scope variable does not read as unused in builds without the check.
  Win32DriverScope() {}
};
#endif
