/*
 * Keeps the engine's resources in one list per kind and holds the rules for registering, sharing
 * and removing them. A Register function takes over a new resource and either lists it or destroys
 * it. Textures are first looked for among the listed ones, so that equal requests can share one.
 * DeleteVideo and DeleteContainer free what they remove, while the other Delete functions here
 * only give up the list's entry. The walks use the lists' own cursors, so code called inside a
 * walk must not move the cursor of that list.
 */
#include "C3DEngine.h"

#include <cmath>
#include <new>

#include "C3DVideoOgg.h"
#include "OrvaneLog.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "PackHandle.h"
#include "WorldAccess.h"
#include "WorldData.h"

C3DEngine::C3DEngine(WorldData* worldData) : m_pWorldData(worldData) {}

C3DEngine::~C3DEngine() = default;

HRESULT C3DEngine::Load(HWND__*) { return RESULT_OK; }

namespace {

// Logs the list's leak text when it still holds entries, then unlinks each entry whatever its
// reference counts and hands its resource to destroy. The entry goes before its resource is
// released: a release may walk the lists again.
void Sweep(WorldData* worldData, FIFOList* list, const WCHAR* leakText, void (*destroy)(void* resource)) {
  // GetFirst gives null for an empty list, so a clean shutdown logs nothing.
  if (list->GetFirst()) LogMessage(worldData->logPath, 0, leakText);
  while (void* resource = list->GetFirst()) {
    // The qualified name picks FIFOList's own removal even when the list's class has another
    // version. An entry that stayed would be fetched again by the loop for ever.
    list->FIFOList::RemoveCurrent();
    destroy(resource);
  }
}

}  // namespace

HRESULT C3DEngine::Unload() {
  // Objects and indices go before the textures and shaders, so those still exist while an object
  // is released.
  Sweep(m_pWorldData, &m_plistObjects, u"# C3DEngine::m_plistObjects detected memory leaks !\n", [](void* r) {
    static_cast<C3DObject*>(r)->Release();
    delete static_cast<C3DObject*>(r);
  });
  Sweep(m_pWorldData, &m_plistObjectsIndex, u"# C3DEngine::m_plistObjectsIndex detected memory leaks !\n",
        [](void* r) {
          static_cast<C3DObjectIndex*>(r)->Release();
          delete static_cast<C3DObjectIndex*>(r);
        });
  Sweep(m_pWorldData, &m_plistTextures, u"# C3DEngine::m_plistTextures detected memory leaks !\n", [](void* r) {
    static_cast<C3DTexture*>(r)->Release();
    delete static_cast<C3DTexture*>(r);
  });
  Sweep(m_pWorldData, &m_plistShaders, u"# C3DEngine::m_plistShaders detected memory leaks !\n", [](void* r) {
    static_cast<C3DShader*>(r)->Release();
    delete static_cast<C3DShader*>(r);
  });
  Sweep(m_pWorldData, &m_listStencilShadow, u"# C3DEngine::m_listStencilShadow detected memory leaks !\n",
        [](void* r) {
          static_cast<C3DStencilShadow*>(r)->Free();
          delete static_cast<C3DStencilShadow*>(r);
        });
  // Links between containers need no cutting first: a container's destructor frees its children
  // list but not the children.
  Sweep(m_pWorldData, &m_listContainer, u"# C3DEngine::m_listContainer detected memory leaks !\n",
        [](void* r) { delete static_cast<C3DContainer*>(r); });
  return RESULT_OK;
}

HRESULT C3DEngine::SetDisplayMode(HWND__* window, WORD width, WORD height, BYTE fullscreen, BYTE colorDepth,
                                  DWORD flag) {
  WorldData* wd = m_pWorldData;
  // The new mode is stored before any resource is reset, and it stays stored when a reset fails.
  wd->window = window;
  wd->virtualWidth = width;
  wd->virtualHeight = height;
  wd->fullscreen = fullscreen;
  wd->colorDepth = colorDepth;
  // The first failure ends the call: the resources after it are not reset and the viewport keeps
  // its old size.
  for (void* o = m_plistObjects.GetFirst(); o; o = m_plistObjects.GetNext())
    if (static_cast<C3DObject*>(o)->OnResetDevice(flag) < 0) return RESULT_FAIL;
  for (void* i = m_plistObjectsIndex.GetFirst(); i; i = m_plistObjectsIndex.GetNext())
    if (static_cast<C3DObjectIndex*>(i)->OnResetDevice(flag) < 0) return RESULT_FAIL;
  if (m_pView) {
    // The viewport is in scaled units, rounded down: a width of 801 at scale 1.5 is 1201.5 and
    // becomes 1201.
    WORD w = WORD(std::floor(float(width) * wd->scaleX));
    WORD h = WORD(std::floor(float(height) * wd->scaleY));
    m_pView->SetViewport(0, 0, w, h);
  }
  return RESULT_OK;
}

