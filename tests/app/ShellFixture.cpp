/*
 * Runs the real wWinMain inside a test, with a scripted world and a test renderer put in through
 * ShellTestSeam. SetUpTestSuite builds a temporary game folder and makes it the working directory;
 * SetUp resets the shared state before a test, and RunShell then enters the shell. The shell
 * drives ScriptedWorld, which passes calls on to CMurloftWorld, follows Script() and writes what
 * it sees to Record(). Both outlive the world, so a test can read the record after the run.
 */
#include "ShellFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "C3DEngine.h"
#include "CManagedWorld.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "OrvaneBytes.h"
#include "PackWriter.h"
#include "SettingsEmbed.h"
#include "ShellTestSeam.h"
#include "TestRenderer.h"
#include "Win32TestDoubles.h"
#include "WinMain.h"
#include "WorldData.h"

namespace {

class ScriptedWorld : public CMurloftWorld {
 public:
  ~ScriptedWorld() override { Record().events.push_back("deleted"); }

  HRESULT Load(HWND__* window, WORD width, WORD height, BYTE colorDepth, BYTE fullscreen, BYTE resizable,
               BYTE verticalSync, DWORD screenOrientation, const WCHAR* dataPath, WORD realWidth,
               WORD realHeight) override {
    Record().events.push_back("Load");
    // The base Load runs first, so a scripted failure comes after a real load and a genuine
    // failure keeps its own result.
    HRESULT r = CMurloftWorld::Load(window, width, height, colorDepth, fullscreen, resizable, verticalSync,
                                    screenOrientation, dataPath, realWidth, realHeight);
    if (r < 0 || !Script().failLoad) return r;
    StrCopy(m_pWorldData->errorText, kWorldPathLength, Script().loadErrorText);
    return RESULT_FAIL;
  }

  // The shell is tested without the game's data set: the game's own parts stay unmade.
  HRESULT LoadWorld(DWORD) override { return RESULT_OK; }

  HRESULT Unload() override {
    ShellRecord& record = Record();
    // Counted before the base Unload, while the renderer can still be asked; without an engine
    // both counts stay 0.
    if (TestRenderer* renderer = static_cast<TestRenderer*>(Get3DEngine())) {
      record.beginScenes = renderer->CountCalls("BeginScene");
      record.endScenes = renderer->CountCalls("EndScene");
    }
    // The text tells the order of teardown: if window and class went first, it reads "Unload after
    // the window and its class". Asking about the class has a side effect, as it removes one that
    // was still registered.
    std::string event = "Unload";
    WindowRecord* windowRecord = GetWindowRecord();
    // The world's own record and the window search must both say that the window is gone.
    if (windowRecord && !windowRecord->window && !FindWindowW(u"Murloft", nullptr)) event += " after the window";
    // The class is gone when unregistering it again fails.
    if (windowRecord && !UnregisterClassW(u"Murloft", windowRecord->instance)) event += " and its class";
    record.events.push_back(event);
    return CMurloftWorld::Unload();
  }

  HRESULT Update() override {
    ShellRecord& record = Record();
    ShellScript& script = Script();
    // Stored before the base Update, so the element at index n - 1 belongs to frame n.
    record.timerMessagesBeforeFrame.push_back(record.timerMessages);
    HRESULT r = CMurloftWorld::Update();
    int frame = ++record.frames;
    HWND window = ShellWindow(this);
    // The window and settings are captured in the first frame, since the test itself can look only
    // after RunShell has returned.
    if (frame == 1) {
      record.loaded = true;
      GetClientRect(window, &record.client);
      record.style = DWORD(GetWindowLongPtrW(window, GWL_STYLE));
      WCHAR title[64] = {};
      GetWindowTextW(window, title, 64);
      record.title = title;
      record.fullscreen = m_pWorldData->fullscreen;
      record.callbackInstalled = GetWorldEventCallback() == &OnWorldEvent;
      record.platformIndex = GetPlatformIndex();
      record.forceMultiPageFont = GetForceMultiPageFont();
    }
    // The hook comes before the ending, so it can still change the script for this very frame.
    if (script.onFrame) script.onFrame(frame, this);
    if (frame == script.endAfterFrames) {
      switch (script.ending) {
        case ShellEnding::kPostClose: PostMessageW(window, WM_CLOSE, 0, 0); break;
        case ShellEnding::kCloseButton: SendMessageW(window, WM_CLOSE, 0, 0); break;
        // Returns at once, in place of the base result and without looking at the frame limit.
        case ShellEnding::kFailUpdate: return RESULT_FAIL;
        case ShellEnding::kNone: break;
      }
    }
    // With >= the close is posted again in later frames if the first one did not end the run.
    if (frame >= script.frameLimit) PostMessageW(window, WM_CLOSE, 0, 0);
    return r;
  }

  HRESULT OnMessage(WorldMessage* message) override {
    if (message->message == WM_TIMER) ++Record().timerMessages;
    return CMurloftWorld::OnMessage(message);
  }

