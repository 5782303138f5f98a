#include "DSoundFileSamples.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <new>

namespace {

// How far the play moves between two givings back, and what is kept round it.
constexpr size_t kStride = 128 * 1024;
constexpr size_t kBehind = 8 * 1024;

size_t PageSize() {
  const long page = sysconf(_SC_PAGESIZE);
  return page > 0 ? size_t(page) : 4096;
}

}  // namespace

std::unique_ptr<DSoundFileSamples> DSoundFileSamples::Map(const char* hostPath, uint64_t offset, size_t bytes) {
  if (!hostPath || bytes == 0) return nullptr;
  const int fd = open(hostPath, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  // A file shorter than the data it claims would fault where it ends: such a file is not mapped.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) < offset ||
      uint64_t(st.st_size) - offset < bytes) {
    close(fd);
    return nullptr;
  }
  const size_t page = PageSize();
  const uint64_t start = offset / page * page;
  const size_t lead = size_t(offset - start);
  const size_t length = lead + bytes;
  // The page cache may hold the file in blocks of up to megabytes, and a fault maps the whole
  // block it falls in: the file's cached pages are dropped first and read again as the play
  // reaches them, a page at a time (KeepAround reads the next stretch ahead).
  posix_fadvise(fd, off_t(start), off_t(length), POSIX_FADV_DONTNEED);
  void* base = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, off_t(start));
  close(fd);
  if (base == MAP_FAILED) return nullptr;
  madvise(base, length, MADV_RANDOM);
  std::unique_ptr<DSoundFileSamples> samples(new (std::nothrow) DSoundFileSamples(base, length, lead, bytes));
  if (!samples) munmap(base, length);
  return samples;
}

DSoundFileSamples::~DSoundFileSamples() { munmap(base_, length_); }

void DSoundFileSamples::KeepAround(size_t at) {
  if (at >= bytes_) return;
  if (kept_ != SIZE_MAX && (at + bytes_ - kept_) % bytes_ < kStride) return;
  kept_ = at;
  const size_t page = PageSize();
  const size_t here = lead_ + at;
  const size_t from = (here > kBehind ? here - kBehind : 0) / page * page;
  const size_t to = (here + kStride + kBehind + page - 1) / page * page;
  uint8_t* base = static_cast<uint8_t*>(base_);
  if (from > 0) madvise(base, from, MADV_DONTNEED);
  if (to < length_) madvise(base + to, length_ - to, MADV_DONTNEED);
  madvise(base + from, std::min(to, length_) - from, MADV_WILLNEED);
}
