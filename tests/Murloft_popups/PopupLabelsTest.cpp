// Popup pages that point at labels: the tag block's label and arrow, the start state of each page,
// the fades and the typing frame by frame, completing and closing, the bubble and the text it
// frames, and the backdrop and highlight drawn against a recording background and screenshot.
#include <cstring>
#include <string>
#include <vector>

#include "C3DContainerText.h"
#include "C3DObject.h"
#include "CBackground.h"
#include "CBubbleText.h"
#include "CPopupText.h"
#include "CScreenshot.h"
#include "InterfaceProbe.h"
#include "PopupsFixture.h"
#include "ScreenLayeredLabels.h"

namespace {

const float kTextSize[2] = {10.0f, 20.0f};

const char* const kLabelsFile =
    "layers\n"
    "layer draw=100,600,0 box=0,550,200,650\n"
    "layer draw=900,600,0 box=800,550,1000,650\n"
    "layer draw=500,700,0 box=400,650,600,750\n"
    "layer draw=50,50,0 box=0,0,100,100\n"
    "layer draw=150,600,0 box=100,550,200,650\n"
    "labels\n"
    "label layer=0 slide=40 at=-200,100,0 group=1\n"
    "label layer=1 slide=20 at=200,100,0 group=3\n"
    "label layer=2 at=0,300,0 group=2\n"
    "label layer=3 at=-400,-300,0 group=0\n"
    "label layer=4 slide=10 at=-150,120,0 group=1\n";
const char* const kLabelsModel =
    "layer l0 0 0 10 10\nlayer l1 0 0 10 10\nlayer l2 0 0 10 10\nlayer l3 0 0 10 10\nlayer l4 0 0 10 10\n";
const char* const kBubbleFiles[] = {
    "bubble_up_left.png",      "bubble_up.png",    "bubble_up_right.png",    "bubble_left.png",
    "bubble_body.png",         "bubble_right.png", "bubble_bottom_left.png", "bubble_bottom.png",
    "bubble_bottom_right.png", "bubble_arrow.png",
};

std::u16string Text(const WCHAR* text) { return text ? std::u16string(text) : std::u16string(); }

// Writes what the popups ask of it into the renderer's record.
class RecordingBackground : public CBackground {
 public:
  RecordingBackground(WorldData* worldData, TestRenderer* renderer)
      : CBackground(worldData), m_renderer(renderer) {}
  void Render(bool small, bool big, bool black, bool extra) override {
    m_renderer->Record("Background Render %d %d %d %d", small, big, black, extra);
  }
  void RenderFade(BYTE alpha) override { m_renderer->Record("Background RenderFade %u", alpha); }
  bool HasExtraBackgroundName() override { return extraName; }
  bool extraName = false;

 private:
  TestRenderer* m_renderer;
};

class PopupLabels : public PopupsTest {
 protected:
  void SetUp() override {
    LoadWorld("[BUBBLE_TEXT]\nBUBBLE_ARROW_TEXTURE_COUNT = 2\n");
    font = GiveFont();
    GiveStrings();
    world.SetPopupBorder(100);
    for (const char* name : kBubbleFiles)
      TextureBlocks::Add(std::u16string(name, name + std::strlen(name)), 4);
    bubble.reset(new CBubbleText(wd));
    ASSERT_EQ(bubble->Load(), RESULT_OK);
    labels.reset(new ScreenLayeredLabels(wd, 0));
    ASSERT_EQ(labels->Load(), RESULT_OK);
    labelsFile = Raw(kLabelsFile);
    auto stream = Stream(labelsFile);
    ASSERT_EQ(labels->ReadReleaseData(stream.get()), RESULT_OK);
    AddModel(u"_raw.full.Win32/_labels_0", kLabelsModel);
    ASSERT_EQ(labels->LoadReleaseModel(), RESULT_OK);
    background.reset(new RecordingBackground(wd, r));
    world.m_pLabels = labels.get();
    world.m_pBubbleText = bubble.get();
    world.m_pBackground = background.get();
    popup.reset(new CPopupText(wd));
    ASSERT_EQ(popup->Init(kTextSize), RESULT_OK);
  }
  void TearDown() override {
    popup->Unload();
    popup.reset();
    bubble->Unload();
    labels->Unload();
    PopupsTest::TearDown();
  }

