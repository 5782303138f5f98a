// MD5 digests (RFC 1321) of byte runs taken one after the other, and their hexadecimal form.
#pragma once

#include <cstddef>

#include "win32/Win32Types.h"

constexpr size_t kMd5DigestSize = 16;
// 32 hexadecimal digits and a terminating zero.
constexpr size_t kMd5HexCapacity = 2 * kMd5DigestSize + 1;

// One run of bytes of a digest; a run of size 0 may have a null address.
struct DigestPart {
  const void* bytes;
  size_t size;
};

// The digest of the parts' bytes in order, as if they were one run.
void Md5Digest(const DigestPart* parts, size_t partCount, BYTE digest[kMd5DigestSize]);

// The bytes as lowercase hexadecimal digits ("%02x" each) and a zero, cut to whole bytes that fit
// the capacity. Returns the number of digits written.
size_t DigestToHex(const BYTE* digest, size_t size, char* text, size_t capacity);
