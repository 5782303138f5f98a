/*
 * Seals data with a key derived from the user's key and keeps named secrets, in the secret service
 * when it answers and otherwise as sealed files. Seal and Open serve CryptProtectData and
 * CryptUnprotectData as well as the files. The calls that store, load, seal or erase run Begin
 * first, take a DWORD error from the helpers and finish through Fail or Succeed, which set the
 * last error and its text. StartLibrary must have succeeded before anything is sealed or opened.
 * Memory handed to callers comes from AllocateOut and goes back through LocalFree.
 */
#include "Secret.h"

#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "SecretFolder.h"
#include "SecretService.h"
#include "win32/Win32File.h"

namespace {

// A sealed blob: magic, nonce, then the sealed record {u32 description length in UTF-16
// units, the description's units (little-endian), the data}.
const unsigned char kMagic[4] = {'O', 'S', 'B', '1'};
constexpr size_t kHead = sizeof kMagic + crypto_secretbox_NONCEBYTES;
// With a 24-byte nonce and a 16-byte tag, the head is 28 bytes and the smallest blob 28 + 16 + 4 =
// 48: an empty description and no data.
constexpr size_t kSmallestBlob = kHead + crypto_secretbox_MACBYTES + 4;
// Keeps every size of a blob within its 32-bit count.
constexpr size_t kLargestData = 64u * 1024 * 1024;
constexpr size_t kLongestName = 64;
// Hashed into each sealing key together with its closing zero, which sizeof counts; a changed byte
// would leave existing blobs unopenable.
const char kDerivation[] = "murloft secret v1";

thread_local DWORD t_lastError = 0;

// The words for a failure that left no reason of its own.
const char* GenericReason(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return "nothing is stored under that name";
    case ERROR_PATH_NOT_FOUND:
      return "no key folder can be found";
    case ERROR_ACCESS_DENIED:
      return "access denied";
    case ERROR_NOT_ENOUGH_MEMORY:
      return "out of memory";
    case ERROR_BAD_FORMAT:
    case ERROR_INVALID_DATA:
      return "the stored data is damaged";
    case ERROR_WRITE_FAULT:
      return "it cannot be written";
    case ERROR_INVALID_PARAMETER:
      return "invalid parameter";
    default:
      return "failed";
  }
}

// Each call of the layer starts without a reason: only its own failure may leave one.
void Begin() { SecretFailureReason().clear(); }

// Keeps a reason that a helper already left, as it is more exact than the generic words; this
// relies on Begin having cleared the old one. Answers FALSE so that callers can return it
// directly.
BOOL Fail(DWORD error) {
  t_lastError = error;
  if (SecretFailureReason().empty()) SecretFailureReason() = GenericReason(error);
  return FALSE;
}

// The text is cleared too, since a step whose failure does not fail the call, such as removing an
// old file, may have left one.
BOOL Succeed() {
  t_lastError = 0;
  SecretFailureReason().clear();
  return TRUE;
}

bool StartLibrary() {
  static std::once_flag once;
  static bool started = false;
  // sodium_init answers 1 when it has already run, so only a negative value is failure. The
  // outcome is kept, and a failed start is not tried again.
  std::call_once(once, [] { started = sodium_init() >= 0; });
  return started;
}

// Memory handed to the caller remembers its size, so that LocalFree can clear it.
constexpr size_t kAllocHead = 16;

// The size goes in front of the returned pointer, where LocalFree looks for it, so memory from
// anywhere else must not be passed there. An empty request still gets one byte, which keeps the
// pointer inside the block.
void* AllocateOut(size_t size) {
  unsigned char* block = static_cast<unsigned char*>(std::malloc(kAllocHead + (size ? size : 1)));
  if (!block) return nullptr;
  std::memcpy(block, &size, sizeof size);
  return block + kAllocHead;
}

// The key that seals: the user's key mixed with the caller's entropy.
DWORD SealingKey(const DATA_BLOB* entropy, unsigned char out[crypto_secretbox_KEYBYTES]) {
  if (entropy && entropy->cbData && !entropy->pbData) return ERROR_INVALID_PARAMETER;
  std::string folder;
  DWORD error = OpenSecretFolder(&folder);
  if (error) return error;
  unsigned char userKey[SECRET_KEY_BYTES];
  error = LoadUserKey(folder, userKey);
  if (error) return error;
  crypto_generichash_state state;
  // The user's key is the hash key and the rest is the message, so a blob sealed with entropy
  // opens only with the same entropy. Null and empty entropy give the same key.
  crypto_generichash_init(&state, userKey, sizeof userKey, crypto_secretbox_KEYBYTES);
  crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(kDerivation), sizeof kDerivation);
  if (entropy && entropy->cbData) crypto_generichash_update(&state, entropy->pbData, entropy->cbData);
  crypto_generichash_final(&state, out, crypto_secretbox_KEYBYTES);
  sodium_memzero(userKey, sizeof userKey);
  sodium_memzero(&state, sizeof state);
  return 0;
}

