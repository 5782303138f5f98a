/*
 * Loads the nine textures of a dialog frame and releases them together with the frame. The table
 * pairs each piece's settings key with a file suffix, and its order decides which array entry a
 * texture lands in. Both functions work on the same caller-owned array.
 */
#include "FramePieceTextures.h"

#include "AutoLoad.h"
#include "OrvaneFormat.h"
#include "OrvaneResult.h"
#include "WorldData.h"
#include "WorldObjects.h"

namespace {

struct FramePieceKey {
  const WCHAR* key;
  const WCHAR* suffix;
};

// In the frame's piece order.
const FramePieceKey kFramePieceKeys[kDialogFramePieces] = {
    {u"DLG_UPPER_LEFT_TEXTURE_FILE_NAME", u"up_left"},
    {u"DLG_UPPER_TEXTURE_FILE_NAME", u"up"},
    {u"DLG_UPPER_RIGHT_TEXTURE_FILE_NAME", u"up_right"},
    {u"DLG_LEFT_TEXTURE_FILE_NAME", u"left"},
    {u"DLG_BODY_TEXTURE_FILE_NAME", u"body"},
    {u"DLG_RIGHT_TEXTURE_FILE_NAME", u"right"},
    {u"DLG_LOWER_LEFT_TEXTURE_FILE_NAME", u"bottom_left"},
    {u"DLG_LOWER_TEXTURE_FILE_NAME", u"bottom"},
    {u"DLG_LOWER_RIGHT_TEXTURE_FILE_NAME", u"bottom_right"},
};

}  // namespace

HRESULT LoadFramePieceTextures(WorldData* worldData, DWORD sourceKind, DWORD flags, DWORD format,
                               const WCHAR* section, const WCHAR* stem,
                               C3DTexture* textures[kDialogFramePieces]) {
  for (UINT i = 0; i < kDialogFramePieces; ++i) {
    WCHAR defaultName[64];
    // With the stem "box", piece 0 defaults to "box_up_left.png".
    FormatString(defaultName, 64, u"%s_%s.png", stem, kFramePieceKeys[i].suffix);
    textures[i] =
        AutoLoadTextureFromParamEx(sourceKind, flags, format, worldData ? worldData->gameSettings : nullptr,
                                   section, kFramePieceKeys[i].key, defaultName, worldData);
    // Entries after the failed one are not written. ReleaseFrameAndTextures walks the whole array,
    // so the caller should set it to null before loading.
    if (!textures[i]) return RESULT_FAIL;
  }
  return RESULT_OK;
}

void ReleaseFrameAndTextures(WorldData* worldData, CDialogFrame** frame,
                             C3DTexture* textures[kDialogFramePieces]) {
  // The frame may be null here, but the pointer to it may not.
  if (*frame) {
    (*frame)->Release();
    delete *frame;
  }
  *frame = nullptr;
  // The frame has let go of its textures: they go last.
  for (UINT i = 0; i < kDialogFramePieces; ++i) DeleteWorldTexture(worldData, textures[i]);
}
