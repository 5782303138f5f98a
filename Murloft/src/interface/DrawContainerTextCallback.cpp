/*
 * Forwards one text draw to the world's font; position must supply three floats and scale two.
 */
#include "DrawContainerTextCallback.h"

#include "CManagedWorld.h"
#include "COrvaneFont.h"

void DrawContainerTextCallback(const float* position, DWORD color, const float* scale, WORD drawFlags,
                               const WCHAR* text, void* data) {
  // The cast goes through CWorld first because a void pointer must return to the type it came
  // from.
  auto* world = dynamic_cast<CManagedWorld*>(static_cast<CWorld*>(data));
  COrvaneFont* font = world ? world->GetFont() : nullptr;
  if (!font || !text || !position || !scale) return;
  const Vector3 at = {position[0], position[1], position[2]};
  font->Print(text, &at, drawFlags, color, scale[0], scale[1], nullptr, nullptr, 0);
}
