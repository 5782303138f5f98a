// The scene's picking and taking: which layer a click takes (press and release, scene view,
// blocking layers and mask bits, kinds, modes, toolbar keys, linked and negative parts), the pick
// masks and the part under a point, and what taking does: sounds, toolbar, bursts and trails,
// linked and dependent parts, sparkles and their ids, the inventory and the hint.
#include <algorithm>

#include "CAudioObject.h"
#include "CHint.h"
#include "CSoundsManager.h"
#include "ImageFiles.h"
#include "InterfaceProbe.h"
#include "SceneFixture.h"
#include "ScreensProbe.h"

namespace {

// 0 the background (0..100 x 0..20), 1 a part at 10..20, 2 a layer over it at the same place
// (textured with a picture 4 texels wide and 1 high), 3 a part at 40..50.
constexpr const char* kMesh =
    "layer bg 0 0 100 20 list\n"
    "layer a 10 0 10 10 list\n"
    "layer b 10 0 10 10 texture m4.png list\n"
    "layer c 40 0 10 10 list\n";

// One scene of the picking tests over kMesh: its four layers, the search mode it is in and the
// toolbar keys shown, and what its scene block, param tables, level line, level param and world
// add. By default layers 1 and 3 are main parts (keys 10 and 12) and the middle one is given.
struct Pick {
  // The one line given goes to index 2, over layer 1 at the same place, so a case varies only what
  // lies between the click and that part. The keys in shownKeys match layers by id: 10 is layer 1,
  // 12 is layer 3.
  explicit Pick(const std::string& layer2, INT searchMode = 1, const std::vector<INT>& shownKeys = {})
      : layers{"kind=BG flags=visible|active id=100", "kind=MU flags=visible|active id=10", layer2,
               "kind=MU flags=visible|active id=12"},
        mode(searchMode),
        shown(shownKeys) {}
  // All four layers' lines.
  Pick& Layers(const std::vector<std::string>& lines) {
    // Replaces the whole list, the constructor's line included, which is why callers of Layers
    // pass an empty string there. Give four lines, one for each layer of kMesh, in index order.
    layers = lines;
    return *this;
  }
  // Like the other setters, returns the pick itself, so a case is one chained expression on a
  // temporary. The temporary lives to the end of that expression, long enough for a Case to copy
  // it or for Make to read it.
  Pick& View() {
    sceneOpen = "scene view=1";
    return *this;
  }
  Pick& SceneParam(const std::string& line) {
    // The line replaces the default as a whole, so it has to begin with the word sceneparam
    // itself.
    sceneParam = line;
    return *this;
  }
  // Statements after the scene param (masks, modes, dependencies).
  Pick& Extra(const std::string& text) {
    // A second call replaces the first. Each statement needs its own line break, as Make adds none
    // after this text.
    extra = text;
    return *this;
  }
  Pick& Tables(const std::string& text) {
    // With "param table", one entry line follows for each layer in index order. The numbers after
    // an entry's first are the layers it links: "entry 0 2 3" as the second entry links layer 1 to
    // layers 2 and 3.
    tables = text;
    return *this;
  }
  Pick& LevelLine(const std::string& line) {
    // Takes the keyword line too, and may add statements after it: "level\nlink 2 0" links arrow
    // layer 2 to level 0.
    levelLine = line;
    return *this;
  }
  Pick& LevelParam(const std::string& fields) {
    // Only the fields are given here, such as "ghosts=1", without a leading keyword as SceneParam
    // needs.
    levelParam = fields;
    return *this;
  }
  Pick& Tooltips(int count, DWORD type = kScreenTypeTooltipSimple) {
    // The type holds for all the tooltips of the pick; parts that open an inventory need
    // kScreenTypeTooltipInventory.
    tooltips = count;
    tooltipType = type;
    return *this;
  }
  Pick& Hint() {
    hint = true;
    return *this;
  }
  // The sound device with the sounds s0.wav to s3.wav.
  Pick& Audio() {
    audio = true;
    return *this;
  }

