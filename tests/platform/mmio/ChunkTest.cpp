/*
 * Walks RIFF files built in memory through the mmio calls and checks the chunk fields and the file
 * position after each step. A descent fills in a chunk record and leaves the position at the
 * chunk's contents, a read consumes them, and an ascent moves past the chunk to the next header;
 * the parent's record limits where a search may look. The parameterised tests run the same walk
 * for each kind of source, over well-formed files as well as truncated, oversized and broken ones.
 * Failed descents must leave the position where it was, so that a caller can try again.
 */
#include <gtest/gtest.h>

#include "MmioSources.h"
#include "RiffBuilder.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
// Each byte is widened to unsigned before its shift, as shifting a high byte by 24 in an int would
// reach the sign bit.
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

// The pattern 3, 10, 17 and so on repeats only after 256 bytes, so data read from a slightly wrong
// offset does not match.
Bytes Ramp(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 7 + 3);
  return b;
}

class Chunks : public MmioSourceTest {};

struct Layout {
  uint16_t channels;
  uint16_t bits;
};

// The walk a WAV reader makes: RIFF/WAVE, then "fmt " searched and read, then "data" searched.
TEST_P(Chunks, WalksWavesOfEveryPcmLayout) {
  for (Layout l : {Layout{1, 8}, Layout{2, 8}, Layout{1, 16}, Layout{2, 16}}) {
    SCOPED_TRACE(testing::Message() << l.channels << " channels, " << l.bits << " bits");
    MmioOpener opener;
    // 37 frames make the 8-bit mono case 37 bytes long, the one layout here that needs a pad byte;
    // the others have 74, 74 and 148.
    const Bytes samples = Ramp(l.channels * l.bits / 8 * 37);
    HMMIO h = opener.Open(GetParam(), RiffBuilder::Wave(l.channels, 22050, l.bits, samples));
    ASSERT_NE(h, nullptr);

    MMCKINFO riff = {};
    ASSERT_EQ(mmioDescend(h, &riff, nullptr, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(riff.ckid, FOURCC_RIFF);
    EXPECT_EQ(riff.fccType, mmioFOURCC('W', 'A', 'V', 'E'));
    // For a RIFF chunk the data offset points at the form type, at 8, while the position ends up
    // behind it, at 12.
    EXPECT_EQ(riff.dwDataOffset, 8u);
    // The size leaves out the eight bytes of the chunk's id and size fields.
    EXPECT_EQ(riff.cksize, opener.data.size() - 8);
    EXPECT_EQ(mmioSeek(h, 0, SEEK_CUR), 12);

    MMCKINFO fmt = {};
    fmt.ckid = mmioFOURCC('f', 'm', 't', ' ');
    ASSERT_EQ(mmioDescend(h, &fmt, &riff, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
    EXPECT_EQ(fmt.cksize, 16u);
    // The chunk header starts at 12 and takes eight bytes.
    EXPECT_EQ(fmt.dwDataOffset, 20u);
    uint8_t pcm[16];
    ASSERT_EQ(mmioRead(h, reinterpret_cast<HPSTR>(pcm), 16), 16);
    EXPECT_EQ(Le16(pcm), WAVE_FORMAT_PCM);
    EXPECT_EQ(Le16(pcm + 2), l.channels);
    EXPECT_EQ(Le32(pcm + 4), 22050u);
    // For 16-bit stereo this is 22050 * 2 * 16 / 8 = 88200 bytes a second.
    EXPECT_EQ(Le32(pcm + 8), 22050u * l.channels * l.bits / 8);
    EXPECT_EQ(Le16(pcm + 12), l.channels * l.bits / 8);
    EXPECT_EQ(Le16(pcm + 14), l.bits);
    ASSERT_EQ(mmioAscend(h, &fmt, 0), MMSYSERR_NOERROR);

    MMCKINFO data = {};
    data.ckid = mmioFOURCC('d', 'a', 't', 'a');
    ASSERT_EQ(mmioDescend(h, &data, &riff, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
    ASSERT_EQ(data.cksize, samples.size());
    // Ten bytes more than the chunk holds: a read stops at the end of the file, not at the end of
    // the chunk.
    Bytes got(samples.size() + 10);
    // Only the pad byte of an odd-sized data chunk follows the samples.
    EXPECT_EQ(mmioRead(h, reinterpret_cast<HPSTR>(got.data()), LONG(got.size())),
              LONG(samples.size() + (samples.size() & 1)));
    got.resize(samples.size());
    EXPECT_EQ(got, samples);
    EXPECT_EQ(mmioRead(h, reinterpret_cast<HPSTR>(got.data()), 4), 0);

    // Seeking back to just after the form type finds the data again, as a rewind does.
    ASSERT_EQ(mmioSeek(h, LONG(riff.dwDataOffset + 4), SEEK_SET), 12);
    MMCKINFO again = {};
    again.ckid = data.ckid;
    ASSERT_EQ(mmioDescend(h, &again, &riff, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
    EXPECT_EQ(again.dwDataOffset, data.dwDataOffset);
  }
}

// Odd-sized chunks are followed by a pad byte that both the search and the ascent skip.
TEST_P(Chunks, OddChunksArePaddedAndNestedListsWalk) {
  const Bytes name = {'t', 'o', 'n', 'e', 0};
  const Bytes file = RiffBuilder::List(
      "RIFF", "WAVE",
      {RiffBuilder::Format(1, 1, 8000, 8), RiffBuilder::Chunk("junk", {1, 2, 3}),
       RiffBuilder::List("LIST", "INFO", {RiffBuilder::Chunk("INAM", name)}), RiffBuilder::Chunk("data", {9, 8, 7, 6, 5})});
  HMMIO h = Open(file);
  ASSERT_NE(h, nullptr);
  MMCKINFO riff = {};
  ASSERT_EQ(mmioDescend(h, &riff, nullptr, 0), MMSYSERR_NOERROR);

  // fmt at 12 (+8+16 = 36), junk at 36 (+8+3+pad = 48), LIST at 48.
  struct Expected {
    FOURCC id;
    DWORD size;
    DWORD offset;
  };
  // The list's size of 18 is its type (4), the inner header (8), the name (5) and its pad byte
  // (1). Its data offset is 48 + 8 = 56, and the last chunk's is 56 + 18 + 8 = 82.
  const Expected walk[] = {{mmioFOURCC('f', 'm', 't', ' '), 16, 20},
                           {mmioFOURCC('j', 'u', 'n', 'k'), 3, 44},
                           {FOURCC_LIST, 4 + 8 + 5 + 1, 56},
                           {mmioFOURCC('d', 'a', 't', 'a'), 5, 56 + 18 + 8}};
  for (const Expected& e : walk) {
    MMCKINFO ck = {};
    ASSERT_EQ(mmioDescend(h, &ck, &riff, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(ck.ckid, e.id);
    EXPECT_EQ(ck.cksize, e.size);
    EXPECT_EQ(ck.dwDataOffset, e.offset);
    if (ck.ckid == FOURCC_LIST) {
      EXPECT_EQ(ck.fccType, mmioFOURCC('I', 'N', 'F', 'O'));
      MMCKINFO inam = {};
      ASSERT_EQ(mmioDescend(h, &inam, &ck, 0), MMSYSERR_NOERROR);
      EXPECT_EQ(inam.ckid, mmioFOURCC('I', 'N', 'A', 'M'));
      char text[5];
      ASSERT_EQ(mmioRead(h, text, 5), 5);
      EXPECT_STREQ(text, "tone");
      ASSERT_EQ(mmioAscend(h, &inam, 0), MMSYSERR_NOERROR);
      // The name's data runs from 68 to 73 and its pad byte takes the position to 74, which is the
      // list's end, 56 + 18.
      EXPECT_EQ(Tell(), LONG(ck.dwDataOffset + ck.cksize));
      MMCKINFO none = {};
      // The "data" chunk follows in the file, but the list as parent keeps the search inside its
      // own bounds.
      EXPECT_EQ(mmioDescend(h, &none, &ck, 0), MMIOERR_CHUNKNOTFOUND);
    }
    ASSERT_EQ(mmioAscend(h, &ck, 0), MMSYSERR_NOERROR);
    // For "junk" this is 44 + 3 + 1 = 48; the recorded size itself leaves the pad byte out.
    EXPECT_EQ(Tell(), LONG(ck.dwDataOffset + ck.cksize + (ck.cksize & 1)));
  }
  MMCKINFO end = {};
  EXPECT_EQ(mmioDescend(h, &end, &riff, 0), MMIOERR_CHUNKNOTFOUND);

  // The searches skip over the odd chunk and find lists by their type.
  ASSERT_EQ(mmioSeek(h, 12, SEEK_SET), 12);
  MMCKINFO info = {};
  info.fccType = mmioFOURCC('I', 'N', 'F', 'O');
  ASSERT_EQ(mmioDescend(h, &info, &riff, MMIO_FINDLIST), MMSYSERR_NOERROR);
  EXPECT_EQ(info.dwDataOffset, 56u);
  ASSERT_EQ(mmioSeek(h, 12, SEEK_SET), 12);
  MMCKINFO data = {};
  data.ckid = mmioFOURCC('d', 'a', 't', 'a');
  ASSERT_EQ(mmioDescend(h, &data, &riff, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
  uint8_t bytes[5];
  ASSERT_EQ(mmioRead(h, reinterpret_cast<HPSTR>(bytes), 5), 5);
  EXPECT_EQ(bytes[0], 9);
  EXPECT_EQ(bytes[4], 5);
}

TEST_P(Chunks, FindRiffTellsFormTypesApart) {
  HMMIO h = Open(RiffBuilder::List("RIFF", "AVI ", {RiffBuilder::Chunk("data", {1, 2})}));
  ASSERT_NE(h, nullptr);
  MMCKINFO riff = {};
  riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
  EXPECT_EQ(mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF), MMIOERR_CHUNKNOTFOUND);
  // The failed search went back to the start, which lets the next one find the same header under
  // its real form type.
  EXPECT_EQ(Tell(), 0);
  riff.fccType = mmioFOURCC('A', 'V', 'I', ' ');
  EXPECT_EQ(mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF), MMSYSERR_NOERROR);
  MMCKINFO list = {};
  list.fccType = mmioFOURCC('I', 'N', 'F', 'O');
  EXPECT_EQ(mmioDescend(h, &list, &riff, MMIO_FINDLIST), MMIOERR_CHUNKNOTFOUND);
  // The search flags exclude each other, so a combination is refused instead of one being picked.
  EXPECT_EQ(mmioDescend(h, &list, &riff, MMIO_FINDLIST | MMIO_FINDCHUNK), MMSYSERR_INVALFLAG);
  EXPECT_EQ(mmioDescend(h, nullptr, &riff, 0), MMSYSERR_INVALPARAM);
  EXPECT_EQ(mmioDescend(nullptr, &list, &riff, 0), MMSYSERR_INVALHANDLE);
}

// A chunk whose size reaches past its parent is refused without moving the position.
TEST_P(Chunks, ChunkPastItsParentIsRefused) {
  // The last argument of "junk" is the size its header claims, 5000, although only four bytes
  // follow.
  Bytes file = RiffBuilder::List("RIFF", "WAVE",
                                 {RiffBuilder::Format(1, 1, 8000, 8), RiffBuilder::Chunk("junk", {1, 2, 3, 4}, 5000),
                                  RiffBuilder::Chunk("data", {1, 2})});
  HMMIO h = Open(file);
  ASSERT_NE(h, nullptr);
  MMCKINFO riff = {};
  ASSERT_EQ(mmioDescend(h, &riff, nullptr, 0), MMSYSERR_NOERROR);
  MMCKINFO data = {};
  data.ckid = mmioFOURCC('d', 'a', 't', 'a');
  // The search has to step over "junk" to reach "data", and there it meets the impossible size.
  EXPECT_EQ(mmioDescend(h, &data, &riff, MMIO_FINDCHUNK), MMIOERR_INVALIDFILE);
  EXPECT_EQ(Tell(), 12);
  // The chunk before it is still found.
  MMCKINFO fmt = {};
  fmt.ckid = mmioFOURCC('f', 'm', 't', ' ');
  EXPECT_EQ(mmioDescend(h, &fmt, &riff, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
}

// A file cut short: the chunks still claim their full sizes. The data chunk is entered, its reads
// stop at the end, and nothing can be found behind it.
TEST_P(Chunks, TruncatedFileReadsWhatIsThere) {
  Bytes file = RiffBuilder::Wave(2, 44100, 16, Ramp(400));
  // 12 bytes of RIFF header, 24 of format chunk and 8 of data header make the 44.
  const size_t keep = 44 + 10;  // header, fmt and data headers, then 10 sample bytes
  file.resize(keep);
  HMMIO h = Open(file);
  ASSERT_NE(h, nullptr);
  MMCKINFO riff = {};
  ASSERT_EQ(mmioDescend(h, &riff, nullptr, 0), MMSYSERR_NOERROR);
  // The claimed size still counts everything: 4 for the form type, 24, 8 and the 400 sample bytes.
  EXPECT_EQ(riff.cksize, 36u + 400u);
  MMCKINFO data = {};
  data.ckid = mmioFOURCC('d', 'a', 't', 'a');
  ASSERT_EQ(mmioDescend(h, &data, &riff, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
  EXPECT_EQ(data.cksize, 400u);
  uint8_t buf[400];
  EXPECT_EQ(mmioRead(h, reinterpret_cast<HPSTR>(buf), 400), 10);
  EXPECT_EQ(mmioRead(h, reinterpret_cast<HPSTR>(buf), 400), 0);
  ASSERT_EQ(mmioAscend(h, &data, 0), MMSYSERR_NOERROR);
  // The chunk claims to end at 44 + 400 = 444; the ascent stops at the real end, 54.
  EXPECT_EQ(Tell(), LONG(keep));
  MMCKINFO next = {};
  EXPECT_EQ(mmioDescend(h, &next, &riff, 0), MMIOERR_CHUNKNOTFOUND);
}

TEST_P(Chunks, SearchCannotSkipPastTheEndOfTheFile) {
  // Taken as a signed 32-bit number this size is -16, so a skip computed that way would go
  // backwards. With no parent given, only the end of the file limits the search.
  Bytes file = RiffBuilder::Chunk("junk", {1, 2, 3, 4}, 0xFFFFFFF0u);
  const Bytes data = RiffBuilder::Chunk("data", {1, 2});
  file.insert(file.end(), data.begin(), data.end());
  HMMIO h = Open(file);
  ASSERT_NE(h, nullptr);
  MMCKINFO ck = {};
  ck.ckid = mmioFOURCC('d', 'a', 't', 'a');
  // The "data" header is really in the file, but it lies inside the range "junk" claims, so it
  // does not count as a chunk of its own.
  EXPECT_EQ(mmioDescend(h, &ck, nullptr, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
  EXPECT_EQ(Tell(), 0);
  // Entered directly, the huge chunk is accepted and ascending from it stops at the file's end.
  ASSERT_EQ(mmioDescend(h, &ck, nullptr, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(ck.cksize, 0xFFFFFFF0u);
  ASSERT_EQ(mmioAscend(h, &ck, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(Tell(), LONG(file.size()));
}

struct BrokenHeader {
  const char* what;
  Bytes bytes;
  MMRESULT expected;
};

TEST_P(Chunks, BrokenHeadersFailCleanly) {
  // The size promises a form type, but the file ends right after the header.
  Bytes riffNoType = {'R', 'I', 'F', 'F', 4, 0, 0, 0};
  // The four type bytes are there, but a size of 2 cannot hold them. This counts as an invalid
  // file, whereas the headers cut short count as no chunk found.
  Bytes riffTooSmall = {'R', 'I', 'F', 'F', 2, 0, 0, 0, 'W', 'A', 'V', 'E'};
  const BrokenHeader cases[] = {
      {"empty", {}, MMIOERR_CHUNKNOTFOUND},
      {"five bytes", {'R', 'I', 'F', 'F', 1}, MMIOERR_CHUNKNOTFOUND},
      {"RIFF without its form type", riffNoType, MMIOERR_CHUNKNOTFOUND},
      {"RIFF smaller than its form type", riffTooSmall, MMIOERR_INVALIDFILE},
  };
  for (const BrokenHeader& c : cases) {
    SCOPED_TRACE(c.what);
    MmioOpener opener;
    HMMIO h = opener.Open(GetParam(), c.bytes);
    // Even the empty source opens; the error appears only at the descent.
    ASSERT_NE(h, nullptr);
    MMCKINFO ck = {};
    EXPECT_EQ(mmioDescend(h, &ck, nullptr, 0), c.expected);
    EXPECT_EQ(mmioSeek(h, 0, SEEK_CUR), 0);
  }
}

MMIO_ALL_SOURCES(Chunks);

}  // namespace
