// The renderer interface. Every 3D resource of the program (meshes, index objects, textures, videos,
// shaders, stencil shadows, containers) is created, listed, shared and deleted through it. The base
// owns the seven resource lists and does everything that needs no device: registration, the sharing
// of textures, deletion with its reference rules, the display-mode fan-out and the shutdown sweep.
// The renderers add the device operations and the factories of their resource kinds.
#pragma once

#include "C3DContainer.h"
#include "C3DContainerObject.h"
#include "C3DContainerText.h"
#include "C3DObject.h"
#include "C3DObjectIndex.h"
#include "C3DShader.h"
#include "C3DStencilShadow.h"
#include "C3DTexture.h"
#include "C3DVideo.h"
#include "C3DView.h"
#include "CEngineModule.h"
#include "CRefList.h"
#include "FIFOList.h"
#include "win32/Win32Types.h"

struct WorldData;
struct PackHandle;

// Comparisons of SetDepthFunc and SetAlphaFunc.
enum CompareFunction : DWORD {
  COMPARE_NEVER = 0,
  COMPARE_LESS = 1,
  COMPARE_EQUAL = 2,
  COMPARE_LESS_EQUAL = 3,
  COMPARE_GREATER = 4,
  COMPARE_NOT_EQUAL = 5,
  COMPARE_GREATER_EQUAL = 6,
  COMPARE_ALWAYS = 7,
};

class C3DEngine : public CEngineModule {
 public:
  explicit C3DEngine(WorldData* worldData);
  // The lists are expected to be empty: Unload ran.
  ~C3DEngine() override;

  // Renderers open the device and create the view, then call this last.
  HRESULT Load(HWND__* window) override;
  // The shutdown sweep: whatever the lists still hold is released and deleted. Renderers call it
  // first, then delete the view and close the device.
  HRESULT Unload() override;
  // Stores the mode in the world, rebuilds the device-bound state of every mesh and index object and
  // sets the viewport to the mode scaled by the world's factors.
  virtual HRESULT SetDisplayMode(HWND__* window, WORD width, WORD height, BYTE fullscreen, BYTE colorDepth,
                                 DWORD flag);
  virtual HRESULT ReleaseDisplayMode(DWORD flag);
  virtual HRESULT LightInit(INT index) = 0;
  // -1 means the world's two lights; answers 0 whatever LightInit answers.
  virtual HRESULT LightingInit(INT count);
  virtual HRESULT PointSpriteInit() = 0;
  virtual HRESULT FogingInit() = 0;
  virtual HRESULT SetDepthFunc(DWORD comparison) = 0;
  virtual HRESULT SetAlphaFunc(DWORD comparison, DWORD reference) = 0;
  virtual HRESULT SetColorMask(BOOL red, BOOL green, BOOL blue, BOOL alpha) = 0;
  virtual HRESULT BeginScene();
  virtual HRESULT EndScene();
  virtual HRESULT ClearAll();
  virtual HRESULT Clear(BOOL color, BOOL depth, BOOL stencil);
  // The vertex kind is chosen by the kind flags' bits 2, 4, 8 and 0x10, tested in that order.
  virtual C3DObject* CreateObject(DWORD kindFlags, DWORD renderOptions) = 0;
  // Drops one reference; 0 when the object was unlinked (renderers then release and delete it).
  virtual HRESULT DeleteObject(C3DObject* object);
  virtual C3DObjectIndex* CreateObjectIndex(UINT count, INT type) = 0;
  virtual HRESULT DeleteObjectIndex(C3DObjectIndex* index);
  // One more list reference of a listed shareable texture; null otherwise.
  virtual C3DTexture* AddRefTexture(C3DTexture* texture);
  virtual C3DTexture* CreateTexture(DWORD flags, DWORD format) = 0;
  // 0 when the texture left the list (renderers then release and delete it): a texture still on a
  // stage goes only when forced and unmanaged; otherwise a managed one goes when its managed count
  // falls to 0, and a forced delete takes it at once. Meshes and containers forget it.
  virtual HRESULT DeleteTexture(C3DTexture* texture, BYTE force);
  virtual C3DVideo* CreateVideo(DWORD flags, DWORD option);
  virtual HRESULT DeleteVideo(C3DVideo* video);
  virtual C3DShader* CreateShader(DWORD flags, DWORD option) = 0;
  virtual HRESULT DeleteShader(C3DShader* shader);
  virtual C3DStencilShadow* CreateStencilShadow(UINT casterCount, DWORD shadowColor) = 0;
  virtual HRESULT DeleteStencilShadow(C3DStencilShadow* shadow);
  // The top byte of the kind is replaced by the type tag.
  virtual C3DContainer* CreateContainer(DWORD kind, bool ownerFlag);
  virtual C3DContainerObject* CreateContainerObject(DWORD kind, bool ownerFlag);
  virtual C3DContainerText* CreateContainerText(DWORD kind, bool ownerFlag);
  // Deletes the container and the children that no other parent holds; a container still held by
  // another parent stays, children included.
  virtual HRESULT DeleteContainer(C3DContainer* container);
  virtual HRESULT ClearContainer(C3DContainer* container);
  // 0 when stencil shadows can be drawn.
  virtual HRESULT CheckStencilShadowCaps() = 0;

