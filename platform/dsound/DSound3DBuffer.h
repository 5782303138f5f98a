// The 3D interface of a secondary buffer: part of the buffer object, sharing its reference count.
#pragma once

#include "DSound.h"

class DSoundBuffer;
class DSoundDevice;

class DSound3DBuffer final : public IDirectSound3DBuffer {
 public:
  DSound3DBuffer(DSoundBuffer* owner, DSoundDevice* device);

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT GetAllParameters(LPDS3DBUFFER parameters) override;
  HRESULT GetMaxDistance(D3DVALUE* distance) override;
  HRESULT GetMinDistance(D3DVALUE* distance) override;
  HRESULT GetMode(LPDWORD mode) override;
  HRESULT GetPosition(D3DVECTOR* position) override;
  HRESULT GetVelocity(D3DVECTOR* velocity) override;
  HRESULT SetAllParameters(LPCDS3DBUFFER parameters, DWORD apply) override;
  HRESULT SetMaxDistance(D3DVALUE distance, DWORD apply) override;
  HRESULT SetMinDistance(D3DVALUE distance, DWORD apply) override;
  HRESULT SetMode(DWORD mode, DWORD apply) override;
  HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;
  HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;

  // With the device's lock held: the parameters in force, and the commit of deferred ones.
  const DS3DBUFFER& Current() const { return m_current; }
  void Commit() { m_current = m_pending; }

 private:
  // Applies one edit to the pending parameters and, immediately applied, to those in force.
  template <typename Edit>
  HRESULT Change(DWORD apply, Edit edit);
  // Reads the latest parameters (deferred ones included) into a caller's pointer.
  template <typename Read>
  HRESULT Get(void* out, Read read);

  DSoundBuffer* m_owner;
  DSoundDevice* m_device;
  DS3DBUFFER m_current;
  DS3DBUFFER m_pending;
};
