/*
 * Turns the words of a statement into checked numbers, lists and key=value maps, and writes the
 * text item record. The parsers build on each other: lists are cut at commas and each part goes
 * through the single-number parsers, which accept a text only when it is used up to its end and
 * lies in the caller's range. Failure is a false return, and only the key=value parser also fills
 * in a message. The single-number parsers leave their result untouched on failure, while the list
 * parsers may have stored the parts before the bad one.
 */
#include "RawFields.h"

#include "RawWriter.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

// Base 0 lets the prefix choose the base: "0x10" is 16, and a leading zero means octal, so "010"
// is 8.
bool ParseRawUnsigned(const std::string& text, uint64_t limit, uint64_t* value) {
  // strtoull accepts a minus sign and wraps the value, so "-1" would become the largest number;
  // signs are refused before the call.
  if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ') return false;
  char* end;
  // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
  // reject a good number.
  errno = 0;
  unsigned long long v = std::strtoull(text.c_str(), &end, 0);
  if (*end != 0 || errno == ERANGE || v > limit) return false;
  *value = v;
  return true;
}

bool ParseRawSigned(const std::string& text, int64_t low, int64_t high, int64_t* value) {
  if (text.empty() || text[0] == ' ') return false;
  char* end;
  errno = 0;
  long long v = std::strtoll(text.c_str(), &end, 0);
  if (*end != 0 || errno == ERANGE || v < low || v > high) return false;
  *value = v;
  return true;
}

bool ParseRawFloat(const std::string& text, float* value) {
  if (text.empty()) return false;
  char* end;
  double v = std::strtod(text.c_str(), &end);
  // strtod also reads "inf" and "nan", which isfinite refuses. The bound is the largest float,
  // tested on the double because converting a larger one to float is undefined.
  if (*end != 0 || !std::isfinite(v) || std::fabs(v) > 3.4028234663852886e38) return false;
  *value = float(v);
  return true;
}

bool ParseRawFloats(const std::string& text, size_t count, float* values) {
  size_t start = 0;
  for (size_t i = 0; i < count; ++i) {
    size_t comma = text.find(',', start);
    bool last = i + 1 == count;
    // A comma must follow every part but the last. For a count of 3, "1,2" fails at the second
    // part and "1,2,3,4" at the third.
    if (last != (comma == std::string::npos)) return false;
    std::string part = text.substr(start, last ? std::string::npos : comma - start);
    if (!ParseRawFloat(part, &values[i])) return false;
    start = comma + 1;
  }
  return true;
}

bool ParseRawKeyValues(const std::vector<std::string>& words, size_t first, std::map<std::string, std::string>* values,
                       std::string* error) {
  for (size_t i = first; i < words.size(); ++i) {
    // The first '=' divides the word, so a value may hold more of them or be empty: "a=b=c" is key
    // a with value "b=c". Callers that walk the map see the fields in key order, not in the order
    // written.
    size_t equals = words[i].find('=');
    if (equals == std::string::npos || equals == 0) {
      *error = "expected key=value, found " + words[i];
      return false;
    }
    std::string key = words[i].substr(0, equals);
    if (values->count(key)) {
      *error = key + " given twice";
      return false;
    }
    (*values)[key] = words[i].substr(equals + 1);
  }
  return true;
}

// ---- Lists and text items of the screens' own blocks ----

std::vector<std::string> SplitRawCommas(const std::string& value) {
  std::vector<std::string> parts;
  if (value.empty()) return parts;
  size_t start = 0;
  for (;;) {
    size_t comma = value.find(',', start);
    parts.push_back(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return parts;
    start = comma + 1;
  }
}

bool ParseRawNumberList(const std::string& value, uint64_t limit, std::vector<uint32_t>* numbers) {
  numbers->clear();
  for (const std::string& part : SplitRawCommas(value)) {
    uint64_t n;
    // An empty part is not a number, so "1,,2" and "1," both fail.
    if (!ParseRawUnsigned(part, limit, &n)) return false;
    numbers->push_back(uint32_t(n));
  }
  return true;
}

bool ParseRawTextItem(const std::string& value, RawTextItem* item) {
  std::vector<std::string> parts = SplitRawCommas(value);
  if (parts.empty() || parts.size() > 4) return false;
  int64_t v;
  if (!ParseRawSigned(parts[0], INT32_MIN, INT32_MAX, &v)) return false;
  item->value = int32_t(v);
  uint64_t n;
  // The same widths that WriteRawTextItem uses: byte, 32 bits, byte. Fields not given keep what
  // the item held, so "5,2" changes only value and repeat.
  const uint64_t limits[3] = {0xFF, 0xFFFFFFFFull, 0xFF};
  uint32_t* fields[3] = {&item->repeat, &item->spare, &item->done};
  for (size_t i = 1; i < parts.size(); ++i) {
    if (!ParseRawUnsigned(parts[i], limits[i - 1], &n)) return false;
    *fields[i - 1] = uint32_t(n);
  }
  return true;
}

// The record takes 10 bytes and has no padding.
void WriteRawTextItem(RawOutput* out, const RawTextItem& item) {
  out->U32(uint32_t(item.value));
  out->U8(item.repeat);
  out->U32(item.spare);
  out->U8(item.done);
}
