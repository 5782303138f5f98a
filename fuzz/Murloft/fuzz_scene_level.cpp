// Reads arbitrary bytes as a find-the-objects level file (layer block, level-base block, the
// scene's parameters and tail) into a scene. A taken file leaves every record's per-layer arrays
// made, every mask's word count equal to its words, and layer depths and picture sizes within 1e6
// of 0; then the scene enters its parameter, takes every part and runs its triggers and frames,
// which must keep to the layers whatever indices the file holds; whatever was read, the scene
// unloads without a leak.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "CRandom.h"
#include "CStreamMemory.h"
#include "GameState.h"
#include "LevelFieldLimits.h"
#include "ScreenLayeredLevelKvo.h"
#include "WorldData.h"

namespace {

struct FuzzWorld {
  FuzzWorld() : data(new WorldData()), state(CreateGameState()) {
    data->gameState = state;
    data->frameFactor = 1.0;
    state->partFadeOutSpeed = 0.05f;
  }
  ~FuzzWorld() { DeleteGameState(state); }
  std::unique_ptr<WorldData> data;
  GameState* state;
};

bool RecordComplete(const KvoParam* p, DWORD layers) {
  if (layers == 0) return true;
  return p->noBurst && p->sparkleDone && p->sparkles && p->sparkleHandles && p->dependencies &&
         p->dependencyCounts && p->negativeObjects && p->interfaceObjects;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  static FuzzWorld world;
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(bytes.get(), data, size);
  CStreamMemory stream(STREAM_READ, static_cast<const void*>(bytes.get()), size);
  if (stream.Open() < 0) return 0;

  CRandom::Seed(world.data.get(), 7);
  ScreenLayeredLevelKvo scene(world.data.get(), 0);
  if (scene.ReadReleaseData(&stream) == 0) {
    for (DWORD i = 0; i < scene.GetParamCount(); ++i) {
      const KvoParam* p = scene.GetKvoParam(i);
      if (!p || !RecordComplete(p, scene.GetLayerCount())) abort();
    }
    for (DWORD l = 0; l < scene.GetLayerCount(); ++l) {
      const float* picture = scene.GetPictureSize(l);
      if (!IsModelCoordinate(scene.GetLayer(l)->depthOrRadius) || !picture || !AreModelCoordinates(picture, 2))
        abort();
    }
    for (DWORD m = 0; m < scene.GetPickMaskCount(); ++m) {
      if (scene.GetPickMask(m)->words.size() != scene.GetPickMask(m)->wordCount) abort();
    }
    if (scene.GetParamCount() > 0) {
      scene.SnapshotLayerFlags();
      const ModeFollowUp followUp = scene.GetModeFollowUp();
      scene.EndMode(1, &followUp);
      for (DWORD l = 0; l < scene.GetLayerCount() && l < 64; ++l) scene.TakePart(WORD(l), 0, kSelfSource);
      scene.UpdateTriggers(INT(scene.GetMode()), -1);
      for (int frame = 0; frame < 3; ++frame) scene.UpdateGame();
      scene.ResetParam();
      scene.OnLeaveParam();
    }
  }
  scene.Unload();
  return 0;
}
