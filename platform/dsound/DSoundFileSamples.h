// The samples of a buffer that plays a file's sample data where it lies: a read-only mapping of
// the file, whose pages the system reads in as the play reaches them, and which gives back the
// pages the play has left behind, so that a long sound holds only a little of itself in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class DSoundFileSamples {
 public:
  // The `bytes` bytes at `offset` of the file at the host path; null when the file cannot be
  // mapped or does not hold them all.
  static std::unique_ptr<DSoundFileSamples> Map(const char* hostPath, uint64_t offset, size_t bytes);
  ~DSoundFileSamples();
  DSoundFileSamples(const DSoundFileSamples&) = delete;
  DSoundFileSamples& operator=(const DSoundFileSamples&) = delete;

  const uint8_t* Data() const { return static_cast<const uint8_t*>(base_) + lead_; }
  // The play is at byte `at` of the data: once it has moved far enough since the last time, the
  // pages away from it are given back (read again from the file when the play comes back).
  void KeepAround(size_t at);

 private:
  DSoundFileSamples(void* base, size_t length, size_t lead, size_t bytes)
      : base_(base), length_(length), lead_(lead), bytes_(bytes) {}

  void* base_;
  size_t length_;
  // Where the data starts in the first page of the mapping.
  size_t lead_;
  size_t bytes_;
  // Where the pages were last given back; none yet.
  size_t kept_ = SIZE_MAX;
};
