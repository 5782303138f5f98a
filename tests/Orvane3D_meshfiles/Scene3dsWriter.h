// The .3ds scene of the import tests, written with lib3ds: two materials used by faces of one
// mesh, one unused material, and faces that name no material or one that does not exist. It is
// also the seed of the .3ds fuzz target.
#pragma once

#include <string>

// False when the file cannot be written.
bool WriteScene3ds(const std::string& path);
