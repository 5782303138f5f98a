// What the camera, pointer and pages tests share: the game test world with its camera, pointer and
// page operations at their game bodies (the others recorded), state changes recorded and carried
// out, a find-the-objects scene whose answers the test sets, a toolbar that records its calls, and
// the world's drag inertias and touch markers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CInertiaPosition.h"
#include "CToolbar.h"
#include "CTouchScreen.h"
#include "GameState.h"
#include "GameTestWorld.h"
#include "Win32TestDoubles.h"
#include "OrvaneMemory.h"
#include "ScreenLayeredLevelKvo.h"
#include "ScreenLayeredTooltipBase.h"
#include "WorldData.h"
#include "win32/Win32.h"

class PlayWorld : public RecordingGameWorld {
 public:
  HRESULT GoToState(ScreenState state, bool deferred) override {
    calls.push_back("GoToState " + std::to_string(INT(state)) + " " + std::to_string(int(deferred)));
    if (deferred) {
      m_pendingState = state;
    } else {
      m_previousState = m_screenState;
      m_screenState = state;
    }
    return RESULT_OK;
  }
  void ApplyPendingState() override {
    calls.push_back("ApplyPendingState");
    m_previousState = m_screenState;
    m_screenState = m_pendingState;
    m_pendingState = kNoPendingState;
  }

  // The operations under test, back at their game bodies.
  void AutoCenterOn(const Vector3* point, float zoom) override { CMurloftWorld::AutoCenterOn(point, zoom); }
  void AutoCenterToMaxXMinY() override { CMurloftWorld::AutoCenterToMaxXMinY(); }
  void AutoCenterToMaxXMaxY() override { CMurloftWorld::AutoCenterToMaxXMaxY(); }
  void ResetCameraView() override { CMurloftWorld::ResetCameraView(); }
  void SetCameraPan(const Vector3* position) override { CMurloftWorld::SetCameraPan(position); }
  void SetViewOffset(const Vector3* offset) override { CMurloftWorld::SetViewOffset(offset); }
  float ComputeFitZoom(float w, float h, bool bar, bool strip) override {
    return CMurloftWorld::ComputeFitZoom(w, h, bar, strip);
  }
  float ComputeFitZoomX(float w, bool strip) override { return CMurloftWorld::ComputeFitZoomX(w, strip); }
  float ComputeFitZoomY(float h, bool bar) override { return CMurloftWorld::ComputeFitZoomY(h, bar); }
  void ComputeBackgroundSize(float* size, bool bar, bool strip) override {
    CMurloftWorld::ComputeBackgroundSize(size, bar, strip);
  }
  bool IsZoomDisabled() override { return CMurloftWorld::IsZoomDisabled(); }
  BYTE GetSceneViewFlag() override { return CMurloftWorld::GetSceneViewFlag(); }
  void RequestZoomToggle() override { CMurloftWorld::RequestZoomToggle(); }
  void SkipCurrentStep() override {
    calls.push_back("SkipCurrentStep");
    CMurloftWorld::SkipCurrentStep();
  }
  float GetMenubarWidth() override { return CMurloftWorld::GetMenubarWidth(); }
  float GetBarHeight() override { return CMurloftWorld::GetBarHeight(); }
  HRESULT OnPointerDown(float x, float y, DWORD id) override {
    return CMurloftWorld::OnPointerDown(x, y, id);
  }
  HRESULT OnPointerUp(float x, float y, DWORD id) override {
    pointerUp[0] = x;
    pointerUp[1] = y;
    return CMurloftWorld::OnPointerUp(x, y, id);
  }
  void ReplayDialogClick() override { calls.push_back("ReplayDialogClick"); }

  // Screens the test put in the lists are the test's own: the world must not release them.
  void DetachScreens() {
    for (DWORD i = 0; m_pLevels && i < m_levelCount; ++i) m_pLevels[i] = nullptr;
    for (DWORD i = 0; m_pTooltips && i < m_tooltipCount; ++i) m_pTooltips[i] = nullptr;
  }

