// A managed world for the service tests: its source kinds, data path, main pack and external
// pack set at will, packs and string files built with the tools' writers in a temporary folder,
// and a static lookup over blocks the test names.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "../Orvane3D_ToolBox/ManagedWorldFixture.h"
#include "TempFolder.h"
#include "PackFixture.h"
#include "CStream.h"
#include "CStringsManager.h"
#include "OrvaneResult.h"
#include "PackFile.h"
#include "StringsWriter.h"
#include "WorldData.h"

// Blocks the static lookup finds, by name.
inline std::map<std::u16string, std::string>& StaticBlocks() {
  static std::map<std::u16string, std::string> blocks;
  return blocks;
}

inline HRESULT TestStaticLookup(const WCHAR* name, StaticLookupResult* result) {
  auto it = StaticBlocks().find(name);
  if (it == StaticBlocks().end()) return RESULT_FAIL;
  result->size = DWORD(it->second.size());
  result->address = it->second.data();
  return RESULT_OK;
}

inline std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Everything a stream gives until it ends (or up to limit bytes).
inline std::string ReadAll(CStream* stream, size_t limit = 1 << 20) {
  std::string out;
  char c;
  while (out.size() < limit && stream->Read(&c, 1, 1)) out += c;
  return out;
}

// The stream closed and deleted.
inline void Drop(CStream* stream) {
  if (!stream) return;
  stream->Close();
  delete stream;
}

// What an opened stream holds, the stream then closed and deleted; "<none>" without a stream.
inline std::string Contents(CStream* stream) {
  if (!stream) return "<none>";
  std::string all = ReadAll(stream);
  Drop(stream);
  return all;
}

// Every string of the manager's table, in order.
inline std::vector<std::u16string> TableStrings(const CStringsManager& m) {
  std::vector<std::u16string> all;
  for (DWORD i = 0; i < m.GetStringCount(); ++i) all.push_back(m.GetString(i));
  return all;
}

// Sets or clears environment variables for the scope and puts the old values back.
class ScopedEnvironment {
 public:
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.push_back(Saved{name, old != nullptr, old ? old : ""});
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    for (auto s = saved_.rbegin(); s != saved_.rend(); ++s) {
      if (s->had) {
        setenv(s->name.c_str(), s->value.c_str(), 1);
      } else {
        unsetenv(s->name.c_str());
      }
    }
  }

 private:
  struct Saved {
    std::string name;
    bool had;
    std::string value;
  };
  std::vector<Saved> saved_;
};

class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wd = world.GetWorldData();
    StaticBlocks().clear();
    UseSourceKinds(0x42422);
  }
  void TearDown() override {
    world.Unload();
    StaticBlocks().clear();
  }

  // The game's identity with these source kinds and the temporary folder as the data path.
  void UseSourceKinds(DWORD kinds) {
    dataPath = Utf8ToWide((folder.path() + "/").c_str());
    world.SetIdentity(kinds, u"Murloft", u"Murloft", dataPath.c_str(), 0);
  }
  // A main pack of these entries, written to the folder and opened by the world, with the static
  // lookup of the test installed.
  void UseMainPack(const std::vector<PackEntry>& entries) {
    folder.Write("main.pak", MakePack(entries));
    world.SetParameters(nullptr, nullptr, TestStaticLookup, folder.WideFile("main.pak").c_str(), 0, PackFindEntry,
                        nullptr);
  }
  // The same for the external pack.
  void UseExternalPack(const std::vector<PackEntry>& entries) {
    folder.Write("external.pak", MakePack(entries));
    world.SetExternalPacker(folder.WideFile("external.pak").c_str(), 0, nullptr);
  }

  TempFolder folder;
  RecordingWorld world;
  WorldData* wd = nullptr;
  std::u16string dataPath;
};
