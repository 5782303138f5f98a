// The recording: the Direct3D 8 layer's test double. A test that turns it on gets Direct3D
// objects and devices that draw nothing and keep every call, with its arguments, data and the
// device state at each draw, in one recording it can read and script.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "d3d8/D3D8TestSeam.h"


class D3D8Recording : public D3D8Recorder {
 public:
  D3D8Recording();

  // Forgets the calls and the scripted answers and restores the default adapter mode and caps.
  void Clear();

  // The next call of that name answers this instead of doing its work; answers queue up in the
  // order they are given. Calls that can be scripted: "Direct3DCreate8" (a negative answer gives
  // null), "GetAdapterDisplayMode", "CreateDevice", "TestCooperativeLevel", "GetDeviceCaps",
  // "Reset", "Present", "CreateTexture", "CreateVertexBuffer", "CreateIndexBuffer",
  // "CreatePixelShader", "VertexBuffer::Lock", "IndexBuffer::Lock", "Texture::LockRect" and
  // "Texture::UnlockRect" (the level is unlocked all the same).
  void Script(const std::string& call, HRESULT answer);
  // Takes the next scripted answer of the call, if there is one.
  bool TakeScripted(const std::string& call, HRESULT* answer) override;

  size_t Count(const std::string& name) const;
  // The last call of that name, or null.
  const D3D8RecordedCall* Last(const std::string& name) const;
  std::vector<const D3D8RecordedCall*> Find(const std::string& name) const;

  std::vector<D3D8RecordedCall> calls;
  // What GetAdapterDisplayMode and GetDeviceCaps answer on the recording back end.
  D3DDISPLAYMODE adapterMode;
  D3DCAPS8 caps;

  std::unique_ptr<D3D8Backend> CreateBackend() override;
  D3DDISPLAYMODE AdapterMode() const override { return adapterMode; }
  D3DCAPS8 Caps() const override { return caps; }
  void Record(D3D8RecordedCall call) override { calls.push_back(std::move(call)); }

 private:
  std::map<std::string, std::deque<HRESULT>> scripted_;
};

// Direct3D objects created after this call use the recording back end (true) or OpenGL (false,
// the default). The choice stays with each Direct3D object and the devices it creates.
void D3D8UseRecordingBackend(bool use);
bool D3D8RecordingBackendInUse();

// The one recording that every recording device writes to.
D3D8Recording& D3D8GetRecording();

// D3D8SimulateDeviceLoss (d3d8/D3D8TestSeam.h) makes a device lost with or without the recording.
