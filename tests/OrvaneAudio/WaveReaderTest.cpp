/*
 * Feeds WAV images built in memory by RiffBuilder to CWaveReader and checks the format, data size
 * and bytes it gives back. The fixture holds one reader and a copy of the image: Open picks the
 * file or memory route from the test parameter, ReadAll then drains the data, and TearDown closes
 * before deleting the file. Well-formed, truncated, placeholder-sized and damaged images go
 * through that fixture. The plain tests at the end cover calls with nothing open, headerless
 * blocks and reopening.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "RiffBuilder.h"
#include "CWaveReader.h"

namespace {

using Bytes = std::vector<uint8_t>;
using R = RiffBuilder;

// Comparisons use this exact value, so a different failure code also fails the test.
const HRESULT kFail = HRESULT(0x80000001);

// The first argument is taken by value, so the caller's vector stays as it was.
Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Opens the same bytes as a file and as a WAV block in memory, so every case runs on both.
class WaveReaderTest : public testing::TestWithParam<bool> {
 protected:
  // The reader is closed first because Windows does not delete a file that is still held open. For
  // the memory route path_ stays empty and there is nothing to delete.
  void TearDown() override {
    reader_.Close();
    if (!path_.empty()) std::remove(path_.c_str());
  }

  // The copy in bytes_ outlives the temporaries that most tests pass in, so the memory block stays
  // valid for the reads that follow Open.
  HRESULT Open(const Bytes& bytes) {
    bytes_ = bytes;
    if (!GetParam()) return reader_.OpenWaveMemory(bytes_.data(), DWORD(bytes_.size()));
    path_ = std::string("wave_reader_") + testing::UnitTest::GetInstance()->current_test_info()->name();
    // A parameterised test's name holds a slash, as in "DamagedFilesAreRefused/File", which would
    // otherwise point into a folder that does not exist.
    for (char& c : path_) {
      if (c == '/') c = '_';
    }
    FILE* f = std::fopen(path_.c_str(), "wb");
    if (!f) return kFail;
    // An empty image skips the write, yet the file has already been created, so the reader meets a
    // real file of zero length.
    if (!bytes_.empty()) std::fwrite(bytes_.data(), 1, bytes_.size(), f);
    std::fclose(f);
    // Widening char by char is enough because the path is plain ASCII.
    return reader_.OpenFile(std::u16string(path_.begin(), path_.end()).c_str());
  }

  // Reads the data in pieces of the given size until a read gives nothing.
  Bytes ReadAll(DWORD piece) {
    Bytes out;
    std::vector<uint8_t> buffer(piece);
    // The bound keeps a reader that never reports zero bytes from hanging the test.
    for (int guard = 0; guard < 100000; ++guard) {
      // Starts nonzero, so the loop ends on a zero that Read itself has written.
      DWORD count = 12345;
      // An ASSERT macro returns without a value and would not compile in a function that returns
      // Bytes.
      EXPECT_EQ(reader_.Read(buffer.data(), piece, &count), 0);
      if (count == 0) break;
      out.insert(out.end(), buffer.begin(), buffer.begin() + count);
    }
    return out;
  }

  // Members are destroyed in reverse order, bytes_ before reader_, so the Close in TearDown runs
  // while the block still exists.
  CWaveReader reader_{nullptr};
  Bytes bytes_;
  std::string path_;
};

struct Layout {
  WORD channels;
  WORD bits;
  DWORD rate;
};

TEST_P(WaveReaderTest, PcmLayoutsGiveTheirFormatAndSamples) {
  for (Layout l : {Layout{1, 8, 11025}, Layout{2, 8, 22050}, Layout{1, 16, 44100}, Layout{2, 16, 48000}}) {
    SCOPED_TRACE(testing::Message() << l.channels << "ch " << l.bits << "bit " << l.rate);
    Bytes samples;
    // 301 frames make the last 64-byte read a short one in each layout: 8-bit mono gives 301 = 4 x
    // 64 + 45. The byte pattern repeats after 256 bytes, so neighbouring pieces differ and a piece
    // read twice would show.
    for (int i = 0; i < 301 * l.channels * l.bits / 8; ++i) samples.push_back(uint8_t(i * 7 + 3));
    ASSERT_EQ(Open(R::Wave(l.channels, l.rate, l.bits, samples)), 0);
    const WAVEFORMATEX* f = reader_.GetFormat();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(f->nChannels, l.channels);
    EXPECT_EQ(f->nSamplesPerSec, l.rate);
    EXPECT_EQ(f->wBitsPerSample, l.bits);
    EXPECT_EQ(f->nBlockAlign, l.channels * l.bits / 8);
    EXPECT_EQ(f->nAvgBytesPerSec, l.rate * l.channels * l.bits / 8);
    EXPECT_EQ(f->cbSize, 0);
    EXPECT_EQ(reader_.GetDataSize(), samples.size());
    EXPECT_EQ(ReadAll(64), samples);
    // Closing inside the loop frees the file, since the next layout is written under the same
    // name.
    reader_.Close();
    EXPECT_EQ(reader_.GetFormat(), nullptr);
  }
}

TEST_P(WaveReaderTest, ReadsGiveWhatIsLeftThenNothingAndSeekDataRewinds) {
  const Bytes samples = R::Samples16({1, 2, 3, 4, 5});
  ASSERT_EQ(Open(R::Wave(1, 8000, 16, samples)), 0);
  uint8_t buffer[32];
  DWORD count = 0;
  ASSERT_EQ(reader_.Read(buffer, 4, &count), 0);
  EXPECT_EQ(count, 4u);
  ASSERT_EQ(reader_.Read(buffer, 32, &count), 0);
  // Ten data bytes less the four already read leave six. A request that passes the end succeeds
  // and reports the shorter count.
  EXPECT_EQ(count, 6u);
  EXPECT_EQ(0, memcmp(buffer, samples.data() + 4, 6));
  ASSERT_EQ(reader_.Read(buffer, 32, &count), 0);
  EXPECT_EQ(count, 0u);

  ASSERT_EQ(reader_.SeekData(), 0);
  ASSERT_EQ(reader_.Read(buffer, 32, &count), 0);
  EXPECT_EQ(count, 10u);
  EXPECT_EQ(0, memcmp(buffer, samples.data(), 10));
  EXPECT_EQ(reader_.Read(nullptr, 4, &count), kFail);
  EXPECT_EQ(reader_.Read(buffer, 4, nullptr), kFail);
}

// The data chunk claims more than the file holds: reads give the bytes that are there.
TEST_P(WaveReaderTest, TruncatedDataGivesTheBytesThatAreThere) {
  Bytes samples;
  for (int i = 0; i < 20000; ++i) samples.push_back(uint8_t(i * 13));
  Bytes wave = R::Wave(1, 22050, 8, samples);
  // Claim 30,000 data bytes (and a RIFF size to match), then cut the file after 20,000.
  Bytes claimed = R::List("RIFF", "WAVE", {R::Format(1, 1, 22050, 8), R::Chunk("data", samples, 30000)}, 4 + 24 + 8 + 30000);
  // The false claim sits in the size fields alone: both images are 12 + 24 + 8 + 20,000 = 20,044
  // bytes long.
  ASSERT_EQ(claimed.size(), wave.size());
  ASSERT_EQ(Open(claimed), 0);
  // The reported size is still the claimed one; the shortfall shows in the count that Read
  // returns.
  EXPECT_EQ(reader_.GetDataSize(), 30000u);
  std::vector<uint8_t> buffer(30000, 0xEE);
  DWORD count = 0;
  ASSERT_EQ(reader_.Read(buffer.data(), 30000, &count), 0);
  EXPECT_EQ(count, 20000u);
  EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 20000), samples);
  ASSERT_EQ(reader_.Read(buffer.data(), 30000, &count), 0);
  EXPECT_EQ(count, 0u);
}

// Sizes left as placeholders by a writer that streamed the file: the data is what the file holds
// (to the RIFF chunk's end when that lies inside the file), in whole frames.
TEST_P(WaveReaderTest, PlaceholderSizesGiveTheBytesThatAreThere) {
  const Bytes samples = R::Samples16({1, 2, 3, 4, 5, 6});
  const Bytes list = R::Chunk("LIST", {'I', 'N', 'F', 'O'});
  struct Case {
    const char* what;
    Bytes wave;
    Bytes data;
  };
  // The samples are 12 bytes. In the second case the true RIFF size keeps the trailing chunk out
  // of the data. In the third that chunk lies inside the RIFF, so its 8 + 4 bytes count as data
  // and give 24. In the fourth, 14 bytes hold three whole 4-byte frames, so the last two are
  // dropped.
  const Case cases[] = {
      {"RIFF and data all ones", R::List("RIFF", "WAVE", {R::Format(1, 2, 8000, 16), R::Chunk("data", samples, 0xFFFFFFFF)}, 0xFFFFFFFF), samples},
      {"data past its RIFF chunk, a chunk after the RIFF", Concat(R::List("RIFF", "WAVE", {R::Format(1, 2, 8000, 16), R::Chunk("data", samples, 1000)}), list), samples},
      {"data all ones, a chunk after it", R::List("RIFF", "WAVE", {R::Format(1, 1, 8000, 8), R::Chunk("data", samples, 0xFFFFFFFF), list}), Concat(samples, list)},
      {"half a frame at the end", R::List("RIFF", "WAVE", {R::Format(1, 2, 8000, 16), R::Chunk("data", Concat(samples, {9, 9}), 0xFFFFFFFF)}), samples},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Open(c.wave), 0);
    EXPECT_EQ(reader_.GetDataSize(), c.data.size());
    // Pieces of five bytes do not line up with the 4-byte frames: 12 bytes come as 5, 5 and 2. The
    // second pass shows that the corrected size survives the rewind.
    EXPECT_EQ(ReadAll(5), c.data);
    ASSERT_EQ(reader_.SeekData(), 0);
    EXPECT_EQ(ReadAll(64), c.data);
    reader_.Close();
  }
}

TEST_P(WaveReaderTest, LongerPcmFormatChunkStillGivesEighteenBytes) {
  const Bytes samples = R::Samples16({7, 8});
  Bytes fmt = R::Format(1, 1, 8000, 16, {0, 0, 0xAA, 0xBB});
  ASSERT_EQ(Open(R::List("RIFF", "WAVE", {fmt, R::Chunk("data", samples)})), 0);
  // The chunk holds 16 + 4 = 20 bytes. The extra-size word is 0 and the last two bytes are passed
  // over, so the data chunk is still found behind them.
  EXPECT_EQ(reader_.GetFormat()->cbSize, 0);
  EXPECT_EQ(ReadAll(16), samples);
}

TEST_P(WaveReaderTest, OtherFormatsKeepTheirExtraBytes) {
  // An ADPCM-like header: the extra-size word 4 and four extra bytes.
  Bytes fmt = R::Format(2, 1, 22050, 4, {4, 0, 0x11, 0x22, 0x33, 0x44});
  ASSERT_EQ(Open(R::List("RIFF", "WAVE", {fmt, R::Chunk("data", {1, 2, 3})})), 0);
  const WAVEFORMATEX* f = reader_.GetFormat();
  EXPECT_EQ(f->wFormatTag, 2);
  // Asserted before the extra bytes are touched, because they exist behind the structure just when
  // cbSize says so.
  ASSERT_EQ(f->cbSize, 4);
  const uint8_t* extra = reinterpret_cast<const uint8_t*>(f) + sizeof(WAVEFORMATEX);
  EXPECT_EQ(extra[0], 0x11);
  EXPECT_EQ(extra[3], 0x44);
}

// Chunks between "fmt " and "data", odd sizes with their pad bytes, an odd data chunk.
TEST_P(WaveReaderTest, DataIsFoundPastOtherAndOddSizedChunks) {
  const Bytes samples = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70};
  Bytes wave = R::List("RIFF", "WAVE",
                       {R::Chunk("junk", {1, 2, 3}), R::Format(1, 1, 8000, 8), R::List("LIST", "INFO", {R::Chunk("INAM", {'a', 'b', 'c'})}),
                        R::Chunk("fact", {9}), R::Chunk("data", samples), R::Chunk("smpl", {1, 2})});
  // A search that stepped by the bare chunk size would land on the pad byte after the three bytes
  // of "junk" and misread the next header.
  ASSERT_EQ(Open(wave), 0);
  // The pad byte behind the odd data chunk is not counted.
  EXPECT_EQ(reader_.GetDataSize(), 7u);
  EXPECT_EQ(ReadAll(3), samples);
}

struct BadFile {
  const char* what;
  Bytes bytes;
};

TEST_P(WaveReaderTest, DamagedFilesAreRefused) {
  const Bytes data = R::Chunk("data", {1, 2, 3, 4});
  // Each entry breaks one requirement and leaves the rest intact. "Short format" has 8 of the 16
  // basic bytes, and "extra past the chunk" announces 6 extra bytes where 2 follow.
  const std::vector<BadFile> cases = {
      {"empty", {}},
      {"another form type", R::List("RIFF", "AVI ", {R::Format(1, 1, 8000, 8), data})},
      {"not RIFF", R::List("LIST", "WAVE", {R::Format(1, 1, 8000, 8), data})},
      {"no format", R::List("RIFF", "WAVE", {data})},
      {"short format", R::List("RIFF", "WAVE", {R::Chunk("fmt ", {1, 0, 1, 0, 0x40, 0x1F, 0, 0}), data})},
      {"no data", R::List("RIFF", "WAVE", {R::Format(1, 1, 8000, 8)})},
      {"empty data", R::List("RIFF", "WAVE", {R::Format(1, 1, 8000, 8), R::Chunk("data", {})})},
      // A non-PCM format without its extra-size word: the next chunk's header is not read for it.
      {"no extra size", R::List("RIFF", "WAVE", {R::Format(2, 1, 8000, 4), data})},
      {"extra past the chunk", R::List("RIFF", "WAVE", {R::Format(2, 1, 8000, 4, {6, 0, 1, 2}), data})},
      {"format past the file", [] {
         Bytes b = R::List("RIFF", "WAVE", {R::Format(1, 1, 8000, 8)});
         // The image is 12 + 24 = 36 bytes; cutting 6 leaves 10 of the 16 format bytes.
         b.resize(b.size() - 6);
         return b;
       }()},
  };
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Open(c.bytes), kFail);
    // Close succeeds after a failed open too, which leaves the same reader ready for the next
    // case.
    EXPECT_EQ(reader_.Close(), 0);
    if (!path_.empty()) std::remove(path_.c_str());
  }
}

// The generated suffix becomes part of the test name, and through it of the file name in Open.
INSTANTIATE_TEST_SUITE_P(FileAndMemory, WaveReaderTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "File" : "Memory"; });

TEST(WaveReader, MissingFileAndReservedFormFail) {
  CWaveReader reader(nullptr);
  EXPECT_EQ(reader.Load(), 0);
  EXPECT_EQ(reader.OpenFile(u"no_such_folder/no_such.wav"), kFail);
  EXPECT_EQ(reader.OpenFile(nullptr), kFail);
  EXPECT_EQ(reader.OpenWaveMemory(nullptr, 10), kFail);
  EXPECT_EQ(reader.OpenReserved(1), kFail);
  uint8_t b[4];
  DWORD count = 0;
  // After the failed opens there is no source, so Read and SeekData fail while Close still returns
  // 0.
  EXPECT_EQ(reader.Read(b, 4, &count), kFail);
  EXPECT_EQ(reader.SeekData(), kFail);
  EXPECT_EQ(reader.Close(), 0);
}

// The bare form walks through a block of sample bytes with no header.
TEST(WaveReader, BareMemoryBlockIsReadInPiecesAndRewound) {
  const uint8_t block[] = {1, 2, 3, 4, 5, 6, 7};
  CWaveReader reader(nullptr);
  ASSERT_EQ(reader.OpenMemory(block, sizeof block), 0);
  // Without a header there is no format to report, though the block is open and readable.
  EXPECT_EQ(reader.GetFormat(), nullptr);
  uint8_t out[8] = {};
  DWORD count = 0;
  ASSERT_EQ(reader.Read(out, 5, &count), 0);
  EXPECT_EQ(count, 5u);
  ASSERT_EQ(reader.Read(out + 5, 5, &count), 0);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(0, memcmp(out, block, 7));
  ASSERT_EQ(reader.Read(out, 5, &count), 0);
  EXPECT_EQ(count, 0u);
  ASSERT_EQ(reader.SeekData(), 0);
  ASSERT_EQ(reader.Read(out, 3, &count), 0);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(reader.Close(), 0);
}

// A reader opened a second time gives its first file back.
TEST(WaveReader, ReopeningReplacesTheFirstSource) {
  const Bytes a = R::Wave(1, 8000, 8, {1, 2, 3});
  const Bytes b = R::Wave(2, 16000, 16, R::Samples16({9, 9}));
  CWaveReader reader(nullptr);
  ASSERT_EQ(reader.OpenWaveMemory(a.data(), DWORD(a.size())), 0);
  // Opened again with no Close between. The images differ in channels (1 and 2) and data size (3
  // and 4 bytes), so leftovers of the first would show.
  ASSERT_EQ(reader.OpenWaveMemory(b.data(), DWORD(b.size())), 0);
  EXPECT_EQ(reader.GetFormat()->nChannels, 2);
  EXPECT_EQ(reader.GetDataSize(), 4u);
  EXPECT_EQ(reader.Close(), 0);
}

}  // namespace
