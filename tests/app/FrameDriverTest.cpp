// One frame without a window: the timer, the world's Update, the scene between BeginScene and
// EndScene, and the end of the frame's input edges; the minimised frame and the failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CWorld.h"
#include "FrameDriver.h"
#include "ModuleRegistry.h"
#include "OrvaneResult.h"
#include "TestRenderer.h"
#include "Win32TestDoubles.h"
#include "WorldData.h"
#include "win32/Win32.h"

namespace {

// Stands in for the game's own update and drawing. It notes the frame factor and the in-frame flag
// during Update, because the flag is back at 0 by the time RunFrame returns.
class CountingWorld : public CWorld {
 public:
  HRESULT Update() override {
    ++updates;
    seenFrameFactor = GetWorldData()->frameFactor;
    inFrameDuringUpdate = GetWorldData()->inFrame;
    return updateResult;
  }
  void Render() override { ++renders; }

  int updates = 0;
  int renders = 0;
  // Starts at a value no frame gives, so an Update that did not run cannot pass for one that saw
  // the right factor.
  double seenFrameFactor = -1.0;
  BYTE inFrameDuringUpdate = 0;
  HRESULT updateResult = RESULT_OK;
};

class Frame : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order matters: the clock is faked before the world starts its timer, and the test
    // renderer is registered before Load picks one, which the cast below relies on. The calls
    // recorded during Load are then dropped, so each test sees just those of its own frame.
    Win32TestClock().active = true;
    Win32TestClock().counter = 5000000000LL;
    wd = world.GetWorldData();
    TestRenderer::Register(wd);
    ASSERT_EQ(ValidPlatform(2, 0, 0, 0, wd), RESULT_OK);
    ASSERT_EQ(world.Load(nullptr, 1024, 768, 32, 0, 0, 0, 1, u"", 0xFFFF, 0xFFFF), RESULT_OK);
    renderer = static_cast<TestRenderer*>(world.Get3DEngine());
    renderer->ClearCalls();
  }
  void TearDown() override {
    world.Unload();
    // The fake clock is shared by the whole test program, so it goes back to its initial state
    // once the world is unloaded.
    Win32TestClock() = Win32FakeClock();
  }

  // One thirtieth of a second on the fake clock.
  void AdvanceOneTick() { Win32TestClock().counter += 1000000000LL / 30; }

  // Sets both kinds of input: edges, which last one frame, and the held state of a key and a
  // button, which has to outlast it. EdgesCleared looks at the same edge fields, so the two must
  // change together.
  void PressEdges() {
    wd->keysPressed[5] = wd->keysReleased[6] = 1;
    wd->pressedCount = wd->releasedCount = 1;
    wd->keysDown[5] = 1;
    wd->lastCharacter = u'x';
    wd->buttonsPressed[0] = wd->buttonsReleased[2] = 1;
    wd->buttonsDown[0] = 1;
  }
  bool EdgesCleared() const {
    return !wd->keysPressed[5] && !wd->keysReleased[6] && !wd->pressedCount && !wd->releasedCount &&
           !wd->lastCharacter && !wd->buttonsPressed[0] && !wd->buttonsReleased[2];
  }

  CountingWorld world;
  WorldData* wd = nullptr;
  TestRenderer* renderer = nullptr;
};

}  // namespace

TEST_F(Frame, RunsTheTimerTheUpdateTheSceneAndEndsTheEdges) {
  PressEdges();
  AdvanceOneTick();
  EXPECT_EQ(RunFrame(&world), RESULT_OK);
  EXPECT_EQ(world.updates, 1);
  // A factor of 1.0 stands for a thirtieth of a second. The clock moves by 33333333 counts, a
  // third of a count short, which is an error of about 1e-8 and well inside the tolerance.
  EXPECT_NEAR(world.seenFrameFactor, 1.0, 1e-6) << "the timer advanced before the update";
  EXPECT_EQ(world.inFrameDuringUpdate, 1);
  EXPECT_EQ(wd->inFrame, 0);
  EXPECT_EQ(world.renders, 1);
  // Stops the test here if nothing was recorded, since front and back need a non-empty list.
  ASSERT_FALSE(renderer->Calls().empty());
  EXPECT_EQ(renderer->Calls().front(), "BeginScene");
  EXPECT_EQ(renderer->Calls().back(), "EndScene");
  EXPECT_EQ(renderer->CountCalls("BeginScene"), 1);
  EXPECT_EQ(renderer->CountCalls("EndScene"), 1);
  EXPECT_TRUE(EdgesCleared());
  EXPECT_EQ(wd->keysDown[5], 1) << "keys and buttons held stay held";
  EXPECT_EQ(wd->buttonsDown[0], 1);
}

