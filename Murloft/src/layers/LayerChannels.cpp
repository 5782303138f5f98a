/*
 * Evaluates one layer's animation channels and applies them to the mesh, with a neutral result for
 * each channel the layer lacks.
 */
#include "LayerChannels.h"

#include <initializer_list>

#include "C3DObject.h"
#include "C3DObjectModifierDirectColor.h"
#include "C3DObjectModifierScalar.h"
#include "C3DObjectModifierVector.h"
#include "C3DObjectModifierVertex.h"
#include "GameColors.h"
#include "ScreenLayeredBase.h"

BYTE PlaceLayerByChannels(const ScreenLayeredBase* screen, C3DObject* mesh, DWORD layer, Vector3 position) {
  for (INT kind : {MODIFIER_VERTEX_POSITION, MODIFIER_VERTEX_TEXTURE}) {
    if (auto* channel = static_cast<C3DObjectModifierVertex*>(screen->GetAnimation(layer, kind)))
      channel->Apply();
  }
  // The offset adds to the position passed in. That is a copy, so the caller's value stays
  // unchanged from frame to frame.
  if (auto* channel =
          static_cast<C3DObjectModifierPosition*>(screen->GetAnimation(layer, MODIFIER_POSITION))) {
    Vector3 offset;
    channel->Apply(&offset);
    position.x += offset.x;
    position.y += offset.y;
    position.z += offset.z;
  }
  mesh->TranslateV(&position);
  if (auto* channel = static_cast<C3DObjectModifierScale*>(screen->GetAnimation(layer, MODIFIER_SCALE)))
    mesh->ScaleUniform(channel->Apply());
  if (auto* channel =
          static_cast<C3DObjectModifierRotation*>(screen->GetAnimation(layer, MODIFIER_ROTATION))) {
    Vector3 rotation;
    channel->Apply(&rotation);
    mesh->RotateZLocal(rotation.z);
  }
  auto* color =
      static_cast<C3DObjectModifierDirectColor*>(screen->GetAnimation(layer, MODIFIER_DIRECT_COLOR));
  // Set even without a colour channel, because the layers share one mesh and the colour of the
  // layer drawn before would otherwise remain.
  mesh->SetColor(color ? color->Apply() : kOpaqueWhite);
  auto* alpha =
      static_cast<C3DObjectModifierDirectAlpha*>(screen->GetAnimation(layer, MODIFIER_DIRECT_ALPHA));
  if (!alpha) return 255;
  const INT value = alpha->Apply();
  // Clamped before the cast, which would wrap: 256 would become 0 and -1 would become 255.
  return BYTE(value < 0 ? 0 : value > 255 ? 255 : value);
}
