/*
 * Puts a Direct3D 8 device on top of a backend: calls are checked here, their values kept in
 * state_, and clears, draws and presents handed on. Changed render and stage states are marked in
 * changes_, which goes to the backend with state_ at a draw and is then cleared. Between
 * BeginStateBlock and EndStateBlock, setters such as SetRenderState fill block_ instead, and
 * Compile turns that recording into lists for ApplyBlock. Open must succeed first, because it
 * fills parameters_, which later checks rely on. Bound textures and buffers are held without a
 * reference, so a dying resource has to be reported through ForgetTexture or ForgetBuffer.
 */
#include "D3D8Device.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "D3D8Direct3D.h"
#include "D3D8Format.h"
#include "D3D8TestSeam.h"

namespace {

constexpr UINT kMaxBackBufferSide = 8192;
// Bounds the search for the end token in PixelShaderLength, so that a token stream without one is
// given up after this many tokens.
constexpr UINT kMaxPixelShaderTokens = 4096;

bool IsDepthFormat(D3DFORMAT format) {
  return format == D3DFMT_D24S8 || format == D3DFMT_D24X8 || format == D3DFMT_D16 || format == D3DFMT_D32 ||
         format == D3DFMT_D15S1 || format == D3DFMT_D24X4S4 || format == D3DFMT_D16_LOCKABLE;
}

// Gives null for a base texture that is not a D3D8Texture, which SetTexture answers with
// D3DERR_INVALIDCALL.
D3D8Texture* AsTexture(IDirect3DBaseTexture8* texture) { return dynamic_cast<D3D8Texture*>(texture); }

// Clears and draws reach only the viewport.
bool Intersect(const D3DRECT& a, const D3DRECT& b, D3DRECT* out) {
  // Rectangles are half open, so two that only share an edge do not meet: x2 = 100 against x1 =
  // 100 gives an empty width and false. The output is written even then and must not be used.
  out->x1 = a.x1 > b.x1 ? a.x1 : b.x1;
  out->y1 = a.y1 > b.y1 ? a.y1 : b.y1;
  out->x2 = a.x2 < b.x2 ? a.x2 : b.x2;
  out->y2 = a.y2 < b.y2 ? a.y2 : b.y2;
  return out->x1 < out->x2 && out->y1 < out->y2;
}

// The tokens of a pixel shader up to and with its end token; 0 when there is no valid one.
size_t PixelShaderLength(const DWORD* tokens) {
  DWORD version = tokens[0];
  // A version token has 0xFFFF in its upper half, then the major and the minor version in one byte
  // each. Majors other than 1 and minors above 4 are refused: 0xFFFF0101 (1.1) passes, 0xFFFF0200
  // (2.0) does not.
  if ((version & 0xFFFF0000u) != 0xFFFF0000u || ((version >> 8) & 0xFF) != 1 || (version & 0xFF) > 4) return 0;
  size_t i = 1;
  while (i < kMaxPixelShaderTokens) {
    DWORD opcode = tokens[i] & 0xFFFF;
    // The returned length counts the end token too, hence i + 1.
    if (tokens[i] == 0x0000FFFFu) return i + 1;
    if (opcode == 0xFFFE) {
      // A comment token holds the number of tokens that follow it in bits 16 to 30: 0x0003FFFE
      // skips 1 + 3 = 4 tokens. Its contents are free data and could otherwise be taken for an end
      // token.
      i += 1 + ((tokens[i] >> 16) & 0x7FFF);
    } else if (opcode == 0x51) {
      // The raw floats have to be stepped over as a whole, because their bits may happen to equal
      // the end token.
      i += 6;  // def: the register and four raw floats
    } else {
      ++i;
    }
  }
  return 0;
}

}  // namespace

D3D8Device::D3D8Device(D3D8Direct3D* direct3D, std::unique_ptr<D3D8Backend> backend, D3D8Recorder* recorder,
                       D3DDEVTYPE type, DWORD behaviour, const D3DCAPS8& caps)
    : direct3D_(direct3D),
      backend_(std::move(backend)),
      recorder_(recorder),
      behaviour_(behaviour),
      caps_(caps),
      backBuffer_(this) {
  // Keeps the parent object alive as long as the device; the destructor gives this reference back.
  direct3D_->AddRef();
  caps_.DeviceType = type;
  // The starting ramp is linear: i * 257 stretches 0..255 over the whole WORD range, so 0 stays 0,
  // 128 becomes 32896 and 255 becomes 65535.
  for (int i = 0; i < 256; ++i) gamma_.red[i] = gamma_.green[i] = gamma_.blue[i] = WORD(i * 257);
  // The 1 by 1 size only stands in until Open calls ResetState with the real back buffer size.
  D3D8DefaultState(&state_, 1, 1, false);
  changes_.MarkAll();
}

// The order matters: the backend must still exist while the remaining pixel shaders are deleted
// from it, and the parent object is released last, after the backend is gone.
D3D8Device::~D3D8Device() {
  block_.reset();
  blocks_.clear();
  for (auto& shader : pixelShaders_) backend_->DeletePixelShader(shader.first);
  backend_.reset();
  direct3D_->Release();
}

// On failure parameters_ and the state stay as they were. The copy is taken after the backend's
// Open, which works on the same structure, so values filled in by CheckParameters or the backend
// are kept.
HRESULT D3D8Device::Open(D3DPRESENT_PARAMETERS* parameters) {
  HRESULT r = CheckParameters(parameters);
  if (r < 0) return r;
  r = backend_->Open(parameters);
  if (r < 0) return r;
  parameters_ = *parameters;
  ResetState();
  return D3D_OK;
}

// Checks the parameters and also completes them in place: an unknown windowed format becomes the
// desktop's, and a back buffer count of 0 becomes 1. The caller's structure may therefore have
// changed even when a later check refuses it. Open and Reset both pass through here before they
// touch the backend.
HRESULT D3D8Device::CheckParameters(D3DPRESENT_PARAMETERS* p) {
  if (!p) return D3DERR_INVALIDCALL;
  if (p->SwapEffect < D3DSWAPEFFECT_DISCARD || p->SwapEffect > D3DSWAPEFFECT_COPY_VSYNC) return D3DERR_INVALIDCALL;
  if (p->MultiSampleType != D3DMULTISAMPLE_NONE) return D3DERR_NOTAVAILABLE;
  if (p->EnableAutoDepthStencil && !IsDepthFormat(p->AutoDepthStencilFormat)) return D3DERR_INVALIDCALL;
  if (p->BackBufferWidth > kMaxBackBufferSide || p->BackBufferHeight > kMaxBackBufferSide) {
    return D3DERR_INVALIDCALL;
  }
  // A window may leave its back buffer size at 0 and its format unknown; full screen needs both
  // sides given, and its format is not filled in from the desktop.
  if (p->Windowed) {
    if (p->FullScreen_PresentationInterval != D3DPRESENT_INTERVAL_DEFAULT) return D3DERR_INVALIDCALL;
    if (p->BackBufferFormat == D3DFMT_UNKNOWN) {
      D3DDISPLAYMODE desktop;
      if (direct3D_->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop) < 0) return D3DERR_NOTAVAILABLE;
      p->BackBufferFormat = desktop.Format;
    }
  } else if (p->BackBufferWidth == 0 || p->BackBufferHeight == 0) {
    return D3DERR_INVALIDCALL;
  }
  // Comes after the desktop format has been filled in, so that a format taken from the desktop is
  // checked as well.
  if (!D3D8IsBackBufferFormat(p->BackBufferFormat)) return D3DERR_INVALIDCALL;
  if (p->BackBufferCount == 0) p->BackBufferCount = 1;
  if (!p->hDeviceWindow) return D3DERR_INVALIDCALL;
  return D3D_OK;
}