  std::vector<std::string> layers;
  INT mode;
  std::vector<INT> shown;
  std::string sceneOpen = "scene";
  std::string sceneParam = "sceneparam";
  std::string extra;
  // One param by default, which has to agree with the count of 1 that Make passes to
  // SceneDescription.
  std::string tables = "param\n";
  std::string levelLine = "level";
  std::string levelParam;
  int tooltips = 0;
  DWORD tooltipType = kScreenTypeTooltipSimple;
  bool hint = false;
  bool audio = false;
};

// Tests that need another mesh, real textures or more than one param build their world themselves
// with MakeWorld and Read instead of calling Make.
class ScenePickTest : public SceneTest {
 protected:
  // The scene of the pick, in its mode, with its keys shown.
  void Make(const Pick& p) {
    // Builds a new world on each call, so a test may call Make again for its next case without
    // state left from the one before. Pointers into the former scene or toolbar must not be kept
    // across the call.
    SceneWorldOptions o;
    o.mesh = kMesh;
    // The name has to match the texture that kMesh gives layer 2, the only layer there with a
    // picture.
    o.pack = {{"m4.png", Bytes(4, 1)}};
    o.tooltips = p.tooltips;
    o.tooltipType = p.tooltipType;
    o.hint = p.hint;
    if (p.audio) {
      o.audio = true;
      o.sounds = {"s0.wav", "s1.wav", "s2.wav", "s3.wav"};
    }
    MakeWorld(o);
    // The world has to exist before the description is read into its scene. A failed ASSERT leaves
    // only this helper, not the test that called it.
    ASSERT_EQ(Read(SceneDescription(LayerLines(p.layers), p.tables, 1,
                                    p.sceneOpen + "\n" + p.sceneParam + "\n" + p.extra, {p.levelParam},
                                    p.levelLine)),
              RESULT_OK);
    // Set after the read, so the mode of the pick is the one that holds whatever the description
    // starts in.
    scene->SetMode(DWORD(p.mode));
    for (INT key : p.shown) {
      const float size[2] = {1, 1};
      toolbar->AddObject(key, 0, 0, size, false);
      // Marks the new entry as shown directly. Tests that add entries on their own reach the same
      // by setting visibleSlots and calling toolbar->Update().
      toolbar->entries.back().shown = true;
    }
  }
  HRESULT ClickFromTo(float px, float py, float x, float y) {
    // The press is left in the window data, while the release goes both there and to OnClick as
    // arguments. Giving the two different places lets a test press on one layer and release on
    // another.
    wd->pressPosition[0] = px;
    wd->pressPosition[1] = py;
    wd->pointerPosition[0] = x;
    wd->pointerPosition[1] = y;
    return scene->OnClick(x, y);
  }
  // The layers taken (armed), in index order.
  std::vector<DWORD> Taken() {
    std::vector<DWORD> taken;
    for (DWORD i = 0; i < scene->GetLayerCount(); ++i)
      if (Layer(i)->flags & LAYER_ARMED) taken.push_back(i);
    // The flag is read, not the act of taking: a layer armed by the setup is listed too, even when
    // the click is refused.
    return taken;
  }
};

}  // namespace

