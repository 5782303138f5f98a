// The demo chapter's four mini-games as a player meets them, over the built pack: every picture,
// board, score and target whole on the screen right of the menu bar and clear of the screen
// buttons at every window size the game opens; the gallery's tutorial pictures clear of their
// sentences; every piece of the picture grid showing which way is up; every round with intro
// texts of its own; a text after each board that says the hints it wins; and the music each
// level names, in the data folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "C3DContainer.h"
#include "C3DMath.h"
#include "C3DObject.h"
#include "C3DTextureRawDecoders.h"
#include "CHint.h"
#include "CMenuDialog.h"
#include "COrvaneFont.h"
#include "CPopupText.h"
#include "CStringsManager.h"
#include "ChapterWorld.h"
#include "DialogProbe.h"
#include "GameState.h"
#include "LayerState.h"
#include "MiniGameCommon.h"
#include "OrvaneMemory.h"
#include "OrvaneStrings.h"
#include "PopupTextFormat.h"
#include "ScreenLayeredLevelJigsaw.h"
#include "ScreenLayeredLevelMatch3.h"
#include "ScreenLayeredLevelShoot.h"
#include "ScreenLayeredLevelSliding.h"
#include "WorldAccess.h"
#include "WorldData.h"

namespace {

constexpr INT kIntroMode = 14;
constexpr DWORD kBackgroundKind = 11;
// What a drawing may pass the screen's edge by: the rounding of the fitted scale.
constexpr float kEdgeTolerance = 1.0f;

// A rectangle of the virtual screen.
struct Rect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Overlaps(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  bool Inside(const Rect& o, float tolerance) const {
    return x0 >= o.x0 - tolerance && y0 >= o.y0 - tolerance && x1 <= o.x1 + tolerance && y1 <= o.y1 + tolerance;
  }
};

std::string Describe(const Rect& r) {
  return "(" + std::to_string(int(std::lround(r.x0))) + ", " + std::to_string(int(std::lround(r.y0))) + ") to (" +
         std::to_string(int(std::lround(r.x1))) + ", " + std::to_string(int(std::lround(r.y1))) + ")";
}

// The chapter's world opened on a level as the world plays it: the level current, its models and
// its intro mode entered, the camera of level play applied.
class MiniGameScreens {
 public:
  MiniGameScreens(WORD width, WORD height) : chapter_(Options(width, height)) {}

  bool Loaded() const { return chapter_.loadResult == RESULT_OK; }
  ChapterGameWorld* World() const { return chapter_.world; }
  WorldData* Data() const { return chapter_.data; }
  GameState* State() const { return chapter_.data->gameState; }

  std::vector<DWORD> MiniGameLevels() const {
    std::vector<DWORD> levels;
    for (DWORD i = 0; i < World()->m_levelCount; ++i) {
      if (World()->m_pLevels[i] && (World()->m_pLevels[i]->GetTypeCode() & kMiniGameBit)) levels.push_back(i);
    }
    return levels;
  }

  // Plays the level's param as the world enters it; false when the level cannot be entered.
  ScreenLayeredLevelBase* Enter(DWORD index, DWORD param) {
    ChapterGameWorld* world = World();
    ScreenLayeredLevelBase* level = world->m_pLevels[index];
    if (!level || !level->SetCurrentParam(param)) return nullptr;
    if (level->IsModelLoaded()) level->UnloadReleaseModel();
    world->m_currentLevel = INT(index);
    world->m_screenState = ScreenState::kLevelPlay;
    if (level->LoadReleaseModel() < 0 || level->EnterMode(kIntroMode) < 0) return nullptr;
    world->ApplyCamera();
    return level;
  }

