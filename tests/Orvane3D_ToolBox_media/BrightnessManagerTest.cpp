/*
 * Checks how a brightness becomes a gamma ramp and how ramps travel to and from the display. The
 * ramp values are tested directly, while the paths through Load, SetBrightness, focus messages and
 * Unload run either on the plain manager, whose ramps end in the wgl layer, or on a subclass that
 * puts a vector in the display's place. Those paths depend on the world's platform index: at 0 a
 * ramp is handed on, at another row the brightness is only stored.
 */
#include <gtest/gtest.h>

#include <vector>

#include "CBrightnessManager.h"
#include "MediaFixture.h"
#include "wgl/Wgl.h"

namespace {

const HRESULT kFail = HRESULT(0x80000001);
// The three channels lie one after another, so entry i of channel c is at c * kGammaRampEntries +
// i.
constexpr int kRampSize = 3 * kGammaRampEntries;

std::vector<WORD> Ramp(WORD brightness) {
  std::vector<WORD> r(kRampSize);
  CBrightnessManager::BuildRamp(brightness, r.data());
  return r;
}

// What the wgl layer kept of the last ramp it was given; empty before any.
std::vector<WORD> LastGivenRamp() {
  const WORD* r = WglTestGammaRamp();
  return r ? std::vector<WORD>(r, r + kRampSize) : std::vector<WORD>();
}

// A display whose ramp can be read and loaded, as on a desktop that supports gamma.
class FakeDisplayBrightness : public CBrightnessManager {
 public:
  explicit FakeDisplayBrightness(WorldData* wd) : CBrightnessManager(wd), display(kRampSize) {
    // A step of 200 an entry tells this desktop ramp from the ones the tests set: brightness 180
    // gives a step of 308 and brightness 40 a step of 168.
    for (int i = 0; i < kRampSize; ++i) display[i] = WORD((i % kGammaRampEntries) * 200);
  }
  std::vector<WORD> display;
  int writes = 0;
  bool refuse = false;

 protected:
  BOOL ReadDisplayRamp(WORD* ramp) override {
    if (refuse) return FALSE;
    std::copy(display.begin(), display.end(), ramp);
    return TRUE;
  }
  BOOL WriteDisplayRamp(const WORD* ramp) override {
    if (refuse) return FALSE;
    display.assign(ramp, ramp + kRampSize);
    ++writes;
    return TRUE;
  }
};

TEST(BrightnessRampTest, EveryChannelIsTheBrightnessLine) {
  struct Case {
    WORD brightness;
    int index;
    WORD value;
  };
  // Each value is index * (brightness + 128), capped at 0xFFFF. For 255 the step is 383: 171 * 383
  // = 65493 still fits, 172 * 383 = 65876 is cut.
  const Case cases[] = {
      {127, 0, 0},        {127, 1, 255},      {127, 128, 32640}, {127, 255, 65025},  // the identity ramp
      {255, 171, 65493},  {255, 172, 0xFFFF}, {255, 255, 0xFFFF},                      // saturates from 172
      {0, 255, 32640},    {0, 100, 12800},                                              // about half at the top
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.brightness << " at " << c.index);
    const std::vector<WORD> r = Ramp(c.brightness);
    EXPECT_EQ(r[c.index], c.value);
    EXPECT_EQ(r[kGammaRampEntries + c.index], c.value);
    EXPECT_EQ(r[2 * kGammaRampEntries + c.index], c.value);
  }
}

TEST_F(MediaTest, TheRampReachesTheDisplayLayerAndARefusalIsAFailure) {
  LoadWorld();
  world->SetPlatformIndex(0);
  CBrightnessManager brightness(wd);
  EXPECT_EQ(brightness.GetBrightness(), 127);
  // Without a window no display loads a ramp: the layer keeps it and answers FALSE.
  EXPECT_EQ(brightness.SetBrightness(200), kFail);
  EXPECT_EQ(brightness.GetBrightness(), 200);
  EXPECT_EQ(LastGivenRamp(), Ramp(200));
  EXPECT_EQ(brightness.SetBrightness(300), kFail);
  // 300 is cut to 255 before it is stored, and the ramp is built from the cut value.
  EXPECT_EQ(brightness.GetBrightness(), 255);
  EXPECT_EQ(LastGivenRamp(), Ramp(255));
}

