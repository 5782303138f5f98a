// The game world driven frame by frame without a renderer: small recording stand-ins for the dialog
// box, the levels and the tooltips, real popups (they page without drawing), the pressed button of
// the frame given by the test, the save folder and the raw files in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CMenuDialog.h"
#include "CMurloftWorld.h"
#include "game/ScreenStatePrint.h"
#include "CPopupText.h"
#include "CScreenshot.h"
#include "CStreamMemory.h"
#include "OrvaneResult.h"
#include "RawFileHeader.h"
#include "SaveWorldFixture.h"
#include "ScreenLayeredLevelBase.h"
#include "ScreenLayeredTooltipBase.h"
#include "WorldData.h"
#include "Win32TestDoubles.h"
#include "win32/Win32Keyboard.h"

// What the stand-ins were asked to do, in order, as "Owner Operation arguments".
class CallLog {
 public:
  void Add(const std::string& call) { calls.push_back(call); }
  int Count(const std::string& call) const {
    int n = 0;
    for (const std::string& c : calls) n += c == call;
    return n;
  }
  bool Has(const std::string& call) const { return Count(call) > 0; }
  std::vector<std::string> calls;
};

class FakeDialog : public CMenuDialog {
 public:
  FakeDialog(WorldData* worldData, CallLog* log) : CMenuDialog(worldData), log_(log) {}
  HRESULT BuildDialog(INT kind) override {
    log_->Add("Dialog BuildDialog " + std::to_string(kind));
    m_dialogKind = kind;
    m_pendingAction = kActionNone;
    return RESULT_OK;
  }
  void HideButtons() override { log_->Add("Dialog HideButtons"); }
  void ShowButtons(bool previous, bool next, bool c, bool d) override {
    shown = std::to_string(previous) + std::to_string(next) + std::to_string(c) + std::to_string(d);
    log_->Add("Dialog ShowButtons " + shown);
  }
  void UpdateButtons() override {}
  void RenderButtons() override {}
  void Update() override { m_pendingAction = kActionNone; }
  // The action the dialog reports while it is drawn this frame.
  void Render() override { m_pendingAction = action; }
  void ReplaySound() override { log_->Add("Dialog ReplaySound"); }
  HRESULT PlaySound() override { return RESULT_OK; }

  INT action = kActionNone;
  std::string shown;

 private:
  CallLog* log_;
};

// A level with one parameter record and answers the test gives.
class FakeLevel : public ScreenLayeredLevelBase {
 public:
  FakeLevel(WorldData* worldData, WORD index, CallLog* log) : ScreenLayeredLevelBase(worldData, index), log_(log) {
    m_typeCode = kScreenTypeMatchThree;
    m_paramCount = 2;
    AllocateParamRecords();
    for (DWORD i = 0; i < m_paramCount; ++i) {
      LevelParam* param = GetLevelParam(i);
      for (TextItem* text : {&param->waitingText, &param->startText, &param->entryObjective, &param->timeOutText,
                             &param->doneText, &param->leaveObjective})
        *text = TextItem{kNoText, 0, 0, 0};
      param->waitingSound = 0xFFFF;
      param->timeOutSound = 0xFFFF;
    }
  }
  HRESULT AllocateParamRecords() override { return AllocateLevelParams(sizeof(LevelParam)); }
  HRESULT LoadReleaseModel() override {
    log_->Add(Name() + " LoadReleaseModel");
    m_modelLoaded = 1;
    return RESULT_OK;
  }
  HRESULT UnloadReleaseModel() override {
    log_->Add(Name() + " UnloadReleaseModel");
    m_modelLoaded = 0;
    return RESULT_OK;
  }
  HRESULT EnterMode(INT mode) override {
    log_->Add(Name() + " EnterMode " + std::to_string(mode));
    m_mode = DWORD(mode);
    return RESULT_OK;
  }
  void ResetParam() override { log_->Add(Name() + " ResetParam"); }
  void OnLeaveParam() override { log_->Add(Name() + " OnLeaveParam"); }
  void PreloadSounds() override {}
  INT UpdateGame() override { return busy; }
  void Update() override {}
  void Render() override {}
  INT GetTutorialContext() override { return context; }
  bool ResetTutorialOnEnter() override { return resetTutorial; }
  HRESULT OpenTutorialPages(const BYTE*, DWORD page) override {
    log_->Add(Name() + " OpenTutorialPages " + std::to_string(page));
    return RESULT_OK;
  }
  bool HasPrevTutorialPage() override { return previousPage; }
  bool HasNextTutorialPage() override { return nextPage; }
  HRESULT NextTutorialPage() override { return nextPage ? RESULT_OK : RESULT_FAIL; }
  HRESULT PrevTutorialPage() override { return previousPage ? RESULT_OK : RESULT_FAIL; }
  void SetEnabled(BYTE enabled) { m_headerByte = enabled; }
  void SetType(DWORD code) { m_typeCode = code; }
  std::string Name() const { return "Level" + std::to_string(m_screenIndex); }