HRESULT C3DEngine::ReleaseDisplayMode(DWORD flag) {
  // The counterpart of the resets in SetDisplayMode, with the same order and the same stop at the
  // first failure.
  for (void* o = m_plistObjects.GetFirst(); o; o = m_plistObjects.GetNext())
    if (static_cast<C3DObject*>(o)->OnLostDevice(flag) < 0) return RESULT_FAIL;
  for (void* i = m_plistObjectsIndex.GetFirst(); i; i = m_plistObjectsIndex.GetNext())
    if (static_cast<C3DObjectIndex*>(i)->OnLostDevice(flag) < 0) return RESULT_FAIL;
  return RESULT_OK;
}

HRESULT C3DEngine::LightingInit(INT count) {
  // -1 stands for the default of two lights, numbers 0 and 1. A count of 0 sets up none.
  if (count == -1) count = 2;
  for (INT i = 0; i < count; ++i) LightInit(i);
  return RESULT_OK;
}

HRESULT C3DEngine::BeginScene() { return RESULT_OK; }
HRESULT C3DEngine::EndScene() { return RESULT_OK; }
HRESULT C3DEngine::ClearAll() { return RESULT_OK; }
HRESULT C3DEngine::Clear(BOOL, BOOL, BOOL) { return RESULT_OK; }

HRESULT C3DEngine::DeleteObject(C3DObject* object) {
  if (!object) return RESULT_FAIL;
  // Only the list entry is dealt with here; the object is neither released nor deleted.
  return m_plistObjects.Remove(object) < 0 ? RESULT_FAIL : RESULT_OK;
}

HRESULT C3DEngine::DeleteObjectIndex(C3DObjectIndex* index) {
  // The type has to be one of the two index widths, so an index whose type was never set is
  // refused.
  if (!index || (index->GetType() != kIndex16 && index->GetType() != kIndex32)) return RESULT_FAIL;
  return m_plistObjectsIndex.Remove(index) < 0 ? RESULT_FAIL : RESULT_OK;
}

C3DTexture* C3DEngine::AddRefTexture(C3DTexture* texture) {
  if (!texture || !(texture->GetFlags() & kTextureShareable)) return nullptr;
  // A texture that is not listed has no entry to count on, so the caller gets null and no new
  // hold.
  if (!m_plistTextures.Find(texture)) return nullptr;
  m_plistTextures.AddRef(texture);
  return texture;
}

// A texture has three counts: its list references (explicit owners), the entry's managed count (set
// once mesh stages take part in owning it) and its own count of the stages that show it.
HRESULT C3DEngine::DeleteTexture(C3DTexture* texture, BYTE force) {
  if (!texture || !m_plistTextures.Find(texture)) return RESULT_FAIL;
  // Without force and with no stage showing it, a managed count of 2 drops to 1 and the call
  // fails; the next call brings it to 0 and goes on. A managed count of 0 fails without force.
  // With force and no stages the managed count is not looked at.
  INT stages = texture->GetRef();
  DWORD managed = m_plistTextures.GetManaged(texture);
  if (stages != 0) {
    // Still shown: only a forced delete of an unmanaged texture goes on.
    if (!force || managed != 0) return RESULT_FAIL;
  } else if (!force) {
    // The stages let go of a managed texture: it goes when its managed count does.
    if (managed < 1) return RESULT_FAIL;
    if (m_plistTextures.ReleaseManaged(texture) != 0) return RESULT_FAIL;
  }
  // A failure here comes before any pointer is cleared, so a texture that stays listed also stays
  // attached to its users.
  if (m_plistTextures.Remove(texture) < 0) return RESULT_FAIL;
  // Once the entry is gone the texture may be deleted, so no object or container may go on
  // pointing to it.
  for (void* o = m_plistObjects.GetFirst(); o; o = m_plistObjects.GetNext())
    static_cast<C3DObject*>(o)->ForgetTexture(texture);
  for (void* c = m_listContainer.GetFirst(); c; c = m_listContainer.GetNext()) {
    auto* container = static_cast<C3DContainer*>(c);
    // The tag makes the cast below valid: CreateContainerObject sets it, and the other create
    // functions overwrite the top byte of the kind they are given.
    if (container->GetKindTag() != kContainerObject) continue;
    auto* holder = static_cast<C3DContainerObject*>(container);
    if (holder->GetTexture() == texture) holder->SetTexture(nullptr);
  }
  return RESULT_OK;
}

