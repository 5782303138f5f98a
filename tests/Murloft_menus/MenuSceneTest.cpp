// The intro and outro menu scenes: the menu block read and its refused records, the fit of the
// main-page layers to the screen width (vertices and keys), the matrix of each record, which
// records each variant draws, the two transition phases, and the texture reduction reset after a
// model that fails to load.
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "C3DObject.h"
#include "C3DObjectModifier.h"
#include "CMoreBonus.h"
#include "CMoreGames.h"
#include "CScreenLayeredMenu.h"
#include "MenusFixture.h"
#include "OrvaneResult.h"
#include "ScreenFactory.h"
#include "ScreensProbe.h"

namespace {

// The files of menu 0 without their endings; it goes with the index 0 that Make passes to the
// scene.
constexpr const char* kStem = "_raw.full.Win32/_menu_0";

struct Placement {
  unsigned group = 0;
  unsigned options = 0;
  float x = 0, y = 0, z = 0, sx = 0, sy = 0;
  unsigned color = 0;
};

// The kind is read only to keep the nine conversions in step, and is then dropped. A line that
// does not match fails the test without stopping it, and the fields not reached keep their zeros.
Placement Parse(const std::string& line) {
  Placement p;
  unsigned kind = 0;
  EXPECT_EQ(std::sscanf(line.c_str(), "Place %u of 0x%X/0x%X at %f %f %f scale %f %f color 0x%X", &p.group, &kind,
                        &p.options, &p.x, &p.y, &p.z, &p.sx, &p.sy, &p.color),
            9)
      << line;
  return p;
}

// An .ani.3dx file of the layer count: channel (layer, kind) from the raw-writer text given for it
// (its key count first), every other channel absent.
Bytes Channels(int layers, const std::map<std::pair<int, int>, std::string>& given) {
  // The file does not name its channels: they follow layer by layer, with the kinds in order
  // inside each layer. An absent channel must still write a key count of 0, or the ones after it
  // would be read as the wrong channel.
  std::string text = "u32 " + std::to_string(layers) + "\n";
  for (int layer = 0; layer < layers; ++layer) {
    for (int kind = 0; kind < kModifierKindCount; ++kind) {
      auto it = given.find({layer, kind});
      text += it == given.end() ? "u32 0\n" : it->second;
    }
  }
  return RawOf(text);
}

// A world whose pack holds the menu model of the description (scene and collision alike) and the
// channels.
GameWorldOptions MenuWorld(const std::string& mesh, const Bytes& channels, bool withCollision = true) {
  GameWorldOptions o;
  const std::string stem = kStem;
  o.pack.push_back({stem + ".obj.3dx", MeshOf(mesh)});
  o.pack.push_back({stem + ".ani.3dx", channels});
  // Leaving the collision file out is how a test makes the model load fail.
  if (withCollision) o.pack.push_back({stem + ".col.3dx", MeshOf(mesh)});
  return o;
}

// Three layers: two wide ones and a small one.
constexpr const char* kThreeLayers =
    "layer a -550 0 1100 100\n"
    "layer b -550 200 1100 100\n"
    "layer c 0 0 10 10\n";

class MenuScene : public MenusTest {
 protected:
  void TearDown() override {
    if (menu) menu->Unload();
    menu.reset();
  }

  // A menu scene of index 0 read from the description.
  HRESULT Make(const std::string& description) {
    // A new scene replaces the previous one without unloading it, so a test that calls this in a
    // loop unloads the scene itself between rounds.
    menu.reset(new CScreenLayeredMenu(wd, 0));
    EXPECT_EQ(menu->Load(), RESULT_OK);
    bytes = RawOf(description);
    BytesStream s(bytes);
    return menu->ReadReleaseData(s.get());
  }

  // The position of vertex i of the scene mesh.
  Vector3 Vertex(UINT i) {
    // Each layer's quad takes four vertices, so layer n starts at vertex 4n.
    Vector3 p;
    menu->GetSceneObject()->GetPosition(&p, i);
    return p;
  }