// Puts the device back to its defaults for the current parameters_, which Open and Reset therefore
// store first. An open scene is dropped, and marking everything as changed makes the next draw
// pass the full state to the backend.
void D3D8Device::ResetState() {
  D3D8DefaultState(&state_, parameters_.BackBufferWidth, parameters_.BackBufferHeight,
                   parameters_.EnableAutoDepthStencil != FALSE);
  // These two defaults depend on the creation flags and the caps, which D3D8DefaultState is not
  // given, so they are written over its result.
  state_.renderStates[D3DRS_SOFTWAREVERTEXPROCESSING] = (behaviour_ & D3DCREATE_SOFTWARE_VERTEXPROCESSING) ? 1 : 0;
  state_.renderStates[D3DRS_POINTSIZE_MAX] = D3D8FloatState(caps_.MaxPointSize);
  changes_.MarkAll();
  inScene_ = false;
}

// Needs a recorder: recorder_ may be null, and unlike Scripted and Draw this does not test for it.
void D3D8Device::Record(const char* name, std::initializer_list<DWORD> args, HRESULT result, const void* data,
                        size_t size) {
  recorder_->Record(CallOf(name, args, result, data, size));
}

// Describes the vertex format, keeping the last answer, since successive draws often share one
// format. The pointer leads into layout_, so a call with another format overwrites what it shows.
// Null means the format cannot be described; such a failure is not remembered, and the same format
// is tried again next time.
const D3D8VertexLayout* D3D8Device::Layout(DWORD fvf) {
  if (!layoutValid_ || layoutFvf_ != fvf) {
    layoutValid_ = D3D8DescribeFvf(fvf, &layout_);
    layoutFvf_ = fvf;
    if (!layoutValid_) return nullptr;
  }
  return &layout_;
}

// Builds the record of one call. The data is copied, because it belongs to the application and may
// change or vanish after the call.
D3D8RecordedCall D3D8Device::CallOf(const char* name, std::initializer_list<DWORD> args, HRESULT result,
                                    const void* data, size_t size) const {
  D3D8RecordedCall call;
  call.name = name;
  call.args = args;
  if (data && size) call.data.assign(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + size);
  call.inStateBlock = block_ != nullptr;
  call.result = result;
  return call;
}

// True when the recorder has an answer waiting for this call. Callers then skip the real work as
// well as taking the result: a scripted GetDeviceCaps leaves the caller's structure unfilled. They
// test their arguments first, where they do so at all, so a refused call uses up no scripted
// answer.
bool D3D8Device::Scripted(const char* call, HRESULT* answer) {
  return recorder_ && recorder_->TakeScripted(call, answer);
}

// Counts a resource in: it holds a reference on the device, and one in the default pool also
// blocks Reset until RemoveResource is called for it with the same pool.
void D3D8Device::AddResource(D3DPOOL pool) {
  AddRef();
  if (pool == D3DPOOL_DEFAULT) ++defaultPoolResources_;
}

void D3D8Device::RemoveResource(D3DPOOL pool) {
  // The count has to go down before Release, which may delete the device.
  if (pool == D3DPOOL_DEFAULT) --defaultPoolResources_;
  Release();
}

// Clears the pointers to a dying resource from the live state, the block being recorded and the
// finished blocks. The bindings hold no reference, so a pointer left behind would dangle and be
// used by a later draw or ApplyStateBlock.
void D3D8Device::ForgetEverywhere(void* resource) {
  auto forget = [resource](D3D8DeviceState& s) {
    for (auto& t : s.textures) {
      if (t == resource) t = nullptr;
    }
    if (s.streamBuffer == resource) s.streamBuffer = nullptr;
    if (s.indexBuffer == resource) s.indexBuffer = nullptr;
  };
  forget(state_);
  if (block_) forget(block_->values);
  // Slot 0 and the slots of deleted blocks are null.
  for (auto& b : blocks_) {
    if (b) forget(b->values);
  }
}

void D3D8Device::ForgetTexture(D3D8Texture* texture) {
  // If the address stayed here, a new texture at the same address, perhaps of another device,
  // would get past the ownership check in SetTexture.
  if (checkedTexture_ == static_cast<IDirect3DBaseTexture8*>(texture)) checkedTexture_ = nullptr;
  // The cast to the interface comes before the conversion to void*, because the bindings are
  // compared as interface pointers and the address of a base class can differ from that of the
  // object.
  ForgetEverywhere(static_cast<IDirect3DBaseTexture8*>(texture));
  backend_->TextureDestroyed(texture);
}

// The caller must pass the address of the buffer's interface, as that is what streamBuffer and
// indexBuffer are compared with.
void D3D8Device::ForgetBuffer(void* buffer) { ForgetEverywhere(buffer); }

void D3D8Device::TextureChanged(D3D8Texture* texture, UINT level, const RECT& rect) {
  backend_->TextureChanged(texture, level, rect);
}

bool D3D8Device::ReadTexture(D3D8Texture* texture) { return backend_->ReadTexture(texture); }

bool D3D8Device::StreamsTextures() const { return backend_->StreamsTextures(); }

// Makes the device act as lost. With lostAnswers = 2, TestCooperativeLevel answers
// D3DERR_DEVICELOST twice and D3DERR_DEVICENOTRESET from the third call on; until the count has
// run out, Reset is refused too.
void D3D8Device::SimulateLoss(UINT lostAnswers) {
  lost_ = true;
  lostAnswers_ = lostAnswers;
}

ULONG D3D8Device::AddRef() { return ++refs_; }

ULONG D3D8Device::Release() {
  // The count is kept in a local because refs_ is gone once the object has deleted itself.
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT D3D8Device::TestCooperativeLevel() {
  HRESULT r = D3D_OK;
  // A scripted answer is taken first and leaves the countdown of lost answers untouched.
  if (!Scripted("TestCooperativeLevel", &r) && lost_) {
    if (lostAnswers_ > 0) {
      --lostAnswers_;
      r = D3DERR_DEVICELOST;
    } else {
      r = D3DERR_DEVICENOTRESET;
    }
  }
  return Note("TestCooperativeLevel", {}, r);
}

HRESULT D3D8Device::GetDirect3D(IDirect3D8** direct3D) {
  if (!direct3D) return D3DERR_INVALIDCALL;
  // The caller gets a reference of its own and has to release it.
  direct3D_->AddRef();
  *direct3D = direct3D_;
  return D3D_OK;
}

HRESULT D3D8Device::GetDeviceCaps(D3DCAPS8* caps) {
  HRESULT r = D3D_OK;
  if (!caps) r = D3DERR_INVALIDCALL;
  if (r == D3D_OK && !Scripted("GetDeviceCaps", &r)) *caps = caps_;
  return Note("GetDeviceCaps", {}, r);
}

HRESULT D3D8Device::GetDisplayMode(D3DDISPLAYMODE* mode) {
  if (!mode) return D3DERR_INVALIDCALL;
  // A window shares the desktop's mode, which can change at any time, so the adapter is asked;
  // full screen answers from the parameters in force.
  if (parameters_.Windowed) return direct3D_->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, mode);
  mode->Width = parameters_.BackBufferWidth;
  mode->Height = parameters_.BackBufferHeight;
  mode->RefreshRate = parameters_.FullScreen_RefreshRateInHz;
  mode->Format = parameters_.BackBufferFormat;
  return D3D_OK;
}

// Refuses in a fixed order: still lost, then default-pool resources alive or the back buffer
// locked, then bad parameters. Only when the backend has succeeded as well are the parameters
// replaced, the loss ended and the state set back to defaults, so a failed Reset leaves a lost
// device lost.
HRESULT D3D8Device::Reset(D3DPRESENT_PARAMETERS* parameters) {
  HRESULT r = D3D_OK;
  if (!Scripted("Reset", &r)) {
    if (lost_ && lostAnswers_ > 0) {
      r = D3DERR_DEVICELOST;
    } else if (defaultPoolResources_ > 0 || backBufferLocked_) {
      r = D3DERR_INVALIDCALL;
    } else {
      r = CheckParameters(parameters);
      if (r >= 0) r = backend_->Reset(parameters);
      if (r >= 0) {
        parameters_ = *parameters;
        lost_ = false;
        ResetState();
      }
    }
  }
  return Note("Reset", {}, r, parameters, parameters ? sizeof(*parameters) : 0);
}

