// File access by wide path, as the platform's C run-time offers it.
#pragma once

#include <cstdio>
#include <string>

#include "Win32Types.h"

// Opens a file named by a UTF-16 path. "\\" separators become "/", and a name that does not
// exist with its exact case is looked up case-insensitively in its folder, one level at a time.
FILE* _wfopen(const WCHAR* path, const WCHAR* mode);

// UTF-16 to UTF-8 (unpaired surrogates become U+FFFD) and back.
std::string WideToUtf8(const WCHAR* text);
std::u16string Utf8ToWide(const char* text);

// The host path that _wfopen would open for a wide path (separators turned, case resolved
// where an existing entry matches); used by the folder and file helpers of this layer.
std::string ResolveHostPath(const WCHAR* path);

// Creates one folder; TRUE when it was created or already exists.
BOOL CreateDirectoryW(const WCHAR* path, void* securityAttributes);

// Deletes one file; TRUE on success.
BOOL DeleteFileW(const WCHAR* path);

// Writes what the C library still buffers for the file and waits until the system has it on the
// disk; TRUE on success.
BOOL FlushFileToDisk(FILE* file);

// What tells one state of an open file from another: the file itself (device and inode), its
// size and its last change. Writes what the C library still buffers for the file first.
struct FileStamp {
  unsigned long long device, inode;
  long long size, modifiedSeconds, modifiedNanoseconds, changedSeconds, changedNanoseconds;
  bool operator==(const FileStamp& o) const {
    return device == o.device && inode == o.inode && size == o.size && modifiedSeconds == o.modifiedSeconds &&
           modifiedNanoseconds == o.modifiedNanoseconds && changedSeconds == o.changedSeconds &&
           changedNanoseconds == o.changedNanoseconds;
  }
  bool operator!=(const FileStamp& o) const { return !(*this == o); }
};
BOOL GetFileStamp(FILE* file, FileStamp* stamp);

// Renames a file over another (atomically where the file system allows), then makes the change
// of the folder durable; TRUE on success.
BOOL ReplaceFileByRename(const WCHAR* from, const WCHAR* to);

// The per-user application-data folder, in place of APPDATA: $XDG_DATA_HOME when it is an
// absolute path, else $HOME/.local/share, else the home of the user's account entry. No trailing
// separator. The length written without the terminator, or 0 when there is no usable home (none,
// a relative one, or "/") or it does not fit.
DWORD GetUserDataFolderW(WCHAR* buffer, DWORD capacity);

// Reads an environment variable into buffer (capacity in characters); returns the length
// written without the terminator, or 0 when it is missing or does not fit.
DWORD GetEnvironmentVariableW(const WCHAR* name, WCHAR* buffer, DWORD capacity);
