// The virgin profile of a data set: the game world loaded without a window over the data folder's
// pack, and its fresh state written through the game's own profile writer, so that the profile a
// new story starts from always has the counts and the screen blocks of the data set it ships with.
#pragma once

#include <memory>
#include <string>

#include "CParametersEmbedded.h"
#include "ToolFiles.h"

#include "CMurloftWorld.h"
#include "OrvaneResult.h"

// The game's world with nothing saved: the options and the slots stay as the user left them.
class UnsavedWorld : public CMurloftWorld {
 public:
  HRESULT SaveOptions() override { return RESULT_FAIL; }
  HRESULT SaveGameProgress(BYTE) override { return RESULT_FAIL; }
};

// The game's world made and loaded as the program does it over a data folder's pack, with the
// built-in settings, without a window and on the renderer that draws nothing (the test fixtures').
// It takes the world, and unloads and deletes it with itself.
class HeadlessWorld {
 public:
  explicit HeadlessWorld(CMurloftWorld* world);
  ~HeadlessWorld();
  HeadlessWorld(const HeadlessWorld&) = delete;
  HeadlessWorld& operator=(const HeadlessWorld&) = delete;

  // dataFolder ends with "/" and holds "Murloft_full_Win32.pak". False with a message in error.
  bool Load(const std::string& dataFolder, std::string* error);
  CMurloftWorld* world() const { return world_.get(); }

 private:
  std::unique_ptr<CMurloftWorld> world_;
  CParametersEmbedded engineSettings_;
  CParametersEmbedded gameSettings_;
  bool loaded_ = false;
};

// The bytes of "<raw folder>_profile.full.raw": the raw-file header, then the profile of a slot
// that was never played (not in use, every time none, no tutorial seen) with the world's state
// right after its load. dataFolder ends with "/" and holds "Murloft_full_Win32.pak". The user's
// save folder is neither read nor written. False with a message in error when the world does not
// load or the profile cannot be written.
bool BuildVirginProfile(const std::string& dataFolder, Bytes* profile, std::string* error);