HRESULT D3D8Device::Present(const RECT* sourceRect, const RECT* destRect, HWND, const RGNDATA*) {
  HRESULT r = D3D_OK;
  if (!Scripted("Present", &r)) {
    // Loss is tested before the scene and lock rules, so a lost device reports D3DERR_DEVICELOST
    // even inside a scene.
    if (lost_) {
      r = D3DERR_DEVICELOST;
    } else if (inScene_ || backBufferLocked_) {
      r = D3DERR_INVALIDCALL;
    } else {
      r = backend_->Present();
    }
  }
  // The record tells only whether the rectangles were given, as 1 or 0.
  return Note("Present", {sourceRect ? 1u : 0u, destRect ? 1u : 0u}, r);
}

// The same surface object answers for each valid index. CheckParameters makes the count at least
// 1, so index 0 exists once the device is open.
HRESULT D3D8Device::GetBackBuffer(UINT backBuffer, D3DBACKBUFFER_TYPE, IDirect3DSurface8** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (backBuffer >= parameters_.BackBufferCount) return D3DERR_INVALIDCALL;
  // The surface is a member of the device, so the reference handed out is counted on the device
  // and keeps both alive.
  AddRef();
  *surface = &backBuffer_;
  return D3D_OK;
}

HRESULT D3D8Device::GetRenderTarget(IDirect3DSurface8** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  AddRef();
  *surface = &backBuffer_;
  return D3D_OK;
}

void D3D8Device::SetGammaRamp(DWORD flags, const D3DGAMMARAMP* ramp) {
  if (!ramp) return;
  // Kept so that GetGammaRamp can answer without asking the backend.
  gamma_ = *ramp;
  backend_->SetGammaRamp(gamma_);
  Note("SetGammaRamp", {flags}, D3D_OK, ramp, sizeof(*ramp));
}

void D3D8Device::GetGammaRamp(D3DGAMMARAMP* ramp) {
  if (ramp) *ramp = gamma_;
}

HRESULT D3D8Device::GetBackBufferDesc(D3DSURFACE_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  desc->Format = parameters_.BackBufferFormat;
  desc->Type = D3DRTYPE_SURFACE;
  desc->Usage = D3DUSAGE_RENDERTARGET;
  desc->Pool = D3DPOOL_DEFAULT;
  desc->MultiSampleType = D3DMULTISAMPLE_NONE;
  desc->Width = parameters_.BackBufferWidth;
  desc->Height = parameters_.BackBufferHeight;
  // Sides are limited to 8192, so at 4 bytes a pixel the product is at most 268435456 and fits a
  // UINT. A 640 by 480 buffer of 2 bytes a pixel gives 614400.
  desc->Size = desc->Width * desc->Height * D3D8FormatBytes(desc->Format);
  return D3D_OK;
}

// Gives the application a copy of the back buffer in the buffer's own format. The backend delivers
// 32-bit pixels, which are converted for 16-bit buffers and handed over as they are otherwise. One
// lock at a time is allowed, because pBits points into backBufferCopy_, which a second lock would
// replace.
HRESULT D3D8Device::LockBackBuffer(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (!locked) return D3DERR_INVALIDCALL;
  // Cleared before the checks, so that a refused lock leaves no stale pointer with the caller.
  locked->pBits = nullptr;
  locked->Pitch = 0;
  UINT w = parameters_.BackBufferWidth, h = parameters_.BackBufferHeight;
  RECT area;
  if (backBufferLocked_ || !(parameters_.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) ||
      !D3D8LockArea(rect, w, h, &area)) {
    return D3DERR_INVALIDCALL;
  }
  // A lock that only reads copies its rectangle alone; one that may write copies the whole buffer,
  // which its unlock writes back.
  const RECT read = (flags & D3DLOCK_READONLY) ? area : RECT{0, 0, LONG(w), LONG(h)};
  const UINT rw = UINT(read.right - read.left), rh = UINT(read.bottom - read.top);
  std::vector<BYTE> argb(size_t(rw) * rh * 4);
  HRESULT r = backend_->ReadBackBuffer(read, argb.data(), rw * 4);
  if (r < 0) return r;
  D3DFORMAT format = parameters_.BackBufferFormat;
  UINT bytes = D3D8FormatBytes(format);
  if (format == D3DFMT_R5G6B5) {
    backBufferCopy_.resize(size_t(rw) * rh * bytes);
    for (size_t i = 0; i < size_t(rw) * rh; ++i) {
      DWORD c;
      // Copied through a DWORD, since a byte array promises neither the alignment nor the type for
      // a direct read.
      std::memcpy(&c, &argb[i * 4], 4);
      D3D8WritePixel(format, c, &backBufferCopy_[i * bytes]);
    }
  } else {
    backBufferCopy_.swap(argb);
  }
  // Set only after the read has succeeded: a failed lock needs no unlock and does not block Reset
  // or Present.
  backBufferLocked_ = true;
  backBufferLockFlags_ = flags;
  locked->Pitch = INT(rw * bytes);
  // The pointer is moved to the requested corner inside what was read. For a rectangle
  // (10,20)-(50,60) in an 800 by 600 buffer of 4 bytes a pixel, a read-only lock has read just
  // that area: offset 0, pitch 160. A writable lock holds the whole buffer: offset (20 * 800 + 10)
  // * 4 = 64040, pitch 3200.
  locked->pBits =
      backBufferCopy_.data() + (size_t(area.top - read.top) * rw + size_t(area.left - read.left)) * bytes;
  return D3D_OK;
}

// Ends the lock and, unless it was read-only, writes the whole buffer back. The lock is ended
// before the write, so it is over even when the backend fails, and that failure is returned.
HRESULT D3D8Device::UnlockBackBuffer() {
  if (!backBufferLocked_) return D3DERR_INVALIDCALL;
  backBufferLocked_ = false;
  // The copy is made anew by every lock (a screenshot now and then): it is not kept between them.
  std::vector<BYTE> copy;
  copy.swap(backBufferCopy_);
  // A read-only copy may cover just a part of the buffer, so it must not reach the full-size write
  // below.
  if (backBufferLockFlags_ & D3DLOCK_READONLY) return D3D_OK;
  UINT w = parameters_.BackBufferWidth, h = parameters_.BackBufferHeight;
  D3DFORMAT format = parameters_.BackBufferFormat;
  UINT bytes = D3D8FormatBytes(format);
  // This format already has the layout the backend takes; the others are first turned into 32-bit
  // colours pixel by pixel.
  if (format == D3DFMT_A8R8G8B8) return backend_->WriteBackBuffer(copy.data(), w * 4);
  std::vector<BYTE> argb(size_t(w) * h * 4);
  for (size_t i = 0; i < size_t(w) * h; ++i) {
    DWORD c = D3D8ReadPixel(format, &copy[i * bytes]);
    std::memcpy(&argb[i * 4], &c, 4);
  }
  return backend_->WriteBackBuffer(argb.data(), w * 4);
}

HRESULT D3D8Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                  D3DPOOL pool, IDirect3DTexture8** texture) {
  HRESULT r = D3D_OK;
  // Cleared at once, so the caller sees null after each kind of failure.
  if (texture) *texture = nullptr;
  if (!texture || !D3D8IsTextureFormat(format) || pool > D3DPOOL_SYSTEMMEM) r = D3DERR_INVALIDCALL;
  // A valid request for a render target or depth texture is answered as not available rather than
  // as a bad call.
  if (r == D3D_OK && (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL))) r = D3DERR_NOTAVAILABLE;
  if (r == D3D_OK && !Scripted("CreateTexture", &r)) {
    D3D8Texture* t = new (std::nothrow) D3D8Texture(this, usage, format, pool);
    if (!t) {
      r = E_OUTOFMEMORY;
    } else if (!t->Allocate(width, height, levels)) {
      // The object exists but has no memory for its levels; it goes through Release, like any
      // other texture, instead of being deleted directly.
      t->Release();
      r = D3DERR_INVALIDCALL;
    } else {
      *texture = t;
    }
  }
  return Note("CreateTexture", {width, height, levels, usage, format, pool}, r);
}

