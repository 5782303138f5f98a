// Damaged .3dx files are refused with 0x80000001 and leave the record that was loaded before.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "C3DObjectRaw.h"
#include "MeshBytes.h"
#include "MeshRecords.h"
#include "OrvaneResult.h"

namespace {

void Put32(Bytes* bytes, size_t offset, uint32_t value) {
  // Writes the low byte first whatever the host's byte order, so 260 becomes 04 01 00 00. The four
  // bytes must already exist.
  for (int i = 0; i < 4; ++i) (*bytes)[offset + i] = (value >> (8 * i)) & 0xFF;
}

// Each test starts with a good quad loaded into raw. A refused load must leave that record whole,
// which ExpectQuadKept checks by its vertex count and texture name.
class Mesh3dxCorruptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Bytes quad = QuadBytes();
    ASSERT_EQ(raw.LoadFromAddress(quad.data(), DWORD(quad.size()), u"quad.3dx"), 0);
  }
  HRESULT Load(const Bytes& bytes) { return raw.LoadFromAddress(bytes.data(), DWORD(bytes.size()), u"bad.3dx"); }
  void ExpectQuadKept() {
    ASSERT_NE(raw.GetData(), nullptr);
    EXPECT_EQ(raw.GetData()->vertexCount, 4u);
    EXPECT_STREQ(raw.GetData()->textureNames[0], "quad.png");
  }

  // Declared before raw, which keeps a pointer to it: members are built in this order and
  // destroyed in reverse.
  std::unique_ptr<WorldData> world = MakeWorldData();
  C3DObjectRaw raw{world.get()};
};

TEST_F(Mesh3dxCorruptTest, EveryTruncationIsRefused) {
  C3DObjectRaw full(world.get());
  BuildFullRecord(&full, world.get());
  Bytes image = WriteImage(full, k3dxAllSections);
  // Tries each length from 0 up to one byte short of the image. The whole image loads at the end,
  // which shows that the cut alone caused the refusals.
  for (size_t n = 0; n < image.size(); ++n) {
    Bytes cut(image.begin(), image.begin() + n);
    ASSERT_EQ(Load(cut), RESULT_FAIL) << "length " << n;
  }
  ExpectQuadKept();
  EXPECT_EQ(Load(image), 0);
}

TEST_F(Mesh3dxCorruptTest, FieldsOutsideTheRecordAreRefused) {
  // Offsets into the 252-byte quad.
  struct Case {
    const char* what;
    size_t offset;
    // Several values are just one step too far: the quad has 4 vertices, so a group that starts at
    // vertex 1 or claims 5 runs past the end. The huge ones would wrap or turn negative in
    // careless arithmetic. A name of 260 bytes leaves no room for the closing zero in its slot.
    uint32_t value;
  } cases[] = {
      {"group count", 0, 0xFFFFFFFF},   {"group count 2", 0, 2},
      {"vertex count", 4, 0xFFFFFFFF},  {"index count", 8, 0x7FFFFFFF},
      {"version", 12, 3},               {"version 64", 12, 64},
      {"id", 20, 1},                    {"negative id", 20, 0xFFFFFFFF},
      {"first vertex", 28, 1},          {"negative first vertex", 28, 0x80000000},
      {"vertex count of group", 32, 5}, {"first index", 36, 1},
      {"index count of group", 40, 5},  {"huge index count", 40, 0x7FFFFFFF},
      {"primitive count", 44, 3},       {"negative primitive count", 44, 0xFFFFFFFF},
      {"primitive type", 48, 6},        {"name of 260 bytes", 56, 260},
      {"huge name", 56, 0xFFFFFFF0},    {"index width word", 240, 2},
  };
  for (const Case& c : cases) {
    Bytes bytes = QuadBytes();
    Put32(&bytes, c.offset, c.value);
    EXPECT_EQ(Load(bytes), RESULT_FAIL) << c.what;
    ExpectQuadKept();
  }
  // An index naming a vertex beyond the mesh.
  Bytes bytes = QuadBytes();
  // The indices are the last 8 bytes, two each from offset 244, so byte 250 is the low byte of the
  // fourth. The value 4 is one beyond the last vertex, 3.
  bytes[250] = 4;
  EXPECT_EQ(Load(bytes), RESULT_FAIL);
  ExpectQuadKept();
}

