// Our stand-in for the protected per-user secret store: the desktop's secret service where one
// answers, else data sealed with a key that only this user can read, so a secret never lies in
// the clear in the game's own files. Include this, never a system or library header.
#pragma once

#include "win32/Win32Types.h"

typedef void* HLOCAL;

struct DATA_BLOB {
  DWORD cbData;
  BYTE* pbData;
};

// The one flag taken: there is never a prompt here anyway. A machine-wide scope is not offered.
#define CRYPTPROTECT_UI_FORBIDDEN 0x1
#define CRYPTPROTECT_LOCAL_MACHINE 0x4

// Error codes left by a failing call (read them with SecretGetLastError).
#ifndef ERROR_FILE_NOT_FOUND
#define ERROR_FILE_NOT_FOUND 2L
#endif
#ifndef ERROR_PATH_NOT_FOUND
#define ERROR_PATH_NOT_FOUND 3L
#endif
#ifndef ERROR_ACCESS_DENIED
#define ERROR_ACCESS_DENIED 5L
#endif
#ifndef ERROR_NOT_ENOUGH_MEMORY
#define ERROR_NOT_ENOUGH_MEMORY 8L
#endif
#ifndef ERROR_BAD_FORMAT
#define ERROR_BAD_FORMAT 11L
#endif
#ifndef ERROR_INVALID_DATA
#define ERROR_INVALID_DATA 13L
#endif
#ifndef ERROR_WRITE_FAULT
#define ERROR_WRITE_FAULT 29L
#endif
#ifndef ERROR_INVALID_PARAMETER
#define ERROR_INVALID_PARAMETER 87L
#endif

// The per-user key is a 32-byte file "user.key" of mode 0600 in the key folder:
// $ORVANE_SECRET_DIR when set (tests), else $XDG_CONFIG_HOME/murloft, else ~/.config/murloft.
// It is made on first use; a key file that others may read or write, that is not the user's,
// or that has the wrong size is refused (ERROR_ACCESS_DENIED, ERROR_BAD_FORMAT), never used.

// Seals dataIn (and the description, given back by CryptUnprotectData) with the user's key
// and, when given, the entropy bytes. dataOut->pbData is freed with LocalFree.
BOOL CryptProtectData(DATA_BLOB* dataIn, const WCHAR* description, DATA_BLOB* optionalEntropy, void* reserved,
                      void* promptStruct, DWORD flags, DATA_BLOB* dataOut);

// Opens what CryptProtectData sealed with the same key and entropy; a changed, foreign or
// truncated blob fails with ERROR_INVALID_DATA. When description is not null it receives the
// stored description, freed with LocalFree.
BOOL CryptUnprotectData(DATA_BLOB* dataIn, WCHAR** description, DATA_BLOB* optionalEntropy, void* reserved,
                        void* promptStruct, DWORD flags, DATA_BLOB* dataOut);

// Frees (and first clears) memory that this layer handed out; answers null.
HLOCAL LocalFree(HLOCAL memory);

// The store by name. Where a secret service answers on the session bus (asked once per process;
// neither a bus nor a service is started for it), each secret is an item of the user's default
// collection there (schema "org.orvane.Murloft.Secret", attribute "name"), and a secret the key
// folder kept from before moves over the first time it is read. Where none answers, it is kept
// sealed in "<name>.secret" in the key folder, written through a temporary file renamed into
// place; the temporaries that a killed write left are removed the first time a process opens the
// folder. A name is 1 to 64 letters, digits, '_', '-' or '.', not starting with '.', whose file
// could not pass for a temporary.
BOOL SecretStoreW(const WCHAR* name, const BYTE* data, DWORD size);
// dataOut->pbData is freed with LocalFree; ERROR_FILE_NOT_FOUND when nothing is stored.
BOOL SecretLoadW(const WCHAR* name, DATA_BLOB* dataOut);
// TRUE also when nothing was stored under the name.
BOOL SecretEraseW(const WCHAR* name);

// Which store keeps the named secrets in this process. SECRET_STORE_FILES comes with the reason
// no secret service answered, in words for the log, in why (when not null).
#define SECRET_STORE_SERVICE 1
#define SECRET_STORE_FILES 2
DWORD SecretGetStore(const char** why);

// The error code of the calling thread's last failing call of this layer (0 after a success).
DWORD SecretGetLastError();
// Its reason in words, for the log: what failed on which file, and why (empty after a success).
// It never holds any of the data.
const char* SecretGetLastErrorText();
