// The picture-grid screen on the mini-games' fixture: its level file from the raw writer (a
// background layer and a picture layer over 256 to 768 both ways), the scramble drawing from a
// seeded generator, and its board's and sounds' helpers.
#pragma once

#include <string>
#include <vector>

#include "CAudioObject.h"
#include "CRandom.h"
#include "CSoundsManager.h"
#include "MiniGameFixture.h"
#include "ScreenLayeredLevelJigsaw.h"
#include "MiniGameProbe.h"

// The scene: layer 0 the background, layer 1 the picture, layer 2 an arrow.
inline std::string JigsawMesh() { return MiniGameBoardMesh("picture", 512, "picture.png"); }

// The level file of the description's jigsawparam lines (one per param, fields as the raw writer
// takes them), with the level-base fields the mini-games use.
inline std::string JigsawLevel(const std::vector<std::string>& params,
                               const std::string& box = "256,256,768,768",
                               const std::string& block = "jigsaw frame=0 picture=1") {
  std::string text;
  for (const std::string& p : params) text += "jigsawparam " + p + "\n";
  return MiniGameBoardLevel(params.size(), box, block, text);
}

// audio: the sound device the test pumps, with the sounds s0.wav to s3.wav.
using JigsawWorldOptions = MiniGameWorldOptions;

class JigsawTest : public MiniGameTest<ScreenLayeredLevelJigsaw> {
 protected:
  JigsawTest() : MiniGameTest(kScreenTypePictureGrid, kJigsawButtonCount) {}

  void MakeWorld(const JigsawWorldOptions& o = JigsawWorldOptions()) {
    JigsawWorldOptions withSounds = o;
    if (o.audio) withSounds.sounds = {"s0.wav", "s1.wav", "s2.wav", "s3.wav"};
    MakeGameWorld(
        withSounds,
        MiniGameScene{JigsawMesh(), {"back.png", "picture.png", "front.png", "reverse.png", "other.png"}});
  }

  // Reads the params' level and enters the first: the models when asked, then the intro mode,
  // the scramble drawing from the seed.
  void StartParams(const std::vector<std::string>& params, bool model = true, DWORD seed = 1234) {
    ASSERT_EQ(ReadLevel(JigsawLevel(params)), RESULT_OK);
    if (model) {
      ASSERT_EQ(level->LoadReleaseModel(), RESULT_OK);
    }
    CRandom::Seed(wd, seed);
    ASSERT_EQ(level->EnterMode(14), RESULT_OK);
  }
  void Start(const std::string& param, bool model = true, DWORD seed = 1234) {
    StartParams(std::vector<std::string>{param}, model, seed);
  }

  // Frames until the move animation ends (at most limit).
  void Settle(int limit = 20) {
    for (int i = 0; i < limit && Probe(level).GetAnimKind() != JigsawAnimation::kNone; ++i) Frame();
    ASSERT_EQ(Probe(level).GetAnimKind(), JigsawAnimation::kNone);
  }

  // The board set to the pieces given row by row, front up and unrotated.
  void SetPieces(const std::vector<int>& pieces) {
    JigsawBoard& b = level->Board();
    ASSERT_EQ(size_t(b.CellCount()), pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) *b.Cell(INT(i)) = JigsawCell{SHORT(pieces[i]), 0, 0, 0, 0};
  }

  Vector3 CellScreen(INT c, INT r) const { return Screen(MiniGameCellCentre(level->Grid(), c, r)); }
  HRESULT ClickCell(INT c, INT r) { return Click(CellScreen(c, r)); }

  // Whether sound n plays; StopSound makes the next start visible.
  bool SoundPlaying(WORD n) {
    CSoundsManager* sounds = world->GetSoundsManager();
    CAudioObject* sound = sounds ? sounds->GetSound(n) : nullptr;
    return sound && sound->IsPlaying();
  }
  void StopSound(WORD n) {
    CSoundsManager* sounds = world->GetSoundsManager();
    if (CAudioObject* sound = sounds ? sounds->GetSound(n) : nullptr) sound->Stop();
  }

  std::vector<int> Pieces() const {
    std::vector<int> out;
    for (const JigsawCell& c : level->Board().Cells()) out.push_back(c.piece);
    return out;
  }
};
