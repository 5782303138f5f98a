#include "PackFile.h"

#include <memory>
#include <string_view>

#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "PackDirectory.h"
#include "win32/Win32File.h"

namespace {

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c; }

// The wanted name narrowed and folded as the stored names are; false when no entry can carry it.
bool FoldedWanted(const WCHAR* name, const PackHandle* pack, char (&wanted)[kPackNameLimit], size_t* length) {
  if (!name || !name[0] || !pack || !pack->file) return false;
  *length = StrLenW(name);
  if (*length >= kPackNameLimit) return false;
  WideToNarrow(name, wanted, kPackNameLimit);
  for (size_t i = 0; i < *length; ++i) wanted[i] = FoldAscii(wanted[i]);
  return true;
}

HRESULT Found(PackHandle* pack, const WCHAR* name, long long dataStart, DWORD dataSize) {
  if (std::fseek(pack->file, static_cast<long>(dataStart), SEEK_SET) != 0) return RESULT_FAIL;
  pack->entrySize = dataSize;
  StrCopy(pack->entryName, MAX_PATH, name);
  return RESULT_OK;
}

// The directories of the packs looked up lately, each valid while its handle, file, offset and
// file stamp stay what they were when it was read.
struct CachedDirectory {
  DWORD key = 0;
  FILE* file = nullptr;
  DWORD directoryOffset = 0;
  FileStamp stamp{};
  // The frame in which the stamp was last found unchanged.
  unsigned long long checkedFrame = 0;
  bool readable = false;
  PackDirectory directory;
};

constexpr size_t kCachedDirectories = 4;
std::unique_ptr<CachedDirectory> g_cache[kCachedDirectories];
DWORD g_lastKey = 0;
unsigned long long g_frame = 1;

// The handle's directory when its stamp was already checked in this frame, else null.
CachedDirectory* CheckedThisFrame(const PackHandle* pack) {
  if (pack->indexKey == 0) return nullptr;
  for (const auto& slot : g_cache) {
    CachedDirectory* c = slot.get();
    if (c && c->key == pack->indexKey) {
      bool same = c->file == pack->file && c->directoryOffset == pack->directoryOffset && c->checkedFrame == g_frame;
      return same ? c : nullptr;
    }
  }
  return nullptr;
}

CachedDirectory* DirectoryFor(PackHandle* pack, const FileStamp& stamp) {
  size_t slot = kCachedDirectories;
  for (size_t i = 0; i < kCachedDirectories; ++i) {
    CachedDirectory* c = g_cache[i].get();
    if (!c) {
      if (slot == kCachedDirectories) slot = i;
      continue;
    }
    if (pack->indexKey != 0 && c->key == pack->indexKey) {
      if (c->file == pack->file && c->directoryOffset == pack->directoryOffset && c->stamp == stamp) return c;
      slot = i;
      break;
    }
  }
  // Without a free slot the oldest directory (the lowest key) makes way.
  if (slot == kCachedDirectories) {
    slot = 0;
    for (size_t i = 1; i < kCachedDirectories; ++i) {
      if (g_cache[i]->key < g_cache[slot]->key) slot = i;
    }
  }
  if (!g_cache[slot]) g_cache[slot].reset(new CachedDirectory());
  CachedDirectory* c = g_cache[slot].get();
  if (pack->indexKey == 0 || c->key != pack->indexKey) pack->indexKey = ++g_lastKey;
  c->key = pack->indexKey;
  c->file = pack->file;
  c->directoryOffset = pack->directoryOffset;
  c->readable = c->directory.Read(pack->file, pack->directoryOffset);
  // Reading flushed whatever the stream still held, so the stamp is taken after it.
  if (!GetFileStamp(pack->file, &c->stamp)) c->key = 0;
  return c;
}

}  // namespace

void PackNewFrame() { ++g_frame; }

HRESULT PackFindEntry(const WCHAR* name, PackHandle* pack) {
  char wanted[kPackNameLimit];
  size_t length;
  if (!FoldedWanted(name, pack, wanted, &length)) return RESULT_FAIL;
  CachedDirectory* c = CheckedThisFrame(pack);
  if (!c) {
    FileStamp stamp;
    if (!GetFileStamp(pack->file, &stamp)) return PackFindEntryByWalk(name, pack);
    c = DirectoryFor(pack, stamp);
    // A directory whose stamp could not be kept has no key and is read again next time.
    if (c->key != 0) c->checkedFrame = g_frame;
  }
  if (!c->readable) return RESULT_FAIL;
  const PackDirectory::Entry* e = c->directory.Find(std::string_view(wanted, length));
  return e ? Found(pack, name, e->dataStart, e->dataSize) : RESULT_FAIL;
}

HRESULT PackFindEntryByWalk(const WCHAR* name, PackHandle* pack) {
  char wanted[kPackNameLimit];
  size_t length;
  if (!FoldedWanted(name, pack, wanted, &length)) return RESULT_FAIL;
  const std::string_view folded(wanted, length);
  bool havePrefix = false, haveWhole = false;
  PackDirectory::Entry chosen{};
  bool readable = PackDirectory::Walk(pack->file, pack->directoryOffset, [&](std::string_view entry, long long start, DWORD size) {
    if (entry.substr(0, folded.size()) != folded) return false;
    // An earlier entry that only begins with the name (a backup copy "x.png.bak") is kept in
    // case no entry has the whole name.
    if (entry.size() == folded.size()) haveWhole = true;
    if (haveWhole || !havePrefix) chosen = PackDirectory::Entry{start, size};
    havePrefix = true;
    return haveWhole;
  });
  if (!readable || !havePrefix) return RESULT_FAIL;
  return Found(pack, name, chosen.dataStart, chosen.dataSize);
}
