// The ten kinds of scripted action lists. Screen indices are those of the world's level or tooltip
// lists, layer indices those of the screen's layers.
//
//   kind              width  element                                 action
//   UnlockObjects     2      low byte layer, bits 8-14 screen,       tooltip: armed (unlocked);
//                            bit 15 tooltip (else level)             find-the-objects level: active,
//                                                                    no longer armed
//   LockObjects       2      as above                                tooltip: not armed; find-the-
//                                                                    objects level: neither active
//                                                                    nor armed
//   HideObjects       2      as above                                tooltip or find-the-objects
//                                                                    level: hidden, no fade
//   ShowObjects       2      as above                                tooltip or find-the-objects
//                                                                    level: visible, no fade
//   UnlockParams      2      low byte parameter, high byte level     the level's current parameter
//   InterfaceObjects  2      low byte layer, high byte level         the layer gets LAYER_INTERFACE
//   NegativeObjects   2      low byte layer, high byte level         the layer gets LAYER_NEGATIVE
//   AddinTooltips     4      low 16 bits part of the target level,   the tooltip's TogglePart
//                            high 16 bits tooltip                    (target, part, fade); with
//                                                                    target -1 nothing, 0x80000001
//   UnlockTooltips    1      tooltip                                 the world's UnlockTooltip
//   LockTooltips      1      tooltip                                 the world's LockTooltip
//
// Level kinds other than the find-the-objects scene keep their layers under the four object
// actions; every action leaves a screen without layers unchanged.
#pragma once

#include "CParamActionListBase.h"

// The element fields of the 2-byte object lists.
constexpr DWORD kActionTooltipBit = 0x8000;
inline DWORD ActionLayer(DWORD element) { return element & 0xFF; }
inline DWORD ActionScreen(DWORD element) { return (element >> 8) & 0x7F; }
inline DWORD ActionLevel(DWORD element) { return (element >> 8) & 0xFF; }

// The four object actions share their addressing: a tooltip layer or a level layer. Each is the
// bits it sets and clears on either kind of layer.
struct LayerFlagChange {
  DWORD set;
  DWORD clear;
};

class ParamActionListObjects : public CParamActionListBase {
 public:
  ParamActionListObjects(WorldData* worldData, LayerFlagChange tooltipLayer, LayerFlagChange levelLayer)
      : CParamActionListBase(worldData), m_tooltipLayer(tooltipLayer), m_levelLayer(levelLayer) {}
  HRESULT Apply(INT target) override;
  UINT GetElementWidth() const override { return 2; }

 private:
  LayerFlagChange m_tooltipLayer;
  LayerFlagChange m_levelLayer;
};

class ParamActionList_UnlockObjects : public ParamActionListObjects {
 public:
  explicit ParamActionList_UnlockObjects(WorldData* worldData);
};

class ParamActionList_LockObjects : public ParamActionListObjects {
 public:
  explicit ParamActionList_LockObjects(WorldData* worldData);
};

class ParamActionList_HideObjects : public ParamActionListObjects {
 public:
  explicit ParamActionList_HideObjects(WorldData* worldData);
};

class ParamActionList_ShowObjects : public ParamActionListObjects {
 public:
  explicit ParamActionList_ShowObjects(WorldData* worldData);
};

class ParamActionList_UnlockParams : public CParamActionListBase {
 public:
  using CParamActionListBase::CParamActionListBase;
  // A parameter not below that level's parameter count names nothing.
  HRESULT Apply(INT target) override;
  UINT GetElementWidth() const override { return 2; }
};

// A flag given to a layer of any level kind.
class ParamActionListLevelFlag : public CParamActionListBase {
 public:
  ParamActionListLevelFlag(WorldData* worldData, DWORD flag)
      : CParamActionListBase(worldData), m_flag(flag) {}
  HRESULT Apply(INT target) override;
  UINT GetElementWidth() const override { return 2; }

 private:
  DWORD m_flag;
};

class ParamActionList_InterfaceObjects : public ParamActionListLevelFlag {
 public:
  explicit ParamActionList_InterfaceObjects(WorldData* worldData);
};

class ParamActionList_NegativeObjects : public ParamActionListLevelFlag {
 public:
  explicit ParamActionList_NegativeObjects(WorldData* worldData);
};

class ParamActionList_AddinTooltips : public CParamActionListBase {
 public:
  using CParamActionListBase::CParamActionListBase;
  HRESULT Apply(INT target) override;
  UINT GetElementWidth() const override { return 4; }
};

// The two tooltip actions share their element: a tooltip of the world's list, given to one of the
// world's tooltip operations.
class ParamActionListTooltips : public CParamActionListBase {
 public:
  using TooltipOperation = void (CGameWorld::*)(BYTE tooltip);
  ParamActionListTooltips(WorldData* worldData, TooltipOperation operation)
      : CParamActionListBase(worldData), m_operation(operation) {}
  HRESULT Apply(INT target) override;
  UINT GetElementWidth() const override { return 1; }

 private:
  TooltipOperation m_operation;
};

class ParamActionList_UnlockTooltips : public ParamActionListTooltips {
 public:
  explicit ParamActionList_UnlockTooltips(WorldData* worldData);
};

class ParamActionList_LockTooltips : public ParamActionListTooltips {
 public:
  explicit ParamActionList_LockTooltips(WorldData* worldData);
};

// The five lists of a tooltip item, made by kind.
enum class ItemListKind { kUnlockParams, kShowObjects, kHideObjects, kLockObjects, kUnlockObjects };
// A new list of the kind (null when out of memory), owned by the caller.
CParamActionListBase* NewItemList(ItemListKind kind, WorldData* worldData);
