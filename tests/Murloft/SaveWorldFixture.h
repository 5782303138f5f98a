// A game world whose save folder and secret store lie in a temporary folder, with the strings
// and brightness managers the options need made by hand (no data set, no renderer).
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "CBrightnessManager.h"
#include "CStreamFile.h"
#include "OrvaneStrings.h"
#include "CMurloftWorld.h"
#include "CStringsManager.h"
#include "TempFolder.h"
#include "WorldData.h"

// Sets environment variables for the scope and puts the old values back.
class ScopedVariables {
 public:
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old != nullptr, old ? old : ""});
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedVariables() {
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

template <size_t N>
void StrCopyTest(WCHAR (&destination)[N], const WCHAR* source) {
  StrCopy(destination, N, source);
}

// A save stream that fails its k-th write, as a full disk would, or ends the process there, as
// a kill would (only in a child process).
class FaultyStream : public CStreamFile {
 public:
  enum Fault { kNone, kDiskFull, kKilled };
  FaultyStream(const WCHAR* path, Fault fault, int failingWrite)
      : CStreamFile(STREAM_WRITE, path), fault_(fault), failing_(failingWrite) {}
  bool Write(const void* buffer, size_t elementSize, size_t count) override {
    if (fault_ != kNone && ++writes_ == failing_) {
      if (fault_ == kKilled) _exit(0);
      return CStreamFile::Write(buffer, SIZE_MAX, 2);
    }
    return CStreamFile::Write(buffer, elementSize, count);
  }

 private:
  Fault fault_;
  int failing_;
  int writes_ = 0;
};

class SaveWorld : public CMurloftWorld {
 public:
  // The managers SaveOptions reads, as a loaded world would have them.
  void GiveManagers(INT language, WORD brightness) {
    m_pStrings = new CStringsManager(m_pWorldData);
    m_pStrings->SetAvailable(language, 1);
    m_pStrings->SetLanguage(language);
    m_pBrightness = new CBrightnessManager(m_pWorldData);
    m_pBrightness->SetBrightness(brightness);
  }
  ~SaveWorld() override {
    delete m_pStrings;
    m_pStrings = nullptr;
    delete m_pBrightness;
    m_pBrightness = nullptr;
  }
  using CMurloftWorld::AllocateLevelTimes;

  // The next saves fail (or end the process) at this write; kNone: they write as usual.
  FaultyStream::Fault fault = FaultyStream::kNone;
  int failingWrite = 0;

 protected:
  CStreamFile* CreateSaveStream(const WCHAR* path) override { return new FaultyStream(path, fault, failingWrite); }
};

class SaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    variables.Set("XDG_DATA_HOME", folder.path().c_str());
    secrets = folder.path() + "/secrets";
    variables.Set("ORVANE_SECRET_DIR", secrets.c_str());
  }
  // The saved file of this base name, as the world names it.
  std::string SavedFile(const std::string& baseName) const {
    return "Murloft Murloft/Murloft.v2.5." + baseName;
  }

  TempFolder folder;
  ScopedVariables variables;
  std::string secrets;
};
