/*
 * Cuts the tools' text input into lines, words, key and value pairs and numbers, and checks file
 * names. The functions share no state: a caller can take lines from SourceLines, split each with
 * SplitSourceLine and pass the words on to SplitKeyValue and ParseNumber.
 */
#include "SourceText.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

bool IsKeyCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

bool SplitSourceLine(const std::string& line, std::vector<std::string>* words, std::string* error) {
  words->clear();
  size_t i = 0;
  const size_t n = line.size();
  while (i < n) {
    while (i < n && IsBlank(line[i])) ++i;
    if (i >= n || line[i] == '#') break;
    std::string word;
    while (i < n && !IsBlank(line[i])) {
      // Quoted and bare pieces join into one word: a"b c"d gives ab cd, and "" alone gives an
      // empty word, which is still pushed.
      if (line[i] != '"') {
        word += line[i++];
        continue;
      }
      ++i;
      bool closed = false;
      while (i < n) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\' && i < n && (line[i] == '"' || line[i] == '\\')) c = line[i++];
        word += c;
      }
      if (!closed) {
        *error = "unclosed quote";
        return false;
      }
    }
    words->push_back(word);
  }
  return true;
}

std::vector<std::string> SourceLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool SplitKeyValue(const std::string& word, std::string* key, std::string* value) {
  size_t eq = word.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  for (size_t i = 0; i < eq; ++i) {
    if (!IsKeyCharacter(word[i])) return false;
  }
  *key = word.substr(0, eq);
  *value = word.substr(eq + 1);
  return true;
}

bool ParseNumber(const std::string& text, double* value) {
  // strtod would skip leading blanks, so they are refused here.
  if (text.empty() || IsBlank(text[0])) return false;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  // Leftover text, as in 1.5x, fails, and so do inf, nan and overflow.
  if (*end != 0 || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

bool IsSafeRelativeName(const std::string& name) {
  if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos || name.find(':') != std::string::npos)
    return false;
  size_t start = 0;
  while (true) {
    size_t slash = name.find('/', start);
    std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // A trailing slash leaves an empty last part, so a/ fails too.
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}
