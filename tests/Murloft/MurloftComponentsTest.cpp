// The parts the world makes after its services, through a factory of recording stand-ins: their
// order, a failure at each step, the release of everything made (each part once, whatever fails),
// and the profile's blocks of the components and screens in their fixed order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CBackground.h"
#include "CBorders.h"
#include "CBubbleText.h"
#include "CFlashlight.h"
#include "CHint.h"
#include "CInertiaPosition.h"
#include "CParticules.h"
#include "CScreenLayeredMenu.h"
#include "CScreenLayeredTimer.h"
#include "CStars.h"
#include "CToolbar.h"
#include "CTouchScreen.h"
#include "FlowWorldFixture.h"
#include "ScreenFactory.h"

namespace {

// The steps taken, and the step and the Unload that fail.
struct Recorder {
  std::vector<std::string> steps;
  // Compared with the whole step text, such as "Touch Create".
  std::string failingStep;
  // Holds a part's name alone, such as "Popup1", without the word Unload.
  std::string failingUnload;
  // The step is recorded before it can fail, so a failing step is still the last entry of the
  // list.
  HRESULT Step(const std::string& step) {
    steps.push_back(step);
    return step == failingStep ? RESULT_FAIL : RESULT_OK;
  }
  HRESULT Unloaded(const std::string& name) {
    steps.push_back(name + " Unload");
    return name == failingUnload ? RESULT_FAIL : RESULT_OK;
  }
};

// Wraps a real part class and replaces its loading and unloading with entries in the recorder; the
// base's own versions are not called. The recorder is only pointed to and is written to even by
// the destructor, so it must outlive the parts and the world that holds them.
template <class Base>
class Recorded : public Base {
 public:
  Recorded(WorldData* wd, const std::string& name, Recorder* r) : Base(wd), name_(name), r_(r) {
    r_->steps.push_back("make " + name);
  }
  ~Recorded() override { r_->steps.push_back("delete " + name_); }
  HRESULT Load() override { return r_->Step(name_ + " Load"); }
  HRESULT Unload() override { return r_->Unloaded(name_); }

 protected:
  std::string name_;
  Recorder* r_;
};

class RecordedHint : public Recorded<CHint> {
 public:
  using Recorded::Recorded;
  // The stream is left unread, which is why a raw file with a header and no body is enough for
  // these tests.
  HRESULT ReadState(CStream*) override { return r_->Step(name_ + " ReadState"); }
};
class RecordedStars : public Recorded<CStars> {
 public:
  using Recorded::Recorded;
  HRESULT ReadState(CStream*) override { return r_->Step(name_ + " ReadState"); }
};
class RecordedParticules : public Recorded<CParticules> {
 public:
  using Recorded::Recorded;
  HRESULT Init(const ParticleCell*, DWORD) override { return r_->Step(name_ + " Init"); }
};
class RecordedTouch : public Recorded<CTouchScreen> {
 public:
  using Recorded::Recorded;
  HRESULT Create(float, DWORD, const WCHAR*, const WCHAR*) override { return r_->Step(name_ + " Create"); }
};
class RecordedDialog : public Recorded<CMenuDialog> {
 public:
  using Recorded::Recorded;
  HRESULT ReadReleaseData(CStream*) override { return r_->Step(name_ + " ReadReleaseData"); }
  // Leaves no entry, so a call to it would not show up in the compared step lists.
  HRESULT BuildDialog(INT) override { return RESULT_OK; }
};
class RecordedPopup : public Recorded<CPopupText> {
 public:
  using Recorded::Recorded;
  HRESULT Init(const float*) override { return r_->Step(name_ + " Init"); }
};
// Stands apart from Recorded because that template's constructor hands its base the world data
// alone, while a menu also needs its index. The index gives the name: Menu0, Menu1.
class RecordedMenu : public CScreenLayeredMenu {
 public:
  RecordedMenu(WorldData* wd, DWORD index, Recorder* r)
      : CScreenLayeredMenu(wd, WORD(index)), name_("Menu" + std::to_string(index)), r_(r) {
    r_->steps.push_back("make " + name_);
  }
  ~RecordedMenu() override { r_->steps.push_back("delete " + name_); }
  HRESULT Load() override { return r_->Step(name_ + " Load"); }
  HRESULT Unload() override { return r_->Unloaded(name_); }
  HRESULT ReadReleaseData(CStream*) override { return r_->Step(name_ + " ReadReleaseData"); }