  // A box of the level's picture on the screen.
  Rect OnScreen(float x0, float y0, float x1, float y1) const {
    const C3DMath* math = WorldMath(Data());
    const Matrix4* camera = AsMatrix(State()->sceneMatrix);
    Vector3 a, b;
    math->TransformCoordXYZ(&a, x0, y0, 0.0f, camera);
    math->TransformCoordXYZ(&b, x1, y1, 0.0f, camera);
    return Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  }

  // Layer i's picture as the level draws it at the point (its draw position by default).
  Rect LayerOnScreen(ScreenLayeredBase* level, DWORD i, const Vector3* at = nullptr) const {
    Vector3 min{}, max{};
    C3DObject* scene = level->GetSceneObject();
    if (!scene || scene->GetGroupBoundingBox(i, &min, &max, 0) < 0) return Rect{};
    const Vector3 p = at ? *at : level->GetLayer(i)->drawPos;
    return OnScreen(p.x + min.x, p.y + min.y, p.x + max.x, p.y + max.y);
  }

  // The part of the screen a mini-game fills: right of the menu bar when the level shows it.
  Rect PlayArea(ScreenLayeredLevelBase* level) const {
    const float bar = level->IsMenubarSuppressed() ? 0.0f : World()->GetMenubarWidth();
    return Rect{bar, 0.0f, float(Data()->virtualWidth), float(Data()->virtualHeight)};
  }

  // The hit boxes of the dialog's screen buttons the level shows, whichever face of a pair.
  std::vector<std::pair<INT, Rect>> Buttons(const BYTE* shown, UINT count) const {
    std::vector<std::pair<INT, Rect>> boxes;
    CMenuDialog* dialog = World()->GetMenuDialog();
    C3DContainer* container = dialog ? Probe(dialog).GetScreenButtonContainer() : nullptr;
    if (!container) return boxes;
    dialog->UpdateScreenButtons();
    for (UINT id = 0; id < count; ++id) {
      if (!shown[id] && !shown[id ^ 1]) continue;
      C3DContainer* button = container->FindById(id);
      if (!button || button == container) continue;
      float p[3], m[4];
      button->GetPosition(p);
      button->GetMargins(m);
      boxes.push_back({INT(id), Rect{p[0] - m[0], p[1] - m[1], p[0] + m[2], p[1] + m[3]}});
    }
    return boxes;
  }

  // A text as the font lays it out, its box centred on the point or from its left top.
  Vector3 Measure(const std::u16string& text, float sx, float sy) const {
    std::u16string coded = text;
    CStringsManager* strings = World()->GetStringsManager();
    if (strings && World()->GetFontType() == kIndexedFontType) strings->DecodeSymbols(&coded[0]);
    return World()->GetFont()->Measure(coded.c_str(), sx, sy);
  }

