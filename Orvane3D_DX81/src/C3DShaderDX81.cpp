/*
 * Turns shader text into a Direct3D 8 pixel shader and installs or removes it on the renderer's
 * device. The three create methods first drop the old shader, let the base class take the source,
 * then assemble it and end in BuildFrom, which owns the assembled buffer. They share m_handle: 0
 * means no shader, and Prepare and Enable then do nothing.
 */
#include "C3DShaderDX81.h"

#include "C3DTexture.h"
#include "DX81RendererState.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "d3d8/D3DX8.h"

C3DShaderDX81::C3DShaderDX81(WorldData* worldData) : C3DShader(worldData) {}

C3DShaderDX81::~C3DShaderDX81() { DeleteHandle(); }

void C3DShaderDX81::DeleteHandle() {
  if (!m_handle) return;
  // Without a device, as after the renderer's Unload, there is nothing to delete from and the
  // handle is just forgotten.
  if (IDirect3DDevice8* device = DX81Device(m_pWorldData)) device->DeletePixelShader(m_handle);
  m_handle = 0;
}

HRESULT C3DShaderDX81::Release() {
  HRESULT r = C3DShader::Release();
  DeleteHandle();
  return r;
}

void C3DShaderDX81::Prepare(C3DTexture* texture, DWORD level) {
  if (m_handle && texture) texture->CopyFromScreen(0, 1, 0, level);
}

void C3DShaderDX81::Enable(C3DTexture*, C3DTexture*, C3DTexture*) {
  IDirect3DDevice8* device = DX81Device(m_pWorldData);
  if (device && m_handle) device->SetPixelShader(m_handle);
}

void C3DShaderDX81::Disable() {
  if (IDirect3DDevice8* device = DX81Device(m_pWorldData)) device->SetPixelShader(0);
}

HRESULT C3DShaderDX81::BuildFrom(ID3DXBuffer* compiled, HRESULT assembled) {
  IDirect3DDevice8* device = DX81Device(m_pWorldData);
  HRESULT r = assembled;
  // CreatePixelShader takes no length, so a buffer too short for one DWORD is refused here.
  if (r >= 0 && (!device || !compiled || compiled->GetBufferSize() < sizeof(DWORD))) r = RESULT_FAIL;
  if (r >= 0) {
    DWORD handle = 0;
    r = device->CreatePixelShader(static_cast<const DWORD*>(compiled->GetBufferPointer()), &handle);
    if (r >= 0) m_handle = handle;
  }
  // Released on success and failure alike; the device has made its own shader by now.
  if (compiled) compiled->Release();
  return r < 0 ? RESULT_FAIL : RESULT_OK;
}

HRESULT C3DShaderDX81::Build(const void* text, DWORD size) {
  if (!text) return RESULT_FAIL;
  ID3DXBuffer* compiled = nullptr;
  HRESULT r = D3DXAssembleShader(text, size, 0, nullptr, &compiled, nullptr);
  return BuildFrom(compiled, r);
}

HRESULT C3DShaderDX81::CreateFromAddress(const void* data, DWORD size, const WCHAR* name) {
  Release();
  if (C3DShader::CreateFromAddress(data, size, name) < 0) return RESULT_FAIL;
  return Build(data, size);
}

HRESULT C3DShaderDX81::CreateFromPacker(PackHandle* entry) {
  Release();
  if (C3DShader::CreateFromPacker(entry) < 0) return RESULT_FAIL;
  char* text = nullptr;
  DWORD size = 0;
  HRESULT r = entry ? ReadPackerText(entry, &text, &size) : RESULT_FAIL;
  if (r >= 0) r = Build(text, size);
  // The text is needed only until Build has assembled it, so it is freed on both outcomes.
  ENGINE_FREE(text);
  return r < 0 ? RESULT_FAIL : RESULT_OK;
}

HRESULT C3DShaderDX81::CreateFromFile(const WCHAR* path) {
  Release();
  if (!path || C3DShader::CreateFromFile(path) < 0) return RESULT_FAIL;
  ID3DXBuffer* compiled = nullptr;
  HRESULT r = D3DXAssembleShaderFromFileW(path, 0, nullptr, &compiled, nullptr);
  return BuildFrom(compiled, r);
}