C3DVideo* C3DEngine::CreateVideo(DWORD flags, DWORD option) {
  C3DVideo* video = new (std::nothrow) C3DVideoOgg(m_pWorldData);
  if (!video) {
    m_pWorldData->lastResult = RESULT_OUT_OF_MEMORY;
    return nullptr;
  }
  // On failure RegisterVideo has already freed and deleted the video, so the pointer must not be
  // used again.
  if (RegisterVideo(video, flags, option) < 0) return nullptr;
  return video;
}

HRESULT C3DEngine::DeleteVideo(C3DVideo* video) {
  // Find also places the cursor on the video's entry, which RemoveCurrent below depends on.
  if (!video || !m_plistVideos.Find(video)) return RESULT_FAIL;
  // Videos are never shared: the entry goes whatever its count, so that no pointer to a deleted
  // video stays listed.
  m_plistVideos.RemoveCurrent(true);
  video->Free();
  delete video;
  return RESULT_OK;
}

HRESULT C3DEngine::DeleteShader(C3DShader* shader) {
  if (!shader) return RESULT_FAIL;
  return m_plistShaders.Remove(shader) < 0 ? RESULT_FAIL : RESULT_OK;
}

HRESULT C3DEngine::DeleteStencilShadow(C3DStencilShadow* shadow) {
  if (!shadow) return RESULT_FAIL;
  return m_listStencilShadow.Remove(shadow) < 0 ? RESULT_FAIL : RESULT_OK;
}

// Takes over the new container. Null means that its allocation failed, and a container that cannot
// be listed is deleted, so the create functions can return the result as it is.
C3DContainer* C3DEngine::ListContainer(C3DContainer* container) {
  if (!container) {
    m_pWorldData->lastResult = RESULT_OUT_OF_MEMORY;
    return nullptr;
  }
  if (m_listContainer.AddTail(container) < 0) {
    delete container;
    m_pWorldData->lastResult = RESULT_OUT_OF_MEMORY;
    return nullptr;
  }
  return container;
}

C3DContainer* C3DEngine::CreateContainer(DWORD kind, bool ownerFlag) {
  // The mask removes any tag the caller passed: 0x01000005 becomes 5, a plain container.
  return ListContainer(new (std::nothrow) C3DContainer(m_pWorldData, kind & kContainerIdMask, ownerFlag));
}

C3DContainerObject* C3DEngine::CreateContainerObject(DWORD kind, bool ownerFlag) {
  return static_cast<C3DContainerObject*>(ListContainer(
      new (std::nothrow) C3DContainerObject(m_pWorldData, (kind & kContainerIdMask) | kContainerObject, ownerFlag)));
}

C3DContainerText* C3DEngine::CreateContainerText(DWORD kind, bool ownerFlag) {
  return static_cast<C3DContainerText*>(ListContainer(
      new (std::nothrow) C3DContainerText(m_pWorldData, (kind & kContainerIdMask) | kContainerText, ownerFlag)));
}

void C3DEngine::ReleaseChildren(C3DContainer* container) {
  FIFOList* children = container->GetChildren();
  // The first child is fetched anew each time, because destroying a child can change this list
  // too.
  while (auto* child = static_cast<C3DContainer*>(children->GetFirst())) {
    // RemoveChild gives back this parent's hold and makes the child a root of its own.
    container->RemoveChild(child);
    // A child that another parent still holds has a count above 0 and survives.
    if (child->GetParentRefs() <= 0) DestroyContainer(child);
  }
}

