/*
 * Fills a table of libcurl function pointers at run time and hands it to the request code.
 * StartCurl does the loading once per process and remembers the outcome, so a failed first try is
 * not repeated. Curl returns the same table without any check, so its pointers must not be called
 * before StartCurl has returned non-null.
 */
#include "CurlLibrary.h"

#include <mutex>

#include "win32/Win32Libraries.h"

namespace {

// The name under which the library of the interface we compile against is installed.
constexpr const char* kLibraryName = "libcurl.so.4";

CurlLibrary g_curl;

bool Load(CurlLibrary* c) {
  void* library = Win32OpenLibrary(kLibraryName);
  if (!library) return false;
  // The chain stops at the first function that is not found, leaving the later pointers null;
  // global_init is called only when the whole table is filled.
  const bool complete = Win32TakeFunction(library, "curl_global_init", &c->global_init) &&
                        Win32TakeFunction(library, "curl_easy_init", &c->easy_init) &&
                        Win32TakeFunction(library, "curl_easy_setopt", &c->easy_setopt) &&
                        Win32TakeFunction(library, "curl_easy_getinfo", &c->easy_getinfo) &&
                        Win32TakeFunction(library, "curl_easy_pause", &c->easy_pause) &&
                        Win32TakeFunction(library, "curl_easy_cleanup", &c->easy_cleanup) &&
                        Win32TakeFunction(library, "curl_multi_init", &c->multi_init) &&
                        Win32TakeFunction(library, "curl_multi_add_handle", &c->multi_add_handle) &&
                        Win32TakeFunction(library, "curl_multi_remove_handle", &c->multi_remove_handle) &&
                        Win32TakeFunction(library, "curl_multi_perform", &c->multi_perform) &&
                        Win32TakeFunction(library, "curl_multi_poll", &c->multi_poll) &&
                        Win32TakeFunction(library, "curl_multi_info_read", &c->multi_info_read) &&
                        Win32TakeFunction(library, "curl_multi_cleanup", &c->multi_cleanup) &&
                        Win32TakeFunction(library, "curl_slist_append", &c->slist_append) &&
                        Win32TakeFunction(library, "curl_slist_free_all", &c->slist_free_all);
  return complete && c->global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

}  // namespace

const CurlLibrary* StartCurl() {
  static std::once_flag once;
  static bool started = false;
  // Threads that arrive during the first load block here until it is done, so none of them reads
  // started too early.
  std::call_once(once, [] { started = Load(&g_curl); });
  return started ? &g_curl : nullptr;
}

const CurlLibrary& Curl() { return g_curl; }
