// The virgin profile of a data set: the game world loaded without a window over the data folder's
// pack, and its fresh state written through the game's own profile writer, so that the profile a
// new story starts from always has the counts and the screen blocks of the data set it ships with.
#pragma once

#include <string>

#include "ToolFiles.h"

// The bytes of "<raw folder>_profile.full.raw": the raw-file header, then the profile of a slot
// that was never played (not in use, every time none, no tutorial seen) with the world's state
// right after its load. dataFolder ends with "/" and holds "Murloft_full_Win32.pak". The user's
// save folder is neither read nor written. False with a message in error when the world does not
// load or the profile cannot be written.
bool BuildVirginProfile(const std::string& dataFolder, Bytes* profile, std::string* error);