  using CMurloftWorld::PrepareDrawing;
  using CMurloftWorld::m_askedLanguage;
  using CMurloftWorld::m_autoCenterPan;
  using CMurloftWorld::m_autoCenterProgress;
  using CMurloftWorld::m_autoCenterRunning;
  using CMurloftWorld::m_autoCenterSpeed;
  using CMurloftWorld::m_autoCenterZoom;
  using CMurloftWorld::m_creditsRestart;
  using CMurloftWorld::m_creditsScroll;
  using CMurloftWorld::m_creditsTextSize;
  using CMurloftWorld::m_fontType;
  using CMurloftWorld::m_missCount;
  using CMurloftWorld::m_overClickTimer;
  using CMurloftWorld::m_overscroll;
  using CMurloftWorld::m_pan;
  using CMurloftWorld::m_pCreditsDrag;
  using CMurloftWorld::m_pDragInertia;
  using CMurloftWorld::m_penaltyRemaining;
  using CMurloftWorld::m_pinchDistance;
  using CMurloftWorld::m_pMenuDialog;
  using CMurloftWorld::m_pScreenshot;
  using CMurloftWorld::m_pStrings;
  using CMurloftWorld::m_pToolbar;
  using CMurloftWorld::m_pTouchScreen;
  using CMurloftWorld::m_speedFactor;
  using CMurloftWorld::m_touching;
  using CMurloftWorld::m_wheelDelta;
  using CMurloftWorld::m_zoom;
  using CMurloftWorld::m_zoomStepAsked;
};

// A find-the-objects scene of the given size whose camera answers, click results and pointer
// results the test sets; it records its pointer calls. With layers it has that many, all zeroed.
class PlayScene : public ScreenLayeredLevelKvo {
 public:
  PlayScene(WorldData* worldData, float width, float height, DWORD layers = 0)
      : ScreenLayeredLevelKvo(worldData, 0) {
    m_refWidth = width;
    m_refHeight = height;
    m_layerCount = layers;
    m_pLayers = layers ? static_cast<LayerState*>(ENGINE_CALLOC(layers, sizeof(LayerState))) : nullptr;
  }

  // One parameter record, zeroed.
  void GiveParam() {
    m_paramCount = 1;
    AllocateParamRecords();
  }
  void SetType(DWORD code) { m_typeCode = code; }

  INT GetZoomMode() override { return zoomMode; }
  bool IsCameraLocked() override { return cameraLocked; }
  float GetMaxZoom() override { return maxZoom; }
  bool IsOverClickIgnored() override { return overClickIgnored; }
  bool IsCameraFixed() override { return cameraFixed; }
  bool UsesFlashlight() override { return flashlight; }
  bool IsPanInverted() override { return panInverted; }
  bool IsMenubarSuppressed() override { return stripOff; }
  bool IsToolbarSuppressed() override { return barOff; }
  bool AreHintsBlocked() override { return hintsBlocked; }
  bool StartsAtPositiveEnd() override { return startsAtTop; }
  bool PinsPanX() override { return pinsX; }
  bool PinsPanY() override { return pinsY; }
  bool CanZoom() override { return canZoom; }
  INT GetTutorialContext() override { return tutorialContext; }

  HRESULT OnClick(float x, float y) override {
    calls.push_back("OnClick " + std::to_string(int(x)) + " " + std::to_string(int(y)));
    return clickResult;
  }
  HRESULT OnMouseDown(float x, float y) override {
    calls.push_back("OnMouseDown " + std::to_string(int(x)) + " " + std::to_string(int(y)));
    return mouseResult;
  }
  HRESULT OnMouseMove(float x, float y, const float*) override {
    calls.push_back("OnMouseMove " + std::to_string(int(x)) + " " + std::to_string(int(y)));
    return mouseResult;
  }
  HRESULT OnMouseUp(float x, float y) override {
    calls.push_back("OnMouseUp " + std::to_string(int(x)) + " " + std::to_string(int(y)));
    return mouseResult;
  }
  void OfferNextStar() override { calls.push_back("OfferNextStar"); }
  void FinishGame() override { calls.push_back("FinishGame"); }

