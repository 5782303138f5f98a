#include "RawFields.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

bool ParseRawUnsigned(const std::string& text, uint64_t limit, uint64_t* value) {
  if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ') return false;
  char* end;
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
  if (*end != 0 || !std::isfinite(v) || std::fabs(v) > 3.4028234663852886e38) return false;
  *value = float(v);
  return true;
}

bool ParseRawFloats(const std::string& text, size_t count, float* values) {
  size_t start = 0;
  for (size_t i = 0; i < count; ++i) {
    size_t comma = text.find(',', start);
    bool last = i + 1 == count;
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
