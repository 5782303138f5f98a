/*
 * Checks seeking, reading, direct buffer access and opening through the mmio calls. The Reads
 * tests run once per MmioSource and compare what comes back with a generated byte pattern, so a
 * wrong offset shows up as a wrong byte. The OpenFailures tests call mmioOpenW themselves, because
 * they need to choose the flags and look at the MMIOINFO it fills in. Files they create are
 * recorded in path_ and removed in TearDown.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "MmioSources.h"
#include "RiffBuilder.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Pattern(size_t n) {
  Bytes b(n);
  // The product alone repeats after 256 bytes; mixing in the block number makes neighbouring
  // blocks differ. Byte 0 is 0, while byte 256 has the same low product byte, 0, but becomes 1.
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t((i * 31) ^ (i >> 8));
  return b;
}

class Reads : public MmioSourceTest {};

TEST_P(Reads, SeekKeepsWithinTheFile) {
  HMMIO h = Open(Pattern(100));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(mmioSeek(h, 40, SEEK_SET), 40);
  EXPECT_EQ(mmioSeek(h, 10, SEEK_CUR), 50);
  EXPECT_EQ(mmioSeek(h, -5, SEEK_END), 95);
  EXPECT_EQ(mmioSeek(h, 0, SEEK_END), 100);
  // The end itself, 100, is a valid position, but one past it is not. The refused seeks leave the
  // position alone, which Tell confirms below.
  EXPECT_EQ(mmioSeek(h, 1, SEEK_END), -1);
  EXPECT_EQ(mmioSeek(h, -1, SEEK_SET), -1);
  EXPECT_EQ(mmioSeek(h, 0, 7), -1);
  EXPECT_EQ(Tell(), 100);
  char c;
  // Reading at the end is not an error and gives 0; a negative count is an error and gives -1.
  EXPECT_EQ(mmioRead(h, &c, 1), 0);
  EXPECT_EQ(mmioRead(h, &c, -1), -1);
  ASSERT_EQ(mmioSeek(h, 97, SEEK_SET), 97);
  char tail[10];
  // Only bytes 97, 98 and 99 remain, so a request for 10 returns 3.
  EXPECT_EQ(mmioRead(h, tail, 10), 3);
  EXPECT_EQ(uint8_t(tail[0]), opener_.data[97]);
}

// Reads of odd sizes across buffer refills and seeks back and forth give the file's bytes.
TEST_P(Reads, ReadsAndSeeksGiveTheFileBytes) {
  const Bytes bytes = Pattern(20000);
  HMMIO h = Open(bytes);
  ASSERT_NE(h, nullptr);
  Bytes got;
  char part[333];
  LONG n;
  while ((n = mmioRead(h, part, sizeof part)) > 0) got.insert(got.end(), part, part + n);
  // 20000 is 60 full parts of 333 and one of 20, after which a read gives 0; a failure would have
  // ended the loop with -1.
  EXPECT_EQ(n, 0);
  EXPECT_EQ(got, bytes);
  // The offsets jump both ways and sit on either side of 8192. Even 19990 leaves 10 bytes, so the
  // reads here all return the full 9.
  for (LONG at : {19990L, 3L, 8191L, 8192L, 0L, 12345L}) {
    ASSERT_EQ(mmioSeek(h, at, SEEK_SET), at);
    ASSERT_EQ(mmioRead(h, part, 9), std::min<LONG>(9, LONG(bytes.size()) - at));
    EXPECT_EQ(0, memcmp(part, bytes.data() + at, size_t(std::min<LONG>(9, LONG(bytes.size()) - at)))) << at;
  }
}

// The direct buffer walk: copy from pchNext, advance when the buffer runs out, hand the pointer
// back; afterwards plain reads go on from where the walk stopped.
TEST_P(Reads, DirectBufferAccessAgreesWithReads) {
  const Bytes bytes = Pattern(9000);
  HMMIO h = Open(bytes);
  ASSERT_NE(h, nullptr);
  // Starting at 5 puts the walk off the file's start, so a position counted from the buffer
  // instead of the file would show.
  ASSERT_EQ(mmioSeek(h, 5, SEEK_SET), 5);
  MMIOINFO info;
  ASSERT_EQ(mmioGetInfo(h, &info, 0), MMSYSERR_NOERROR);
  // Without a buffer there is nothing to walk, so this source ends here after checking the
  // refusal.
  if (GetParam() == MmioSource::FileUnbuffered) {
    EXPECT_EQ(info.pchBuffer, nullptr);
    EXPECT_EQ(mmioAdvance(h, &info, MMIO_READ), MMIOERR_UNBUFFERED);
    return;
  }
  EXPECT_EQ(info.fccIOProc, GetParam() == MmioSource::Memory ? FOURCC_MEM : FOURCC_DOS);
  Bytes got;
  const size_t want = 8000;
  while (got.size() < want) {
    // Equal pointers mean the buffer is used up. With 8995 bytes ahead and 8000 wanted, the
    // advance must bring more; the second check stops the loop from reading past the buffer if it
    // did not.
    if (info.pchNext == info.pchEndRead) {
      ASSERT_EQ(mmioAdvance(h, &info, MMIO_READ), MMSYSERR_NOERROR);
      ASSERT_NE(info.pchNext, info.pchEndRead);
    }
    got.push_back(uint8_t(*info.pchNext++));
  }
  // The walk moved pchNext only in the local copy; this call tells the handle, which then stands
  // at 8005.
  ASSERT_EQ(mmioSetInfo(h, &info, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(0, memcmp(got.data(), bytes.data() + 5, want));
  EXPECT_EQ(Tell(), LONG(5 + want));
  char rest[2000];
  // 9000 - 5 - 8000 leaves 995 bytes, fewer than the 2000 asked for.
  ASSERT_EQ(mmioRead(h, rest, sizeof rest), LONG(bytes.size() - 5 - want));
  EXPECT_EQ(0, memcmp(rest, bytes.data() + 5 + want, bytes.size() - 5 - want));

  // At the end an advance succeeds with an empty buffer.
  ASSERT_EQ(mmioGetInfo(h, &info, 0), MMSYSERR_NOERROR);
  ASSERT_EQ(mmioAdvance(h, &info, MMIO_READ), MMSYSERR_NOERROR);
  EXPECT_EQ(info.pchNext, info.pchEndRead);
  // The handle was opened for reading only.
  EXPECT_EQ(mmioAdvance(h, &info, MMIO_WRITE), MMIOERR_CANNOTWRITE);

  // A read pointer outside the buffer is refused.
  MMIOINFO bad = info;
  bad.pchNext = info.pchEndRead + 1;
  EXPECT_EQ(mmioSetInfo(h, &bad, 0), MMSYSERR_INVALPARAM);
  EXPECT_EQ(mmioAdvance(h, &bad, MMIO_READ), MMSYSERR_INVALPARAM);
  bad.pchNext = info.pchBuffer - 1;
  EXPECT_EQ(mmioSetInfo(h, &bad, 0), MMSYSERR_INVALPARAM);
  // The refused structures must not have moved the handle from the end.
  EXPECT_EQ(Tell(), LONG(bytes.size()));
}

MMIO_ALL_SOURCES(Reads);

class OpenFailures : public testing::Test {
 protected:
  // Runs even when an ASSERT leaves the test early, so the file does not stay behind.
  void TearDown() override {
    if (!path_.empty()) unlink(path_.c_str());
  }
  std::string path_;
};

TEST_F(OpenFailures, MissingFilesFoldersAndUnsupportedModes) {
  MMIOINFO info = {};
  std::u16string missing = Utf8ToWide(MmioOpener::TempPath("missing.wav").c_str());
  EXPECT_EQ(mmioOpenW(missing.c_str(), &info, MMIO_READ | MMIO_ALLOCBUF), nullptr);
  EXPECT_EQ(info.wErrorRet, UINT(MMIOERR_FILENOTFOUND));
  EXPECT_EQ(mmioOpenW(missing.c_str(), nullptr, MMIO_READ), nullptr);

  // A folder exists but is no file, so its error differs from that of a missing path.
  std::u16string folder = Utf8ToWide(testing::TempDir().c_str());
  info = {};
  EXPECT_EQ(mmioOpenW(folder.c_str(), &info, MMIO_READ), nullptr);
  EXPECT_EQ(info.wErrorRet, UINT(MMIOERR_CANNOTOPEN));

  path_ = MmioOpener::TempPath("present.wav");
  ASSERT_TRUE(MmioOpener::WriteFile(path_, Pattern(10)));
  std::u16string present = Utf8ToWide(path_.c_str());
  // The file exists and is readable, so the refusal can come from the flags alone.
  for (DWORD flags : {DWORD(MMIO_WRITE), DWORD(MMIO_READWRITE), DWORD(MMIO_CREATE), DWORD(MMIO_DELETE),
                      DWORD(MMIO_PARSE), DWORD(MMIO_EXIST)}) {
    info = {};
    EXPECT_EQ(mmioOpenW(present.c_str(), &info, flags), nullptr) << flags;
    EXPECT_EQ(info.wErrorRet, UINT(MMSYSERR_INVALFLAG));
  }

  // Naming the memory source without giving it a buffer is a parameter error.
  info = {};
  info.fccIOProc = FOURCC_MEM;
  EXPECT_EQ(mmioOpenW(nullptr, &info, MMIO_READ), nullptr);
  EXPECT_EQ(info.wErrorRet, UINT(MMSYSERR_INVALPARAM));
  info = {};
  info.fccIOProc = mmioFOURCC('Z', 'I', 'P', ' ');
  EXPECT_EQ(mmioOpenW(present.c_str(), &info, MMIO_READ), nullptr);
  EXPECT_EQ(mmioOpenW(nullptr, nullptr, MMIO_READ), nullptr);
  EXPECT_EQ(mmioClose(nullptr, 0), UINT(MMSYSERR_INVALHANDLE));
}

// Paths travel as the game writes them: backslashes and another letter case still open the file.
TEST_F(OpenFailures, WindowsStylePathOpensTheFile) {
  const std::string folder = MmioOpener::TempPath("Sounds");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  path_ = folder + "/Click.WAV";
  ASSERT_TRUE(MmioOpener::WriteFile(path_, RiffBuilder::Wave(1, 8000, 8, {0x80, 0x90})));
  // The file name changes case and the separator changes, while the folder part keeps the case it
  // was created with.
  std::string windows = folder + "\\click.wav";
  MMIOINFO info = {};
  HMMIO h = mmioOpenW(Utf8ToWide(windows.c_str()).c_str(), &info, MMIO_READ | MMIO_ALLOCBUF);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(info.hmmio, h);
  // The size went in as 0 with MMIO_ALLOCBUF, and the size chosen is reported back.
  EXPECT_EQ(info.cchBuffer, MMIO_DEFAULTBUFFER);
  MMCKINFO riff = {};
  riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
  EXPECT_EQ(mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF), MMSYSERR_NOERROR);
  EXPECT_EQ(mmioClose(h, 0), UINT(MMSYSERR_NOERROR));
  // TearDown removes a file but no folder, and rmdir needs the folder empty, so both go here and
  // path_ is cleared.
  unlink(path_.c_str());
  rmdir(folder.c_str());
  path_.clear();
}

}  // namespace
