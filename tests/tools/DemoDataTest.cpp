// The demo chapter's pictures and sounds, built from the sources in demo/ twice: the same bytes
// each time, every file the game asks for by name among them, and sounds the game can play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "ArtBuilder.h"
#include "CSoundsManager.h"
#include "CStreamMemory.h"
#include "CWaveReader.h"
#include "PackWriter.h"
#include "SoundBuilder.h"
#include "TempFolder.h"

namespace fs = std::filesystem;

namespace {

std::string Env(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v ? v : fallback;
}

// Every file under folder, by its relative name.
std::map<std::string, Bytes> ReadTree(const std::string& folder) {
  std::map<std::string, Bytes> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    Bytes bytes;
    std::string error;
    EXPECT_TRUE(ReadWholeFile(entry.path().string(), &bytes, &error)) << error;
    files[fs::relative(entry.path(), folder).generic_string()] = bytes;
  }
  return files;
}

struct Built {
  std::map<std::string, Bytes> pack;  // pictures and masks
  std::map<std::string, Bytes> data;  // plain files of the data folder
  Bytes soundList;
};

Built BuildDemo(const TempFolder& folder, const std::string& run) {
  const std::string demo = Env("ORVANE_DEMO_SOURCES", "demo");
  std::vector<std::string> lists;
  for (const auto& entry : fs::directory_iterator(demo + "/art")) {
    if (entry.path().extension() == ".txt") lists.push_back(entry.path().string());
  }
  std::sort(lists.begin(), lists.end());
  ArtOptions options;
  options.fontFolder = Env("ORVANE_ART_FONTS", "/usr/share/fonts/truetype/dejavu");
  options.outputFolder = folder.File(run + "/art");
  options.dataFolder = folder.File(run + "/data");
  std::string error;
  EXPECT_TRUE(BuildArt(lists, options, &error)) << error;
  const std::string listFile = folder.File(run + "/_sounds.ascii.ucs2.raw");
  EXPECT_TRUE(BuildSounds(demo + "/sounds/plan.txt", options.dataFolder, listFile, &error)) << error;
  Built built;
  built.pack = ReadTree(options.outputFolder);
  built.data = ReadTree(options.dataFolder);
  EXPECT_TRUE(ReadWholeFile(listFile, &built.soundList, &error)) << error;
  return built;
}

class DemoData : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempFolder();
    first_ = new Built(BuildDemo(*folder_, "first"));
    second_ = new Built(BuildDemo(*folder_, "second"));
  }
  static void TearDownTestSuite() {
    delete first_;
    delete second_;
    delete folder_;
  }

  static TempFolder* folder_;
  static Built* first_;
  static Built* second_;
};

TempFolder* DemoData::folder_ = nullptr;
Built* DemoData::first_ = nullptr;
Built* DemoData::second_ = nullptr;

std::vector<int16_t> Samples(const Bytes& wave, WAVEFORMATEX* format) {
  CWaveReader reader(nullptr);
  std::vector<int16_t> samples;
  if (reader.OpenWaveMemory(wave.data(), DWORD(wave.size())) != 0) return samples;
  *format = *reader.GetFormat();
  samples.resize(wave.size() / 2);
  DWORD count = 0;
  if (reader.Read(samples.data(), DWORD(samples.size() * 2), &count) != 0) count = 0;
  samples.resize(count / 2);
  reader.Close();
  return samples;
}

}  // namespace

TEST_F(DemoData, TwoBuildsGiveTheSameBytesAndTheSamePack) {
  ASSERT_FALSE(first_->pack.empty());
  EXPECT_EQ(first_->pack, second_->pack);
  EXPECT_EQ(first_->data, second_->data);
  EXPECT_EQ(first_->soundList, second_->soundList);

  auto pack = [](const Built& b) {
    std::vector<PackEntry> entries;
    for (const auto& f : b.pack) entries.push_back({f.first, f.second});
    entries.push_back({"strings/_sounds.ascii.ucs2.raw", b.soundList});
    Bytes bytes;
    std::string error;
    EXPECT_TRUE(BuildPack(entries, 0x5A3C96E1, true, &bytes, &error)) << error;
    return bytes;
  };
  EXPECT_EQ(pack(*first_), pack(*second_));
}

