// The one seam between this layer and its test double, the recording (tests/doubles/d3d8): while
// a recorder is installed, the Direct3D objects made from then on and their devices report every
// call to it, take the answers it has scripted in place of their own work, and draw through the
// back end it makes instead of OpenGL. Nothing is installed in the program.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "D3D8Backend.h"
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

class D3D8Recorder {
 public:
  virtual ~D3D8Recorder() = default;
  // The back end the devices draw through instead of OpenGL.
  virtual std::unique_ptr<D3D8Backend> CreateBackend() = 0;
  // The adapter's one display mode and the capabilities of its devices.
  virtual D3DDISPLAYMODE AdapterMode() const = 0;
  virtual D3DCAPS8 Caps() const = 0;
  // An answer scripted for the next call of that name, given in place of the call's work.
  virtual bool TakeScripted(const std::string& call, HRESULT* answer) = 0;
  // Every call, in the order made, with its answer.
  virtual void Record(D3D8RecordedCall call) = 0;
};

// Direct3D objects made after this call use the recorder (null: OpenGL, as in the program). The
// choice stays with each Direct3D object and the devices it creates.
void D3D8InstallRecorder(D3D8Recorder* recorder);
D3D8Recorder* D3D8InstalledRecorder();

// Makes the device lost: its next lostAnswers TestCooperativeLevel calls answer
// D3DERR_DEVICELOST, the later ones D3DERR_DEVICENOTRESET until a Reset succeeds; Present answers
// D3DERR_DEVICELOST and Reset fails while the device is lost. Works with and without a recorder.
HRESULT D3D8SimulateDeviceLoss(IDirect3DDevice8* device, UINT lostAnswers);
