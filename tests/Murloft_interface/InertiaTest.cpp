// The drag inertia through the drag cases on the test clock (one count per microsecond), then
// its decay frame by frame.
#include <vector>

#include "CInertiaPosition.h"
#include "InterfaceFixture.h"
#include "InterfaceProbe.h"
#include "Win32TestDoubles.h"
#include "win32/Win32.h"

namespace {

// One pointer move, the given microseconds after the event before it.
struct Move {
  LONGLONG after;
  float x, y;
};

class Inertia : public InterfaceTest {
 protected:
  void SetUp() override {
    Win32TestClock().active = true;
    Win32TestClock().counter = 5000;
    Win32TestClock().frequency = 1000000;
  }
  void TearDown() override {
    if (inertia) inertia->Unload();
    inertia.reset();
    Win32TestClock() = Win32FakeClock();
    InterfaceTest::TearDown();
  }
  void Make(const std::string& settings = "") {
    InterfaceOptions o;
    o.gameSettings = settings;
    LoadWorld(o);
    inertia.reset(new CInertiaPosition(wd));
    ASSERT_EQ(inertia->Load(), RESULT_OK);
  }
  // A drag from (0, 0): the moves, then the release at the point given, 1 ms after the last move.
  void Drag(const std::vector<Move>& moves, float releaseX, float releaseY) {
    inertia->OnPress(0.0f, 0.0f);
    for (const Move& m : moves) {
      Win32TestClock().counter += m.after;
      inertia->OnMove(m.x, m.y);
    }
    Win32TestClock().counter += 1000;
    inertia->OnRelease(releaseX, releaseY);
  }

