// The demo chapter's world for the targets that need the whole game: loaded once per process over
// the pack the fuzz build made of demo/ (ORVANE_DEMO_DATA), on the renderer that draws nothing,
// with the user's data folder a temporary one of the process (emptied again at its end) and no
// options or progress saved. Its raw data files can then be served from memory, where one of them
// may be replaced by the input.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "C3DObjectModifier.h"
#include "C3DObjectRawBuffer.h"
#include "CMurloftWorld.h"
#include "CStream.h"
#include "GameState.h"
#include "OrvaneResult.h"
#include "ProfileWriter.h"
#include "RawFileHeader.h"
#include "SourceKinds.h"
#include "WorldData.h"
#include "win32/Win32File.h"

class FuzzChapterWorld : public UnsavedWorld {
 public:
  using CMurloftWorld::ApplyTimeAttack;
  using CMurloftWorld::CurrentProfileCounts;
  using CMurloftWorld::HasMiniGameLevel;
  using CMurloftWorld::LoadProfiles;
  using CMurloftWorld::MakeRawName;
  using CMurloftWorld::m_askedParam;
  using CMurloftWorld::m_levelCount;
  using CMurloftWorld::m_nextLevel;
  using CMurloftWorld::m_sourceKinds;
  using CMurloftWorld::m_tooltipCount;
};

// The raw data files of the world by name, once it serves them from memory.
class FuzzRawFiles {
 public:
  static std::map<std::u16string, std::vector<uint8_t>>& Files() {
    static std::map<std::u16string, std::vector<uint8_t>> files;
    return files;
  }
  // The name served from the replacement bytes (until they are cleared), and those bytes.
  static std::u16string& ReplacedName() {
    static std::u16string name;
    return name;
  }
  static std::vector<uint8_t>& Replacement() {
    static std::vector<uint8_t> bytes;
    return bytes;
  }
  static HRESULT Lookup(const WCHAR* name, StaticLookupResult* result) {
    if (!name || !result) return RESULT_FAIL;
    const std::vector<uint8_t>* bytes = nullptr;
    if (!ReplacedName().empty() && ReplacedName() == name) {
      bytes = &Replacement();
    } else {
      auto found = Files().find(name);
      if (found == Files().end()) return RESULT_FAIL;
      bytes = &found->second;
    }
    // An empty file is there all the same: its block is one past nothing.
    static const uint8_t none = 0;
    result->address = bytes->empty() ? &none : bytes->data();
    result->size = DWORD(bytes->size());
    return RESULT_OK;
  }
};

// Every byte of a stream from its position on.
inline std::vector<uint8_t> FuzzStreamBytes(CStream* stream) {
  std::vector<uint8_t> bytes;
  const long long left = StreamBytesLeft(stream);
  if (left >= 0) {
    bytes.resize(size_t(left));
    if (left > 0 && !stream->Read(bytes.data(), 1, bytes.size())) bytes.clear();
    return bytes;
  }
  // A stream that cannot tell its size gives its bytes one by one.
  uint8_t byte = 0;
  while (stream->Read(&byte, 1, 1)) bytes.push_back(byte);
  return bytes;
}

// The profile the world writes for the record: its header part and its world part.
inline std::vector<uint8_t> FuzzSavedProfile(CMurloftWorld* world, const ProfileSlot* record) {
  C3DObjectRawBuffer out;
  if (out.Open() != 0 || world->SaveProfile(&out, record) != 0) abort();
  return std::vector<uint8_t>(out.Bytes(), out.Bytes() + out.Size());
}

// A slot record of the world's level count, never played.
class FuzzRecord {
 public:
  explicit FuzzRecord(DWORD levelCount) : times_(levelCount ? levelCount : 1, NoPlayTime()) {
    record.playTime = record.bestTime = NoPlayTime();
    record.levelTimes = times_.data();
  }
  ProfileSlot record{};

 private:
  std::vector<PlayTime> times_;
};

// The world of the process; the process ends when the chapter does not load.
inline FuzzChapterWorld* FuzzChapter() {
  struct Loaded {
    Loaded() {
      const char* temporary = std::getenv("TMPDIR");
      std::string pattern = std::string(temporary && temporary[0] ? temporary : "/tmp") + "/orvane-fuzz-XXXXXX";
      if (!mkdtemp(&pattern[0])) abort();
      userFolder = pattern;
      setenv("XDG_DATA_HOME", userFolder.c_str(), 1);
      world = new FuzzChapterWorld();
      headless.reset(new HeadlessWorld(world));
      std::string error;
      if (!headless->Load(ORVANE_DEMO_DATA, &error)) {
        std::fprintf(stderr, "the chapter's world does not load: %s\n", error.c_str());
        abort();
      }
    }
    ~Loaded() {
      headless.reset();
      std::error_code ignored;
      std::filesystem::remove_all(userFolder, ignored);
    }
    std::string userFolder;
    FuzzChapterWorld* world = nullptr;
    std::unique_ptr<HeadlessWorld> headless;
  };
  static Loaded loaded;
  return loaded.world;
}

// A raw data file of the chapter by its suffix ("_construct.raw"), header and all, from where the
// world reads it now.
inline std::vector<uint8_t> FuzzRawFile(FuzzChapterWorld* world, const WCHAR* suffix) {
  WCHAR name[kWorldPathLength];
  world->MakeRawName(suffix, name, kWorldPathLength);
  CStream* stream = world->OpenRawStream(name, 0);
  if (!stream) return {};
  std::vector<uint8_t> bytes = FuzzStreamBytes(stream);
  stream->Close();
  delete stream;
  return bytes;
}

// From now on the world reads its raw data files from memory: every one the chapter has (the
// construction's, each level's and tooltip's while they are there, the layers', the tutorial
// table and the virgin profile) as the pack holds it.
inline void FuzzServeRawFromMemory(FuzzChapterWorld* world) {
  std::vector<std::u16string> suffixes = {kConstructionSuffix, kVirginProfileSuffix, u"_menu_tuto.raw",
                                          u"_labels_0.raw", u"_timer_0.raw"};
  for (const char* kind : {"level", "tooltip"}) {
    for (int i = 0;; ++i) {
      const std::string text = std::string("_") + kind + "_" + std::to_string(i) + ".raw";
      const std::u16string suffix(text.begin(), text.end());
      if (FuzzRawFile(world, suffix.c_str()).empty()) break;
      suffixes.push_back(suffix);
    }
  }
  for (const std::u16string& suffix : suffixes) {
    WCHAR name[kWorldPathLength];
    world->MakeRawName(suffix.c_str(), name, kWorldPathLength);
    FuzzRawFiles::Files()[name] = FuzzRawFile(world, suffix.c_str());
  }
  WorldData* wd = world->GetWorldData();
  wd->staticLookup = &FuzzRawFiles::Lookup;
  const int shift = 4 * kSourceFieldRawData;
  world->m_sourceKinds = (world->m_sourceKinds & ~(DWORD(0xF) << shift)) | (DWORD(kSourceMemory) << shift);
}

// Writes a seed file into the folder; false when it cannot be written.
inline bool FuzzWriteSeed(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
  if (!file) return false;
  const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}
