// .3dx files: the version 32 writer and reader round trip, hand-made files of every version, the
// choice of format by name and the three sources.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "TempFolder.h"
#include "PackFixture.h"
#include "C3DObjectModifier.h"
#include "C3DObjectModifierScalar.h"
#include "C3DObjectModifierVertex.h"
#include "C3DObjectRaw.h"
#include "C3DObjectRawBuffer.h"
#include "CStreamMemory.h"
#include "MeshBytes.h"
#include "MeshRecords.h"
#include "OrvaneResult.h"
#include "PackFile.h"

namespace {

// Drives the .3dx writer and reader against each other and against images built byte by byte. The
// fixture holds a world data block and one record made from its pointer, so the world is declared
// first: it is then built before the record and destroyed after it. Load fills that shared record,
// Data looks into it, and Write turns a record into bytes. Data dereferences the record's block,
// so a load or a Create has to come before it. Expected numbers come from the builders QuadBytes
// and BuildFullRecord or from the words a test writes itself.
class Mesh3dxTest : public ::testing::Test {
 protected:
  std::unique_ptr<WorldData> world = MakeWorldData();
  C3DObjectRaw raw{world.get()};

  HRESULT Load(const Bytes& bytes, const char16_t* name = u"mesh.3dx") {
    return raw.LoadFromAddress(bytes.data(), DWORD(bytes.size()), name);
  }
  // The check is an EXPECT because gtest's ASSERT macros need a function returning void. After a
  // failed write the caller therefore goes on with whatever the buffer holds.
  Bytes Write(C3DObjectRaw& record, DWORD flags) {
    C3DObjectRawBuffer buffer;
    EXPECT_EQ(record.Write3dx(&buffer, flags), 0);
    return Bytes(buffer.Bytes(), buffer.Bytes() + buffer.Size());
  }
  const C3DObjectRawData& Data() const { return *raw.GetData(); }
};

Bytes FileBytes(const TempFolder& folder, const std::string& name) {
  std::string text = folder.Read(name);
  return Bytes(text.begin(), text.end());
}

TEST_F(Mesh3dxTest, QuadDecodesToKnownValuesAndWritesBackTheSameBytes) {
  Bytes quad = QuadBytes();
  // The sum of the parts: 20 bytes of header, 36 of group record, 12 of counted name, 8 of texture
  // flags and format, 68 of material, 4 * 24 of vertices, then a 4-byte width word and 4 * 2 bytes
  // of indices.
  ASSERT_EQ(quad.size(), 252u);
  ASSERT_EQ(Load(quad), 0);
  const C3DObjectRawData& d = Data();
  EXPECT_EQ(d.groupCount, 1u);
  EXPECT_EQ(d.vertexCount, 4u);
  EXPECT_EQ(d.indexCount, 4u);
  EXPECT_EQ(d.indexWidth, 1u);
  ExpectGroup(d.groups[0], {0, 0, 0, 4, 0, 4, 2, 0, 1});
  EXPECT_STREQ(d.textureNames[0], "quad.png");
  EXPECT_EQ(d.textureFlags[0], 1u);
  EXPECT_EQ(d.textureFormats[0], 82u);
  EXPECT_EQ(d.materials[1], 0.5f);
  EXPECT_EQ(d.materials[16], 20.0f);
  // The arrays are flat, three floats to a position and two to a texture coordinate, so vertex 3
  // starts at positions[9]. Vertex 2's colour has 2 * 0x40 = 0x80 in its low byte.
  EXPECT_EQ(d.positions[3 * 3], 74.0f);
  EXPECT_EQ(d.positions[3 * 3 + 1], 84.0f);
  EXPECT_EQ(d.positions[3 * 3 + 2], 0.5f);
  EXPECT_EQ(d.colors[2], 0xFF000080u);
  EXPECT_EQ(d.texCoords[2 * 1], 1.0f);
  EXPECT_EQ(d.texCoords[2 * 2 + 1], 1.0f);
  // The quad's section flags include no normals, specular colours or group names; the reader still
  // provides those arrays, filled with zeros and empty strings.
  EXPECT_EQ(d.normals[0], 0.0f);
  EXPECT_EQ(d.speculars[3], 0u);
  EXPECT_STREQ(d.groupNames[0], "");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(d.indices[i], DWORD(i));
  Vector3 min, max;
  ASSERT_EQ(raw.GetBoundingBox(&min, &max), 0);
  EXPECT_EQ(min.x, 10.0f);
  EXPECT_EQ(max.y, 84.0f);
  // The flags have to be the quad's own. The writer stores the sections it is asked for, so a
  // wider set would add the zeroed ones and change the bytes.
  EXPECT_EQ(Write(raw, kQuadSections), quad);
}

TEST_F(Mesh3dxTest, Version32RoundTripKeepsEverySection) {
  C3DObjectRaw source(world.get());
  BuildFullRecord(&source, world.get());
  Bytes image = Write(source, k3dxAllSections);
  ASSERT_EQ(Load(image), 0);
  const C3DObjectRawData& a = *source.GetData();
  const C3DObjectRawData& b = Data();
  ASSERT_EQ(b.groupCount, a.groupCount);
  ASSERT_EQ(b.vertexCount, a.vertexCount);
  ASSERT_EQ(b.indexCount, a.indexCount);
  EXPECT_EQ(b.indexWidth, 2u);
  // The counts were compared with ASSERT first, which keeps each memcmp inside both arrays. The
  // factors are bytes per element: 12 for three floats, 8 for two, 4 for a colour or an index, 68
  // for the 17 floats of a material.
  EXPECT_EQ(std::memcmp(a.groups, b.groups, sizeof(GroupRecord) * a.groupCount), 0);
  EXPECT_EQ(std::memcmp(a.indices, b.indices, 4 * a.indexCount), 0);
  EXPECT_EQ(std::memcmp(a.positions, b.positions, 12 * a.vertexCount), 0);
  EXPECT_EQ(std::memcmp(a.normals, b.normals, 12 * a.vertexCount), 0);
  EXPECT_EQ(std::memcmp(a.colors, b.colors, 4 * a.vertexCount), 0);
  EXPECT_EQ(std::memcmp(a.speculars, b.speculars, 4 * a.vertexCount), 0);
  EXPECT_EQ(std::memcmp(a.texCoords, b.texCoords, 8 * a.vertexCount), 0);
  EXPECT_EQ(std::memcmp(a.materials, b.materials, 68 * a.groupCount), 0);
  EXPECT_EQ(std::memcmp(a.groupVectors, b.groupVectors, 12 * a.groupCount), 0);
  EXPECT_STREQ(b.groupNames[1], "wire");
  EXPECT_STREQ(b.textureNames[0], "body.tga");
  EXPECT_STREQ(b.textureNames[1], "");
  EXPECT_EQ(b.textureFlags[0], 0x10000001u);
  EXPECT_EQ(b.textureFormats[0], 7u);
  ASSERT_NE(b.modifiers, nullptr);
  const C3DObjectModifier* scale = b.modifiers[MODIFIER_SCALE];
  ASSERT_NE(scale, nullptr);
  EXPECT_EQ(scale->GetKeyCount(), 2u);
  EXPECT_EQ(scale->GetFrameCount(), 30u);
  // The builder passed the values 2 and 4, yet the second key holds 2: what a modifier keeps is
  // not the absolute value it was given.
  EXPECT_EQ(static_cast<ModifierKeyValue*>(scale->GetKeys())[1].value, 2.0f);
  // The table is flat, kModifierKindCount slots for each group in turn, so group 1's modifier of a
  // kind sits at kModifierKindCount + kind.
  const C3DObjectModifier* vertices = b.modifiers[kModifierKindCount + MODIFIER_VERTEX_POSITION];
  ASSERT_NE(vertices, nullptr);
  EXPECT_EQ(vertices->GetGroup(), 1u);
  EXPECT_EQ(vertices->GetFrameStep(), 0.5f);
  // The second key was built with k = 1: its duration is 5 + 1 = 6 and its corners are 10 * 1 + c,
  // so the last of the nine floats is 18.
  auto* keys = static_cast<ModifierKeyTriangles*>(vertices->GetKeys());
  EXPECT_EQ(keys[1].duration, 6.0f);
  EXPECT_EQ(static_cast<ModifierTrianglePositions*>(keys[1].triangles)->corners[8], 18.0f);
  for (int i = 0; i < 2 * kModifierKindCount; ++i) {
    if (i != MODIFIER_SCALE && i != kModifierKindCount + MODIFIER_VERTEX_POSITION) {
      EXPECT_EQ(b.modifiers[i], nullptr);
    }
  }
  // Written again, the record gives the same bytes.
  EXPECT_EQ(Write(raw, k3dxAllSections), image);
}

TEST_F(Mesh3dxTest, SectionsLeftOutKeepTheirDefaults) {
  C3DObjectRaw source(world.get());
  BuildFullRecord(&source, world.get());
  ASSERT_EQ(Load(Write(source, k3dxPosition)), 0);
  const C3DObjectRawData& d = Data();
  // Vertex 2 was added with y = 2 * 2, which shows that the one stored section arrived. The checks
  // below look at places where the source holds something else, such as the 0.75 in the fourth
  // number of group 1's material.
  EXPECT_EQ(d.positions[3 * 2 + 1], 4.0f);
  EXPECT_EQ(d.colors[2], 0u);
  EXPECT_EQ(d.texCoords[2 * 2], 0.0f);
  EXPECT_EQ(d.materials[17 + 3], 0.0f);
  EXPECT_STREQ(d.groupNames[0], "");
  EXPECT_STREQ(d.textureNames[0], "");
  EXPECT_EQ(d.modifiers, nullptr);
}

TEST_F(Mesh3dxTest, SixteenBitIndicesKeepTheirLowBits) {
  ASSERT_EQ(raw.Create(1, 1, 2), 0);
  // Index width 1 stores 16 bits, so 0x10000 and 0x20000 both lose their only set bit and come
  // back as 0. That is also a valid index for a record with a single vertex.
  raw.GetData()->indices[0] = 0x10000;
  raw.GetData()->indices[1] = 0x20000;
  raw.GetData()->indexWidth = 1;
  raw.GetData()->groups[0] = {0, 0, 0, 1, 0, 2, 2, 5, 0};
  Bytes image = Write(raw, 0);
  // Header, one group record, the width word and two 16-bit indices. The vertex takes no bytes,
  // since no vertex section was asked for; only its count is in the header.
  ASSERT_EQ(image.size(), 20u + 36u + 4u + 4u);
  C3DObjectRaw back(world.get());
  ASSERT_EQ(back.LoadFromAddress(image.data(), DWORD(image.size()), u"x.3dx"), 0);
  EXPECT_EQ(back.GetData()->indices[0], 0u);
  EXPECT_EQ(back.GetData()->indices[1], 0u);
}

TEST_F(Mesh3dxTest, EmptyRecordsAndModifierSectionWithoutTable) {
  // No groups, no indices: the header alone, then the single zero word of an absent table.
  ASSERT_EQ(raw.Create(0, 0, 0), 0);
  // With no indices the width word is left out too, so the table's word follows the 20-byte header
  // directly at offset 20.
  Bytes image = Write(raw, k3dxAllSections);
  ASSERT_EQ(image.size(), 24u);
  EXPECT_EQ(image[20], 0);
  C3DObjectRaw back(world.get());
  ASSERT_EQ(back.LoadFromAddress(image.data(), DWORD(image.size()), u"x.3dx"), 0);
  EXPECT_EQ(back.GetData()->groupCount, 0u);
  EXPECT_EQ(back.GetData()->groups, nullptr);
  EXPECT_EQ(back.GetData()->modifiers, nullptr);

  // A group presence word other than 7 skips the group's seven kind words.
  ByteWriter w;
  // Two group records of nine words follow the header. Then 7 announces the table, 3 skips group
  // 0, and 7 opens group 1. Its first kind is present (7) with 1 key, group 1, 10 frames and step
  // 1, then the key's duration 10 and value 0.5; six zero words mark the remaining kinds absent.
  w.U32(2).U32(0).U32(0).U32(32).U32(k3dxModifiers);
  w.U32(0).U32(0).U32(0).U32(0).U32(0).U32(0).U32(0).U32(1).U32(0);
  w.U32(1).U32(0).U32(0).U32(0).U32(0).U32(0).U32(0).U32(1).U32(0);
  w.U32(7).U32(3);
  w.U32(7).U32(7).U32(1).U32(1).U32(10).F32(1.0f).F32(10).F32(0.5f);
  for (int k = 1; k < 7; ++k) w.U32(0);
  ASSERT_EQ(Load(w.bytes), 0);
  ASSERT_NE(Data().modifiers, nullptr);
  EXPECT_EQ(Data().modifiers[0], nullptr);
  ASSERT_NE(Data().modifiers[kModifierKindCount], nullptr);
  EXPECT_EQ(Data().modifiers[kModifierKindCount]->GetKind(), MODIFIER_SCALE);
}

TEST_F(Mesh3dxTest, Version2) {
  ByteWriter w;
  w.U32(2).U32(7).U32(7).U32(2).U32(k3dxVertexSections);
  // Version 2 keeps each group in one piece: name, four colour blocks, cull mode, type, two
  // counts, vertices, indices. No start positions are stored, so the reader adds up the counts:
  // group 1 begins at vertex 3 and index 3 because group 0 has three of each.
  auto group = [&w](const char* name, float base, uint32_t cull, uint32_t type, uint32_t n, uint32_t m) {
    w.Field(name, 512);
    for (int part = 0; part < 4; ++part) w.Zeros(12).F32(base + part).F32(base + part + 0.25f).F32(base + part + 0.5f);
    w.U32(cull).U32(type).U32(n).U32(m);
    for (uint32_t i = 0; i < n; ++i) {
      w.Zeros(12).F32(base + i).F32(1).F32(2).Zeros(12).F32(0).F32(0).F32(1).U32(0xFF00FF00u + i).U32(0x11u).Zeros(8).F32(0.5f).F32(0.75f);
    }
    for (uint32_t i = 0; i < m; ++i) w.U32(i);
  };
  group("first.png", 0, 1, PRIMITIVE_TRIANGLE_LIST, 3, 3);
  group("second.png", 10, 2, PRIMITIVE_TRIANGLE_STRIP, 4, 4);
  ASSERT_EQ(Load(w.bytes), 0);
  const C3DObjectRawData& d = Data();
  ExpectGroup(d.groups[0], {0, 0, 0, 3, 0, 3, 1, 1, 1});
  // A strip of 4 indices draws 2 triangles.
  ExpectGroup(d.groups[1], {1, 0, 3, 4, 3, 4, 2, 0, 2});
  EXPECT_STREQ(d.textureNames[1], "second.png");
  EXPECT_EQ(d.textureFlags[1], 1u);
  EXPECT_EQ(d.textureFormats[1], 82u);
  const float* m = d.materials + 17;
  // Just three of the four blocks reach the material. The blocks starting at 10, 11 and 12 fill
  // its first three colours, with fourth components 0, 1 and 1; the block starting at 13 does not
  // appear, and the rest is the fixed 0, 0, 0, 1 and 20.
  const float expected[17] = {10, 10.25f, 10.5f, 0, 11, 11.25f, 11.5f, 1, 12, 12.25f, 12.5f, 1, 0, 0, 0, 1, 20};
  for (int k = 0; k < 17; ++k) EXPECT_EQ(m[k], expected[k]) << k;
  EXPECT_EQ(d.positions[3 * 4], 11.0f);
  EXPECT_EQ(d.normals[3 * 4 + 2], 1.0f);
  EXPECT_EQ(d.colors[4], 0xFF00FF01u);
  EXPECT_EQ(d.speculars[4], 0x11u);
  EXPECT_EQ(d.texCoords[2 * 4 + 1], 0.75f);
  EXPECT_EQ(d.indices[5], 2u);

  // All five vertex sections are needed.
  w.bytes[16] = 0;
  w.bytes[18] = 0x0F;
  C3DObjectRaw other(world.get());
  EXPECT_EQ(other.LoadFromAddress(w.bytes.data(), DWORD(w.bytes.size()), u"a.3dx"), RESULT_FAIL);
}

TEST_F(Mesh3dxTest, Version4PlacesGroupsByTheirRanges) {
  DWORD flags = k3dxPosition | k3dxTexCoord | k3dxTextureName | k3dxTextureFlags | k3dxTextureFormat | k3dxMaterial;
  ByteWriter w;
  w.U32(2).U32(4).U32(6).U32(4).U32(flags);
  // Group 0 holds the last two vertices and indices, group 1 the first ones.
  w.Field("late.png", 128).U32(3).U32(4);
  // The eight words are id, first vertex, vertex count, first index, index count, primitive count,
  // type and cull mode. There is no order word as in version 32, and the record's order reads as
  // 0.
  w.U32(0).U32(2).U32(2).U32(3).U32(3).U32(1).U32(PRIMITIVE_TRIANGLE_LIST).U32(0);
  for (int k = 0; k < 17; ++k) w.F32(float(k));
  w.F32(20).F32(21).F32(22).F32(0.5f).F32(0.5f).F32(30).F32(31).F32(32).F32(1).F32(1);
  w.U32(0).U32(1).U32(1);
  w.Field("early.png", 128).U32(5).U32(6);
  w.U32(1).U32(0).U32(2).U32(0).U32(3).U32(1).U32(PRIMITIVE_TRIANGLE_FAN).U32(2);
  for (int k = 0; k < 17; ++k) w.F32(float(100 + k));
  w.F32(0).F32(1).F32(2).F32(0).F32(0).F32(10).F32(11).F32(12).F32(0).F32(1);
  w.U32(1).U32(0).U32(1);
  ASSERT_EQ(Load(w.bytes), 0);
  const C3DObjectRawData& d = Data();
  ExpectGroup(d.groups[0], {0, 0, 2, 2, 3, 3, 1, 1, 0});
  ExpectGroup(d.groups[1], {1, 0, 0, 2, 0, 3, 1, 2, 2});
  EXPECT_STREQ(d.textureNames[0], "late.png");
  EXPECT_EQ(d.textureFormats[1], 6u);
  EXPECT_EQ(d.materials[17 + 16], 116.0f);
  EXPECT_EQ(d.positions[3 * 3 + 2], 32.0f);
  EXPECT_EQ(d.positions[3 * 1], 10.0f);
  EXPECT_EQ(d.texCoords[2 * 2], 0.5f);
  // Group 1's 1, 0, 1 goes to slots 0 to 2 and group 0's 0, 1, 1 to slots 3 to 5, though the file
  // has them the other way round. The values stay relative to each group's first vertex.
  const DWORD indices[6] = {1, 0, 1, 0, 1, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(d.indices[i], indices[i]) << i;
  // Version 4 stores 32-bit indices without a width word, and the record shows that as width 0.
  EXPECT_EQ(d.indexWidth, 0u);
}

TEST_F(Mesh3dxTest, Version8ReadsVerticesAfterTheGroups) {
  DWORD flags = k3dxPosition | k3dxNormal | k3dxColor | k3dxTextureName;
  ByteWriter w;
  w.U32(1).U32(3).U32(3).U32(8).U32(flags);
  w.U32(0).U32(0).U32(3).U32(0).U32(3).U32(1).U32(PRIMITIVE_TRIANGLE_LIST).U32(1);
  // A name filling the whole field without a NUL.
  w.Field(std::string(128, 't'), 128);
  for (int i = 0; i < 3; ++i) w.F32(float(i)).F32(0).F32(0).F32(0).F32(1).F32(0).U32(0xAABBCC00u + i);
  w.U32(2).U32(1).U32(0);
  ASSERT_EQ(Load(w.bytes), 0);
  const C3DObjectRawData& d = Data();
  // The stored name has no terminator, so the record's own name field must have room for 128
  // characters and a NUL; otherwise strlen would run on.
  EXPECT_EQ(std::strlen(d.textureNames[0]), 128u);
  EXPECT_EQ(d.positions[3 * 2], 2.0f);
  EXPECT_EQ(d.normals[3 * 2 + 1], 1.0f);
  EXPECT_EQ(d.colors[1], 0xAABBCC01u);
  EXPECT_EQ(d.indices[0], 2u);
  EXPECT_EQ(d.materials[16], 20.0f);
}

TEST_F(Mesh3dxTest, Version16CountedNamesAndIndexWidth) {
  DWORD flags = k3dxPosition | k3dxSpecular | k3dxTextureName | k3dxTextureFlags;
  ByteWriter w;
  w.U32(1).U32(2).U32(2).U32(16).U32(flags);
  w.U32(0).U32(0).U32(2).U32(0).U32(2).U32(1).U32(PRIMITIVE_LINE_LIST).U32(0);
  w.Counted("lines.png").U32(9);
  w.F32(1).F32(2).F32(3).U32(0x55u).F32(4).F32(5).F32(6).U32(0x66u);
  // The first word is the index width. With 1, each index takes two bytes, so reading them as
  // 32-bit values would run past the end of the image.
  w.U32(1).U16(1).U16(0);
  ASSERT_EQ(Load(w.bytes), 0);
  EXPECT_STREQ(Data().textureNames[0], "lines.png");
  EXPECT_EQ(Data().textureFlags[0], 9u);
  EXPECT_EQ(Data().speculars[1], 0x66u);
  EXPECT_EQ(Data().indexWidth, 1u);
  EXPECT_EQ(Data().indices[0], 1u);

  // With no indices there is no width word either.
  ByteWriter e;
  e.U32(1).U32(1).U32(0).U32(16).U32(k3dxPosition);
  e.U32(0).U32(0).U32(1).U32(0).U32(0).U32(0).U32(PRIMITIVE_POINT_LIST).U32(0);
  e.F32(1).F32(2).F32(3);
  ASSERT_EQ(Load(e.bytes), 0);
  EXPECT_EQ(Data().indexCount, 0u);
  EXPECT_EQ(Data().indices, nullptr);
}

TEST_F(Mesh3dxTest, TheNameChoosesTheFormat) {
  Bytes quad = QuadBytes();
  // Only the last extension counts, in either case, so .OBJ in the middle does no harm. The bytes
  // are a valid quad in each of these loads, which leaves the name as the sole reason for a
  // refusal, and a dot in a folder's name is no extension.
  EXPECT_EQ(Load(quad, u"data\\LEVEL_1.OBJ.3DX"), 0);
  EXPECT_EQ(Load(quad, u"model.3ds"), RESULT_FAIL);
  EXPECT_EQ(Load(quad, u"model.obj"), RESULT_FAIL);
  EXPECT_EQ(Load(quad, u"folder.3dx\\model"), RESULT_FAIL);
  EXPECT_EQ(Load(quad, u"folder.3dx/model"), RESULT_FAIL);
  EXPECT_EQ(Load(quad, nullptr), RESULT_FAIL);
  EXPECT_EQ(raw.LoadFromAddress(nullptr, 0, u"x.3dx"), RESULT_FAIL);
  // The failures left the first record in place.
  EXPECT_EQ(Data().vertexCount, 4u);
}

TEST_F(Mesh3dxTest, LoadFromPackerReadsTheCurrentEntry) {
  Bytes quad = QuadBytes();
  OpenPack pack(MakePack({{"readme.txt", BytesOf("hello")}, {"meshes\\quad.3dx", quad}, {"meshes\\quad.png", quad}}));
  ASSERT_EQ(PackFindEntry(u"meshes\\quad.3dx", &pack.handle), 0);
  ASSERT_EQ(raw.LoadFromPacker(&pack.handle), 0);
  EXPECT_STREQ(Data().textureNames[0], "quad.png");
  // This entry holds the same valid quad bytes, so the refusal can only come from the name of the
  // entry that PackFindEntry made current.
  ASSERT_EQ(PackFindEntry(u"meshes\\quad.png", &pack.handle), 0);
  EXPECT_EQ(raw.LoadFromPacker(&pack.handle), RESULT_FAIL);
  EXPECT_EQ(raw.LoadFromPacker(nullptr), RESULT_FAIL);
}

TEST_F(Mesh3dxTest, FilesAreReadAndWrittenInPlace) {
  TempFolder folder;
  C3DObjectRaw source(world.get());
  BuildFullRecord(&source, world.get());
  std::u16string path = folder.WideFile("full.3dx");
  ASSERT_EQ(source.SaveToFile(path.c_str(), k3dxAllSections), 0);
  EXPECT_FALSE(std::filesystem::exists(folder.File("full.3dx.tmp")));
  ASSERT_EQ(raw.LoadFromFile(path.c_str()), 0);
  EXPECT_EQ(Data().vertexCount, 9u);
  Bytes written = FileBytes(folder, "full.3dx");
  EXPECT_EQ(written, Write(source, k3dxAllSections));

  // A .3ds path, or any other, is refused without touching the disk.
  EXPECT_EQ(source.SaveToFile(folder.WideFile("full.3ds").c_str(), k3dxAllSections), RESULT_FAIL);
  EXPECT_FALSE(std::filesystem::exists(folder.File("full.3ds")));
  EXPECT_EQ(source.SaveToFile(folder.WideFile("full.obj").c_str(), 0), RESULT_FAIL);
  EXPECT_EQ(raw.LoadFromFile(folder.WideFile("missing.3dx").c_str()), RESULT_FAIL);
  EXPECT_EQ(raw.LoadFromFile(folder.WideFile("full.txt").c_str()), RESULT_FAIL);

  // A modifier that cannot be saved fails the save and leaves the old file as it was.
  auto* keys = static_cast<ModifierKeyTriangles*>(std::calloc(1, sizeof(ModifierKeyTriangles)));
  keys[0].duration = 1.0f;
  C3DObjectModifier* empty = CreateModifier(MODIFIER_VERTEX_TEXTURE, world.get());
  ASSERT_EQ(empty->CreateFromKeys(nullptr, 0, keys, 1, 1, 1.0f), 0);
  source.GetData()->modifiers[MODIFIER_VERTEX_TEXTURE] = empty;
  EXPECT_EQ(source.SaveToFile(path.c_str(), k3dxAllSections), RESULT_FAIL);
  EXPECT_EQ(FileBytes(folder, "full.3dx"), written);
  // Without the modifier section the same record saves.
  EXPECT_EQ(source.SaveToFile(path.c_str(), k3dxPosition), 0);
}

}  // namespace

namespace {

// The vertex arrays and indices of a record as bytes, so that two reads compare whole.
std::string VertexBytes(const C3DObjectRawData& d) {
  std::string out;
  auto add = [&](const void* p, size_t n) { out.append(static_cast<const char*>(p), n); };
  add(d.positions, 12 * d.vertexCount);
  add(d.normals, 12 * d.vertexCount);
  add(d.colors, 4 * d.vertexCount);
  add(d.speculars, 4 * d.vertexCount);
  add(d.texCoords, 8 * d.vertexCount);
  // Indices are 32 bits wide in memory whatever width the file uses, hence 4 bytes each.
  add(d.indices, 4 * d.indexCount);
  return out;
}

}  // namespace

TEST_F(Mesh3dxTest, EverySectionSetReadsAlikeFromMemoryAndFromAFile) {
  TempFolder folder;
  C3DObjectRaw source(world.get());
  BuildFullRecord(&source, world.get());
  const std::u16string path = folder.WideFile("sections.3dx");
  for (UINT width : {1u, 2u}) {
    source.GetData()->indexWidth = width;
    for (DWORD bits = 0; bits < 32; ++bits) {
      // The five vertex sections are bits 16 to 20, so counting to 31 gives each combination of
      // them. With 0 the header still announces nine vertices, and their arrays must come back
      // zeroed.
      const DWORD sections = bits << 16;
      SCOPED_TRACE(testing::Message() << "width " << width << " sections " << std::hex << sections);
      Bytes image = Write(source, sections | k3dxTextureName);
      // The shared record is loaded again on each pass, so this also shows that nothing survives
      // from the last one: after bits = 1 stored positions, bits = 2 must read them as zero.
      ASSERT_EQ(Load(image), 0);
      const std::string fromMemory = VertexBytes(Data());
      folder.Write("sections.3dx", image);
      C3DObjectRaw fromFile(world.get());
      ASSERT_EQ(fromFile.LoadFromFile(path.c_str()), 0);
      EXPECT_EQ(VertexBytes(*fromFile.GetData()), fromMemory);
      // Each stored section as written, each left out zero.
      const C3DObjectRawData& s = *source.GetData();
      const C3DObjectRawData& d = Data();
      for (UINT v = 0; v < d.vertexCount; ++v) {
        EXPECT_EQ(d.positions[3 * v + 2], (sections & k3dxPosition) ? s.positions[3 * v + 2] : 0.0f) << v;
        // Group 0's normals point along z and group 1's along x, so among the x components only
        // the last three vertices tell a stored section from an absent one.
        EXPECT_EQ(d.normals[3 * v], (sections & k3dxNormal) ? s.normals[3 * v] : 0.0f) << v;
        EXPECT_EQ(d.colors[v], (sections & k3dxColor) ? s.colors[v] : 0u) << v;
        EXPECT_EQ(d.speculars[v], (sections & k3dxSpecular) ? s.speculars[v] : 0u) << v;
        EXPECT_EQ(d.texCoords[2 * v + 1], (sections & k3dxTexCoord) ? s.texCoords[2 * v + 1] : 0.0f) << v;
      }
      for (UINT i = 0; i < d.indexCount; ++i) EXPECT_EQ(d.indices[i], s.indices[i]) << i;
    }
  }
}

TEST_F(Mesh3dxTest, EachGroupsIndicesStayInsideTheVerticesFromItsFirst) {
  // Two groups of 16-bit indices: the second starts at vertex 6 of 9, so its indices stay below 3
  // while the first group's may reach 8.
  C3DObjectRaw source(world.get());
  BuildFullRecord(&source, world.get());
  source.GetData()->indexWidth = 1;
  // An index is added to its group's first vertex and the sum must stay below 9. Slot 6 belongs to
  // group 1: 6 + 2 = 8 is the last vertex, 6 + 3 = 9 is one too far. Slot 0 may hold 8 although
  // group 0 itself has six vertices, as the limit is the record's count and not the group's.
  const struct {
    UINT index;
    DWORD value;
    HRESULT expected;
  } cases[] = {
      {0, 8, RESULT_OK}, {0, 9, RESULT_FAIL}, {6, 2, RESULT_OK}, {6, 3, RESULT_FAIL}, {8, 0xFFFF, RESULT_FAIL},
  };
  ASSERT_EQ(source.GetData()->groups[1].firstVertex, 6);
  for (const auto& c : cases) {
    // Each case edits a new record, so an index spoiled by one case cannot decide the result of
    // the next.
    C3DObjectRaw edited(world.get());
    BuildFullRecord(&edited, world.get());
    edited.GetData()->indexWidth = 1;
    edited.GetData()->indices[c.index] = c.value;
    EXPECT_EQ(Load(Write(edited, k3dxPosition)), c.expected) << c.index << " = " << c.value;
  }
}