 private:
  static ChapterWorldOptions Options(WORD width, WORD height) {
    ChapterWorldOptions o;
    o.width = width;
    o.height = height;
    return o;
  }
  ChapterWorld chapter_;
};

// The window sizes the game opens: its own, and the 4:3 windows it shrinks to on lower screens
// (0.8 of a screen of 720 and of 600 lines).
struct WindowSize {
  WORD width, height;
};
constexpr WindowSize kWindowSizes[] = {{1024, 768}, {768, 576}, {640, 480}};

// Each rectangle whole in the play area, and clear of the buttons unless it is a background.
void ExpectPlaced(const std::string& what, const Rect& r, bool background, const Rect& area,
                  const std::vector<std::pair<INT, Rect>>& buttons) {
  EXPECT_TRUE(r.Inside(area, kEdgeTolerance)) << what << " at " << Describe(r) << " leaves the play area "
                                              << Describe(area);
  if (background) return;
  for (const auto& b : buttons)
    EXPECT_FALSE(r.Overlaps(b.second)) << what << " at " << Describe(r) << " runs under screen button " << b.first
                                       << " at " << Describe(b.second);
}

// Every layer at its place, and what each kind draws beyond its layers: the boards, the scores,
// the sliding key's way out and the gallery's slots.
void CheckScreen(MiniGameScreens& s, DWORD index) {
  ScreenLayeredLevelBase* first = s.Enter(index, 0);
  ASSERT_NE(first, nullptr) << "level " << index << " cannot be entered";
  const DWORD params = first->GetParamCount();
  for (DWORD param = 0; param < params; ++param) {
    SCOPED_TRACE("param " + std::to_string(param));
    ScreenLayeredLevelBase* level = s.Enter(index, param);
    ASSERT_NE(level, nullptr);
    const Rect area = s.PlayArea(level);
    const GameState* state = s.State();
    std::vector<std::pair<INT, Rect>> buttons;
    std::vector<std::pair<std::string, Rect>> drawn;
    switch (level->GetTypeCode()) {
      case kScreenTypeMatchThree: {
        auto* m3 = static_cast<ScreenLayeredLevelMatch3*>(level);
        buttons = s.Buttons(m3->GetButtons(), kMatch3ButtonCount);
        const MiniGameGrid& g = m3->Board().Grid();
        drawn.push_back({"the board", s.OnScreen(g.left, g.top, g.left + g.columns * g.cellWidth,
                                                 g.top + g.rows * g.cellHeight)});
        const Match3Param* p = m3->GetCurrentGameParam();
        const std::u16string score = Utf8ToWide((std::to_string(p->goalScore) + "/" + std::to_string(p->goalScore)).c_str());
        const Vector3 size = s.Measure(score, state->timerTextSize[0], state->timerTextSize[1]);
        const Rect at = s.OnScreen(m3->GetScoreOrigin().x, m3->GetScoreOrigin().y, m3->GetScoreOrigin().x,
                                   m3->GetScoreOrigin().y);
        drawn.push_back({"the score", Rect{at.x0 - size.x / 2, at.y0 - size.y / 2, at.x0 + size.x / 2, at.y0 + size.y / 2}});
        break;
      }
      case kScreenTypePictureGrid: {
        auto* grid = static_cast<ScreenLayeredLevelJigsaw*>(level);
        buttons = s.Buttons(grid->GetButtons(), kJigsawButtonCount);
        const MiniGameGrid& g = grid->Grid();
        drawn.push_back({"the board", s.OnScreen(g.left, g.top, g.left + g.columns * g.cellWidth,
                                                 g.top + g.rows * g.cellHeight)});
        break;
      }
      case kScreenTypeSlidingBlocks: {
        auto* sliding = static_cast<ScreenLayeredLevelSliding*>(level);
        buttons = s.Buttons(sliding->GetButtons(), kSlidingButtonCount);
        const MiniGameGrid g = sliding->Grid();
        const Rect board = s.OnScreen(g.left, g.top, g.left + g.columns * g.cellWidth, g.top + g.rows * g.cellHeight);
        drawn.push_back({"the board", board});
        // The solved key blocks slide a cell's width out of the board by the layout's exit.
        const SlidingParam* p = sliding->GetCurrentGameParam();
        for (DWORD exit : {p->exitA, p->exitB}) {
          const Rect cell = s.OnScreen(0.0f, 0.0f, g.cellWidth, g.cellWidth);
          const float w = cell.x1 - cell.x0;
          Rect out = board;
          if (exit == 1) out.y0 -= w;
          if (exit == 2) out.y1 += w;
          if (exit == 3) out.x0 -= w;
          if (exit == 4) out.x1 += w;
          drawn.push_back({"the key's way out " + std::to_string(exit), out});
        }
        break;
      }
      case kScreenTypeGallery: {
        auto* gallery = static_cast<ScreenLayeredLevelShoot*>(level);
        buttons = s.Buttons(gallery->GetButtons(), kShootButtonCount);
        const ShootParam* p = gallery->GetCurrentGameParam();
        const std::u16string score = Utf8ToWide((std::to_string(p->goalScore) + "/" + std::to_string(p->goalScore)).c_str());
        const Vector3 size = s.Measure(score, state->timerTextSize[0], state->timerTextSize[1]);
        const Vector3& pos = gallery->GetScoreTextPos();
        const Rect at = s.OnScreen(pos.x, pos.y, pos.x, pos.y);
        drawn.push_back({"the score", Rect{at.x0 - size.x / 2, at.y0 - size.y / 2, at.x0 + size.x / 2, at.y0 + size.y / 2}});
        // Every target that may pop up, in every slot it may take.
        for (DWORD slot = 0; slot < gallery->SlotCount(); ++slot) {
          for (DWORD t = 0; t < gallery->GetTargetCount(); ++t) {
            const ShootTarget* target = gallery->GetTarget(t);
            if (!target->enabled) continue;
            if (!p->gridLayout && slot != t) continue;
            const Vector3 at = p->gridLayout ? gallery->SlotPosition(slot) : gallery->GetLayer(target->layer)->drawPos;
            drawn.push_back({"target " + std::to_string(t) + " in slot " + std::to_string(slot),
                             s.LayerOnScreen(gallery, target->layer, &at)});
          }
        }
        break;
      }
      default:
        FAIL() << "level " << index << " is no mini-game of the chapter";
    }
    ASSERT_FALSE(buttons.empty()) << "no screen button shown";
    for (DWORD i = 0; i < level->GetLayerCount(); ++i) {
      ExpectPlaced("layer " + std::to_string(i), s.LayerOnScreen(level, i), level->GetLayer(i)->kind == kBackgroundKind,
                   area, buttons);
    }
    for (const auto& d : drawn) ExpectPlaced(d.first, d.second, false, area, buttons);
  }
  first->UnloadReleaseModel();
}

TEST(ChapterMiniGames, EveryBoardScoreAndTargetStandsWholeOnTheScreenClearOfTheButtonsAtEveryWindowSize) {
  for (const WindowSize& size : kWindowSizes) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    MiniGameScreens s(size.width, size.height);
    ASSERT_TRUE(s.Loaded()) << "the game did not load over the built pack";
    const std::vector<DWORD> levels = s.MiniGameLevels();
    EXPECT_EQ(levels.size(), 4u);
    for (DWORD index : levels) {
      SCOPED_TRACE("level " + std::to_string(index));
      CheckScreen(s, index);
    }
  }
}