  INT busy = 0;
  INT context = 2;
  bool resetTutorial = false;
  bool previousPage = false;
  bool nextPage = false;

 private:
  CallLog* log_;
};

// A tooltip panel with no layers whose frame result the test gives.
class FakeTooltip : public ScreenLayeredTooltipBase {
 public:
  FakeTooltip(WorldData* worldData, WORD index, CallLog* log) : ScreenLayeredTooltipBase(worldData, index), log_(log) {
    m_typeCode = kScreenTypeTooltipSimple;
  }
  INT Animate() override { return busy; }
  void Render() override { log_->Add("Tooltip" + std::to_string(m_screenIndex) + " Render"); }
  void SetState(INT state) { m_state = state; }
  INT busy = 0;

 private:
  CallLog* log_;
};

class FlowWorld : public SaveWorld {
 public:
  using CMurloftWorld::m_askedParam;
  using CMurloftWorld::m_currentLevel;
  using CMurloftWorld::m_levelBusy;
  using CMurloftWorld::m_missCount;
  using CMurloftWorld::m_nextLevel;
  using CMurloftWorld::m_overClickTimer;
  using CMurloftWorld::m_penaltyRemaining;
  using CMurloftWorld::m_pendingState;
  using CMurloftWorld::m_previousState;
  using CMurloftWorld::m_screenState;
  using CMurloftWorld::m_tooltipsBusy;

  // The pressed navigation button of the frames to come.
  INT pressed = 5;
  CallLog* log = nullptr;

  // The events raised to the process entry, and the state the world was in at each.
  static std::vector<DWORD>& Events() {
    static std::vector<DWORD> events;
    return events;
  }
  static std::vector<ScreenState>& EventStates() {
    static std::vector<ScreenState> states;
    return states;
  }
  static FlowWorld*& Current() {
    static FlowWorld* world = nullptr;
    return world;
  }
  // The states the camera was reset in.
  std::vector<ScreenState> cameraStates;

  void ResetCameraView() override {
    log->Add("World ResetCameraView");
    cameraStates.push_back(m_screenState);
  }
  void SetViewOffset(const Vector3* offset) override {
    for (int i = 0; i < 3; ++i) GetGameState()->viewOffset[i] = (&offset->x)[i];
  }

  void SetDialog(CMenuDialog* dialog) { m_pMenuDialog = dialog; }
  void SetPopups(CPopupText* objective, CPopupText* waiting, CPopupText* inGame, CPopupText* tutorial) {
    m_pObjectivePopup = objective;
    m_pWaitingPopup = waiting;
    m_pInGamePopup = inGame;
    m_pTutorialPopup = tutorial;
  }
  void SetScreenshot(CScreenshot* screenshot) { m_pScreenshot = screenshot; }
  void SetNetwork(CEngineModule* module) { m_pNetworkEngine = module; }
  // The world's lists hold the test's screens (the test keeps and deletes them).
  void SetScreens(const std::vector<ScreenLayeredLevelBase*>& levels,
                  const std::vector<ScreenLayeredTooltipBase*>& tooltips) {
    ReleaseScreens();
    m_levelCount = DWORD(levels.size());
    m_pLevels = new ScreenLayeredLevelBase*[levels.size() + 1]();
    m_pLevelTypeCodes = new DWORD[levels.size() + 1]();
    for (size_t i = 0; i < levels.size(); ++i) {
      m_pLevels[i] = levels[i];
      m_pLevelTypeCodes[i] = levels[i]->GetTypeCode();
    }
    m_tooltipCount = DWORD(tooltips.size());
    m_pTooltips = new ScreenLayeredTooltipBase*[tooltips.size() + 1]();
    m_pTooltipTypeCodes = new DWORD[tooltips.size() + 1]();
    for (size_t i = 0; i < tooltips.size(); ++i) {
      m_pTooltips[i] = tooltips[i];
      m_pTooltipTypeCodes[i] = tooltips[i]->GetTypeCode();
    }
    AllocateLevelTimes(m_levelCount);
  }
  void DetachScreens() {
    for (DWORD i = 0; m_pLevels && i < m_levelCount; ++i) m_pLevels[i] = nullptr;
    for (DWORD j = 0; m_pTooltips && j < m_tooltipCount; ++j) m_pTooltips[j] = nullptr;
  }
  // Raw files are plain files of the data folder.
  void UseDataFolder(const std::string& folder) {
    std::u16string path = Utf8ToWide((folder + "/").c_str());
    LoadOptions(u"Murloft", path.c_str(), 0, 0);
    SetIdentity(0x44422, u"Murloft", u"Murloft", m_dataPath, 0);
    Current() = this;
    SetWorldEventCallback(
        [](DWORD event, HWND) -> HRESULT {
          Events().push_back(event);
          if (Current()) EventStates().push_back(Current()->m_screenState);
          return RESULT_OK;
        });
  }

