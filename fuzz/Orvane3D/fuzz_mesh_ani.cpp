// Reads arbitrary bytes as an .ani.3dx animation file from memory, the way the layered screens do,
// then plays every channel on a small mesh-less layer and writes the file again.
#include <cstdint>
#include <memory>
#include <vector>

#include "C3DObjectModifier.h"
#include "C3DObjectModifierDirectColor.h"
#include "C3DObjectModifierScalar.h"
#include "C3DObjectModifierVector.h"
#include "C3DObjectModifierVertex.h"
#include "C3DObjectRawBuffer.h"
#include "CRandom.h"
#include "CStreamMemory.h"
#include "WorldData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<WorldData> world(new WorldData());
  CRandom::Seed(world.get(), 1);
  world->frameFactor = 1.5;
  CStreamMemory stream(STREAM_READ, static_cast<const void*>(data), size);
  if (stream.Open() < 0) return 0;
  DWORD layers;
  if (!stream.Read(&layers, 4, 1)) return 0;
  // A screen's layer count is small; every layer takes at least seven words of the file.
  if (layers > 64 || !BytesFit(layers, 7 * 4, StreamBytesLeft(&stream))) return 0;
  std::vector<C3DObjectModifier*> channels(size_t(layers) * kModifierKindCount, nullptr);
  if (ReadAnimationChannels(&stream, world.get(), layers, channels.data()) >= 0) {
    Vector3 v;
    for (C3DObjectModifier* m : channels) {
      if (!m) continue;
      for (INT mode = 0; mode < 3; ++mode) {
        m->SetLoopMode(mode);
        for (int i = 0; i < 3; ++i) {
          switch (m->GetKind()) {
            case MODIFIER_SCALE: static_cast<C3DObjectModifierScale*>(m)->Apply(); break;
            case MODIFIER_POSITION:
            case MODIFIER_ROTATION: static_cast<C3DObjectModifierVector*>(m)->Apply(&v); break;
            case MODIFIER_DIRECT_ALPHA: static_cast<C3DObjectModifierDirectAlpha*>(m)->Apply(); break;
            case MODIFIER_DIRECT_COLOR: static_cast<C3DObjectModifierDirectColor*>(m)->Apply(); break;
            default: static_cast<C3DObjectModifierVertex*>(m)->Apply(); break;
          }
        }
      }
      if (m->GetKind() == MODIFIER_VERTEX_TEXTURE) {
        Vector2 min, max;
        static_cast<C3DObjectModifierVertexTexture*>(m)->GetTexCoordBounds(&min, &max);
      }
      m->SetRange(2, 7, 0.5f);
      m->Advance();
    }
    C3DObjectRawBuffer out;
    WriteAnimationFile(&out, layers, channels.data());
  }
  FreeAnimationChannels(layers, channels.data());
  return 0;
}