// The sign the gallery's stage picture draws round the score, in the level's units
// (demo/art/minigames.txt).
constexpr float kScoreSignHalfWidth = 90, kScoreSignHalfHeight = 38;

// A type's tutorial page puts the type's target at a quarter of the screen's height and its
// sentence above it (and the part after '$' below the first): the picture and the score's sign
// must leave both clear, each part whole on its line and on the screen.
TEST(ChapterMiniGames, EachGalleryTargetsTutorialPictureStandsClearOfItsSentences) {
  MiniGameScreens s(1024, 768);
  ASSERT_TRUE(s.Loaded());
  ChapterGameWorld* world = s.World();
  GameState* state = s.State();
  WorldData* wd = s.Data();
  const float W = wd->virtualWidth, H = wd->virtualHeight;
  for (DWORD index : s.MiniGameLevels()) {
    if (world->m_pLevels[index]->GetTypeCode() != kScreenTypeGallery) continue;
    for (INT language : {0, 1}) {
      ASSERT_EQ(world->OnRawLanguage(language), RESULT_OK);
      const CStringsManager* strings = world->GetStringsManager();
      const SymbolCoder coder(strings->GetSymbols(), strings->GetSymbolCount());
      for (DWORD param = 0; param < world->m_pLevels[index]->GetParamCount(); ++param) {
        auto* gallery = static_cast<ScreenLayeredLevelShoot*>(s.Enter(index, param));
        ASSERT_NE(gallery, nullptr);
        const ShootParam* p = gallery->GetCurrentGameParam();
        INT page = kShootLastFixedPage;
        for (DWORD t = 0; t < p->typeCount; ++t) {
          const ShootTargetType& type = p->types[t];
          if (type.tutorialText.value == kNoText) continue;
          SCOPED_TRACE("language " + std::to_string(language) + ", param " + std::to_string(param) + ", type " +
                       std::to_string(t));
          state->currentTutorialPage = DWORD(page++);
          gallery->ShowTutorialPageText();
          const WCHAR* text = world->GetTutorialPopup()->GetPageText();
          ASSERT_TRUE(text && text[0]);
          std::u16string first, second;
          bool after = false;
          for (const WCHAR* c = text; *c; ++c) {
            if (*c == coder.Coded(u'$') && !after) {
              after = true;
              continue;
            }
            (after ? second : first) += *c;
          }
          EXPECT_EQ(first.find(u'\n'), std::u16string::npos) << "the sentence is broken over two lines";
          EXPECT_EQ(second.find(u'\n'), std::u16string::npos) << "the sentence below is broken over two lines";
          ASSERT_LT(type.tutorialTarget, gallery->GetTargetCount());
          const Vector3 at = MiniGameBoardPoint(wd, 0.5f * W, 0.25f * H);
          const Rect picture = s.LayerOnScreen(gallery, gallery->GetTarget(type.tutorialTarget)->layer, &at);
          const Rect screen{0.0f, 0.0f, W, H};
          EXPECT_TRUE(picture.Inside(screen, kEdgeTolerance)) << "the picture at " << Describe(picture);
          // The page dims the gallery but still shows the score's sign, drawn round the score.
          const Vector3& scoreAt = gallery->GetScoreTextPos();
          const Rect sign = s.OnScreen(scoreAt.x - kScoreSignHalfWidth, scoreAt.y - kScoreSignHalfHeight,
                                       scoreAt.x + kScoreSignHalfWidth, scoreAt.y + kScoreSignHalfHeight);
          std::vector<std::pair<std::u16string, float>> lines = {{first, (type.escapePoints ? 0.075f : 0.15f) * H}};
          if (type.escapePoints && !second.empty()) lines.push_back({second, 0.225f * H});
          for (const auto& line : lines) {
            Vector3 size = world->GetFont()->Measure(line.first.c_str(), state->gameTextSize[0], state->gameTextSize[1]);
            const Rect box{(W - size.x) / 2, line.second, (W + size.x) / 2, line.second + size.y};
            EXPECT_TRUE(box.Inside(screen, kEdgeTolerance)) << "a sentence at " << Describe(box);
            EXPECT_FALSE(box.Overlaps(picture)) << "the picture at " << Describe(picture) << " covers its sentence at "
                                                << Describe(box);
            // The font writes the line centred on its height.
            const Rect written{box.x0, line.second - size.y / 2, box.x1, line.second + size.y / 2};
            EXPECT_FALSE(written.Overlaps(sign)) << "the score's sign at " << Describe(sign)
                                                 << " runs under the sentence at " << Describe(written);
          }
        }
      }
    }
  }
}

