// MD5 digests: the test suite of RFC 1321, a digest fed in pieces and the hexadecimal form.
#include <gtest/gtest.h>

#include <string>

#include "OrvaneDigest.h"

namespace {

// Digests the text as a single part. The hex buffer is local, and returning it as std::string
// copies it before it goes out of scope.
std::string Md5Hex(const std::string& text) {
  const DigestPart part = {text.data(), text.size()};
  BYTE digest[kMd5DigestSize];
  Md5Digest(&part, 1, digest);
  char hex[kMd5HexCapacity];
  DigestToHex(digest, kMd5DigestSize, hex, kMd5HexCapacity);
  return hex;
}

TEST(Digest, TheRfc1321SuiteGivesItsDigests) {
  struct Case {
    std::string text;
    const char* digest;
  };
  // The 62- and 80-character texts need a second 64-byte block, since a 0x80 byte and an 8-byte
  // length follow the text.
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : cases) EXPECT_EQ(Md5Hex(c.text), c.digest) << '"' << c.text << '"';
}

TEST(Digest, PartsAreDigestedAsOneRun) {
  const std::string text = "12345678901234567890123456789012345678901234567890123456789012345678901234567890";
  // Cuts on and around the 64-byte block edge, and an empty part with no address.
  const DigestPart parts[4] = {{text.data(), 3}, {nullptr, 0}, {text.data() + 3, 62}, {text.data() + 65, 15}};
  BYTE digest[kMd5DigestSize];
  Md5Digest(parts, 4, digest);
  char hex[kMd5HexCapacity];
  // The returned count leaves out the terminator.
  EXPECT_EQ(DigestToHex(digest, kMd5DigestSize, hex, kMd5HexCapacity), 32u);
  EXPECT_STREQ(hex, "57edf4a22be3c955ac49da2e2107b67a");
}

TEST(Digest, TheHexFormKeepsToWholeBytesThatFit) {
  const BYTE bytes[3] = {0x00, 0xAB, 0x5F};
  char hex[8];
  EXPECT_EQ(DigestToHex(bytes, 3, hex, sizeof hex), 6u);
  EXPECT_STREQ(hex, "00ab5f");
  // One of the six places goes to the terminator; five hold two whole bytes, so four digits are
  // written and no half byte.
  EXPECT_EQ(DigestToHex(bytes, 3, hex, 6), 4u);
  EXPECT_STREQ(hex, "00ab");
  // There is room for the terminator alone.
  EXPECT_EQ(DigestToHex(bytes, 3, hex, 1), 0u);
  EXPECT_STREQ(hex, "");
}

}  // namespace
