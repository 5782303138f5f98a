// The toolbar's list: its settings and layout, adding and merging by key, the removal rules, the
// entries' states over f32 ticks, the visible slots and the centring, and the drawing of texts and
// silhouettes.
#include <cmath>
#include <string>
#include <vector>

#include "InterfaceProbe.h"
#include "ToolbarFixture.h"

namespace {

// The picture size handed to AddObject in most tests. In mode 0 the layout rests on the text
// widths, so its values matter there only where the merge is checked.
const float kSize[2] = {40.0f, 20.0f};

TEST_F(ToolbarTest, LoadReadsTheSettingsAndLaysOutModeZero) {
  ASSERT_EQ(Make(), 0);
  EXPECT_EQ(toolbar->GetMode(), kToolbarTexts);
  EXPECT_FLOAT_EQ(toolbar->GetMenubarWidth(), 64.0f);
  EXPECT_FLOAT_EQ(toolbar->GetBarHeight(), 45.0f);
  EXPECT_FLOAT_EQ(toolbar->GetModeRecord(1).height, 90.0f);
  EXPECT_EQ(toolbar->GetModeRecord(0).barColor, 0xFF000000u);
  EXPECT_EQ(toolbar->GetModeRecord(1).textColor, 0xFFFFFFFFu);
  EXPECT_EQ(Probe(toolbar.get()).GetTextFadeColor(), 0xFFFF0000u);
  EXPECT_FLOAT_EQ(Probe(toolbar.get()).GetBorderHeight(), 22.0f);
  // 1024 - 64 - 2 = 958, the room that the slot and centring tests below work with.
  EXPECT_FLOAT_EQ(Probe(toolbar.get()).GetBaseAvailableWidth(), 1024.0f - 64.0f - 2.0f);
  EXPECT_FLOAT_EQ(Probe(toolbar.get()).GetAvailableWidth(), Probe(toolbar.get()).GetBaseAvailableWidth());
  EXPECT_FLOAT_EQ(Probe(toolbar.get()).GetSwitchFrontHalfWidth(), 55.0f);
  EXPECT_FLOAT_EQ(Probe(toolbar.get()).GetSwitchTravel(), 26.5f);
  // The front is 2 x 55 = 110 wide and placed by its centre: 1024 - 55 = 969 puts its right edge
  // on the screen's edge.
  EXPECT_FLOAT_EQ(Probe(toolbar.get()).GetSwitchPosition()[0], 969.0f);
  EXPECT_FLOAT_EQ(Probe(toolbar.get()).GetSwitchPosition()[1], 736.0f);
  EXPECT_FLOAT_EQ(toolbar->GetButtonPosition(kToolbarPause)[1], 645.0f);
  EXPECT_TRUE(toolbar->IsCollapsed());
  EXPECT_FLOAT_EQ(Probe(toolbar.get()).GetSwitchSlide(), 1.0f);
  EXPECT_EQ(world->GetMenubarWidth(), 0.0f) << "the test world answers its own field";

  // The strip: as wide as its texture, ending at the menubar width, as tall as the screen.
  Vector3 p;
  // Vertex 3 is the corner with the greatest x and y, so one vertex gives both the strip's right
  // edge and its full height.
  Probe(toolbar.get()).GetMenubarStrip()->GetPosition(&p, 3);
  EXPECT_FLOAT_EQ(p.x, 64.0f);
  EXPECT_FLOAT_EQ(p.y, 768.0f);

  // The other mode, the settings scaled and coloured.
  toolbar->Unload();
  toolbar.reset();
  // TearDown is called by hand so that Make can build a second world inside one test. The
  // framework calls it once more after the body.
  TearDown();
  ToolbarOptions o;
  o.settings =
      std::string(kSizedNames) +
      "[TOOLBAR]\nTOOLBAR_HEIGHT_IMAGES_AND_TEXTS_SIZE = 100\nTOOLBAR_HEIGHT_IMAGES_AND_TEXTS_COLOR_R = 258\n"
      "TOOLBAR_TEXT_FADE_COLOR_G = 16\nTOOLBAR_TEXT_SIZE_START_X = 10\n";
  ASSERT_EQ(Make(o), 0);
  EXPECT_EQ(toolbar->SetMode(kToolbarImages), 0);
  EXPECT_FLOAT_EQ(toolbar->GetBarHeight(), 100.0f);
  // Only the low byte of a colour setting is kept: 258 is 0x102 and gives 02 in the red place. The
  // channels that the settings leave out stay at FF.
  EXPECT_EQ(toolbar->GetModeRecord(1).barColor, 0xFF02FFFFu);
  EXPECT_EQ(Probe(toolbar.get()).GetTextFadeColor(), 0xFFFF1000u);
  EXPECT_FLOAT_EQ(Probe(toolbar.get()).GetStartX(), 10.0f);
  // A refused mode returns the failure code and leaves the current mode as it was.
  EXPECT_EQ(toolbar->SetMode(kToolbarModeNone), int(0x80000001));
  EXPECT_EQ(toolbar->GetMode(), kToolbarImages);
}

TEST_F(ToolbarTest, LoadRefusesUnsizedNamesAndMissingTextures) {
  struct Case {
    const char* settings;
    const char* missing;
  };
  // The first two rows size only one of the two names, and the third gives a single number where a
  // width and a height are needed. The last three have both names right and lack one texture file
  // each.
  const Case cases[] = {
      {"[SWITCH]\nSWITCH_TEXTURE_FRONT_FILE_NAME = switch_front.128x64.png\n", ""},  // menubar.png
      {"[MENUBAR]\nMENUBAR_TEXTURE_FILE_NAME = menubar.64x1024.png\n", ""},          // switch_front.png
      {"[MENUBAR]\nMENUBAR_TEXTURE_FILE_NAME = menubar.64.png\n[SWITCH]\nSWITCH_TEXTURE_FRONT_FILE_NAME = "
       "switch_front.128x64.png\n",
       ""},
      {kSizedNames, "toolbar_body.png"},
      {kSizedNames, "buttons.modes.png"},
      {kSizedNames, "switch_back.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.settings) + c.missing);
    ToolbarOptions o;
    o.settings = c.settings;
    // An empty string stands for no missing file and must not enter the list as a name.
    if (*c.missing) o.missing = {c.missing};
    EXPECT_EQ(Make(o), int(0x80000001));
    // Each pass takes its world down again, since the next Make starts from nothing.
    TearDown();
  }
}

TEST_F(ToolbarTest, SetModeLaysTheFrameAndTheBackgroundInsideItsBorder) {
  ASSERT_EQ(Make(), 0);
  for (DWORD mode : {kToolbarTexts, kToolbarImages}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(toolbar->SetMode(mode), 0);
    const float h = toolbar->GetBarHeight();
    // The frame spans the whole 960 beside the menubar, 2 more than the available width of 958.
    EXPECT_FLOAT_EQ(toolbar->GetFrame()->GetWidth(), 1024.0f - 64.0f);
    EXPECT_FLOAT_EQ(toolbar->GetFrame()->GetHeight(), h);
    const Matrix4* m = toolbar->GetFrame()->GetMatrix();
    // Elements 12 and 13 are the x and y of the translation row. The frame is placed by its
    // centre: x = 544 in both modes, y = 745.5 for the 45-unit bar and 723 for the 90-unit one.
    EXPECT_FLOAT_EQ(m->m[12], (1024.0f + 64.0f) / 2.0f);
    EXPECT_FLOAT_EQ(m->m[13], 768.0f - h / 2.0f);
    C3DObject* quad = Probe(toolbar.get()).GetBackgroundQuad();
    Vector3 corner0, corner3;
    quad->GetPosition(&corner0, 0);
    quad->GetPosition(&corner3, 3);
    // The quad's corners are relative to its centre: half of 960 less the border of 22 gives -458
    // to 458.
    EXPECT_FLOAT_EQ(corner0.x, -(1024.0f - 64.0f) / 2.0f + 22.0f);
    EXPECT_FLOAT_EQ(corner3.x, (1024.0f - 64.0f) / 2.0f - 22.0f);
    // The frame snaps its half-units: the 45-unit bar keeps one unit inside its border.
    EXPECT_FLOAT_EQ(corner0.y, mode ? -23.0f : -1.0f);
    // With h = 90 half the height less the border leaves 45 - 22 = 23 on either side. With h = 45
    // only 0.5 is left, which ends up as -1 and 0.
    EXPECT_FLOAT_EQ(corner3.y, mode ? 23.0f : 0.0f);
    EXPECT_EQ(quad->GetVertexColor(0), toolbar->GetModeRecord(mode).barColor);
    EXPECT_FLOAT_EQ(quad->GetMatrix()->m[12], m->m[12]);
  }

  // An active switch takes its front's room from the bar.
  world->sceneViewFlag = 1;
  // The available width is worked out again in SetMode, so the test calls it after each change of
  // a flag. With the switch active the room is 958 - 110 = 848 and the frame 850.
  ASSERT_EQ(toolbar->SetMode(kToolbarTexts), 0);
  EXPECT_FLOAT_EQ(Probe(toolbar.get()).GetAvailableWidth(),
                  Probe(toolbar.get()).GetBaseAvailableWidth() - 110.0f);
  EXPECT_FLOAT_EQ(toolbar->GetFrame()->GetWidth(), 1024.0f - 64.0f - 110.0f);
  // This option gives the room back although sceneViewFlag is still set.
  world->SetOptionFlag2(1);
  ASSERT_EQ(toolbar->SetMode(kToolbarTexts), 0);
  EXPECT_FLOAT_EQ(Probe(toolbar.get()).GetAvailableWidth(), Probe(toolbar.get()).GetBaseAvailableWidth());
}

TEST_F(ToolbarTest, AddingTheSameKeyMergesIntoOneCountedEntry) {
  ASSERT_EQ(Make(), 0);
  const float small[2] = {20.0f, 30.0f};
  // The last argument picks the starting state: true begins with the fade-in, false shows the
  // entry at once.
  toolbar->AddObject(kKey, 0, 5, kSize, true);
  toolbar->AddObject(kLamp, 0, 6, kSize, false);
  // The same key with another level, layer and size. The first object's level and layer stay, and
  // the picture size becomes the larger of each side: 40 x 20 and 20 x 30 give 40 x 30.
  toolbar->AddObject(kKey, 3, 7, small, false);
  ASSERT_EQ(toolbar->GetItemCount(), 2u);
  const ToolbarItem* key = Entry(kKey);
  EXPECT_EQ(key->count, 2);
  EXPECT_EQ(key->level, 0);
  EXPECT_EQ(key->layer, 5);
  EXPECT_FLOAT_EQ(key->imageWidth, 40.0f);
  EXPECT_FLOAT_EQ(key->imageHeight, 30.0f);
  EXPECT_EQ(key->state, kToolbarFadeIn) << "a merge keeps the entry's state";
  EXPECT_EQ(Entry(kLamp)->state, kToolbarShown);
  // Objects are counted here, not entries: two keys and one lamp.
  EXPECT_EQ(toolbar->GetRemainingCount(), 3);
  // The test font is 30 units wide for each character, so a text's width is its length times 30.
  EXPECT_FLOAT_EQ(key->textWidth, 7.0f * 30.0f);  // "2 x Key"
  EXPECT_FLOAT_EQ(key->textHeight, 30.0f);

  // Entries are drawn only once Update has given them one of the visible slots, so both calls come
  // before the first rendering.
  toolbar->SetVisibleSlots(5);
  toolbar->Update();
  std::vector<PrintedText> texts = RenderedTexts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, u"2 x Key");
  EXPECT_EQ(texts[1].text, u"Lamp");

  // With pictures the count stands alone before the picture (no model here: the entry has no
  // picture, so a single object shows its name).
  toolbar->SetMode(kToolbarImages);
  // What is measured depends on the mode: the seven characters of the full text shrink to the four
  // of the count.
  toolbar->MeasureItems();
  EXPECT_FLOAT_EQ(key->textWidth, 4.0f * 30.0f);  // "2 x "
  texts = RenderedTexts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, u"2 x ");
  EXPECT_EQ(texts[1].text, u"Lamp");

