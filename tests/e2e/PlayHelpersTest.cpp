// The play-through's readers on inputs the tests make themselves: the dialog's panels found in a
// drawn picture, the disk driver's recording measured, and the chapter's level descriptions read.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "BoardReader.h"
#include "ChapterDescription.h"
#include "DiskAudio.h"
#include "PlayScreens.h"
#include "TestPicture.h"
#include "WindowImage.h"

namespace {

constexpr uint32_t kBackground = 0x141828;

class TempFile {
 public:
  TempFile() {
    char name[] = "/tmp/play-helpers-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    path_ = name;
  }
  ~TempFile() { std::remove(path_.c_str()); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

TEST(WindowImagePanels, FindsLitAndDimmedPanelsInReadingOrderDespiteTheirTextAndSkipsOtherShapes) {
  Picture p(400, 300, kBackground);
  p.Panel(217, 37, 383, 83, kLitFace, kLitTrim);    // second in its row
  p.Panel(17, 39, 183, 83, kDimmedFace, kDimmedTrim);  // first in its row, a little lower
  p.Panel(97, 147, 303, 203, kLitFace, kLitTrim);   // the next row
  p.Fill(110, 120, 130, 147, 0x3A2A1E);  // a dark wood of the picture behind, touching its trim
  p.Fill(150, 165, 250, 185, 0xFFFFFF);  // its text, a hole of white
  p.Panel(7, 247, 43, 273, kLitFace, kLitTrim);     // too small to be a panel
  p.Fill(300, 250, 390, 290, 0x2040C0);  // a cold colour: a flag, not a face
  p.Fill(120, 230, 280, 290, 0x35261A);  // a dark wood of the picture, without a trim
  auto panels = p.Image().Panels(60, 20);
  ASSERT_EQ(panels.size(), 3u);
  EXPECT_EQ(panels[0].box.x0, 20);
  EXPECT_FALSE(Lit(panels[0]));
  EXPECT_EQ(panels[1].box.x0, 220);
  EXPECT_TRUE(Lit(panels[1]));
  EXPECT_EQ(panels[2].box.x0, 100);
  EXPECT_EQ(panels[2].box.y0, 150) << "the touching wood is no part of the panel";
  EXPECT_EQ(panels[2].box.y1, 200);
}

TEST(WindowImageMeasures, ChangedShareAndForegroundBoxSeeOnlyTheirRectangle) {
  Picture a(100, 100, kBackground), b(100, 100, kBackground);
  b.Fill(10, 10, 20, 20, 0x000000);
  const WindowImage ia = a.Image(), ib = b.Image();
  EXPECT_DOUBLE_EQ(ia.ChangedShare(ib), 0.01);
  EXPECT_DOUBLE_EQ(ia.ChangedShare(ib, 50, 50, 100, 100), 0.0);
  EXPECT_DOUBLE_EQ(ia.ChangedShare(ib, 10, 10, 20, 20), 1.0);
  PixelBox box;
  ASSERT_TRUE(ib.ForegroundBox(0, 0, 100, 100, kBackground, &box));
  EXPECT_EQ(box.x0, 10);
  EXPECT_EQ(box.y1, 20);
  EXPECT_FALSE(ib.ForegroundBox(50, 50, 100, 100, kBackground, &box));
  Picture small(50, 50, kBackground);
  EXPECT_DOUBLE_EQ(ia.ChangedShare(small.Image()), 1.0);
}

TEST(DiskAudioRecording, EnergyOfSilenceAToneAndFramesNotYetRecorded) {
  TempFile file;
  {
    std::ofstream out(file.Path(), std::ios::binary);
    // 2205 frames of silence, then 4410 of a square wave, little-endian stereo.
    for (int i = 0; i < 2205 * DiskAudio::kFrameBytes; ++i) out.put(0);
    for (int i = 0; i < 4410; ++i) {
      const int16_t s = (i / 50) % 2 ? 16000 : -16000;
      for (int c = 0; c < 2; ++c) {
        out.put(char(s & 0xFF));
        out.put(char((s >> 8) & 0xFF));
      }
    }
  }
  DiskAudio audio(file.Path());
  EXPECT_EQ(audio.Frames(), 2205 + 4410);
  EXPECT_DOUBLE_EQ(audio.Energy(0, 2205), 0.0);
  EXPECT_NEAR(audio.Energy(2205, 2205 + 4410), 16000.0, 1.0);
  EXPECT_NEAR(audio.PeakEnergy(0, 2205 + 4410, 441), 16000.0, 1.0);
  // Mostly tone, then mostly silence with a short burst of it.
  EXPECT_NEAR(audio.SteadyEnergy(0, 2205 + 4410, 441), 16000.0, 1.0);
  EXPECT_DOUBLE_EQ(audio.SteadyEnergy(0, 2205 + 882, 441), 0.0);
  EXPECT_LT(audio.SteadyEnergy(0, audio.Frames() + 441, 441), 0.0);
  EXPECT_LT(audio.Energy(0, audio.Frames() + 1), 0.0);
  EXPECT_EQ(DiskAudio::FramesOf(500), 22050);
  DiskAudio missing(file.Path() + ".none");
  EXPECT_EQ(missing.Frames(), 0);
  EXPECT_FALSE(missing.WaitForFrames(1, 0));
}

TEST(ChapterDescriptions, ReadTheRoomsPartsSearchesAndQuizAndTheBoard) {
  TempFile scene, board;
  {
    std::ofstream out(scene.Path());
    out << "header\nlayers\n"
           "layer kind=BG flags=visible id=100 draw=512,384,0 pick=512,384,0 word=0\n"
           "layer kind=XO flags=visible|active id=140 draw=610,556,0 pick=611,557,0 mask=0   # key\n"
           "layer kind=MU flags=visible|active id=145 draw=500,262,0 pick=500,262,0 mask=1\n"
           "layer kind=MU flags=visible|active id=146 draw=160,540,0 pick=160,540,0 mask=2\n"
           "scene\n"
           "mode 0 sparkle=1 starttext=152 nextmode=1\n"
           "mode 1 sparkle=2 parts=3,2 nextmode=7\n"
           "answer text=158 wtext=162\nanswer text=159 right=1 rtext=161\n";
  }
  SceneDescription s;
  std::string why;
  ASSERT_TRUE(ReadSceneDescription(scene.Path(), &s, &why)) << why;
  ASSERT_EQ(s.layers.size(), 4u);
  EXPECT_EQ(s.layers[1].kind, "XO");
  EXPECT_EQ(s.layers[1].id, 140);
  EXPECT_FLOAT_EQ(s.layers[1].x, 611.0f);
  ASSERT_EQ(s.searches.size(), 2u);
  EXPECT_EQ(s.searches[0].layers, std::vector<int>({1}));
  EXPECT_EQ(s.searches[1].layers, std::vector<int>({3, 2}));
  EXPECT_EQ(s.answers, 2);
  EXPECT_EQ(s.rightAnswer, 1);
  EXPECT_FALSE(ReadSceneDescription(scene.Path() + ".none", &s, &why));

  {
    std::ofstream out(board.Path());
    out << "layers width=1024 height=1024\n"
           "layer kind=BG flags=visible id=1 box=0,0,1024,1024\n"
           "layer kind=FG flags=visible id=2 box=256,256,768,768\n"
           "match3 frame=0 board=1 score=512,192\n"
           "match3param atlas=4,2 size=8,8 kinds=5\n";
  }
  BoardDescription b;
  ASSERT_TRUE(ReadBoardDescription(board.Path(), &b, &why)) << why;
  EXPECT_FLOAT_EQ(b.pictureHeight, 1024.0f);
  EXPECT_FLOAT_EQ(b.boxX0, 256.0f);
  EXPECT_FLOAT_EQ(b.boxY1, 768.0f);
  EXPECT_EQ(b.columns, 8);
  EXPECT_FALSE(ReadSceneDescription(board.Path(), &s, &why)) << "a board is no room";
}

TEST(BoardReading, KindsByColourAndASwapThatLinesUpThree) {
  // A 4 x 3 board of 10-pixel cells in three colours with no run of three, where swapping the
  // last two cells of the bottom row would make one in the third column.
  const uint32_t colours[3] = {0xC02020, 0x20C020, 0x2020C0};
  const int layout[12] = {1, 2, 0, 1,
                          2, 1, 0, 2,
                          1, 2, 1, 0};
  Picture p(60, 50, kBackground);
  for (int i = 0; i < 12; ++i) p.Fill(10 + 10 * (i % 4), 10 + 10 * (i / 4), 20 + 10 * (i % 4), 20 + 10 * (i / 4), colours[layout[i]]);
  const WindowImage image = p.Image();
  const std::vector<int> kinds = ReadBoardKinds(image, PixelBox{10, 10, 50, 40}, 4, 3);
  ASSERT_EQ(kinds.size(), 12u);
  for (int i = 0; i < 12; ++i)
    for (int j = 0; j < 12; ++j) EXPECT_EQ(kinds[size_t(i)] == kinds[size_t(j)], layout[i] == layout[j]) << i << " " << j;
  int a = -1, b = -1;
  ASSERT_TRUE(FindMatchingSwap(kinds, 4, 3, &a, &b));
  EXPECT_TRUE(b - a == 1 || b - a == 4) << "neighbours: " << a << ", " << b;
  std::vector<int> after = kinds;
  std::swap(after[size_t(a)], after[size_t(b)]);
  bool run = false;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      const int k = after[size_t(y * 4 + x)];
      run = run || (x + 2 < 4 && after[size_t(y * 4 + x + 1)] == k && after[size_t(y * 4 + x + 2)] == k) ||
            (y + 2 < 3 && after[size_t((y + 1) * 4 + x)] == k && after[size_t((y + 2) * 4 + x)] == k);
    }
  EXPECT_TRUE(run) << "the swap of " << a << " and " << b << " lines up no three";
  int c = -1, d = -1;
  // No line of a 2 x 2 board holds three; a board of the wrong size has no swap either.
  EXPECT_FALSE(FindMatchingSwap({0, 1, 1, 0}, 2, 2, &c, &d));
  EXPECT_FALSE(FindMatchingSwap(kinds, 4, 4, &c, &d));
  EXPECT_TRUE(ReadBoardKinds(image, PixelBox{10, 10, 80, 40}, 4, 3).empty()) << "a box off the image";
}