// The pictures the engine, the dialogs, the toolbar, the hint and the other services ask for by
// their default names; the menubar and the switch carry their sizes in their names.
TEST_F(DemoData, EveryPictureTheGameNamesIsThere) {
  std::vector<std::string> wanted = {
      "dlg_background.png", "bubble_arrow.png", "buttons.nav.png", "buttons.profiles.png", "buttons.modes.png",
      "buttons.langs.png", "buttons.ingame.png", "buttons.games.png", "buttons.social.png", "buttons.slider.png",
      "switch_back.png", "timer.png", "hint.png", "stars.png", "star.png", "pulse.png", "firework.png", "touch.png",
      "flashlight.png", "mouse.png", "corner.png", "loading_lower_right.png", "loading_centered.png",
      "extended.edition.png", "extended.edition.fr.png", "logo_dev.png", "logo_editor.png", "logo_graph.png",
      "more_games.png", "more_bonus.png"};
  for (const char* frame : {"dlg", "toolbar", "bubble"}) {
    for (const char* piece :
         {"up_left", "up", "up_right", "left", "body", "right", "bottom_left", "bottom", "bottom_right"})
      wanted.push_back(std::string(frame) + "_" + piece + ".png");
  }
  for (const std::string& name : wanted) EXPECT_EQ(first_->pack.count(name), 1u) << name;
  EXPECT_EQ(first_->data.count("splashscreen_1_1024x768.jpg"), 1u);

  const std::regex sized("(menubar|switch_front|logo_platform)\\.([0-9]+)x([0-9]+)\\.png");
  int sizedCount = 0;
  for (const auto& f : first_->pack) {
    std::smatch m;
    if (!std::regex_match(f.first, m, sized)) continue;
    ++sizedCount;
    // The size in the name is the picture's: the IHDR chunk of the PNG.
    const Bytes& b = f.second;
    ASSERT_GT(b.size(), 24u);
    const uint32_t w = uint32_t(b[16]) << 24 | uint32_t(b[17]) << 16 | uint32_t(b[18]) << 8 | b[19];
    const uint32_t h = uint32_t(b[20]) << 24 | uint32_t(b[21]) << 16 | uint32_t(b[22]) << 8 | b[23];
    EXPECT_EQ(std::to_string(w), m[2].str()) << f.first;
    EXPECT_EQ(std::to_string(h), m[3].str()) << f.first;
  }
  EXPECT_EQ(sizedCount, 3);

  // At least twelve findable parts, each with its silhouette and mask.
  int parts = 0;
  for (const auto& f : first_->pack) {
    std::smatch m;
    static const std::regex part("part_([a-z]+)\\.png");
    if (!std::regex_match(f.first, m, part)) continue;
    ++parts;
    EXPECT_EQ(first_->pack.count("part_" + m[1].str() + ".sil.png"), 1u);
    EXPECT_EQ(first_->pack.count("masks/part_" + m[1].str() + ".mask"), 1u);
  }
  EXPECT_GE(parts, 12);
}

// Every numbered sound is a WAV of the data folder that the wave reader takes, at full length,
// unclipped; the music is a stereo loop whose end runs into its start.
TEST_F(DemoData, EverySoundIsThereAndPlayable) {
  CSoundsManager manager(nullptr, 0x42422, nullptr);
  CStreamMemory stream(STREAM_READ, first_->soundList.data(), first_->soundList.size());
  ASSERT_EQ(stream.Open(), 0);
  ASSERT_EQ(manager.ReadSoundList(&stream), 0);
  stream.Close();
  ASSERT_GE(manager.GetCount(), 10);
  std::vector<std::string> files;
  for (UINT i = 0; i < manager.GetCount(); ++i) {
    const std::u16string name = manager.GetName(i);
    EXPECT_TRUE(IsDataFolderName(name.c_str()));
    files.emplace_back(name.begin(), name.end());
  }
  files.push_back("music.wav");
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    ASSERT_EQ(first_->data.count(file), 1u);
    WAVEFORMATEX format = {};
    const std::vector<int16_t> samples = Samples(first_->data.at(file), &format);
    ASSERT_FALSE(samples.empty());
    EXPECT_EQ(format.wBitsPerSample, 16);
    EXPECT_EQ(samples.size() * 2 + 44, first_->data.at(file).size());
    int loudest = 0;
    for (int16_t v : samples) loudest = std::max(loudest, std::abs(int(v)));
    EXPECT_LT(loudest, 32767);
    EXPECT_GT(loudest, 32767 / 10);
  }
  WAVEFORMATEX format = {};
  const std::vector<int16_t> music = Samples(first_->data.at("music.wav"), &format);
  ASSERT_EQ(format.nChannels, 2);
  EXPECT_GE(music.size() / 2, size_t(format.nSamplesPerSec) * 10);
  for (size_t c = 0; c < 2; ++c) {
    // The step across the join is no larger than the steps just before and after it.
    int near = 0;
    for (size_t i = 1; i < 256; ++i) {
      near = std::max(near, std::abs(int(music[2 * i + c]) - int(music[2 * (i - 1) + c])));
      const size_t j = music.size() / 2 - i;
      near = std::max(near, std::abs(int(music[2 * j + c]) - int(music[2 * (j - 1) + c])));
    }
    EXPECT_LE(std::abs(int(music[c]) - int(music[music.size() - 2 + c])), near);
  }
}