HRESULT D3D8Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer8** buffer) {
  HRESULT r = D3D_OK;
  if (buffer) *buffer = nullptr;
  if (!buffer || length == 0 || pool > D3DPOOL_SYSTEMMEM) r = D3DERR_INVALIDCALL;
  if (r == D3D_OK && !Scripted("CreateVertexBuffer", &r)) {
    D3D8VertexBuffer* b = new (std::nothrow) D3D8VertexBuffer(this, usage, fvf, pool);
    // The allocation may have given null; the pointer is passed on unchecked and the helper's
    // result alone decides whether the buffer is handed out.
    r = D3D8AllocateBuffer(b, b, length);
    if (r == D3D_OK) *buffer = b;
  }
  return Note("CreateVertexBuffer", {length, usage, fvf, pool}, r);
}

HRESULT D3D8Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer8** buffer) {
  HRESULT r = D3D_OK;
  if (buffer) *buffer = nullptr;
  if (!buffer || length == 0 || pool > D3DPOOL_SYSTEMMEM || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32)) {
    r = D3DERR_INVALIDCALL;
  }
  if (r == D3D_OK && !Scripted("CreateIndexBuffer", &r)) {
    D3D8IndexBuffer* b = new (std::nothrow) D3D8IndexBuffer(this, usage, format, pool);
    r = D3D8AllocateBuffer(b, b, length);
    if (r == D3D_OK) *buffer = b;
  }
  return Note("CreateIndexBuffer", {length, usage, format, pool}, r);
}

HRESULT D3D8Device::BeginScene() {
  // Scenes do not nest: a second BeginScene fails and leaves the first one open.
  HRESULT r = inScene_ ? D3DERR_INVALIDCALL : D3D_OK;
  if (r == D3D_OK) inScene_ = true;
  return Note("BeginScene", {}, r);
}

HRESULT D3D8Device::EndScene() {
  HRESULT r = inScene_ ? D3D_OK : D3DERR_INVALIDCALL;
  inScene_ = false;
  return Note("EndScene", {}, r);
}

// Clears the given rectangles, cut to the live viewport, or the whole viewport when count is 0. On
// a lost device, or with no flags, a valid call succeeds without reaching the backend.
HRESULT D3D8Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
                          DWORD stencil) {
  HRESULT r = D3D_OK;
  // z == z is false only for NaN, which the clamp further down would let through.
  if ((flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) || (count && !rects) || !(z == z)) {
    r = D3DERR_INVALIDCALL;
  } else if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !parameters_.EnableAutoDepthStencil) {
    r = D3DERR_INVALIDCALL;
  }
  if (r == D3D_OK && !lost_ && flags) {
    const D3DVIEWPORT8& v = state_.viewport;
    D3DRECT view = {LONG(v.X), LONG(v.Y), LONG(v.X + v.Width), LONG(v.Y + v.Height)};
    std::vector<D3DRECT> areas;
    if (count == 0) {
      areas.push_back(view);
    } else {
      for (DWORD i = 0; i < count; ++i) {
        D3DRECT a;
        // With a viewport of (0,0)-(640,480), the rectangle (600,400)-(700,500) becomes
        // (600,400)-(640,480); one that lies outside is dropped.
        if (Intersect(rects[i], view, &a)) areas.push_back(a);
      }
    }
    float depth = z < 0.0f ? 0.0f : (z > 1.0f ? 1.0f : z);
    // When rectangles were given but none meets the viewport, nothing may be cleared, so the empty
    // list is not sent on.
    if (!areas.empty()) backend_->Clear(areas.data(), DWORD(areas.size()), flags, colour, depth, stencil);
  }
  return Note("Clear", {count, flags, colour, D3D8FloatState(z), stencil}, r, rects,
              rects ? count * sizeof(D3DRECT) : 0);
}

// Stores a matrix through Target(). While a block is being recorded, the flag set beside it tells
// CopyRecorded that this matrix belongs to the block.
HRESULT D3D8Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  HRESULT r = matrix ? D3D_OK : D3DERR_INVALIDCALL;
  if (r == D3D_OK) {
    D3D8DeviceState& t = Target();
    if (state == D3DTS_WORLD) {
      t.world = *matrix;
      if (block_) block_->world = true;
    } else if (state == D3DTS_VIEW) {
      t.view = *matrix;
      if (block_) block_->view = true;
    } else if (state == D3DTS_PROJECTION) {
      t.projection = *matrix;
      if (block_) block_->projection = true;
    } else if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7) {
      t.textureMatrices[state - D3DTS_TEXTURE0] = *matrix;
      if (block_) block_->textureMatrices.set(state - D3DTS_TEXTURE0);
    } else if (state < D3DTS_WORLD || state > D3DTS_WORLDMATRIX(255)) {
      // The other world matrices only serve vertex blending, which the layer does not do.
      r = D3DERR_INVALIDCALL;
    }
  }
  return Note("SetTransform", {state}, r, matrix, matrix ? sizeof(*matrix) : 0);
}

HRESULT D3D8Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
  if (!matrix) return D3DERR_INVALIDCALL;
  // Reads the live state, as the other getters do, so matrices recorded into an open block do not
  // show.
  if (state == D3DTS_WORLD) {
    *matrix = state_.world;
  } else if (state == D3DTS_VIEW) {
    *matrix = state_.view;
  } else if (state == D3DTS_PROJECTION) {
    *matrix = state_.projection;
  } else if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7) {
    *matrix = state_.textureMatrices[state - D3DTS_TEXTURE0];
  } else {
    return D3DERR_INVALIDCALL;
  }
  return D3D_OK;
}

HRESULT D3D8Device::SetViewport(const D3DVIEWPORT8* viewport) {
  HRESULT r = D3D_OK;
  // Added in 64 bits so that the sum cannot wrap: X = 0xFFFFFFFF with Width = 2 would come to 1 in
  // 32 bits and pass.
  if (!viewport || uint64_t(viewport->X) + viewport->Width > parameters_.BackBufferWidth ||
      uint64_t(viewport->Y) + viewport->Height > parameters_.BackBufferHeight) {
    r = D3DERR_INVALIDCALL;
  }
  if (r == D3D_OK) {
    D3DVIEWPORT8 v = *viewport;
    // Depths outside 0..1 have no meaning for the depth buffer: such a viewport gets the full range.
    if (!(v.MinZ >= 0.0f && v.MinZ <= 1.0f && v.MaxZ >= 0.0f && v.MaxZ <= 1.0f)) {
      // The test above is written as a negated range check, so a NaN depth, which fails each
      // comparison, ends up here too.
      v.MinZ = 0.0f;
      v.MaxZ = 1.0f;
    }
    Target().viewport = v;
    if (block_) block_->viewport = true;
  }
  return Note("SetViewport", {}, r, viewport, viewport ? sizeof(*viewport) : 0);
}

HRESULT D3D8Device::GetViewport(D3DVIEWPORT8* viewport) {
  if (!viewport) return D3DERR_INVALIDCALL;
  *viewport = state_.viewport;
  return D3D_OK;
}

HRESULT D3D8Device::SetMaterial(const D3DMATERIAL8* material) {
  HRESULT r = material ? D3D_OK : D3DERR_INVALIDCALL;
  if (r == D3D_OK) {
    Target().material = *material;
    if (block_) block_->material = true;
  }
  return Note("SetMaterial", {}, r, material, material ? sizeof(*material) : 0);
}

HRESULT D3D8Device::GetMaterial(D3DMATERIAL8* material) {
  if (!material) return D3DERR_INVALIDCALL;
  *material = state_.material;
  return D3D_OK;
}

