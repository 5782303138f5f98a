#include "PackDirectory.h"

#include <algorithm>
#include <cstring>

#include "OrvaneBytes.h"
#include "OrvaneStrings.h"

namespace {

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c; }

// The hash of a name's beginnings, a character at a time: the value after n characters is the
// hash of the first n.
constexpr uint64_t kHashStart = 0xcbf29ce484222325ull;
inline uint64_t HashNext(uint64_t hash, char c) { return (hash ^ uint8_t(c)) * 0x100000001b3ull; }

// A count entry is named "*=" and a decimal number (read as "%d" reads it). Returns false for
// any other name.
bool ReadCountEntry(const char* name, DWORD length, long long* count) {
  if (length < 3 || name[0] != '*' || name[1] != '=') return false;
  DWORD i = 2;
  while (i < length && (name[i] == ' ' || (name[i] >= '\t' && name[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < length && (name[i] == '+' || name[i] == '-')) negative = name[i++] == '-';
  if (i >= length || name[i] < '0' || name[i] > '9') return false;
  long long value = 0;
  for (; i < length && name[i] >= '0' && name[i] <= '9'; ++i) {
    if (value <= 0x7FFFFFFF) value = value * 10 + (name[i] - '0');
  }
  if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
  *count = negative ? -value : value;
  return true;
}

// Reads the directory through a window of its own, so that walking over small entries costs no
// seek or read of the pack file per entry.
class DirectoryReader {
 public:
  explicit DirectoryReader(FILE* file) : file_(file) {}

  // The n bytes (n below the window's size) at position, valid until the next call; null when the
  // file ends before them.
  const BYTE* Peek(long long position, size_t n) {
    const long long end = position + static_cast<long long>(n);
    if (start_ < 0 || position < start_ || end > start_ + static_cast<long long>(length_)) {
      if (std::fseek(file_, static_cast<long>(position), SEEK_SET) != 0) return nullptr;
      start_ = position;
      length_ = std::fread(buffer_, 1, sizeof buffer_, file_);
      if (length_ < n) return nullptr;
    }
    return buffer_ + (position - start_);
  }

 private:
  FILE* file_;
  BYTE buffer_[32768];
  long long start_ = -1;
  size_t length_ = 0;
};

}  // namespace

bool PackDirectory::WalkWith(FILE* file, DWORD directoryOffset, Visitor visit) {
  if (std::fseek(file, 0, SEEK_END) != 0) return false;
  long long fileSize = std::ftell(file);
  long long position = directoryOffset;
  if (fileSize < 0 || position > fileSize) return false;

  BYTE keyBytes[4];
  ScrambleKeyBytes(kBuildScrambleKey, keyBytes);
  bool limited = false;
  long long entriesLeft = 0;
  DirectoryReader reader(file);
  while (!limited || entriesLeft > 0) {
    const BYTE* header = reader.Peek(position, 8);
    if (!header) break;
    DWORD dataSize = ReadLE32(header);
    DWORD nameLength = ReadLE32(header + 4);
    if (nameLength >= kPackNameLimit) break;
    const BYTE* stored = reader.Peek(position + 8, nameLength);
    if (!stored) break;
    position += 8 + nameLength;

    char name[kPackNameLimit];
    std::memcpy(name, stored, nameLength);
    XorBuffer(name, nameLength, keyBytes, 4);
    long long count;
    if (ReadCountEntry(name, nameLength, &count)) {
      // A count entry has no data: the next header follows its name.
      limited = true;
      entriesLeft = count;
      continue;
    }
    // An entry that claims more data than the file holds means a damaged pack.
    if (dataSize > fileSize - position) break;
    for (DWORD i = 0; i < nameLength; ++i) name[i] = FoldAscii(name[i]);
    if (visit.call(visit.context, std::string_view(name, nameLength), position, dataSize)) return true;
    position += dataSize;
    if (limited) --entriesLeft;
  }
  return true;
}

bool PackDirectory::Read(FILE* file, DWORD directoryOffset) {
  names_.clear();
  entries_.clear();
  std::vector<size_t> nameEnds;
  bool ok = Walk(file, directoryOffset, [&](std::string_view name, long long start, DWORD size) {
    names_.append(name);
    nameEnds.push_back(names_.size());
    entries_.push_back(Entry{start, size});
    return false;
  });
  // The views are taken once the names stop growing.
  entryNames_.clear();
  whole_.clear();
  const UINT n = UINT(entries_.size());
  for (UINT i = 0, begin = 0; i < n; begin = UINT(nameEnds[i]), ++i) {
    entryNames_.emplace_back(names_.data() + begin, nameEnds[i] - begin);
    whole_.emplace(entryNames_[i], i);  // keeps the first of equal names
  }
  sorted_.resize(n);
  for (UINT i = 0; i < n; ++i) sorted_[i] = i;
  std::sort(sorted_.begin(), sorted_.end(), [this](UINT a, UINT b) {
    int c = entryNames_[a].compare(entryNames_[b]);
    return c < 0 || (c == 0 && a < b);
  });
  // Every beginning of every name, the whole name too, sets two bits of the filter.
  size_t bits = 64;
  while (bits < 8 * names_.size()) bits *= 2;
  beginnings_.assign(bits / 64, 0);
  beginningMask_ = bits - 1;
  for (std::string_view name : entryNames_) {
    uint64_t hash = kHashStart;
    for (char c : name) {
      hash = HashNext(hash, c);
      const uint64_t a = hash & beginningMask_, b = (hash >> 32) & beginningMask_;
      beginnings_[a / 64] |= uint64_t(1) << (a % 64);
      beginnings_[b / 64] |= uint64_t(1) << (b % 64);
    }
  }
  runMinimum_.assign(1, sorted_);
  for (size_t width = 2; width <= n; width *= 2) {
    const std::vector<UINT>& half = runMinimum_.back();
    std::vector<UINT> level(n - width + 1);
    for (size_t i = 0; i < level.size(); ++i) level[i] = std::min(half[i], half[i + width / 2]);
    runMinimum_.push_back(std::move(level));
  }
  return ok;
}

UINT PackDirectory::FirstInWalk(size_t from, size_t to) const {
  size_t level = 0;
  while ((size_t(2) << level) <= to - from) ++level;
  return std::min(runMinimum_[level][from], runMinimum_[level][to - (size_t(1) << level)]);
}

bool PackDirectory::MayBegin(std::string_view folded) const {
  if (beginnings_.empty()) return false;
  uint64_t hash = kHashStart;
  for (char c : folded) hash = HashNext(hash, c);
  const uint64_t a = hash & beginningMask_, b = (hash >> 32) & beginningMask_;
  return (beginnings_[a / 64] >> (a % 64) & 1) && (beginnings_[b / 64] >> (b % 64) & 1);
}

const PackDirectory::Entry* PackDirectory::Find(std::string_view folded) const {
  auto whole = whole_.find(folded);
  if (whole != whole_.end()) return &entries_[whole->second];
  if (!MayBegin(folded)) return nullptr;
  // No name equals the wanted one, so every name in the run that begins with it is longer.
  auto begins = [&](UINT i) { return entryNames_[i].substr(0, folded.size()) == folded; };
  auto first = std::lower_bound(sorted_.begin(), sorted_.end(), folded,
                                [this](UINT i, std::string_view w) { return entryNames_[i] < w; });
  if (first == sorted_.end() || !begins(*first)) return nullptr;
  auto last = std::partition_point(first, sorted_.end(), begins);
  return &entries_[FirstInWalk(size_t(first - sorted_.begin()), size_t(last - sorted_.begin()))];
}
