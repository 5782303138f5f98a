// A layered screen kind for the fuzz targets: parameter records of its own, one of every three
// parameters without a record, on a game world that is made once and never loaded.
#pragma once

#include "CMurloftWorld.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "ScreenLayeredBase.h"

class FuzzLayeredScreen : public ScreenLayeredBase {
 public:
  explicit FuzzLayeredScreen(WorldData* worldData) : ScreenLayeredBase(worldData, 0) {}
  // A record of the kind: the common part and a word of its own, as a screen kind lays it out.
  struct Record {
    ParamRecord base;
    DWORD own;
  };
  HRESULT AllocateParamRecords() override {
    m_pParams = ENGINE_CALLOC(m_paramCount, sizeof(Record));
    return m_pParams ? RESULT_OK : RESULT_OUT_OF_MEMORY;
  }
  ParamRecord* GetParamRecord(DWORD index) override {
    if (!m_pParams || index >= m_paramCount || index % 3 == 2) return nullptr;
    return &static_cast<Record*>(m_pParams)[index].base;
  }
};

inline WorldData* FuzzWorldData() {
  static CMurloftWorld* world = new CMurloftWorld();
  return world->GetWorldData();
}
