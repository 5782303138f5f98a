// The Direct3D 8 device: keeps every state, records and replays state blocks, checks each call
// as Direct3D does and hands clears, draws and presents to its back end.
#pragma once

#include <bitset>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

#include "D3D8Backend.h"
#include "D3D8Buffer.h"
#include "D3D8Format.h"
#include "D3D8TestSeam.h"
#include "D3D8Texture.h"

class D3D8Direct3D;

// The render and stage states a state block recorded, with their values: the render states, then
// the stage states. Blocks that record the same states share one list (see D3D8StateBlock).
struct D3D8StateList {
  static constexpr BYTE kRender = 0xFF;
  struct Entry {
    WORD state;  // a render state (stage kRender), or a stage state of `stage`
    BYTE stage;
    DWORD value;
  };
  std::vector<Entry> entries;
  size_t renderCount = 0;
};

// The states a state block holds: its values and which of them were recorded. What applying a
// block reads comes first, together: a frame applies many blocks, each seldom still in the cache.
// The block starts a cache line, so that this is two lines, and the recorded textures among the
// values (which come first in them) a third.
struct alignas(64) D3D8StateBlock {
  // Made when the block is ended and kept with the values by captures: the recorded render and
  // stage states with their values, as a list shared with the blocks that record the same states
  // and the values where this one holds others (applied after the list); the recorded lights and
  // enables, and whether anything else was recorded. Applying a block walks these alone.
  static constexpr uint32_t kMaxOverrides = 4;
  // The recorded light enables, the first kInlineEnables of them in enables.
  static constexpr uint32_t kInlineEnables = 4;
  std::shared_ptr<const D3D8StateList> list;
  uint32_t overrideCount = 0;
  uint32_t enableCount = 0;
  bool recordsMore = false;
  bool setsLights = false;  // lightList is not empty
  bool world = false, view = false, projection = false;
  bool viewport = false, material = false;
  bool vertexShader = false, pixelShader = false, stream = false, indices = false;
  std::bitset<D3D8_STAGE_COUNT> textures;
  std::bitset<D3D8_STAGE_COUNT> textureMatrices;
  std::bitset<8> constants;
  D3D8StateList::Entry overrides[kMaxOverrides];
  std::pair<DWORD, bool> enables[kInlineEnables];
  D3D8DeviceState values;

  std::vector<std::pair<DWORD, D3DLIGHT8>> lightList;
  std::vector<std::pair<DWORD, bool>> moreEnables;
  std::bitset<D3D8_RENDER_STATE_COUNT> renderStates;
  std::bitset<D3D8_STAGE_STATE_COUNT> stageStates[D3D8_STAGE_COUNT];
  std::map<DWORD, bool> lights;        // light index: its D3DLIGHT8 was set
  std::map<DWORD, bool> lightEnables;  // light index: enabled or disabled
};

class D3D8Device : public IDirect3DDevice8 {
 public:
  D3D8Device(D3D8Direct3D* direct3D, std::unique_ptr<D3D8Backend> backend, D3D8Recorder* recorder,
             D3DDEVTYPE type, DWORD behaviour, const D3DCAPS8& caps);
  // Opens the back end; the parameters are completed (sizes, format) as Direct3D does.
  HRESULT Open(D3DPRESENT_PARAMETERS* parameters);

