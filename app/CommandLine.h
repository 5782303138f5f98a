// The command line the process entry expects: the arguments after the program name as one wide
// string, as the platform hands it over.
#pragma once

#include <string>

// Arguments joined by single blanks; an argument that is empty or holds blanks, tabs or quotes is
// quoted (inner quotes as \"), so that only a call without arguments gives an empty line.
std::u16string JoinCommandLine(int argc, const char* const* argv);