  // Frames at the frame factor until the state changes; how many it took (at most 100).
  int FramesInState() {
    const PopupState before = popup->GetState();
    int frames = 0;
    while (popup->GetState() == before && frames < 100) {
      popup->Advance(kPopupEventUsed, 0.0f, true);
      ++frames;
    }
    return frames;
  }
  // Press the next button until the following page is on display.
  void Next() {
    if (popup->GetState() != PopupState::kShown) {
      ASSERT_EQ(popup->Advance(997, 0.0f, true), kPopupEventUsed);
    }
    ASSERT_EQ(popup->Advance(997, 0.0f, true), kPopupEventUsed);
  }

  PrintRecordingFont* font = nullptr;
  Bytes labelsFile;
  std::unique_ptr<CBubbleText> bubble;
  std::unique_ptr<ScreenLayeredLabels> labels;
  std::unique_ptr<RecordingBackground> background;
  std::unique_ptr<CPopupText> popup;
};

TEST_F(PopupLabels, EachPageTakesItsLabelArrowAndStartState) {
  popup->SetText(-1,
                 u"\\L=1\\First#\\L=5\\Same#\\L=2,A=1\\Right#Plain#\\L=1\\After plain#\\L=3\\Between#"
                 u"\\L=9\\Nowhere");
  struct Expected {
    const char16_t* text;
    INT label;
    PopupState state;
    UINT arrow;  // for the bubble pages
  };
  const Expected pages[] = {
      {u"First", 0, PopupState::kFadeOut, 0},       // nothing faded out before: a pause, then the fade in
      {u"Same", 4, PopupState::kTyping, 0},         // the same group: typed at once
      {u"Right", 1, PopupState::kFadeOut, 1},       // another group: the old highlight fades out
      {u"Plain", -1, PopupState::kShown, 0},        // no label: shown whole
      {u"After plain", 0, PopupState::kFadeIn, 0},  // a highlight still to fade: it fades in at once
      {u"Between", 2, PopupState::kShown, 0},       // no bubble
      {u"Nowhere", -1, PopupState::kShown, 0},      // past the labels: no label
  };
  popup->ShowNextPage(true);
  for (size_t i = 0; i < sizeof pages / sizeof pages[0]; ++i) {
    const Expected& e = pages[i];
    EXPECT_EQ(Text(popup->GetPageText()), e.text) << i;
    EXPECT_EQ(Probe(popup.get()).GetPointedLabel(), e.label) << i;
    EXPECT_EQ(popup->GetState(), e.state) << i;
    const bool bubblePage = e.label == 0 || e.label == 1 || e.label == 4;
    if (bubblePage) {
      EXPECT_EQ(Probe(bubble.get()).GetArrow()->GetTexture(0, 0), bubble->GetArrowTexture(e.arrow)) << i;
      EXPECT_EQ(Probe(popup.get()).GetContainer()->GetColor(), 0xFF000000u) << i << ": black in the bubble";
    } else {
      EXPECT_EQ(Text(popup->GetTypedText()), e.text) << i;
      EXPECT_EQ(Probe(popup.get()).GetContainer()->GetColor(), 0xFFFFFFFFu) << i;
    }
    if (i + 1 < sizeof pages / sizeof pages[0]) Next();
  }
  EXPECT_EQ(popup->Advance(997, 0.0f, true), kPopupClosedAtEnd);

  // Back from the end: each page points at its label again.
  popup->SetText(-1, u"\\L=1\\First#\\L=2\\Second#Third");
  popup->ShowNextPage(false);
  EXPECT_EQ(popup->GetState(), PopupState::kShown) << "without animation a bubble page is shown at once";
  Next();
  Next();
  EXPECT_EQ(Probe(popup.get()).GetPointedLabel(), -1);
  EXPECT_EQ(popup->Advance(995, 0.0f, true), kPopupEventUsed);
  EXPECT_EQ(Probe(popup.get()).GetPointedLabel(), 1);
  EXPECT_EQ(Text(popup->GetPageText()), u"Second");
  EXPECT_EQ(popup->Advance(995, 0.0f, true), kPopupEventUsed);
  EXPECT_EQ(Probe(popup.get()).GetPointedLabel(), 0);
  EXPECT_EQ(popup->Advance(995, 0.0f, true), 995);
  EXPECT_EQ(Text(popup->GetPageText()), u"First");
}

TEST_F(PopupLabels, TagsAreIgnoredWhileTheLabelsHaveNoModel) {
  labels->UnloadReleaseModel();
  popup->SetText(-1, u"\\L=1,A=1\\Text");
  popup->ShowNextPage(true);
  EXPECT_EQ(Probe(popup.get()).GetPointedLabel(), -1);
  EXPECT_EQ(Text(popup->GetPageText()), u"Text");
  EXPECT_EQ(popup->GetState(), PopupState::kShown);
  world.m_pLabels = nullptr;
  popup->SetText(-1, u"\\L=1\\Text");
  popup->ShowNextPage(true);
  EXPECT_EQ(Probe(popup.get()).GetPointedLabel(), -1);
}

TEST_F(PopupLabels, TheWrapMakesRoomForTheLabel) {
  std::u16string words;
  for (int i = 0; i < 60; ++i) words += u"word ";
  auto widest = [this] {
    size_t line = 0, most = 0;
    for (const WCHAR* c = popup->GetPageText(); *c; ++c) {
      line = *c == u'\n' ? 0 : line + 1;
      most = std::max(most, line);
    }
    return most * 10;
  };
  // Group 2: between the navigation buttons, (944 - 90) - 3 x 32 = 758 units.
  popup->SetText(-1, (u"\\L=3\\" + words).c_str());
  popup->ShowNextPage(false);
  EXPECT_LE(widest(), 758u);
  EXPECT_GT(widest(), 700u);
  // A sliding label narrows the screen's room by its slide: 924 - 40.
  popup->SetText(-1, (u"\\L=1\\" + words).c_str());
  popup->ShowNextPage(false);
  EXPECT_LE(widest(), 884u);
  EXPECT_GT(widest(), 830u);
}

TEST_F(PopupLabels, FadesAndTypingFrameByFrame) {
  popup->SetText(-1, u"\\L=1\\First#\\L=5\\");
  popup->ShowNextPage(true);
  ASSERT_EQ(popup->GetState(), PopupState::kFadeOut);
  EXPECT_EQ(Probe(popup.get()).GetFadingLabel(), -1);
  // ShowNextPage takes the page's first step itself.
  const int pause = FramesInState() + 1;
  EXPECT_GE(pause, 10);
  EXPECT_LE(pause, 11);
  ASSERT_EQ(popup->GetState(), PopupState::kFadeIn);
  const int fadeIn = FramesInState();
  EXPECT_GE(fadeIn, 10);
  EXPECT_LE(fadeIn, 11);
  ASSERT_EQ(popup->GetState(), PopupState::kTyping);
  EXPECT_EQ(popup->GetTypedCount(), 0u);
  popup->Advance(kPopupEventUsed, 0.0f, true);
  EXPECT_EQ(Text(popup->GetTypedText()), u"F") << "one character on the first tick";
  popup->Advance(kPopupEventUsed, 0.0f, true);
  EXPECT_EQ(Text(popup->GetTypedText()), u"Fir") << "two on every later one";
  popup->Advance(kPopupEventUsed, 0.0f, true);
  EXPECT_EQ(Text(popup->GetTypedText()), u"First");
  EXPECT_EQ(popup->GetState(), PopupState::kShown);

  // An empty page of the same group is typed at once and done.
  Next();
  EXPECT_EQ(Text(popup->GetPageText()), u"");
  EXPECT_EQ(popup->GetState(), PopupState::kShown) << "nothing to type";
  EXPECT_EQ(popup->Advance(996, 0.0f, true), kPopupClosedAtEnd) << "the last page closes";
}

TEST_F(PopupLabels, NextCompletesAPageFirst) {
  for (INT press : {996, 997}) {
    popup->SetText(-1, u"\\L=1\\First#Second");
    popup->ShowNextPage(true);
    ASSERT_EQ(popup->GetState(), PopupState::kFadeOut);
    EXPECT_EQ(popup->Advance(press, 0.0f, true), kPopupEventUsed) << press;
    EXPECT_EQ(popup->GetState(), PopupState::kShown) << press;
    EXPECT_EQ(Text(popup->GetTypedText()), u"First") << press;
    EXPECT_EQ(popup->GetTypedCount(), 5u);
    EXPECT_EQ(Probe(popup.get()).GetFadingLabel(), -1);
    EXPECT_EQ(popup->Advance(press, 0.0f, true), kPopupEventUsed) << press;
    EXPECT_EQ(Text(popup->GetPageText()), u"Second") << press;
    EXPECT_EQ(popup->Advance(press, 0.0f, true), kPopupClosedAtEnd) << press;
  }
  for (INT close : {998, 999}) {
    popup->SetText(-1, u"\\L=1\\Only");
    popup->ShowNextPage(true);
    EXPECT_EQ(popup->Advance(close, 0.0f, true), kPopupClosed) << "even while it fades";
    EXPECT_TRUE(popup->IsIdle());
  }
}

TEST_F(PopupLabels, TheBubbleFramesTheTypedTextAtTheLabel) {
  popup->SetText(-1, u"\\L=1\\First");
  popup->ShowNextPage(true);
  // 50 x 20 centred on the screen, moved to the label's point.
  EXPECT_FLOAT_EQ(Probe(popup.get()).GetTextOffset().x, 487.0f);
  EXPECT_FLOAT_EQ(Probe(popup.get()).GetTextOffset().y, 374.0f);
  EXPECT_FLOAT_EQ(bubble->GetFrame()->GetWidth(), 98.0f);
  EXPECT_FLOAT_EQ(bubble->GetFrame()->GetHeight(), 68.0f);

  r->ClearCalls();
  font->printed.clear();
  popup->Render();
  EXPECT_TRUE(font->printed.empty()) << "nothing during the fades";
  while (popup->GetState() != PopupState::kTyping) popup->Advance(kPopupEventUsed, 0.0f, true);
  popup->Render();
  ASSERT_EQ(font->printed.size(), 1u);
  EXPECT_EQ(font->printed[0].text, u"") << "nothing typed yet";
  EXPECT_EQ(r->CountCalls("Render 9"), 0) << "and no bubble";
  popup->Advance(kPopupEventUsed, 0.0f, true);
  // The bubble stands at the label's point from the screen's centre.
  const Matrix4* m = bubble->GetFrame()->GetMatrix();
  EXPECT_FLOAT_EQ(m->m[12], 512.0f - 200.0f);
  EXPECT_FLOAT_EQ(m->m[13], 384.0f + 100.0f);
  r->ClearCalls();
  font->printed.clear();
  popup->Render();
  EXPECT_EQ(r->CountCalls("Render 1"), 2) << "the arrow, and the font's mesh";
  EXPECT_EQ(r->CountCalls("Render 9"), 1) << "the frame";
  ASSERT_EQ(font->printed.size(), 1u);
  const PrintedText& p = font->printed[0];
  EXPECT_EQ(p.text, u"F");
  EXPECT_EQ(p.flags, 0u);
  EXPECT_EQ(p.color, 0xFF000000u);
  EXPECT_FLOAT_EQ(p.x, -200.0f + 487.0f);
  EXPECT_FLOAT_EQ(p.y, 100.0f + 374.0f);
}

TEST_F(PopupLabels, BackdropsAndHighlightsFollowTheArguments) {
  ASSERT_EQ(world.LoadScreenshot(), RESULT_OK);
  // Marked so that its draw can be told from the others.
  C3DObject* shot = world.GetScreenshot()->GetMesh();
  shot->SetWords(shot->GetKindFlags(), 0xABC);
  r->recordPlacements = true;
  popup->SetText(-1, u"\\L=1\\First#\\L=2\\Second");
  popup->ShowNextPage(false);

  struct Case {
    bool screenshot, black, extra, extraName;
    std::vector<std::string> expected;
  };
  const std::string highlight = "Place 0 of 0x28010/0x20C29 at 100 600 0 scale 1 1 color 0xFFFFFFFF";
  const std::string screenshotDraw = "Place 0 of 0x28010/0xABC at 512 384 0 scale 1 1 color 0xFFFFFFFF";
  const Case cases[] = {
      {true, false, true, false, {screenshotDraw, "Background Render 0 0 0 1", highlight}},
      {true, false, true, true, {"Background Render 0 0 0 1", highlight}},
      {false, false, true, false, {"Background Render 0 0 0 1", highlight}},
      {true, true, false, false, {screenshotDraw, "Background RenderFade 255", highlight}},
      {false, true, false, false, {"Background RenderFade 255", highlight}},
      {true, true, true, false, {screenshotDraw, "Background Render 0 0 0 1", highlight}},
      {true, false, false, false, {highlight}},
  };
  for (const Case& c : cases) {
    background->extraName = c.extraName;
    r->ClearCalls();
    popup->RenderHighlight(c.screenshot, c.black, c.extra);
    EXPECT_EQ(TakeDraws(), c.expected) << c.screenshot << c.black << c.extra << c.extraName;
  }

  // The highlight by state: the old label fades out, the new one fades in, then stays.
  popup->Advance(997, 0.0f, true);
  ASSERT_EQ(popup->GetState(), PopupState::kFadeOut);
  ASSERT_EQ(Probe(popup.get()).GetFadingLabel(), 0);
  for (int i = 0; i < 5; ++i) popup->Advance(kPopupEventUsed, 0.0f, true);
  r->ClearCalls();
  popup->RenderHighlight(false, false, false);
  // Label 1 slides out to the left by 40 x (1 - t): six steps in (ShowNextPage took the first),
  // at t = 1 - 0.6 it stands 24 out.
  EXPECT_EQ(TakeDraws(),
            (std::vector<std::string>{"Place 0 of 0x28010/0x20C29 at 76 600 0 scale 1 1 color 0xFFFFFFFF"}));
  while (popup->GetState() == PopupState::kFadeOut) popup->Advance(kPopupEventUsed, 0.0f, true);
  for (int i = 0; i < 5; ++i) popup->Advance(kPopupEventUsed, 0.0f, true);
  r->ClearCalls();
  popup->RenderHighlight(false, false, false);
  // Label 2 slides in from the right by 20 x (1 - t): at t = 0.5 it stands 10 out.
  EXPECT_EQ(TakeDraws(),
            (std::vector<std::string>{"Place 1 of 0x28010/0x20C29 at 910 600 0 scale 1 1 color 0xFFFFFFFF"}));
  popup->Advance(996, 0.0f, true);
  r->ClearCalls();
  popup->RenderHighlight(false, false, false);
  EXPECT_EQ(TakeDraws(),
            (std::vector<std::string>{"Place 1 of 0x28010/0x20C29 at 900 600 0 scale 1 1 color 0xFFFFFFFF"}));
}

}  // namespace