// A 32 x 32 sampling of a rectangle of the picture, RGB.
std::vector<int> Sample(const DecodedImage& image, double x0, double y0, double x1, double y1) {
  constexpr int n = 32;
  const int bpp = image.bitsPerPixel / 8;
  std::vector<int> out;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int x = std::min(int(image.width) - 1, int(x0 + (x1 - x0) * (i + 0.5) / n));
      const int y = std::min(int(image.height) - 1, int(y0 + (y1 - y0) * (j + 0.5) / n));
      const BYTE* p = image.pixels + (size_t(image.height - 1 - y) * image.width + size_t(x)) * size_t(bpp);
      for (int k = 0; k < 3; ++k) out.push_back(bpp >= 3 ? p[k] : p[0]);
    }
  return out;
}

// The mean difference of a square sampling and itself turned by quarter turns.
double TurnedDifference(const std::vector<int>& s, int quarters) {
  constexpr int n = 32;
  double sum = 0;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      int tx = x, ty = y;
      for (int q = 0; q < quarters; ++q) {
        const int nx = n - 1 - ty;
        ty = tx;
        tx = nx;
      }
      for (int k = 0; k < 3; ++k) sum += std::abs(s[size_t((y * n + x) * 3 + k)] - s[size_t((ty * n + tx) * 3 + k)]);
    }
  return sum / (n * n * 3);
}

