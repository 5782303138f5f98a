// A managed world for the service tests: its source kinds, data path, main pack and external
// pack set at will, packs and string files built with the tools' writers in a temporary folder,
// and a static lookup over blocks the test names.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../Orvane3D_ToolBox/ManagedWorldFixture.h"
#include "../OrvaneUtils/TempFolder.h"
#include "../app/PackFixture.h"
#include "CStream.h"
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
