// The play-through's fixture for the find-the-objects scene: the steps a player repeats in it,
// taking a search's parts one click at a time and answering the quiz.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "PlayFixture.h"
#include "SceneScreens.h"

class ScenePlay : public PlayThrough {
 protected:
  // From the main menu: Play, the name typed into the entry and confirmed; the story starts.
  void StartANewStory(const WindowImage& menuImage, const std::string& name) {
    const auto menu = PanelsOf(menuImage);
    ASSERT_TRUE(game_->Click(PlayButton(menu).box.CenterX(), PlayButton(menu).box.CenterY()));
    WindowImage entry;
    ASSERT_TRUE(Wait("name-entry", ShowsNameEntry, &entry)) << game_->Output();
    ASSERT_TRUE(game_->TypeInto(name, PanelsOf(entry)[1].box, kScreenMs)) << game_->Output();
    ASSERT_TRUE(game_->Key("Return"));
  }

  // A new story's scene played from its first page to the next level's board, as a player plays
  // it: the scene's music heard, then muted through the pause menu; every search's parts clicked
  // where the chapter places them (a penalty for quick misses, a part taken in the zoomed room,
  // the silhouettes, the collection and its panel, the hint); the quiz answered wrong, then
  // right, its answers told apart by the widths of their texts in the strings file of the
  // language shown. boardImage gets the match-three board.
  void PlayTheScene(const SceneDescription& scene, const std::string& strings, WindowImage* boardImage) {
    std::string why;
    // The story's first text and the scene's tutorial, a page at a time, then the room.
    WindowImage room;
    ASSERT_TRUE(PassPages(&room, nullptr, false, Still::kWindow)) << "the room did not show" << game_->Output();
    int width = 0, height = 0;
    ASSERT_TRUE(game_->Size(&width, &height));
    // The scene's music, then the music off through the pause menu's options, so that the scene's
    // sounds stand out of silence; the room again on resume.
    EXPECT_GT(SecondAfter(game_->Audio().Frames()), kHeard) << "no music in the scene";
    const PixelBox pause = PauseButton(width, height);
    ASSERT_TRUE(game_->Click(pause.CenterX(), pause.CenterY()));
    WindowImage paused;
    ASSERT_TRUE(Wait("pause-menu", ShowsPauseMenu, &paused)) << "no pause menu" << game_->Output();
    ASSERT_NO_FATAL_FAILURE(MuteTheMusicInPlay(&paused));
    const Panel resume = PanelsOf(paused).front();
    ASSERT_TRUE(game_->Click(resume.box.CenterX(), resume.box.CenterY()));
    ASSERT_TRUE(PassPages(&room, nullptr, false, Still::kWindow)) << "the room did not come back on resume" << game_->Output();
    // The room as the first search shows it, before the collection's panel is out.
    const WindowImage firstRoom = room;

    // The first wanted part of the first search, clicked where the chapter places it: it leaves the
    // room with its found sound.
    const ScenePart& wanted = scene.layers[size_t(scene.searches[0].layers[0])];
    const PixelBox part = RoomBox(wanted, width, height);
    const int64_t clicked = game_->Audio().Frames();
    ASSERT_TRUE(game_->Click(part.CenterX(), part.CenterY()));
    WindowImage found;
    EXPECT_TRUE(game_->WaitForChange("found", room, part, 0.2, kScreenMs, &found))
        << "the clicked part stayed in the room" << game_->Output();
    EXPECT_GT(LoudestAfter(clicked), kHeard) << "no found sound";
    const PixelBox bar{0, height * (kVirtualHeight - kToolbarHeight) / kVirtualHeight, width, height};
    WindowImage listed;
    EXPECT_TRUE(game_->WaitForChange("found-listed", room, bar, 0.005, kScreenMs, &listed))
        << "the toolbar's list did not change" << game_->Output();

    // Misses in a row, as fast as the over-click rule counts them, where no part lies (on the
    // curtain): the game stops for a moment behind its red penalty screen, then the room comes back.
    const ScenePart nothing{0, "", 0, 400, 400};
    for (const ScenePart& p : scene.layers) {
      float hx = 0, hy = 0;
      PartHalfBox(p, &hx, &hy);
      if (p.layer > 0) ASSERT_TRUE(std::abs(p.x - nothing.x) > hx / 0.75f || std::abs(p.y - nothing.y) > hy / 0.75f)
          << "layer " << p.layer << " lies where the misses are clicked";
    }
    const PixelBox empty = RoomBox(nothing, width, height);
    for (int i = 0; i < kOverClicks; ++i) ASSERT_TRUE(game_->Click(empty.CenterX(), empty.CenterY()));
    WindowImage penalty;
    EXPECT_TRUE(Wait("penalty", ShowsPenalty, &penalty)) << "no penalty for the misses" << game_->Output();
    ASSERT_TRUE(Wait("room-after-penalty", [](const WindowImage& i) { return ShowsRoom(i) && !ShowsPenalty(i); },
                     &room))
        << game_->Output();

    // The zoom button zooms the room about the middle of the window: a part of the first search
    // that shows there is taken where the zoomed room shows it; the button again brings back the
    // fitted room.
    const PixelBox zoomButton = ZoomButton(width, height);
    const PixelBox roomArea{width * kMenubarWidth / kVirtualWidth, 0, width, bar.y0};
    ASSERT_TRUE(game_->Click(zoomButton.CenterX(), zoomButton.CenterY()));
    WindowImage zoomed;
    ASSERT_TRUE(Wait("zoomed", [&](const WindowImage& i) {
      return ShowsRoom(i) && i.ChangedShare(room, roomArea.x0, roomArea.y0, roomArea.x1, roomArea.y1) > 0.5;
    }, &zoomed))
        << "the zoom button did not zoom the room" << game_->Output();
    size_t zoomedPart = 0;
    for (size_t k = 1; k < scene.searches[0].layers.size() && zoomedPart == 0; ++k)
      if (InZoomedView(ZoomedRoomBox(scene.layers[size_t(scene.searches[0].layers[k])], width, height), width, height))
        zoomedPart = k;
    ASSERT_GT(zoomedPart, 0u) << "no part of the first search shows in the zoomed room";
    const PixelBox closer = ZoomedRoomBox(scene.layers[size_t(scene.searches[0].layers[zoomedPart])], width, height);
    ASSERT_TRUE(game_->Click(closer.CenterX(), closer.CenterY()));
    EXPECT_TRUE(game_->WaitForChange("found-zoomed", zoomed, closer, 0.2, kScreenMs, &found))
        << "the part clicked in the zoomed room stayed" << game_->Output();
    ASSERT_TRUE(game_->Click(zoomButton.CenterX(), zoomButton.CenterY()));
    ASSERT_TRUE(Wait("zoomed-out", [&](const WindowImage& i) {
      return ShowsRoom(i) && i.ChangedShare(room, roomArea.x0, roomArea.y0, roomArea.x1, roomArea.y1) < 0.2;
    }, &room))
        << "the zoom button did not bring back the fitted room" << game_->Output();

    // The rest of the first search's parts: the search ends with its text and the next one's.
    for (size_t k = 1; k < scene.searches[0].layers.size(); ++k) {
      if (k == zoomedPart) continue;
      const PixelBox next = RoomBox(scene.layers[size_t(scene.searches[0].layers[k])], width, height);
      WindowImage before;
      ASSERT_TRUE(game_->Capture(&before));
      ASSERT_TRUE(game_->Click(next.CenterX(), next.CenterY()));
      EXPECT_TRUE(game_->WaitForChange("found-" + std::to_string(k), before, next, 0.2, kScreenMs, &found))
          << "part " << k << " of the first search stayed in the room" << game_->Output();
    }
    // The last part fades out of the room before the search's text comes over it.
    WindowImage searchText;
    EXPECT_TRUE(Wait("search-text", [](const WindowImage& i) {
      PixelBox arrow;
      return PageButton(i, &arrow);
    }, &searchText))
        << "no text after the first search" << game_->Output();
    WindowImage secondSearch;
    int pages = 0;
    ASSERT_TRUE(PassPages(&secondSearch, &pages, false, Still::kWindow)) << "the room did not come back for the next search" << game_->Output();
    EXPECT_GE(pages, 1) << "no text between the searches";
    EXPECT_GT(secondSearch.ChangedShare(room, bar.x0, bar.y0, bar.x1, bar.y1), 0.05)
        << "the toolbar shows the same for the next search" << game_->Output();
    // The silhouettes: the taller toolbar shows the parts' pictures where the room was.
    const PixelBox pictures{0, height * (kVirtualHeight - kPictureToolbarHeight) / kVirtualHeight, width, bar.y0};
    EXPECT_GT(secondSearch.ChangedShare(room, pictures.x0, pictures.y0, pictures.x1, pictures.y1), 0.3)
        << "no pictures in the toolbar" << game_->Output();
    ASSERT_NO_FATAL_FAILURE(TakeParts(scene, SearchLayers(scene, 1), kPictureToolbarHeight));
    // The collection's start text, once the last silhouette has faded (the room stands still a
    // moment before it), then the collection: each curiosity found shows in the panel that slides
    // out of the menubar; the collection's end comes with the last search's start text.
    EXPECT_TRUE(Wait("silhouettes-text", [](const WindowImage& i) {
      PixelBox arrow;
      return PageButton(i, &arrow);
    }, &searchText))
        << "no text after the silhouettes" << game_->Output();
    ASSERT_TRUE(PassPages(&room, &pages, false, Still::kWindow)) << game_->Output();
    EXPECT_GE(pages, 1) << "no text after the silhouettes";
    const PixelBox panel = VirtualBox(0, kPanelY0, kPanelSlide + kTabX1, kPanelY1, width, height);
    ASSERT_NO_FATAL_FAILURE(TakeParts(scene, SearchLayers(scene, 2), kToolbarHeight));
    WindowImage bonus;
    ASSERT_TRUE(PassPages(&bonus, &pages, false, Still::kWindow)) << game_->Output();
    EXPECT_GE(pages, 1) << "no text for the collection's end";
    EXPECT_GT(bonus.ChangedShare(firstRoom, panel.x0, panel.y0, panel.x1, panel.y1), 0.2)
        << "the panel did not slide out with the curiosities" << game_->Output();

    // The panel's tab slides it back into the menubar strip, with its sound.
    const PixelBox tab = PanelTab(true, width, height);
    int64_t clicked2 = game_->Audio().Frames();
    ASSERT_TRUE(game_->Click(tab.CenterX(), tab.CenterY()));
    WindowImage closed;
    EXPECT_TRUE(game_->WaitForChange("panel-closed", bonus, panel, 0.2, kScreenMs, &closed))
        << "the tab did not close the panel" << game_->Output();
    EXPECT_GT(LoudestAfter(clicked2), kHeard) << "no sound of the sliding panel";

    // The hint, once its dial is full: a halo over a bonus object, with its sound; the dial empties.
    // The halo turns and the camera glides to centre it: the screen is not still meanwhile.
    WindowImage full;
    ASSERT_TRUE(Wait("hint-dial-full", HintDialFull, &full)) << "the hint dial did not fill" << game_->Output();
    const PixelBox dial = HintDial(width, height);
    clicked2 = game_->Audio().Frames();
    ASSERT_TRUE(game_->Click(dial.CenterX(), dial.CenterY()));
    WindowImage hinted;
    ASSERT_TRUE(WaitFor("hint", [&](const WindowImage& i) {
      if (HintDialFull(i)) return false;
      for (int layer : SearchLayers(scene, 3)) {
        // The halo's ring, about the part and as wide as the hint's picture.
        ScenePart ring = scene.layers[size_t(layer)];
        ring.halfWidth = ring.halfHeight = kHintRingReach / 0.75f;
        const PixelBox around = RoomBox(ring, width, height);
        if (i.ChangedShare(full, around.x0, around.y0, around.x1, around.y1) > 0.3) return true;
      }
      return false;
    }, &hinted))
        << "no hint over a bonus object" << game_->Output();
    EXPECT_GT(LoudestAfter(clicked2), kHeard) << "no hint sound";
    ASSERT_NO_FATAL_FAILURE(TakeParts(scene, SearchLayers(scene, 3), kToolbarHeight));

    // The quiz: a wrong answer says so and asks again; the right one ends the scene.
    std::vector<std::string> texts;
    for (int id : QuizAnswerTexts(std::string(ORVANE_DEMO_FOLDER) + "/levels/level_0.txt"))
      texts.push_back(GameString(strings, id));
    ASSERT_EQ(int(texts.size()), scene.answers);
    ASSERT_GE(scene.rightAnswer, 0);
    const std::vector<size_t> byLength = ByLength(texts);
    const size_t rightRank =
        size_t(std::find(byLength.begin(), byLength.end(), size_t(scene.rightAnswer)) - byLength.begin());
    WindowImage quiz;
    std::vector<PixelBox> answers;
    ASSERT_TRUE(WaitForQuiz("quiz", &quiz, &answers, texts.size())) << "no quiz after the bonus objects" << game_->Output();
    // On screen the answers stand in an order of their own: told apart by the widths of their texts.
    const size_t wrongRank = rightRank == 0 ? texts.size() - 1 : 0;
    ASSERT_NO_FATAL_FAILURE(Answer(quiz, answers[ByWidth(answers)[wrongRank]], "wrong"));
    WindowImage again;
    // The wrong answer's text, under the picture of the room that it asks to look at again: a page,
    // and the quiz's answers gone.
    EXPECT_TRUE(Wait("wrong-text", [&](const WindowImage& i) {
      PixelBox arrow;
      return PageButton(i, &arrow) && QuizAnswers(i).size() != texts.size();
    }, &again))
        << "no text for the wrong answer" << game_->Output();
    ASSERT_TRUE(game_->Key("Return"));
    ASSERT_TRUE(WaitForQuiz("quiz-again", &quiz, &answers, texts.size())) << "the quiz did not come back" << game_->Output();
    ASSERT_NO_FATAL_FAILURE(Answer(quiz, answers[ByWidth(answers)[rightRank]], "right"));

    // The right answer's text, then the next level: the match-three board.
    BoardDescription board;
    ASSERT_TRUE(ReadBoardDescription(std::string(ORVANE_DEMO_FOLDER) + "/raw/level_1.txt", &board, &why)) << why;
    std::vector<int> kinds;
    WindowImage after;
    ASSERT_TRUE(PassPages(&after, nullptr, true)) << "no match-three after the quiz" << game_->Output();
    // Its charged buttons move on: the board is never still.
    ASSERT_TRUE(WaitFor("board", [&](const WindowImage& i) { return ShowsBoard(i, board, &kinds); }, boardImage))
        << "no match-three board after the quiz" << game_->Output();
  }

