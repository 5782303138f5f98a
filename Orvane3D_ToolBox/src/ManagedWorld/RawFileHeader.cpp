/*
 * Reads the header field by field and stops at the first one that fails, so a refused header
 * leaves the stream wherever that field ended.
 */
#include "RawFileHeader.h"

#include <cstring>

#include "CStream.h"

RawHeaderCheck ReadRawFileHeader(CStream* stream, WORD version, const char* applicationId, RawFileHeader* header) {
  std::memset(header, 0, sizeof *header);
  if (!stream || !stream->Read(&header->version, 2, 1)) return RawHeaderCheck::kShortRead;
  if (header->version != version) return RawHeaderCheck::kVersionMismatch;
  if (!stream->Read(&header->idLength, 4, 1)) return RawHeaderCheck::kShortRead;
  // The length comes from the file, so it is checked before it sizes the read into id: 260 still
  // fits, 261 is refused with no id byte read.
  if (header->idLength > kRawFileIdCapacity) return RawHeaderCheck::kIdMismatch;
  if (header->idLength && !stream->Read(header->id, 1, header->idLength)) return RawHeaderCheck::kShortRead;

  // An id that fills its n bytes without a zero byte ends with them.
  const void* zero = std::memchr(header->id, 0, header->idLength);
  size_t storedLength = zero ? size_t(static_cast<const char*>(zero) - header->id) : size_t(header->idLength);
  const char* wanted = applicationId ? applicationId : "";
  size_t wantedLength = std::strlen(wanted);
  if (storedLength != wantedLength || std::memcmp(header->id, wanted, storedLength) != 0)
    return RawHeaderCheck::kIdMismatch;
  return RawHeaderCheck::kAccepted;
}
