// The two texture stages of every group: textures put in directly or found or created by the
// renderer from memory, a pack entry or a file. Each stage that shows a texture holds one of its uses.
#include "C3DEngine.h"
#include "C3DObjectPrivate.h"
#include "C3DTexture.h"
#include "OrvaneLog.h"
#include "OrvaneResult.h"
#include "WorldAccess.h"
#include "WorldData.h"

namespace {

constexpr INT kEveryGroup = -1;

// A request whose texture would land on no stage is not made: the renderer would keep a texture
// that nothing shows and nobody can give back.
bool FillsAStage(const C3DObject* object, INT group, UINT stage) {
  if (stage >= kStagesPerGroup) return false;
  UINT count = object->GetGroupCount();
  return group == kEveryGroup ? count != 0 : UINT(group) < count;
}

void PutTexture(C3DObject* object, C3DTexture* texture, INT group, UINT stage) {
  if (group == kEveryGroup) {
    object->SetTextureAll(texture, stage);
  } else {
    object->SetTexture(texture, UINT(group), stage);
  }
}

// The texture the renderer found or made goes onto the stages; none leaves them as they were.
HRESULT PutRequested(C3DObject* object, C3DTexture* texture, INT group, UINT stage) {
  if (!texture) return RESULT_FAIL;
  PutTexture(object, texture, group, stage);
  return RESULT_OK;
}

}  // namespace

void C3DObjectPrivate::SetTextureAll(C3DTexture* texture, UINT stage) {
  for (UINT g = 0; g < m_groupCount; ++g) SetTexture(texture, g, stage);
}

void C3DObjectPrivate::SetTexture(C3DTexture* texture, UINT group, UINT stage) {
  if (!m_pTextures || group >= m_groupCount || stage >= kStagesPerGroup) return;
  C3DTexture*& slot = m_pTextures[size_t(group) * kStagesPerGroup + stage];
  if (slot == texture) return;
  if (slot) slot->ReleaseRef();
  slot = texture;
  if (texture) texture->AddRef();
}

HRESULT C3DObjectPrivate::MakeTextureFromAddress(DWORD flags, DWORD format, const void* address, DWORD size,
                                                 UINT stage, const WCHAR* name) {
  return C3DObjectPrivate::MakeOneTextureFromAddress(flags, format, address, size, kEveryGroup, stage, name);
}

HRESULT C3DObjectPrivate::MakeOneTextureFromAddress(DWORD flags, DWORD format, const void* address,
                                                    DWORD size, INT group, UINT stage, const WCHAR* name) {
  if (!address || size == 0) {
    PutTexture(this, nullptr, group, stage);
    return RESULT_OK;
  }
  if (!FillsAStage(this, group, stage)) return RESULT_OK;
  C3DEngine* engine = WorldEngine(m_pWorldData);
  if (!engine) return RESULT_FAIL;
  return PutRequested(
      this, engine->MakeTextureFromAddress(flags | kTextureManagedRequest, format, address, size, name),
      group, stage);
}

HRESULT C3DObjectPrivate::LoadTextureFromPacker(DWORD flags, DWORD format, PackHandle* entry, UINT stage) {
  return C3DObjectPrivate::LoadOneTextureFromPacker(flags, format, entry, kEveryGroup, stage);
}

HRESULT C3DObjectPrivate::LoadOneTextureFromPacker(DWORD flags, DWORD format, PackHandle* entry, INT group,
                                                   UINT stage) {
  if (!FillsAStage(this, group, stage)) return RESULT_OK;
  C3DEngine* engine = WorldEngine(m_pWorldData);
  if (!engine) return RESULT_FAIL;
  return PutRequested(this, engine->LoadTextureFromPacker(flags | kTextureManagedRequest, format, entry),
                      group, stage);
}

HRESULT C3DObjectPrivate::LoadTextureFromFile(DWORD flags, DWORD format, const WCHAR* path, UINT stage) {
  return C3DObjectPrivate::LoadOneTextureFromFile(flags, format, path, kEveryGroup, stage);
}

HRESULT C3DObjectPrivate::LoadOneTextureFromFile(DWORD flags, DWORD format, const WCHAR* path, INT group,
                                                 UINT stage) {
  if (!path || !path[0]) {
    PutTexture(this, nullptr, group, stage);
    return RESULT_OK;
  }
  if (!FillsAStage(this, group, stage)) return RESULT_OK;
  C3DEngine* engine = WorldEngine(m_pWorldData);
  if (!engine) return RESULT_FAIL;
  return PutRequested(this, engine->LoadTextureFromFile(flags | kTextureManagedRequest, format, path), group,
                      stage);
}

HRESULT C3DObjectPrivate::SaveTextureToFile(const WCHAR*) {
  LogMessage(m_pWorldData ? m_pWorldData->logPath : nullptr, 0,
             u"# C3DObjectPrivate::SaveTextureToFile not implemented !\n");
  return RESULT_FAIL;
}

C3DTexture* C3DObjectPrivate::GetTexture(UINT group, UINT stage) { return GetStageTexture(group, stage); }

HRESULT C3DObjectPrivate::ReleaseTextures(UINT stage) {
  for (UINT g = 0; g < m_groupCount; ++g) ReleaseTexture(g, stage);
  return RESULT_OK;
}

HRESULT C3DObjectPrivate::ReleaseTexture(UINT group, UINT stage) {
  C3DTexture* texture = GetStageTexture(group, stage);
  if (!texture) return RESULT_OK;
  SetTexture(nullptr, group, stage);
  // The renderer deletes it only once no stage and no owner holds it any more.
  if (C3DEngine* engine = WorldEngine(m_pWorldData)) engine->DeleteTexture(texture, 0);
  return RESULT_OK;
}
