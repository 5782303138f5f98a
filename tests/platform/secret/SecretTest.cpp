/*
 * Checks that data can be sealed and opened again, both as blobs handed to the caller and as named
 * secrets kept in files. Each test starts with its own key folder that does not exist yet, and the
 * first sealing call creates the folder and its key. Most tests seal something, then change the
 * blob, the key file, the folder or the environment, and look at both the result and
 * SecretGetLastError. That error belongs to the latest call, so it is read before the next one.
 * Protect and Unprotect wrap the blob calls and free their memory.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "KeyFolderFixture.h"
#include "secret/Secret.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A missing file reads as an empty string, so comparisons against earlier contents also notice a
// file that has gone.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Removing the old entry first means a new file is made rather than an existing one, or a link's
// target, being overwritten. The stream closes at the end of its statement, so the bytes are
// written before the mode is set; chmod gives the exact mode whatever the umask.
void WriteFile(const std::string& path, const std::string& bytes, mode_t mode) {
  fs::remove(path);
  std::ofstream(path, std::ios::binary) << bytes;
  chmod(path.c_str(), mode);
}

// Gives 0 for a missing path, which differs from the modes the tests expect. stat follows links,
// so for a link this is the target's mode.
mode_t ModeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

class SecretTest : public KeyFolderTest {
 protected:
  std::string KeyFile() const { return keys_ + "/user.key"; }

  // Seals bytes; the blob is copied out and the layer's memory freed.
  bool Protect(const Bytes& data, Bytes* blob, const WCHAR* description = nullptr, DATA_BLOB* entropy = nullptr) {
    // DATA_BLOB holds a non-const pointer even for input, hence the cast.
    DATA_BLOB in{DWORD(data.size()), const_cast<BYTE*>(data.data())};
    DATA_BLOB out{0, nullptr};
    // Leaves without another call to the layer, so the caller can still read this call's error;
    // *blob stays as it was.
    if (!CryptProtectData(&in, description, entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return false;
    blob->assign(out.pbData, out.pbData + out.cbData);
    // LocalFree returns null on success.
    EXPECT_EQ(LocalFree(out.pbData), nullptr);
    return true;
  }

  // Opens a blob into *data, which stays untouched on failure. The description is requested only
  // when the caller passes a place for it.
  bool Unprotect(const Bytes& blob, Bytes* data, std::u16string* description = nullptr,
                 DATA_BLOB* entropy = nullptr) {
    DATA_BLOB in{DWORD(blob.size()), const_cast<BYTE*>(blob.data())};
    DATA_BLOB out{0, nullptr};
    WCHAR* text = nullptr;
    if (!CryptUnprotectData(&in, description ? &text : nullptr, entropy, nullptr, nullptr, 0, &out)) {
      // On failure no description may be handed out, since nobody would free it.
      EXPECT_EQ(text, nullptr);
      return false;
    }
    data->assign(out.pbData, out.pbData + out.cbData);
    LocalFree(out.pbData);
    // The description is an allocation of its own and needs its own LocalFree.
    if (description) {
      *description = text;
      LocalFree(text);
    }
    return true;
  }
};

TEST_F(SecretTest, SealedDataComesBackWithItsDescription) {
  Bytes secret = ToBytes("two words");
  Bytes blob, again, opened;
  ASSERT_TRUE(Protect(secret, &blob, u"Scoring password"));
  ASSERT_TRUE(Protect(secret, &again, u"Scoring password"));
  EXPECT_NE(blob, again);  // a fresh nonce each time
  // The plain text must not be readable anywhere in the blob.
  EXPECT_EQ(std::string(blob.begin(), blob.end()).find("two words"), std::string::npos);

  std::u16string description;
  ASSERT_TRUE(Unprotect(blob, &opened, &description));
  EXPECT_EQ(opened, secret);
  EXPECT_EQ(description, u"Scoring password");
  ASSERT_TRUE(Unprotect(again, &opened));
  EXPECT_EQ(opened, secret);

  Bytes empty;
  ASSERT_TRUE(Protect(empty, &blob));
  // Filled beforehand so that an empty result proves the call replaced it.
  opened = ToBytes("x");
  ASSERT_TRUE(Unprotect(blob, &opened, &description));
  EXPECT_TRUE(opened.empty());
  // Sealed with a null description, yet opened as an empty text rather than null.
  EXPECT_EQ(description, u"");
}

TEST_F(SecretTest, FreshFolderAndKeyAreClosedToOthers) {
  // The fixture only names the folder; the call below has to create it.
  ASSERT_FALSE(fs::exists(keys_));
  Bytes blob;
  ASSERT_TRUE(Protect(ToBytes("pw"), &blob));
  EXPECT_EQ(ModeOf(keys_), 0700u);
  EXPECT_EQ(ModeOf(KeyFile()), 0600u);
  EXPECT_EQ(fs::file_size(KeyFile()), 32u);
  // Only the key lies in the folder: no temporary file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(keys_), fs::directory_iterator()), 1);

  // A second sealing must reuse the key, because a new one would leave earlier blobs unopenable.
  std::string key = ReadFile(KeyFile());
  ASSERT_TRUE(Protect(ToBytes("pw"), &blob));
  EXPECT_EQ(ReadFile(KeyFile()), key);
}

TEST_F(SecretTest, ChangedOrForeignBlobsDoNotOpen) {
  Bytes blob, opened;
  ASSERT_TRUE(Protect(ToBytes("secret!"), &blob, u"d"));
  // Flips the lowest bit of one byte at a time, so no byte of the blob, whether it carries
  // description, data or anything else, may go unchecked.
  for (size_t i = 0; i < blob.size(); ++i) {
    Bytes changed = blob;
    changed[i] ^= 0x01;
    EXPECT_FALSE(Unprotect(changed, &opened)) << "byte " << i;
    EXPECT_EQ(SecretGetLastError(), DWORD(ERROR_INVALID_DATA));
  }
  // Runs through the lengths from nothing at all to one byte short.
  for (size_t n = 0; n < blob.size(); ++n) {
    EXPECT_FALSE(Unprotect(Bytes(blob.begin(), blob.begin() + std::ptrdiff_t(n)), &opened)) << "length " << n;
  }
  // An extra byte at the end must be noticed as well, not ignored.
  Bytes longer = blob;
  longer.push_back(0);
  EXPECT_FALSE(Unprotect(longer, &opened));
  // The right length with unrelated content.
  Bytes foreign(blob.size(), 0x5A);
  EXPECT_FALSE(Unprotect(foreign, &opened));
  EXPECT_EQ(SecretGetLastError(), DWORD(ERROR_INVALID_DATA));
}

TEST_F(SecretTest, AnotherKeyOrEntropyDoesNotOpen) {
  Bytes blob, opened;
  ASSERT_TRUE(Protect(ToBytes("pw"), &blob));
  // Another user's folder holds another key.
  setenv("ORVANE_SECRET_DIR", (root_ + "/other").c_str(), 1);
  EXPECT_FALSE(Unprotect(blob, &opened));
  EXPECT_EQ(SecretGetLastError(), DWORD(ERROR_INVALID_DATA));
  // Back in the first folder the same blob opens again, which shows that the failure came from the
  // key and not from a spoilt blob. It also shows that the folder is looked up again after the
  // variable changes.
  setenv("ORVANE_SECRET_DIR", keys_.c_str(), 1);
  ASSERT_TRUE(Unprotect(blob, &opened));

  unsigned char salt[] = {1, 2, 3};
  // Differs from the first salt in the last byte alone.
  unsigned char otherSalt[] = {1, 2, 4};
  DATA_BLOB entropy{3, salt};
  DATA_BLOB otherEntropy{3, otherSalt};
  ASSERT_TRUE(Protect(ToBytes("pw"), &blob, nullptr, &entropy));
  // Leaving the entropy out must fail just as a wrong one does; the blob does not open with the
  // key by itself.
  EXPECT_FALSE(Unprotect(blob, &opened));
  EXPECT_FALSE(Unprotect(blob, &opened, nullptr, &otherEntropy));
  ASSERT_TRUE(Unprotect(blob, &opened, nullptr, &entropy));
  EXPECT_EQ(opened, ToBytes("pw"));
}

TEST_F(SecretTest, KeyFileOpenToOthersIsRefusedAndKept) {
  Bytes blob, opened;
  ASSERT_TRUE(Protect(ToBytes("pw"), &blob));
  std::string key = ReadFile(KeyFile());
  // Every mode here grants something to the group or to others, down to a lone execute bit in 0610
  // and 0601.
  const mode_t loose[] = {0644, 0640, 0604, 0660, 0606, 0666, 0610, 0601};
  for (mode_t mode : loose) {
    chmod(KeyFile().c_str(), mode);
    EXPECT_FALSE(Unprotect(blob, &opened)) << std::oct << mode;
    EXPECT_EQ(SecretGetLastError(), DWORD(ERROR_ACCESS_DENIED));
    // Sealing is refused too. Quietly making a fresh key at this point would lose all that was
    // sealed with the old one, so the key's bytes are compared after the loop.
    EXPECT_FALSE(Protect(ToBytes("pw"), &opened)) << std::oct << mode;
  }
  EXPECT_EQ(ReadFile(KeyFile()), key);
  // Read-only for the owner is accepted: the rule concerns what others may do, not an exact mode
  // of 0600.
  chmod(KeyFile().c_str(), 0400);
  EXPECT_TRUE(Unprotect(blob, &opened));
}

TEST_F(SecretTest, KeyFileOfTheWrongShapeIsRefused) {
  Bytes blob, opened;
  ASSERT_TRUE(Protect(ToBytes("pw"), &blob));
  std::string key = ReadFile(KeyFile());
  // A key is 32 bytes, so 31 and 33 sit just beside the right size, with empty, half and double
  // sizes around them.
  const size_t sizes[] = {0, 16, 31, 33, 64};
  for (size_t size : sizes) {
    WriteFile(KeyFile(), std::string(size, 'k'), 0600);
    EXPECT_FALSE(Protect(ToBytes("pw"), &opened)) << size;
    EXPECT_EQ(SecretGetLastError(), DWORD(ERROR_BAD_FORMAT));
    // The unusable file keeps its size, so it was neither replaced nor repaired.
    EXPECT_EQ(fs::file_size(KeyFile()), size);
  }

  // A link in the key's place is not followed, even to a good key.
  WriteFile(root_ + "/elsewhere.key", key, 0600);
  fs::remove(KeyFile());
  fs::create_symlink(root_ + "/elsewhere.key", KeyFile());
  EXPECT_FALSE(Unprotect(blob, &opened));
  EXPECT_EQ(SecretGetLastError(), DWORD(ERROR_ACCESS_DENIED));

  fs::remove(KeyFile());
  // A folder in the key's place counts as a wrong shape, while the link above counted as denied
  // access.
  fs::create_directory(KeyFile());
  EXPECT_FALSE(Unprotect(blob, &opened));
  EXPECT_EQ(SecretGetLastError(), DWORD(ERROR_BAD_FORMAT));
}

TEST_F(SecretTest, KeyFileOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  Bytes blob, opened;
  ASSERT_TRUE(Protect(ToBytes("pw"), &blob));
  // The mode stays 0600, so the owner is the sole reason for the refusal.
  ASSERT_EQ(chown(KeyFile().c_str(), 65534, 65534), 0);
  EXPECT_FALSE(Unprotect(blob, &opened));
  EXPECT_EQ(SecretGetLastError(), DWORD(ERROR_ACCESS_DENIED));
  ASSERT_EQ(chown(KeyFile().c_str(), 0, 0), 0);
  // With the owner restored the blob opens, so the refusal did not change the key.
  EXPECT_TRUE(Unprotect(blob, &opened));
}

TEST_F(SecretTest, FolderOthersMayWriteIsRefused) {
  Bytes blob, opened;
  ASSERT_TRUE(Protect(ToBytes("pw"), &blob));
  // Whoever may write to the folder can swap the key file, however closed the file itself is.
  chmod(keys_.c_str(), 0777);
  EXPECT_FALSE(Unprotect(blob, &opened));
  EXPECT_EQ(SecretGetLastError(), DWORD(ERROR_ACCESS_DENIED));
  // Others may list the folder at 0755 but not change it, and that is accepted.
  chmod(keys_.c_str(), 0755);
  EXPECT_TRUE(Unprotect(blob, &opened));
}

TEST_F(SecretTest, FolderFollowsTheUsersConfigurationFolder) {
  // The variable overrides the folder, so it has to go before the user's configuration folder
  // comes into play.
  unsetenv("ORVANE_SECRET_DIR");
  const char* oldHome = std::getenv("HOME");
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  // Copied at once, because later setenv calls may invalidate what getenv returned; after that the
  // old pointers are only compared with null.
  std::string savedHome = oldHome ? oldHome : "";
  std::string savedXdg = oldXdg ? oldXdg : "";
  Bytes blob;

  setenv("XDG_CONFIG_HOME", (root_ + "/xdg").c_str(), 1);
  ASSERT_TRUE(Protect(ToBytes("pw"), &blob));
  EXPECT_EQ(fs::file_size(root_ + "/xdg/murloft/user.key"), 32u);

  setenv("HOME", (root_ + "/home").c_str(), 1);
  // A relative path here is ignored, and the folder under HOME takes its place.
  setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  ASSERT_TRUE(Protect(ToBytes("pw"), &blob));
  EXPECT_EQ(fs::file_size(root_ + "/home/.config/murloft/user.key"), 32u);
  EXPECT_EQ(ModeOf(root_ + "/home/.config/murloft"), 0700u);
  // Nothing may be created beneath the working directory either.
  EXPECT_FALSE(fs::exists("relative"));

  if (oldHome) setenv("HOME", savedHome.c_str(), 1);
  if (oldXdg) {
    setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
}

TEST_F(SecretTest, FirstUseFromManyThreadsMakesOneKey) {
  std::vector<Bytes> blobs(8);
  // Ints rather than bools: vector<bool> packs its elements into shared bytes, and the threads
  // write neighbouring ones at the same time. Both vectors have their full size from the start, so
  // no write moves them.
  std::vector<int> ok(8, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    // The index is captured by value because the loop goes on changing it; the vectors are
    // captured by reference and outlive the threads through the join.
    threads.emplace_back([&, i] {
      DATA_BLOB in{2, const_cast<BYTE*>(reinterpret_cast<const BYTE*>("pw"))};
      DATA_BLOB out{0, nullptr};
      if (CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out)) {
        blobs[i].assign(out.pbData, out.pbData + out.cbData);
        LocalFree(out.pbData);
        ok[i] = 1;
      }
    });
  }
  // The results are read only after all threads have ended.
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < 8; ++i) {
    ASSERT_EQ(ok[i], 1) << i;
    Bytes opened;
    // Had two threads sealed with different keys, just one key would have stayed in the file and
    // the other thread's blob would fail here.
    EXPECT_TRUE(Unprotect(blobs[i], &opened)) << i;
  }
  // The key is alone in the folder, so the threads that lost the race left no temporary behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(keys_), fs::directory_iterator()), 1);
}

TEST_F(SecretTest, CallsOutsideTheOfferAreRefused) {
  DATA_BLOB in{2, const_cast<BYTE*>(reinterpret_cast<const BYTE*>("pw"))};
  DATA_BLOB out{0, nullptr};
  EXPECT_FALSE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_LOCAL_MACHINE, &out));
  EXPECT_EQ(SecretGetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(CryptProtectData(nullptr, nullptr, nullptr, nullptr, nullptr, 0, &out));
  EXPECT_FALSE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, 0, nullptr));
  // Claims five bytes but points to none.
  DATA_BLOB broken{5, nullptr};
  EXPECT_FALSE(CryptProtectData(&broken, nullptr, nullptr, nullptr, nullptr, 0, &out));
  EXPECT_FALSE(CryptUnprotectData(&broken, nullptr, nullptr, nullptr, nullptr, 0, &out));
  // None of the refused calls may have put a pointer into the output.
  EXPECT_EQ(out.pbData, nullptr);
  // Freeing null is allowed, so callers need no check of their own.
  EXPECT_EQ(LocalFree(nullptr), nullptr);
}

TEST_F(SecretTest, NamedSecretsAreKeptSealed) {
  const BYTE password[] = {'t', 'w', 'o', ' ', 'w', 'o', 'r', 'd', 's'};
  ASSERT_TRUE(SecretStoreW(u"scoring_password", password, sizeof password));
  // The name turns into a file name with .secret added, beside the key.
  std::string file = keys_ + "/scoring_password.secret";
  EXPECT_EQ(ModeOf(file), 0600u);
  EXPECT_EQ(ReadFile(file).find("two words"), std::string::npos);

  DATA_BLOB out{0, nullptr};
  ASSERT_TRUE(SecretLoadW(u"scoring_password", &out));
  EXPECT_EQ(Bytes(out.pbData, out.pbData + out.cbData), Bytes(password, password + sizeof password));
  LocalFree(out.pbData);

  const BYTE other[] = {'n', 'e', 'w'};
  // Storing under the same name replaces the value; a leftover of the longer first one would show
  // in the comparison.
  ASSERT_TRUE(SecretStoreW(u"scoring_password", other, sizeof other));
  ASSERT_TRUE(SecretLoadW(u"scoring_password", &out));
  EXPECT_EQ(Bytes(out.pbData, out.pbData + out.cbData), Bytes(other, other + 3));
  LocalFree(out.pbData);

  std::string sealed = ReadFile(file);
  // One flipped bit in the middle, written back with mode 0600 so that the content alone is at
  // fault.
  sealed[sealed.size() / 2] ^= 0x40;
  WriteFile(file, sealed, 0600);
  EXPECT_FALSE(SecretLoadW(u"scoring_password", &out));
  EXPECT_EQ(SecretGetLastError(), DWORD(ERROR_INVALID_DATA));
  // The file is still damaged, yet the error changes to denied access: the mode is judged before
  // the content.
  chmod(file.c_str(), 0644);
  EXPECT_FALSE(SecretLoadW(u"scoring_password", &out));
  EXPECT_EQ(SecretGetLastError(), DWORD(ERROR_ACCESS_DENIED));

  // Erasing works even on a file that cannot be loaded.
  EXPECT_TRUE(SecretEraseW(u"scoring_password"));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(SecretLoadW(u"scoring_password", &out));
  EXPECT_EQ(SecretGetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  // Erasing a name that is already gone counts as success.
  EXPECT_TRUE(SecretEraseW(u"scoring_password"));
  // A null pointer is fine with length 0, and the empty secret is still a stored one, not a
  // missing one.
  ASSERT_TRUE(SecretStoreW(u"empty", nullptr, 0));
  ASSERT_TRUE(SecretLoadW(u"empty", &out));
  EXPECT_EQ(out.cbData, 0u);
  LocalFree(out.pbData);
}

TEST_F(SecretTest, NamesStayInsideTheFolder) {
  const BYTE data[] = {1};
  // One character over the limit; 64 are accepted at the end of the test.
  std::u16string tooLong(65, u'a');
  // "a.secret" would be kept as "a.secret.secret", which reads as a temporary of "a.secret".
  const WCHAR* bad[] = {u"", u".hidden", u"../escape", u"a/b", u"a\\b", u"caf\u00e9", u"a b", tooLong.c_str(),
                        u"a.secret", nullptr};
  // Store, load and erase must apply the same rule, or a name could be reachable through one of
  // them.
  for (const WCHAR* name : bad) {
    EXPECT_FALSE(SecretStoreW(name, data, 1));
    EXPECT_EQ(SecretGetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    DATA_BLOB out{0, nullptr};
    EXPECT_FALSE(SecretLoadW(name, &out));
    EXPECT_FALSE(SecretEraseW(name));
  }
  EXPECT_TRUE(SecretStoreW(std::u16string(64, u'a').c_str(), data, 1));
  // From the key folder, "../escape" would have landed here, in its parent.
  EXPECT_FALSE(fs::exists(root_ + "/escape.secret"));
}

// A save killed between its temporary and the rename leaves the temporary behind, one more at
// each kill: the first process to open the folder again removes them all, and none is ever read
// as the secret it was meant to become.
TEST_F(SecretTest, TemporariesOfKilledWritesAreRemovedAtTheNextStart) {
  const BYTE password[] = {'k', 'e', 'p', 't'};
  ASSERT_TRUE(SecretStoreW(u"scoring_password", password, sizeof password));
  // The temporaries below get these properly sealed bytes, and the new folder gets the same key,
  // so a load that took one for the secret would succeed and be noticed.
  const std::string sealed = ReadFile(keys_ + "/scoring_password.secret");
  const std::string key = ReadFile(KeyFile());

  // A folder this process has not opened yet, as the next start finds it.
  const std::string next = root_ + "/next";
  ASSERT_EQ(mkdir(next.c_str(), 0700), 0);
  WriteFile(next + "/user.key", key, 0600);
  // Names of a secret or key file followed by six characters, with and without .tmp at the end.
  const std::vector<std::string> temporaries = {
      "scoring_password.secret.Ab3dE9.tmp", "scoring_password.secret.x0Y1z2.tmp", "scoring_password.secret.Qw3rT5",
      "user.key.Zz9yX1.tmp", "user.key.Zz9yX1", "other.secret.000000.tmp"};
  for (const std::string& name : temporaries) WriteFile(next + "/" + name, sealed, 0600);
  // Near misses that must survive: five characters instead of six, a further ending after .tmp, a
  // .tmp with no secret or key name before it, and a finished secret.
  const std::vector<std::string> kept = {"notes.txt", "x.secret.12345", "user.key.Zz9yX1.tmp.old", "a.tmp",
                                         "other.secret"};
  for (const std::string& name : kept) WriteFile(next + "/" + name, "mine", 0600);
  setenv("ORVANE_SECRET_DIR", next.c_str(), 1);

  DATA_BLOB out{0, nullptr};
  // The load fails because no finished file has that name, but opening the folder for it is what
  // triggers the removal.
  EXPECT_FALSE(SecretLoadW(u"scoring_password", &out)) << "a temporary was read as the secret";
  EXPECT_EQ(SecretGetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  for (const std::string& name : temporaries) EXPECT_FALSE(fs::exists(next + "/" + name)) << name;
  for (const std::string& name : kept) EXPECT_EQ(ReadFile(next + "/" + name), "mine") << name;
  EXPECT_EQ(ReadFile(next + "/user.key"), key);

  // A write that works leaves nothing beside its file.
  ASSERT_TRUE(SecretStoreW(u"scoring_password", password, sizeof password));
  ASSERT_TRUE(SecretLoadW(u"scoring_password", &out));
  EXPECT_EQ(Bytes(out.pbData, out.pbData + out.cbData), Bytes(password, password + sizeof password));
  LocalFree(out.pbData);
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(next)) files += entry.is_regular_file() ? 1 : 0;
  // Five kept files plus two make seven.
  EXPECT_EQ(files, kept.size() + 2) << "the kept files, the key and the secret";
}

// A failure says what failed on which file and why, in words for the log, and never holds the
// data; a success clears it.
TEST_F(SecretTest, FailuresGiveTheirReason) {
  const BYTE password[] = {'h', 'u', 's', 'h', '9', '9'};
  ASSERT_TRUE(SecretStoreW(u"probe", password, sizeof password));
  EXPECT_STREQ(SecretGetLastErrorText(), "");

  // Nothing can be renamed onto a folder.
  ASSERT_TRUE(fs::create_directory(keys_ + "/scoring_password.secret"));
  EXPECT_FALSE(SecretStoreW(u"scoring_password", password, sizeof password));
  // The error is a write fault, although the secret itself could be sealed.
  EXPECT_EQ(SecretGetLastError(), DWORD(ERROR_WRITE_FAULT));
  std::string reason = SecretGetLastErrorText();
  EXPECT_NE(reason.find("scoring_password.secret"), std::string::npos) << reason;
  // The system's own text for the failed rename has to appear in the reason.
  EXPECT_NE(reason.find(std::strerror(EISDIR)), std::string::npos) << reason;
  EXPECT_EQ(reason.find("hush99"), std::string::npos);
  // The failed store must also have removed its temporary, which would show by its ending. The
  // folder made above ends in .secret and passes.
  for (const auto& entry : fs::directory_iterator(keys_))
    EXPECT_EQ(entry.path().extension(), entry.path().filename() == "user.key" ? ".key" : ".secret") << entry.path();

  WriteFile(keys_ + "/probe.secret", "not sealed", 0600);
  DATA_BLOB out{0, nullptr};
  EXPECT_FALSE(SecretLoadW(u"probe", &out));
  EXPECT_NE(std::string(SecretGetLastErrorText()), "");
  EXPECT_FALSE(SecretLoadW(u"missing", &out));
  EXPECT_NE(std::string(SecretGetLastErrorText()).find("missing.secret"), std::string::npos);
  // Storing replaces the broken file, and this success empties the text left by the failed load.
  ASSERT_TRUE(SecretStoreW(u"probe", password, sizeof password));
  EXPECT_STREQ(SecretGetLastErrorText(), "");
}

// The tests' session bus leads nowhere: no secret service answers, and the files keep the
// secrets, with the reason at hand for the log.
TEST_F(SecretTest, WithoutASecretServiceTheFilesKeepTheSecrets) {
  const char* why = nullptr;
  // The store is reported together with the reason for choosing it, so a log can say why the files
  // are used.
  EXPECT_EQ(SecretGetStore(&why), DWORD(SECRET_STORE_FILES));
  ASSERT_NE(why, nullptr);
  EXPECT_NE(std::string(why).find("session bus"), std::string::npos) << why;
  const BYTE data[] = {'f'};
  ASSERT_TRUE(SecretStoreW(u"in_files", data, 1));
  EXPECT_TRUE(fs::exists(keys_ + "/in_files.secret"));
}

}  // namespace
