/*
 * Collects the addresses passed to the installed opener in one list under a lock, so recording,
 * reading and clearing may happen on different threads.
 */
#include "ShellRecorder.h"

#include <mutex>

#include "shell/Shell.h"

namespace {

std::mutex g_lock;
std::vector<std::string> g_recorded;

bool Record(const std::string& address) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_recorded.push_back(address);
  return true;
}

const bool g_installed = [] {
  ShellInstallOpener(Record);
  return true;
}();

}  // namespace

// Switching either way keeps the addresses already recorded.
void ShellUseRecorder(bool on) { ShellInstallOpener(on ? Record : nullptr); }

std::vector<std::string> ShellRecordedUrls() {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_recorded;
}

void ShellClearRecordedUrls() {
  std::lock_guard<std::mutex> lock(g_lock);
  g_recorded.clear();
}
