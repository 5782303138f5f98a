// The renderer-independent base of the device textures: size, the flags and format words by which
// the renderer shares it, its sharing name, and the count of mesh stages that show it.
#pragma once

#include <memory>

#include "CBaseObject.h"
#include "win32/Win32Types.h"

struct WorldData;
struct PackHandle;
class C3DTextureRaw;
struct DeferredPicture;

// Texture flags word.
constexpr DWORD kTextureShareable = 0x00000001;
constexpr DWORD kTextureRepeatU = 0x00000002;
constexpr DWORD kTextureRepeatV = 0x00000004;
// Set on requests from a mesh stage; never stored in the texture.
constexpr DWORD kTextureManagedRequest = 0x10000000;

class C3DTexture : public CBaseObject {
 public:
  explicit C3DTexture(WorldData* worldData);
  // Frees the name and what a texture still waiting for its texels holds.
  ~C3DTexture() override;

  virtual HRESULT Init();
  // Sizes and bits per pixel become 0; the kinds also free the device texture.
  virtual HRESULT Release();
  virtual void Spare1();
  virtual void Apply(DWORD renderOptions, DWORD stage);
  virtual void Bind(DWORD stage);
  virtual HRESULT CopyFromScreen(DWORD x, DWORD y, DWORD width, DWORD height);
  virtual void Spare2(DWORD a, DWORD b, DWORD c);
  virtual DWORD GetPixel(float u, float v);
  // Keeps the name by the world's name rule (a null name keeps none); the kinds first make the
  // device texture from the pixels.
  virtual HRESULT Create(WORD width, WORD height, BYTE bitsPerPixel, const void* pixels, const WCHAR* name);
  // The loaders decode the source through C3DTextureRaw (the format follows the name's, entry's or
  // path's extension), release what the texture held and Create it from the image under that name.
  // A failed decoding gives 0x80000001, or 0x80000002 when memory ran out.
  virtual HRESULT MakeFromAddress(const void* address, DWORD size, const WCHAR* name);
  // Never reads past the entry's data size.
  virtual HRESULT LoadFromPacker(PackHandle* entry);
  virtual HRESULT LoadFromFile(const WCHAR* path);
  virtual HRESULT Spare3(DWORD_PTR a);
  virtual BOOL IsCreated();
  virtual HRESULT ClearSize();
  virtual HRESULT UpdateFromRaw(WORD width, WORD height, BYTE bitsPerPixel, const void* pixels);
  // The count of mesh stages that show the texture; ReleaseRef has no floor at 0.
  virtual INT AddRef();
  virtual INT ReleaseRef();
  virtual INT GetRef();

  DWORD GetFlags() const { return m_flags; }
  DWORD GetFormat() const { return m_format; }
  void SetWords(DWORD flags, DWORD format) {
    m_flags = flags;
    m_format = format;
  }
  const WCHAR* GetName() const { return m_name; }
  WORD GetWidth() const { return m_width; }
  WORD GetHeight() const { return m_height; }
  // The picture's sides as its file held them, before the texture reduction shrank it; the sides
  // given to Create for a texture made from pixels.
  WORD GetDecodedWidth() const { return m_decodedWidth; }
  WORD GetDecodedHeight() const { return m_decodedHeight; }
  BYTE GetBitsPerPixel() const { return m_bitsPerPixel; }
  // A texture loaded from a pack whose texels are still to be written (see CreateForRows).
  bool WaitsForTexels() const { return m_deferred != nullptr; }

  // The kinds that can make their device texture before its texels are known, and take them a
  // band of rows at a time later, say so here: a PNG entry of the pack is then checked whole at
  // its load (every failure reported then, as for any load) but decoded into the device texture
  // only when it is first drawn, bound, read or copied into (WriteWaitingTexels), band by band,
  // with no image of the whole picture in memory. The base makes nothing: 0x80000001.
  virtual bool TakesRows() const;
  virtual HRESULT CreateForRows(WORD width, WORD height, BYTE bitsPerPixel, const WCHAR* name);
  // Rows top..top+count-1 of the device texture (row 0 at the top of the picture) from `rows`,
  // each width x bits/8 bytes in C3DTextureRaw's byte order, pitch bytes apart, top row first.
  virtual HRESULT WriteRows(WORD top, WORD count, const BYTE* rows, size_t pitch);

 protected:
  // Decodes the waiting texels of a texture made by CreateForRows into it; nothing for any other
  // texture. A picture that fails now (its pack changed under it, or memory ran out) leaves the
  // texels it did not reach clear and the failure in the world's result code.
  void WriteWaitingTexels();

  // Replaces the name with a copy of the given one, cut by the world's name rule.
  HRESULT KeepName(const WCHAR* name);

  WorldData* m_pWorldData;
  DWORD m_flags = 0;
  DWORD m_format = 0;
  BYTE m_bitsPerPixel = 0;
  WORD m_width = 0;
  WORD m_height = 0;
  WORD m_decodedWidth = 0;
  WORD m_decodedHeight = 0;
  WCHAR* m_name = nullptr;
  INT m_refCount = 0;

 private:
  // The end of every loader: the decoded image becomes the texture.
  HRESULT CreateFromImage(C3DTextureRaw* image, HRESULT decoded, const WCHAR* name);
  // The pack loader's way for the kinds that take rows: true when the entry was checked and the
  // texture made to wait for its texels (*result then holds what the load answers); false to
  // load it whole, the pack left at the entry.
  bool LoadForRows(PackHandle* entry, HRESULT* result);

  std::unique_ptr<DeferredPicture> m_deferred;
};
