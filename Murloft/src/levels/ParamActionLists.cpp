#include "ParamActionLists.h"

#include "CGameWorld.h"
#include "LayerState.h"
#include "OrvaneResult.h"
#include "ScreenLayeredLevelBase.h"
#include "ScreenLayeredTooltipBase.h"

namespace {

constexpr DWORD kFadeBits = LAYER_FADE_IN | LAYER_FADE_OUT;

// The layer of a level of the world, or null when the level or the layer does not exist.
LayerState* LevelLayer(CGameWorld* world, DWORD level, DWORD layer) {
  ScreenLayeredLevelBase* screen = world->GetLevel(INT(level));
  return screen ? screen->GetLayer(layer) : nullptr;
}

}  // namespace

HRESULT ParamActionListObjects::Apply(INT) {
  CGameWorld* world = World();
  if (!world) return RESULT_OK;
  for (DWORD element : m_elements) {
    const DWORD layer = ActionLayer(element);
    const INT screen = INT(ActionScreen(element));
    if (element & kActionTooltipBit) {
      ScreenLayeredTooltipBase* tooltip = world->GetTooltip(screen);
      LayerState* state = tooltip ? tooltip->GetLayer(layer) : nullptr;
      if (state) ApplyToTooltipLayer(&state->flags);
      continue;
    }
    ScreenLayeredLevelBase* level = world->GetLevel(screen);
    if (!level || level->GetTypeCode() != kScreenTypeScene) continue;
    LayerState* state = level->GetLayer(layer);
    if (state) ApplyToLevelLayer(&state->flags);
  }
  return RESULT_OK;
}

void ParamActionList_UnlockObjects::ApplyToTooltipLayer(DWORD* flags) { *flags |= LAYER_ARMED; }
void ParamActionList_UnlockObjects::ApplyToLevelLayer(DWORD* flags) {
  *flags = (*flags | LAYER_ACTIVE) & ~LAYER_ARMED;
}

void ParamActionList_LockObjects::ApplyToTooltipLayer(DWORD* flags) { *flags &= ~LAYER_ARMED; }
void ParamActionList_LockObjects::ApplyToLevelLayer(DWORD* flags) { *flags &= ~(LAYER_ACTIVE | LAYER_ARMED); }

void ParamActionList_HideObjects::ApplyToTooltipLayer(DWORD* flags) {
  *flags &= ~(LAYER_VISIBLE | kFadeBits);
}
void ParamActionList_HideObjects::ApplyToLevelLayer(DWORD* flags) { ApplyToTooltipLayer(flags); }

void ParamActionList_ShowObjects::ApplyToTooltipLayer(DWORD* flags) {
  *flags = (*flags | LAYER_VISIBLE) & ~kFadeBits;
}
void ParamActionList_ShowObjects::ApplyToLevelLayer(DWORD* flags) { ApplyToTooltipLayer(flags); }

HRESULT ParamActionList_UnlockParams::Apply(INT) {
  CGameWorld* world = World();
  if (!world) return RESULT_OK;
  for (DWORD element : m_elements) {
    ScreenLayeredLevelBase* level = world->GetLevel(INT(ActionLevel(element)));
    const DWORD param = ActionLayer(element);
    if (level && param < level->GetParamCount()) level->SetCurrentParam(param);
  }
  return RESULT_OK;
}

HRESULT ParamActionListLevelFlag::Apply(INT) {
  CGameWorld* world = World();
  if (!world) return RESULT_OK;
  for (DWORD element : m_elements) {
    LayerState* state = LevelLayer(world, ActionLevel(element), ActionLayer(element));
    if (state) state->flags |= m_flag;
  }
  return RESULT_OK;
}

ParamActionList_InterfaceObjects::ParamActionList_InterfaceObjects(WorldData* worldData)
    : ParamActionListLevelFlag(worldData, LAYER_INTERFACE) {}

ParamActionList_NegativeObjects::ParamActionList_NegativeObjects(WorldData* worldData)
    : ParamActionListLevelFlag(worldData, LAYER_NEGATIVE) {}

HRESULT ParamActionList_AddinTooltips::Apply(INT target) {
  if (target == -1) return RESULT_FAIL;
  CGameWorld* world = World();
  if (!world) return RESULT_OK;
  for (DWORD element : m_elements) {
    ScreenLayeredTooltipBase* tooltip = world->GetTooltip(INT(element >> 16));
    // A tooltip without layers is left as it is.
    if (tooltip && tooltip->GetLayerCount() > 0) tooltip->TogglePart(WORD(target), WORD(element), true);
  }
  return RESULT_OK;
}

HRESULT ParamActionListTooltips::Apply(INT) {
  CGameWorld* world = World();
  if (!world) return RESULT_OK;
  for (DWORD element : m_elements) {
    if (element < world->GetTooltipCount()) ApplyToTooltip(world, BYTE(element));
  }
  return RESULT_OK;
}

void ParamActionList_UnlockTooltips::ApplyToTooltip(CGameWorld* world, BYTE tooltip) {
  world->UnlockTooltip(tooltip);
}

void ParamActionList_LockTooltips::ApplyToTooltip(CGameWorld* world, BYTE tooltip) {
  world->LockTooltip(tooltip);
}
