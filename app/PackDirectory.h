// The entries of one pack's directory, read once in the order the lookup walks them, with an
// index by folded name, a sorted list that answers the first-prefix rule without a walk, and a
// filter of every name's beginnings that turns most names no entry begins with away at once.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "PackHandle.h"

class PackDirectory {
 public:
  struct Entry {
    long long dataStart;
    DWORD dataSize;
  };

  // Calls visit(folded name, data start, data size) for each entry in walk order until it
  // returns true. The walk starts at directoryOffset and ends at the end of the file, after the
  // number of entries a count entry "*=<n>" gives, or at the first damaged entry. False when
  // the walk cannot start (a file that cannot be measured, an offset past its end).
  template <typename Visit>
  static bool Walk(FILE* file, DWORD directoryOffset, Visit visit);

  // Reads the directory afresh; false as Walk.
  bool Read(FILE* file, DWORD directoryOffset);

  // The entry the walk would choose for the folded wanted name: the first whose whole name
  // matches, else the first that begins with it; null when none does.
  const Entry* Find(std::string_view folded) const;

 private:
  // Any callable that takes (name, start, size), so that Walk is compiled once.
  struct Visitor {
    bool (*call)(void* context, std::string_view name, long long start, DWORD size);
    void* context;
  };
  static bool WalkWith(FILE* file, DWORD directoryOffset, Visitor visitor);
  // The least walk position among sorted_[from, to), from a table of minimums over runs of
  // 2^k sorted places.
  UINT FirstInWalk(size_t from, size_t to) const;
  // Whether some entry's name may begin with (or be) the folded name: false means none does.
  bool MayBegin(std::string_view folded) const;

  std::string names_;          // the folded names, one after another
  std::vector<Entry> entries_;  // walk order
  std::vector<std::string_view> entryNames_;
  std::unordered_map<std::string_view, UINT> whole_;  // folded name -> first walk position
  std::vector<UINT> sorted_;                          // walk positions by name, then position
  std::vector<std::vector<UINT>> runMinimum_;
  // Two bits for the hash of each beginning of each name (about eight bits a beginning).
  std::vector<uint64_t> beginnings_;
  uint64_t beginningMask_ = 0;
};

template <typename Visit>
bool PackDirectory::Walk(FILE* file, DWORD directoryOffset, Visit visit) {
  Visitor v{[](void* c, std::string_view name, long long start, DWORD size) {
              return (*static_cast<Visit*>(c))(name, start, size);
            },
            &visit};
  return WalkWith(file, directoryOffset, v);
}