// Sets the light's values but not whether it is on: a new light starts disabled, and an existing
// one keeps its flag.
HRESULT D3D8Device::SetLight(DWORD index, const D3DLIGHT8* light) {
  HRESULT r = D3D_OK;
  if (!light || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL) r = D3DERR_INVALIDCALL;
  if (r == D3D_OK) {
    auto& lights = Target().lights;
    auto it = lights.find(index);
    if (it == lights.end()) {
      lights[index] = D3D8LightSlot{*light, false};
    } else {
      it->second.light = *light;
    }
    if (block_) block_->lights[index] = true;
  }
  return Note("SetLight", {index}, r, light, light ? sizeof(*light) : 0);
}

HRESULT D3D8Device::GetLight(DWORD index, D3DLIGHT8* light) {
  auto it = state_.lights.find(index);
  if (!light || it == state_.lights.end()) return D3DERR_INVALIDCALL;
  *light = it->second.light;
  return D3D_OK;
}

// Changes only the enable flag. While recording, the light itself is not marked in the block's
// lights, even when the default one is made here; ApplyBlock deals with that case when the device
// lacks the light.
HRESULT D3D8Device::LightEnable(DWORD index, BOOL enable) {
  auto& lights = Target().lights;
  auto it = lights.find(index);
  if (it == lights.end()) {
    // Enabling a light that was never set makes the default one: white, shining along +z.
    D3DLIGHT8 l;
    std::memset(&l, 0, sizeof(l));
    l.Type = D3DLIGHT_DIRECTIONAL;
    l.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 0.0f};
    l.Direction = D3DVECTOR{0.0f, 0.0f, 1.0f};
    it = lights.emplace(index, D3D8LightSlot{l, false}).first;
  }
  it->second.enabled = enable != FALSE;
  if (block_) block_->lightEnables[index] = true;
  return Note("LightEnable", {index, DWORD(enable)}, D3D_OK);
}

HRESULT D3D8Device::GetLightEnable(DWORD index, BOOL* enable) {
  auto it = state_.lights.find(index);
  if (!enable || it == state_.lights.end()) return D3DERR_INVALIDCALL;
  *enable = it->second.enabled ? TRUE : FALSE;
  return D3D_OK;
}

HRESULT D3D8Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  HRESULT r = state < D3D8_RENDER_STATE_COUNT ? D3D_OK : D3DERR_INVALIDCALL;
  // A recorded value is taken even if it equals the current one, because the block may be applied
  // when the device holds another. changes_ stays untouched, as the live state has not changed.
  if (r == D3D_OK && block_) {
    block_->values.renderStates[state] = value;
    block_->renderStates.set(state);
  } else if (r == D3D_OK && state_.renderStates[state] != value) {
    state_.renderStates[state] = value;
    changes_.MarkRender(state);
  }
  return Note("SetRenderState", {state, value}, r);
}

HRESULT D3D8Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  if (!value || state >= D3D8_RENDER_STATE_COUNT) return D3DERR_INVALIDCALL;
  *value = state_.renderStates[state];
  return D3D_OK;
}

// Starts a recording; recordings do not nest.
HRESULT D3D8Device::BeginStateBlock() {
  HRESULT r = D3D_OK;
  if (block_) {
    r = D3DERR_INVALIDCALL;
  } else {
    block_.reset(new (std::nothrow) D3D8StateBlock);
    if (!block_) {
      r = E_OUTOFMEMORY;
    } else {
      // Starts from a copy of the live state, so that LightEnable finds the lights the device
      // already has. What belongs to the block is told by its flags and not by these values.
      block_->values = state_;
    }
  }
  return Note("BeginStateBlock", {}, r);
}

// Closes the recording and files it under a token, which is its index in blocks_. DeleteStateBlock
// only empties a slot, so a token is not used again. With a null token pointer the call fails and
// the recording stays open.
HRESULT D3D8Device::EndStateBlock(DWORD* token) {
  HRESULT r = D3D_OK;
  if (!block_ || !token) {
    r = D3DERR_INVALIDCALL;
  } else {
    // Fills slot 0 with an empty entry, so that the first block gets token 1 and 0 never names a
    // block.
    if (blocks_.empty()) blocks_.emplace_back();
    DWORD id = DWORD(blocks_.size());
    Compile(block_.get());
    blocks_.push_back(std::move(block_));
    *token = id;
  }
  return Note("EndStateBlock", {token ? *token : 0u}, r);
}

// Turns the recorded flags and values into flat lists, so ApplyBlock need not search the bitsets.
// Blocks that set the same states share one list and keep their few differing values as overrides.
// It runs when a recording ends and again after each capture, because the lists are copies of the
// values.
void D3D8Device::Compile(D3D8StateBlock* b) {
  const D3D8DeviceState& v = b->values;
  size_t stageStates = 0;
  for (const auto& stage : b->stageStates) stageStates += stage.count();
  auto own = std::make_shared<D3D8StateList>();
  std::vector<D3D8StateList::Entry>& entries = own->entries;
  entries.reserve(b->renderStates.count() + stageStates);
  std::vector<DWORD> keys;
  keys.reserve(entries.capacity());
  // _Find_first and _Find_next are libstdc++ extensions to std::bitset. They jump from one set bit
  // to the next and return the size when none is left, which ends the loop.
  for (size_t i = b->renderStates._Find_first(); i < D3D8_RENDER_STATE_COUNT; i = b->renderStates._Find_next(i)) {
    entries.push_back({WORD(i), D3D8StateList::kRender, v.renderStates[i]});
    keys.push_back(DWORD(i));
  }
  // Marks where render states end and stage states begin; ApplyBlock splits its loops there.
  own->renderCount = entries.size();
  for (DWORD s = 0; s < D3D8_STAGE_COUNT; ++s) {
    const auto& stage = b->stageStates[s];
    for (size_t i = stage._Find_first(); i < D3D8_STAGE_STATE_COUNT; i = stage._Find_next(i)) {
      entries.push_back({WORD(i), BYTE(s), v.stageStates[s][i]});
      // The offset keeps stage states apart from render states in the key: stage 1, state 5 gives
      // 0x10000 + 32 + 5 = 0x10025. The 32 places per stage must be enough for
      // D3D8_STAGE_STATE_COUNT, or two stages would share keys.
      keys.push_back(0x10000u + s * 32 + DWORD(i));
    }
  }
  // A list of the same states shared where this block's values differ from it in a few alone.
  std::weak_ptr<const D3D8StateList>& shared = stateLists_[keys];
  // Null for a new set of states, or when the last block that used the list is gone. The lock must
  // come before b->list is replaced: in a recompile this block may be the list's only owner.
  std::shared_ptr<const D3D8StateList> base = shared.lock();
  b->overrideCount = 0;
  b->list = own;
  if (!base) {
    // The first block with these states provides the list that later ones are compared with. It is
    // held weakly here, so it lives only as long as some block uses it.
    shared = own;
  } else {
    uint32_t differences = 0;
    // Equal keys were collected in the same order, so entry i means the same state in both lists.
    // The loop stops at one difference more than fits; that one is counted but not stored, which
    // is how the test below tells too many from just enough.
    for (size_t i = 0; i < entries.size() && differences <= D3D8StateBlock::kMaxOverrides; ++i) {
      if (entries[i].value == base->entries[i].value) continue;
      if (differences < D3D8StateBlock::kMaxOverrides) b->overrides[differences] = entries[i];
      ++differences;
    }
    // On success the block's own list is dropped when this method returns. Otherwise the block
    // keeps its own list, and the shared one stays the base for others.
    if (differences <= D3D8StateBlock::kMaxOverrides) {
      b->list = base;
      b->overrideCount = differences;
    }
  }
  b->lightList.clear();
  b->lightList.reserve(b->lights.size());
  for (const auto& l : b->lights) {
    auto it = v.lights.find(l.first);
    if (it != v.lights.end()) b->lightList.emplace_back(l.first, it->second.light);
  }
  b->setsLights = !b->lightList.empty();
  b->enableCount = 0;
  b->moreEnables.clear();
  for (const auto& l : b->lightEnables) {
    auto it = v.lights.find(l.first);
    if (it == v.lights.end()) continue;
    // The first enables are stored in the block itself and the rest in a vector, while enableCount
    // counts both.
    if (b->enableCount < D3D8StateBlock::kInlineEnables) {
      b->enables[b->enableCount] = {l.first, it->second.enabled};
    } else {
      b->moreEnables.emplace_back(l.first, it->second.enabled);
    }
    ++b->enableCount;
  }
  // Sums up the flags CopyRecorded would test one by one, so a block of render states, stage
  // states and lights alone can leave it early. A new kind of recorded state has to be added here
  // too, or it would be skipped.
  b->recordsMore = b->textures.any() || b->textureMatrices.any() || b->world || b->view || b->projection ||
                   b->viewport || b->material || b->vertexShader || b->pixelShader || b->stream || b->indices ||
                   b->constants.any();
}

