/*
 * Keeps two copies of a sound buffer's 3D parameters, one in force for the mixer and one pending
 * that holds the latest settings. Setters pass a small edit to Change, which checks it on the
 * pending copy and, when immediate, repeats it on the copy in force. Getters read the pending copy
 * through Get, so a deferred value reads back before Commit. Both helpers hold the device's mutex,
 * which the mixer's side must hold too.
 */
#include "DSound3DBuffer.h"

#include "DSoundBuffer.h"
#include "DSoundDevice.h"
#include "DSoundSpatial.h"

namespace {
using Guard = std::lock_guard<std::mutex>;
}  // namespace

// Both copies start equal, so a commit before any setter changes nothing.
DSound3DBuffer::DSound3DBuffer(DSoundBuffer* owner, DSoundDevice* device)
    : m_owner(owner), m_device(device), m_current(DSoundDefault3DBuffer()), m_pending(DSoundDefault3DBuffer()) {}

HRESULT DSound3DBuffer::QueryInterface(REFIID iid, void** object) { return m_owner->QueryInterface(iid, object); }
ULONG DSound3DBuffer::AddRef() { return m_owner->AddRef(); }
// The last release deletes the owner and this object inside it, so no member may be touched
// afterwards.
ULONG DSound3DBuffer::Release() { return m_owner->Release(); }

template <typename Edit>
HRESULT DSound3DBuffer::Change(DWORD apply, Edit edit) {
  if (apply != DS3D_IMMEDIATE && apply != DS3D_DEFERRED) return DSERR_INVALIDPARAM;
  Guard lock(m_device->Mutex());
  DS3DBUFFER next = m_pending;
  edit(next);
  HRESULT r = DSoundCheck3DBuffer(next);
  // A rejected edit leaves both copies as they were.
  if (r < 0) return r;
  m_pending = next;
  // Repeating the edit, rather than copying the pending record, keeps other fields deferred: after
  // a deferred SetPosition(5, 0, 0), an immediate SetMode puts only the mode in force.
  if (apply == DS3D_IMMEDIATE) edit(m_current);
  return DS_OK;
}

template <typename Read>
HRESULT DSound3DBuffer::Get(void* out, Read read) {
  if (!out) return DSERR_INVALIDPARAM;
  Guard lock(m_device->Mutex());
  read(m_pending);
  return DS_OK;
}

HRESULT DSound3DBuffer::GetAllParameters(LPDS3DBUFFER parameters) {
  // A null pointer passes here and is refused in Get.
  if (parameters && parameters->dwSize != sizeof(DS3DBUFFER)) return DSERR_INVALIDPARAM;
  return Get(parameters, [&](const DS3DBUFFER& p) { *parameters = p; });
}

HRESULT DSound3DBuffer::GetMaxDistance(D3DVALUE* distance) {
  return Get(distance, [&](const DS3DBUFFER& p) { *distance = p.flMaxDistance; });
}

HRESULT DSound3DBuffer::GetMinDistance(D3DVALUE* distance) {
  return Get(distance, [&](const DS3DBUFFER& p) { *distance = p.flMinDistance; });
}

HRESULT DSound3DBuffer::GetMode(LPDWORD mode) {
  return Get(mode, [&](const DS3DBUFFER& p) { *mode = p.dwMode; });
}

HRESULT DSound3DBuffer::GetPosition(D3DVECTOR* position) {
  return Get(position, [&](const DS3DBUFFER& p) { *position = p.vPosition; });
}

HRESULT DSound3DBuffer::GetVelocity(D3DVECTOR* velocity) {
  return Get(velocity, [&](const DS3DBUFFER& p) { *velocity = p.vVelocity; });
}

HRESULT DSound3DBuffer::SetAllParameters(LPCDS3DBUFFER parameters, DWORD apply) {
  if (!parameters) return DSERR_INVALIDPARAM;
  const DS3DBUFFER all = *parameters;
  // Replaces every field, so an immediate call also discards earlier deferred settings.
  return Change(apply, [&](DS3DBUFFER& p) { p = all; });
}

HRESULT DSound3DBuffer::SetMaxDistance(D3DVALUE distance, DWORD apply) {
  return Change(apply, [&](DS3DBUFFER& p) { p.flMaxDistance = distance; });
}

HRESULT DSound3DBuffer::SetMinDistance(D3DVALUE distance, DWORD apply) {
  return Change(apply, [&](DS3DBUFFER& p) { p.flMinDistance = distance; });
}

HRESULT DSound3DBuffer::SetMode(DWORD mode, DWORD apply) {
  return Change(apply, [&](DS3DBUFFER& p) { p.dwMode = mode; });
}

HRESULT DSound3DBuffer::SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) {
  return Change(apply, [&](DS3DBUFFER& p) { p.vPosition = D3DVECTOR{x, y, z}; });
}

HRESULT DSound3DBuffer::SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) {
  return Change(apply, [&](DS3DBUFFER& p) { p.vVelocity = D3DVECTOR{x, y, z}; });
}
