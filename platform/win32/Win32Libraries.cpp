#include "Win32Libraries.h"

#include <dlfcn.h>
#include <link.h>
#include <malloc.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

struct Loaded {
  unsigned long long adds = 0;
  std::vector<std::string> names;
};

int Collect(dl_phdr_info* info, size_t, void* data) {
  auto* loaded = static_cast<Loaded*>(data);
  loaded->adds = info->dlpi_adds;
  if (info->dlpi_name && info->dlpi_name[0]) loaded->names.emplace_back(info->dlpi_name);
  return 0;
}

}  // namespace

void Win32KeepLoadedLibraries() {
  static std::mutex mutex;
  static unsigned long long kept = 0;
  std::lock_guard<std::mutex> lock(mutex);
  Loaded loaded;
  // The names are taken first: the loader's list is locked while it is walked.
  dl_iterate_phdr(Collect, &loaded);
  if (loaded.adds == kept) return;
  kept = loaded.adds;
  for (const std::string& name : loaded.names) {
    // RTLD_NOLOAD opens nothing new; RTLD_NODELETE stays with the library after the handle is
    // closed again.
    if (void* handle = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(handle);
  }
}

void Win32KeepFrameHeap() {
  static std::once_flag once;
  std::call_once(once, [] {
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
  });
}

void* Win32OpenLibrary(const char* name) {
  return name ? dlopen(name, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE) : nullptr;
}

void* Win32LibraryFunction(void* library, const char* name) {
  return library && name ? dlsym(library, name) : nullptr;
}
