/*
 * Runs every setter as a small edit through Change and every getter as a read through Get, both
 * under the device's lock. The device keeps two listener records, pending and current: a deferred
 * edit reaches only the pending one, an immediate edit reaches both. Getters read the pending
 * record, so they answer a deferred setting before it is committed. Reference counting and
 * interface queries go to the owning buffer.
 */
#include "DSoundListener.h"

#include "DSoundBuffer.h"
#include "DSoundDevice.h"
#include "DSoundSpatial.h"

namespace {
using Guard = std::lock_guard<std::mutex>;
}  // namespace

DSoundListener::DSoundListener(DSoundBuffer* owner, DSoundDevice* device) : m_owner(owner), m_device(device) {}

HRESULT DSoundListener::QueryInterface(REFIID iid, void** object) { return m_owner->QueryInterface(iid, object); }
ULONG DSoundListener::AddRef() { return m_owner->AddRef(); }
ULONG DSoundListener::Release() { return m_owner->Release(); }

// Edit is applied to a copy of the pending record, which is stored only once it passes
// DSoundCheckListener, so a refused value leaves both records as they were.
template <typename Edit>
HRESULT DSoundListener::Change(DWORD apply, Edit edit) {
  if (apply != DS3D_IMMEDIATE && apply != DS3D_DEFERRED) return DSERR_INVALIDPARAM;
  Guard lock(m_device->Mutex());
  DS3DLISTENER next = m_device->ListenerPending();
  edit(next);
  HRESULT r = DSoundCheckListener(next);
  if (r < 0) return r;
  if (apply == DS3D_IMMEDIATE) {
    // The edit is run again on the parameters in force instead of copying the pending record over
    // them, so other deferred settings stay deferred. With a position deferred and then a rolloff
    // of 2 set immediately, the current record gets the rolloff but keeps its old position.
    DS3DLISTENER current = m_device->ListenerCurrent();
    edit(current);
    // An immediate change must leave the parameters in force consistent on their own too.
    if (DSoundCheckListener(current) < 0) current = next;
    m_device->ListenerCurrent() = current;
  }
  m_device->ListenerPending() = next;
  return DS_OK;
}

template <typename Read>
HRESULT DSoundListener::Get(void* out, Read read) {
  if (!out) return DSERR_INVALIDPARAM;
  Guard lock(m_device->Mutex());
  read(m_device->ListenerPending());
  return DS_OK;
}

HRESULT DSoundListener::GetAllParameters(LPDS3DLISTENER parameters) {
  // A null pointer passes this test and is refused by Get. The caller must fill in dwSize
  // beforehand.
  if (parameters && parameters->dwSize != sizeof(DS3DLISTENER)) return DSERR_INVALIDPARAM;
  return Get(parameters, [&](const DS3DLISTENER& l) { *parameters = l; });
}

HRESULT DSoundListener::GetDistanceFactor(D3DVALUE* factor) {
  return Get(factor, [&](const DS3DLISTENER& l) { *factor = l.flDistanceFactor; });
}

HRESULT DSoundListener::GetDopplerFactor(D3DVALUE* factor) {
  return Get(factor, [&](const DS3DLISTENER& l) { *factor = l.flDopplerFactor; });
}

HRESULT DSoundListener::GetOrientation(D3DVECTOR* front, D3DVECTOR* top) {
  // Get checks only the one pointer it is given, so the second is checked here.
  if (!top) return DSERR_INVALIDPARAM;
  return Get(front, [&](const DS3DLISTENER& l) {
    *front = l.vOrientFront;
    *top = l.vOrientTop;
  });
}

HRESULT DSoundListener::GetPosition(D3DVECTOR* position) {
  return Get(position, [&](const DS3DLISTENER& l) { *position = l.vPosition; });
}

HRESULT DSoundListener::GetRolloffFactor(D3DVALUE* factor) {
  return Get(factor, [&](const DS3DLISTENER& l) { *factor = l.flRolloffFactor; });
}

HRESULT DSoundListener::GetVelocity(D3DVECTOR* velocity) {
  return Get(velocity, [&](const DS3DLISTENER& l) { *velocity = l.vVelocity; });
}

HRESULT DSoundListener::SetAllParameters(LPCDS3DLISTENER parameters, DWORD apply) {
  // A wrong dwSize is caught later, by the check in Change.
  if (!parameters) return DSERR_INVALIDPARAM;
  const DS3DLISTENER all = *parameters;
  return Change(apply, [&](DS3DLISTENER& l) { l = all; });
}

HRESULT DSoundListener::SetDistanceFactor(D3DVALUE factor, DWORD apply) {
  return Change(apply, [&](DS3DLISTENER& l) { l.flDistanceFactor = factor; });
}

HRESULT DSoundListener::SetDopplerFactor(D3DVALUE factor, DWORD apply) {
  return Change(apply, [&](DS3DLISTENER& l) { l.flDopplerFactor = factor; });
}

HRESULT DSoundListener::SetOrientation(D3DVALUE frontX, D3DVALUE frontY, D3DVALUE frontZ, D3DVALUE topX,
                                       D3DVALUE topY, D3DVALUE topZ, DWORD apply) {
  return Change(apply, [&](DS3DLISTENER& l) {
    l.vOrientFront = D3DVECTOR{frontX, frontY, frontZ};
    l.vOrientTop = D3DVECTOR{topX, topY, topZ};
  });
}

HRESULT DSoundListener::SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) {
  return Change(apply, [&](DS3DLISTENER& l) { l.vPosition = D3DVECTOR{x, y, z}; });
}

HRESULT DSoundListener::SetRolloffFactor(D3DVALUE factor, DWORD apply) {
  return Change(apply, [&](DS3DLISTENER& l) { l.flRolloffFactor = factor; });
}

HRESULT DSoundListener::SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) {
  return Change(apply, [&](DS3DLISTENER& l) { l.vVelocity = D3DVECTOR{x, y, z}; });
}

HRESULT DSoundListener::CommitDeferredSettings() {
  // CommitDeferred expects the lock to be held already.
  Guard lock(m_device->Mutex());
  m_device->CommitDeferred();
  return DS_OK;
}