  // An unknown key reads as the missing text.
  toolbar->AddObject(99, 0, 0, kSize, false);
  EXPECT_FLOAT_EQ(Entry(99)->textWidth, 23.0f * 30.0f);  // "MISSING GAME STRING !!!"
  // Clear drops the entries at once with no fade-out, so the list is empty even by the strict test
  // that counts fading entries.
  toolbar->Clear();
  EXPECT_EQ(toolbar->GetItemCount(), 0u);
  EXPECT_TRUE(toolbar->IsEmpty(false));
}

// RemoveObject answers true when the last object of the whole list is gone, even if its entry is
// still fading. Mode 0 highlights the entry as found before the fade, mode 1 fades it directly.
// The entry is freed at once without animation, or when the bar is hidden and it was the only one.
TEST_F(ToolbarTest, RemoveObjectTable) {
  struct Case {
    DWORD mode;
    bool animate, barVisible;
    int entries;  // the key's entry first, then others
    int count;    // objects of the key
    bool result;
    // Compared only when the entry survives; the rows with freed set carry a 0 here that is not
    // looked at.
    DWORD state;  // of the key's entry when it stays
    bool freed;
  };
  const Case cases[] = {
      {0, true, true, 2, 1, false, kToolbarFound, false},    // highlight, then fade
      {1, true, true, 2, 1, false, kToolbarFadeOut, false},  // fades at once
      {0, true, true, 1, 1, true, kToolbarFound, false},     // the list is done while it still fades
      {1, true, true, 1, 1, true, kToolbarFadeOut, false},
      {0, true, false, 1, 1, true, 0, true},  // a hidden bar frees the last entry at once
      {0, true, false, 2, 1, false, kToolbarFound, false},
      {1, false, true, 2, 1, false, 0, true},  // without animation
      {0, false, true, 1, 1, true, 0, true},
      {0, true, true, 2, 2, false, kToolbarShown, false},  // one of two left
      {1, false, true, 1, 3, false, kToolbarShown, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.animate) + " " +
                 std::to_string(c.barVisible) + " " + std::to_string(c.entries) + " " +
                 std::to_string(c.count));
    ASSERT_EQ(Make(), 0);
    toolbar->SetMode(c.mode);
    toolbar->SetBarVisible(c.barVisible);
    for (int i = 0; i < c.count; ++i) toolbar->AddObject(kKey, 0, 0, kSize, false);
    // The lamp keeps the list from running empty, which is what separates a false result from a
    // true one.
    if (c.entries > 1) toolbar->AddObject(kLamp, 0, 1, kSize, false);
    // Level 9 and layer 9 match nothing that was added: the entry is found by its key alone.
    EXPECT_EQ(toolbar->RemoveObject(kKey, 9, 9, c.animate), c.result);
    const ToolbarItem* key = Entry(kKey);
    EXPECT_EQ(key == nullptr, c.freed);
    if (key) {
      EXPECT_EQ(key->state, c.state);
      EXPECT_EQ(key->count, c.count - 1);
      // As long as other objects remain, a removal sends the automatic scroll back to its start.
      if (!c.result) EXPECT_EQ(Probe(toolbar.get()).GetAutoScrollState(), kToolbarScrollReturn);
    }
    TearDown();
  }

  // A key without an entry restarts the scroll.
  ASSERT_EQ(Make(), 0);
  toolbar->AddObject(kLongName, 0, 0, kSize, false);
  toolbar->SetVisibleSlots(1);
  // A single slot with a text too long for it begins to scroll. The assertion makes sure that the
  // offset has left zero, or the reset below would prove nothing.
  Updates(130);
  ASSERT_LT(Probe(toolbar.get()).GetScrollOffset(), 0.0f);
  EXPECT_FALSE(toolbar->RemoveObject(kKey, 0, 0, true));
  EXPECT_EQ(Probe(toolbar.get()).GetScrollOffset(), 0.0f);
  EXPECT_EQ(Probe(toolbar.get()).GetAutoScrollState(), kToolbarScrollWait);
}

