/*
 * Turns the elements of each list into changes on the world's levels and tooltips. Related kinds
 * share one Apply and differ in what their constructors hand it: flag changes, a single flag or a
 * member function of the world. Each Apply fetches the world anew and looks its targets up by
 * index, so the lists hold no pointers to screens. Without a world there is nothing to change,
 * which counts as success except where a target is demanded first.
 */
#include "ParamActionLists.h"

#include <new>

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

// Clearing comes last, so a bit named in both masks ends up clear; bits in neither mask keep their
// value.
void ChangeFlags(DWORD* flags, LayerFlagChange change) { *flags = (*flags | change.set) & ~change.clear; }

}  // namespace

// Bit 15 picks the screen list: 0x8305 is layer 5 of tooltip 3, 0x0305 is layer 5 of level 3. That
// leaves seven bits for the screen, so indices stop at 127.
HRESULT ParamActionListObjects::Apply(INT) {
  CGameWorld* world = World();
  if (!world) return RESULT_OK;
  for (DWORD element : m_elements) {
    const DWORD layer = ActionLayer(element);
    const INT screen = INT(ActionScreen(element));
    if (element & kActionTooltipBit) {
      ScreenLayeredTooltipBase* tooltip = world->GetTooltip(screen);
      LayerState* state = tooltip ? tooltip->GetLayer(layer) : nullptr;
      if (state) ChangeFlags(&state->flags, m_tooltipLayer);
      continue;
    }
    ScreenLayeredLevelBase* level = world->GetLevel(screen);
    // Only levels are filtered by type; a tooltip's layer is changed whatever the tooltip's kind.
    if (!level || level->GetTypeCode() != kScreenTypeScene) continue;
    LayerState* state = level->GetLayer(layer);
    if (state) ChangeFlags(&state->flags, m_levelLayer);
  }
  return RESULT_OK;
}

// A tooltip's layer is armed for the player; a find-the-objects level's becomes active instead.
ParamActionList_UnlockObjects::ParamActionList_UnlockObjects(WorldData* worldData)
    : ParamActionListObjects(worldData, {LAYER_ARMED, 0}, {LAYER_ACTIVE, LAYER_ARMED}) {}

ParamActionList_LockObjects::ParamActionList_LockObjects(WorldData* worldData)
    : ParamActionListObjects(worldData, {0, LAYER_ARMED}, {0, LAYER_ACTIVE | LAYER_ARMED}) {}

// The fade bits are cleared along with the visible bit, so a fade under way is dropped instead of
// carrying on.
ParamActionList_HideObjects::ParamActionList_HideObjects(WorldData* worldData)
    : ParamActionListObjects(worldData, {0, LAYER_VISIBLE | kFadeBits}, {0, LAYER_VISIBLE | kFadeBits}) {}

ParamActionList_ShowObjects::ParamActionList_ShowObjects(WorldData* worldData)
    : ParamActionListObjects(worldData, {LAYER_VISIBLE, kFadeBits}, {LAYER_VISIBLE, kFadeBits}) {}

HRESULT ParamActionList_UnlockParams::Apply(INT) {
  CGameWorld* world = World();
  if (!world) return RESULT_OK;
  for (DWORD element : m_elements) {
    ScreenLayeredLevelBase* level = world->GetLevel(INT(ActionLevel(element)));
    const DWORD param = ActionLayer(element);
    // The parameter is checked against this level's own count, so the same number can be valid for
    // one level and skipped for another.
    if (level && param < level->GetParamCount()) level->SetCurrentParam(param);
  }
  return RESULT_OK;
}

// The whole high byte is the level here, with no tooltip bit: 0x8305 means layer 5 of level 131.
// The flag is only ever added, so applying the list twice changes nothing more.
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
  // Tested before the world is fetched, so a missing target fails even when there is no world.
  if (target == -1) return RESULT_FAIL;
  CGameWorld* world = World();
  if (!world) return RESULT_OK;
  for (DWORD element : m_elements) {
    // With target 4, the element 0x00020007 becomes TogglePart(4, 7, true) on tooltip 2.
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
    // The range check is made on the full element, before it is narrowed to the byte the operation
    // takes.
    if (element < world->GetTooltipCount()) (world->*m_operation)(BYTE(element));
  }
  return RESULT_OK;
}

// Passing the operation as a member pointer lets both tooltip kinds share the loop and its range
// check.
ParamActionList_UnlockTooltips::ParamActionList_UnlockTooltips(WorldData* worldData)
    : ParamActionListTooltips(worldData, &CGameWorld::UnlockTooltip) {}

ParamActionList_LockTooltips::ParamActionList_LockTooltips(WorldData* worldData)
    : ParamActionListTooltips(worldData, &CGameWorld::LockTooltip) {}

// The nothrow form returns null when memory runs out, so the caller must test the result before
// using it.
CParamActionListBase* NewItemList(ItemListKind kind, WorldData* worldData) {
  switch (kind) {
    case ItemListKind::kShowObjects:
      return new (std::nothrow) ParamActionList_ShowObjects(worldData);
    case ItemListKind::kHideObjects:
      return new (std::nothrow) ParamActionList_HideObjects(worldData);
    case ItemListKind::kLockObjects:
      return new (std::nothrow) ParamActionList_LockObjects(worldData);
    case ItemListKind::kUnlockObjects:
      return new (std::nothrow) ParamActionList_UnlockObjects(worldData);
    // Leaves the switch for the return below, which also serves any value outside the enumerators.
    case ItemListKind::kUnlockParams:
      break;
  }
  return new (std::nothrow) ParamActionList_UnlockParams(worldData);
}