// Copies what the block has recorded from one state to the other, in either direction: ApplyBlock
// copies into the device, CaptureBlock out of it. With lists set, render and stage states are left
// out, because the caller has already written them from the compiled list. Lights are handled by
// the callers.
void D3D8Device::CopyRecorded(const D3D8StateBlock& b, const D3D8DeviceState& from, D3D8DeviceState* to,
                              bool lists) {
  if (!lists) {
    // Blocks record a few states of hundreds: only the recorded ones are visited.
    for (size_t i = b.renderStates._Find_first(); i < D3D8_RENDER_STATE_COUNT; i = b.renderStates._Find_next(i)) {
      to->renderStates[i] = from.renderStates[i];
    }
    for (DWORD s = 0; s < D3D8_STAGE_COUNT; ++s) {
      const auto& stage = b.stageStates[s];
      for (size_t i = stage._Find_first(); i < D3D8_STAGE_STATE_COUNT; i = stage._Find_next(i)) {
        to->stageStates[s][i] = from.stageStates[s][i];
      }
    }
  }
  if (!b.recordsMore) return;
  for (DWORD s = 0; s < D3D8_STAGE_COUNT; ++s) {
    if (b.textures.test(s)) to->textures[s] = from.textures[s];
    if (b.textureMatrices.test(s)) to->textureMatrices[s] = from.textureMatrices[s];
  }
  if (b.world) to->world = from.world;
  if (b.view) to->view = from.view;
  if (b.projection) to->projection = from.projection;
  if (b.viewport) to->viewport = from.viewport;
  if (b.material) to->material = from.material;
  if (b.vertexShader) to->vertexShader = from.vertexShader;
  if (b.pixelShader) to->pixelShader = from.pixelShader;
  // Buffer and stride are recorded together by SetStreamSource and must move together, as the
  // stride only fits its buffer.
  if (b.stream) {
    to->streamBuffer = from.streamBuffer;
    to->streamStride = from.streamStride;
  }
  if (b.indices) {
    to->indexBuffer = from.indexBuffer;
    to->baseVertexIndex = from.baseVertexIndex;
  }
  for (int c = 0; c < 8; ++c) {
    // A constant register is four floats, 16 bytes.
    if (b.constants.test(c)) std::memcpy(to->pixelShaderConstants[c], from.pixelShaderConstants[c], 16);
  }
}

// Sets one entry in the live state and marks it if it changes. A stage of kRender tells a render
// state from a stage state.
void D3D8Device::SetRecorded(const D3D8StateList::Entry& e) {
  DWORD& slot = e.stage == D3D8StateList::kRender ? state_.renderStates[e.state] : state_.stageStates[e.stage][e.state];
  if (slot == e.value) return;
  slot = e.value;
  if (e.stage == D3D8StateList::kRender) {
    changes_.MarkRender(e.state);
  } else {
    changes_.MarkStage(e.stage, e.state);
  }
}

// Writes a finished block into the live state. Render and stage states are compared first, so only
// real changes are marked for the backend; the rest goes through CopyRecorded without marks, since
// a draw passes the whole of state_ anyway.
void D3D8Device::ApplyBlock(const D3D8StateBlock& b) {
  const D3D8DeviceState& v = b.values;
  const D3D8StateList& list = *b.list;
  const auto* e = list.entries.data();
  const auto* stages = e + list.renderCount;
  const auto* end = e + list.entries.size();
  for (; e != stages; ++e) {
    DWORD& slot = state_.renderStates[e->state];
    if (slot != e->value) {
      slot = e->value;
      changes_.MarkRender(e->state);
    }
  }
  for (; e != end; ++e) {
    DWORD& slot = state_.stageStates[e->stage][e->state];
    if (slot != e->value) {
      slot = e->value;
      changes_.MarkStage(e->stage, e->state);
    }
  }
  // Must follow the two loops: the list may be shared and hold another block's values for these
  // states, which the overrides now correct.
  for (size_t i = 0; i < b.overrideCount; ++i) SetRecorded(b.overrides[i]);
  CopyRecorded(b, v, &state_, true);
  // A shader deleted since the block was recorded is not set again.
  if (b.pixelShader && !pixelShaders_.count(v.pixelShader)) state_.pixelShader = 0;
  // A light new to the device starts disabled; an existing one keeps its enable flag.
  if (b.setsLights) {
    for (const auto& l : b.lightList) state_.lights[l.first].light = l.second;
  }
  const uint32_t inlineEnables = std::min(b.enableCount, D3D8StateBlock::kInlineEnables);
  for (uint32_t i = 0; i < b.enableCount; ++i) {
    // Indices past the inline places continue in the vector: with 4 inline places, say, i = 5
    // reads moreEnables[1].
    const auto& l = i < inlineEnables ? b.enables[i] : b.moreEnables[i - inlineEnables];
    auto dest = state_.lights.find(l.first);
    if (dest == state_.lights.end()) {
      // The device lacks this light, so the whole slot is taken, values and flag. Compile lists an
      // enable only if its light is among the block's values, so at() finds it.
      state_.lights[l.first] = v.lights.at(l.first);
    } else {
      dest->second.enabled = l.second;
    }
  }
}

// Refreshes the values the block has recorded from the live state, without widening what it
// records. A light that the device does not have keeps its recorded values.
void D3D8Device::CaptureBlock(D3D8StateBlock* b) {
  D3D8DeviceState& v = b->values;
  CopyRecorded(*b, state_, &v);
  for (const auto& l : b->lights) {
    auto it = state_.lights.find(l.first);
    if (it != state_.lights.end()) v.lights[l.first].light = it->second.light;
  }
  for (const auto& l : b->lightEnables) {
    auto it = state_.lights.find(l.first);
    if (it != state_.lights.end()) v.lights[l.first].enabled = it->second.enabled;
  }
  // Needed because ApplyBlock takes states and lights from the compiled lists and would otherwise
  // still set the old values.
  Compile(b);
}

HRESULT D3D8Device::ApplyStateBlock(DWORD token) {
  D3D8StateBlock* b = FindBlock(token);
  // Blocks can be neither applied nor captured while another is being recorded.
  HRESULT r = (block_ || !b) ? D3DERR_INVALIDCALL : D3D_OK;
  if (r == D3D_OK) ApplyBlock(*b);
  return Note("ApplyStateBlock", {token}, r);
}

HRESULT D3D8Device::CaptureStateBlock(DWORD token) {
  D3D8StateBlock* b = FindBlock(token);
  HRESULT r = (block_ || !b) ? D3DERR_INVALIDCALL : D3D_OK;
  if (r == D3D_OK) CaptureBlock(b);
  return Note("CaptureStateBlock", {token}, r);
}

HRESULT D3D8Device::DeleteStateBlock(DWORD token) {
  HRESULT r = FindBlock(token) ? D3D_OK : D3DERR_INVALIDCALL;
  // Only the slot is emptied, so the tokens of the other blocks stay valid.
  if (r == D3D_OK) blocks_[token].reset();
  return Note("DeleteStateBlock", {token}, r);
}

HRESULT D3D8Device::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) {
  if (!texture || stage >= D3D8_STAGE_COUNT) return D3DERR_INVALIDCALL;
  *texture = state_.textures[stage];
  // The binding holds no reference of its own; this one is for the caller, who must release it.
  if (*texture) (*texture)->AddRef();
  return D3D_OK;
}

