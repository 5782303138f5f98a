// The recording back end and the test controls of the layer. A test that chooses the recording
// back end gets devices that draw nothing and keep every call, with its arguments, data and the
// device state at each draw, in one recording it can read and script.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "D3D8State.h"

struct D3D8RecordedCall {
  std::string name;
  // Integer arguments in call order; float arguments as their bit patterns.
  std::vector<DWORD> args;
  // Structures, matrices and vertex data of the call, as the caller passed them.
  std::vector<BYTE> data;
  // Index data of an indexed draw, in the index format of the draw.
  std::vector<BYTE> indices;
  // The device state a draw was made with; null for other calls.
  std::shared_ptr<const D3D8DeviceState> state;
  // Made between BeginStateBlock and EndStateBlock: recorded into the block, not applied.
  bool inStateBlock = false;
  HRESULT result = D3D_OK;
};

class D3D8Recording {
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
  bool TakeScripted(const std::string& call, HRESULT* answer);

  size_t Count(const std::string& name) const;
  // The last call of that name, or null.
  const D3D8RecordedCall* Last(const std::string& name) const;
  std::vector<const D3D8RecordedCall*> Find(const std::string& name) const;

  std::vector<D3D8RecordedCall> calls;
  // What GetAdapterDisplayMode and GetDeviceCaps answer on the recording back end.
  D3DDISPLAYMODE adapterMode;
  D3DCAPS8 caps;

 private:
  std::map<std::string, std::deque<HRESULT>> scripted_;
};

// Direct3D objects created after this call use the recording back end (true) or OpenGL (false,
// the default). The choice stays with each Direct3D object and the devices it creates.
void D3D8UseRecordingBackend(bool use);
bool D3D8RecordingBackendInUse();

// The one recording that every recording device writes to.
D3D8Recording& D3D8GetRecording();

// Makes the device lost: its next lostAnswers TestCooperativeLevel calls answer
// D3DERR_DEVICELOST, the later ones D3DERR_DEVICENOTRESET until a Reset succeeds; Present answers
// D3DERR_DEVICELOST and Reset fails while the device is lost. Works on both back ends.
HRESULT D3D8SimulateDeviceLoss(IDirect3DDevice8* device, UINT lostAnswers);