 private:
  std::string name_;
  Recorder* r_;
};

// Gives the world a recording part for each request and keeps no pointer to it; the world deletes
// what it was given. Menus are named by the index the world asks for, inertias and popups by the
// order of the requests.
class RecordingFactory : public ScreenFactory {
 public:
  explicit RecordingFactory(Recorder* r) : r_(r) {}
  CBackground* CreateBackground(WorldData* wd) override { return new Recorded<CBackground>(wd, "Background", r_); }
  CMenuDialog* CreateMenuDialog(WorldData* wd) override { return new RecordedDialog(wd, "Dialog", r_); }
  CToolbar* CreateToolbar(WorldData* wd) override { return new Recorded<CToolbar>(wd, "Toolbar", r_); }
  CBorders* CreateBorders(WorldData* wd) override { return new Recorded<CBorders>(wd, "Borders", r_); }
  CHint* CreateHint(WorldData* wd) override { return new RecordedHint(wd, "Hint", r_); }
  CStars* CreateStars(WorldData* wd) override { return new RecordedStars(wd, "Stars", r_); }
  CParticules* CreateParticules(WorldData* wd) override { return new RecordedParticules(wd, "Particules", r_); }
  CFlashlight* CreateFlashlight(WorldData* wd) override { return new Recorded<CFlashlight>(wd, "Flashlight", r_); }
  CBubbleText* CreateBubbleText(WorldData* wd) override { return new Recorded<CBubbleText>(wd, "Bubble", r_); }
  CTouchScreen* CreateTouchScreen(WorldData* wd) override { return new RecordedTouch(wd, "Touch", r_); }
  CInertiaPosition* CreateInertia(WorldData* wd) override {
    return new Recorded<CInertiaPosition>(wd, "Inertia" + std::to_string(inertias_++), r_);
  }
  CScreenLayeredMenu* CreateMenu(WorldData* wd, DWORD index) override { return new RecordedMenu(wd, index, r_); }
  CPopupText* CreatePopup(WorldData* wd) override { return new RecordedPopup(wd, "Popup" + std::to_string(popups_++), r_); }

 private:
  Recorder* r_;
  // The counters are never reset, so a second world on the same factory would get Inertia2 and
  // Popup4. Each load therefore takes a new factory.
  int inertias_ = 0;
  int popups_ = 0;
};

// Opens the world's load, release and profile steps to the tests, so that each can be run without
// a full start of the game.
class PartsWorld : public FlowWorld {
 public:
  using CMurloftWorld::LoadBackgroundAndDialog;
  using CMurloftWorld::LoadComponents;
  using CMurloftWorld::LoadPopups;
  using CMurloftWorld::LoadProfileBlocks;
  using CMurloftWorld::ReleaseComponents;
  using CMurloftWorld::SaveProfileBlocks;
  // Must be set before the first load step, as GetScreenFactory hands it out as it is.
  RecordingFactory* factory = nullptr;
  void SetCountdown(CScreenLayeredTimer* countdown) { m_pCountdown = countdown; }
  // Lends the world a hint the test owns. ReleaseComponents deletes the parts the world holds, so
  // a lent one is taken back with a null before the world goes.
  void SetHint(CHint* hint) { m_pHint = hint; }

