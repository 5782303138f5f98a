// The glyph-file source of COrvaneFont: 256 ready-made rectangles and the metrics, with the glyph
// image they point into.
#include "C3DObject.h"
#include "COrvaneFont.h"
#include "CStreamFile.h"
#include "CStreamMemory.h"
#include "CStreamPacker.h"
#include "OrvaneFormat.h"
#include "OrvaneResult.h"
#include "PackHandle.h"

// Expects a stream the caller has already opened and will close, whereas ReadGlyphStream does both
// itself. Both read into locals first, so a failed read leaves the glyph table and metrics
// untouched.
HRESULT COrvaneFont::ReadGlyph(CStream* stream) {
  if (!stream || !m_pGlyphs || !m_pMetrics) return RESULT_FAIL;
  FontRect rects[kGlyphFileRecords];
  FontMetrics metrics;
  if (!ReadGlyphRecords(stream, rects, &metrics)) return RESULT_FAIL;
  ApplyGlyphRecords(rects, metrics);
  return RESULT_OK;
}

// The last step of both readers, reached only after a successful read. Record 0 belongs to code
// kGlyphFileFirstCode, and the file's single metrics record goes to entry 0.
void COrvaneFont::ApplyGlyphRecords(const FontRect* rects, const FontMetrics& metrics) {
  // Records of the codes 256 to 287 have no place in the table.
  for (DWORD k = 0; k < kGlyphFileRecords; ++k) SetGlyphRect(kGlyphFileFirstCode + k, &rects[k]);
  m_pMetrics[0] = metrics;
}

HRESULT COrvaneFont::ReadGlyphStream(CStream* stream) {
  HRESULT r = RESULT_FAIL;
  FontRect rects[kGlyphFileRecords];
  FontMetrics metrics;
  // The chain stops at the first failure, so without a glyph table the stream is not even opened;
  // Close below still runs on every path.
  if (m_pGlyphs && stream->Open() >= 0 && ReadGlyphFile(stream, rects, &metrics) >= 0) {
    ApplyGlyphRecords(rects, metrics);
    r = RESULT_OK;
  }
  stream->Close();
  return r;
}

HRESULT COrvaneFont::MakeGlyphDataFromAddress(const void* address, DWORD size) {
  // The block must be exactly one glyph file long; a longer one is refused just like a shorter
  // one.
  if (!address || size != kGlyphFileSize) return RESULT_FAIL;
  CStreamMemory stream(STREAM_READ, address, size);
  return ReadGlyphStream(&stream);
}

HRESULT COrvaneFont::LoadGlyphDataFromPacker(PackHandle* entry) {
  // A null entry counts as success with nothing loaded, which lets LoadFontGlyphFromPacker replace
  // the image alone.
  if (!entry) return RESULT_OK;
  CStreamPacker stream(STREAM_READ, entry);
  return ReadGlyphStream(&stream);
}

HRESULT COrvaneFont::LoadGlyphDataFromFile(const WCHAR* path) {
  CStreamFile stream(STREAM_READ, path);
  return ReadGlyphStream(&stream);
}

HRESULT COrvaneFont::MakeGlyphTextureFromAddress(const void* address, DWORD size, const WCHAR* name) {
  if (!m_pMesh || !address || size == 0) return RESULT_FAIL;
  // Textures are shared by name: an unnamed image is named after its block, so that only the same
  // block shares its texture.
  WCHAR ownName[32];
  if (!name) {
    FormatString(ownName, 32, u"glyph_%p.png", address);
    name = ownName;
  }
  HRESULT r = m_pMesh->MakeTextureFromAddress(kFontTextureFlags, kFontTextureFormat, address, size, 0, name);
  // Every failure becomes RESULT_FAIL, so the caller cannot tell the mesh's error codes apart.
  return r < 0 ? RESULT_FAIL : RESULT_OK;
}

HRESULT COrvaneFont::LoadGlyphTextureFromPacker(PackHandle* entry) {
  // Tested before the mesh, so a null entry succeeds even on a font that has no mesh yet.
  if (!entry) return RESULT_OK;
  if (!m_pMesh) return RESULT_FAIL;
  HRESULT r = m_pMesh->LoadTextureFromPacker(kFontTextureFlags, kFontTextureFormat, entry, 0);
  return r < 0 ? RESULT_FAIL : RESULT_OK;
}

HRESULT COrvaneFont::LoadGlyphTextureFromFile(const WCHAR* path) {
  if (!m_pMesh || !path || !path[0]) return RESULT_FAIL;
  HRESULT r = m_pMesh->LoadTextureFromFile(kFontTextureFlags, kFontTextureFormat, path, 0);
  return r < 0 ? RESULT_FAIL : RESULT_OK;
}

HRESULT COrvaneFont::MakeFontGlyphFromAddress(const void* imageAddress, DWORD imageSize,
                                              const void* glyphAddress, DWORD glyphSize,
                                              const WCHAR* imageName) {
  // The glyph data is read only after the image has succeeded. If the data then fails, the new
  // image stays with the old rectangles, so a failure does not mean that the font is unchanged.
  if (MakeGlyphTextureFromAddress(imageAddress, imageSize, imageName) < 0) return RESULT_FAIL;
  return MakeGlyphDataFromAddress(glyphAddress, glyphSize) < 0 ? RESULT_FAIL : RESULT_OK;
}

// Either entry may be null to leave that half as it is; with both null the call succeeds and
// changes nothing.
HRESULT COrvaneFont::LoadFontGlyphFromPacker(PackHandle* imageEntry, PackHandle* glyphEntry) {
  if (LoadGlyphTextureFromPacker(imageEntry) < 0) return RESULT_FAIL;
  return LoadGlyphDataFromPacker(glyphEntry) < 0 ? RESULT_FAIL : RESULT_OK;
}

HRESULT COrvaneFont::LoadFontGlyphFromFile(const WCHAR* imagePath, const WCHAR* glyphPath) {
  // The image is required here, unlike in the pack version: a null or empty image path fails
  // before the glyph file is opened.
  if (LoadGlyphTextureFromFile(imagePath) < 0) return RESULT_FAIL;
  return LoadGlyphDataFromFile(glyphPath) < 0 ? RESULT_FAIL : RESULT_OK;
}
