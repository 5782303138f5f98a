#include "CurlLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace {

// The name under which the library of the interface we compile against is installed.
constexpr const char* kLibraryName = "libcurl.so.4";

CurlLibrary g_curl;

template <typename Call>
bool Take(void* library, const char* name, Call* call) {
  *call = reinterpret_cast<Call>(dlsym(library, name));
  return *call != nullptr;
}

bool Load(CurlLibrary* c) {
  void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (!library) return false;
  const bool complete = Take(library, "curl_global_init", &c->global_init) &&
                        Take(library, "curl_easy_init", &c->easy_init) &&
                        Take(library, "curl_easy_setopt", &c->easy_setopt) &&
                        Take(library, "curl_easy_getinfo", &c->easy_getinfo) &&
                        Take(library, "curl_easy_pause", &c->easy_pause) &&
                        Take(library, "curl_easy_cleanup", &c->easy_cleanup) &&
                        Take(library, "curl_multi_init", &c->multi_init) &&
                        Take(library, "curl_multi_add_handle", &c->multi_add_handle) &&
                        Take(library, "curl_multi_remove_handle", &c->multi_remove_handle) &&
                        Take(library, "curl_multi_perform", &c->multi_perform) &&
                        Take(library, "curl_multi_poll", &c->multi_poll) &&
                        Take(library, "curl_multi_info_read", &c->multi_info_read) &&
                        Take(library, "curl_multi_cleanup", &c->multi_cleanup) &&
                        Take(library, "curl_slist_append", &c->slist_append) &&
                        Take(library, "curl_slist_free_all", &c->slist_free_all);
  if (!complete) {
    dlclose(library);
    return false;
  }
  return c->global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

}  // namespace

const CurlLibrary* StartCurl() {
  static std::once_flag once;
  static bool started = false;
  std::call_once(once, [] { started = Load(&g_curl); });
  return started ? &g_curl : nullptr;
}

const CurlLibrary& Curl() { return g_curl; }