  Bytes bytes;
  std::unique_ptr<CScreenLayeredMenu> menu;
};

TEST_F(MenuScene, TheMenuBlockIsReadFieldByField) {
  Start(MenuWorld(kThreeLayers, Channels(3, {})));
  // Record 0 names layer 2 and record 1 names layer 0, so mixing up record and layer numbers would
  // show. A setting that is not given reads as 0, like mainPage in record 0.
  ASSERT_EQ(Make("layers\nlayer\nlayer\nlayer\n"
                 "menu\n"
                 "menulayer layer=2 endonly=1 depth=0.5 parallax=10,-20\n"
                 "menulayer layer=0 main=1 depth=-0.25\n"
                 "menufixed layer=1\n"),
            RESULT_OK);
  EXPECT_EQ(menu->GetTypeCode(), 0x8001u);
  EXPECT_EQ(menu->GetScreenIndex(), 0);
  ASSERT_EQ(menu->GetLayerRecordCount(), 2u);
  const MenuLayerRecord* r = menu->GetLayerRecord(0);
  EXPECT_EQ(r->layer, 2u);
  EXPECT_EQ(r->endOnly, 1);
  EXPECT_EQ(r->mainPage, 0);
  EXPECT_FLOAT_EQ(r->depth, 0.5f);
  EXPECT_FLOAT_EQ(r->parallax.x, 10.0f);
  EXPECT_FLOAT_EQ(r->parallax.y, -20.0f);
  EXPECT_EQ(menu->GetLayerRecord(1)->mainPage, 1);
  EXPECT_FLOAT_EQ(menu->GetLayerRecord(1)->depth, -0.25f);
  EXPECT_EQ(menu->GetLayerRecord(2), nullptr);
  ASSERT_EQ(menu->GetFixedRecordCount(), 1u);
  EXPECT_EQ(menu->GetFixedRecord(0)->layer, 1u);
  EXPECT_EQ(menu->GetParamRecord(0), nullptr);
  EXPECT_FLOAT_EQ(menu->GetMaxZoom(), 1.0f);
  EXPECT_FLOAT_EQ(menu->GetZoomRatio(), 1.0f);
}

TEST_F(MenuScene, RecordsThatReachPastTheLayersAreRefused) {
  Start(MenuWorld(kThreeLayers, Channels(3, {})));
  struct Case {
    const char* what;
    const char* block;
  };
  // With three layers the valid layer numbers are 0 to 2. The count cases claim more than the
  // bytes hold, such as one record followed by only four bytes.
  const Case cases[] = {
      {"a record's layer is the layer count", "menu\nmenulayer layer=3\n"},
      {"more records than layers", "menu\nmenulayer layer=0\nmenulayer layer=1\nmenulayer layer=2\nmenulayer layer=0\n"},
      {"a fixed record's layer is not a layer", "menu\nmenulayer\nmenufixed layer=7\n"},
      {"a count the bytes cannot hold", "menu count=2\nmenulayer\n"},
      {"a fixed count the bytes cannot hold", "menu fixedcount=1000\nmenulayer\n"},
      {"a block cut short", "u32 1\nu8 0 0 0 0\n"},
      {"no block at all", ""},
  };
  for (const Case& c : cases) {
    // The three layers in front are sound, so it is the menu block that gets refused. Both lists
    // must then be empty, so that no half-read record can be used.
    EXPECT_EQ(Make(std::string("layers\nlayer\nlayer\nlayer\n") + c.block), RESULT_FAIL) << c.what;
    EXPECT_EQ(menu->GetLayerRecordCount(), 0u) << c.what;
    EXPECT_EQ(menu->GetFixedRecordCount(), 0u) << c.what;
    menu->Unload();
  }
}

TEST_F(MenuScene, MainPageLayersWiderThanTheScreenByMoreThanAFifthAreShrunkToIt) {
  struct Case {
    float span;
    float k;
  };
  // 1,075.2 is 1.05 x the 1,024 units of the screen.
  const Case cases[] = {{1100.0f, 1075.2f / 1100.0f}, {1070.0f, 1.0f}, {1000.0f, 1.0f}};
  // A main-page layer wider than 1,075.2 units is shrunk to that width, not to 1,024. The one of
  // 1,070 is wider than the screen but under the limit, and keeps its size.
  for (const Case& c : cases) {
    const float half = c.span / 2.0f;
    const std::string mesh = "layer a " + std::to_string(-half) + " 50 " + std::to_string(c.span) +
                             " 100\nlayer b -550 50 1100 100\n";
    // The main page's position and vertex keys, and the same channels on the other layer.
    const std::string position = "u32 2\nu32 0\nu32 10\nf32 1\nf32 5 100 200 3\nf32 5 -40 60 1\n";
    const std::string vertex = "u32 1\nu32 0\nu32 10\nf32 1\nu32 1\nf32 5 10 100 1 20 150 2 30 200 3\n";
    const Bytes channels = Channels(2, {{{0, MODIFIER_POSITION}, position},
                                        {{0, MODIFIER_VERTEX_POSITION}, vertex},
                                        {{1, MODIFIER_POSITION}, position},
                                        {{1, MODIFIER_VERTEX_POSITION}, vertex}});
    Start(MenuWorld(mesh, channels));
    // Each box repeats the extent of its layer in the mesh. Layer 1 is as wide as layer 0 in the
    // first case but lacks the main mark, which shows that width alone does not cause the
    // shrinking.
    ASSERT_EQ(Make("layers\n"
                   "layer box=" + std::to_string(-half) + ",50," + std::to_string(half) + ",150\n"
                   "layer box=-550,50,550,150\n"
                   "menu\nmenulayer main=1\nmenulayer\n"),
              RESULT_OK);
    ASSERT_EQ(menu->LoadReleaseModel(), RESULT_OK) << c.span;
    EXPECT_TRUE(menu->IsModelLoaded());

    const float k = c.k;
    // x scales about 0, but y is first moved up by d, the scaled top edge. For k = 0.97745, d is
    // 48.87, and the corners at 50 and 150 land at 1.10 and 98.85. With k = 1 the formula would
    // still move y by 50, while the layer must stay where it is; hence the separate k == 1
    // branches below.
    const float d = k * 50.0f;
    auto fitted = [&](float v, float offset) { return k * (v - offset); };
    // The main page's quad: corners (-half, 50), (half, 50), (-half, 150), (half, 150).
    const float corners[4][2] = {{-half, 50}, {half, 50}, {-half, 150}, {half, 150}};
    for (UINT i = 0; i < 4; ++i) {
      const Vector3 p = Vertex(i);
      EXPECT_NEAR(p.x, k * corners[i][0], 1e-3f) << c.span << " vertex " << i;
      EXPECT_NEAR(p.y, k == 1.0f ? corners[i][1] : fitted(corners[i][1], d), 1e-3f) << c.span << " vertex " << i;
    }
    for (UINT i = 4; i < 8; ++i) EXPECT_NEAR(std::fabs(Vertex(i).x), 550.0f, 1e-4f) << "the other layer";

    // The keys have to be fitted along with the vertices, or an animated layer would move to its
    // place from before the fit. x and z are only scaled, and y takes the same shift as the
    // vertices.
    auto* keys = static_cast<ModifierKeyVector*>(menu->GetAnimation(0, MODIFIER_POSITION)->GetKeys());
    EXPECT_NEAR(keys[0].x, 100.0f * k, 1e-3f) << c.span;
    EXPECT_NEAR(keys[0].y, k == 1.0f ? 200.0f : fitted(200.0f, d), 1e-3f) << c.span;
    EXPECT_NEAR(keys[0].z, 3.0f * k, 1e-4f) << c.span;
    EXPECT_NEAR(keys[1].y, k == 1.0f ? 60.0f : fitted(60.0f, d), 1e-3f) << c.span;
    auto* triangles = static_cast<ModifierKeyTriangles*>(menu->GetAnimation(0, MODIFIER_VERTEX_POSITION)->GetKeys());
    const float* corner = static_cast<ModifierTrianglePositions*>(triangles[0].triangles)->corners;
    const float expected[9] = {10, 100, 1, 20, 150, 2, 30, 200, 3};
    for (int f = 0; f < 9; ++f) {
      const float want = f % 3 == 1 ? (k == 1.0f ? expected[f] : fitted(expected[f], d)) : k * expected[f];
      EXPECT_NEAR(corner[f], want, 1e-3f) << c.span << " corner float " << f;
    }
    auto* other = static_cast<ModifierKeyVector*>(menu->GetAnimation(1, MODIFIER_POSITION)->GetKeys());
    EXPECT_FLOAT_EQ(other[0].x, 100.0f) << "a layer without the main-page flag keeps its keys";
    EXPECT_FLOAT_EQ(other[0].y, 200.0f);
    // Unloads this case's scene before the next round starts a new world.
    TearDown();
  }
}

TEST_F(MenuScene, EachRecordIsScaledByItsDepthAndMovedByItsParallax) {
  Start(MenuWorld(kThreeLayers, Channels(3, {})));
  ASSERT_EQ(Make("layers\n"
                 "layer draw=100,200,0\nlayer draw=100,200,0\nlayer draw=40,60,0\n"
                 "menu\n"
                 "menulayer depth=0\n"
                 "menulayer depth=0.5 parallax=10,20\n"
                 "menufixed layer=2\n"),
            RESULT_OK);
  ASSERT_EQ(menu->LoadReleaseModel(), RESULT_OK);
  renderer->recordPlacements = true;
  renderer->ClearCalls();

  const float none[3] = {0, 0, 0};
  // The scale is 1 + depth x zoom, so zoom 0 leaves both depths at 1. The records are drawn in the
  // order of the block, and the fixed layer after them.
  menu->RenderLayers(none, 0.0f, false, false);
  std::vector<std::string> draws = TakePlacements();
  ASSERT_EQ(draws.size(), 3u);
  for (int i = 0; i < 2; ++i) {
    const Placement p = Parse(draws[size_t(i)]);
    EXPECT_FLOAT_EQ(p.sx, 1.0f) << "zoom 0: natural size";
    EXPECT_FLOAT_EQ(p.x, 100.0f);
    EXPECT_FLOAT_EQ(p.y, 200.0f);
    EXPECT_EQ(p.color, 0xFFFFFFFFu);
  }
  const Placement fixed = Parse(draws[2]);
  EXPECT_EQ(fixed.group, 2u);
  EXPECT_FLOAT_EQ(fixed.sx, 1.0f);
  EXPECT_FLOAT_EQ(fixed.x, 41.0f) << "the fixed layer at its place plus the scale";
  EXPECT_FLOAT_EQ(fixed.y, 61.0f);

  // Zoom 1: the layer of depth 0.5 at 1.5 times, kept at its place, moved by parallax x offset.
  const float offset[3] = {0.5f, -1.0f, 0.0f};
  menu->RenderLayers(offset, 1.0f, false, false);
  draws = TakePlacements();
  ASSERT_EQ(draws.size(), 3u);
  const Placement still = Parse(draws[0]);
  EXPECT_FLOAT_EQ(still.sx, 1.0f);
  EXPECT_FLOAT_EQ(still.x, 100.0f) << "no parallax";
  // The scale is 1 + 0.5 x 1 = 1.5. The place is divided by it beforehand, so zooming alone does
  // not move the layer; the parallax is added before scaling and grows with it. x = (66.67 + 5) x
  // 1.5 = 107.5 and y = (133.33 - 20) x 1.5 = 170.
  const Placement deep = Parse(draws[1]);
  EXPECT_FLOAT_EQ(deep.sx, 1.5f);
  EXPECT_FLOAT_EQ(deep.sy, 1.5f);
  EXPECT_NEAR(deep.x, (100.0f / 1.5f + 10.0f * 0.5f) * 1.5f, 1e-3f);
  EXPECT_NEAR(deep.y, (200.0f / 1.5f + 20.0f * -1.0f) * 1.5f, 1e-3f);
  EXPECT_NEAR(Parse(draws[2]).x, 41.0f, 1e-4f) << "fixed layers take no parallax";

  // A vertical scale above the horizontal one scales the scene by it and narrows x to the width.
  menu->UnloadReleaseModel();
  state->scaleX = 1.0f;
  state->scaleY = 1.25f;
  ASSERT_EQ(menu->LoadReleaseModel(), RESULT_OK);
  EXPECT_FLOAT_EQ(Probe(menu.get()).GetScaleX(), 1.25f);
  // The ratio is 1024 / 1280 = 0.8. Applied to x it cancels the scale, 100 x 0.8 x 1.25 = 100, so
  // the scene still fits the width, while y grows from 200 to 250.
  EXPECT_FLOAT_EQ(Probe(menu.get()).GetFitRatio(), 1024.0f / (1024.0f * 1.25f));
  menu->RenderLayers(none, 0.0f, false, false);
  const Placement scaled = Parse(TakePlacements()[0]);
  EXPECT_FLOAT_EQ(scaled.sx, 1.25f);
  EXPECT_NEAR(scaled.x, 100.0f * 0.8f * 1.25f, 1e-3f);
  EXPECT_NEAR(scaled.y, 200.0f * 1.25f, 1e-3f);
}

TEST_F(MenuScene, EachVariantDrawsItsRecords) {
  Start(MenuWorld(kThreeLayers + std::string("layer d 0 0 10 10\n"), Channels(4, {})));
  // Records without a layer setting take the layers in turn, record 0 layer 0 and so on. The
  // digits expected below rely on this.
  ASSERT_EQ(Make("layers\nlayer\nlayer\nlayer\nlayer\n"
                 "menu\n"
                 "menulayer\n"
                 "menulayer endonly=1\n"
                 "menulayer main=1\n"
                 "menufixed layer=3\n"),
            RESULT_OK);
  renderer->recordPlacements = true;
  renderer->ClearCalls();
  menu->RenderAtCamera(false, false);
  EXPECT_TRUE(TakePlacements().empty()) << "nothing before the model is loaded";
  ASSERT_EQ(menu->LoadReleaseModel(), RESULT_OK);
  renderer->ClearCalls();

  auto groups = [&]() {
    std::string out;
    // One digit for each draw, in draw order, so a single comparison checks both the choice of
    // records and their order.
    for (const std::string& line : TakePlacements()) out += std::to_string(Parse(line).group);
    return out;
  };
  menu->RenderAtCamera(false, false);
  EXPECT_EQ(groups(), "0123") << "the outro's final view draws every record";
  // The first flag drops the records marked endonly, and the second drops the main page's too. The
  // fixed layer stays in both.
  menu->RenderAtCamera(true, true);
  EXPECT_EQ(groups(), "03") << "the more pages";
  menu->RenderAtCamera(true, false);
  EXPECT_EQ(groups(), "023") << "the main menu";
  menu->RenderZoomIn();
  EXPECT_EQ(groups(), "023");
  menu->RenderZoomOut();
  EXPECT_EQ(groups(), "023");
  menu->RenderShifted();
  EXPECT_EQ(groups(), "023");
}

TEST_F(MenuScene, TheTransitionsZoomAndShiftByTheirProgress) {
  Start(MenuWorld(kThreeLayers, Channels(3, {})));
  ASSERT_EQ(Make("layers\nlayer draw=100,0,0\nlayer\nlayer\nmenu\nmenulayer depth=1 parallax=100,100\n"), RESULT_OK);
  ASSERT_EQ(menu->LoadReleaseModel(), RESULT_OK);
  renderer->recordPlacements = true;

  // The slow phase passes 1.0 after about 100 ticks, the fast one after 3 (0.5, 1.0, then 1.5).
  int tick = 0;
  while (tick < 200 && !menu->AdvanceSlow()) ++tick;
  // Counts the call that ended the loop, which the loop itself did not. Both 100 and 101 are
  // accepted because a hundred small float steps can add up to slightly less or more than 1.
  ++tick;
  EXPECT_TRUE(tick == 100 || tick == 101) << tick;
  EXPECT_FLOAT_EQ(menu->GetProgress(), 0.0f) << "a finished phase starts again at 0";
  EXPECT_EQ(menu->AdvanceFast(), 0);
  EXPECT_EQ(menu->AdvanceFast(), 0);
  // Reaching 1.0 exactly does not end the phase; it has to be passed, which takes the third call.
  EXPECT_EQ(menu->AdvanceFast(), 1);
  wd->frameFactor = 2.0;
  // With a factor of 2 each call adds 1.0, so the phase stands at 1.0 and then ends at 2.0.
  EXPECT_EQ(menu->AdvanceFast(), 0);
  EXPECT_EQ(menu->AdvanceFast(), 1) << "two ticks in a frame count twice";

  renderer->ClearCalls();
  // The last phase has just ended, so the progress is 0. With a depth of 1 the scale is 1 + zoom:
  // 1 for zoom 0, and 3 for zoom 2.
  menu->RenderZoomIn();
  EXPECT_FLOAT_EQ(Parse(TakePlacements()[0]).sx, 1.0f) << "zoom sin(0)";
  menu->RenderZoomOut();
  EXPECT_FLOAT_EQ(Parse(TakePlacements()[0]).sx, 3.0f) << "zoom 2 - sin(0)";

  menu->SetShiftTarget(Vector3{0.5f, 0.25f, 0.0f});
  wd->frameFactor = 1.0;
  // One fast step is half the way, so the x offset is 0.5 x 0.5 = 0.25 and the layer lands at (50
  // + 25) x 2 = 150.
  menu->AdvanceFast();
  EXPECT_FLOAT_EQ(menu->GetProgress(), 0.5f);
  menu->RenderShifted();
  const Placement shifted = Parse(TakePlacements()[0]);
  EXPECT_FLOAT_EQ(shifted.sx, 2.0f) << "zoom 1";
  EXPECT_NEAR(shifted.x, (100.0f / 2.0f + 100.0f * 0.25f) * 2.0f, 1e-3f) << "half the way to the target";
  menu->ResetTransition();
  EXPECT_FLOAT_EQ(menu->GetProgress(), 0.0f);

  state->viewOffset[0] = -1.0f;
  menu->RenderAtCamera(false, false);
  EXPECT_NEAR(Parse(TakePlacements()[0]).x, (50.0f - 100.0f) * 2.0f, 1e-3f) << "at the camera's offset";
}

TEST_F(MenuScene, TheDeveloperOverlayDrawsEachGroupAgainFlat) {
  Start(MenuWorld(kThreeLayers, Channels(3, {})));
  ASSERT_EQ(Make("layers\nlayer\nlayer\nlayer\nmenu\nmenulayer\nmenulayer\n"), RESULT_OK);
  ASSERT_EQ(menu->LoadReleaseModel(), RESULT_OK);
  state->developer = 1;
  state->developerDrawing = 1;
  renderer->recordPlacements = true;
  renderer->ClearCalls();
  menu->RenderAtCamera(false, false);
  const std::vector<std::string> draws = TakePlacements();
  // Two records, each drawn normally and then once more as a tint, so draws 1 and 3 are the tints.
  ASSERT_EQ(draws.size(), 4u);
  const Placement tint = Parse(draws[1]);
  EXPECT_EQ(tint.group, 0u);
  // Of the two bits tested the tint sets 0x4000 and clears 0x800. They are options of the scene
  // mesh itself, so they must be put back, or later normal draws would come out flat.
  EXPECT_EQ(tint.options & 0x4800u, 0x4000u) << "flat, without its localised texture";
  // 0.65 x 255 = 165.75 is cut to 165 (0xA5), 0.39 gives 99 (0x63) and 0.19 gives 48 (0x30). For
  // the second record the green is 0.6975 x 255 = 177.86, cut to 177 (0xB1).
  EXPECT_EQ(tint.color, 0xFFA56330u) << "t = 0: (0.65, 0.39, 0.19) of 255, truncated";
  EXPECT_EQ(Parse(draws[3]).color, 0xFFFFB130u) << "t = 1/2: red full, green 0.39 + 0.41 x 0.75";
  EXPECT_EQ(menu->GetSceneObject()->GetRenderOptions() & 0x4800u, 0x800u) << "back to normal afterwards";
}

TEST_F(MenuScene, AMissingCollisionModelFailsTheLoadAndLeavesNoTextureReduction) {
  Start(MenuWorld(kThreeLayers, Channels(3, {}), false));
  state->zoomStepCount = 2;
  ASSERT_EQ(Make("layers\nlayer\nlayer\nlayer\nmenu\nmenulayer\n"), RESULT_OK);
  EXPECT_EQ(menu->LoadReleaseModel(), RESULT_FAIL);
  // The shift belongs to wd and not to the scene, so a value left behind by the failed load would
  // outlast the scene.
  EXPECT_EQ(wd->textureSizeShift, 0);
  EXPECT_FALSE(menu->IsModelLoaded());
  renderer->recordPlacements = true;
  renderer->ClearCalls();
  EXPECT_EQ(menu->RenderAtCamera(false, false), RESULT_OK);
  EXPECT_TRUE(TakePlacements().empty()) << "a scene whose model failed draws nothing";
}

TEST_F(MenuScene, TheFactoryMakesBothScenesAndBothPages) {
  Start(MenuWorld(kThreeLayers, Channels(3, {})));
  ScreenFactory* factory = GameScreenFactory();
  for (DWORD index = 0; index < 2; ++index) {
    // The caller owns what the factory returns. Both scenes have the same type code, so the screen
    // index is what tells them apart.
    std::unique_ptr<CScreenLayeredMenu> scene(factory->CreateMenu(wd, index));
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetTypeCode(), 0x8001u);
    EXPECT_EQ(scene->GetScreenIndex(), index);
  }
  std::unique_ptr<CMoreGames> games(factory->CreateMoreGames(wd));
  std::unique_ptr<CMoreBonus> bonus(factory->CreateMoreBonus(wd));
  EXPECT_NE(games, nullptr);
  EXPECT_NE(bonus, nullptr);
}

}  // namespace
