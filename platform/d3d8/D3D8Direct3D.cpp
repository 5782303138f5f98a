/*
 * Makes the root Direct3D object and the devices that hang from it. Direct3DCreate8 reads the
 * installed recorder once and gives it to the object, which hands it on to its devices, so a
 * recorder takes effect only when installed before that call. With a recorder, display modes,
 * capabilities and back ends come from it and the video system is never started; without one, they
 * come from the OpenGL functions and the default capabilities. CreateDevice validates first, then
 * builds a back end, wraps it in a device and opens it.
 */
#include "D3D8Direct3D.h"

#include <cstring>
#include <new>

#include "D3D8Device.h"
#include "D3D8GLBackend.h"
#include "D3D8TestSeam.h"

namespace {

// A function-local static returned by reference, so the setter and the getter share one pointer
// that is ready at first use, even during static initialisation.
D3D8Recorder*& Installed() {
  static D3D8Recorder* recorder = nullptr;
  return recorder;
}

// Hands the result back so that a caller can note and return in one statement. The bytes of data
// are copied, so the record keeps what they held at the moment of noting.
HRESULT NoteCall(D3D8Recorder* recorder, const char* name, std::vector<DWORD> args, HRESULT result,
                 const void* data = nullptr, size_t size = 0) {
  if (!recorder) return result;
  D3D8RecordedCall call;
  call.name = name;
  call.args = std::move(args);
  if (data) call.data.assign(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + size);
  call.result = result;
  recorder->Record(std::move(call));
  return result;
}

}  // namespace

void D3D8InstallRecorder(D3D8Recorder* recorder) { Installed() = recorder; }

D3D8Recorder* D3D8InstalledRecorder() { return Installed(); }

// The cast also yields null for a null pointer, so that gets D3DERR_INVALIDCALL too.
HRESULT D3D8SimulateDeviceLoss(IDirect3DDevice8* device, UINT lostAnswers) {
  auto* d = dynamic_cast<D3D8Device*>(device);
  if (!d) return D3DERR_INVALIDCALL;
  d->SimulateLoss(lostAnswers);
  return D3D_OK;
}

D3DCAPS8 D3D8DefaultCaps(D3DDEVTYPE type) {
  D3DCAPS8 c;
  // Whatever is not set below stays zero, which reads as unsupported.
  std::memset(&c, 0, sizeof(c));
  c.DeviceType = type;
  c.AdapterOrdinal = D3DADAPTER_DEFAULT;
  c.Caps2 = D3DCAPS2_FULLSCREENGAMMA;
  c.PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
  c.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
  c.RasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE |
                 D3DPRASTERCAPS_MIPMAPLODBIAS | D3DPRASTERCAPS_ANISOTROPY | D3DPRASTERCAPS_WFOG |
                 D3DPRASTERCAPS_ZFOG;
  c.ZCmpCaps = c.AlphaCmpCaps = 0xFF;
  c.SrcBlendCaps = c.DestBlendCaps = 0x1FFF;
  c.MaxTextureWidth = c.MaxTextureHeight = 4096;
  c.MaxTextureRepeat = 8192;
  c.MaxTextureAspectRatio = 4096;
  c.MaxAnisotropy = 16;
  c.MaxVertexW = 1e10f;
  c.GuardBandLeft = c.GuardBandTop = -8192.0f;
  c.GuardBandRight = c.GuardBandBottom = 8192.0f;
  c.StencilCaps = D3DSTENCILCAPS_KEEP | D3DSTENCILCAPS_ZERO | D3DSTENCILCAPS_REPLACE | D3DSTENCILCAPS_INCRSAT |
                  D3DSTENCILCAPS_DECRSAT | D3DSTENCILCAPS_INVERT | D3DSTENCILCAPS_INCR | D3DSTENCILCAPS_DECR;
  c.FVFCaps = 8;
  c.TextureOpCaps = 0x03FFFFFF;
  c.MaxTextureBlendStages = 8;
  c.MaxSimultaneousTextures = 4;
  c.MaxActiveLights = 8;
  c.MaxPointSize = 64.0f;
  c.MaxPrimitiveCount = 0x00FFFFFF;
  c.MaxVertexIndex = 0x00FFFFFF;
  c.MaxStreams = 1;
  c.MaxStreamStride = 255;
  c.PixelShaderVersion = D3DPS_VERSION(1, 4);
  c.MaxPixelShaderValue = 8.0f;
  return c;
}

IDirect3D8* Direct3DCreate8(UINT sdkVersion) {
  if (sdkVersion != D3D_SDK_VERSION) return nullptr;
  D3D8Recorder* recorder = Installed();
  if (recorder) {
    HRESULT answer;
    // answer is read only when TakeScripted returned true. A scripted success falls through and is
    // noted as D3D_OK.
    if (recorder->TakeScripted("Direct3DCreate8", &answer) && answer < 0) {
      NoteCall(recorder, "Direct3DCreate8", {sdkVersion}, answer);
      return nullptr;
    }
    NoteCall(recorder, "Direct3DCreate8", {sdkVersion}, D3D_OK);
  }
  D3D8Direct3D* d = new (std::nothrow) D3D8Direct3D(recorder);
  if (!d) return nullptr;
  if (!d->Start()) {
    // The object starts with one reference, so this deletes it; started_ is still false, and the
    // destructor leaves the video system alone.
    d->Release();
    return nullptr;
  }
  return d;
}

