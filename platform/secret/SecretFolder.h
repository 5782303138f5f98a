// The user's key folder and the files in it: the key itself and the sealed secrets, each
// checked to be the user's own and closed to others before it is trusted, written through
// temporary files that a write cut short leaves behind and the next start removes.
#pragma once

#include <string>
#include <vector>

#include "win32/Win32Types.h"

constexpr size_t SECRET_KEY_BYTES = 32;

// Finds the key folder and, when create is set, makes it (mode 0700) when missing; without it a
// missing folder is ERROR_PATH_NOT_FOUND. 0 or an error code. The first time a process opens a
// folder, the temporaries of writes cut short are removed from it.
DWORD OpenSecretFolder(std::string* folder, bool create = true);

// Reads the user's key, making it first when there is none. 0 or an error code.
DWORD LoadUserKey(const std::string& folder, unsigned char key[SECRET_KEY_BYTES]);

// Writes a file of mode 0600 in the folder through a temporary file renamed into place.
DWORD WriteSecretFile(const std::string& folder, const std::string& name, const std::vector<unsigned char>& bytes);

// Reads a file of the folder after the same checks as the key (at most maxBytes).
DWORD ReadSecretFile(const std::string& folder, const std::string& name, size_t maxBytes,
                     std::vector<unsigned char>* bytes);

// Whether a name of the folder is a temporary of a write (ours end in ".tmp"; earlier ones
// were the file's name and six more characters).
bool IsSecretTemporary(const std::string& name);

// The reason of the calling thread's last failure, in words for the log (never a secret);
// each failure of this layer sets it, a success clears it.
std::string& SecretFailureReason();