 protected:
  INT GetPressedButton() override { return pressed; }
};

// The world with two levels (match-three kind, both enabled), a tooltip, the dialog
// box and the four popups; frame factor 1, the window focused.
class FlowTest : public SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    world.log = &log;
    world.UseDataFolder(folder.path());
    world.GiveManagers(0, 127);
    wd = world.GetWorldData();
    gs = world.GetGameState();
    wd->frameFactor = 1.0;
    wd->focused = 1;
    wd->virtualWidth = 1024;
    wd->virtualHeight = 768;
    gs->overClickWindow = 2.0f;
    for (WORD i = 0; i < 2; ++i) levels.emplace_back(new FakeLevel(wd, i, &log));
    tooltips.emplace_back(new FakeTooltip(wd, 0, &log));
    world.SetScreens({levels[0].get(), levels[1].get()}, {tooltips[0].get()});
    dialog.reset(new FakeDialog(wd, &log));
    world.SetDialog(dialog.get());
    const float size[2] = {30.0f, 30.0f};
    for (auto& p : popups) {
      p.reset(new CPopupText(wd));
      p->Init(size);
    }
    world.SetPopups(popups[0].get(), popups[1].get(), popups[2].get(), popups[3].get());
    FlowWorld::Events().clear();
    FlowWorld::EventStates().clear();
  }
  void TearDown() override {
    FlowWorld::Current() = nullptr;
    Win32TestKeys() = Win32FakeKeys();
    world.SetDialog(nullptr);
    world.SetPopups(nullptr, nullptr, nullptr, nullptr);
    world.SetScreenshot(nullptr);
    world.SetNetwork(nullptr);
    world.DetachScreens();
    for (auto& p : popups) p->Unload();
  }

  // One frame: Update and Render, then what the frame led to (the next frame's first step, where
  // a pending state is entered).
  void Frame() {
    world.Update();
    Draw();
  }
  // The drawing alone, and what it led to.
  void Draw() {
    world.Render();
    world.EnterDrawnFrame();
  }
  CPopupText* InGame() { return popups[2].get(); }
  // A popup showing the first of these pages ('#' separates them).
  static void Show(CPopupText* popup, const WCHAR* text) {
    popup->SetText(-1, text);
    popup->ShowNextPage(false);
  }
  // The raw header and the bytes of a body into the data folder's raw folder.
  void WriteRaw(const std::string& name, const std::vector<BYTE>& body) {
    std::string h("\x43\x01\x08\x00\x00\x00Murloft", 13);
    h.push_back('\0');
    std::filesystem::create_directories(folder.File("_raw.full.Win32"));
    folder.Write("_raw.full.Win32/" + name, h + std::string(body.begin(), body.end()));
  }
  // The virgin profile of this data set, as the world writes one from its current state.
  void WriteVirginProfile() {
    std::vector<BYTE> body(1 << 16);
    CStreamMemory stream(STREAM_WRITE, static_cast<void*>(body.data()), body.size());
    stream.Open();
    ProfileSlot record = gs->profileSlots[2];
    ASSERT_EQ(world.SaveProfile(&stream, &record), RESULT_OK);
    body.resize(size_t(stream.Tell()));
    WriteRaw("_profile.full.raw", body);
  }

  CallLog log;
  FlowWorld world;
  WorldData* wd = nullptr;
  GameState* gs = nullptr;
  std::vector<std::unique_ptr<FakeLevel>> levels;
  std::vector<std::unique_ptr<FakeTooltip>> tooltips;
  std::unique_ptr<FakeDialog> dialog;
  std::unique_ptr<CPopupText> popups[4];
};