void PutU32(std::vector<unsigned char>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back((unsigned char)(v >> (8 * i)));
}

DWORD Seal(const DATA_BLOB& data, const WCHAR* description, const DATA_BLOB* entropy,
           std::vector<unsigned char>* blob) {
  if (data.cbData && !data.pbData) return ERROR_INVALID_PARAMETER;
  std::u16string text = description ? std::u16string(description) : std::u16string();
  if (data.cbData > kLargestData || text.size() > kLargestData) return ERROR_INVALID_PARAMETER;

  std::vector<unsigned char> record;
  // Reserved at its full size so that the vector never moves: a move would leave a copy of the
  // plain data in freed memory that the wipe at the end cannot reach.
  record.reserve(4 + text.size() * 2 + data.cbData);
  PutU32(&record, uint32_t(text.size()));
  for (char16_t c : text) {
    record.push_back((unsigned char)(c & 0xFF));
    record.push_back((unsigned char)(c >> 8));
  }
  if (data.cbData) record.insert(record.end(), data.pbData, data.pbData + data.cbData);

  unsigned char key[crypto_secretbox_KEYBYTES];
  DWORD error = SealingKey(entropy, key);
  if (!error) {
    blob->assign(kHead + crypto_secretbox_MACBYTES + record.size(), 0);
    std::memcpy(blob->data(), kMagic, sizeof kMagic);
    unsigned char* nonce = blob->data() + sizeof kMagic;
    // A new nonce for each blob, as one key must not seal two records under the same one. It lies
    // in the clear for Open to use, and equal data gives different blobs.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(blob->data() + kHead, record.data(), record.size(), nonce, key);
  }
  sodium_memzero(key, sizeof key);
  sodium_memzero(record.data(), record.size());
  return error;
}

// Opens a blob into its description and data (each handed out for LocalFree).
DWORD Open(const unsigned char* blob, size_t size, const DATA_BLOB* entropy, WCHAR** description,
           DATA_BLOB* out) {
  // The size is tested first: it keeps memcmp off a short or null blob and ensures that the record
  // holds its 4 length bytes.
  if (size < kSmallestBlob || std::memcmp(blob, kMagic, sizeof kMagic) != 0) return ERROR_INVALID_DATA;
  unsigned char key[crypto_secretbox_KEYBYTES];
  DWORD error = SealingKey(entropy, key);
  if (error) return error;
  size_t recordSize = size - kHead - crypto_secretbox_MACBYTES;
  std::vector<unsigned char> record(recordSize);
  int opened = crypto_secretbox_open_easy(record.data(), blob + kHead, size - kHead, blob + sizeof kMagic, key);
  sodium_memzero(key, sizeof key);
  if (opened != 0) {
    SecretFailureReason() = "the sealed data does not open: changed, cut short or sealed with another key";
    return ERROR_INVALID_DATA;
  }

  uint32_t units = uint32_t(record[0]) | uint32_t(record[1]) << 8 | uint32_t(record[2]) << 16 |
                   uint32_t(record[3]) << 24;
  // Divides the space instead of multiplying units, so that a huge count cannot wrap. In an
  // 11-byte record at most (11 - 4) / 2 = 3 units fit; with 2 units, 11 - 4 - 4 = 3 bytes of data
  // remain.
  if (units > (recordSize - 4) / 2) error = ERROR_INVALID_DATA;
  size_t dataSize = error ? 0 : recordSize - 4 - size_t(units) * 2;
  unsigned char* data = nullptr;
  WCHAR* text = nullptr;
  if (!error) {
    data = static_cast<unsigned char*>(AllocateOut(dataSize));
    if (description) text = static_cast<WCHAR*>(AllocateOut((size_t(units) + 1) * sizeof(WCHAR)));
    if (!data || (description && !text)) error = ERROR_NOT_ENOUGH_MEMORY;
  }
  // Results are handed over only once the allocations stand; on failure whatever was allocated is
  // given back, and the caller's fields stay as they were.
  if (!error) {
    std::memcpy(data, record.data() + 4 + size_t(units) * 2, dataSize);
    if (text) {
      for (uint32_t i = 0; i < units; ++i) text[i] = WCHAR(record[4 + 2 * i] | record[5 + 2 * i] << 8);
      text[units] = 0;
      *description = text;
    }
    out->cbData = DWORD(dataSize);
    out->pbData = data;
  } else {
    LocalFree(data);
    LocalFree(text);
  }
  sodium_memzero(record.data(), record.size());
  return error;
}