TEST_F(Mesh3dxCorruptTest, CountsMustFitTheBytesThatFollow) {
  // Millions of vertices claimed with no field stored for any of them.
  ByteWriter w;
  // The header is five words: groups, vertices, indices, version and section flags. With no
  // sections there are no vertex bytes to hold the count against, so 1048576 vertices in 20 bytes
  // must be refused while 1000 are still accepted.
  w.U32(0).U32(1u << 20).U32(0).U32(32).U32(0);
  EXPECT_EQ(Load(w.bytes), RESULT_FAIL);
  ByteWriter fine;
  fine.U32(0).U32(1000).U32(0).U32(32).U32(0);
  EXPECT_EQ(Load(fine.bytes), 0);
  EXPECT_EQ(raw.GetData()->vertexCount, 1000u);
  // The load above replaced the quad, so it is loaded again for the check at the end.
  ASSERT_EQ(raw.LoadFromAddress(QuadBytes().data(), 252, u"quad.3dx"), 0);

  // Version 2 and 4 groups whose vertices run past the header's counts.
  ByteWriter v2;
  v2.U32(1).U32(1).U32(0).U32(2).U32(k3dxVertexSections).Field("a", 512).Zeros(96).U32(0).U32(1).U32(2).U32(0);
  // Supplies bytes for both vertices the group claims, so the refusal comes from the header's
  // count of 1 and not from missing data.
  v2.Zeros(2 * 72);
  EXPECT_EQ(Load(v2.bytes), RESULT_FAIL);
  ByteWriter v4;
  v4.U32(1).U32(1).U32(0).U32(4).U32(k3dxPosition).U32(0).U32(0).U32(2).U32(0).U32(0).U32(0).U32(1).U32(0);
  v4.Zeros(24);
  EXPECT_EQ(Load(v4.bytes), RESULT_FAIL);
  ExpectQuadKept();
}

TEST_F(Mesh3dxCorruptTest, NamesThatDoNotFitASlotAreRefused) {
  ByteWriter v2;
  // The 512-byte field holds all 300 characters, but a name slot in the record takes at most 259
  // and a closing zero.
  v2.U32(1).U32(0).U32(0).U32(2).U32(k3dxVertexSections).Field(std::string(300, 'x'), 512).Zeros(96);
  v2.U32(0).U32(1).U32(0).U32(0);
  EXPECT_EQ(Load(v2.bytes), RESULT_FAIL);
  // The same field with a name of 259 characters is fine.
  ByteWriter ok;
  ok.U32(1).U32(0).U32(0).U32(2).U32(k3dxVertexSections).Field(std::string(259, 'x'), 512).Zeros(96);
  ok.U32(0).U32(1).U32(0).U32(0);
  EXPECT_EQ(Load(ok.bytes), 0);
  EXPECT_EQ(std::strlen(raw.GetData()->textureNames[0]), 259u);
}

// A one-group version 32 file whose modifier section holds one channel of the given kind data.
Bytes WithModifier(uint32_t kind, const Bytes& data) {
  ByteWriter w;
  w.U32(1).U32(0).U32(0).U32(32).U32(k3dxModifiers);
  w.U32(0).U32(0).U32(0).U32(0).U32(0).U32(0).U32(0).U32(1).U32(0);
  w.U32(7).U32(7);
  // Each of the seven kinds gets a word, zero when it is absent. The chosen kind's word is
  // followed by its data, so kind must be below 7 for the data to be written.
  for (uint32_t k = 0; k < 7; ++k) {
    if (k == kind) {
      w.U32(7).Append(data);
    } else {
      w.U32(0);
    }
  }
  return w.bytes;
}

TEST_F(Mesh3dxCorruptTest, BadModifierDataIsRefused) {
  auto scale = [](uint32_t count, uint32_t group, float step, float duration) {
    ByteWriter w;
    w.U32(count).U32(group).U32(10).F32(step);
    // At most four keys are written whatever the count says, so a count of 1000000 gives a file
    // far shorter than it claims.
    for (uint32_t i = 0; i < count && i < 4; ++i) w.F32(duration).F32(1.0f);
    return w.bytes;
  };
  // A good channel must load first. The cases below change one value each, so a refusal is due to
  // that value.
  ASSERT_EQ(Load(WithModifier(0, scale(2, 0, 1.0f, 5.0f))), 0);
  ASSERT_NE(raw.GetData()->modifiers[0], nullptr);
  ASSERT_EQ(raw.LoadFromAddress(QuadBytes().data(), 252, u"quad.3dx"), 0);

  // The record has a single group, so group 1 is already beyond it. A step that is not a number
  // fails every comparison, so a check for step <= 0 alone would let it through.
  struct Case {
    const char* what;
    Bytes data;
  } cases[] = {
      {"no keys", scale(0, 0, 1.0f, 5.0f)},
      {"group beyond the record", scale(2, 1, 1.0f, 5.0f)},
      {"frame step of 0", scale(2, 0, 0.0f, 5.0f)},
      {"frame step not a number", scale(2, 0, std::nanf(""), 5.0f)},
      {"negative duration", scale(2, 0, 1.0f, -1.0f)},
      {"infinite duration", scale(2, 0, 1.0f, INFINITY)},
      {"more keys than bytes", scale(1000000, 0, 1.0f, 5.0f)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Load(WithModifier(0, c.data)), RESULT_FAIL) << c.what;
    ExpectQuadKept();
  }
  // Triangle keys whose size overflows.
  ByteWriter huge;
  // Two counts of 0xFFFFFFFF multiply to 1 in 32-bit arithmetic, so a size worked out that way
  // would seem to fit the file.
  huge.U32(0xFFFFFFFF).U32(0).U32(1).F32(1.0f).U32(0xFFFFFFFF).F32(1.0f);
  EXPECT_EQ(Load(WithModifier(5, huge.bytes)), RESULT_FAIL);
  ExpectQuadKept();
}

}  // namespace
