// The raw writer's blocks of the labels and countdown layers: every field at its offset after
// the layer block, their defaults, and the mistakes refused with their line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "RawWriterTexts.h"

namespace {

// Reads the written bytes back from an offset, little-endian.
class Reader {
 public:
  Reader(const Bytes& bytes, size_t at) : m_bytes(bytes), m_at(at) {}
  uint32_t Take(int width) {
    uint32_t v = 0;
    for (int i = 0; i < width; ++i) v |= m_at < m_bytes.size() ? uint32_t(m_bytes[m_at++]) << (8 * i) : 0;
    return v;
  }
  float Float() {
    const uint32_t bits = Take(4);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  }
  bool AtEnd() const { return m_at == m_bytes.size(); }

 private:
  const Bytes& m_bytes;
  size_t m_at;
};

constexpr size_t kEmptyLayerBlock = 17;  // no parameter, no layer

TEST(RawInterfaceBlocks, LabelsFollowTheirCountAt23BytesEach) {
  const Bytes b = Written(
      "layers\n"
      "labels\n"
      "label layer=3 bottom=1 slide=260 at=1.5,-2,3 group=4\n"
      "label\n");
  ASSERT_EQ(b.size(), kEmptyLayerBlock + 4 + 2 * 23);
  Reader r(b, kEmptyLayerBlock);
  EXPECT_EQ(r.Take(4), 2u);
  EXPECT_EQ(r.Take(4), 3u);
  EXPECT_EQ(r.Take(1), 1u);
  EXPECT_EQ(r.Take(2), 260u);
  EXPECT_FLOAT_EQ(r.Float(), 1.5f);
  EXPECT_FLOAT_EQ(r.Float(), -2.0f);
  EXPECT_FLOAT_EQ(r.Float(), 3.0f);
  EXPECT_EQ(r.Take(4), 4u);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(r.Take(i == 1 ? 1 : i == 2 ? 2 : 4), 0u) << "defaults, field " << i;
  EXPECT_TRUE(r.AtEnd());

  // A count of another size for a damaged file, and fields after the labels.
  const Bytes damaged = Written("labels count=1000\nlabel\nu8 9\n");
  ASSERT_EQ(damaged.size(), 4u + 23 + 1);
  EXPECT_EQ(Reader(damaged, 0).Take(4), 1000u);
  EXPECT_EQ(damaged.back(), 9);
  EXPECT_EQ(Written("labels\n").size(), 4u) << "no labels: the count alone";
}

TEST(RawInterfaceBlocks, TheTimerBlockIsFourFloats) {
  Bytes b = Written("layers\ntimer text=512,40.5 spare=7 size=24\n");
  ASSERT_EQ(b.size(), kEmptyLayerBlock + 16);
  Reader r(b, kEmptyLayerBlock);
  EXPECT_FLOAT_EQ(r.Float(), 512.0f);
  EXPECT_FLOAT_EQ(r.Float(), 40.5f);
  EXPECT_FLOAT_EQ(r.Float(), 7.0f);
  EXPECT_FLOAT_EQ(r.Float(), 24.0f);
  b = Written("timer\n");
  Reader d(b, 0);
  EXPECT_FLOAT_EQ(d.Float(), 0.0f);
  EXPECT_FLOAT_EQ(d.Float(), 0.0f);
  EXPECT_FLOAT_EQ(d.Float(), 0.0f);
  EXPECT_FLOAT_EQ(d.Float(), 30.0f) << "the default size";
}

TEST(RawInterfaceBlocks, MistakesNameTheirLine) {
  EXPECT_EQ(Refused("label layer=1\n"), "line 1: label outside a labels block");
  EXPECT_EQ(Refused("labels\nlabel slide=70000\n"), "line 2: bad slide 70000");
  EXPECT_EQ(Refused("labels\nlabel at=1,2\n"), "line 2: at needs three numbers: 1,2");
  EXPECT_EQ(Refused("labels\nlabel colour=3\n"), "line 2: unknown label field colour");
  EXPECT_EQ(Refused("labels count=-1\n"), "line 1: bad count -1");
  EXPECT_EQ(Refused("timer text=1\n"), "line 1: text needs two numbers: 1");
  EXPECT_EQ(Refused("timer size=big\n"), "line 1: bad size big");
  EXPECT_EQ(Refused("timer speed=2\n"), "line 1: unknown timer field speed");
}

}  // namespace
