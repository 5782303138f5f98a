// The listener interface of a primary buffer. The parameters belong to the device, so that they
// outlive the primary buffer through which they were set.
#pragma once

#include "DSound.h"

class DSoundBuffer;
class DSoundDevice;

// Holds no parameters and no reference count of its own: it is a view that joins the owning
// buffer's lifetime to the device's listener records.
class DSoundListener final : public IDirectSound3DListener {
 public:
  DSoundListener(DSoundBuffer* owner, DSoundDevice* device);

  // These three forward to the owner, so a reference taken on the listener keeps the buffer alive,
  // and the buffer answers for its interfaces.
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT GetAllParameters(LPDS3DLISTENER parameters) override;
  HRESULT GetDistanceFactor(D3DVALUE* factor) override;
  HRESULT GetDopplerFactor(D3DVALUE* factor) override;
  HRESULT GetOrientation(D3DVECTOR* front, D3DVECTOR* top) override;
  HRESULT GetPosition(D3DVECTOR* position) override;
  HRESULT GetRolloffFactor(D3DVALUE* factor) override;
  HRESULT GetVelocity(D3DVECTOR* velocity) override;
  HRESULT SetAllParameters(LPCDS3DLISTENER parameters, DWORD apply) override;
  HRESULT SetDistanceFactor(D3DVALUE factor, DWORD apply) override;
  HRESULT SetDopplerFactor(D3DVALUE factor, DWORD apply) override;
  HRESULT SetOrientation(D3DVALUE frontX, D3DVALUE frontY, D3DVALUE frontZ, D3DVALUE topX, D3DVALUE topY,
                         D3DVALUE topZ, DWORD apply) override;
  HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;
  HRESULT SetRolloffFactor(D3DVALUE factor, DWORD apply) override;
  HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;
  HRESULT CommitDeferredSettings() override;

 private:
  // Shared path of the setters; apply must be DS3D_IMMEDIATE or DS3D_DEFERRED, anything else is
  // refused before the lock is taken.
  template <typename Edit>
  HRESULT Change(DWORD apply, Edit edit);
  // Shared path of the getters; a null out is refused before read runs.
  template <typename Read>
  HRESULT Get(void* out, Read read);

  // Both are plain pointers on which the constructor takes no reference.
  DSoundBuffer* m_owner;
  DSoundDevice* m_device;
};