TEST_F(ScenePickTest, AClickTakesTheWantedPartItFallsOn) {
  // These three lines stand for layer 2 in the cases at x 15, where it covers layer 1. Whether
  // layer 1 is still reached shows if the click passed through.
  const std::string shownMiddle = "kind=FG flags=visible|active";
  const std::string blocking = "kind=FG flags=visible|active block=1";
  const std::string ghost = "kind=GO flags=visible|active";
  // A press and its release at y 5, what the click answers and the layers taken after it.
  struct Outcome {
    // x 45 falls on layer 3 alone above the background, x 15 on layers 1 and 2. Pressing at 45 and
    // releasing at 15 with keys 10 and 12 both shown therefore fails for the change of layer, not
    // for a missing key.
    float px, x;
    HRESULT result;
    // Checked apart from the result: the part taken already answers RESULT_FAIL, yet 3 is listed
    // because its case sets LAYER_ARMED beforehand.
    std::vector<DWORD> taken;
  };
  struct Case {
    const char* what;
    Pick pick;
    Outcome outcome;
    // Written over what the description gave layer 3 in each case, so a value given here must name
    // every flag the case needs, visible and active included.
    DWORD layer3Flags = LAYER_VISIBLE | LAYER_ACTIVE;
  } cases[] = {
      {"a shown part", Pick("kind=FG", 1, {12}), {45, 45, RESULT_OK, {3}}},
      {"press and release on different layers", Pick("kind=FG", 1, {10, 12}), {45, 15, RESULT_FAIL, {}}},
      {"a part not shown", Pick("kind=FG", 1, {10}), {45, 45, RESULT_FAIL, {}}},
      {"a part of another kind than the mode", Pick("kind=FG", 0, {12}), {45, 45, RESULT_FAIL, {}}},
      {"a part taken already",
       Pick("kind=FG", 1, {12}),
       {45, 45, RESULT_FAIL, {3}},
       LAYER_VISIBLE | LAYER_ACTIVE | LAYER_ARMED},
      {"an inactive part", Pick("kind=FG", 1, {12}), {45, 45, RESULT_FAIL, {}}, LAYER_VISIBLE},
      {"a part shown through its linked part",
       Pick("kind=FG", 1, {10}).Tables("param table\nentry 0\nentry 0\nentry 0\nentry 0 1\n"),
       {45, 45, RESULT_OK, {1, 3}}},
      {"a blocking layer above, outside a scene-view scene",
       Pick(blocking, 1, {10}),
       {15, 15, RESULT_OK, {1}}},
      {"a blocking layer above in a scene-view scene",
       Pick(blocking, 1, {10}).View(),
       {15, 15, RESULT_FAIL, {}}},
      {"the second blocking byte",
       Pick("kind=FG flags=visible|active block2=1", 1, {10}).View(),
       {15, 15, RESULT_FAIL, {}}},
      {"a hidden blocking layer",
       Pick("kind=FG flags=active block=1", 1, {10}).View(),
       {15, 15, RESULT_OK, {1}}},
      {"a set mask bit above",
       Pick(shownMiddle, 1, {10}).View().Extra("mask rows=1111\n"),
       {15, 15, RESULT_FAIL, {}}},
      {"a clear mask bit above",
       Pick(shownMiddle, 1, {10}).View().Extra("mask rows=1101\n"),
       {15, 15, RESULT_OK, {1}}},
      {"an arrow outside the free mode",
       Pick("kind=AO flags=visible|active", 1, {10}),
       {15, 15, RESULT_OK, {1}}},
      {"a ghost in a search that does not want ghosts", Pick(ghost, 1, {10}), {15, 15, RESULT_OK, {1}}},
      {"a ghost in a search that wants ghosts",
       Pick(ghost, 1).Extra("mode 1 ghosts=1\n"),
       {15, 15, RESULT_OK, {2}}},
      {"a ghost in the free mode", Pick(ghost, 6).LevelParam("ghosts=1"), {15, 15, RESULT_OK, {2}}},
      {"a ghost in the free mode that keeps its ghosts", Pick(ghost, 6), {15, 15, RESULT_FAIL, {}}},
      {"the quiz", Pick("kind=FG", 7, {12}), {45, 45, RESULT_FAIL, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Make(c.pick);
    // Has to follow Make, which reads the layer's flags anew from the description.
    Layer(3)->flags = c.layer3Flags;
    // In the mask cases x 15 lies half way across layer 2 at 10..20, so it addresses column 0.5 *
    // 4 = 2 of the picture. That column is set in rows=1111, which stops the click, and clear in
    // rows=1101, which lets it through to layer 1.
    EXPECT_EQ(ClickFromTo(c.outcome.px, kQuadY, c.outcome.x, kQuadY), c.outcome.result);
    EXPECT_EQ(Taken(), c.outcome.taken);
  }
}

TEST_F(ScenePickTest, ANegativePartIsTakenWithoutAnEntryAndBlinks) {
  // Only key 10 is shown. Layer 3 has id 12, so without the negative flag this click would be
  // refused, as in the case of a part not shown.
  Make(Pick("kind=FG", 1, {10}));
  Layer(3)->flags |= LAYER_NEGATIVE;
  EXPECT_EQ(Click(45, kQuadY), RESULT_OK);
  EXPECT_EQ(Taken(), std::vector<DWORD>{3});
  EXPECT_EQ(Probe(scene.get()).GetBlinkPart(), 3);
  EXPECT_EQ(toolbar->Keys(), std::vector<std::string>{"10x1"}) << "nothing comes off the list";
}

TEST_F(ScenePickTest, InTheFreeModeAnArrowFollowsItsLink) {
  // The arrow covers layer 1, as in the table's arrow case, where mode 1 lets the click through to
  // the part. Here the click has to stop at the arrow and select level 0, the one its link names.
  Make(Pick("", kLevelModeFree)
           .Layers({"kind=BG flags=visible|active", "kind=MU flags=visible|active id=10",
                    "kind=AO flags=visible|active", "kind=MU flags=visible|active id=12"})
           .LevelLine("level\nlink 2 0"));
  EXPECT_EQ(Click(15, kQuadY), RESULT_OK);
  EXPECT_EQ(world->CountCalls("SelectLevel 0"), 1);
}

TEST_F(ScenePickTest, TheMaskIsAddressedByThePicturesOwnSizeRowsBottomFirst) {
  // A 4 x 2 picture, halved at load: its mask still has 4 x 2 bits. Bits set: (0, top) and
  // (3, bottom), that is bits 4 and 3.
  const Bytes picture = MakeTga(4, 2, 32, PatternPixels(4, 2, 4));
  SceneWorldOptions o;
  o.mesh = "layer bg 0 0 100 100 list\nlayer p 0 0 100 100 texture p.tga list\n";
  o.pack = {{"p.tga", picture}};
  // The halved size is read back from the texture below, so the picture has to be really decoded
  // and scaled.
  o.realTextures = true;
  MakeWorld(o);
  // Holds only while the scene is read, when the texture is loaded: 4 >> 1 gives the width of 2
  // checked below. It goes back to 0 afterwards.
  wd->textureSizeShift = 1;
  ASSERT_EQ(Read(SceneDescription(LayerLines({"", "flags=visible mask=0"}), "param\n", 1,
                                  "scene\nsceneparam\nmask rows=1000,0001\n")),
            RESULT_OK);
  wd->textureSizeShift = 0;
  // Makes sure that the loaded texture and the picture differ in size; if they did not, the cases
  // below could not tell which of the two sizes addresses the mask.
  ASSERT_EQ(scene->GetSceneObject()->GetTexture(1, 0)->GetWidth(), 2);
  // v grows down the picture: near 0 it addresses the top row, the last one stored.
  struct Case {
    // Texture coordinates from 0 to 1 across the picture, whatever size it was loaded at.
    float u, v;
    HRESULT result;
  } cases[] = {
      {0.1f, 0.1f, RESULT_OK},    // top row, first column
      {0.9f, 0.9f, RESULT_OK},    // bottom row, last column
      {0.1f, 0.9f, RESULT_FAIL},  // bottom row, first column: bit 0
      {0.9f, 0.1f, RESULT_FAIL},  // top row, last column
      {0.0f, 0.0f, RESULT_FAIL},  // no texture coordinates
      {1.0f, 0.5f, RESULT_FAIL},  // outside the picture
      {0.5f, -0.1f, RESULT_FAIL},
  };
  // Traced: (0.1, 0.1) is column 0 of the top row, stored second, so bit 1 * 4 + 0 = 4. (0.9, 0.9)
  // is column 3 of the bottom row, stored first, so bit 3. With the halved size of 2 x 1 only bits
  // 0 and 1 could be reached, both clear.
  for (const Case& c : cases) EXPECT_EQ(scene->IsPartMaskHit(1, c.u, c.v), c.result) << c.u << " " << c.v;
  // The scene has one mask, at index 0. The point tested next was a hit with that index, so the
  // miss comes from the index alone.
  Layer(1)->maskIndex = 1;
  EXPECT_EQ(scene->IsPartMaskHit(1, 0.1f, 0.1f), RESULT_FAIL) << "a mask index past the masks";
  EXPECT_EQ(scene->IsPartMaskHit(0, 0.1f, 0.1f), RESULT_FAIL) << "a layer without a picture";
  EXPECT_EQ(scene->IsPartMaskHit(7, 0.1f, 0.1f), RESULT_FAIL) << "a layer outside the layers";
}

TEST_F(ScenePickTest, AMaskWithFewerWordsThanThePictureMissesPastItsEnd) {
  Make(Pick("kind=FG flags=visible|active mask=0").Extra("mask words=0xFFFFFFFF count=1\n"));
  // The picture is 4 x 1: bit 3 lies in the one word.
  EXPECT_EQ(scene->IsPartMaskHit(2, 0.9f, 0.5f), RESULT_OK);
  // The same point, but the mask now holds no words. Bit 3 has no word to lie in, and the answer
  // must be a miss instead of a read past the end.
  Make(Pick("kind=FG flags=visible|active mask=0").Extra("mask words=\n"));
  EXPECT_EQ(scene->IsPartMaskHit(2, 0.9f, 0.5f), RESULT_FAIL);
}

TEST_F(ScenePickTest, ThePartUnderAPointIsTheTopmostLayerOfLayer0sPlaneWhenNothingAboveIsHit) {
  // Layers 0, 4 and 5 cover 0..100, so the point at 15 lies on them and on layer 1, while the
  // point at 500 lies on no quad.
  SceneWorldOptions o;
  o.mesh =
      "layer bg 0 0 100 100 list\nlayer a 10 10 10 10 list\nlayer b 50 50 10 10 list\n"
      "layer c 50 50 10 10 list\nlayer d 0 0 100 100 list\nlayer e 0 0 100 100 list\n";
  MakeWorld(o);
  // Layer 1 on plane (5, 0); 2 and 3 on plane (9, 1), 3 an effect; 4 on layer 0's plane; 5 an
  // interface layer on it. No layer has a picture, so no mask test holds above layer 0.
  ASSERT_EQ(Read(SceneDescription(
                LayerLines({"flags=visible", "flags=visible parallax=5,0", "flags=visible parallax=9,1",
                            "kind=FX flags=visible parallax=9,1", "kind=FG", "flags=visible|interface"}),
                "param\n", 1, "scene\nsceneparam\nmask words=0xFFFFFFFF\n")),
            RESULT_OK);
  // Layer 1 is under the point but has no picture, so its mask test fails and the search ends at
  // layer 0. Of the layers on that plane, 5 is an interface layer and is passed over, which leaves
  // 4.
  EXPECT_EQ(scene->PickPartAt(15, 15), 4);
  EXPECT_EQ(scene->PickPartAt(500, 500), 4) << "never -1 while there are layers";
  scene->Unload();
  // The new scene has read no description and so has no layers. The reset destroys the former
  // scene, so the world's level slot has to be pointed at the new one before it is used again.
  scene.reset(new TestScene(wd, 0));
  world->m_pLevels[0] = scene.get();
  ASSERT_EQ(scene->Load(), RESULT_OK);
  EXPECT_EQ(scene->PickPartAt(5, 5), -1) << "a scene without layers";
}

TEST_F(ScenePickTest, PickPartAtFindsTheMaskedPartsPlane) {
  SceneWorldOptions o;
  o.mesh =
      "layer bg 0 0 100 100 texture m4.png list\nlayer a 10 10 10 10 texture m4.png list\n"
      "layer b 50 50 10 10 texture m4.png list\nlayer c 80 80 10 10 texture m4.png list\n";
  o.pack = {{"m4.png", Bytes(4, 1)}};
  MakeWorld(o);
  ASSERT_EQ(
      Read(SceneDescription(LayerLines({"flags=visible", "flags=visible parallax=5,0",
                                        "flags=visible parallax=9,1", "kind=FG flags=visible parallax=5,0"}),
                            "param\n", 1, "scene\nsceneparam\nmask rows=1111\n")),
      RESULT_OK);
  // Layer 3 lies at 80..90, away from the point. It is the answer because layer 1, which is hit,
  // shares the plane (5, 0) with it, and the topmost layer of the plane wins.
  EXPECT_EQ(scene->PickPartAt(15, 15), 3) << "layer 1's plane ends at layer 3";
  // Layer 2 is alone on plane (9, 1), so it is its own topmost layer.
  EXPECT_EQ(scene->PickPartAt(55, 55), 2);
  Layer(2)->flags = 0;
  EXPECT_EQ(scene->PickPartAt(55, 55), 0) << "an invisible layer is not hit; layer 0's plane has only itself";
}

TEST_F(ScenePickTest, TakingAPartPlaysItsSoundTakesItOffTheListAndBurstsWithItsModesColour) {
  // The found sound is 1 and the list-done sound 2, so the checks can tell which of them a take
  // has started. noburst names layer 1, the part taken second.
  Make(Pick("")
           .Layers({"kind=BG flags=visible|active", "kind=MU flags=visible|active id=10 draw=15,5,0",
                    "kind=MU flags=visible|active id=11 draw=15,5,0 parallax=10,20",
                    "kind=MU flags=visible|active id=12"})
           .SceneParam("sceneparam found=65535,1,65535,65535 listdone=65535,2,65535,65535 noburst=1")
           .Extra("mode 1 burst=3 sparkle=2\n")
           .Audio());
  scene->PreloadSounds();
  // Slots and an Update are needed for the entries to be shown.
  toolbar->visibleSlots = 5;
  toolbar->mode = 1;
  const float size[2] = {1, 1};
  toolbar->AddObject(10, 0, 1, size, false);
  toolbar->AddObject(11, 0, 2, size, false);
  toolbar->Update();
  // Chosen so that the parallax of layer 2 moves the burst by a different amount on each axis: 15
  // + 10 * 0.5 = 20 and 5 + 20 * -1 = -15.
  state->viewOffset[0] = 0.5f;
  state->viewOffset[1] = -1.0f;
  CSoundsManager* sounds = world->GetSoundsManager();

  scene->TakePart(2, 0, kSelfSource);
  EXPECT_TRUE(Layer(2)->flags & LAYER_FADE_OUT);
  EXPECT_EQ(Layer(2)->alpha, 1.0f);
  EXPECT_TRUE(Layer(2)->flags & LAYER_ARMED);
  EXPECT_TRUE(sounds->GetSound(1)->IsPlaying()) << "the found sound of its kind";
  // Key 10 still has an object to find, so the list is not done yet.
  EXPECT_FALSE(sounds->GetSound(2)->IsPlaying());
  EXPECT_EQ(particles->TakeCalls(), std::vector<std::string>{"ExplosionUp 20 -15 1 7"})
      << "at the draw position with its parallax, emitter 4 + the mode's burst colour";
  EXPECT_EQ(toolbar->Keys(), (std::vector<std::string>{"10x1", "11x0"}));

  // Stopped so that, when it is found playing after the second take, that take must have started
  // it.
  sounds->GetSound(1)->Stop();
  for (int i = 0; i < 12; ++i) toolbar->Update();
  scene->TakePart(1, 0, kSelfSource);
  EXPECT_TRUE(particles->TakeCalls().empty()) << "no burst for this part";
  EXPECT_TRUE(sounds->GetSound(1)->IsPlaying()) << "its sound all the same";
  EXPECT_TRUE(sounds->GetSound(2)->IsPlaying()) << "the list is done";
}

TEST_F(ScenePickTest, LinkedPartsGoWithThePartAndCollectionPartsOnlyOnceTheListIsDone) {
  // Layer 1 links layers 2 (a collection part) and 3 (a main part).
  Make(Pick("kind=CO flags=visible|active id=11", 1, {10})
           .Tables("param table\nentry 0\nentry 0 2 3\nentry 1\nentry 1\n"));
  const float size[2] = {1, 1};
  // Key 30 belongs to no layer. Its entry stays when key 10 is taken, which keeps the list from
  // being done and holds the collection part back.
  toolbar->AddObject(30, 0, 0, size, false);
  scene->TakePart(1, 0, kSelfSource);
  // Layer 3 goes along through the link although its key 12 is not on the toolbar.
  EXPECT_EQ(Taken(), (std::vector<DWORD>{1, 3})) << "the collection part waits while entries remain";

  // Now key 10 is the only entry, so taking layer 1 finishes the list and the linked collection
  // part may go too. Link 7 is past the four layers.
  Make(Pick("kind=CO flags=visible|active id=11", 1, {10})
           .Tables("param table\nentry 0\nentry 0 2 3 7\nentry 1\nentry 1\n")
           .Tooltips(1));
  scene->TakePart(1, 0, kSelfSource);
  EXPECT_EQ(Taken(), (std::vector<DWORD>{1, 2, 3})) << "a link outside the layers names nothing";
  EXPECT_EQ(tooltips[0]->toggles, std::vector<std::string>{"0 2 1"})
      << "the collection part goes to the tooltips";
}

TEST_F(ScenePickTest, ACollectionPartFliesToItsPlaceInTheTooltip) {
  Make(Pick("kind=CO flags=visible|active id=11 draw=15,5,0", 2, {11}).Extra("mode 2 burst=1\n").Tooltips(2));
  // The answer is the tooltip's layer that stands for the item, so layer 1 of the first tooltip is
  // where the trail has to end. The second tooltip answers too but is locked.
  tooltips[0]->toggleAnswer = 1;
  tooltips[1]->toggleAnswer = 2;
  tooltips[1]->SetLocked(1);
  tooltips[0]->SetSlideDistance(30.0f);
  tooltips[0]->GetLayer(1)->drawPos = Vector3{100, 200, 0};
  world->menubarWidth = 64.0f;
  // The trail starts at the part's draw position (15, 5). Its end is x 100 + slide 30 + menubar 64
  // = 194, with y left at 200. The closing 5 is emitter 4 plus the mode's burst colour 1.
  scene->TakePart(2, 0, kSelfSource);
  EXPECT_EQ(particles->TakeCalls(), std::vector<std::string>{"AddTrail 15 5 194 200 1 5"})
      << "to the unlocked tooltip's item, past its slide and the menubar";
}

TEST_F(ScenePickTest, DependentPartsToggleWhenTheirFirstSourceIsSetOffAndAgainWhenTheLastIsTaken) {
  // Layers 1 and 3 are armed main parts (waiting for the trigger); both set off layer 2.
  Make(Pick("kind=FG flags=visible|active").Extra("depends 1 2\ndepends 3 2\n"));
  // Replaces the flags outright, so both sources start as armed and visible and no longer active.
  Layer(1)->flags = LAYER_ARMED | LAYER_VISIBLE;
  Layer(3)->flags = LAYER_ARMED | LAYER_VISIBLE;
  // Taken before bit 0x100 is set on both sources, so that the bit is new against the snapshot
  // when UpdateTriggers runs.
  scene->SnapshotLayerFlags();
  Layer(1)->flags |= 0x100;
  Layer(3)->flags |= 0x100;
  EXPECT_TRUE(scene->UpdateTriggers(1, -1));
  EXPECT_TRUE(Layer(2)->flags & LAYER_FADE_OUT) << "set off once, by the first source";
  // Both sources are counted in the one call, yet the layer toggles once; a toggle for each source
  // would have cancelled out.
  EXPECT_EQ(Param()->dependencyCounts[2], 2);
  // Lets the fade-out run to its end, so the layer is really hidden before the takes that should
  // bring it back.
  Frame(25);
  EXPECT_FALSE(Layer(2)->flags & LAYER_VISIBLE);
  scene->TakePart(1, 0, kSelfSource);
  // The count falls from 2 to 1 with the first take. The layer stays hidden until it reaches 0, as
  // one source is still to be taken.
  EXPECT_EQ(Param()->dependencyCounts[2], 1);
  EXPECT_FALSE(Layer(2)->flags & LAYER_FADE_IN);
  scene->TakePart(3, 0, kSelfSource);
  EXPECT_EQ(Param()->dependencyCounts[2], 0);
  EXPECT_TRUE(Layer(2)->flags & LAYER_FADE_IN) << "back with the last";
  scene->TakePart(3, 0, kSelfSource);
  EXPECT_EQ(Param()->dependencyCounts[2], 0) << "never below 0";
}

TEST_F(ScenePickTest, SparklesFollowTheirPartsAndAStaleIdMovesNothing) {
  SceneWorldOptions o;
  o.mesh = LayerQuads(3);
  MakeWorld(o);
  ASSERT_EQ(Read(SceneDescription(
                LayerLines({"kind=BG flags=visible|active",
                            "kind=MU flags=visible|active id=10 pick=5,6,0 parallax=10,0",
                            "kind=MU flags=visible|active|armed id=11"}),
                "param\nparam\n", 2,
                "scene\nsceneparam startmode=1 sparkles=1,2\nsceneparam startmode=1 sparkles=1\n")),
            RESULT_OK);
  // Param 1 is entered first only to get a sparkle id from it, which the later entry of param 0
  // makes stale.
  ASSERT_TRUE(scene->SetCurrentParam(1));
  Enter();
  const ParticleId second = Param(1)->sparkleHandles[1];
  EXPECT_TRUE(particles->IsLive(second));
  ASSERT_TRUE(scene->SetCurrentParam(0));
  Enter();
  // The ids are kept by layer index: param 0 lists layers 1 and 2, and 2 stays without one because
  // it is armed.
  const ParticleId first = Param(0)->sparkleHandles[1];
  EXPECT_TRUE(particles->IsLive(first));
  EXPECT_EQ(Param(0)->sparkleHandles[2], kNoParticle) << "a taken part does not sparkle";
  EXPECT_FALSE(particles->IsLive(second)) << "entering a param clears the particles";
  EXPECT_EQ(Param(1)->sparkleHandles[1], kNoParticle) << "and every param's ids with them";

  state->viewOffset[0] = 0.5f;
  scene->Update();
  // An id kept from the other param names nothing once its particle is gone: another particle in
  // its slot stays where it is.
  Param(1)->sparkleHandles[1] = second;
  const float far[3] = {500, 500, 0};
  particles->EmitKind4(far, 2, 16, 3, 4.0f, false, 0, nullptr);
  const ParticleId other = Param(0)->sparkleHandles[1];
  // There is no Enter after this change, because entering would clear the particles and the ids,
  // and with them the stale id under test.
  ASSERT_TRUE(scene->SetCurrentParam(1));
  scene->Update();
  EXPECT_FALSE(particles->IsLive(second));
  EXPECT_TRUE(particles->IsLive(other));
  // Taking the part must cope with an id that names nothing: the id is still dropped and the
  // sparkle marked done.
  scene->TakePart(1, 0, kSelfSource);
  EXPECT_FALSE(particles->IsLive(second));
  EXPECT_EQ(Param(1)->sparkleHandles[1], kNoParticle);
  EXPECT_EQ(Param(1)->sparkleDone[1], 1);
}

TEST_F(ScenePickTest, APartWithAnInventoryTooltipOpensItInsteadOfBeingTaken) {
  // The tooltip number counts from 1: tooltip=2 on layer 1 means tooltips[1], and tooltip=1 on
  // layer 3 means tooltips[0].
  Make(Pick("")
           .Layers({"kind=BG flags=visible|active", "kind=MU flags=visible|active id=10 tooltip=2", "kind=FG",
                    "kind=MU flags=visible|active id=12 tooltip=1"})
           .Extra("mode 1 sparkle=3\n")
           .Tooltips(2, kScreenTypeTooltipInventory));
  toolbar->visibleSlots = 5;
  const float size[2] = {1, 1};
  toolbar->AddObject(10, 0, 1, size, false);
  toolbar->AddObject(12, 0, 3, size, false);
  toolbar->Update();
  // Empties the recorded calls, so the check after the click sees only the sparkle which that
  // click emits.
  particles->TakeCalls();

  EXPECT_EQ(Click(15, kQuadY), RESULT_OK);
  EXPECT_TRUE(Taken().empty()) << "the player has to use an item on it";
  EXPECT_EQ(tooltips[1]->opened, std::vector<DWORD>{1});
  EXPECT_EQ(scene->GetActiveInventory(), tooltips[1].get());
  EXPECT_EQ(Probe(scene.get()).GetInventorySparklePart(), 1);
  EXPECT_EQ(particles->TakeCalls(), std::vector<std::string>{"EmitKind4 0 0 2 19"});
  const ParticleId sparkle = Param()->sparkleHandles[1];
  EXPECT_TRUE(particles->IsLive(sparkle));

  // Locks the tooltip of layer 3. The click then takes the part in the ordinary way, while the
  // inventory of layer 1 is still open.
  tooltips[0]->SetLocked(1);
  EXPECT_EQ(Click(45, kQuadY), RESULT_OK);
  EXPECT_EQ(Taken(), std::vector<DWORD>{3}) << "a locked inventory does not open";

  // A direct take does not open the inventory again as a click would. It arms the part, closes the
  // inventory and ends the sparkle.
  scene->TakePart(1, 0, kSelfSource);
  EXPECT_EQ(scene->GetActiveInventory(), nullptr);
  EXPECT_FALSE(particles->IsLive(sparkle));
  EXPECT_EQ(Param()->sparkleDone[1], 1);
}

TEST_F(ScenePickTest, AHintPointsAtAWantedShownPartOrTheOpenInventory) {
  Make(Pick("")
           .Layers({"kind=BG flags=visible|active", "kind=MU flags=visible|active id=10 draw=15,6,0 depth=2",
                    "kind=FG", "kind=MU flags=visible|active id=12"})
           .Tooltips(1, kScreenTypeTooltipInventory)
           .Hint());
  toolbar->visibleSlots = 5;
  const float size[2] = {1, 1};
  // Layer 1 has the only key on the list, so the hint can point at no other part.
  toolbar->AddObject(10, 0, 1, size, false);
  toolbar->Update();
  // Needed for the pulse of the toolbar entry checked below.
  state->developer = 1;
  TakeWorldCalls();
  scene->OfferNextStar();
  EXPECT_EQ(Probe(hint.get()).GetSpriteState(), HintSpriteState::kFadeIn);
  EXPECT_EQ(Probe(hint.get()).GetSpritePosition()[0], 15.0f);
  EXPECT_EQ(Probe(hint.get()).GetSpritePosition()[2], 2.0f)
      << "the depth is the hint point's third coordinate";
  EXPECT_EQ(world->CountCalls("AutoCenterOn 15 6 2 -1"), 1);
  EXPECT_EQ(toolbar->entries[0].state, DWORD(FakeToolbar::kPulse)) << "the developer sees the entry pulse";

  // Nothing shown: no hint.
  toolbar->entries.clear();
  // Ends the first hint, so an idle sprite after the next offer means that no new hint was
  // started.
  hint->StopHint();
  scene->OfferNextStar();
  EXPECT_EQ(Probe(hint.get()).GetSpriteState(), HintSpriteState::kIdle);

  // An open inventory shows its own hint.
  toolbar->AddObject(10, 0, 1, size, false);
  toolbar->Update();
  // Counts from 1, so this gives layer 1 the tooltip tooltips[0] and makes the next click open it
  // instead of taking the part.
  Layer(1)->tooltipRef = 1;
  ASSERT_EQ(Click(15, kQuadY), RESULT_OK);
  scene->OfferNextStar();
  EXPECT_EQ(tooltips[0]->itemHints, 1);
  // The inventory gives the hint in place of the scene, so the scene's hint sprite must not start
  // as well.
  EXPECT_EQ(Probe(hint.get()).GetSpriteState(), HintSpriteState::kIdle);
}

TEST_F(ScenePickTest, TheWorldHandsAnInventorysTakeToTheScene) {
  Make(Pick("kind=FG", 1, {12}));
  // The qualified name runs CMurloftWorld's own method, even where the test world overrides it.
  EXPECT_EQ(world->CMurloftWorld::TakeScenePart(0, 3, 0, kSelfSource), RESULT_OK);
  EXPECT_EQ(Taken(), std::vector<DWORD>{3});
  EXPECT_EQ(world->CMurloftWorld::TakeScenePart(1, 3, 0, kSelfSource), RESULT_FAIL) << "no such level";
  // The type is changed both in the world's table and in the scene, so the two agree that level 0
  // is no longer a scene of this kind.
  world->m_pLevelTypeCodes[0] = kScreenTypeMatchThree;
  scene->SetTypeCodeForTest(kScreenTypeMatchThree);
  EXPECT_EQ(world->CMurloftWorld::TakeScenePart(0, 1, 0, kSelfSource), RESULT_FAIL) << "not a scene";
}
