/*
 * Feeds byte runs through the MD5 library's init, update and final calls, and turns raw digest
 * bytes into hexadecimal text.
 */
#include "OrvaneDigest.h"

#include <md5.h>

void Md5Digest(const DigestPart* parts, size_t partCount, BYTE digest[kMd5DigestSize]) {
  MD5_CTX context;
  MD5Init(&context);
  for (size_t i = 0; parts && i < partCount; ++i) {
    if (parts[i].size > 0 && parts[i].bytes) {
      MD5Update(&context, static_cast<const uint8_t*>(parts[i].bytes), parts[i].size);
    }
  }
  MD5Final(digest, &context);
}

size_t DigestToHex(const BYTE* digest, size_t size, char* text, size_t capacity) {
  static const char kDigits[] = "0123456789abcdef";
  if (!text || capacity == 0) return 0;
  size_t written = 0;
  // A pair of digits goes in only if the zero still fits after it: capacity 4 takes one byte, not
  // two.
  for (size_t i = 0; digest && i < size && written + 2 < capacity; ++i) {
    text[written++] = kDigits[digest[i] >> 4];
    text[written++] = kDigits[digest[i] & 0xF];
  }
  text[written] = 0;
  return written;
}