// Progress is summed in f32 steps, where repeated rounding decides on which update a limit is
// reached. StepsUp and StepsDown supply those counts, and the loops check the states on every
// update up to the change.
TEST_F(ToolbarTest, StatesRunInF32Ticks) {
  ASSERT_EQ(Make(), 0);
  toolbar->SetVisibleSlots(5);
  toolbar->SetSpeedFactor(2.0f);
  toolbar->AddObject(kKey, 0, 0, kSize, true);
  toolbar->AddObject(kLamp, 0, 1, kSize, false);
  toolbar->AddObject(kUmbrella, 0, 2, kSize, false);

  // The fade-in at 0.1 x the speed factor; the pulse ignores the factor.
  const int fadeIn = StepsUp(0.1f * 2.0f);
  toolbar->HighlightObject(kLamp, 0, 0);
  const int pulse = StepsDown(0.1f);
  // With the factor of 2 the fade-in needs about half as many updates as the pulse, so within this
  // one loop the key's entry changes to shown first and then stays there.
  for (int i = 1; i <= pulse; ++i) {
    toolbar->Update();
    EXPECT_EQ(Entry(kKey)->state, i < fadeIn ? kToolbarFadeIn : kToolbarShown) << i;
    EXPECT_EQ(Entry(kLamp)->state, i < pulse ? kToolbarPulse : kToolbarShown) << i;
  }
  // A finished pulse puts the progress back to 1, the value of an entry at rest.
  EXPECT_FLOAT_EQ(Entry(kLamp)->progress, 1.0f);
  EXPECT_EQ(toolbar->GetLiveCount(), 3u);

  // Found in mode 0: the highlight, then the fade-out, each at 0.1 x 2, then the entry goes.
  EXPECT_FALSE(toolbar->RemoveObject(kUmbrella, 0, 0, true));
  const int highlight = StepsDown(0.1f * 2.0f);
  for (int i = 1; i <= highlight; ++i) {
    toolbar->Update();
    EXPECT_EQ(Entry(kUmbrella)->state, i < highlight ? kToolbarFound : kToolbarFadeOut) << i;
  }
  EXPECT_EQ(toolbar->GetLiveCount(), 2u) << "found entries are not live";
  const int fadeOut = StepsDown(0.1f * 2.0f);
  // One update short of the end the entry must still exist; the next one frees it.
  Updates(fadeOut - 1);
  ASSERT_NE(Entry(kUmbrella), nullptr);
  toolbar->Update();
  EXPECT_EQ(Entry(kUmbrella), nullptr);

  // The last entry fading out: empty only when fading is allowed.
  toolbar->Clear();
  toolbar->SetMode(kToolbarImages);
  toolbar->AddObject(kKey, 0, 0, kSize, false);
  EXPECT_TRUE(toolbar->RemoveObject(kKey, 0, 0, true));
  // With true a fading entry counts as gone; with false it still keeps the list from being empty.
  EXPECT_TRUE(toolbar->IsEmpty(true));
  EXPECT_FALSE(toolbar->IsEmpty(false));
  toolbar->Update();
  EXPECT_EQ(toolbar->GetLiveCount(), 0u);
}

