/*
 * Builds dialogs from menu records and checks where everything ends up: frame sizes, node
 * positions, hit margins, colours and drawn labels. BuildDialog measures the texts, sizes one
 * frame shared by the items and one shared by the buttons, and makes nodes that the tests then
 * find by id. The expected numbers rest on a 1024 by 768 screen and a font whose glyphs are 10
 * wide and 20 high, with 20 units of margin added to a text's width. Later tests cover rebuilding,
 * loading, unloading, the release data and the placeholder text.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "C3DObject.h"
#include "CStreamMemory.h"
#include "TestDialog.h"

namespace {

constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr DWORD kGrey = 0xff7f7f7f;
// The gap between rows is 2% of the screen height, 15.36 units.
constexpr float kRowGap = 768.0f * 0.02f;

// ---- frames of a few button sets ----

TEST_F(Dialogs, AWideTextGivesBothFramesOneWidth) {
  // The wide text is what couples the frames: by itself the button would need just 2 * 10 + 20 =
  // 40 units.
  d.Add(1, kMenuWideText, u"Hello world");
  d.Add(2, kMenuButton, u"OK");
  ASSERT_EQ(d.BuildDialog(7), RESULT_OK);
  EXPECT_EQ(d.GetDialogKind(), 7);
  // 11 glyphs of 10 units and the margin of 2 font widths.
  EXPECT_FLOAT_EQ(d.ItemFrame()->GetWidth(), 130.0f);
  EXPECT_FLOAT_EQ(d.ButtonFrame()->GetWidth(), 130.0f);
  // An item frame is half a line higher than its text, 10 + 20 = 30, while a button frame is as
  // high as its line.
  EXPECT_FLOAT_EQ(d.ItemFrame()->GetHeight(), 0.5f * 20.0f + 20.0f);
  EXPECT_FLOAT_EQ(d.ButtonFrame()->GetHeight(), 20.0f);
  EXPECT_EQ(d.shownIn, d.GetDialogContainer());
}

TEST_F(Dialogs, WithoutAWideTextEachFrameTakesItsOwnWidest) {
  d.Add(1, kMenuText, u"Hello world");
  d.Add(2, kMenuButton, u"OK");
  d.Add(3, kMenuButton, u"Cancel");
  ASSERT_EQ(d.BuildDialog(0), RESULT_OK);
  EXPECT_FLOAT_EQ(d.ItemFrame()->GetWidth(), 130.0f);
  // The widest button text counts, not the last or the first: Cancel gives 6 * 10 + 20 = 80.
  EXPECT_FLOAT_EQ(d.ButtonFrame()->GetWidth(), 80.0f);
  // The frames were laid out with the border as their corner size.
  Vector3 corner;
  d.ButtonFrame()->GetMesh()->GetPosition(&corner, 3);
  EXPECT_FLOAT_EQ(corner.x, -40.0f + 6.0f);
}

TEST_F(Dialogs, RowsStackByFrameHeightsAroundTheAnchor) {
  d.Add(1, kMenuText, u"Title");
  d.Add(2, kMenuButton, u"OK");
  ASSERT_EQ(d.BuildDialog(0), RESULT_OK);
  C3DContainer* title = Node(1);
  C3DContainer* ok = Node(2);
  ASSERT_NE(title, nullptr);
  ASSERT_NE(ok, nullptr);
  // Neighbouring rows are apart by the gap and half of both frame heights: 15.36 + 25 = 40.36.
  // Half of that above the middle of the screen puts the first row at 363.82, so the stack is
  // centred on the anchor.
  const float step = kRowGap + (30.0f + 20.0f) / 2.0f;
  const float top = 768.0f * 0.5f - step / 2.0f;
  EXPECT_FLOAT_EQ(Position(title).x, 512.0f);
  EXPECT_NEAR(Position(title).y, top, 1e-3f);
  EXPECT_FLOAT_EQ(Position(ok).x, 512.0f);
  EXPECT_NEAR(Position(ok).y, top + step, 1e-3f);
  // Each node is hit over its own frame.
  float margins[4];
  title->GetMargins(margins);
  // Margins are half sizes, horizontal before vertical: Title is 5 * 10 + 20 = 70 wide and 30
  // high, which gives 35 and 15. OK, at 40 by 20, gives 20 and 10.
  EXPECT_FLOAT_EQ(margins[0], 35.0f);
  EXPECT_FLOAT_EQ(margins[1], 15.0f);
  ok->GetMargins(margins);
  EXPECT_FLOAT_EQ(margins[2], 20.0f);
  EXPECT_FLOAT_EQ(margins[3], 10.0f);

  d.Render();
  ASSERT_EQ(DrawnLabels().size(), 2u);
  EXPECT_EQ(DrawnLabels()[0].text, u"Title");
  EXPECT_NEAR(DrawnLabels()[0].y, top, 1e-3f);
  EXPECT_EQ(DrawnLabels()[1].text, u"OK");
  EXPECT_EQ(DrawnLabels()[1].flags, 3);
  EXPECT_FLOAT_EQ(DrawnLabels()[1].sx, 10.0f);
  EXPECT_FLOAT_EQ(DrawnLabels()[1].sy, 20.0f);
  EXPECT_EQ(DrawnLabels()[1].data, t.world);
}

TEST_F(Dialogs, ThreeColumnsShareARowAndAOneColumnRecordStartsTheNext) {
  d.Add(10, kMenuButton, u"A", 3);
  d.Add(11, kMenuButton, u"B", 3);
  d.Add(12, kMenuButton, u"C", 3);
  d.Add(13, kMenuButton, u"D", 1);
  ASSERT_EQ(d.BuildDialog(0), RESULT_OK);
  // The buttons are 30 wide, so half is 15 and the outer columns stand 2.5 * 15 = 37.5 from the
  // centre, leaving 7.5 units between two frames.
  const float half = (10.0f + 20.0f) / 2.0f;
  const float step = kRowGap + 20.0f;
  const float top = 384.0f - step / 2.0f;
  const float xs[] = {512.0f - 2.5f * half, 512.0f, 512.0f + 2.5f * half, 512.0f};
  const float ys[] = {top, top, top, top + step};
  for (int i = 0; i < 4; ++i) {
    C3DContainer* node = Node(DWORD(10 + i));
    ASSERT_NE(node, nullptr);
    EXPECT_NEAR(Position(node).x, xs[i], 1e-3f) << i;
    EXPECT_NEAR(Position(node).y, ys[i], 1e-3f) << i;
  }
}

TEST_F(Dialogs, TwoColumnsSitEitherSideOfTheCentre) {
  d.Add(10, kMenuButton, u"Yes", 2);
  d.Add(11, kMenuButton, u"No", 2);
  // The third record finds both columns taken and goes to the left column of a new row.
  d.Add(12, kMenuButton, u"Left", 2);
  ASSERT_EQ(d.BuildDialog(0), RESULT_OK);
  // The longest text, Left, sets the width of 60 for the three buttons. The centres are then 32.25
  // either side of the middle, with 4.5 units between the frames.
  const float half = (40.0f + 20.0f) / 2.0f;
  EXPECT_NEAR(Position(Node(10)).x, 512.0f - 1.075f * half, 1e-3f);
  EXPECT_NEAR(Position(Node(11)).x, 512.0f + 1.075f * half, 1e-3f);
  EXPECT_NEAR(Position(Node(12)).x, 512.0f - 1.075f * half, 1e-3f);
  EXPECT_FLOAT_EQ(Position(Node(10)).y, Position(Node(11)).y);
  EXPECT_GT(Position(Node(12)).y, Position(Node(11)).y);
}

TEST_F(Dialogs, ParagraphsWrapToTheirWidthAndKeepTheirFewestLines) {
  d.Add(20, kMenuParagraph, u"aaa bbb ccc");
  // 75 units hold seven glyphs, so the first line is "aaa bbb" with 70 and the space before ccc
  // becomes the line break.
  d.wrapWidths[20] = 75;
  d.minimumLines[20] = 3;
  // A bar in a text is a forced line break, also in a text that does not wrap.
  d.Add(21, kMenuText, u"one|two");
  ASSERT_EQ(d.BuildDialog(0), RESULT_OK);
  auto* paragraph = static_cast<C3DContainer*>(Node(20));
  ASSERT_NE(paragraph, nullptr);
  C3DContainerText* text = nullptr;
  C3DContainerText* other = nullptr;
  // The comma operator runs GetFirst and drops its result; the loop starts from the node that
  // Find(nullptr) gives, since it steps along the nodes by next.
  for (FIFOListNode* n = (paragraph->GetChildren()->GetFirst(), paragraph->GetChildren()->Find(nullptr)); n;
       n = n->next) {
    auto* child = static_cast<C3DContainer*>(n->value);
    // The kind tag has to be checked before the cast, because a node's children are of different
    // container classes.
    if (child->GetKindTag() == kContainerText) text = static_cast<C3DContainerText*>(child);
  }
  C3DContainer* second = Node(21);
  for (FIFOListNode* n = (second->GetChildren()->GetFirst(), second->GetChildren()->Find(nullptr)); n; n = n->next) {
    auto* child = static_cast<C3DContainer*>(n->value);
    if (child->GetKindTag() == kContainerText) other = static_cast<C3DContainerText*>(child);
  }
  ASSERT_NE(text, nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(Shown(text), u"aaa bbb\nccc");
  EXPECT_EQ(Shown(other), u"one\ntwo");
  // 70 wide over two lines, raised to three lines: 60 high.
  EXPECT_FLOAT_EQ(d.ItemFrame()->GetWidth(), 70.0f + 20.0f);
  EXPECT_FLOAT_EQ(d.ItemFrame()->GetHeight(), 10.0f + 60.0f);
}

TEST_F(Dialogs, AParagraphWrapsToTheScreenLessTheTextBorderByDefault) {
  // The record is asked about directly, without building. No wrap width was given for it, so the
  // default applies: 1024 less a border of 24.
  MenuButton record = {1, -1, kMenuParagraph, 0, 0, 0, 0, 0.0f};
  EXPECT_EQ(d.GetItemWidth(&record), 1024 - 24);
  EXPECT_EQ(d.GetItemMode(&record), 1);
}

// ---- shadows, side buttons and states ----

TEST_F(Dialogs, ShadowsAndSideButtonsSitAroundTheirItem) {
  // The plain flag adds a side button. Its copy shifted by 4 goes with a white one that can be
  // hit, the copy shifted by 8 with a grey one that has no hit margins.
  const DWORD flags = kSideLeftOutside | (kSideLeftOutside << 4) | kSideRightInside | (kSideRightInside << 8);
  // The final 1 asks for shadows, which the frame and both side buttons then get.
  d.Add(30, kMenuButton, u"Go", 0, kMenuNormal, flags, 1);
  ASSERT_EQ(d.BuildDialog(0), RESULT_OK);
  C3DContainer* node = Node(30);
  ASSERT_NE(node, nullptr);
  const Vector3 at = Position(node);
  std::vector<C3DContainer*> children;
  for (FIFOListNode* n = (node->GetChildren()->GetFirst(), node->GetChildren()->Find(nullptr)); n; n = n->next)
    children.push_back(static_cast<C3DContainer*>(n->value));
  // Frame shadow, two side shadows, the text, two side buttons.
  ASSERT_EQ(children.size(), 6u);
  auto* frameShadow = static_cast<C3DContainerObject*>(children[0]);
  EXPECT_EQ(frameShadow->GetObject(), d.ButtonFrame());
  EXPECT_EQ(frameShadow->GetColor(), 0x40000000u);
  // Shadows hang 8 units below what they belong to, in black at a quarter of full opacity.
  EXPECT_FLOAT_EQ(Position(frameShadow).y - at.y, 8.0f);
  // An outside button stands 4.88% of the screen width beyond the frame's edge: 49.97 + 20 = 69.97
  // from the centre of the 40 wide button.
  const float outside = 1024.0f * 0.0488f + 20.0f;
  EXPECT_NEAR(Position(children[1]).x - at.x, -outside, 1e-3f);
  EXPECT_FLOAT_EQ(Position(children[1]).y - at.y, 8.0f);
  EXPECT_EQ(children[1]->GetColor(), 0x40000000u);
  // An inside button is drawn in from the edge by the border of 6, so 14 from the centre. It
  // stands 5 above the middle, and its shadow 8 lower, at 3.
  EXPECT_FLOAT_EQ(Position(children[2]).x - at.x, 20.0f - 6.0f);
  EXPECT_FLOAT_EQ(Position(children[2]).y - at.y, (0.5f - 1.0f) * 10.0f + 8.0f);
  EXPECT_EQ(children[3]->GetKindTag(), kContainerText);

  // A side button's id is the record id combined with its side flag, so record ids must leave
  // those bits free.
  C3DContainer* left = Node(30 | kSideLeftOutside);
  C3DContainer* right = Node(30 | kSideRightInside);
  ASSERT_EQ(left, children[4]);
  ASSERT_EQ(right, children[5]);
  EXPECT_EQ(static_cast<C3DContainerObject*>(left)->GetObject(), d.GetItemsMesh());
  EXPECT_EQ(static_cast<C3DContainerObject*>(left)->GetGroup(), 1);
  EXPECT_NEAR(Position(left).x - at.x, -outside, 1e-3f);
  EXPECT_FLOAT_EQ(Position(right).y - at.y, -5.0f);
  float margins[4];
  left->GetMargins(margins);
  EXPECT_FLOAT_EQ(margins[0], 15.0f);
  right->GetMargins(margins);
  EXPECT_FLOAT_EQ(margins[0], 0.0f);
  EXPECT_EQ(left->GetColor(), kWhite);
  EXPECT_EQ(right->GetColor(), kGrey);
  // The texture is asked for once for each side shadow and once more for each side button, always
  // with the record's id.
  const std::vector<std::pair<DWORD, INT>> asked = {
      {kSideLeftOutside, 30}, {kSideRightInside, 30}, {kSideLeftOutside, 30}, {kSideRightInside, 30}};
  EXPECT_EQ(d.sideTextures, asked);
}

TEST_F(Dialogs, InnerSideButtonsAreHitOverTwiceTheirHalfSize) {
  d.Add(30, kMenuButton, u"Go", 0, kMenuNormal, kSideLeftInside | (kSideLeftInside << 4));
  ASSERT_EQ(d.BuildDialog(0), RESULT_OK);
  C3DContainer* inner = Node(30 | kSideLeftInside);
  ASSERT_NE(inner, nullptr);
  float margins[4];
  inner->GetMargins(margins);
  EXPECT_FLOAT_EQ(margins[3], 10.0f);
  // The mirror image of the right side: 6 units in from the left edge at -20.
  EXPECT_FLOAT_EQ(Position(inner).x - Position(Node(30)).x, 6.0f - 20.0f);
}

TEST_F(Dialogs, StatesColourWhatIsStillWhiteAndADisabledItemIsNeverHit) {
  d.Add(31, kMenuButton, u"Dim", 0, kMenuDimmed, 0, 1);
  d.Add(32, kMenuButton, u"Off", 0, kMenuDisabled, kSideLeftInside | (kSideLeftInside << 4));
  d.Add(33, kMenuButton, u"On", 0, kMenuNormal, 0, 0, 77);
  ASSERT_EQ(d.BuildDialog(0), RESULT_OK);
  C3DContainer* dimmed = Node(31);
  EXPECT_EQ(dimmed->GetColor(), kGrey);
  std::vector<C3DContainer*> children;
  for (FIFOListNode* n = (dimmed->GetChildren()->GetFirst(), dimmed->GetChildren()->Find(nullptr)); n; n = n->next)
    children.push_back(static_cast<C3DContainer*>(n->value));
  ASSERT_EQ(children.size(), 2u);
  // The state colour replaces white alone, so the shadow keeps its own colour while the text turns
  // grey.
  EXPECT_EQ(children[0]->GetColor(), 0x40000000u);
  EXPECT_EQ(children[1]->GetColor(), kGrey);

  C3DContainer* disabled = Node(32);
  // Disabled is the same grey as dimmed but also partly transparent, with an alpha of 0xaf.
  EXPECT_EQ(disabled->GetColor(), 0xaf7f7f7fu);
  float margins[4];
  disabled->GetMargins(margins);
  EXPECT_EQ(margins[0] + margins[1] + margins[2] + margins[3], 0.0f);
  // Disabling the item takes the hit area from its side button as well, although its flags ask for
  // one that can be hit.
  Node(32 | kSideLeftInside)->GetMargins(margins);
  EXPECT_EQ(margins[0] + margins[1] + margins[2] + margins[3], 0.0f);
  // The very centre of the item is the strictest point to try: with zero margins even that finds
  // nothing.
  const float point[2] = {Position(disabled).x, Position(disabled).y};
  EXPECT_EQ(d.GetDialogContainer()->FindAt(point), nullptr);

  // The event id names the node; the record id stays the label's.
  EXPECT_NE(Node(77), nullptr);
  EXPECT_EQ(Node(33), nullptr);
}

// ---- sliders ----

TEST_F(Dialogs, ASliderWidensTheItemsAndLightsItsBarsUpToItsValue) {
  d.Add(40, kMenuSlider, u"Music");
  d.sliderValues[40] = 0.5f;
  d.Add(2, kMenuButton, u"OK");
  ASSERT_EQ(d.BuildDialog(0), RESULT_OK);
  // 50 for the label, 47 tick half widths, the margin; as high as a line.
  EXPECT_FLOAT_EQ(d.ItemFrame()->GetWidth(), 50.0f + 47.0f * 4.0f + 20.0f);
  EXPECT_FLOAT_EQ(d.ItemFrame()->GetHeight(), 10.0f + 20.0f);
  C3DContainer* row = Node(40);
  const Vector3 at = Position(row);
  for (int j = 0; j <= 10; ++j) {
    auto* bar = static_cast<C3DContainerObject*>(Node(DWORD(41000 + j)));
    ASSERT_NE(bar, nullptr) << j;
    EXPECT_EQ(bar->GetObject(), d.GetTickMesh());
    EXPECT_EQ(bar->GetGroup(), 0);
    EXPECT_EQ(bar->GetColor(), j <= 5 ? kWhite : kGrey) << j;
    // Bars grow from a quarter of the full height at j = 0 to about 0.93 of it at j = 10.
    const float s = 0.25f + float(j) * 0.75f / 11.0f;
    EXPECT_NEAR(Position(bar).x - at.x, 25.0f + (4.0f * float(j) - 16.0f) * 4.0f, 1e-3f);
    // The offset keeps the lower ends level. A bar reaches 6 * s below its centre, so each ends
    // 0.85 * 6 = 5.1 below the row: 3.6 + 1.5 for the first bar.
    EXPECT_NEAR(Position(bar).y - at.y, (0.85f - s) * 6.0f, 1e-4f);
    // Element 5 of the matrix is the vertical scale and element 0 the horizontal one, which stays
    // 1 because bars differ in height alone.
    EXPECT_NEAR((*bar->GetWorldMatrix())[5], s, 1e-6f);
    EXPECT_NEAR((*bar->GetWorldMatrix())[0], 1.0f, 1e-6f);
  }
  d.Render();
  ASSERT_FALSE(DrawnLabels().empty());
  EXPECT_EQ(DrawnLabels()[0].text, u"Music");
  // The label is moved 22 tick half widths, 88 units, to the left to make room for the bars.
  EXPECT_NEAR(DrawnLabels()[0].x, at.x - 22.0f * 4.0f, 1e-3f);
}

TEST_F(Dialogs, ASliderWithoutAValueIsAllDimmed) {
  // No entry in sliderValues is not the same as a value of 0, which would still light bar 0.
  d.Add(40, kMenuSlider, u"Music");
  ASSERT_EQ(d.BuildDialog(0), RESULT_OK);
  for (int j = 0; j <= 10; ++j) EXPECT_EQ(Node(DWORD(41000 + j))->GetColor(), kGrey) << j;
}

// ---- building again, loading and unloading ----

TEST_F(Dialogs, BuildingAgainReplacesTheDialog) {
  d.Add(1, kMenuText, u"Title");
  d.Add(2, kMenuButton, u"OK");
  ASSERT_EQ(d.BuildDialog(0), RESULT_OK);
  C3DContainer* first = d.GetDialogContainer();
  const UINT containers = r->GetContainerList()->GetCount();
  ASSERT_EQ(d.BuildDialog(0), RESULT_OK);
  // The dialog's container stays while the nodes under it are made anew. An equal count shows that
  // the old nodes were given back and did not pile up.
  EXPECT_EQ(d.GetDialogContainer(), first);
  EXPECT_EQ(r->GetContainerList()->GetCount(), containers);
  d.records.pop_back();
  ASSERT_EQ(d.BuildDialog(1), RESULT_OK);
  EXPECT_EQ(Node(2), nullptr);
  EXPECT_LT(r->GetContainerList()->GetCount(), containers);
}

TEST_F(Dialogs, NothingIsBuiltWithoutBothFrames) {
  // This dialog never had its frames made, so BuildDialog stops before there is a container; the
  // kind is stored all the same.
  TestDialog bare(wd);
  bare.Add(1, kMenuButton, u"OK");
  EXPECT_EQ(bare.BuildDialog(3), RESULT_FAIL);
  EXPECT_EQ(bare.GetDialogContainer(), nullptr);
  EXPECT_EQ(bare.GetDialogKind(), 3);
}

TEST_F(Dialogs, LoadMakesTheTexturedTickQuad) {
  C3DObject* tick = d.GetTickMesh();
  ASSERT_NE(tick, nullptr);
  EXPECT_EQ(tick->GetGroupCount(), 1u);
  Vector3 p;
  tick->GetPosition(&p, 0);
  // Corners 0 and 3 lie opposite each other, so these two show a quad of 8 by 12 centred on its
  // origin.
  EXPECT_FLOAT_EQ(p.x, -4.0f);
  EXPECT_FLOAT_EQ(p.y, -6.0f);
  tick->GetPosition(&p, 3);
  EXPECT_FLOAT_EQ(p.x, 4.0f);
  EXPECT_FLOAT_EQ(p.y, 6.0f);
  ASSERT_NE(tick->GetTexture(0, 0), nullptr);
  EXPECT_EQ(tick->GetTexture(0, 0)->GetWidth(), 4);
  EXPECT_EQ(tick->GetTexture(0, 0)->GetFormat(), 82u);
}

TEST_F(Dialogs, AMissingSliderTextureFailsLoad) {
  // With no blocks left the static lookup fails for any name, and the error text tells which file
  // was wanted.
  TextureBlocks::Blocks().clear();
  TestDialog other(wd);
  EXPECT_EQ(other.Load(), RESULT_FAIL);
  EXPECT_EQ(Text(wd->errorText), u"Missing file: buttons.slider.png");
  // Unload also follows a failed Load, to give back what was made before the texture was missed.
  other.Unload();
}

TEST_F(Dialogs, CreateButtonsPlacesTheFiveHiddenNavigationButtons) {
  EXPECT_EQ(d.GetItemsMesh()->GetGroupCount(), 44u);
  for (int k = 0; k < kNavigationCount; ++k) {
    const NavigationButton* nav = d.GetNavigationButton(k);
    ASSERT_NE(nav->object, nullptr);
    EXPECT_EQ(INT(nav->object->GetId()), kNavigationIds[k]);
    EXPECT_EQ(nav->object->GetObject(), d.GetItemsMesh());
    // The id picks the picture in the shared mesh: 995 uses group 0 and 999 group 4.
    EXPECT_EQ(nav->object->GetGroup(), kNavigationIds[k] - 995);
    EXPECT_FALSE(nav->object->IsVisible());
    float margins[4];
    nav->object->GetMargins(margins);
    EXPECT_FLOAT_EQ(margins[1], 1.5f * 15.0f);
  }
  // Hidden nodes keep their last place: the buttons take theirs once shown.
  d.ShowButtons(true, true, true, true);
  d.UpdateButtons();
  EXPECT_FLOAT_EQ(Position(d.GetNavigationButton(2)->object).x, 300.0f);
  EXPECT_FLOAT_EQ(Position(d.GetNavigationButton(2)->object).y, 700.0f);
}

TEST_F(Dialogs, UnloadGivesEverythingBack) {
  d.Add(40, kMenuSlider, u"Music", 0, kMenuNormal, kSideLeftOutside, 1);
  d.Add(2, kMenuButton, u"OK");
  d.GiveStringIndices(8);
  ASSERT_EQ(d.BuildDialog(0), RESULT_OK);
  // The game's dialog hangs navigation buttons in its dialog too.
  d.GetDialogContainer()->AddChild(d.GetNavigationButton(0)->object, true);
  ASSERT_EQ(d.Unload(), RESULT_OK);
  EXPECT_EQ(d.ItemFrame(), nullptr);
  EXPECT_EQ(d.ButtonFrame(), nullptr);
  EXPECT_EQ(d.GetDialogContainer(), nullptr);
  EXPECT_EQ(d.GetButtonContainer(), nullptr);
  EXPECT_EQ(r->GetContainerList()->GetCount(), 0u);
  // Only the test's font keeps a mesh.
  EXPECT_EQ(r->Live(TEST_OBJECT), 1);
}

TEST_F(Dialogs, ReleaseDataGivesTheBorderAndTheClickSound) {
  const float border = 12.5f;
  DWORD bits;
  std::memcpy(&bits, &border, 4);
  // Six bytes with the low byte first: four for the border as a float and two for the sound index,
  // so 0x07, 0x01 reads as 0x0107.
  const BYTE good[6] = {BYTE(bits), BYTE(bits >> 8), BYTE(bits >> 16), BYTE(bits >> 24), 0x07, 0x01};
  CStreamMemory stream(STREAM_READ, good, sizeof good);
  ASSERT_EQ(stream.Open(), RESULT_OK);
  EXPECT_EQ(d.ReadReleaseData(&stream), RESULT_OK);
  EXPECT_FLOAT_EQ(d.GetScale(), 12.5f);
  EXPECT_EQ(d.GetSoundIndex(), 0x0107);

  // Five bytes end in the middle of the sound index, and half an index must fail the read.
  CStreamMemory shortStream(STREAM_READ, good, 5);
  ASSERT_EQ(shortStream.Open(), RESULT_OK);
  EXPECT_EQ(d.ReadReleaseData(&shortStream), RESULT_FAIL);
  // A border that is not a number, infinite or negative would spoil the sizes computed from it, so
  // the read refuses it.
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -3.0f}) {
    std::memcpy(&bits, &bad, 4);
    const BYTE data[6] = {BYTE(bits), BYTE(bits >> 8), BYTE(bits >> 16), BYTE(bits >> 24), 0, 0};
    CStreamMemory s(STREAM_READ, data, sizeof data);
    ASSERT_EQ(s.Open(), RESULT_OK);
    EXPECT_EQ(d.ReadReleaseData(&s), RESULT_FAIL);
  }
  // The failed reads above left the border of the last good one in place.
  EXPECT_FLOAT_EQ(d.GetScale(), 12.5f);
  EXPECT_EQ(d.ReadReleaseData(nullptr), RESULT_FAIL);
}

TEST_F(Dialogs, WithoutAudioTheClickSoundIsLeftAlone) {
  const BYTE data[6] = {0, 0, 0x40, 0x40, 0x03, 0x00};
  CStreamMemory stream(STREAM_READ, data, sizeof data);
  ASSERT_EQ(stream.Open(), RESULT_OK);
  ASSERT_EQ(d.ReadReleaseData(&stream), RESULT_OK);
  // Having no audio counts as success, so callers need no check of their own, and the index read
  // from the data is kept.
  EXPECT_EQ(d.PlaySound(), RESULT_OK);
  d.ReplaySound();
  EXPECT_EQ(d.GetSoundIndex(), 3);
}

TEST_F(Dialogs, TheWidestCharacterFillsThePlaceholder) {
  FontPointer wide = MakeFont(u'W');
  d.font = wide.get();
  WCHAR out[8];
  // The arguments after the buffer are its size, the wanted length, the characters to choose from
  // and a width limit, where 0 means no limit.
  d.FillWithWidestChar(out, 8, 5, u"aWbW", 0);
  EXPECT_EQ(Text(out), u"WWWWW");
  // Cut to what fits the width (20 units a W), then to the buffer.
  d.FillWithWidestChar(out, 8, 5, u"aWb", 70);
  EXPECT_EQ(Text(out), u"WWW");
  // A buffer of 4 holds three characters and the terminator. With a and b equally wide, the first
  // in the list is taken.
  d.FillWithWidestChar(out, 4, 50, u"ab", 0);
  EXPECT_EQ(Text(out), u"aaa");
  d.FillWithWidestChar(out, 8, 5, u"", 0);
  EXPECT_EQ(Text(out), u"");
  // The dialog holds a plain pointer, so it goes back to the fixture's font before wide is deleted
  // at the end of the test.
  d.font = font.get();
}

}  // namespace
