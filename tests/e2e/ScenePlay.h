// The play-through's fixture for the find-the-objects scene: the steps a player repeats in it,
// taking a search's parts one click at a time and answering the quiz.
#pragma once

#include <string>
#include <vector>

#include "PlayFixture.h"
#include "SceneScreens.h"

class ScenePlay : public PlayThrough {
 protected:
  // Clicks each of the layers where the room shows them above a toolbar of that height; each
  // leaves the room (its box changes) and the toolbar's list. Texts that a part brings (a page over the room) are passed
  // before the next click.
  void TakeParts(const SceneDescription& scene, const std::vector<int>& layers, int toolbarHeight) {
    int width = 0, height = 0;
    ASSERT_TRUE(game_->Size(&width, &height));
    for (int layer : layers) {
      const PixelBox part = RoomBoxAbove(scene.layers[size_t(layer)], toolbarHeight, width, height);
      WindowImage before, taken;
      ASSERT_TRUE(PassTextPages(&before)) << "no room before part " << layer << game_->Output();
      ASSERT_TRUE(game_->Click(part.CenterX(), part.CenterY()));
      ASSERT_TRUE(game_->WaitForChange("taken-" + std::to_string(layer), before, part, 0.2, kScreenMs, &taken))
          << "part " << layer << " stayed in the room" << game_->Output();
      const PixelBox bar{0, height * (kVirtualHeight - toolbarHeight) / kVirtualHeight, width, height};
      EXPECT_TRUE(game_->WaitForChange("listed-" + std::to_string(layer), before, bar, 0.005, kScreenMs, &taken))
          << "the toolbar still lists part " << layer << game_->Output();
    }
  }

  // From the pause menu: its options' music slider to its lowest, the options closed; paused
  // gets the pause menu again.
  void MuteTheMusicInPlay(WindowImage* paused) {
    const Panel options = PanelsOf(*paused)[2];
    ASSERT_TRUE(game_->Click(options.box.CenterX(), options.box.CenterY()));
    WindowImage shown;
    ASSERT_TRUE(Wait("play-options", ShowsPlayOptions, &shown)) << game_->Output();
    const Panel music = PanelsOf(shown)[0];
    ASSERT_TRUE(game_->PressUntilChanged(music.box.x0 + music.box.Width() / 8, music.box.CenterY(), shown, music.box,
                                         kScreenMs))
        << game_->Output();
    PixelBox close;
    ASSERT_TRUE(NavigationButton(shown, &close));
    const int64_t muted = game_->Audio().Frames();
    ASSERT_TRUE(game_->Click(close.CenterX(), close.CenterY()));
    ASSERT_TRUE(Wait("pause-menu-muted", ShowsPauseMenu, paused)) << game_->Output();
    // The mixer's buffers still hold a little music at the mark.
    EXPECT_LT(SecondAfter(muted + DiskAudio::FramesOf(500)), kSilent) << "music after its volume went to 0";
  }

  // Clicks the answer's text, then the confirm button that the selection shows.
  void Answer(const WindowImage& quiz, const PixelBox& answer, const std::string& what) {
    ASSERT_TRUE(game_->Click(answer.CenterX(), answer.CenterY()));
    WindowImage selected;
    PixelBox confirm;
    ASSERT_TRUE(Wait(what + "-selected", [&](const WindowImage& i) {
      return NavigationButton(i, &confirm) && i.ChangedShare(quiz, answer.x0, answer.y0, answer.x1, answer.y1) > 0.1;
    }, &selected))
        << "the answer was not marked, or no confirm button" << game_->Output();
    ASSERT_TRUE(game_->Click(confirm.CenterX(), confirm.CenterY()));
  }

  // The quiz, still: its answers (the last one chosen may still be marked).
  bool WaitForQuiz(const std::string& what, WindowImage* quiz, std::vector<PixelBox>* answers, size_t count) {
    if (!Wait(what, [&](const WindowImage& i) { return QuizAnswers(i).size() == count; }, quiz))
      return false;
    *answers = QuizAnswers(*quiz);
    return true;
  }
};