 protected:
  ScreenFactory* GetScreenFactory() const override { return factory; }
};

class Parts : public SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    std::filesystem::create_directories(folder.File("_raw.full.Win32"));
    // One file for each part with a read step in kLoadOrder: the dialog, the hint, the stars and
    // the two menus.
    for (const char* name : {"_menu_dialog.raw", "_menu_hint.raw", "_menu_stars.raw", "_menu_0.raw", "_menu_1.raw"})
      WriteHeaderOnly(name);
  }
  void WriteHeaderOnly(const std::string& name) {
    std::string h("\x43\x01\x08\x00\x00\x00Murloft", 13);
    h.push_back('\0');
    folder.Write("_raw.full.Win32/" + name, h);
  }
  // A world whose parts come from a recording factory; its load runs to the first failure.
  HRESULT Load(PartsWorld* world, RecordingFactory* factory) {
    world->factory = factory;
    world->UseDataFolder(folder.path());
    world->GetWorldData()->frameFactor = 1.0;
    // Stops at the first negative result and releases nothing, so the caller can look at the steps
    // and then call ReleaseComponents itself.
    if (world->LoadBackgroundAndDialog() < 0) return RESULT_FAIL;
    if (world->LoadComponents() < 0) return RESULT_FAIL;
    return world->LoadPopups();
  }
  // Gives the rest of each step that starts with the prefix, in order: "delete Hint" yields "Hint"
  // for "delete ". An empty prefix yields every step whole.
  static std::vector<std::string> Matching(const std::vector<std::string>& steps, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& s : steps) {
      if (s.compare(0, prefix.size(), prefix) == 0) out.push_back(s.substr(prefix.size()));
    }
    return out;
  }
};

// Also serves as the list of places to fail, so each text must be unique and exact. The order is
// uneven on purpose of the check: hint and stars read before they load, menus load before they
// read, and the dialog reads second but loads only after the menus.
const std::vector<std::string> kLoadOrder = {
    "Background Load",    "Dialog ReadReleaseData", "Toolbar Load",  "Borders Load",  "Hint ReadState",
    "Hint Load",          "Stars ReadState",        "Stars Load",    "Particules Init", "Flashlight Load",
    "Bubble Load",        "Touch Create",           "Inertia0 Load", "Inertia1 Load", "Menu0 Load",
    "Menu0 ReadReleaseData", "Menu1 Load",          "Menu1 ReadReleaseData", "Dialog Load", "Popup0 Init",
    "Popup1 Init",        "Popup2 Init",            "Popup3 Init"};

// Not the load order reversed: the hint and stars go first, and the dialog, though made second,
// goes after the menus.
const std::vector<std::string> kReleaseOrder = {
    "Hint",       "Stars",  "Toolbar", "Borders",  "Background", "Particules", "Flashlight", "Bubble",
    "Touch",      "Inertia0", "Inertia1", "Menu0", "Menu1",      "Dialog",     "Popup0",     "Popup1",
    "Popup2",     "Popup3"};

}  // namespace

TEST_F(Parts, ThePartsAreMadeInTheirOrderAndReleasedInTheirs) {
  Recorder r;
  RecordingFactory factory(&r);
  PartsWorld world;
  ASSERT_EQ(Load(&world, &factory), RESULT_OK);
  std::vector<std::string> taken;
  for (const std::string& s : r.steps) {
    // The "make" entries are left out, as kLoadOrder lists only the load steps.
    if (s.compare(0, 5, "make ") != 0) taken.push_back(s);
  }
  EXPECT_EQ(taken, kLoadOrder);
  EXPECT_NE(world.GetTouchScreen(), nullptr);
  // Two inertias are made, and each of the two drags must have its own.
  EXPECT_NE(world.GetDragInertia(), world.GetCreditsDrag());
  r.steps.clear();
  EXPECT_EQ(world.ReleaseComponents(), RESULT_OK);
  EXPECT_EQ(Matching(r.steps, "delete "), kReleaseOrder);
  // Compares the complete list, 18 names giving 36 entries, so each Unload has to come directly
  // before the delete of the same part.
  EXPECT_EQ(Matching(r.steps, ""), [] {
    std::vector<std::string> pairs;
    for (const std::string& name : kReleaseOrder) {
      pairs.push_back(name + " Unload");
      pairs.push_back("delete " + name);
    }
    return pairs;
  }()) << "each part unloaded, then deleted, once";
  EXPECT_EQ(world.GetMenuDialog(), nullptr);
  EXPECT_EQ(world.GetHint(), nullptr);
  EXPECT_EQ(world.GetTutorialPopup(), nullptr);
  // The pointers were cleared by the first release, so a second one finds no part and still
  // succeeds.
  EXPECT_EQ(world.ReleaseComponents(), RESULT_OK) << "nothing is left to release";
}

