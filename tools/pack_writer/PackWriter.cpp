/*
 * Serialises named byte blobs into one pack in memory and gathers such blobs from a folder.
 * BuildPack checks the whole list first and then appends each entry through the unchecked helpers,
 * so a rejected list leaves the output buffer as it was. The key touches names only: sizes and
 * data are written as they are. Nothing is kept between calls.
 */
#include "PackWriter.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "OrvaneBytes.h"

namespace {

constexpr size_t kNameLimit = 260;

// Low byte first whatever the host order: 0x01020304 is appended as 04 03 02 01.
void AppendLE32(Bytes* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out->push_back((unsigned char)(value >> (8 * i)));
}

// Folds A to Z only, independent of locale; bytes above 0x7F stay as they are, so names that
// differ there remain distinct.
std::string FoldedName(const std::string& name) {
  std::string folded = name;
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = char(c + ('a' - 'A'));
  }
  return folded;
}

// Accepts optional white space, one sign and then a digit after "*=", and ignores what follows:
// "*= +7" and "*=12abc" match, "*=x" does not.
bool LooksLikeCountEntry(const std::string& name) {
  if (name.size() < 3 || name[0] != '*' || name[1] != '=') return false;
  size_t i = 2;
  while (i < name.size() && (name[i] == ' ' || (name[i] >= '\t' && name[i] <= '\r'))) ++i;
  if (i < name.size() && (name[i] == '+' || name[i] == '-')) ++i;
  return i < name.size() && name[i] >= '0' && name[i] <= '9';
}

}  // namespace

void AppendPackHeader(Bytes* pack, uint32_t dataSize, uint32_t nameLength) {
  AppendLE32(pack, dataSize);
  AppendLE32(pack, nameLength);
}

void AppendPackName(Bytes* pack, const std::string& name, uint32_t key) {
  BYTE keyBytes[4];
  ScrambleKeyBytes(key, keyBytes);
  // Taken before the insert, as an offset and not a pointer, because growing the vector may move
  // its bytes.
  size_t start = pack->size();
  pack->insert(pack->end(), name.begin(), name.end());
  XorBuffer(pack->data() + start, name.size(), keyBytes, 4);
}

void AppendPackEntry(Bytes* pack, const std::string& name, const Bytes& data, uint32_t key) {
  AppendPackHeader(pack, uint32_t(data.size()), uint32_t(name.size()));
  AppendPackName(pack, name, key);
  pack->insert(pack->end(), data.begin(), data.end());
}

// The data size is 0, so the next header follows the name directly. A count of 12 gives the name
// "*=12" with length 4.
void AppendPackCountEntry(Bytes* pack, long long count, uint32_t key) {
  std::string name = "*=" + std::to_string(count);
  AppendPackHeader(pack, 0, uint32_t(name.size()));
  AppendPackName(pack, name, key);
}

bool BuildPack(const std::vector<PackEntry>& entries, uint32_t key, bool withCount, Bytes* pack,
               std::string* error) {
  std::set<std::string> seen;
  for (const PackEntry& e : entries) {
    if (e.name.empty() || e.name.size() >= kNameLimit) {
      *error = "entry name must hold 1 to 259 bytes: \"" + e.name + "\"";
      return false;
    }
    if (LooksLikeCountEntry(e.name)) {
      *error = "entry name reads as a count entry: \"" + e.name + "\"";
      return false;
    }
    // The size field has 32 bits; the cast in AppendPackEntry would silently cut a larger size.
    if (e.data.size() > 0xFFFFFFFFull) {
      *error = "entry too large: \"" + e.name + "\"";
      return false;
    }
    if (!seen.insert(FoldedName(e.name)).second) {
      *error = "two entries share the name \"" + e.name + "\" (names are compared without case)";
      return false;
    }
  }
  pack->clear();
  // The count leaves out the count entry itself: three files give "*=3" and then three entries.
  if (withCount) AppendPackCountEntry(pack, (long long)entries.size(), key);
  for (const PackEntry& e : entries) AppendPackEntry(pack, e.name, e.data, key);
  return true;
}

bool CollectPackFolder(const std::string& folder, std::vector<PackEntry>* entries, std::string* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    *error = "not a folder: " + folder;
    return false;
  }
  std::vector<std::pair<std::string, fs::path>> files;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // Folders are walked but get no entry, so an empty one leaves no trace in the pack.
    if (!it->is_regular_file(ec)) continue;
    files.emplace_back(fs::relative(it->path(), folder, ec).generic_string(), it->path());
  }
  if (ec) {
    *error = "cannot list " + folder + ": " + ec.message();
    return false;
  }
  // Directory iteration order is unspecified; sorting gives the same entry order on every run.
  std::sort(files.begin(), files.end());
  entries->clear();
  for (const auto& f : files) {
    PackEntry e;
    e.name = f.first;
    // A failed read returns with the entries gathered so far still in the list, so callers must
    // not use it after false.
    if (!ReadWholeFile(f.second.string(), &e.data, error)) return false;
    entries->push_back(std::move(e));
  }
  return true;
}