  // Clicks each of the layers where the room shows them above a toolbar of that height; each
  // leaves the room (its box changes) and the toolbar's list. Texts that a part brings (a page over the room) are passed
  // before the next click.
  void TakeParts(const SceneDescription& scene, const std::vector<int>& layers, int toolbarHeight) {
    int width = 0, height = 0;
    ASSERT_TRUE(game_->Size(&width, &height));
    for (int layer : layers) {
      const PixelBox part = RoomBoxAbove(scene.layers[size_t(layer)], toolbarHeight, width, height);
      WindowImage before, taken;
      ASSERT_TRUE(PassPages(&before, nullptr, false, Still::kWindow)) << "no room before part " << layer << game_->Output();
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
    int64_t muted = 0;
    ASSERT_TRUE(MusicToLowest(PanelsOf(shown)[0], &muted)) << "the music slider did not go to its lowest" << game_->Output();
    // Heard before the close button is clicked: its click and the pause menu's page sound would
    // fall in the second measured when the program reads the click late. The mixer's buffers
    // still hold a little music at the mark.
    EXPECT_LT(MusicAfter(muted + DiskAudio::FramesOf(500)), kSilent) << "music after its volume went to 0";
    PixelBox close;
    ASSERT_TRUE(NavigationButton(shown, &close));
    ASSERT_TRUE(game_->Click(close.CenterX(), close.CenterY()));
    ASSERT_TRUE(Wait("pause-menu-muted", ShowsPauseMenu, paused)) << game_->Output();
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
