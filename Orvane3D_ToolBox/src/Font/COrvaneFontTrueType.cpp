// The TrueType source of COrvaneFont: the codes 32 to 287 rasterised into one atlas, either made
// the font's glyph texture or written beside the TrueType file as a glyph file and image pair.
#include <string>
#include <vector>

#include "C3DEngine.h"
#include "C3DObject.h"
#include "C3DTextureRaw.h"
#include "COrvaneFont.h"
#include "CStreamFile.h"
#include "CStreamPacker.h"
#include "CTrueTypeAtlas.h"
#include "OrvaneFormat.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "PackHandle.h"
#include "WorldAccess.h"
#include "WorldData.h"
#include "win32/Win32.h"

namespace {

void GlyphFileCodes(DWORD codes[kGlyphFileRecords]) {
  for (DWORD i = 0; i < kGlyphFileRecords; ++i) codes[i] = kGlyphFileFirstCode + i;
}

// "<ttf>.1024x<H>.<size>.<spacing><extension>"; false when it does not fit a path.
bool CacheName(WCHAR* out, const WCHAR* path, DWORD height, DWORD size, INT spacing, const WCHAR* extension) {
  WCHAR name[2 * MAX_PATH];
  int n = FormatString(name, 2 * MAX_PATH, u"%s.%dx%d.%d.%d%s", path, INT(kAtlasWidth), INT(height),
                       INT(size), spacing, extension);
  if (n <= 0 || n >= MAX_PATH) return false;
  StrCopy(out, MAX_PATH, name);
  return true;
}

}  // namespace

DWORD COrvaneFont::FindPixelSize(FT_FaceRec_* face, DWORD size) {
  return CTrueTypeAtlas::FindPixelSize(face, size);
}

HRESULT COrvaneFont::RasteriseTrueType(CTrueTypeAtlas* atlas, DWORD referenceSize, INT spacing) {
  if (!m_pMesh || !m_pGlyphs) return RESULT_FAIL;
  DWORD codes[kGlyphFileRecords];
  GlyphFileCodes(codes);
  HRESULT r = atlas->Rasterise(codes, kGlyphFileRecords, referenceSize, spacing, false);
  if (r < 0) return r;
  for (DWORD i = 0; i < kGlyphFileRecords; ++i) {
    SetGlyphRect(codes[i], &atlas->Rect(i));
    SetGlyphInk(codes[i], &atlas->Ink(i));
  }
  m_pMetrics[0] = atlas->Metrics();

  // An 8-bit image would be luminance without alpha under Direct3D 8, drawing every glyph cell
  // opaque: the coverage goes into the alpha of a luminance and alpha texture instead.
  BYTE* pixels = atlas->MakeLuminanceAlpha();
  if (!pixels) {
    if (m_pWorldData) m_pWorldData->lastResult = RESULT_OUT_OF_MEMORY;
    return RESULT_OUT_OF_MEMORY;
  }
  C3DEngine* engine = WorldEngine(m_pWorldData);
  C3DTexture* texture = engine ? engine->CreateTexture(kFontTextureFlags, kFontTextureFormat) : nullptr;
  if (texture) r = texture->Create(WORD(kAtlasWidth), WORD(atlas->Height()), 16, pixels, nullptr);
  ENGINE_FREE(pixels);
  if (!texture) return RESULT_FAIL;
  if (r < 0) {
    engine->DeleteTexture(texture, 1);
    return r;
  }
  // The atlas belongs to the font's stages: it goes when they let it go.
  m_pMesh->ReleaseTextures(0);
  engine->GetTextureList()->AddManaged(texture);
  m_pMesh->SetTextureAll(texture, 0);
  return r;
}

HRESULT COrvaneFont::MakeFontTTFFromAddress(const WCHAR*, const void* address, DWORD size,
                                            DWORD referenceSize, INT spacing) {
  CTrueTypeAtlas atlas;
  HRESULT r = atlas.OpenMemory(address, size);
  if (r < 0) return r;
  return RasteriseTrueType(&atlas, referenceSize, spacing);
}

HRESULT COrvaneFont::LoadFontTTFFromPacker(PackHandle* entry, DWORD referenceSize, INT spacing) {
  if (!entry || entry->entrySize == 0) return RESULT_FAIL;
  BYTE* data = static_cast<BYTE*>(ENGINE_ALLOC(entry->entrySize));
  if (!data) {
    if (m_pWorldData) m_pWorldData->lastResult = RESULT_OUT_OF_MEMORY;
    return RESULT_OUT_OF_MEMORY;
  }
  CStreamPacker stream(STREAM_READ, entry);
  HRESULT r = RESULT_FAIL;
  if (stream.Open() >= 0 && stream.Read(data, 1, entry->entrySize))
    r = MakeFontTTFFromAddress(entry->entryName, data, entry->entrySize, referenceSize, spacing);
  stream.Close();
  ENGINE_FREE(data);
  return r;
}

HRESULT COrvaneFont::LoadFontTTFFromFile(const WCHAR* path, DWORD referenceSize, INT spacing) {
  if (!path || !path[0]) return RESULT_FAIL;
  CTrueTypeAtlas atlas;
  // FreeType opens host paths: the platform layer turns separators and resolves the case.
  HRESULT r = atlas.OpenFile(ResolveHostPath(path).c_str());
  if (r < 0) return r;
  return RasteriseTrueType(&atlas, referenceSize, spacing);
}

HRESULT COrvaneFont::LoadFontTTFFromFileAndCache(const WCHAR* path, DWORD referenceSize, INT spacing) {
  if (!path || !path[0]) return RESULT_FAIL;
  CTrueTypeAtlas atlas;
  HRESULT r = atlas.OpenFile(ResolveHostPath(path).c_str());
  if (r < 0) return r;
  DWORD codes[kGlyphFileRecords];
  GlyphFileCodes(codes);
  r = atlas.Rasterise(codes, kGlyphFileRecords, referenceSize, spacing, false);
  if (r < 0) return r;

  WCHAR glyphPath[MAX_PATH], imagePath[MAX_PATH];
  if (!CacheName(glyphPath, path, atlas.Height(), referenceSize, spacing, u".glyph") ||
      !CacheName(imagePath, path, atlas.Height(), referenceSize, spacing, u".png")) {
    return RESULT_FAIL;
  }
  std::vector<BYTE> glyphFile;
  glyphFile.reserve(kGlyphFileSize);
  AppendFontWord(&glyphFile, kGlyphFileVersion);
  // The glyph file has no room for a bearing: its cells hold their glyphs' ink.
  for (DWORD i = 0; i < kGlyphFileRecords; ++i) AppendFontRect(&glyphFile, atlas.PaddedRect(i));
  AppendFontMetrics(&glyphFile, atlas.Metrics());

  // The image first, then the glyph file that completes the pair: a pair never lies half written.
  BYTE* rgba = atlas.MakeRgbaTopDown();
  if (!rgba) return RESULT_OUT_OF_MEMORY;
  C3DTextureRaw image(m_pWorldData);
  image.Attach(WORD(kAtlasWidth), WORD(atlas.Height()), 32, rgba);
  HRESULT saved = image.SaveAsPng(imagePath);
  ENGINE_FREE(rgba);
  if (saved < 0) return RESULT_FAIL;

  CStreamFile stream(STREAM_WRITE, glyphPath);
  bool written = stream.Open() >= 0 && stream.Write(glyphFile.data(), 1, glyphFile.size());
  if (stream.Close() < 0 || !written) {
    DeleteFileW(imagePath);
    return RESULT_FAIL;
  }
  return RESULT_OK;
}
