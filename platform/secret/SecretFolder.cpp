/*
 * Finds the folder that holds the per-user key and the sealed secrets, and does the checked
 * reading and writing in it. Callers first get a folder from OpenSecretFolder and then pass it to
 * the load, read and write functions, which only join names to it and do not check the folder
 * again. Reads go through OpenChecked and ReadAll; writes go through WriteTemporary and then a
 * link for the key or a rename for a secret. Failures come back as error codes, with the words for
 * them left in a per-thread string.
 */
#include "SecretFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "Secret.h"

namespace {

const char kKeyName[] = "user.key";
const char kSecretSuffix[] = ".secret";
const char kTemporarySuffix[] = ".tmp";
// The random part of a temporary's name.
constexpr size_t kRandomLength = 6;

// A failure's reason, from the call that failed and errno.
void NoteFailure(const std::string& what, int error) {
  SecretFailureReason() = what + ": " + std::strerror(error);
}

bool EndsWith(const std::string& text, const std::string& end) {
  // The size test comes first because the subtraction is unsigned and would wrap for a text
  // shorter than the ending.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool IsRandomPart(const std::string& text) {
  if (text.size() != kRandomLength) return false;
  for (char c : text) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// Whether the name, up to randomEnd, is a temporary of the key or of a sealed secret.
bool IsTemporaryOf(const std::string& name, size_t randomEnd) {
  // For "login.secret.a1B2c3.tmp" randomEnd is 19: the dot is at 12, the random part is 13 to 18
  // and the base is "login.secret". The length test keeps the unsigned index from wrapping.
  if (randomEnd < kRandomLength + 1 || name[randomEnd - kRandomLength - 1] != '.') return false;
  if (!IsRandomPart(name.substr(randomEnd - kRandomLength, kRandomLength))) return false;
  const std::string base = name.substr(0, randomEnd - kRandomLength - 1);
  // A bare ".secret" is no base: at least one character must stand before the suffix, so
  // ".secret.a1B2c3" is left alone.
  return base == kKeyName || (EndsWith(base, kSecretSuffix) && base.size() > sizeof kSecretSuffix - 1);
}

// A killed write leaves its temporary behind: a new one each time, never read, never reused.
void RemoveTemporaries(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (!IsSecretTemporary(name)) continue;
    const std::string path = folder + "/" + name;
    struct stat st;
    // lstat looks at a link itself, not its target, and unlink likewise removes just the link.
    // Folders and other kinds of entry are left.
    if (lstat(path.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) continue;
    unlink(path.c_str());
  }
  closedir(dir);
}

void RemoveTemporariesOnce(const std::string& folder) {
  static std::mutex lock;
  static std::set<std::string> tidied;
  std::lock_guard<std::mutex> guard(lock);
  // insert reports false for a folder already tidied. The lock stays held during the removal, so a
  // second thread cannot go on to write its own temporary while the first is still deleting.
  if (!tidied.insert(folder).second) return;
  RemoveTemporaries(folder);
}

std::string EnvironmentText(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string HomeFolder() {
  std::string home = EnvironmentText("HOME");
  if (!home.empty()) return home;
  std::vector<char> buffer(16384);
  passwd entry;
  passwd* found = nullptr;
  // The entry's strings lie in buffer, so the result must be copied into a std::string before
  // returning. The effective user is asked for, the same one CheckOwnAndClosed compares with.
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir) {
    return found->pw_dir;
  }
  return std::string();
}

// Makes every missing level of path, each new one of mode 0700.
bool MakeFolders(const std::string& path) {
  // Starting at 1 skips the leading slash: "/a/b" makes "/a" at position 2 and "/a/b" at 4. A
  // level that exists counts as made, even if it is not a folder, so the caller checks the last
  // one itself.
  for (size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos != path.size() && path[pos] != '/') continue;
    std::string level = path.substr(0, pos);
    if (mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// A file or folder that another user could change cannot guard the user's secrets.
DWORD CheckOwnAndClosed(const struct stat& st, mode_t forbidden) {
  if (st.st_uid != geteuid()) return ERROR_ACCESS_DENIED;
  // One forbidden bit is enough to refuse: a file of mode 0640 fails against 077, while a folder
  // of mode 0755 passes against the two write bits.
  if (st.st_mode & forbidden) return ERROR_ACCESS_DENIED;
  return 0;
}

DWORD ReadAll(int fd, unsigned char* out, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = read(fd, out + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    // An end of file before size bytes is a failure, reported as EIO because read sets no errno
    // for it. The bytes already read stay in out.
    if (n <= 0) {
      NoteFailure("cannot read", n == 0 ? EIO : errno);
      return ERROR_BAD_FORMAT;
    }
    done += size_t(n);
  }
  return 0;
}

DWORD WriteAll(int fd, const unsigned char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of nothing sets no errno, yet WriteTemporary builds its reason from it.
      if (n == 0) errno = EIO;
      return ERROR_WRITE_FAULT;
    }
    done += size_t(n);
  }
  return 0;
}

// Opens a file of the folder for reading after the checks; fd is -1 with errno kept when it
// is missing.
DWORD OpenChecked(const std::string& path, size_t minBytes, size_t maxBytes, int* fd, size_t* size) {
  *fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (*fd < 0) {
    NoteFailure("cannot open " + path, errno);
    if (errno == ENOENT) return ERROR_FILE_NOT_FOUND;
    // A link in the file's place (ELOOP) is refused like a file the user may not read.
    return ERROR_ACCESS_DENIED;
  }
  struct stat st;
  DWORD error = 0;
  // The checks are made on the open descriptor, not the path, so they hold for the very file that
  // is read, even if the name is replaced meanwhile. On success the caller must close fd.
  if (fstat(*fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = ERROR_BAD_FORMAT;
    SecretFailureReason() = path + " is not a plain file";
  } else {
    error = CheckOwnAndClosed(st, 077);
    if (error) SecretFailureReason() = path + " is not the user's own or is open to others";
    if (!error && (size_t(st.st_size) < minBytes || size_t(st.st_size) > maxBytes)) {
      error = ERROR_BAD_FORMAT;
      SecretFailureReason() = path + " has the wrong size";
    }
  }
  if (error) {
    close(*fd);
    *fd = -1;
    return error;
  }
  *size = size_t(st.st_size);
  return 0;
}

// Writes bytes to a new temporary file of mode 0600 beside path; its name comes back in temp.
DWORD WriteTemporary(const std::string& path, const unsigned char* bytes, size_t size, std::string* temp) {
  std::string pattern = path + ".XXXXXX" + kTemporarySuffix;
  // The six X's are replaced within pattern itself, which from here on is the real file name. The
  // suffix length, 4, tells the call where they end.
  int fd = mkostemps(&pattern[0], int(sizeof kTemporarySuffix - 1), O_CLOEXEC);
  if (fd < 0) {
    NoteFailure("cannot make a temporary file beside " + path, errno);
    return ERROR_ACCESS_DENIED;
  }
  DWORD error = WriteAll(fd, bytes, size);
  // The data must reach the disk before the caller gives the file its final name, or a crash could
  // leave that name on incomplete contents.
  if (!error && fsync(fd) != 0) error = ERROR_WRITE_FAULT;
  // Noted before close, which may overwrite errno.
  if (error) NoteFailure("cannot write " + pattern, errno);
  if (close(fd) != 0 && !error) {
    error = ERROR_WRITE_FAULT;
    NoteFailure("cannot write " + pattern, errno);
  }
  if (error) {
    unlink(pattern.c_str());
    return error;
  }
  *temp = pattern;
  return 0;
}

// A new key goes in with link(), which never replaces a key that another process made
// meanwhile: replacing it would lose every secret sealed with it.
DWORD CreateUserKey(const std::string& path) {
  unsigned char key[SECRET_KEY_BYTES];
  randombytes_buf(key, sizeof key);
  std::string temp;
  DWORD error = WriteTemporary(path, key, sizeof key, &temp);
  sodium_memzero(key, sizeof key);
  if (error) return error;
  // EEXIST counts as success: another process won, and LoadUserKey then reads that process's key.
  // The new one is dropped with its temporary.
  if (link(temp.c_str(), path.c_str()) != 0 && errno != EEXIST) {
    error = ERROR_ACCESS_DENIED;
    NoteFailure("cannot put the key in place at " + path, errno);
  }
  // After a successful link the file has two names, so removing this one leaves the key in place.
  unlink(temp.c_str());
  return error;
}

}  // namespace

DWORD OpenSecretFolder(std::string* folder, bool create) {
  std::string path = EnvironmentText("ORVANE_SECRET_DIR");
  if (path.empty()) {
    std::string config = EnvironmentText("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored like an unset one; otherwise the folder would depend
    // on the working directory.
    if (config.empty() || config[0] != '/') {
      std::string home = HomeFolder();
      if (home.empty()) return ERROR_PATH_NOT_FOUND;
      config = home + "/.config";
    }
    path = config + "/murloft";
  }
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (!create && access(path.c_str(), F_OK) != 0) {
    NoteFailure("cannot find the key folder " + path, errno);
    return ERROR_PATH_NOT_FOUND;
  }
  if (!MakeFolders(path)) {
    NoteFailure("cannot make the key folder " + path, errno);
    return ERROR_PATH_NOT_FOUND;
  }
  struct stat st;
  // With lstat, a symbolic link as the last part of the path is refused as not a folder.
  if (lstat(path.c_str(), &st) != 0) {
    NoteFailure("cannot find the key folder " + path, errno);
    return ERROR_PATH_NOT_FOUND;
  }
  if (!S_ISDIR(st.st_mode)) {
    SecretFailureReason() = "the key folder " + path + " is not a folder";
    return ERROR_ACCESS_DENIED;
  }
  DWORD error = CheckOwnAndClosed(st, S_IWGRP | S_IWOTH);
  if (error) {
    SecretFailureReason() = "the key folder " + path + " is not closed to others";
    return error;
  }
  // Runs only after the ownership and mode checks, so nothing is deleted in a folder that failed
  // them.
  RemoveTemporariesOnce(path);
  *folder = path;
  return 0;
}

DWORD LoadUserKey(const std::string& folder, unsigned char key[SECRET_KEY_BYTES]) {
  std::string path = folder + "/" + kKeyName;
  int fd = -1;
  size_t size = 0;
  DWORD error = OpenChecked(path, SECRET_KEY_BYTES, SECRET_KEY_BYTES, &fd, &size);
  if (error == ERROR_FILE_NOT_FOUND) {
    error = CreateUserKey(path);
    if (error) return error;
    // The key is read back from the file rather than handed over by CreateUserKey, so processes
    // that start together end up with the same key, whichever was linked first.
    error = OpenChecked(path, SECRET_KEY_BYTES, SECRET_KEY_BYTES, &fd, &size);
  }
  if (error) return error;
  error = ReadAll(fd, key, SECRET_KEY_BYTES);
  close(fd);
  return error;
}

DWORD WriteSecretFile(const std::string& folder, const std::string& name, const std::vector<unsigned char>& bytes) {
  std::string path = folder + "/" + name;
  std::string temp;
  DWORD error = WriteTemporary(path, bytes.data(), bytes.size(), &temp);
  if (error) return error;
  // Rename replaces an older secret of that name in one step: a reader sees the old contents or
  // the new, never a mixture.
  if (rename(temp.c_str(), path.c_str()) != 0) {
    NoteFailure("cannot put " + path + " in place", errno);
    unlink(temp.c_str());
    return ERROR_WRITE_FAULT;
  }
  return 0;
}

bool IsSecretTemporary(const std::string& name) {
  // Both forms lead to the same test: "user.key.Ab12Cd.tmp" is judged with its last four
  // characters left out, "user.key.Ab12Cd" up to its end.
  if (EndsWith(name, kTemporarySuffix)) return IsTemporaryOf(name, name.size() - (sizeof kTemporarySuffix - 1));
  return IsTemporaryOf(name, name.size());
}

std::string& SecretFailureReason() {
  // Each thread has its own string, so no lock is needed, but the reference must not be used after
  // that thread ends.
  thread_local std::string reason;
  return reason;
}

DWORD ReadSecretFile(const std::string& folder, const std::string& name, size_t maxBytes,
                     std::vector<unsigned char>* bytes) {
  int fd = -1;
  size_t size = 0;
  // An empty file passes, as the minimum is 0. The upper limit is enforced before bytes is sized,
  // so an oversized file causes no large allocation.
  DWORD error = OpenChecked(folder + "/" + name, 0, maxBytes, &fd, &size);
  if (error) return error;
  bytes->assign(size, 0);
  // If this fails, bytes keeps its full size with zeros or partial data, so callers must go by the
  // returned code.
  error = ReadAll(fd, bytes->data(), size);
  close(fd);
  return error;
}