void C3DEngine::DestroyContainer(C3DContainer* container) {
  // The children go while this container is still whole, since RemoveChild works with its owner.
  ReleaseChildren(container);
  // No parent may keep a pointer to a deleted node.
  for (void* c = m_listContainer.GetFirst(); c; c = m_listContainer.GetNext()) {
    auto* other = static_cast<C3DContainer*>(c);
    // RemoveChild touches the other node's children list but not m_listContainer, so the outer
    // walk keeps its place.
    if (other != container && other->GetChildren()->Find(container)) other->RemoveChild(container);
  }
  // The delete depends on the list giving up the entry, so a container that is not listed is never
  // deleted here.
  if (m_listContainer.Remove(container) == RESULT_OK) delete container;
}

HRESULT C3DEngine::DeleteContainer(C3DContainer* container) {
  // The list is asked before the container is read, so a pointer that is no longer listed is
  // refused and not followed.
  if (!container || !m_listContainer.Find(container)) return RESULT_FAIL;
  // Another parent still holds it: it stays as it is, with its children.
  if (container->GetParentRefs() > 0 && container->ReleaseParentRef() > 0) return RESULT_FAIL;
  // Reached with a parent count of 0, or when the last hold was just given up: 1 drops to 0 and
  // goes on, while 2 drops to 1 and is refused above.
  DestroyContainer(container);
  return RESULT_OK;
}

HRESULT C3DEngine::ClearContainer(C3DContainer* container) {
  if (!container) return RESULT_FAIL;
  // The owner hears of the change while the children are still attached. The container itself
  // stays listed and can be filled again.
  container->NotifyOwner();
  ReleaseChildren(container);
  return RESULT_OK;
}

C3DTexture* C3DEngine::FindSharedTexture(DWORD flags, DWORD format, const WCHAR* name) {
  if (!(flags & kTextureShareable) || !name) return nullptr;
  // RegisterTexture stores the flags without the managed request bit, so the bit has to go before
  // the comparison or no managed request would ever match.
  DWORD wanted = flags & ~kTextureManagedRequest;
  for (void* v = m_plistTextures.GetFirst(); v; v = m_plistTextures.GetNext()) {
    auto* texture = static_cast<C3DTexture*>(v);
    // GetTag reads the entry under the cursor, where RegisterTexture put the low flag bit. Format
    // and flags must match exactly, so one name can be listed several times with different
    // formats.
    if (!m_plistTextures.GetTag() || texture->GetFormat() != format || texture->GetFlags() != wanted) continue;
    if (!texture->GetName() || StrCompare(texture->GetName(), name) != RESULT_OK) continue;
    if (flags & kTextureManagedRequest) {
      // Mesh stages share one managed hold between them.
      if (m_plistTextures.GetManaged(texture) != 0) return texture;
      // The first managed request for a texture with a managed count of 0 raises that count and
      // adds a list reference below. Later ones return above and add neither.
      m_plistTextures.AddManaged(texture);
    }
    m_plistTextures.AddRef(texture);
    return texture;
  }
  return nullptr;
}

C3DTexture* C3DEngine::FinishTextureLoad(C3DTexture* texture, HRESULT loaded, DWORD flags) {
  if (loaded < 0) {
    // Force is needed: the managed hold is not taken yet, and an unforced delete refuses a texture
    // with a managed count of 0.
    DeleteTexture(texture, 1);
    return nullptr;
  }
  // The load functions strip the request bit before CreateTexture, so the hold is taken here once,
  // and only for a texture that loaded.
  if (flags & kTextureManagedRequest) m_plistTextures.AddManaged(texture);
  return texture;
}

C3DTexture* C3DEngine::MakeTextureFromAddress(DWORD flags, DWORD format, const void* address, DWORD size,
                                              const WCHAR* name) {
  // When a shared texture matches, it is returned as it is and the data at the address is not
  // read.
  if (C3DTexture* shared = FindSharedTexture(flags, format, name)) return shared;
  C3DTexture* texture = CreateTexture(flags & ~kTextureManagedRequest, format);
  if (!texture) return nullptr;
  return FinishTextureLoad(texture, texture->MakeFromAddress(address, size, name), flags);
}

