/*
 * Reads entries of one pack through CStreamPacker and checks that a stream keeps to its own entry
 * and position although the streams share the handle's file. A lookup comes first and sets the
 * handle to an entry; Open then takes that up, after which other lookups may move the handle. The
 * fixture puts the video between two other entries, so bytes read from a neighbour would show.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CStreamPacker.h"
#include "OrvaneResult.h"
#include "PackFile.h"
#include "PackFixture.h"

namespace {

// Twenty letters repeat from first: with 'A', byte 190 is 'K', since 190 % 20 is 10.
std::string Pattern(size_t n, char first) {
  std::string s(n, ' ');
  for (size_t i = 0; i < n; ++i) s[i] = char(first + i % 20);
  return s;
}

class PackStream : public testing::Test {
 protected:
  PackStream()
      : pack_(MakePack({{"head.bin", BytesOf(Pattern(300, 'a'))},
                        {"video.ogv", BytesOf(Pattern(200, 'A'))},
                        {"tail.bin", BytesOf("next entry")}})) {}

  // The lookup must come before Open, as the stream learns its entry from the handle and is given
  // no name.
  std::unique_ptr<CStreamPacker> OpenEntry(const char16_t* name, DWORD flags = STREAM_READ) {
    EXPECT_EQ(PackFindEntry(name, &pack_.handle), RESULT_OK);
    auto stream = std::make_unique<CStreamPacker>(flags, &pack_.handle);
    EXPECT_EQ(stream->Open(), RESULT_OK);
    return stream;
  }

  OpenPack pack_;
};

}  // namespace

TEST_F(PackStream, OpenRefusesWritingAndMissingPacks) {
  ASSERT_EQ(PackFindEntry(u"video.ogv", &pack_.handle), RESULT_OK);
  CStreamPacker writing(STREAM_READ | STREAM_WRITE, &pack_.handle);
  EXPECT_EQ(writing.Open(), RESULT_FAIL);
  CStreamPacker none(STREAM_READ, nullptr);
  EXPECT_EQ(none.Open(), RESULT_FAIL);
  PackHandle closed{};
  CStreamPacker noFile(STREAM_READ, &closed);
  EXPECT_EQ(noFile.Open(), RESULT_FAIL);
  char c;
  EXPECT_FALSE(none.Read(&c, 1, 1));
  auto stream = OpenEntry(u"video.ogv");
  EXPECT_FALSE(stream->Write("x", 1, 1));
}

TEST_F(PackStream, SeekAndRewindStayInsideTheEntry) {
  auto stream = OpenEntry(u"head.bin");
  char buffer[120];
  ASSERT_TRUE(stream->Read(buffer, 1, 100));
  EXPECT_EQ(stream->Tell(), 100);
  ASSERT_TRUE(stream->Seek(20, 0));
  ASSERT_TRUE(stream->Read(buffer, 1, 5));
  EXPECT_EQ(std::string(buffer, 5), Pattern(300, 'a').substr(20, 5));
  ASSERT_TRUE(stream->Seek(-10, 2));
  EXPECT_EQ(stream->Tell(), 290);
  ASSERT_TRUE(stream->Seek(-40, 1));
  EXPECT_EQ(stream->Tell(), 250);
  // From 250, a step of -251 would land at -1, before the entry; a refused seek leaves the
  // position alone.
  EXPECT_FALSE(stream->Seek(-251, 1));
  EXPECT_FALSE(stream->Seek(0, 3));
  EXPECT_EQ(stream->Tell(), 250);
  ASSERT_TRUE(stream->Rewind());
  ASSERT_TRUE(stream->Read(buffer, 4, 2));
  EXPECT_EQ(std::string(buffer, 8), "abcdefgh");
}

TEST_F(PackStream, ReadsNeverReachTheNextEntry) {
  auto stream = OpenEntry(u"video.ogv");
  char buffer[256];
  ASSERT_TRUE(stream->Seek(190, 0));
  // 190 + 16 passes the 200-byte end, so the read fails yet still delivers the last 10 bytes.
  EXPECT_FALSE(stream->Read(buffer, 1, 16));
  EXPECT_EQ(std::string(buffer, 10), Pattern(200, 'A').substr(190));
  EXPECT_EQ(std::string(buffer, 16).find("next"), std::string::npos);
  // The position grew by the whole request, so an end-of-file loop ends.
  EXPECT_EQ(stream->Tell(), 206);
  EXPECT_TRUE(stream->IsEOF());

  ASSERT_TRUE(stream->Seek(0, 2));
  // Standing exactly at the end is not yet end of file; a read must first ask for more.
  EXPECT_FALSE(stream->IsEOF());
  EXPECT_TRUE(stream->Read(buffer, 1, 0));
  EXPECT_FALSE(stream->Read(buffer, 1, 1));
  EXPECT_TRUE(stream->IsEOF());

  int loops = 0;
  stream->Rewind();
  while (!stream->IsEOF() && loops < 100) {
    stream->Read(buffer, 1, 64);
    ++loops;
  }
  // The positions after the reads are 64, 128, 192 and 256, and only the last passes 200.
  EXPECT_EQ(loops, 4);
}

TEST_F(PackStream, OtherLookupsBetweenReadsDoNotDisturbAStream) {
  auto video = OpenEntry(u"video.ogv");
  auto head = OpenEntry(u"head.bin");
  std::string expectedVideo = Pattern(200, 'A'), expectedHead = Pattern(300, 'a');
  std::string gotVideo, gotHead;
  char buffer[50];
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(video->Read(buffer, 1, 50));
    gotVideo.append(buffer, 50);
    // Moves the shared file and handle to a third entry, so the next read has to find its own
    // place again.
    ASSERT_EQ(PackFindEntry(u"tail.bin", &pack_.handle), RESULT_OK);
    ASSERT_TRUE(head->Read(buffer, 1, 50));
    gotHead.append(buffer, 50);
  }
  EXPECT_EQ(gotVideo, expectedVideo);
  EXPECT_EQ(gotHead, expectedHead.substr(0, 200));
}

TEST_F(PackStream, SwapsAfterReading) {
  Bytes data = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
  OpenPack pack(MakePack({{"words", data}}));
  ASSERT_EQ(PackFindEntry(u"words", &pack.handle), RESULT_OK);
  CStreamPacker stream(STREAM_READ | STREAM_SWAP_READ, &pack.handle);
  ASSERT_EQ(stream.Open(), RESULT_OK);
  WORD w[3];
  ASSERT_TRUE(stream.Read(w, 2, 3));
  // The bytes 01 02 load as 0x0201 on a little-endian machine, and the swap makes that 0x0102.
  EXPECT_EQ(w[0], 0x0102);
  EXPECT_EQ(w[2], 0x0506);
  // 2^62 times 8 is 2^65, which wraps to 0 in a 64-bit size_t; unchecked, it would look like an
  // empty read, which succeeds.
  EXPECT_FALSE(stream.Read(w, size_t(1) << 62, 8));
  EXPECT_TRUE(stream.IsEOF());
  EXPECT_EQ(stream.Close(), RESULT_OK);
  EXPECT_FALSE(stream.Rewind());
}