  // The scene's own records, set by the test.
  void SetSceneView(BYTE view) { m_sceneView = view; }
  void SetActiveInventory(ScreenLayeredTooltipBase* inventory) { m_pActiveInventory = inventory; }
  // The current parameter's record (one is given when there is none).
  KvoParam* Param() {
    if (!m_paramCount) GiveParam();
    return GetCurrentKvoParam();
  }
  // The dependents of each layer (low 16 bits a layer index) and the layers' dependency counters,
  // in the current parameter's arrays, which the scene frees.
  void SetDependents(const std::vector<std::vector<DWORD>>& lists) {
    KvoParam* p = Param();
    if (!p->dependencies)
      p->dependencies = static_cast<DependencyEntry*>(ENGINE_CALLOC(m_layerCount, sizeof(DependencyEntry)));
    for (DWORD l = 0; l < m_layerCount; ++l) {
      DependencyEntry& entry = p->dependencies[l];
      ENGINE_FREE(entry.dependents);
      entry.dependents = nullptr;
      entry.dependentCount = 0;
      if (l >= lists.size() || lists[l].empty()) continue;
      entry.dependents = static_cast<DWORD*>(ENGINE_CALLOC(lists[l].size(), sizeof(DWORD)));
      for (size_t k = 0; k < lists[l].size(); ++k) entry.dependents[k] = lists[l][k];
      entry.dependentCount = WORD(lists[l].size());
    }
  }
  WORD* Counters() {
    KvoParam* p = Param();
    if (!p->dependencyCounts) p->dependencyCounts = static_cast<WORD*>(ENGINE_CALLOC(m_layerCount, sizeof(WORD)));
    return p->dependencyCounts;
  }
  void SetCounters(const std::vector<WORD>& counts) {
    WORD* c = Counters();
    for (DWORD l = 0; l < m_layerCount; ++l) c[l] = l < counts.size() ? counts[l] : 0;
  }
  HRESULT EndMode(BYTE restart, const ModeFollowUp* followUp) override {
    calls.push_back("EndMode " + std::to_string(restart) + " " +
                    (followUp ? std::to_string(followUp->param) + " " + std::to_string(followUp->level)
                              : std::string("null")));
    return RESULT_OK;
  }

  using ScreenLayeredBase::m_refHeight;
  using ScreenLayeredBase::m_refWidth;
  using ScreenLayeredLevelBase::m_links;

  INT zoomMode = 0;
  bool cameraLocked = false;
  float maxZoom = 0.0f;
  bool overClickIgnored = false;
  bool cameraFixed = false;
  bool flashlight = false;
  bool panInverted = false;
  bool stripOff = false;
  bool barOff = false;
  bool hintsBlocked = false;
  bool startsAtTop = true;
  bool pinsX = false;
  bool pinsY = false;
  bool canZoom = true;
  INT tutorialContext = 3;
  HRESULT clickResult = RESULT_FAIL;
  HRESULT mouseResult = RESULT_FAIL;
  std::vector<std::string> calls;
};

// A toolbar with the strip and bar sizes the test gives; it takes the pointer where the test
// says and records the calls the world makes.
class PlayToolbar : public CToolbar {
 public:
  using CToolbar::CToolbar;
  float GetMenubarWidth() override { return stripWidth; }
  float GetBarHeight() override { return barHeight; }
  HRESULT OnPointerDown(float, float) override { return Note("OnPointerDown", takesDown); }
  HRESULT OnPointerMove(float, float, const Vector3*) override { return Note("OnPointerMove", takesMove); }
  HRESULT OnPointerUp(float, float) override { return Note("OnPointerUp", takesUp); }
  HRESULT OnClick() override { return Note("OnClick", takesClick); }
  HRESULT HitTest(float, float) override { return Note("HitTest", takesHit); }
  bool IsCollapsed() override { return collapsed; }
  bool IsPressed() const override { return pressed; }
  void SetShown(bool show, bool keep, bool burst) override {
    calls.push_back("SetShown " + std::to_string(show) + std::to_string(keep) + std::to_string(burst));
  }
  HRESULT SetMode(DWORD mode) override {
    calls.push_back("SetMode " + std::to_string(mode));
    return RESULT_OK;
  }

  float stripWidth = 0.0f;
  float barHeight = 0.0f;
  bool takesDown = false, takesMove = false, takesUp = false, takesClick = false, takesHit = false;
  bool collapsed = false;
  bool pressed = false;
  std::vector<std::string> calls;

