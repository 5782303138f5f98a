// The statement groups of the raw writer. A screen kind's block is added as one more line.
#include "RawWriter.h"

const std::vector<RawGroupMaker>& RawStatementGroupMakers() {
  static const std::vector<RawGroupMaker> makers = {
      MakeRawHeaderGroup,
      MakeRawLayerBlockGroup,
      MakeRawFieldGroup,
      MakeRawLabelsGroup,
      MakeRawTimerGroup,
      MakeRawLevelGroup,
      MakeRawTooltipGroup,
      // The menu scenes.
      MakeRawMenuGroup,
      // ---- The mini-games' blocks ----
      MakeRawMatch3Group,
      MakeRawJigsawGroup,
      MakeRawSlidingGroup,
      MakeRawShootGroup,
      // The find-the-objects scene's block.
      MakeRawSceneGroup,
  };
  return makers;
}
