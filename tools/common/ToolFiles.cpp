/*
 * Reads files whole, replaces them through a temporary file, and reads keys from text. New
 * contents go to path + ".tmp" first and are renamed over path only when complete, so a failed
 * write leaves the old file as it was.
 */
#include "ToolFiles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

bool ReadWholeFile(const std::string& path, Bytes* bytes, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot open " + path;
    return false;
  }
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    *error = "cannot read " + path;
    return false;
  }
  return true;
}

bool WriteFileReplacing(const std::string& path, const Bytes& bytes, std::string* error, bool keepIfSame) {
  if (keepIfSame) {
    Bytes existing;
    std::string ignored;
    // A failed read of the old file is no error; the write simply goes ahead.
    if (std::filesystem::exists(path) && ReadWholeFile(path, &existing, &ignored) && existing == bytes) return true;
  }

  std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) {
      *error = "cannot create " + temporary;
      return false;
    }
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing flushes the last bytes, so the check below also sees errors that come that late, and
    // the file is closed before the rename.
    out.close();
    if (!out) {
      *error = "cannot write " + temporary;
      std::filesystem::remove(temporary);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    *error = "cannot rename " + temporary + " to " + path + ": " + ec.message();
    // The message is built first because this call overwrites ec.
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return true;
}

bool ParseKey(const std::string& text, uint32_t* key) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  // strtoull reports overflow through errno but does not clear it on success.
  errno = 0;
  char* end = nullptr;
  unsigned long long value = std::strtoull(text.c_str(), &end, 0);
  if (errno != 0 || *end != 0 || value > 0xFFFFFFFFull) return false;
  *key = uint32_t(value);
  return true;
}