 private:
  HRESULT Note(const char* name, bool takes) {
    calls.push_back(name);
    return takes ? RESULT_OK : RESULT_FAIL;
  }
};

class PlayTest : public testing::Test {
 protected:
  void TearDown() override { Release(); }

  void Release() {
    if (world) {
      world->DetachScreens();
      world->m_pToolbar = nullptr;
      world->m_pDragInertia = nullptr;
      world->m_pCreditsDrag = nullptr;
      world->m_pTouchScreen = nullptr;
    }
    if (scene) scene->Unload();
    scene.reset();
    toolbar.reset();
    if (drag) drag->Unload();
    drag.reset();
    if (creditsDrag) creditsDrag->Unload();
    creditsDrag.reset();
    markers.reset();
    game.reset();
    Win32TestKeys() = Win32FakeKeys();
    Win32TestClock() = Win32FakeClock();
  }

  // The world at 1024 x 768 with its settings, and the scene of that size as level 0, current, in
  // level play; the toolbar, the drag inertias and the markers are the world's.
  void MakeWorld(float width, float height, DWORD layers = 0, GameWorldOptions o = GameWorldOptions()) {
    Release();
    Win32TestKeys().active = true;
    Win32TestClock().active = true;
    Win32TestClock().counter = 5000;
    Win32TestClock().frequency = 1000000;
    o.makeWorld = [] { return new PlayWorld(); };
    game.reset(new GameTestWorld(o));
    ASSERT_EQ(game->loadResult, RESULT_OK);
    world = static_cast<PlayWorld*>(game->world);
    wd = game->data;
    state = game->state;
    wd->frameFactor = 1.0;
    // The over-click settings at their defaults (the settings lack the particle index, which alone
    // is refused).
    ReadGameSettings(state, wd->gameSettings, wd->logPath);
    state->maximumZoom = 2.0f;
    world->m_overClickTimer = state->overClickWindow * 30.0f;
    scene.reset(new PlayScene(wd, width, height, layers));
    world->m_levelCount = 1;
    world->m_pLevels = new ScreenLayeredLevelBase* [1] { scene.get() };
    world->m_pLevelTypeCodes = new DWORD[1]{kScreenTypeScene};
    world->m_currentLevel = 0;
    world->m_screenState = ScreenState::kLevelPlay;
    toolbar.reset(new PlayToolbar(wd));
    world->m_pToolbar = toolbar.get();
    drag.reset(new CInertiaPosition(wd));
    ASSERT_EQ(drag->Load(), RESULT_OK);
    world->m_pDragInertia = drag.get();
    creditsDrag.reset(new CInertiaPosition(wd));
    ASSERT_EQ(creditsDrag->Load(), RESULT_OK);
    world->m_pCreditsDrag = creditsDrag.get();
    markers.reset(new CTouchScreen(wd));
    world->m_pTouchScreen = markers.get();
  }

  // A press and release at the points, the left button held between them as the window's
  // messages leave it.
  void Click(float x, float y, float releaseX, float releaseY) {
    wd->buttonsDown[0] = 1;
    world->OnPointerDown(x, y, 0);
    wd->buttonsDown[0] = 0;
    world->OnPointerUp(releaseX, releaseY, 0);
  }
  void Click(float x, float y) { Click(x, y, x, y); }

  // frames frames of the camera's part of the frame at the frame factor.
  void Frames(int frames, double factor = 1.0) {
    wd->frameFactor = factor;
    for (int i = 0; i < frames; ++i) world->UpdateCamera();
  }

  int Count(const std::vector<std::string>& calls, const std::string& call) const {
    int n = 0;
    for (const std::string& c : calls) n += c == call || c.rfind(call + " ", 0) == 0;
    return n;
  }

  std::unique_ptr<GameTestWorld> game;
  PlayWorld* world = nullptr;
  WorldData* wd = nullptr;
  GameState* state = nullptr;
  std::unique_ptr<PlayScene> scene;
  std::unique_ptr<PlayToolbar> toolbar;
  std::unique_ptr<CInertiaPosition> drag;
  std::unique_ptr<CInertiaPosition> creditsDrag;
  std::unique_ptr<CTouchScreen> markers;
};