// Runs one load for each of the 23 steps, with a new recorder, factory and world each time. The
// world is declared last and so destroyed first, while the recorder can still take entries.
TEST_F(Parts, ALoadStoppedAtAnyStepReleasesWhatItMadeEachOnce) {
  for (const std::string& failing : kLoadOrder) {
    Recorder r;
    r.failingStep = failing;
    RecordingFactory factory(&r);
    PartsWorld world;
    EXPECT_EQ(Load(&world, &factory), RESULT_FAIL) << failing;
    // Even the "make" of a later part would come after the failing step and be caught here.
    EXPECT_EQ(r.steps.back(), failing) << "nothing runs after the failing step";
    const std::vector<std::string> made = Matching(r.steps, "make ");
    r.steps.clear();
    world.ReleaseComponents();
    std::vector<std::string> deleted = Matching(r.steps, "delete ");
    // Both lists are sorted because only the set matters here. A part deleted twice or left behind
    // still makes them differ: a failure at "Dialog ReadReleaseData" must give exactly Background
    // and Dialog.
    std::sort(deleted.begin(), deleted.end());
    std::vector<std::string> expected = made;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(deleted, expected) << failing;
  }
}

TEST_F(Parts, AMissingMenuFileStopsTheLoadAfterItsPartWasMade) {
  std::filesystem::remove(folder.File("_raw.full.Win32/_menu_stars.raw"));
  Recorder r;
  RecordingFactory factory(&r);
  PartsWorld world;
  EXPECT_EQ(Load(&world, &factory), RESULT_FAIL);
  // The part is made before its file is opened, so the last entry is its making and no ReadState
  // follows.
  EXPECT_EQ(r.steps.back(), "make Stars");
  r.steps.clear();
  world.ReleaseComponents();
  // This is kReleaseOrder with the parts that were never made left out, so the dialog comes last.
  EXPECT_EQ(Matching(r.steps, "delete "),
            (std::vector<std::string>{"Hint", "Stars", "Toolbar", "Borders", "Background", "Dialog"}));
}

TEST_F(Parts, AFailedUnloadStillReleasesEverythingAndIsReported) {
  Recorder r;
  // A popup in the middle is chosen so that parts remain after the failure; Popup1 itself must be
  // deleted too.
  r.failingUnload = "Popup1";
  RecordingFactory factory(&r);
  PartsWorld world;
  ASSERT_EQ(Load(&world, &factory), RESULT_OK);
  r.steps.clear();
  EXPECT_EQ(world.ReleaseComponents(), RESULT_FAIL);
  EXPECT_EQ(Matching(r.steps, "delete "), kReleaseOrder) << "the popups after it go too";
}

namespace {

// Screens whose profile blocks are one byte each, recorded as they are written and read.
template <class Base>
class BlockScreen : public Base {
 public:
  BlockScreen(WorldData* wd, WORD index, CallLog* log, const std::string& name) : Base(wd, index, log), name_(name) {}
  HRESULT SaveProgress(CStream* s) override { return Put(s, "SaveProgress", 'P'); }
  HRESULT SaveState(CStream* s) override { return Put(s, "SaveState", 'S'); }
  HRESULT LoadProgress(CStream* s, DWORD version) override { return Take(s, "LoadProgress", 'P', version); }
  HRESULT LoadState(CStream* s, DWORD version) override { return Take(s, "LoadState", 'S', version); }
  std::vector<std::string> calls;