// Binds a texture without taking a reference; ForgetTexture removes the binding when the texture
// goes away. Null unbinds the stage.
HRESULT D3D8Device::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
  HRESULT r = D3D_OK;
  // Remembers the last texture that passed, which saves the dynamic_cast when the same one is set
  // again or on several stages.
  if (texture && texture != checkedTexture_) {
    D3D8Texture* t = AsTexture(texture);
    if (!t || t->Device() != this) {
      r = D3DERR_INVALIDCALL;
    } else {
      checkedTexture_ = texture;
    }
  }
  if (stage >= D3D8_STAGE_COUNT) r = D3DERR_INVALIDCALL;
  if (r == D3D_OK) {
    Target().textures[stage] = texture;
    if (block_) block_->textures.set(stage);
  }
  // The pointer is recorded as 1 or 0, since an address would differ from run to run.
  return Note("SetTexture", {stage, DWORD(uintptr_t(texture) != 0)}, r);
}

HRESULT D3D8Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
  if (!value || stage >= D3D8_STAGE_COUNT || type >= D3D8_STAGE_STATE_COUNT) return D3DERR_INVALIDCALL;
  *value = state_.stageStates[stage][type];
  return D3D_OK;
}

HRESULT D3D8Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  // Stage state types start at 1, so 0 is refused here.
  HRESULT r = (stage < D3D8_STAGE_COUNT && type >= 1 && type < D3D8_STAGE_STATE_COUNT) ? D3D_OK
                                                                                         : D3DERR_INVALIDCALL;
  if (r == D3D_OK && block_) {
    block_->values.stageStates[stage][type] = value;
    block_->stageStates[stage].set(type);
  } else if (r == D3D_OK && state_.stageStates[stage][type] != value) {
    state_.stageStates[stage][type] = value;
    changes_.MarkStage(stage, type);
  }
  return Note("SetTextureStageState", {stage, type, value}, r);
}

// The common end of the four draw calls, reached after their checks. It hands the state and its
// marks to the backend and, with a recorder present, stores copies of what was drawn.
HRESULT D3D8Device::Draw(const char* name, const D3D8DrawCall& draw, std::initializer_list<DWORD> args) {
  // A lost device draws nothing: the changes wait for the next draw that is made.
  if (!lost_) {
    backend_->Draw(state_, changes_, draw);
    changes_.Clear();
  }
  if (!recorder_) return D3D_OK;
  // Vertices are copied from the first one and not from the lowest used, so recorded indices still
  // fit: a last vertex of 3 with a stride of 24 copies 96 bytes.
  D3D8RecordedCall call = CallOf(name, args, D3D_OK, draw.vertices, size_t(draw.lastVertex + 1) * draw.stride);
  if (draw.indices) {
    const BYTE* i = static_cast<const BYTE*>(draw.indices);
    call.indices.assign(i, i + size_t(draw.elementCount) * draw.indexSize);
  }
  // A snapshot, because state_ goes on changing after this draw.
  call.state = std::make_shared<D3D8DeviceState>(state_);
  recorder_->Record(std::move(call));
  return D3D_OK;
}

// Scans the indices before drawing, to find the vertices really used and to refuse an index at or
// past vertexLimit, which is counted from the vertices pointer. The callers refuse an index count
// of 0, for which lowest and highest would mean nothing.
HRESULT D3D8Device::DrawIndexed(const char* name, D3DPRIMITIVETYPE type, UINT primitiveCount, const BYTE* indices,
                                UINT indexSize, UINT indexCount, const BYTE* vertices, UINT stride,
                                UINT vertexLimit, std::initializer_list<DWORD> args) {
  UINT lowest = 0xFFFFFFFFu, highest = 0;
  UINT first = 0;
  bool sequential = true;
  for (UINT i = 0; i < indexCount; ++i) {
    UINT v;
    if (indexSize == 2) {
      WORD w;
      // Indices from user memory may be unaligned, so they are copied out and not read through a
      // cast pointer.
      std::memcpy(&w, indices + size_t(i) * 2, 2);
      v = w;
    } else {
      std::memcpy(&v, indices + size_t(i) * 4, 4);
    }
    if (i == 0) first = v;
    // Stays true only for a run without gaps: 4, 5, 6 is sequential, while 4, 6, 5 is not.
    sequential = sequential && v == first + i;
    if (v < lowest) lowest = v;
    if (v > highest) highest = v;
  }
  if (highest >= vertexLimit) return Note(name, args, D3DERR_INVALIDCALL);
  D3D8DrawCall draw = {type, primitiveCount, indexCount, vertices, stride, state_.vertexShader,
                       indices, indexSize, lowest, highest, sequential};
  return Draw(name, draw, args);
}

// Draws from the bound vertex buffer. The cast to D3D8VertexBuffer relies on SetStreamSource,
// which has checked the type.
HRESULT D3D8Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  auto args = {DWORD(type), startVertex, primitiveCount};
  UINT count = D3D8PrimitiveElements(type, primitiveCount);
  auto* buffer = static_cast<D3D8VertexBuffer*>(state_.streamBuffer);
  UINT stride = state_.streamStride;
  const D3D8VertexLayout* layout = nullptr;
  if (!inScene_ || count == 0 || primitiveCount > caps_.MaxPrimitiveCount || !buffer ||
      !(layout = Layout(state_.vertexShader)) || stride < layout->size) {
    return Note("DrawPrimitive", args, D3DERR_INVALIDCALL);
  }
  // Counts whole vertices only: 1000 bytes at a stride of 24 hold 41, so 6 vertices from number 36
  // on are refused. SetStreamSource takes no buffer with a stride of 0, so the division is
  // defined.
  UINT available = buffer->Length() / stride;
  if (uint64_t(startVertex) + count > available) return Note("DrawPrimitive", args, D3DERR_INVALIDCALL);
  D3D8DrawCall draw = {type, primitiveCount, count, buffer->Bytes() + size_t(startVertex) * stride,
                       stride, state_.vertexShader, nullptr, 0, 0, count - 1, false};
  return Draw("DrawPrimitive", draw, args);
}

// minIndex and vertexCount are only recorded; the range really used comes from the scan in
// DrawIndexed.
HRESULT D3D8Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT startIndex,
                                         UINT primitiveCount) {
  auto args = {DWORD(type), minIndex, vertexCount, startIndex, primitiveCount};
  UINT count = D3D8PrimitiveElements(type, primitiveCount);
  auto* buffer = static_cast<D3D8VertexBuffer*>(state_.streamBuffer);
  auto* indices = static_cast<D3D8IndexBuffer*>(state_.indexBuffer);
  UINT stride = state_.streamStride;
  const D3D8VertexLayout* layout = nullptr;
  if (!inScene_ || count == 0 || primitiveCount > caps_.MaxPrimitiveCount || !buffer || !indices ||
      !(layout = Layout(state_.vertexShader)) || stride < layout->size) {
    return Note("DrawIndexedPrimitive", args, D3DERR_INVALIDCALL);
  }
  UINT indexSize = D3D8FormatBytes(indices->Format());
  UINT indexAvailable = indices->Length() / indexSize;
  UINT available = buffer->Length() / stride;
  UINT base = state_.baseVertexIndex;
  if (uint64_t(startIndex) + count > indexAvailable || base >= available) {
    return Note("DrawIndexedPrimitive", args, D3DERR_INVALIDCALL);
  }
  // The vertex pointer is moved to the base vertex and the limit shrinks with it: with 100
  // vertices and a base of 40, index 59 is the last one allowed.
  return DrawIndexed("DrawIndexedPrimitive", type, primitiveCount,
                     indices->Bytes() + size_t(startIndex) * indexSize, indexSize, count,
                     buffer->Bytes() + size_t(base) * stride, stride, available - base, args);
}