// Losing one of two objects shortens the text at once. To keep the row from jumping, the entry
// remembers the lost width as its slide and lets it run out over the following updates.
TEST_F(ToolbarTest, ARemeasuredTextSlidesIntoPlace) {
  ASSERT_EQ(Make(), 0);
  toolbar->SetVisibleSlots(5);
  toolbar->AddObject(kKey, 0, 0, kSize, false);
  toolbar->AddObject(kKey, 0, 0, kSize, false);
  toolbar->AddObject(kLamp, 0, 1, kSize, false);
  // "2 x Key" (210) becomes "Key" (90): the entry slides by the difference as its progress falls.
  EXPECT_FALSE(toolbar->RemoveObject(kKey, 0, 0, true));
  const ToolbarItem* key = Entry(kKey);
  // 210 - 90 = 120, the width that the text lost.
  EXPECT_FLOAT_EQ(key->slide, 120.0f);
  EXPECT_FLOAT_EQ(key->progress, 1.0f);
  toolbar->Update();
  const float p = 1.0f - 0.1f;
  // The shift is subtracted when drawing, so a negative one moves to the right. After one update
  // it is -120 x 0.9 = -108: the row has closed 12 of the 120 units.
  EXPECT_FLOAT_EQ(key->shift, -120.0f * p);
  EXPECT_FLOAT_EQ(Entry(kLamp)->shift, -120.0f * p) << "the entries after it follow";
  // One update has already run, so this is one more than the slide needs. Both values must end at
  // exactly zero and stay there.
  Updates(StepsDown(0.1f));
  EXPECT_EQ(key->slide, 0.0f);
  EXPECT_EQ(key->shift, 0.0f);
}