 private:
  // Records the call, then writes the tag as a single byte, so the order of the blocks can be read
  // straight from the file.
  HRESULT Put(CStream* s, const char* what, char tag) {
    calls.push_back(what);
    const BYTE b = BYTE(tag);
    return s->Write(&b, 1, 1) ? RESULT_OK : RESULT_FAIL;
  }
  // Succeeds only when a byte is there and is the expected tag. A block read out of place, such as
  // an 'S' where 'P' is due, therefore fails at once, as does the end of the stream.
  HRESULT Take(CStream* s, const char* what, char tag, DWORD version) {
    calls.push_back(std::string(what) + " " + std::to_string(version));
    BYTE b = 0;
    return s->Read(&b, 1, 1) && b == BYTE(tag) ? RESULT_OK : RESULT_FAIL;
  }
  std::string name_;
};

}  // namespace

// Writes the blocks of one world to memory, checks their order by tag, then reads them back whole
// and one byte short.
TEST_F(Parts, TheProfileBlocksComeInTheirOrderFromEnabledScreensAndGoBackTheSameWay) {
  CallLog log;
  PartsWorld world;
  world.log = &log;
  world.UseDataFolder(folder.path());
  WorldData* wd = world.GetWorldData();
  BlockScreen<FakeLevel> a(wd, 0, &log, "a"), b(wd, 1, &log, "b"), c(wd, 2, &log, "c");
  BlockScreen<FakeTooltip> t(wd, 0, &log, "t");
  // Level b is in the world's list but disabled, so it must be skipped in both directions.
  b.SetEnabled(0);
  world.SetScreens({&a, &b, &c}, {&t});
  CHint hint(wd);
  CScreenLayeredTimer countdown(wd, 0);
  world.SetHint(&hint);
  world.SetCountdown(&countdown);
  // Level c becomes the current one, so it alone among the levels adds a state block to its
  // progress.
  world.m_currentLevel = 2;

  std::vector<BYTE> bytes(4096);
  CStreamMemory out(STREAM_WRITE, static_cast<void*>(bytes.data()), bytes.size());
  out.Open();
  ASSERT_EQ(world.SaveProfileBlocks(&out), RESULT_OK);
  const size_t size = size_t(out.Tell());
  // Only the last five bytes belong to the recorded screens; the real hint and countdown write
  // their own blocks before them.
  const std::string tail(bytes.begin() + long(size) - 5, bytes.begin() + long(size));
  EXPECT_EQ(tail, "PPPSS") << "tooltip, levels a and c, then the current level's and the tooltip's states";
  EXPECT_EQ(bytes[0], hint.IsEnabled() ? 1 : 0) << "the hint dial's block first";
  EXPECT_TRUE(b.calls.empty()) << "a disabled level keeps no block";
  EXPECT_EQ(a.calls, (std::vector<std::string>{"SaveProgress"}));
  EXPECT_EQ(c.calls, (std::vector<std::string>{"SaveProgress", "SaveState"}));

  // Cleared so that the lists below hold the reading calls alone.
  for (auto* s : {&a.calls, &c.calls, &t.calls}) s->clear();
  // The stream ends at the written size, not at the 4096 bytes of the buffer, so reading too much
  // would fail.
  CStreamMemory in(STREAM_READ, static_cast<const void*>(bytes.data()), size);
  in.Open();
  ASSERT_EQ(world.LoadProfileBlocks(&in, 101), RESULT_OK);
  EXPECT_EQ(c.calls, (std::vector<std::string>{"LoadProgress 101", "LoadState 101"}));
  EXPECT_EQ(t.calls, (std::vector<std::string>{"LoadProgress 101", "LoadState 101"}));
  EXPECT_EQ(size_t(in.Tell()), size) << "read whole";

  // The missing byte is the tooltip's state tag, the very last block, so the failure has to be
  // carried out from the final read.
  CStreamMemory cut(STREAM_READ, static_cast<const void*>(bytes.data()), size - 1);
  cut.Open();
  EXPECT_EQ(world.LoadProfileBlocks(&cut, 101), RESULT_FAIL) << "a short file is refused";

  // The hint, countdown and screens are locals declared after the world and are destroyed before
  // it, so the world must let go of them first.
  world.SetHint(nullptr);
  world.SetCountdown(nullptr);
  world.DetachScreens();
}