HRESULT D3D8Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                                    UINT stride) {
  auto args = {DWORD(type), primitiveCount, stride};
  UINT count = D3D8PrimitiveElements(type, primitiveCount);
  const D3D8VertexLayout* layout = nullptr;
  if (!inScene_ || count == 0 || primitiveCount > caps_.MaxPrimitiveCount || !vertices ||
      !(layout = Layout(state_.vertexShader)) || stride < layout->size) {
    return Note("DrawPrimitiveUP", args, D3DERR_INVALIDCALL);
  }
  // As with Direct3D, a draw from user memory leaves no vertex buffer on stream 0.
  state_.streamBuffer = nullptr;
  state_.streamStride = 0;
  D3D8DrawCall draw = {type, primitiveCount, count, static_cast<const BYTE*>(vertices), stride,
                       state_.vertexShader, nullptr, 0, 0, count - 1, false};
  return Draw("DrawPrimitiveUP", draw, args);
}

HRESULT D3D8Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                           UINT primitiveCount, const void* indices, D3DFORMAT indexFormat,
                                           const void* vertices, UINT stride) {
  // The named list keeps its values alive until the method returns, so the refusal and the draw
  // can both use it.
  auto args = {DWORD(type), minIndex, vertexCount, primitiveCount, DWORD(indexFormat), stride};
  UINT count = D3D8PrimitiveElements(type, primitiveCount);
  const D3D8VertexLayout* layout = nullptr;
  if (!inScene_ || count == 0 || primitiveCount > caps_.MaxPrimitiveCount || !vertices || !indices ||
      (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32) ||
      !(layout = Layout(state_.vertexShader)) || stride < layout->size ||
      uint64_t(minIndex) + vertexCount > 0xFFFFFFFFull) {
    return Note("DrawIndexedPrimitiveUP", args, D3DERR_INVALIDCALL);
  }
  // Both bindings are dropped before the indices are scanned, so they are gone even when
  // DrawIndexed then refuses an index.
  state_.streamBuffer = nullptr;
  state_.streamStride = 0;
  state_.indexBuffer = nullptr;
  state_.baseVertexIndex = 0;
  // The caller's own range sets the limit: minIndex 10 with 20 vertices allows indices up to 29.
  // The check above has made sure that this sum does not wrap.
  return DrawIndexed("DrawIndexedPrimitiveUP", type, primitiveCount, static_cast<const BYTE*>(indices),
                     D3D8FormatBytes(indexFormat), count, static_cast<const BYTE*>(vertices), stride,
                     minIndex + vertexCount, args);
}

// Takes any handle without a check. The draws read it as a vertex format through Layout and refuse
// it there if it cannot be described.
HRESULT D3D8Device::SetVertexShader(DWORD handle) {
  Target().vertexShader = handle;
  if (block_) block_->vertexShader = true;
  return Note("SetVertexShader", {handle}, D3D_OK);
}

HRESULT D3D8Device::GetVertexShader(DWORD* handle) {
  if (!handle) return D3DERR_INVALIDCALL;
  *handle = state_.vertexShader;
  return D3D_OK;
}

// Binds without taking a reference, like SetTexture. A null buffer unbinds the stream and may come
// with any stride.
HRESULT D3D8Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) {
  HRESULT r = D3D_OK;
  // Flexible vertex formats read stream 0 only.
  if (stream != 0 || (buffer && (!D3D8AsVertexBuffer(buffer) || stride == 0))) r = D3DERR_INVALIDCALL;
  if (r == D3D_OK) {
    Target().streamBuffer = buffer;
    Target().streamStride = stride;
    if (block_) block_->stream = true;
  }
  return Note("SetStreamSource", {stream, DWORD(buffer != nullptr), stride}, r);
}

HRESULT D3D8Device::GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) {
  if (stream != 0 || !buffer || !stride) return D3DERR_INVALIDCALL;
  *buffer = state_.streamBuffer;
  if (*buffer) (*buffer)->AddRef();
  *stride = state_.streamStride;
  return D3D_OK;
}

// The base vertex belongs to the index binding in Direct3D 8. It is not checked here, because the
// vertex buffer may still change before the draw.
HRESULT D3D8Device::SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) {
  HRESULT r = (buffer && !D3D8AsIndexBuffer(buffer)) ? D3DERR_INVALIDCALL : D3D_OK;
  if (r == D3D_OK) {
    Target().indexBuffer = buffer;
    Target().baseVertexIndex = baseVertexIndex;
    if (block_) block_->indices = true;
  }
  return Note("SetIndices", {DWORD(buffer != nullptr), baseVertexIndex}, r);
}

HRESULT D3D8Device::GetIndices(IDirect3DIndexBuffer8** buffer, UINT* baseVertexIndex) {
  if (!buffer || !baseVertexIndex) return D3DERR_INVALIDCALL;
  *buffer = state_.indexBuffer;
  if (*buffer) (*buffer)->AddRef();
  *baseVertexIndex = state_.baseVertexIndex;
  return D3D_OK;
}

// The token count is found first, as the call gives no length. The tokens are kept under the new
// handle only once the backend has accepted them; a refusal still uses up the number.
HRESULT D3D8Device::CreatePixelShader(const DWORD* function, DWORD* handle) {
  HRESULT r = D3D_OK;
  size_t length = 0;
  if (!function || !handle || (length = PixelShaderLength(function)) == 0) r = D3DERR_INVALIDCALL;
  if (r == D3D_OK && !Scripted("CreatePixelShader", &r)) {
    DWORD id = nextPixelShader_++;
    r = backend_->CreatePixelShader(id, function, length);
    if (r >= 0) {
      pixelShaders_[id].assign(function, function + length);
      *handle = id;
    }
  }
  return Note("CreatePixelShader", {handle && r >= 0 ? *handle : 0u}, r, function,
              length * sizeof(DWORD));
}

HRESULT D3D8Device::SetPixelShader(DWORD handle) {
  // Handle 0 means no pixel shader and is valid without an entry in the table.
  HRESULT r = (handle == 0 || pixelShaders_.count(handle)) ? D3D_OK : D3DERR_INVALIDCALL;
  if (r == D3D_OK) {
    Target().pixelShader = handle;
    if (block_) block_->pixelShader = true;
  }
  return Note("SetPixelShader", {handle}, r);
}

HRESULT D3D8Device::GetPixelShader(DWORD* handle) {
  if (!handle) return D3DERR_INVALIDCALL;
  *handle = state_.pixelShader;
  return D3D_OK;
}

HRESULT D3D8Device::DeletePixelShader(DWORD handle) {
  HRESULT r = pixelShaders_.erase(handle) ? D3D_OK : D3DERR_INVALIDCALL;
  if (r == D3D_OK) {
    // The live state lets go of the shader before the backend deletes it. Finished blocks may
    // still name the handle; ApplyBlock checks for that.
    if (state_.pixelShader == handle) state_.pixelShader = 0;
    backend_->DeletePixelShader(handle);
  }
  return Note("DeletePixelShader", {handle}, r);
}

HRESULT D3D8Device::SetPixelShaderConstant(DWORD firstRegister, const void* data, DWORD count) {
  // The order avoids wrapping: with firstRegister below 8 the subtraction stays positive, and no
  // sum is formed that could overflow. From register 6 on, a count of 2 passes and 3 is refused.
  HRESULT r = (!data || firstRegister >= 8 || count > 8 - firstRegister) ? D3DERR_INVALIDCALL : D3D_OK;
  if (r == D3D_OK) {
    std::memcpy(Target().pixelShaderConstants[firstRegister], data, size_t(count) * 16);
    if (block_) {
      // Marked register by register, so that applying the block leaves the other constants alone.
      for (DWORD i = 0; i < count; ++i) block_->constants.set(firstRegister + i);
    }
  }
  return Note("SetPixelShaderConstant", {firstRegister, count}, r, data, data ? size_t(count) * 16 : 0);
}

HRESULT D3D8Device::GetPixelShaderConstant(DWORD firstRegister, void* data, DWORD count) {
  if (!data || firstRegister >= 8 || count > 8 - firstRegister) return D3DERR_INVALIDCALL;
  std::memcpy(data, state_.pixelShaderConstants[firstRegister], size_t(count) * 16);
  return D3D_OK;
}
