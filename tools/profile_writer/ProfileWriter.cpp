/*
 * Loads the game world without a real window and has it save the profile of an unplayed slot,
 * returned as bytes behind a raw file header. BuildVirginProfile first redirects the user data
 * folder, then loads the world through HeadlessWorld, and only then reads the level count that
 * sizes the empty record given to SaveProfile. Locals are destroyed in reverse order, so the world
 * is unloaded before the environment variable is restored. That variable belongs to the whole
 * process, so the redirection affects other code running meanwhile.
 */
#include "ProfileWriter.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "CMurloftWorld.h"
#include "CParametersEmbedded.h"
#include "CStreamMemory.h"
#include "GameState.h"
#include "ModuleRegistry.h"
#include "OrvaneBytes.h"
#include "OrvaneResult.h"
#include "PackFile.h"
#include "RawFileHeader.h"
#include "TestRenderer.h"
#include "WorldData.h"
#include "win32/Win32File.h"
#include "murloft_settings.h"

namespace {

constexpr WORD kWidth = 1024;
constexpr WORD kHeight = 768;
constexpr WORD kDirect3D8Descriptor = 2;
constexpr INT kWin32Platform = 0;
constexpr char kApplicationId[] = "Murloft";
// Far more than any chapter's profile needs; the write fails rather than grows past it.
constexpr size_t kProfileCapacity = size_t(1) << 22;

// The using declaration makes an inherited member public, so that BuildVirginProfile can read the
// level count.
class VirginProfileWorld : public UnsavedWorld {
 public:
  using CMurloftWorld::m_levelCount;
};

// The world reads the slots' headers from the user's save folder while it loads: it is pointed
// at a folder that does not exist, so that no player's profile reaches the build.
class NoUserFolder {
 public:
  explicit NoUserFolder(const std::string& dataFolder) {
    if (const char* home = std::getenv("XDG_DATA_HOME")) {
      had_ = true;
      saved_ = home;
    }
    // The name is appended without a separator, so dataFolder must end with one: "data/" gives
    // "data/no-user-data". It is made absolute because the XDG rules ignore relative paths.
    const std::string none =
        std::filesystem::absolute(dataFolder + "no-user-data").lexically_normal().string();
    setenv("XDG_DATA_HOME", none.c_str(), 1);
  }
  ~NoUserFolder() {
    if (had_) {
      setenv("XDG_DATA_HOME", saved_.c_str(), 1);
    } else {
      // A variable that was unset is removed again, not left as an empty string; had_ tells the
      // two cases apart.
      unsetenv("XDG_DATA_HOME");
    }
  }
  // A copy would restore the variable a second time, possibly while another redirection is active.
  NoUserFolder(const NoUserFolder&) = delete;
  NoUserFolder& operator=(const NoUserFolder&) = delete;

 private:
  bool had_ = false;
  std::string saved_;
};

// A slot that was never played.
struct FreshRecord {
  // The record points into the times vector, so both must live together, and a copied FreshRecord
  // would still point at the original's times. With no levels the pointer is null.
  explicit FreshRecord(DWORD levelCount) : times(levelCount, NoPlayTime()) {
    record.playTime = NoPlayTime();
    record.bestTime = NoPlayTime();
    record.levelTimes = times.empty() ? nullptr : times.data();
  }
  ProfileSlot record{};
  std::vector<PlayTime> times;
};

// Writes version and length low byte first. The length counts the terminating zero: "Murloft"
// gives 8, so the header takes 2 + 4 + 8 = 14 bytes.
void AppendRawHeader(Bytes* out) {
  const WORD version = kRawFileVersion;
  const DWORD idLength = DWORD(sizeof kApplicationId);
  out->push_back(BYTE(version));
  out->push_back(BYTE(version >> 8));
  for (int shift = 0; shift < 32; shift += 8) out->push_back(BYTE(idLength >> shift));
  out->insert(out->end(), kApplicationId, kApplicationId + sizeof kApplicationId);
}

}  // namespace

HeadlessWorld::HeadlessWorld(CMurloftWorld* world)
    : world_(world),
      engineSettings_(murloft_settings::kEngineSettings, murloft_settings::kEngineSettingsSize, kBuildScrambleKey),
      gameSettings_(murloft_settings::kGameSettings, murloft_settings::kGameSettingsSize, kBuildScrambleKey) {}

HeadlessWorld::~HeadlessWorld() {
  if (world_ && loaded_) world_->Unload();
}

bool HeadlessWorld::Load(const std::string& dataFolder, std::string* error) {
  if (!world_) {
    *error = "no world to load";
    return false;
  }
  const std::u16string dataPath = Utf8ToWide(dataFolder.c_str());
  world_->Configure(u"Murloft", dataPath.c_str(), 0, 0);
  world_->SetForceMultiPageFont(1);
  world_->SetPlatformIndex(kWin32Platform);
  // Joined without a separator, like the other paths here, so the data folder must end with one.
  const std::u16string pack = dataPath + u"Murloft_full_Win32.pak";
  if (world_->SetParameters(&engineSettings_, &gameSettings_, nullptr, pack.c_str(), 0, PackFindEntry, nullptr) <
      0) {
    *error = "the pack " + dataFolder + "Murloft_full_Win32.pak does not open";
    return false;
  }
  WorldData* data = world_->GetWorldData();
  // The renderer is registered before the platform check runs, and the check is skipped if
  // registration fails.
  if (!TestRenderer::Register(data) || ValidPlatform(kDirect3D8Descriptor, 0, 0, 0, data) < 0) {
    *error = "no renderer for the world";
    return false;
  }
  // No window: nothing is drawn, and only a real renderer or sound device would look at it.
  const HWND window = reinterpret_cast<HWND>(uintptr_t(0x1000));
  // Set before the call, so that the destructor also unloads a world whose load failed halfway.
  loaded_ = true;
  if (world_->Load(window, kWidth, kHeight, 32, 0, 0, 0, 1, dataPath.c_str(), 0xFFFF, 0xFFFF) < 0) {
    *error = "the world does not load over " + dataFolder;
    return false;
  }
  return true;
}

bool BuildVirginProfile(const std::string& dataFolder, Bytes* profile, std::string* error) {
  NoUserFolder noUserFolder(dataFolder);
  VirginProfileWorld* world = new VirginProfileWorld();
  HeadlessWorld headless(world);
  if (!headless.Load(dataFolder, error)) return false;

  // Must come after the load, since the level count is read from the loaded world.
  FreshRecord fresh(world->m_levelCount);
  // A fixed buffer of 4,194,304 bytes; only the part the stream reports as written is copied out.
  std::vector<BYTE> body(kProfileCapacity);
  CStreamMemory stream(STREAM_WRITE, static_cast<void*>(body.data()), body.size());
  if (stream.Open() < 0 || world->SaveProfile(&stream, &fresh.record) < 0 || stream.Tell() < 0) {
    *error = "the world could not write its profile";
    return false;
  }
  // Reached only after a successful save, so a failure leaves the caller's profile untouched. If
  // the stream stands at 100, the result is 14 + 100 = 114 bytes.
  profile->clear();
  AppendRawHeader(profile);
  profile->insert(profile->end(), body.begin(), body.begin() + stream.Tell());
  return true;
}
