/*
 * Carries out wide-character file calls on a POSIX file system. Text is converted between UTF-16
 * and UTF-8, and paths go through a resolver that accepts backslashes and finds existing names
 * regardless of ASCII case; the open, create, delete and rename calls are built on it. Failures
 * come back as null, FALSE or 0. Renaming syncs just the folder entry, so a caller that needs the
 * new contents to be durable must flush that file to disk first.
 */
#include "Win32File.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <strings.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

std::string WideToUtf8(const WCHAR* text) {
  std::string out;
  if (!text) return out;
  for (size_t i = 0; text[i]; ++i) {
    uint32_t c = text[i];
    // A high and a low surrogate join into one character: D83D DE00 becomes U+1F600, written as F0
    // 9F 98 80. Reading text[i + 1] stays inside the string, since at worst it is the terminator.
    if (c >= 0xD800 && c <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::u16string Utf8ToWide(const char* text) {
  std::u16string out;
  if (!text) return out;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  while (*s) {
    uint32_t c = *s;
    int extra = 0;
    if (c >= 0xF0 && c < 0xF8) {
      c &= 0x07;
      extra = 3;
    } else if (c >= 0xE0) {
      c &= 0x0F;
      extra = 2;
    } else if (c >= 0xC0) {
      c &= 0x1F;
      extra = 1;
    } else if (c >= 0x80) {
      c = 0xFFFD;
    }
    ++s;
    for (int k = 0; k < extra; ++k) {
      // The byte that breaks a sequence is not consumed: E2 82 41 gives U+FFFD and then A. The
      // terminator fails this test too, so a cut-off sequence cannot run past the end.
      if ((*s & 0xC0) != 0x80) {
        c = 0xFFFD;
        break;
      }
      c = (c << 6) | (*s & 0x3F);
      ++s;
    }
    if (c >= 0x10000 && c <= 0x10FFFF) {
      c -= 0x10000;
      out += char16_t(0xD800 + (c >> 10));
      out += char16_t(0xDC00 + (c & 0x3FF));
    } else {
      out += char16_t(c > 0x10FFFF ? 0xFFFD : c);
    }
  }
  return out;
}

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Finds the entry of folder whose name equals name without ASCII case; empty when none.
std::string FindNoCase(const std::string& folder, const std::string& name) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return std::string();
  std::string found;
  while (dirent* e = ::readdir(dir)) {
    if (::strcasecmp(e->d_name, name.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace

// Files that do not exist yet still get a path: with a folder data that holds Maps,
// Data\Maps\New.txt becomes data/Maps/New.txt, so a new file lands in the folder that is there.
std::string ResolveHostPath(const WCHAR* path) {
  std::string p = WideToUtf8(path);
  for (char& c : p)
    if (c == '\\') c = '/';
  if (p.empty() || Exists(p)) return p;

  // Walk the components; keep each one that exists as written, otherwise take the entry
  // that matches it without case. The first missing component ends the walk.
  std::string out;
  size_t pos = 0;
  if (p[0] == '/') {
    out = "/";
    pos = 1;
  }
  while (pos <= p.size()) {
    size_t next = p.find('/', pos);
    if (next == std::string::npos) next = p.size();
    std::string part = p.substr(pos, next - pos);
    if (!part.empty()) {
      std::string folder = out;
      std::string candidate = out + part;
      if (!Exists(candidate) && part != "." && part != "..") {
        std::string match = FindNoCase(folder, part);
        if (match.empty()) {
          // Nothing below a missing component can exist, so the rest keeps its spelling.
          out = candidate + p.substr(next);
          return out;
        }
        candidate = out + match;
      }
      out = candidate;
    }
    if (next < p.size()) out += '/';
    pos = next + 1;
  }
  return out;
}

FILE* _wfopen(const WCHAR* path, const WCHAR* mode) {
  if (!path || !mode) return nullptr;
  std::string m = WideToUtf8(mode);
  return std::fopen(ResolveHostPath(path).c_str(), m.c_str());
}

BOOL CreateDirectoryW(const WCHAR* path, void*) {
  if (!path) return FALSE;
  std::string p = ResolveHostPath(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (::mkdir(p.c_str(), 0755) == 0) return TRUE;
  struct stat st;
  // A folder that is already there counts as success. errno is tested first, because stat may
  // change it.
  return (errno == EEXIST && ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ? TRUE : FALSE;
}

BOOL DeleteFileW(const WCHAR* path) {
  if (!path) return FALSE;
  return ::unlink(ResolveHostPath(path).c_str()) == 0 ? TRUE : FALSE;
}

DWORD GetEnvironmentVariableW(const WCHAR* name, WCHAR* buffer, DWORD capacity) {
  if (!name) return 0;
  const char* value = std::getenv(WideToUtf8(name).c_str());
  if (!value) return 0;
  std::u16string w = Utf8ToWide(value);
  // The capacity counts the terminator, the result does not. A buffer that is too small gives 0,
  // the same as an unset variable, and stays untouched.
  if (!buffer || w.size() + 1 > capacity) return 0;
  std::memcpy(buffer, w.c_str(), (w.size() + 1) * sizeof(WCHAR));
  return DWORD(w.size());
}

// fflush hands the stream's buffer to the system and fsync then writes that to the disk; in the
// other order the buffered bytes would be missed.
BOOL FlushFileToDisk(FILE* file) {
  if (!file || std::fflush(file) != 0) return FALSE;
  return ::fsync(::fileno(file)) == 0 ? TRUE : FALSE;
}

BOOL GetFileStamp(FILE* file, FileStamp* stamp) {
  if (!file || !stamp) return FALSE;
  // Bytes still in the stream's write buffer are part of the file as its readers will see it.
  if (__fpending(file) > 0 && std::fflush(file) != 0) return FALSE;
  struct stat st;
  if (::fstat(::fileno(file), &st) != 0) return FALSE;
  stamp->device = st.st_dev;
  stamp->inode = st.st_ino;
  stamp->size = st.st_size;
  stamp->modifiedSeconds = st.st_mtim.tv_sec;
  stamp->modifiedNanoseconds = st.st_mtim.tv_nsec;
  stamp->changedSeconds = st.st_ctim.tv_sec;
  stamp->changedNanoseconds = st.st_ctim.tv_nsec;
  return TRUE;
}

BOOL ReplaceFileByRename(const WCHAR* from, const WCHAR* to) {
  if (!from || !to) return FALSE;
  std::string source = ResolveHostPath(from);
  std::string target = ResolveHostPath(to);
  if (std::rename(source.c_str(), target.c_str()) != 0) return FALSE;
  // The rename is only as durable as the folder entry that records it.
  size_t slash = target.find_last_of('/');
  // For a target directly under the root, slash is 0 and the folder becomes "/" rather than an
  // empty name. Failing to open or sync it does not change the result, since the rename has
  // already happened.
  std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash ? slash : 1);
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  return TRUE;
}

namespace {

std::string AccountHome() {
  std::vector<char> buffer(16384);
  passwd entry;
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir) {
    // pw_dir points into buffer, so it must be copied to the returned string before buffer goes
    // away.
    return found->pw_dir;
  }
  return std::string();
}

bool UsableFolder(const std::string& path) { return path.size() > 1 && path[0] == '/'; }

}  // namespace

// A relative XDG_DATA_HOME is passed over for HOME, and an empty or unset HOME for the account's
// home. A relative HOME, or one that is just "/", gives 0 with no further fallback. The folder is
// not created here.
DWORD GetUserDataFolderW(WCHAR* buffer, DWORD capacity) {
  std::string folder;
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && data[0] == '/') {
    folder = data;
  } else {
    const char* home = std::getenv("HOME");
    std::string base = home && home[0] ? std::string(home) : AccountHome();
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    if (!UsableFolder(base)) return 0;
    folder = base + "/.local/share";
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (!UsableFolder(folder)) return 0;
  std::u16string w = Utf8ToWide(folder.c_str());
  if (!buffer || w.size() + 1 > capacity) return 0;
  std::memcpy(buffer, w.c_str(), (w.size() + 1) * sizeof(WCHAR));
  return DWORD(w.size());
}