  // For the resources of this device.
  void AddResource(D3DPOOL pool);
  void RemoveResource(D3DPOOL pool);
  void ForgetTexture(D3D8Texture* texture);
  void ForgetBuffer(void* buffer);
  void TextureChanged(D3D8Texture* texture, UINT level, const RECT& rect);
  // Fills a texture's host copy (allocated) from the back end's; false when that cannot be done.
  bool ReadTexture(D3D8Texture* texture);
  // The back end takes texture levels a rectangle at a time, without a host copy.
  bool StreamsTextures() const;
  bool Scripted(const char* call, HRESULT* answer);
  HRESULT GetBackBufferDesc(D3DSURFACE_DESC* desc);
  HRESULT LockBackBuffer(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
  HRESULT UnlockBackBuffer();
  D3D8Backend* Backend() { return backend_.get(); }
  const D3D8DeviceState& State() const { return state_; }
  void SimulateLoss(UINT lostAnswers);

  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT TestCooperativeLevel() override;
  HRESULT GetDirect3D(IDirect3D8** direct3D) override;
  HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
  HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override;
  HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
  HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                  const RGNDATA* dirtyRegion) override;
  HRESULT GetBackBuffer(UINT backBuffer, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) override;
  void SetGammaRamp(DWORD flags, const D3DGAMMARAMP* ramp) override;
  void GetGammaRamp(D3DGAMMARAMP* ramp) override;
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture8** texture) override;
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer8** buffer) override;
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DIndexBuffer8** buffer) override;
  HRESULT GetRenderTarget(IDirect3DSurface8** surface) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
                DWORD stencil) override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
  HRESULT SetViewport(const D3DVIEWPORT8* viewport) override;
  HRESULT GetViewport(D3DVIEWPORT8* viewport) override;
  HRESULT SetMaterial(const D3DMATERIAL8* material) override;
  HRESULT GetMaterial(D3DMATERIAL8* material) override;
  HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override;
  HRESULT GetLight(DWORD index, D3DLIGHT8* light) override;
  HRESULT LightEnable(DWORD index, BOOL enable) override;
  HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT BeginStateBlock() override;
  HRESULT EndStateBlock(DWORD* token) override;
  HRESULT ApplyStateBlock(DWORD token) override;
  HRESULT CaptureStateBlock(DWORD token) override;
  HRESULT DeleteStateBlock(DWORD token) override;
  HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) override;
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT startIndex,
                               UINT primitiveCount) override;
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                          UINT stride) override;
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT primitiveCount,
                                 const void* indices, D3DFORMAT indexFormat, const void* vertices,
                                 UINT stride) override;
  HRESULT SetVertexShader(DWORD handle) override;
  HRESULT GetVertexShader(DWORD* handle) override;
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override;
  HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) override;
  HRESULT SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) override;
  HRESULT GetIndices(IDirect3DIndexBuffer8** buffer, UINT* baseVertexIndex) override;
  HRESULT CreatePixelShader(const DWORD* function, DWORD* handle) override;
  HRESULT SetPixelShader(DWORD handle) override;
  HRESULT GetPixelShader(DWORD* handle) override;
  HRESULT DeletePixelShader(DWORD handle) override;
  HRESULT SetPixelShaderConstant(DWORD firstRegister, const void* data, DWORD count) override;
  HRESULT GetPixelShaderConstant(DWORD firstRegister, void* data, DWORD count) override;

 private:
  ~D3D8Device() override;

  // Reports the call to the recorder, when there is one; returns the result.
  HRESULT Note(const char* name, std::initializer_list<DWORD> args, HRESULT result, const void* data = nullptr,
               size_t size = 0) {
    if (recorder_) Record(name, args, result, data, size);
    return result;
  }
  void Record(const char* name, std::initializer_list<DWORD> args, HRESULT result, const void* data, size_t size);
  D3D8RecordedCall CallOf(const char* name, std::initializer_list<DWORD> args, HRESULT result, const void* data,
                          size_t size) const;
  D3D8DeviceState& Target() { return block_ ? block_->values : state_; }
  // The layout of a flexible vertex format; null when the format is not one.
  const D3D8VertexLayout* Layout(DWORD fvf);
  HRESULT CheckParameters(D3DPRESENT_PARAMETERS* parameters);
  HRESULT Draw(const char* name, const D3D8DrawCall& draw, std::initializer_list<DWORD> args);
  HRESULT DrawIndexed(const char* name, D3DPRIMITIVETYPE type, UINT primitiveCount, const BYTE* indices,
                      UINT indexSize, UINT indexCount, const BYTE* vertices, UINT stride, UINT vertexLimit,
                      std::initializer_list<DWORD> args);
  void ApplyBlock(const D3D8StateBlock& block);
  // One recorded render or stage state into the device's states, marked when it changes.
  void SetRecorded(const D3D8StateList::Entry& entry);
  void CaptureBlock(D3D8StateBlock* block);
  // The states a block recorded (lights aside), copied from one state to another; without the
  // render and stage states when lists says they are copied from the block's lists.
  static void CopyRecorded(const D3D8StateBlock& block, const D3D8DeviceState& from, D3D8DeviceState* to,
                           bool lists = false);
  void ForgetEverywhere(void* resource);
  void ResetState();

  ULONG refs_ = 1;
  D3D8Direct3D* direct3D_;
  std::unique_ptr<D3D8Backend> backend_;
  // Null unless a test installed one when the Direct3D object was made.
  D3D8Recorder* recorder_;
  DWORD behaviour_;
  D3DCAPS8 caps_;
  D3DPRESENT_PARAMETERS parameters_ = {};
  D3D8DeviceState state_;
  // The states of state_ changed since the last draw the back end was given.
  D3D8StateChanges changes_;
  // The last format described, and its layout.
  DWORD layoutFvf_ = 0;
  bool layoutValid_ = false;
  D3D8VertexLayout layout_;
  // The last texture SetTexture found to be one of this device's, until it goes away.
  const IDirect3DBaseTexture8* checkedTexture_ = nullptr;
  D3DGAMMARAMP gamma_;
  bool inScene_ = false;
  int defaultPoolResources_ = 0;

  std::unique_ptr<D3D8StateBlock> block_;
  // By token (tokens count up from 1); null once deleted.
  std::vector<std::unique_ptr<D3D8StateBlock>> blocks_;
  D3D8StateBlock* FindBlock(DWORD token) const {
    return token < blocks_.size() ? blocks_[token].get() : nullptr;
  }
  void Compile(D3D8StateBlock* block);
  // The lists blocks share, by the states they record (render state, or 0x10000 + stage x 32 +
  // stage state); a list goes when its last block does.
  std::map<std::vector<DWORD>, std::weak_ptr<const D3D8StateList>> stateLists_;

  std::map<DWORD, std::vector<DWORD>> pixelShaders_;
  DWORD nextPixelShader_ = 1;

  D3D8Surface backBuffer_;
  std::vector<BYTE> backBufferCopy_;
  bool backBufferLocked_ = false;
  DWORD backBufferLockFlags_ = 0;

  UINT lostAnswers_ = 0;
  bool lost_ = false;
};