TEST_F(Frame, AMinimisedFrameOnlyAdvancesTheTimer) {
  PressEdges();
  wd->minimised = 1;
  AdvanceOneTick();
  AdvanceOneTick();
  EXPECT_EQ(RunFrame(&world), RESULT_OK);
  // Two ticks passed before this one frame, so the factor is 2.0: the timer runs although update
  // and scene are skipped.
  EXPECT_NEAR(wd->frameFactor, 2.0, 1e-6);
  EXPECT_EQ(world.updates, 0);
  EXPECT_EQ(world.renders, 0);
  EXPECT_TRUE(renderer->Calls().empty());
  EXPECT_FALSE(EdgesCleared()) << "keys pressed while minimised reach the first frame after it";
  EXPECT_EQ(wd->inFrame, 0);

  wd->minimised = 0;
  AdvanceOneTick();
  EXPECT_EQ(RunFrame(&world), RESULT_OK);
  EXPECT_EQ(world.updates, 1);
  EXPECT_TRUE(EdgesCleared());
}

TEST_F(Frame, AFailedUpdateEndsTheFrameAtOnce) {
  PressEdges();
  world.updateResult = RESULT_OUT_OF_MEMORY;
  // The update's own code is not passed on: running out of memory comes back as RESULT_FAIL. The
  // in-frame flag is reset on this early way out too, while the input edges stay.
  EXPECT_EQ(RunFrame(&world), RESULT_FAIL);
  EXPECT_EQ(world.renders, 0);
  EXPECT_TRUE(renderer->Calls().empty());
  EXPECT_FALSE(EdgesCleared());
  EXPECT_EQ(wd->inFrame, 0);
}

TEST_F(Frame, NoSceneBeforeTheWindowIsReady) {
  PressEdges();
  // Without a ready window the frame still updates, ends the edges and succeeds; just the scene is
  // left out.
  wd->renderState = 0;
  EXPECT_EQ(RunFrame(&world), RESULT_OK);
  EXPECT_EQ(world.updates, 1);
  EXPECT_EQ(world.renders, 0);
  EXPECT_TRUE(renderer->Calls().empty());
  EXPECT_TRUE(EdgesCleared());
}

TEST_F(Frame, AFailedBeginSceneSkipsRenderAndEndScene) {
  PressEdges();
  // A scene that did not begin must not be ended, so BeginScene stays the single call. The frame
  // itself still counts as a success.
  renderer->beginSceneResult = RESULT_FAIL;
  EXPECT_EQ(RunFrame(&world), RESULT_OK);
  EXPECT_EQ(world.renders, 0);
  EXPECT_EQ(renderer->Calls(), std::vector<std::string>{"BeginScene"});
  EXPECT_TRUE(EdgesCleared());
}

TEST_F(Frame, WindowStateIsNotedBeforeTheFrame) {
  // Both flags start at 1 so that the zeros below prove they were written, for a window handle the
  // test made up.
  wd->minimised = 1;
  wd->focused = 1;
  HWND unknown = reinterpret_cast<HWND>(uintptr_t(0x7777));
  NoteWindowState(&world, unknown);
  EXPECT_EQ(wd->minimised, 0);
  EXPECT_EQ(wd->focused, 0);
  NoteWindowState(nullptr, unknown);
  EXPECT_EQ(RunFrame(nullptr), RESULT_FAIL);
}
