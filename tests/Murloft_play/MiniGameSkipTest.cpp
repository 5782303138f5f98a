// The world's skip command (the developer key F4 and the toolbar's developer skip) on each of the
// four mini-games in level play: the board ends as its own SKIP button ends it, and the next frame
// leaves it for the level the param names.
#include <numeric>
#include <string>
#include <vector>

#include "JigsawFixture.h"
#include "MiniGameProbe.h"
#include "Match3Fixture.h"
#include "ShootFixture.h"
#include "SlidingFixture.h"

namespace {

// The recording world with the skip command at its game body.
class SkipWorld : public RecordingGameWorld {
 public:
  void SkipCurrentStep() override { CMurloftWorld::SkipCurrentStep(); }
};

MiniGameWorldOptions WithSkip(MiniGameWorldOptions o = MiniGameWorldOptions()) {
  o.makeWorld = [] { return new SkipWorld(); };
  return o;
}

// The calls the world was asked for in the frame after the skip.
template <class Test>
std::vector<std::string> FrameAfterSkip(Test& test) {
  test.world->calls.clear();
  test.Frame();
  return test.world->calls;
}

class Match3Skip : public Match3Test {
 public:
  using Match3Test::Frame;
  using Match3Test::world;
};

TEST_F(Match3Skip, TheSkipFinishesTheBoardWithoutScoring) {
  MakeWorld(WithSkip());
  Start("size=6,6 kinds=4 nextlevel=2");
  Settle();
  ASSERT_EQ(Probe(level).IsFinished(), 0);
  world->SkipCurrentStep();
  EXPECT_EQ(Probe(level).IsFinished(), 1);
  EXPECT_EQ(Probe(level).GetScore(), 0);
  EXPECT_EQ(FrameAfterSkip(*this), (std::vector<std::string>{"SelectLevel 2"}));
}

TEST_F(Match3Skip, OutsideLevelPlayTheBoardPlaysOn) {
  MakeWorld(WithSkip());
  Start("size=6,6 kinds=4 nextlevel=2");
  world->m_screenState = ScreenState::kSolvedDialog;
  world->SkipCurrentStep();
  EXPECT_EQ(Probe(level).IsFinished(), 0);
}

class SlidingSkip : public SlidingTest {
 public:
  using SlidingTest::Frame;
  using SlidingTest::world;
};

TEST_F(SlidingSkip, TheSkipFinishesThePuzzleUnsolved) {
  MakeWorld(WithSkip());
  Start(SlidingSmallParam("nextlevel=4"));
  Frame();
  world->SkipCurrentStep();
  EXPECT_EQ(Probe(level).IsFinished(), 1);
  EXPECT_EQ(Probe(level).IsSolved(), 0);
  EXPECT_EQ(FrameAfterSkip(*this), (std::vector<std::string>{"SelectLevel 4"}));
}

class ShootSkip : public ShootTest {
 public:
  using ShootTest::Frame;
  using ShootTest::world;
};

TEST_F(ShootSkip, TheSkipSolvesTheGalleryWithoutScoring) {
  ShootWorldOptions o;
  static_cast<MiniGameWorldOptions&>(o) = WithSkip();
  MakeWorld(o);
  Start({ShootParamText("goal=60 nextlevel=3")});
  Frame();
  world->SkipCurrentStep();
  EXPECT_EQ(Probe(level).IsSolved(), 1);
  EXPECT_EQ(Probe(level).GetScore(), 0);
  EXPECT_EQ(FrameAfterSkip(*this), (std::vector<std::string>{"SelectLevel 3"}));
}

class JigsawSkip : public JigsawTest {
 public:
  using JigsawTest::Frame;
  using JigsawTest::world;
};

TEST_F(JigsawSkip, TheSkipPutsEveryPieceHomeAndSolvesTheGrid) {
  MakeWorld(WithSkip());
  Start("size=3,3 mechanics=swap|rotate|flip shuffle=12 nextlevel=2");
  // Scrambled, turned over and rotated pieces alike go home.
  SetPieces({4, 1, 0, 3, 2, 5, 8, 7, 6});
  level->Board().Cell(1)->rotation = 3;
  level->Board().Cell(2)->flipped = 1;
  ASSERT_FALSE(level->IsBoardSolved());
  world->SkipCurrentStep();
  std::vector<int> home(9);
  std::iota(home.begin(), home.end(), 0);
  EXPECT_EQ(Pieces(), home);
  EXPECT_EQ(level->Board().Cell(1)->rotation, 0);
  EXPECT_EQ(level->Board().Cell(2)->flipped, 0);
  EXPECT_EQ(Probe(level).IsSolved(), 1);
  EXPECT_EQ(FrameAfterSkip(*this), (std::vector<std::string>{"SelectLevel 2"}));
}

}  // namespace