C3DTexture* C3DEngine::LoadTextureFromPacker(DWORD flags, DWORD format, PackHandle* entry) {
  if (!entry) return nullptr;
  if (C3DTexture* shared = FindSharedTexture(flags, format, entry->entryName)) return shared;
  C3DTexture* texture = CreateTexture(flags & ~kTextureManagedRequest, format);
  if (!texture) return nullptr;
  return FinishTextureLoad(texture, texture->LoadFromPacker(entry), flags);
}

C3DTexture* C3DEngine::LoadTextureFromFile(DWORD flags, DWORD format, const WCHAR* path) {
  if (!path) return nullptr;
  // The lookup uses the name WorldResourceName makes from the path, not the path itself.
  if (C3DTexture* shared = FindSharedTexture(flags, format, WorldResourceName(m_pWorldData, path))) return shared;
  C3DTexture* texture = CreateTexture(flags & ~kTextureManagedRequest, format);
  if (!texture) return nullptr;
  return FinishTextureLoad(texture, texture->LoadFromFile(path), flags);
}

// Takes over the object: after a failure it is released and deleted, and the caller must not use
// it. Init runs after SetWords, so the flags are already in place.
HRESULT C3DEngine::RegisterObject(C3DObject* object, DWORD kindFlags, DWORD renderOptions) {
  object->SetWords(kindFlags, renderOptions);
  // Init comes first, so a failed object was never listed and has no entry to remove.
  if (object->Init() < 0 || m_plistObjects.InsertTailTagged(object, BYTE(kindFlags & 1)) < 0) {
    object->Release();
    delete object;
    return RESULT_FAIL;
  }
  return RESULT_OK;
}

HRESULT C3DEngine::RegisterObjectIndex(C3DObjectIndex* index, UINT, INT type) {
  // DeleteObjectIndex checks this type later, so it must be set by the time the index is in use.
  index->SetType(type);
  if (index->Init() < 0 || m_plistObjectsIndex.AddTail(index) < 0) {
    index->Release();
    delete index;
    return RESULT_FAIL;
  }
  return RESULT_OK;
}

HRESULT C3DEngine::RegisterTexture(C3DTexture* texture, DWORD flags, DWORD format) {
  texture->SetWords(flags & ~kTextureManagedRequest, format);
  if (texture->Init() < 0 || m_plistTextures.InsertTailTagged(texture, BYTE(flags & 1)) < 0) {
    texture->Release();
    delete texture;
    return RESULT_FAIL;
  }
  // Serves callers that register with the request bit still set. The check for 0 keeps the hold
  // single.
  if ((flags & kTextureManagedRequest) && m_plistTextures.GetManaged(texture) == 0)
    m_plistTextures.AddManaged(texture);
  return RESULT_OK;
}

HRESULT C3DEngine::RegisterVideo(C3DVideo* video, DWORD flags, DWORD option) {
  video->SetWords(flags, option);
  // The tag of a video is the second flag bit, not the lowest as for objects: flags 2 give tag 1,
  // and flags 1 give tag 0.
  if (video->Init() < 0 || m_plistVideos.InsertTailTagged(video, BYTE((flags >> 1) & 1)) < 0) {
    video->Free();
    delete video;
    return RESULT_FAIL;
  }
  return RESULT_OK;
}

HRESULT C3DEngine::RegisterShader(C3DShader* shader, DWORD flags, DWORD) {
  // The flags serve only for the tag and are not passed to the shader.
  if (shader->Init() < 0 || m_plistShaders.InsertTailTagged(shader, BYTE(flags & 1)) < 0) {
    shader->Release();
    delete shader;
    return RESULT_FAIL;
  }
  return RESULT_OK;
}

HRESULT C3DEngine::RegisterStencilShadow(C3DStencilShadow* shadow, UINT casterCount, DWORD shadowColor) {
  // Shadows are listed without a tag, and a failed one is freed and deleted here like the other
  // kinds.
  if (shadow->Init(casterCount, shadowColor) < 0 || m_listStencilShadow.AddTail(shadow) < 0) {
    shadow->Free();
    delete shadow;
    return RESULT_FAIL;
  }
  return RESULT_OK;
}