  std::unique_ptr<CInertiaPosition> inertia;
};

TEST_F(Inertia, LoadReadsItsSettings) {
  Make();
  EXPECT_FLOAT_EQ(Probe(inertia.get()).GetDecayRatio(), 0.95f);
  EXPECT_FLOAT_EQ(Probe(inertia.get()).GetTestReference(), 30.0f);
  inertia->Unload();
  inertia.reset();
  InterfaceTest::TearDown();
  Make("[DRAGGING_INERTIA]\nDRAGGING_SPEED_DEC_RATIO = 0.5\nDRAGGING_TEST_REF = 12\n");
  EXPECT_FLOAT_EQ(Probe(inertia.get()).GetDecayRatio(), 0.5f);
  EXPECT_FLOAT_EQ(Probe(inertia.get()).GetTestReference(), 12.0f);
}

TEST_F(Inertia, TheDragCases) {
  struct Case {
    const char* name;
    std::vector<Move> moves;
    float vx, vy;
  };
  // Velocity = average move of ring entries 1 to n - 1 x their average interval in ticks (30 per
  // second); the release point itself never counts once a move was made.
  const Case cases[] = {
      {"press and release without a move", {}, 0.0f, 0.0f},
      {"one move", {{20000, 200.0f, 0.0f}}, 0.0f, 0.0f},
      // Only the second move counts: 40 units in 20 ms = 0.6 ticks.
      {"two moves", {{10000, 10.0f, 0.0f}, {20000, 50.0f, 0.0f}}, 40.0f * 0.6f, 0.0f},
      // Moves 2, 3 and 4 (ring entries 1 to 3): (40, 0), (0, 40), (50, 50) in 10, 20, 30 ms; the fifth
      // move lands in entry 0 and is left out with the first.
      {"five moves",
       {{1000, 500.0f, 0.0f},
        {10000, 540.0f, 0.0f},
        {20000, 540.0f, 40.0f},
        {30000, 590.0f, 90.0f},
        {1000, -900.0f, -900.0f}},
       30.0f * 0.6f,
       30.0f * 0.6f},
      // An average move of exactly the reference is no throw; just above it is.
      {"average at the reference", {{1000, 0.0f, 0.0f}, {10000, 30.0f, 0.0f}}, 0.0f, 0.0f},
      {"average above the reference", {{1000, 0.0f, 0.0f}, {10000, 30.5f, 0.0f}}, 30.5f * 0.3f, 0.0f},
      // Intervals are averaged in whole microseconds: (10001 + 10002) / 2 = 10001.
      {"whole microseconds",
       {{1000, 0.0f, 0.0f}, {10001, 0.0f, 40.0f}, {10002, 0.0f, 80.0f}},
       0.0f,
       40.0f * 10001.0f * 0.000001f * 30.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make();
    Drag(c.moves, 1000.0f, 1000.0f);
    EXPECT_FLOAT_EQ(Probe(inertia.get()).GetVelocityX(), c.vx);
    EXPECT_FLOAT_EQ(Probe(inertia.get()).GetVelocityY(), c.vy);
    inertia->Unload();
    inertia.reset();
    InterfaceTest::TearDown();
  }
}

TEST_F(Inertia, AfterTwoHundredFiftySixMovesTheReleaseRecordsOneSampleAndDoesNotThrow) {
  Make();
  std::vector<Move> moves;
  for (int i = 1; i <= 256; ++i) moves.push_back(Move{1000, 100.0f * float(i), 0.0f});
  Drag(moves, 30000.0f, 0.0f);
  EXPECT_EQ(Probe(inertia.get()).GetSampleCount(), 1);
  EXPECT_EQ(Probe(inertia.get()).GetVelocityX(), 0.0f);
}

TEST_F(Inertia, StepMovesByTheVelocityTimesTheFrameThenDecays) {
  Make();
  Vector3 out = {1.0f, 1.0f, 1.0f};
  inertia->Step(&out);
  EXPECT_EQ(out.x, 0.0f);
  EXPECT_EQ(out.y, 0.0f);
  EXPECT_EQ(out.z, 0.0f);

  Drag({{10000, 10.0f, 0.0f}, {20000, 50.0f, -40.0f}}, 0.0f, 0.0f);
  const float vx = Probe(inertia.get()).GetVelocityX(), vy = Probe(inertia.get()).GetVelocityY();
  ASSERT_FLOAT_EQ(vx, 24.0f);
  ASSERT_FLOAT_EQ(vy, -24.0f);
  wd->frameFactor = 2.0;
  inertia->Step(&out);
  EXPECT_FLOAT_EQ(out.x, 48.0f);
  EXPECT_FLOAT_EQ(out.y, -48.0f);
  EXPECT_EQ(out.z, 0.0f);
  inertia->Step(&out);
  EXPECT_FLOAT_EQ(out.x, 48.0f * 0.95f);
  EXPECT_FLOAT_EQ(out.y, -48.0f * 0.95f);
  // The decay is once per step, however long the frame; nothing snaps to rest.
  wd->frameFactor = 0.5;
  for (int i = 0; i < 200; ++i) inertia->Step(&out);
  EXPECT_GT(Probe(inertia.get()).GetVelocityX(), 0.0f);
  EXPECT_LT(Probe(inertia.get()).GetVelocityX(), vx * 0.0001f);
}

TEST_F(Inertia, APressAMoveOrStopEndsAThrowAtOnce) {
  Make();
  const std::vector<Move> throwMoves = {{10000, 10.0f, 0.0f}, {20000, 50.0f, 0.0f}};
  Drag(throwMoves, 0.0f, 0.0f);
  ASSERT_GT(Probe(inertia.get()).GetVelocityX(), 0.0f);
  inertia->OnPress(5.0f, 5.0f);
  EXPECT_EQ(Probe(inertia.get()).GetVelocityX(), 0.0f);

  Drag(throwMoves, 0.0f, 0.0f);
  ASSERT_GT(Probe(inertia.get()).GetVelocityX(), 0.0f);
  inertia->OnMove(60.0f, 0.0f);
  EXPECT_EQ(Probe(inertia.get()).GetVelocityX(), 0.0f);

  Drag(throwMoves, 0.0f, 0.0f);
  inertia->Stop();
  Vector3 out;
  inertia->Step(&out);
  EXPECT_EQ(out.x, 0.0f);
}

}  // namespace