  // The title of a language change, so that its arrival can be seen.
  HRESULT MakeWindowTitle(const WCHAR* classWord, const WCHAR* defaultText, WCHAR* output, size_t capacity) override {
    // An empty but non-null default text gets the marker title; null or a filled text goes to the
    // base class.
    if (defaultText && !defaultText[0]) {
      StrCopy(output, capacity, u"Title of the new language");
      return RESULT_OK;
    }
    return CMurloftWorld::MakeWindowTitle(classWord, defaultText, output, capacity);
  }
};

CManagedWorld* CreateScriptedWorld() { return new ScriptedWorld(); }

HRESULT RegisterTestRenderer(CWorld* world) {
  return TestRenderer::Register(world->GetWorldData()) ? RESULT_OK : RESULT_OUT_OF_MEMORY;
}

Bytes BlockOf(const std::string& text) {
  return ScrambleSettingsText(Bytes(text.begin(), text.end()), kBuildScrambleKey);
}

// Takes every message waiting without dispatching it.
void DropMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

}  // namespace

ShellScript& Script() {
  static ShellScript script;
  return script;
}

ShellRecord& Record() {
  static ShellRecord record;
  return record;
}

HWND ShellWindow(CMurloftWorld* world) {
  WindowRecord* record = world->GetWindowRecord();
  return record ? record->window : nullptr;
}

std::string ShellTest::folder_;
std::string ShellTest::dataFolder_;

void ShellTest::SetUpTestSuite() {
  // A second instance started by a test works in the folders of the first.
  if (std::getenv("ORVANE_SHELL_ROLE")) {
    // The child inherits the first instance's working directory, which is already the game folder.
    // folder_ stays empty, which keeps TearDownTestSuite from deleting folders the first still
    // uses.
    dataFolder_ = std::filesystem::current_path().string();
    return;
  }
  // mkdtemp writes the finished name over the X characters, so this must be a writable array.
  char folder[] = "/tmp/orvane_shell_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  folder_ = folder;
  // The single-instance lock of this program's windows, away from every other program's.
  std::string run = folder_ + "/run";
  ASSERT_EQ(mkdir(run.c_str(), 0700), 0);
  setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
  dataFolder_ = folder_ + "/game";
  std::filesystem::create_directories(dataFolder_ + "/Data_full_Win32");
  Bytes pack;
  std::string error;
  ASSERT_TRUE(BuildPack({{"readme.txt", Bytes{'h', 'i'}}}, kBuildScrambleKey, true, &pack, &error)) << error;
  std::ofstream(dataFolder_ + "/Data_full_Win32/Murloft_full_Win32.pak", std::ios::binary)
      .write(reinterpret_cast<const char*>(pack.data()), std::streamsize(pack.size()));
  ASSERT_EQ(chdir(dataFolder_.c_str()), 0);
}

void ShellTest::TearDownTestSuite() {
  // Leaves the folder before removing it, since it is the working directory; an empty folder_
  // means there is nothing of this process to remove.
  if (folder_.empty() || chdir("/") != 0) return;
  std::filesystem::remove_all(folder_);
}

void ShellTest::SetUp() {
  Script() = ShellScript();
  Record() = ShellRecord();
  // Set again for each test, because TearDown clears the seam.
  ShellTestSeam() = ShellSeam{RegisterTestRenderer, CreateScriptedWorld};
  Win32TestMetrics().values.clear();
  Win32TestKeys() = Win32FakeKeys();
  Win32TestKeys().active = true;
  Win32TestMessageBoxes().clear();
  UseSettings("FULLSCREEN = 0\n");
  DropMessages();
}

void ShellTest::TearDown() {
  // The failure paths leave their window and class behind (the process would end with them).
  while (HWND left = FindWindowW(u"Murloft", nullptr)) {
    // Stops at a window that cannot be destroyed, as FindWindowW would otherwise return it
    // forever.
    if (!IsWindow(left) || !DestroyWindow(left)) break;
  }
  // A class can be unregistered only once its windows are gone, hence after the loop. Left in
  // place, it would make the next test's registration under the same name fail.
  UnregisterClassW(u"Murloft", GetModuleHandleW(nullptr));
  DropMessages();
  ShellTestSeam() = ShellSeam{};
  // The blocks handed over by UseSettings belong to this fixture and die with it, so the pointers
  // are withdrawn here.
  SetBuiltInSettings(BuiltInSettings{});
  Win32TestMetrics().values.clear();
  Win32TestKeys() = Win32FakeKeys();
  ChangeDisplaySettingsW(nullptr, 0);
}

void ShellTest::UseSettings(const std::string& world, const std::string& camera, const std::string& applicationName) {
  // The blocks are members because SetBuiltInSettings receives bare pointers and sizes, and the
  // bytes must last through RunShell. A second call in a test replaces both blocks and registers
  // the new pointers.
  engineBlock_ = BlockOf("[WORLD]\n" + world);
  gameBlock_ = BlockOf("[PATH]\nAPP_NAME = " + applicationName + "\n[CAMERA]\n" + camera);
  SetBuiltInSettings(BuiltInSettings{engineBlock_.data(), DWORD(engineBlock_.size()), gameBlock_.data(),
                                     DWORD(gameBlock_.size())});
}

int ShellTest::RunShell(const std::u16string& commandLine) {
  // wWinMain takes a writable command line, so it gets a copy that lives until the shell returns.
  std::u16string line = commandLine;
  return wWinMain(GetModuleHandleW(nullptr), nullptr, line.data(), SW_SHOWDEFAULT);
}

std::vector<Win32MessageBoxRecord> BoxesShown() { return Win32TestMessageBoxes(); }