DWORD HandOut(const std::vector<unsigned char>& blob, DATA_BLOB* out) {
  void* copy = AllocateOut(blob.size());
  if (!copy) return ERROR_NOT_ENOUGH_MEMORY;
  if (!blob.empty()) std::memcpy(copy, blob.data(), blob.size());
  out->cbData = DWORD(blob.size());
  out->pbData = static_cast<BYTE*>(copy);
  return 0;
}

// The file of a named secret, or "" for a name that could reach outside the folder.
std::string SecretFileName(const WCHAR* name) {
  // Refusing a leading dot rules out "." and "..", and the characters allowed below include no
  // slash. "login" becomes "login.secret"; "a/b" becomes the empty string, which the callers
  // answer with ERROR_INVALID_PARAMETER.
  if (!name || !name[0] || name[0] == u'.') return std::string();
  std::string out;
  for (const WCHAR* p = name; *p; ++p) {
    WCHAR c = *p;
    bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
                   c == u'-' || c == u'.';
    if (!allowed || out.size() >= kLongestName) return std::string();
    out += char(c);
  }
  out += ".secret";
  // The name of a temporary is never read or written as a store.
  return IsSecretTemporary(out) ? std::string() : out;
}

bool FlagsTaken(DWORD flags) { return (flags & ~DWORD(CRYPTPROTECT_UI_FORBIDDEN)) == 0; }

// The name a secret has in the secret service: its file's name without the ending.
std::string ServiceName(const std::string& file) { return file.substr(0, file.size() - (sizeof ".secret" - 1)); }

// ---- The sealed files of the key folder: the store where no secret service answers, and where
// the secrets kept before one answered are found. Without create, a missing folder is not made.

DWORD StoreInFiles(const std::string& file, const BYTE* data, DWORD size) {
  DATA_BLOB in{size, const_cast<BYTE*>(data)};
  std::vector<unsigned char> blob;
  DWORD error = Seal(in, nullptr, nullptr, &blob);
  std::string folder;
  if (!error) error = OpenSecretFolder(&folder);
  if (!error) error = WriteSecretFile(folder, file, blob);
  return error;
}

DWORD LoadFromFiles(const std::string& file, bool create, DATA_BLOB* out) {
  std::string folder;
  DWORD error = OpenSecretFolder(&folder, create);
  if (error == ERROR_PATH_NOT_FOUND && !create) return ERROR_FILE_NOT_FOUND;
  std::vector<unsigned char> blob;
  // This limit is the largest file StoreInFiles can write, as its secrets carry no description.
  if (!error) error = ReadSecretFile(folder, file, kSmallestBlob + kLargestData, &blob);
  if (!error) error = Open(blob.data(), blob.size(), nullptr, nullptr, out);
  return error;
}

DWORD EraseFromFiles(const std::string& file, bool create) {
  std::string folder;
  DWORD error = OpenSecretFolder(&folder, create);
  if (error == ERROR_PATH_NOT_FOUND && !create) return 0;
  if (error) return error;
  if (unlink((folder + "/" + file).c_str()) != 0 && errno != ENOENT) {
    SecretFailureReason() = "cannot remove " + folder + "/" + file + ": " + std::strerror(errno);
    return ERROR_ACCESS_DENIED;
  }
  return 0;
}

}  // namespace

BOOL CryptProtectData(DATA_BLOB* dataIn, const WCHAR* description, DATA_BLOB* optionalEntropy, void* reserved,
                      void* promptStruct, DWORD flags, DATA_BLOB* dataOut) {
  Begin();
  (void)reserved;
  (void)promptStruct;
  if (!dataIn || !dataOut || !FlagsTaken(flags)) return Fail(ERROR_INVALID_PARAMETER);
  if (!StartLibrary()) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  std::vector<unsigned char> blob;
  DWORD error = Seal(*dataIn, description, optionalEntropy, &blob);
  if (!error) error = HandOut(blob, dataOut);
  return error ? Fail(error) : Succeed();
}