TEST_F(ToolbarTest, VisibleSlotsShowTheFirstEntriesThatFit) {
  ASSERT_EQ(Make(), 0);
  // Widths 300, 240, 600, 90 and 120 in a room of 958 from x = 65: the third does not fit and
  // goes to the end; with 3 slots the fourth is the last one shown.
  toolbar->SetVisibleSlots(3);
  for (INT key : {kTenA, kUmbrella, kTwentyB, kKey, kLamp}) toolbar->AddObject(key, 0, 0, kSize, false);
  toolbar->Update();
  // After 301 + 241 = 542 units the 600 of the third entry would pass 958, so it moves behind the
  // others. The lamp would still fit, but the three slots are used up by then.
  EXPECT_EQ(Keys(), (std::vector<INT>{kTenA, kUmbrella, kKey, kLamp, kTwentyB}));
  EXPECT_TRUE(toolbar->IsObjectShown(kTenA, 0, 0));
  EXPECT_TRUE(toolbar->IsObjectShown(kKey, 0, 0));
  EXPECT_FALSE(toolbar->IsObjectShown(kLamp, 0, 0));
  EXPECT_FALSE(toolbar->IsObjectShown(kTwentyB, 0, 0));
  EXPECT_FALSE(toolbar->IsObjectShown(kLongName, 0, 0)) << "no entry";
  std::vector<PrintedText> texts = RenderedTexts();
  ASSERT_EQ(texts.size(), 3u);
  // Each entry takes its width and a separator of 1, so the second starts at 301 and the third at
  // 542. A text is printed by its centre, hence half its width on top.
  EXPECT_FLOAT_EQ(texts[0].x, 65.0f + 150.0f);
  EXPECT_FLOAT_EQ(texts[1].x, 65.0f + 301.0f + 120.0f);
  EXPECT_FLOAT_EQ(texts[2].x, 65.0f + 542.0f + 45.0f);
  // This comes to 745.5, the middle line of the 45-unit bar.
  EXPECT_FLOAT_EQ(texts[0].y, 768.0f - 15.0f - 22.5f + 15.0f);
  EXPECT_EQ(texts[0].flags, 3u);
  EXPECT_EQ(texts[0].color, 0xFF000000u);
  EXPECT_FLOAT_EQ(texts[0].sx, 30.0f);
}

