/*
 * Keeps heap records on the list: Append deletes a record the list refuses, and Clear unlinks each
 * one before deleting it.
 */
#include "LegalLines.h"

#include <new>

LegalLines::~LegalLines() { Clear(); }

LegalLine* LegalLines::Append() {
  LegalLine* line = new (std::nothrow) LegalLine();
  if (!line) return nullptr;
  if (AddTail(line) < 0) {
    delete line;
    return nullptr;
  }
  return line;
}

void LegalLines::Clear() {
  while (LegalLine* line = static_cast<LegalLine*>(GetFirst())) {
    Remove(line);
    delete line;
  }
}