BOOL CryptUnprotectData(DATA_BLOB* dataIn, WCHAR** description, DATA_BLOB* optionalEntropy, void* reserved,
                        void* promptStruct, DWORD flags, DATA_BLOB* dataOut) {
  Begin();
  (void)reserved;
  (void)promptStruct;
  // Cleared before any check, so a caller may pass it to LocalFree after a failure.
  if (description) *description = nullptr;
  if (!dataIn || !dataOut || (dataIn->cbData && !dataIn->pbData) || !FlagsTaken(flags)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  if (!StartLibrary()) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  DWORD error = Open(dataIn->pbData, dataIn->cbData, optionalEntropy, description, dataOut);
  return error ? Fail(error) : Succeed();
}

HLOCAL LocalFree(HLOCAL memory) {
  if (!memory) return nullptr;
  unsigned char* block = static_cast<unsigned char*>(memory) - kAllocHead;
  size_t size = 0;
  std::memcpy(&size, block, sizeof size);
  // A plain memset just before free may be optimized away; sodium_memzero is not.
  sodium_memzero(memory, size);
  std::free(block);
  return nullptr;
}

BOOL SecretStoreW(const WCHAR* name, const BYTE* data, DWORD size) {
  Begin();
  std::string file = SecretFileName(name);
  if (file.empty() || (size && !data)) return Fail(ERROR_INVALID_PARAMETER);
  if (!StartLibrary()) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  if (SecretServiceAnswers(nullptr)) {
    DWORD error = StoreInSecretService(ServiceName(file), data, size);
    if (error) return Fail(error);
    // A copy the files kept from before must not come back in its place.
    EraseFromFiles(file, false);
    return Succeed();
  }
  DWORD error = StoreInFiles(file, data, size);
  return error ? Fail(error) : Succeed();
}

BOOL SecretLoadW(const WCHAR* name, DATA_BLOB* dataOut) {
  Begin();
  std::string file = SecretFileName(name);
  if (file.empty() || !dataOut) return Fail(ERROR_INVALID_PARAMETER);
  if (!StartLibrary()) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  if (!SecretServiceAnswers(nullptr)) {
    DWORD error = LoadFromFiles(file, true, dataOut);
    return error ? Fail(error) : Succeed();
  }
  std::vector<unsigned char> bytes;
  DWORD error = LoadFromSecretService(ServiceName(file), &bytes);
  if (!error) {
    error = HandOut(bytes, dataOut);
    if (!bytes.empty()) sodium_memzero(bytes.data(), bytes.size());
    return error ? Fail(error) : Succeed();
  }
  // Only a missing entry leads on to the files; another failure must not be hidden by an older
  // copy kept there.
  if (error != ERROR_FILE_NOT_FOUND) return Fail(error);
  // A secret the files kept before the service answered moves over to it.
  error = LoadFromFiles(file, false, dataOut);
  if (error) return Fail(error);
  // The file goes only after the service has taken the secret; if it refuses, the file stays, the
  // load still succeeds and a later one can try the move again.
  if (StoreInSecretService(ServiceName(file), dataOut->pbData, dataOut->cbData) == 0) EraseFromFiles(file, false);
  return Succeed();
}

BOOL SecretEraseW(const WCHAR* name) {
  Begin();
  std::string file = SecretFileName(name);
  if (file.empty()) return Fail(ERROR_INVALID_PARAMETER);
  const bool service = SecretServiceAnswers(nullptr);
  DWORD error = service ? EraseFromSecretService(ServiceName(file)) : 0;
  if (error) return Fail(error);
  // The files are erased even when the service holds the secrets, or the next SecretLoadW would
  // find the old copy and move it back into the service.
  error = EraseFromFiles(file, !service);
  return error ? Fail(error) : Succeed();
}

DWORD SecretGetStore(const char** why) {
  const bool service = SecretServiceAnswers(why);
  return service ? SECRET_STORE_SERVICE : SECRET_STORE_FILES;
}

DWORD SecretGetLastError() { return t_lastError; }

// The pointer leads into the reason text itself: it holds only until another call changes that
// text, so copy it to keep it.
const char* SecretGetLastErrorText() { return SecretFailureReason().c_str(); }
