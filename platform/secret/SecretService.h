// The desktop's secret service on the session bus: where the user's secrets are kept when one is
// running, the sealed files of the key folder being the store of a desktop without one.
#pragma once

#include <string>
#include <vector>

#include "win32/Win32Types.h"

// Whether a secret service answers, asked once per process: a session bus is configured, it can
// be reached, and a secret service runs on it. Neither the bus nor the service is started for
// it. When none answers, why (when not null) points to the reason in words.
bool SecretServiceAnswers(const char** why);

// The secret kept under the name: 0, ERROR_FILE_NOT_FOUND when there is none, or another error
// code with its reason in SecretFailureReason. bytes is cleared by the caller after use.
DWORD LoadFromSecretService(const std::string& name, std::vector<unsigned char>* bytes);
DWORD StoreInSecretService(const std::string& name, const unsigned char* data, size_t size);
// 0 also when nothing was kept under the name.
DWORD EraseFromSecretService(const std::string& name);