  // Find-or-create: a shareable request returns an equal listed texture (same flags, format word
  // and name) with one more reference; otherwise a new texture loads itself from the source.
  C3DTexture* MakeTextureFromAddress(DWORD flags, DWORD format, const void* address, DWORD size, const WCHAR* name);
  C3DTexture* LoadTextureFromPacker(DWORD flags, DWORD format, PackHandle* entry);
  C3DTexture* LoadTextureFromFile(DWORD flags, DWORD format, const WCHAR* path);

  // The renderers' factories hand every new resource to these: the words are stored, Init runs and
  // the resource is listed. When Init fails, the resource is released and deleted here.
  HRESULT RegisterObject(C3DObject* object, DWORD kindFlags, DWORD renderOptions);
  HRESULT RegisterObjectIndex(C3DObjectIndex* index, UINT count, INT type);
  HRESULT RegisterTexture(C3DTexture* texture, DWORD flags, DWORD format);
  HRESULT RegisterVideo(C3DVideo* video, DWORD flags, DWORD option);
  HRESULT RegisterShader(C3DShader* shader, DWORD flags, DWORD option);
  HRESULT RegisterStencilShadow(C3DStencilShadow* shadow, UINT casterCount, DWORD shadowColor);

  WorldData* GetWorldData() const { return m_pWorldData; }
  C3DView* GetView() const { return m_pView; }
  CRefList* GetObjectList() { return &m_plistObjects; }
  FIFOList* GetObjectIndexList() { return &m_plistObjectsIndex; }
  CRefList* GetTextureList() { return &m_plistTextures; }
  CRefList* GetVideoList() { return &m_plistVideos; }
  CRefList* GetShaderList() { return &m_plistShaders; }
  FIFOList* GetStencilShadowList() { return &m_listStencilShadow; }
  FIFOList* GetContainerList() { return &m_listContainer; }

 protected:
  WorldData* m_pWorldData;
  C3DView* m_pView = nullptr;
  CRefList m_plistObjects;
  FIFOList m_plistObjectsIndex;
  CRefList m_plistTextures;
  CRefList m_plistVideos;
  CRefList m_plistShaders;
  FIFOList m_listStencilShadow;
  FIFOList m_listContainer;

 private:
  C3DTexture* FindSharedTexture(DWORD flags, DWORD format, const WCHAR* name);
  C3DTexture* FinishTextureLoad(C3DTexture* texture, HRESULT loaded, DWORD flags);
  C3DContainer* ListContainer(C3DContainer* container);
  // Removes every child; those that no other parent holds are destroyed with their subtrees.
  void ReleaseChildren(C3DContainer* container);
  void DestroyContainer(C3DContainer* container);
};
