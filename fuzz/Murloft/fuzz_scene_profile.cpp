// Reads arbitrary bytes as a find-the-objects scene's progress block followed by its state block,
// on a scene of two layers and two parameters. A refused block changes nothing the scene would
// save; a taken one saves back to a block that loads to the same saved bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "C3DObjectRawBuffer.h"
#include "CStreamMemory.h"
#include "GameState.h"
#include "ScreenLayeredLevelKvo.h"
#include "WorldData.h"

namespace {

void Put32(std::vector<uint8_t>* b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b->push_back(uint8_t(v >> (8 * i)));
}

// The level file: the layer block (two zeroed layers, two parameters without tables, zero layer
// words), the level-base block without links and two zeroed parameters, then two zeroed scene
// parameters (empty lists, no parts, no dependents, not-right answers) and the tail (no sizes, no
// masks).
std::vector<uint8_t> SceneFile() {
  std::vector<uint8_t> b = {1};
  Put32(&b, 0x44800000);  // 1024.0
  Put32(&b, 0x44400000);  // 768.0
  Put32(&b, 2);
  Put32(&b, 2);
  b.resize(b.size() + 2 * 71 + 2 * 4 + 2 * 2, 0);
  Put32(&b, 0);
  Put32(&b, 0);
  b.resize(b.size() + 2 * kLevelParamBytes, 0);
  b.resize(b.size() + 2 * (404 + 6 * 2) + 8 * 2 + 3, 0);
  return b;
}

bool MakeScene(ScreenLayeredLevelKvo* scene, const std::vector<uint8_t>& file) {
  CStreamMemory s(STREAM_READ, static_cast<const void*>(file.data()), file.size());
  return s.Open() >= 0 && scene->ReadReleaseData(&s) == 0;
}

std::vector<uint8_t> Saved(ScreenLayeredLevelKvo* scene) {
  C3DObjectRawBuffer out;
  if (out.Open() != 0 || scene->SaveProgress(&out) != 0 || scene->SaveState(&out) != 0) abort();
  return std::vector<uint8_t>(out.Bytes(), out.Bytes() + out.Size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  static const std::vector<uint8_t> file = SceneFile();
  static WorldData* world = [] {
    WorldData* wd = new WorldData();
    wd->gameState = CreateGameState();
    return wd;
  }();
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(bytes.get(), data, size);

  ScreenLayeredLevelKvo scene(world, 0);
  if (!MakeScene(&scene, file)) abort();
  const std::vector<uint8_t> before = Saved(&scene);
  CStreamMemory stream(STREAM_READ, static_cast<const void*>(bytes.get()), size);
  if (stream.Open() < 0) return 0;
  const bool progress = scene.LoadProgress(&stream, 0) == 0;
  const std::vector<uint8_t> afterProgress = Saved(&scene);
  if (!progress && afterProgress != before) abort();
  const bool state = progress && scene.LoadState(&stream, 0) == 0;
  if (progress && !state && Saved(&scene) != afterProgress) abort();

  if (state) {
    const std::vector<uint8_t> saved = Saved(&scene);
    ScreenLayeredLevelKvo again(world, 0);
    if (!MakeScene(&again, file)) abort();
    CStreamMemory in(STREAM_READ, static_cast<const void*>(saved.data()), saved.size());
    if (in.Open() < 0 || again.LoadProgress(&in, 0) != 0 || again.LoadState(&in, 0) != 0) abort();
    if (Saved(&again) != saved) abort();
    again.Unload();
  }
  scene.Unload();
  return 0;
}
