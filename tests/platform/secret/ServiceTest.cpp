// The named secrets on a desktop whose secret service answers: kept there and nowhere in the key
// folder, given back, replaced, removed; a secret the key folder kept from before moves over the
// first time it is read. The program runs on a session bus of its own with a keyring daemon on it
// (with-secret-service.sh).
#include <gtest/gtest.h>

#include <libsecret/secret.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "KeyFolderFixture.h"
#include "secret/Secret.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

// The schema the store files its items under, as another program would look them up.
const SecretSchema* StoreSchema() {
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = "org.orvane.Murloft.Secret";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0].name = "name";
    s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
    return s;
  }();
  return &schema;
}

// What the service keeps under the name, read past the layer; false when it keeps nothing.
bool InTheService(const char* name, Bytes* bytes) {
  GError* error = nullptr;
  SecretValue* value = secret_password_lookup_binary_sync(StoreSchema(), nullptr, &error, "name", name, nullptr);
  EXPECT_EQ(error, nullptr) << (error ? error->message : "");
  if (error) g_error_free(error);
  if (!value) return false;
  gsize size = 0;
  const gchar* data = secret_value_get(value, &size);
  bytes->assign(reinterpret_cast<const unsigned char*>(data), reinterpret_cast<const unsigned char*>(data) + size);
  secret_value_unref(value);
  return true;
}

Bytes Loaded(const WCHAR* name) {
  DATA_BLOB out{0, nullptr};
  if (!SecretLoadW(name, &out)) return Bytes{'<', 'n', 'o', 'n', 'e', '>'};
  Bytes bytes(out.pbData, out.pbData + out.cbData);
  LocalFree(out.pbData);
  return bytes;
}

class ServiceTest : public KeyFolderTest {
 protected:
  // Seals the bytes as the key folder's store does and writes them where it keeps them.
  void WriteSealed(const std::string& file, const BYTE* data, DWORD size) {
    DATA_BLOB in{size, const_cast<BYTE*>(data)};
    DATA_BLOB sealed{0, nullptr};
    ASSERT_TRUE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &sealed));
    {
      std::ofstream out(file, std::ios::binary);
      out.write(reinterpret_cast<const char*>(sealed.pbData), std::streamsize(sealed.cbData));
    }
    LocalFree(sealed.pbData);
    chmod(file.c_str(), 0600);
  }

};

TEST_F(ServiceTest, TheServiceKeepsTheSecretsAndTheKeyFolderNothing) {
  const char* why = "unset";
  ASSERT_EQ(SecretGetStore(&why), DWORD(SECRET_STORE_SERVICE)) << why;

  const BYTE password[] = {'t', 0, 'w', 0, 'o', 0, ' ', 0};
  ASSERT_TRUE(SecretStoreW(u"kept_password", password, sizeof password)) << SecretGetLastErrorText();
  Bytes seen;
  ASSERT_TRUE(InTheService("kept_password", &seen));
  EXPECT_EQ(seen, Bytes(password, password + sizeof password));
  EXPECT_FALSE(fs::exists(keys_)) << "the key folder was made beside the service";
  EXPECT_EQ(Loaded(u"kept_password"), Bytes(password, password + sizeof password));

  const BYTE other[] = {'n', 'e', 'w'};
  ASSERT_TRUE(SecretStoreW(u"kept_password", other, sizeof other));
  EXPECT_EQ(Loaded(u"kept_password"), Bytes(other, other + 3));

  EXPECT_TRUE(SecretEraseW(u"kept_password"));
  EXPECT_FALSE(InTheService("kept_password", &seen));
  DATA_BLOB out{0, nullptr};
  EXPECT_FALSE(SecretLoadW(u"kept_password", &out));
  EXPECT_EQ(SecretGetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(SecretEraseW(u"kept_password")) << "nothing to remove is no failure";
  EXPECT_FALSE(fs::exists(keys_));
}

// A secret sealed in the key folder before the service answered moves over the first time it is
// read, and no copy of it stays behind.
TEST_F(ServiceTest, ASecretOfTheKeyFolderMovesToTheService) {
  const BYTE password[] = {'o', 'l', 'd', '1'};
  const std::string file = keys_ + "/moved_password.secret";
  WriteSealed(file, password, sizeof password);

  Bytes seen;
  EXPECT_FALSE(InTheService("moved_password", &seen));
  EXPECT_EQ(Loaded(u"moved_password"), Bytes(password, password + sizeof password));
  ASSERT_TRUE(InTheService("moved_password", &seen));
  EXPECT_EQ(seen, Bytes(password, password + sizeof password));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(Loaded(u"moved_password"), Bytes(password, password + sizeof password));

  // A copy the files still hold goes when the service takes a new secret: it never comes back.
  WriteSealed(file, password, sizeof password);
  const BYTE fresh[] = {'n', 'e', 'w', '2'};
  ASSERT_TRUE(SecretStoreW(u"moved_password", fresh, sizeof fresh));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(Loaded(u"moved_password"), Bytes(fresh, fresh + sizeof fresh));
  EXPECT_TRUE(SecretEraseW(u"moved_password"));
}

}  // namespace
