/*
 * Turns a text description into the bytes of a raw file, held in memory until they are saved.
 * Parse splits each line into words, and the first statement group that takes the verb appends to
 * the shared RawOutput or holds its data back until it is closed. The groups live for one Parse
 * call. Write needs a successful Parse before it, since a failed one leaves the bytes gathered so
 * far.
 */
#include "RawWriter.h"

#include <cstring>
#include <sstream>

void RawOutput::U16(uint32_t value) {
  bytes.push_back(uint8_t(value));
  bytes.push_back(uint8_t(value >> 8));
}

void RawOutput::U32(uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
}

// Copies the bit pattern instead of converting the number: 1.0 becomes 00 00 80 3F.
void RawOutput::F32(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  U32(bits);
}

void RawOutput::Field(const std::string& text, size_t size) {
  for (size_t i = 0; i < size; ++i) bytes.push_back(i < text.size() ? uint8_t(text[i]) : 0);
}

bool SplitRawLine(const std::string& line, std::vector<std::string>* words, std::string* error) {
  words->clear();
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    // Reached only at the start of a word, so the '#' in a#b is kept as text.
    if (c == '#') break;
    std::string word;
    // A word may mix plain parts and quoted parts (key="a b").
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
      if (line[i] != '"') {
        word += line[i++];
        continue;
      }
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char q = line[i++];
        if (q == '"') {
          closed = true;
          break;
        }
        // A backslash before any other character stays as it is, so "a\b" keeps its three
        // characters.
        if (q == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) q = line[i++];
        word += q;
      }
      if (!closed) {
        *error = "a quote is not closed";
        return false;
      }
    }
    // A bare "" arrives here as an empty word and still counts as one.
    words->push_back(word);
  }
  return true;
}

bool RawWriter::Parse(const std::string& text, std::string* error) {
  m_output = RawOutput();
  m_output.includeFolder = m_includeFolder;
  std::vector<std::unique_ptr<RawStatementGroup>> groups;
  for (RawGroupMaker make : RawStatementGroupMakers()) groups.push_back(make());
  RawStatementGroup* open = nullptr;
  auto failAt = [error](int line, const std::string& reason) {
    *error = (line > 0 ? "line " + std::to_string(line) : std::string("at the end")) + ": " + reason;
    return false;
  };

  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    RawStatement statement{number, {}};
    std::string reason;
    if (!SplitRawLine(line, &statement.words, &reason)) return failAt(number, reason);
    if (statement.words.empty()) continue;
    RawStatementGroup* group = nullptr;
    for (auto& g : groups) {
      if (g->Takes(statement.words[0])) {
        group = g.get();
        break;
      }
    }
    if (!group) return failAt(number, "unknown statement " + statement.words[0]);
    // Closing comes before Apply so that bytes the old group held back land ahead of the new
    // group's.
    if (open && open != group && !open->Close(&m_output, &reason)) return failAt(number, reason);
    open = group;
    if (!group->Apply(statement, &m_output, &reason)) return failAt(number, reason);
  }
  std::string reason;
  if (open && !open->Close(&m_output, &reason)) return failAt(0, reason);
  return true;
}

bool RawWriter::Write(const std::string& path, std::string* error) const {
  return WriteFileReplacing(path, m_output.bytes, error);
}