TEST_F(ToolbarTest, CentredEntriesShareTheRoom) {
  ASSERT_EQ(Make(), 0);
  toolbar->SetVisibleSlots(3);
  toolbar->SetCentered(true);
  toolbar->AddObject(kKey, 0, 0, kSize, false);
  toolbar->AddObject(kLamp, 0, 1, kSize, false);
  toolbar->Update();
  // Widths 90 and 120 with a separator of 1: o = ((958 - 1) - (212 - 1)) / 2.
  const float o = ((958.0f - 1.0f) - (212.0f - 1.0f)) / 2.0f;
  // Here o = (957 - 211) / 2 = 373. Both entries get the same shift, so the group moves as one
  // block and keeps its spacing; the first text is centred on 65 + 45 + 373 = 483.
  EXPECT_FLOAT_EQ(Entry(kKey)->shift, -o);
  EXPECT_FLOAT_EQ(Entry(kLamp)->shift, -o);
  std::vector<PrintedText> texts = RenderedTexts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_FLOAT_EQ(texts[0].x, 65.0f + 45.0f + o);
  EXPECT_FLOAT_EQ(texts[1].x, 65.0f + 91.0f + 60.0f + o);

  // Centred, an entry that does not fit keeps its place.
  toolbar->AddObject(kLongName, 0, 2, kSize, false);
  toolbar->Update();
  EXPECT_EQ(Keys(), (std::vector<INT>{kKey, kLamp, kLongName}));
  // It also gets a slot although it is too wide, where the uncentred list would pass it over.
  EXPECT_TRUE(toolbar->IsObjectShown(kLongName, 0, 0));
}

