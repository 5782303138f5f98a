#include "WebAddress.h"

#include <strings.h>

#include "win32/Win32File.h"

namespace {

bool StartsWithNoCase(const std::string& text, const char* prefix, size_t length) {
  return text.size() >= length && strncasecmp(text.c_str(), prefix, length) == 0;
}

// The length of the "http://" or "https://" head, or 0 for any other scheme.
size_t WebSchemeLength(const std::string& text) {
  if (StartsWithNoCase(text, "http://", 7)) return 7;
  if (StartsWithNoCase(text, "https://", 8)) return 8;
  return 0;
}

}  // namespace

WebAddressCheck PrepareWebAddress(const WCHAR* address, std::string* out) {
  out->clear();
  if (!address) return WebAddressCheck::BadText;
  std::string text = WideToUtf8(address);
  if (text.find_first_of("\r\n") != std::string::npos) return WebAddressCheck::BadText;

  static const char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size());
  for (unsigned char c : text) {
    // The two UTF-8 bytes C3 A9 become %C3%A9. A percent sign passes unchanged, so an address that
    // is already encoded is not encoded twice.
    if (c <= 0x20 || c == 0x7F || c >= 0x80) {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 0xF];
    } else {
      encoded += char(c);
    }
  }

  size_t head = WebSchemeLength(encoded);
  if (head == 0) return WebAddressCheck::NotWeb;
  if (head == encoded.size() || encoded[head] == '/' || encoded[head] == '?' || encoded[head] == '#') {
    return WebAddressCheck::NotWeb;
  }
  *out = std::move(encoded);
  return WebAddressCheck::Ok;
}