D3D8Direct3D::D3D8Direct3D(D3D8Recorder* recorder) : recorder_(recorder) {}

D3D8Direct3D::~D3D8Direct3D() {
  if (started_) D3D8GLStopVideo();
}

bool D3D8Direct3D::Start() {
  // started_ stays false here, so the destructor stops only what was really started.
  if (recorder_) return true;
  started_ = D3D8GLStartVideo();
  return started_;
}

ULONG D3D8Direct3D::AddRef() { return ++refs_; }

ULONG D3D8Direct3D::Release() {
  // Kept in a local because refs_ is gone after the delete.
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

UINT D3D8Direct3D::GetAdapterCount() { return 1; }

UINT D3D8Direct3D::GetAdapterModeCount(UINT adapter) {
  if (adapter != D3DADAPTER_DEFAULT) return 0;
  if (recorder_) return 1;
  // The list is fetched afresh here and in EnumAdapterModes, so an index is checked against the
  // modes of that moment and not against an earlier count.
  std::vector<D3DDISPLAYMODE> modes;
  D3D8GLDisplayModes(&modes);
  return UINT(modes.size());
}

HRESULT D3D8Direct3D::EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode) {
  if (adapter != D3DADAPTER_DEFAULT || !displayMode) return D3DERR_INVALIDCALL;
  if (recorder_) {
    if (mode != 0) return D3DERR_INVALIDCALL;
    *displayMode = recorder_->AdapterMode();
    return D3D_OK;
  }
  std::vector<D3DDISPLAYMODE> modes;
  D3D8GLDisplayModes(&modes);
  if (mode >= modes.size()) return D3DERR_INVALIDCALL;
  *displayMode = modes[mode];
  return D3D_OK;
}

HRESULT D3D8Direct3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) {
  if (adapter != D3DADAPTER_DEFAULT || !mode) return D3DERR_INVALIDCALL;
  if (recorder_) {
    HRESULT r = D3D_OK;
    // A scripted answer, even a success, leaves *mode unwritten.
    if (!recorder_->TakeScripted("GetAdapterDisplayMode", &r)) *mode = recorder_->AdapterMode();
    return NoteCall(recorder_, "GetAdapterDisplayMode", {adapter}, r);
  }
  return D3D8GLDesktopMode(mode) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT D3D8Direct3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) {
  if (adapter != D3DADAPTER_DEFAULT || !caps || (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF)) {
    return D3DERR_INVALIDCALL;
  }
  *caps = recorder_ ? recorder_->Caps() : D3D8DefaultCaps(type);
  // Overwrites the type in a recorder's capabilities, so the caller sees the type it asked for.
  caps->DeviceType = type;
  return D3D_OK;
}

HRESULT D3D8Direct3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                                   D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) {
  std::vector<DWORD> args = {adapter, DWORD(type), behaviour};
  const size_t size = parameters ? sizeof(*parameters) : 0;
  // Cleared before any check, so every failing path below leaves the caller with null.
  if (device) *device = nullptr;
  DWORD processing = behaviour & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                  D3DCREATE_MIXED_VERTEXPROCESSING);
  // Exactly one processing flag must be set. Software with hardware gives 0x20 | 0x40 = 0x60,
  // which equals none of the three and is refused, as is zero.
  bool oneProcessing = processing == D3DCREATE_SOFTWARE_VERTEXPROCESSING ||
                       processing == D3DCREATE_HARDWARE_VERTEXPROCESSING ||
                       processing == D3DCREATE_MIXED_VERTEXPROCESSING;
  if (!device || !parameters || adapter != D3DADAPTER_DEFAULT || !oneProcessing ||
      (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF)) {
    return NoteCall(recorder_, "CreateDevice", args, D3DERR_INVALIDCALL, parameters, size);
  }
  HRESULT r;
  // A scripted answer ends the call before a back end is made, so even a scripted success leaves
  // *device null.
  if (recorder_ && recorder_->TakeScripted("CreateDevice", &r)) {
    return NoteCall(recorder_, "CreateDevice", args, r, parameters, size);
  }
  // Written into the caller's own structure, and before Open, which reads it.
  if (!parameters->hDeviceWindow) parameters->hDeviceWindow = focusWindow;
  D3DCAPS8 caps;
  // The result can be ignored: adapter and type have passed the same checks above.
  GetDeviceCaps(adapter, type, &caps);
  std::unique_ptr<D3D8Backend> backend = recorder_ ? recorder_->CreateBackend() : D3D8CreateGLBackend();
  D3D8Device* d =
      backend ? new (std::nothrow) D3D8Device(this, std::move(backend), recorder_, type, behaviour, caps) : nullptr;
  // Reached both when no back end could be made and when the device could not be allocated.
  if (!d) return NoteCall(recorder_, "CreateDevice", args, E_OUTOFMEMORY, parameters, size);
  // Open completes the parameters in place, so the notes after it record the completed values,
  // while the earlier ones record what the caller passed.
  r = d->Open(parameters);
  if (r < 0) {
    d->Release();
    return NoteCall(recorder_, "CreateDevice", args, r, parameters, size);
  }
  *device = d;
  return NoteCall(recorder_, "CreateDevice", args, D3D_OK, parameters, size);
}