TEST_F(ToolbarTest, TextColoursAndSizesFollowTheStates) {
  ASSERT_EQ(Make(), 0);
  toolbar->SetVisibleSlots(5);
  toolbar->AddObject(kKey, 0, 0, kSize, true);
  toolbar->AddObject(kLamp, 0, 1, kSize, false);
  toolbar->AddObject(kUmbrella, 0, 2, kSize, false);
  toolbar->HighlightObject(kLamp, 0, 0);
  toolbar->RemoveObject(kUmbrella, 0, 0, true);
  // The speed factor is still 1, so three updates bring the fade-in to about 0.3 and the pulse
  // down to about 0.7.
  Updates(3);
  std::vector<PrintedText> texts = RenderedTexts();
  ASSERT_EQ(texts.size(), 3u);
  // Added up step by step like the progress itself, so that the rounding agrees with it.
  const float fadeIn = 0.1f + 0.1f + 0.1f;
  // The pulsing text shrinks to 30 x 0.7 = 21, and its red channel is 255 x 0.3 = 76.5, cut to 76.
  const float pulse = 1.0f - 0.1f - 0.1f - 0.1f;
  EXPECT_FLOAT_EQ(texts[0].sx, 30.0f * fadeIn);
  EXPECT_EQ(texts[0].color, 0xFF000000u);
  EXPECT_FLOAT_EQ(texts[1].sx, 30.0f * pulse);
  // Black towards red by 1 - progress, truncated.
  EXPECT_EQ(texts[1].color, 0xFF000000u | (DWORD(255.0f * (1.0f - pulse)) << 16));
  EXPECT_FLOAT_EQ(texts[2].sx, 30.0f) << "found: full size";

  // In developer mode a pulse is drawn at full size; a fading entry takes the fade colour.
  state->developer = 1;
  toolbar->SetMode(kToolbarImages);
  // Enough updates for the found highlight to end and the fade-out to begin, but not to finish, so
  // three texts are still printed.
  Updates(StepsDown(0.1f));
  texts = RenderedTexts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(Entry(kUmbrella)->state, kToolbarFadeOut);
  EXPECT_EQ(texts[2].color, 0xFFFF0000u);
}

// Rendering is checked through the recorded placements, whose group number is the entry's layer. A
// picture stands alone for a single object, and a count is printed before it for several.
TEST_F(ToolbarTest, SilhouettesFollowTheStates) {
  ToolbarOptions o;
  o.levelType = kScreenTypeScene;
  ASSERT_EQ(Make(o), 0);
  renderer->recordPlacements = true;
  // Halves the pictures: 80 x 40 becomes 40 x 20 on the screen, so each entry advances x by 40 + 1
  // = 41.
  state->meanScale = 0.5f;
  toolbar->SetMode(kToolbarImages);
  toolbar->SetVisibleSlots(5);
  const float pictures[2] = {80.0f, 40.0f};
  toolbar->AddObject(kKey, 0, 0, pictures, false);
  toolbar->AddObject(kLamp, 0, 1, pictures, false);
  toolbar->AddObject(kLamp, 0, 1, pictures, false);
  toolbar->AddObject(kUmbrella, 0, 1, pictures, false);
  toolbar->HighlightObject(kUmbrella, 0, 1);
  toolbar->AddObject(kTenA, 0, 0, pictures, false);
  // In mode 1 a removed entry goes straight into the fade-out, so the single update below leaves
  // it at 0.9.
  toolbar->RemoveObject(kTenA, 0, 0, true);
  toolbar->Update();
  TakeCalls("");
  std::vector<PrintedText> texts = RenderedTexts();
  std::vector<std::string> places = TakeCalls("Place");
  ASSERT_EQ(places.size(), 4u);
  // w = 80 x 0.5; y0 = 768 - 15 - 45 and h = 30 x 0.5.
  const float cy = 768.0f - 15.0f - 45.0f + 7.5f;
  auto place = [](UINT group, float x, float y, float s) {
    char text[160];
    std::snprintf(text, sizeof text, "Place %u of 0x8010/0xC29 at %g %g 0 scale %g %g", group, x, y, s, s);
    return std::string(text);
  };
  float x = 65.0f;
  // rfind from position 0 tests for a prefix, so whatever the record holds after the scale is not
  // compared.
  EXPECT_EQ(places[0].rfind(place(0, x + 20.0f, cy, 0.5f), 0), 0u) << places[0];
  // "2 x " first, then the picture right of it.
  x += 41.0f;
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, u"2 x ");
  EXPECT_FLOAT_EQ(texts[0].x, x + 20.0f);
  // From the centre of the text to the centre of the picture: half of 120 and half of 40, so the
  // two touch with no separator between them.
  x += (40.0f + 120.0f) / 2.0f;
  EXPECT_EQ(places[1].rfind(place(1, x + 20.0f, cy, 0.5f), 0), 0u) << places[1];
  // Pulsing: turned by sin(progress x 25) x 0.1.
  x += 41.0f;
  const float pulse = 1.0f - 0.1f;
  const float angle = std::sin(pulse * 25.0f) * 0.1f;
  char turned[160];
  // The expected text stops after the first scale value, where the turn shows as the factor
  // cos(angle).
  std::snprintf(turned, sizeof turned, "Place 1 of 0x8010/0xC29 at %g %g 0 scale %g", x + 20.0f, cy,
                0.5f * std::cos(angle));
  EXPECT_EQ(places[2].rfind(turned, 0), 0u) << places[2];
  // Fading out: scaled again by the progress.
  x += 41.0f;
  const float fade = 1.0f - 0.1f;
  // The scales multiply: 0.5 x 0.9 = 0.45.
  EXPECT_EQ(places[3].rfind(place(0, x + 20.0f, cy, 0.5f * fade), 0), 0u) << places[3];
}