TEST_F(MediaTest, BeforeAnySavedRampThereIsNothingToRestore) {
  LoadWorld();
  world->SetPlatformIndex(0);
  CBrightnessManager brightness(wd);
  EXPECT_EQ(brightness.Load(), 0);
  EXPECT_FALSE(brightness.IsDesktopRampSaved());
  EXPECT_EQ(brightness.SaveDesktopRamp(), kFail);
  EXPECT_EQ(brightness.RestoreDesktopRamp(), kFail);
  EXPECT_EQ(brightness.Unload(), 0);
}

TEST_F(MediaTest, OffTheWindowsRowTheDisplayIsLeftAlone) {
  LoadWorld();
  ASSERT_NE(world->GetPlatformIndex(), 0);
  FakeDisplayBrightness brightness(wd);
  const std::vector<WORD> desktop = brightness.display;
  // The layer's ramp outlives a single manager, so the test compares it with its state before
  // instead of expecting it to be empty.
  const std::vector<WORD> before = LastGivenRamp();
  EXPECT_EQ(brightness.Load(), 0);
  EXPECT_FALSE(brightness.IsDesktopRampSaved());
  EXPECT_EQ(brightness.SetBrightness(40), kFail);
  EXPECT_EQ(brightness.GetBrightness(), 40);
  EXPECT_EQ(brightness.RestoreDesktopRamp(), kFail);
  EXPECT_EQ(brightness.writes, 0);
  EXPECT_EQ(brightness.display, desktop);
  EXPECT_EQ(LastGivenRamp(), before);
}

TEST_F(MediaTest, TheDesktopRampComesBackOnFocusLossAndAtExit) {
  LoadWorld();
  world->SetPlatformIndex(0);
  // On the heap because the world takes it over and deletes it; the world must also hold it for
  // the focus messages to reach it.
  FakeDisplayBrightness* brightness = new FakeDisplayBrightness(wd);
  const std::vector<WORD> desktop = brightness->display;
  world->GiveBrightnessManager(brightness);
  ASSERT_EQ(brightness->Load(), 0);
  EXPECT_TRUE(brightness->IsDesktopRampSaved());

  EXPECT_GT(brightness->SetBrightness(180), 0);
  EXPECT_EQ(brightness->display, Ramp(180));

  WorldMessage lose{nullptr, WM_KILLFOCUS, 0, 0, {0, 0, 0}};
  EXPECT_EQ(world->OnMessage(&lose), 0);
  EXPECT_EQ(brightness->display, desktop);

  // Gaining the focus applies the kept brightness again.
  WorldMessage gain{nullptr, WM_SETFOCUS, 0, 0, {0, 0, 0}};
  EXPECT_EQ(world->OnMessage(&gain), 0);
  EXPECT_EQ(brightness->display, Ramp(180));
  const int writes = brightness->writes;
  // 0xFFFF is not cut to 255 as 300 is: it keeps the stored brightness and writes its ramp once
  // more.
  EXPECT_GT(brightness->SetBrightness(0xFFFF), 0);
  EXPECT_EQ(brightness->writes, writes + 1);
  EXPECT_EQ(brightness->display, Ramp(180));

  EXPECT_EQ(brightness->Unload(), 0);
  EXPECT_EQ(brightness->display, desktop);
}

TEST_F(MediaTest, ADisplayThatRefusesTheRampFailsSetBrightness) {
  LoadWorld();
  world->SetPlatformIndex(0);
  FakeDisplayBrightness brightness(wd);
  ASSERT_EQ(brightness.Load(), 0);
  // Refusing only after Load lets the desktop ramp be saved, so the failed restore below comes
  // from the write and not from a missing ramp.
  brightness.refuse = true;
  EXPECT_EQ(brightness.SetBrightness(100), kFail);
  EXPECT_EQ(brightness.RestoreDesktopRamp(), kFail);
}

}  // namespace
