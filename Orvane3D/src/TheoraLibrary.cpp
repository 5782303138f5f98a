/*
 * Fills one shared table of Theora decoder functions from the installed library, at most once per
 * process. LoadTheora does the lookup and remembers whether it succeeded, so a failed load is not
 * tried again. Theora returns the same table without a check, which is why LoadTheora must have
 * answered non-null first.
 */
#include "TheoraLibrary.h"

#include <mutex>

#include "win32/Win32Libraries.h"

namespace {

// The name under which the library of the interface we compile against is installed.
constexpr const char* kLibraryName = "libtheora.so.0";

TheoraLibrary g_theora;

bool Load(TheoraLibrary* t) {
  void* library = Win32OpenLibrary(kLibraryName);
  // The chain stops at the first function it cannot find, and LoadTheora then withholds the partly
  // filled table.
  return library && Win32TakeFunction(library, "theora_info_init", &t->info_init) &&
         Win32TakeFunction(library, "theora_info_clear", &t->info_clear) &&
         Win32TakeFunction(library, "theora_comment_init", &t->comment_init) &&
         Win32TakeFunction(library, "theora_comment_clear", &t->comment_clear) &&
         Win32TakeFunction(library, "theora_decode_header", &t->decode_header) &&
         Win32TakeFunction(library, "theora_decode_init", &t->decode_init) &&
         Win32TakeFunction(library, "theora_decode_packetin", &t->decode_packetin) &&
         Win32TakeFunction(library, "theora_decode_YUVout", &t->decode_YUVout) &&
         Win32TakeFunction(library, "theora_granule_time", &t->granule_time) &&
         Win32TakeFunction(library, "theora_clear", &t->clear);
}

}  // namespace

const TheoraLibrary* LoadTheora() {
  static std::once_flag once;
  static bool loaded = false;
  std::call_once(once, [] { loaded = Load(&g_theora); });
  return loaded ? &g_theora : nullptr;
}

const TheoraLibrary& Theora() { return g_theora; }
