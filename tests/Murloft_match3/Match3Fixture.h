// The match-three screen on the mini-games' fixture: its level file from the raw writer (a
// background layer and a board layer of 8 x 8 cells of 64 units at (256, 256)), its deals seeded
// from a fake clock, and its board's helpers.
#pragma once

#include <string>
#include <vector>

#include "MiniGameFixture.h"
#include "ScreenLayeredLevelMatch3.h"
#include "Win32TestDoubles.h"
#include "win32/Win32Time.h"
#include "MiniGameProbe.h"

// The scene: layer 0 the background, layer 1 the board, layer 2 an arrow.
inline std::string Match3Mesh() { return MiniGameBoardMesh("board", 512, "board.png"); }

// The level file of the description's match3param lines (one per param, fields as the raw writer
// takes them), with the level-base fields the mini-games use.
inline std::string Match3Level(const std::vector<std::string>& params,
                               const std::string& match3 = "match3 frame=0 board=1 score=512,200",
                               const std::string& boardBox = "256,256,768,768") {
  std::string text;
  for (const std::string& p : params) text += "match3param " + p + "\n";
  return MiniGameBoardLevel(params.size(), boardBox, match3, text);
}

using Match3WorldOptions = MiniGameWorldOptions;

class Match3Test : public MiniGameTest<ScreenLayeredLevelMatch3> {
 protected:
  Match3Test() : MiniGameTest(kScreenTypeMatchThree, kMatch3ButtonCount) {}

  void Release() override {
    MiniGameTest::Release();
    Win32TestClock() = Win32FakeClock();
  }
  // Every deal seeds the generator from the tick count: the fake clock makes the deals the same in
  // every run.
  void BeforeWorld() override {
    Win32TestClock().active = true;
    Win32TestClock().counter = clockMilliseconds * 1000000LL;
  }

  void MakeWorld(const Match3WorldOptions& o = Match3WorldOptions()) {
    MakeGameWorld(o, MiniGameScene{Match3Mesh(), {"back.png", "board.png", "atlas.png"}});
  }

  // Reads one param's level and enters it: the models when the world has them, then the intro mode.
  void Start(const std::string& param, bool model = true) {
    ASSERT_EQ(ReadLevel(Match3Level({param})), RESULT_OK);
    if (model) {
      ASSERT_EQ(level->LoadReleaseModel(), RESULT_OK);
    }
    ASSERT_EQ(level->EnterMode(14), RESULT_OK);
  }

  // Frames until the board rests (at most limit), a deal that offered no move dealt again.
  void Settle(int limit = 400) {
    for (int i = 0; i < limit && (level->GetBoardState() != kMatch3Idle || Probe(level).IsRebuildRequested()); ++i)
      Frame();
    ASSERT_EQ(level->GetBoardState(), kMatch3Idle);
    ASSERT_EQ(Probe(level).IsRebuildRequested(), 0);
  }

  // The board settled into the kinds given row by row (one character a cell, '0' + kind).
  void SetBoard(const std::vector<std::string>& rows) {
    Match3Board& b = level->Board();
    for (size_t r = 0; r < rows.size(); ++r) {
      for (size_t c = 0; c < rows[r].size(); ++c) {
        Match3Cell* cell = b.At(INT(c), INT(r));
        ASSERT_NE(cell, nullptr);
        *cell = Match3Cell{};
        cell->kind = WORD(rows[r][c] - '0');
        cell->state = kMatch3Settled;
      }
    }
  }

  Vector3 CellScreen(INT c, INT r) const { return Screen(level->Board().Centre(c, r)); }
  HRESULT ClickCell(INT c, INT r) { return Click(CellScreen(c, r)); }

  // The tick count of the fake clock while the world lives.
  long long clockMilliseconds = 4242;
};