// A piece whose picture looks the same a quarter, a half or three quarters turned cannot be put
// the right way up: every piece must differ from each of its turns by a clear amount.
TEST(ChapterMiniGames, EveryPictureGridPieceShowsWhichWayIsUp) {
  MiniGameScreens s(1024, 768);
  ASSERT_TRUE(s.Loaded());
  const char* build = std::getenv("ORVANE_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  int grids = 0;
  for (DWORD index : s.MiniGameLevels()) {
    if (s.World()->m_pLevels[index]->GetTypeCode() != kScreenTypePictureGrid) continue;
    auto* grid = static_cast<ScreenLayeredLevelJigsaw*>(s.Enter(index, 0));
    ASSERT_NE(grid, nullptr);
    for (DWORD param = 0; param < grid->GetParamCount(); ++param) {
      const JigsawParam* p = grid->GetGameParam(param);
      if (!(p->mechanics & JIGSAW_ROTATE)) continue;
      ++grids;
      const std::string file = std::string(build) + "/demo/art/" + p->pictureTextureName;
      std::ifstream in(file, std::ios::binary);
      const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      ASSERT_FALSE(bytes.empty()) << "cannot read " << file;
      ImageSource source = ImageSource::FromMemory(bytes.data(), bytes.size());
      DecodedImage image;
      ASSERT_EQ(DecodePng(&source, kImageSideLimit, &image), RESULT_OK);
      Vector2 min{}, max{};
      ASSERT_GE(grid->GetSceneObject()->GetGroupTexCoordBounds(grid->GetPictureLayer(), &min, &max), 0);
      const double du = (max.x - min.x) / p->columns, dv = (max.y - min.y) / p->rows;
      for (INT r = 0; r < p->rows; ++r)
        for (INT c = 0; c < p->columns; ++c) {
          if (c + r * p->columns == p->blankPiece) continue;
          const std::vector<int> piece =
              Sample(image, (min.x + c * du) * image.width, (min.y + r * dv) * image.height,
                     (min.x + (c + 1) * du) * image.width, (min.y + (r + 1) * dv) * image.height);
          for (int q = 1; q <= 3; ++q)
            EXPECT_GT(TurnedDifference(piece, q), 20.0)
                << "piece (" << c << ", " << r << ") of " << file << " looks the same turned " << q << " quarter(s)";
        }
      ENGINE_FREE(image.pixels);
    }
  }
  EXPECT_GE(grids, 1) << "no picture grid that turns its pieces";
}

// The texts a param shows as it starts: its waiting and start texts and, in the gallery, its
// types' pages.
std::set<INT> IntroTexts(ScreenLayeredLevelBase* level, DWORD param) {
  std::set<INT> texts;
  const LevelParam* p = level->GetLevelParam(param);
  for (INT t : {p->waitingText.value, p->startText.value})
    if (t != kNoText) texts.insert(t);
  if (level->GetTypeCode() == kScreenTypeGallery) {
    const ShootParam* shoot = static_cast<ScreenLayeredLevelShoot*>(level)->GetGameParam(param);
    for (DWORD t = 0; t < shoot->typeCount; ++t)
      if (shoot->types[t].tutorialText.value != kNoText) texts.insert(shoot->types[t].tutorialText.value);
  }
  return texts;
}

// A level of several rounds introduces each with texts of its own, and every board ends with a
// text that says the hints it wins (the count in both languages).
TEST(ChapterMiniGames, EveryRoundHasItsOwnIntroAndEveryBoardSaysTheHintsItWins) {
  MiniGameScreens s(1024, 768);
  ASSERT_TRUE(s.Loaded());
  ChapterGameWorld* world = s.World();
  for (DWORD index : s.MiniGameLevels()) {
    ScreenLayeredLevelBase* level = world->m_pLevels[index];
    SCOPED_TRACE("level " + std::to_string(index));
    for (DWORD a = 0; a < level->GetParamCount(); ++a) {
      const std::set<INT> own = IntroTexts(level, a);
      if (level->GetParamCount() > 1) EXPECT_FALSE(own.empty()) << "round " << a << " has no intro text";
      for (DWORD b = 0; b < a; ++b)
        for (INT t : IntroTexts(level, b))
          EXPECT_EQ(own.count(t), 0u) << "rounds " << b << " and " << a << " share the intro text " << t;
    }
    for (DWORD param = 0; param < level->GetParamCount(); ++param) {
      SCOPED_TRACE("param " + std::to_string(param));
      WORD hints = 0;
      switch (level->GetTypeCode()) {
        case kScreenTypeMatchThree:
          hints = static_cast<ScreenLayeredLevelMatch3*>(level)->GetGameParam(param)->hintReward;
          break;
        case kScreenTypePictureGrid:
          hints = static_cast<ScreenLayeredLevelJigsaw*>(level)->GetGameParam(param)->hintReward;
          break;
        case kScreenTypeSlidingBlocks:
          hints = static_cast<ScreenLayeredLevelSliding*>(level)->GetGameParam(param)->hintReward;
          break;
        case kScreenTypeGallery:
          hints = static_cast<ScreenLayeredLevelShoot*>(level)->GetGameParam(param)->hintReward;
          break;
        default:
          break;
      }
      const INT done = level->GetLevelParam(param)->doneText.value;
      ASSERT_NE(done, kNoText) << "the board ends without a word";
      if (!hints) continue;
      for (INT language : {0, 1}) {
        ASSERT_EQ(world->OnRawLanguage(language), RESULT_OK);
        CStringsManager* strings = world->GetStringsManager();
        std::u16string text = strings->GetString(DWORD(done));
        if (world->GetFontType() == kIndexedFontType) strings->EncodeSymbols(&text[0]);
        EXPECT_NE(text.find(Utf8ToWide(std::to_string(hints).c_str())), std::u16string::npos)
            << "the done text " << done << " in language " << language << " does not say the " << hints << " hints";
      }
    }
  }
}

// The fewest drags that lead a sliding layout to its goal, by a breadth-first search over the
// board's own rules (every block slid by every whole number of cells its range allows); -1 when
// no way leads there. states gets how many layouts the search met.
int FewestSlides(const std::vector<SlidingCell>& layout, INT columns, INT rows,
                 const std::vector<SlidingBlockType>& types, size_t* states) {
  SlidingBoard board;
  board.Configure(columns, rows, &types);
  // The blocks are rigid: which block holds each cell tells the whole layout.
  auto key = [](const std::vector<SlidingCell>& cells) {
    std::string k;
    for (const SlidingCell& c : cells) k += char(c.tile == -1 ? 0 : c.blockId + 1);
    return k;
  };
  std::map<std::string, int> depth{{key(layout), 0}};
  std::deque<std::vector<SlidingCell>> queue{layout};
  while (!queue.empty()) {
    const std::vector<SlidingCell> cells = queue.front();
    queue.pop_front();
    const int d = depth[key(cells)];
    if (!board.SetCells(cells)) return -1;
    if (board.IsSolved(layout)) {
      *states = depth.size();
      return d;
    }
    std::set<SHORT> tried;
    for (INT r = 0; r < rows; ++r) {
      for (INT c = 0; c < columns; ++c) {
        board.SetCells(cells);
        const SlidingCell* cell = board.At(c, r);
        if (!cell || cell->tile == -1 || !tried.insert(cell->blockId).second) continue;
        const SlidingRange range = board.GetMoveRange(c, r);
        std::vector<std::pair<INT, INT>> slides;
        for (INT dc = range.minX; dc <= range.maxX; ++dc)
          if (dc) slides.push_back({dc, 0});
        for (INT dr = range.minY; dr <= range.maxY; ++dr)
          if (dr) slides.push_back({0, dr});
        for (const auto& slide : slides) {
          board.SetCells(cells);
          if (!board.MoveBlock(c, r, slide.first, slide.second)) continue;
          if (depth.emplace(key(board.Cells()), d + 1).second) queue.push_back(board.Cells());
        }
      }
    }
  }
  *states = depth.size();
  return -1;
}

// A first-time player leads the key block out in a few drags: the chapter's layout takes some
// thought but not a long search, and the layout SOLVE puts on the board takes fewer drags.
TEST(ChapterMiniGames, EachSlidingPuzzleTakesAFewDragsAndItsSolveLayoutFewer) {
  MiniGameScreens s(1024, 768);
  ASSERT_TRUE(s.Loaded());
  int puzzles = 0;
  for (DWORD index : s.MiniGameLevels()) {
    if (s.World()->m_pLevels[index]->GetTypeCode() != kScreenTypeSlidingBlocks) continue;
    auto* sliding = static_cast<ScreenLayeredLevelSliding*>(s.Enter(index, 0));
    ASSERT_NE(sliding, nullptr);
    for (DWORD param = 0; param < sliding->GetParamCount(); ++param) {
      SCOPED_TRACE("level " + std::to_string(index) + " param " + std::to_string(param));
      const SlidingParam* p = sliding->GetGameParam(param);
      const SlidingLayout* layout = sliding->GetLayout(param);
      ASSERT_TRUE(p && layout);
      ++puzzles;
      size_t states = 0;
      const int normal = FewestSlides(layout->layoutA, p->columns, p->rows, layout->types, &states);
      EXPECT_GE(normal, 3) << "the key block is out in " << normal << " drags: no puzzle";
      EXPECT_LE(normal, 12) << "the fewest drags are " << normal << ", over " << states << " layouts";
      if (layout->layoutB.empty()) continue;
      const int easier = FewestSlides(layout->layoutB, p->columns, p->rows, layout->types, &states);
      EXPECT_GE(easier, 1) << "SOLVE's layout cannot be solved";
      EXPECT_LT(easier, normal) << "SOLVE's layout is no easier";
    }
  }
  EXPECT_GT(puzzles, 0);
}

// Each level plays the music its params name: every mini-game names one, and every file named is
// in the data folder.
TEST(ChapterMiniGames, EveryLevelsMusicIsNamedAndInTheDataFolder) {
  MiniGameScreens s(1024, 768);
  ASSERT_TRUE(s.Loaded());
  ChapterGameWorld* world = s.World();
  std::set<std::string> named;
  for (DWORD index = 0; index < world->m_levelCount; ++index) {
    ScreenLayeredLevelBase* level = world->m_pLevels[index];
    ASSERT_NE(level, nullptr);
    for (DWORD param = 0; param < level->GetParamCount(); ++param) {
      const std::string music = level->GetLevelParam(param)->musicFile;
      if (level->GetTypeCode() & kMiniGameBit)
        EXPECT_FALSE(music.empty()) << "level " << index << " param " << param << " names no music";
      if (!music.empty()) named.insert(music);
    }
  }
  EXPECT_FALSE(named.empty());
  for (const std::string& music : named)
    EXPECT_TRUE(std::filesystem::is_regular_file(ChapterWorld::DataFolder() + music)) << music << " is not in the data folder";
}

}  // namespace
