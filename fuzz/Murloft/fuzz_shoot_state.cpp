// Reads arbitrary bytes as the shooting gallery's state block (the level base's block, then the
// slots and the score) on a level of three targets and one param made by the raw writer. A refused
// block changes nothing that the level saves; a taken one leaves every slot empty or on a target
// with a state of 0 to 3, and saves back to a block that loads to the same saved bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_level_state.h"
#include "ScreenLayeredLevelShoot.h"

namespace {

const char kLevel[] =
    "layers\n"
    "layer kind=BG box=0,0,1024,1024\n"
    "layer kind=IT draw=200,300,0 depth=100\n"
    "layer kind=IT draw=500,300,0 depth=100\n"
    "layer kind=IT draw=800,300,0 depth=100\n"
    "param\n"
    "level\n"
    "levelparam fixed=1 zoommode=1\n"
    "shoot score=512,40\n"
    "shoottarget layer=1\n"
    "shoottarget layer=2\n"
    "shoottarget layer=3\n"
    "shootparam types=0,1,0\n"
    "shoottype hit=10 escape=-5\n"
    "shoottype hit=-20\n";

bool InRange(ScreenLayeredLevelShoot* level) {
  if (level->Slots().size() != 3) return false;
  for (const ShootSlot& slot : level->Slots()) {
    if ((slot.target != kShootEmptySlot && slot.target >= 3) || slot.state < kShootAppearing || slot.state > kShootHit)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<uint8_t> file = RawLevelFile(kLevel);
  return FuzzLevelState<ScreenLayeredLevelShoot>(
      data, size, [](ScreenLayeredLevelShoot* level) { return ReadLevelFile(level, file); },
      [](ScreenLayeredLevelShoot& level) { return InRange(&level); }, [](ScreenLayeredLevelShoot&) {});
}
