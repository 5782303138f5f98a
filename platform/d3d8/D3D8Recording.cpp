/*
 * Keeps one process-wide list of calls, a queue of scripted answers for each call name, and a
 * separate flag that chooses the back end. Answers leave a queue in the order they entered it, and
 * the lookups scan the list for an exact name. Clear resets the list, the queues, the mode and the
 * caps but leaves the flag alone.
 */
#include "D3D8Recording.h"

#include "D3D8Device.h"
#include "D3D8Direct3D.h"

namespace {

bool& UseRecording() {
  static bool use = false;
  return use;
}

}  // namespace

D3D8Recording::D3D8Recording() { Clear(); }

void D3D8Recording::Clear() {
  calls.clear();
  scripted_.clear();
  adapterMode = D3DDISPLAYMODE{1024, 768, 60, D3DFMT_X8R8G8B8};
  caps = D3D8DefaultCaps(D3DDEVTYPE_HAL);
}

void D3D8Recording::Script(const std::string& call, HRESULT answer) { scripted_[call].push_back(answer); }

bool D3D8Recording::TakeScripted(const std::string& call, HRESULT* answer) {
  auto it = scripted_.find(call);
  // A drained queue stays in the map, so a name that is found can still have no answer left.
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

const D3D8RecordedCall* D3D8Recording::Last(const std::string& name) const {
  for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
    if (it->name == name) return &*it;
  }
  return nullptr;
}

std::vector<const D3D8RecordedCall*> D3D8Recording::Find(const std::string& name) const {
  std::vector<const D3D8RecordedCall*> found;
  for (const auto& c : calls) {
    // These pointers lead into calls, so adding a call or clearing the list can leave them
    // dangling.
    if (c.name == name) found.push_back(&c);
  }
  return found;
}

void D3D8UseRecordingBackend(bool use) { UseRecording() = use; }

bool D3D8RecordingBackendInUse() { return UseRecording(); }

D3D8Recording& D3D8GetRecording() {
  static D3D8Recording recording;
  return recording;
}

HRESULT D3D8SimulateDeviceLoss(IDirect3DDevice8* device, UINT lostAnswers) {
  // The cast gives null for a null pointer as well as for a device of another class.
  auto* d = dynamic_cast<D3D8Device*>(device);
  if (!d) return D3DERR_INVALIDCALL;
  d->SimulateLoss(lostAnswers);
  return D3D_OK;
}
