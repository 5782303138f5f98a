/*
 * Keeps the recorded calls and hands out scripted answers, all in one recording for the whole
 * process. Switching it on installs it as the layer's recorder; switching it off only uninstalls
 * it, so the calls can still be read.
 */
#include "D3D8Recording.h"

#include "D3D8RecordingBackend.h"
#include "d3d8/D3D8Direct3D.h"

D3D8Recording::D3D8Recording() { Clear(); }

void D3D8Recording::Clear() {
  calls.clear();
  scripted_.clear();
  adapterMode = D3DDISPLAYMODE{1024, 768, 60, D3DFMT_X8R8G8B8};
  caps = D3D8DefaultCaps(D3DDEVTYPE_HAL);
}

void D3D8Recording::Script(const std::string& call, HRESULT answer) { scripted_[call].push_back(answer); }

// When it returns false, *answer is left as it was. A used-up queue stays in the map, hence the
// check for empty.
bool D3D8Recording::TakeScripted(const std::string& call, HRESULT* answer) {
  auto it = scripted_.find(call);
  if (it == scripted_.end() || it->second.empty()) return false;
  *answer = it->second.front();
  it->second.pop_front();
  return true;
}

size_t D3D8Recording::Count(const std::string& name) const {
  size_t n = 0;
  for (const auto& c : calls) n += c.name == name;
  return n;
}

// The pointer leads into calls, so the next recorded call or Clear may invalidate it; the same
// holds for Find's results.
const D3D8RecordedCall* D3D8Recording::Last(const std::string& name) const {
  for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
    if (it->name == name) return &*it;
  }
  return nullptr;
}

std::vector<const D3D8RecordedCall*> D3D8Recording::Find(const std::string& name) const {
  std::vector<const D3D8RecordedCall*> found;
  for (const auto& c : calls) {
    if (c.name == name) found.push_back(&c);
  }
  return found;
}

std::unique_ptr<D3D8Backend> D3D8Recording::CreateBackend() { return D3D8CreateRecordingBackend(); }

void D3D8UseRecordingBackend(bool use) { D3D8InstallRecorder(use ? &D3D8GetRecording() : nullptr); }

bool D3D8RecordingBackendInUse() { return D3D8InstalledRecorder() != nullptr; }

D3D8Recording& D3D8GetRecording() {
  static D3D8Recording recording;
  return recording;
}