// When no model group can be found for an entry, its text is still printed and nothing is drawn
// for the picture. A single object falls back to its name.
TEST_F(ToolbarTest, AnEntryWithoutAModelGroupDrawsOnlyItsText) {
  struct Case {
    const char* name;
    DWORD levelType;
    WORD level, layer;
  };
  const Case cases[] = {
      {"a layer past the model's groups", kScreenTypeScene, 0, 2},
      {"a level past the level list", kScreenTypeScene, 1, 0},
      {"a level of another kind", 0xC005, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToolbarOptions o;
    o.levelType = c.levelType;
    ASSERT_EQ(Make(o), 0);
    toolbar->SetMode(kToolbarImages);
    toolbar->SetVisibleSlots(5);
    toolbar->AddObject(kKey, c.level, c.layer, kSize, false);
    toolbar->AddObject(kLamp, c.level, c.layer, kSize, false);
    // The second lamp shows that several objects keep the bare count even without a picture beside
    // it.
    toolbar->AddObject(kLamp, c.level, c.layer, kSize, false);
    toolbar->Update();
    renderer->ClearCalls();
    std::vector<PrintedText> texts = RenderedTexts();
    EXPECT_TRUE(TakeCalls("DrawPrimitives").empty());
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, u"Key");
    EXPECT_EQ(texts[1].text, u"2 x ");
    TearDown();
  }

  // A released model (the level left) has no groups either.
  ToolbarOptions o;
  o.levelType = kScreenTypeScene;
  ASSERT_EQ(Make(o), 0);
  toolbar->SetMode(kToolbarImages);
  toolbar->SetVisibleSlots(5);
  toolbar->AddObject(kKey, 0, 0, kSize, false);
  toolbar->Update();
  // The model goes after Update has handed out the slot, so it is the rendering that meets the
  // released model.
  scene->silhouette->Release();
  renderer->ClearCalls();
  EXPECT_EQ(RenderedTexts().size(), 1u);
  EXPECT_TRUE(TakeCalls("DrawPrimitives").empty());
}

TEST_F(ToolbarTest, CentredTextAndTheBarsPieces) {
  ASSERT_EQ(Make(), 0);
  font->printed.clear();
  toolbar->RenderCenteredText(1);
  toolbar->RenderCenteredText(500);
  ASSERT_EQ(font->printed.size(), 2u);
  EXPECT_EQ(font->printed[0].text, u"Murloft");
  EXPECT_EQ(font->printed[0].flags, DWORD(kTextScreenCentreX));
  EXPECT_FLOAT_EQ(font->printed[0].y, 768.0f - 15.0f - 22.5f);
  // An unknown string has a placeholder of its own here, not the one the entries use.
  EXPECT_EQ(font->printed[1].text, u"MISSING STRING !!!");
  renderer->ClearCalls();
  toolbar->RenderBackground();
  EXPECT_EQ(TakeCalls("DrawPrimitives").size(), 1u);
  toolbar->RenderFrame();
  // The background is a single draw, the frame takes nine.
  EXPECT_EQ(TakeCalls("DrawPrimitives").size(), 9u);
}

}  // namespace
