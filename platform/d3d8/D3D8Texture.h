// Textures with a host copy of every level in Direct3D's byte layout (or, over a back end that
// takes them a rectangle at a time, with only the rectangle locked now), and the surfaces that
// stand for a texture level or for the back buffer.
#pragma once

#include <memory>
#include <vector>

#include "D3D8.h"

class D3D8Device;
class D3D8Texture;

class D3D8Surface : public IDirect3DSurface8 {
 public:
  // A level of a texture: its references are the texture's.
  D3D8Surface(D3D8Texture* texture, UINT level);
  // The back buffer of a device: its references are the device's.
  explicit D3D8Surface(D3D8Device* device);

  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect() override;

 private:
  D3D8Texture* texture_ = nullptr;
  UINT level_ = 0;
  D3D8Device* device_ = nullptr;
};

class D3D8Texture : public IDirect3DTexture8 {
 public:
  struct Level {
    UINT width;
    UINT height;
    UINT pitch;
    std::vector<BYTE> bytes;
    bool locked;
    DWORD lockFlags;
    RECT lockRect;
    std::unique_ptr<D3D8Surface> surface;
    // Rows above this one are opaque, as far as the back end knows from the writes it was given.
    UINT opaqueRows;
    // Rows from here down were never written since the texture was made: they hold zeros.
    UINT untouchedFrom;
    // The locked rectangle alone, while a lock of a texture without its host copy is out.
    std::unique_ptr<BYTE[]> staging;
    // Rows of the back end's texture above this one hold what was written (or zeros); those
    // below were never written and are made zeros before the texture is drawn or read.
    UINT definedRows;
  };

  D3D8Texture(D3D8Device* device, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  // False when the sizes are beyond what the layer allocates.
  bool Allocate(UINT width, UINT height, UINT levels);

  D3DFORMAT Format() const { return format_; }
  D3DPOOL Pool() const { return pool_; }
  UINT Levels() const { return UINT(levels_.size()); }
  const Level& LevelData(UINT level) const { return levels_[level]; }
  D3D8Device* Device() const { return device_; }

  // The levels' texels live here until the back end holds them all: a texture that no lock asked
  // for again after that is then kept by the back end alone. Over a back end that streams
  // textures there is no host copy from the start: a lock of rows never written, or one that
  // overwrites its whole rectangle (D3DLOCK_DISCARD), gets that rectangle alone, sent on at its
  // unlock. Any other lock of a texture without its copy reads the texels back into it, and the
  // copy stays from then on, as such a texture is likely locked again.
  bool HasHostCopy() const { return hostCopy_; }
  // The rectangle of the lock now out on a level without the host copy, at the pitch of its own
  // width; null when the level's lock uses the host copy.
  const BYTE* Staging(UINT level) const { return levels_[level].staging.get(); }
  void DropHostCopy();
  Level& MutableLevel(UINT level) { return levels_[level]; }

  // The back end's own name for the texture (0 until it makes one).
  unsigned backendName = 0;
  // Sampler values last given to the back end's texture object, so unchanged ones are skipped.
  DWORD backendSampler[8] = {};
  // Every texel the back end holds has an alpha of 1 (or the format has none).
  bool backendOpaque = false;
  // The box of level 0 (right and bottom outside it) that holds every texel of the back end's
  // whose alpha is not 0: all of the level unless the texture has one level of a format with
  // alpha; empty when every texel is clear.
  RECT backendVisible = {};
  // Some level has rows that no write reached and that the back end has not made zeros yet.
  bool backendUndefined = false;

  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD GetLevelCount() override { return Levels(); }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) override;
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect(UINT level) override;

 private:
  ~D3D8Texture() override;

  ULONG refs_ = 1;
  D3D8Device* device_;
  DWORD usage_;
  D3DFORMAT format_;
  D3DPOOL pool_;
  std::vector<Level> levels_;
  bool hostCopy_ = true;
  bool keepsCopy_ = false;
};

// Checks a lock rectangle against a surface of the given size; null means the whole surface.
bool D3D8LockArea(const RECT* rect, UINT width, UINT height, RECT* area);
