// The mesh writer: descriptions to .3dx and .ani.3dx images, read back by the engine's readers.
#include <gtest/gtest.h>

#include <cstring>

#include "TempFolder.h"
#include "C3DObjectModifier.h"
#include "C3DObjectModifierScalar.h"
#include "C3DObjectRaw.h"
#include "CStreamMemory.h"
#include "MeshBytes.h"
#include "MeshWriter.h"
#include "OrvaneResult.h"

namespace {

// Parses text descriptions with a MeshWriter and checks the result through the engine's own
// readers, so writer and reader have to agree on the format. A test calls Parse first; LoadMesh
// then takes the mesh image from the writer and loads it into the fixture's record, where the test
// looks at groups, vertices and modifiers. Animations go a second way, as a separate image read
// from a memory stream. The writer keeps what was parsed, so both images come from the same
// description.
class MeshWriterTest : public ::testing::Test {
 protected:
  std::unique_ptr<WorldData> world = MakeWorldData();
  C3DObjectRaw raw{world.get()};
  MeshWriter writer;
  std::string error;

  // Needs a successful Parse before it. Its ASSERTs leave only this function, so after a failure
  // the test itself carries on with the record as it was.
  void LoadMesh() {
    Bytes bytes;
    ASSERT_TRUE(writer.MeshBytes(&bytes, &error)) << error;
    ASSERT_EQ(raw.LoadFromAddress(bytes.data(), DWORD(bytes.size()), u"m.3dx"), 0);
  }
};

TEST_F(MeshWriterTest, QuadsAndGroupsBecomeAMesh) {
  ASSERT_TRUE(writer.Parse("indices 32\n"
                           "group panel strip 2   # a comment\n"
                           "texture panel.png 3 9\n"
                           "vector 1 2 3\n"
                           "material 1 0 0 1  1 1 1 1  0 0 0 1  0 0 0 1  5\n"
                           "quad 10 20 30 40 z 2 uv 0 0 0.5 0.5 color 0xFF00FF00\n"
                           "group marks points 0\n"
                           "vertex 1 2 3 uv 0.5 0.5 color 0x12345678 normal 0 0 1 specular 0xFF000000\n"
                           "vertex 4 5 6\n",
                           &error))
      << error;
  LoadMesh();
  const C3DObjectRawData& d = *raw.GetData();
  ASSERT_EQ(d.groupCount, 2u);
  // The quad gives four vertices in a strip group and the points group adds two.
  EXPECT_EQ(d.vertexCount, 6u);
  EXPECT_EQ(d.indexWidth, 2u);
  const GroupRecord& panel = d.groups[0];
  EXPECT_EQ(panel.primitiveType, PRIMITIVE_TRIANGLE_STRIP);
  EXPECT_EQ(panel.cullMode, 2);
  EXPECT_EQ(panel.primitiveCount, 2);
  EXPECT_STREQ(d.groupNames[0], "panel");
  EXPECT_STREQ(d.textureNames[0], "panel.png");
  EXPECT_EQ(d.textureFlags[0], 3u);
  EXPECT_EQ(d.textureFormats[0], 9u);
  EXPECT_EQ(d.groupVectors[2], 3.0f);
  EXPECT_EQ(d.materials[16], 5.0f);
  EXPECT_EQ(d.materials[1], 0.0f);
  // The quad's corners in strip order.
  EXPECT_EQ(d.positions[3 * 3], 40.0f);
  EXPECT_EQ(d.positions[3 * 3 + 1], 60.0f);
  EXPECT_EQ(d.positions[3 * 3 + 2], 2.0f);
  // Vertex 1 is the top right corner: it takes u from the right edge, 0.5, and v from the top, 0.
  EXPECT_EQ(d.texCoords[2 * 1], 0.5f);
  EXPECT_EQ(d.texCoords[2 * 1 + 1], 0.0f);
  EXPECT_EQ(d.colors[2], 0xFF00FF00u);
  const GroupRecord& marks = d.groups[1];
  EXPECT_EQ(marks.firstVertex, 4);
  EXPECT_EQ(marks.primitiveCount, 2);
  EXPECT_EQ(d.colors[4], 0x12345678u);
  // The second point names no colour, and opaque white is what it gets.
  EXPECT_EQ(d.colors[5], 0xFFFFFFFFu);
  // Normals and specular colours are left out by default.
  EXPECT_EQ(d.normals[3 * 4 + 2], 0.0f);
  EXPECT_FALSE(writer.HasAnimations());
  Bytes animations;
  ASSERT_TRUE(writer.AnimationBytes(&animations, &error));
  // The image is still complete without animations: the layer count, then one zero word for each
  // of the seven kinds of both groups.
  EXPECT_EQ(animations.size(), 4u + 2 * 7 * 4);
}

TEST_F(MeshWriterTest, LayersAndAnimations) {
  ASSERT_TRUE(writer.Parse("layer back 0 0 1024 768 texture back.png\n"
                           "layer front 10 10 20 20\n"
                           "animation position step 0.5\n"
                           "key 4 1 1 0\n"
                           "key 4 3 5 0\n"
                           "animation color\n"
                           "key 10 0xFF000000\n",
                           &error))
      << error;
  EXPECT_TRUE(writer.HasAnimations());
  EXPECT_TRUE(writer.SectionFlags() & k3dxModifiers);
  LoadMesh();
  const C3DObjectRawData& d = *raw.GetData();
  ASSERT_NE(d.modifiers, nullptr);
  // An animation belongs to the layer stated last before it, here front, so group 0's slot stays
  // empty and group 1's is filled.
  EXPECT_EQ(d.modifiers[MODIFIER_POSITION], nullptr);
  const C3DObjectModifier* position = d.modifiers[kModifierKindCount + MODIFIER_POSITION];
  ASSERT_NE(position, nullptr);
  EXPECT_EQ(position->GetGroup(), 1u);
  EXPECT_EQ(position->GetFrameStep(), 0.5f);
  // The keys last 4 + 4 = 8, and at a step of 0.5 for each frame that takes 16 frames.
  EXPECT_EQ(position->GetFrameCount(), 16u);
  // Positions are kept relative to the first key.
  EXPECT_EQ(static_cast<ModifierKeyVector*>(position->GetKeys())[1].y, 4.0f);
  ASSERT_NE(d.modifiers[kModifierKindCount + MODIFIER_DIRECT_COLOR], nullptr);
  EXPECT_STREQ(d.textureNames[0], "back.png");
  EXPECT_STREQ(d.textureNames[1], "");
  EXPECT_EQ(d.groups[1].cullMode, 1);

  Bytes animations;
  ASSERT_TRUE(writer.AnimationBytes(&animations, &error));
  CStreamMemory stream(STREAM_READ, static_cast<const void*>(animations.data()), animations.size());
  ASSERT_EQ(stream.Open(), 0);
  DWORD layers = 0;
  // The layer count has to be read here first, because ReadAnimationChannels takes it as an
  // argument and goes on from the stream's position after it.
  ASSERT_TRUE(stream.Read(&layers, 4, 1));
  ASSERT_EQ(layers, 2u);
  // Zeroed, with room for both layers' kinds, so that a channel the file lacks reads as null. The
  // channels are handed back to FreeAnimationChannels at the end.
  C3DObjectModifier* channels[2 * kModifierKindCount] = {};
  ASSERT_EQ(ReadAnimationChannels(&stream, world.get(), layers, channels), 0);
  EXPECT_TRUE(stream.IsEOF() || StreamBytesLeft(&stream) == 0);
  ASSERT_NE(channels[kModifierKindCount + MODIFIER_POSITION], nullptr);
  EXPECT_EQ(channels[kModifierKindCount + MODIFIER_POSITION]->GetKeyCount(), 2u);
  EXPECT_EQ(channels[0], nullptr);
  FreeAnimationChannels(2, channels);
}

TEST_F(MeshWriterTest, QuadsOfListGroupsAreTwoTrianglesSpelledOut) {
  ASSERT_TRUE(writer.Parse("group pick list\n"
                           "quad 10 20 30 40 uv 0 0 1 1\n"
                           "quad 0 0 2 2\n"
                           "layer hit 100 200 10 10 list z 3\n",
                           &error))
      << error;
  LoadMesh();
  const C3DObjectRawData& d = *raw.GetData();
  ASSERT_EQ(d.groupCount, 2u);
  // A list quad takes six vertices instead of the strip's four, since its triangles share none:
  // two quads make 12 and the layer adds 6.
  EXPECT_EQ(d.vertexCount, 18u);
  const GroupRecord& pick = d.groups[0];
  EXPECT_EQ(pick.primitiveType, PRIMITIVE_TRIANGLE_LIST);
  EXPECT_EQ(pick.indexCount, 12);
  EXPECT_EQ(pick.primitiveCount, 4);
  // Corners top left, top right, bottom left, then bottom left, top right, bottom right.
  const float expected[6][4] = {{10, 20, 0, 0}, {40, 20, 1, 0}, {10, 60, 0, 1},
                                {10, 60, 0, 1}, {40, 20, 1, 0}, {40, 60, 1, 1}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(d.positions[3 * i], expected[i][0]) << i;
    EXPECT_EQ(d.positions[3 * i + 1], expected[i][1]) << i;
    EXPECT_EQ(d.texCoords[2 * i], expected[i][2]) << i;
    EXPECT_EQ(d.texCoords[2 * i + 1], expected[i][3]) << i;
  }
  const GroupRecord& hit = d.groups[1];
  EXPECT_EQ(hit.primitiveType, PRIMITIVE_TRIANGLE_LIST);
  EXPECT_EQ(hit.firstVertex, 12);
  EXPECT_EQ(hit.vertexCount, 6);
  // Vertex 17 is the last of the layer's six, its bottom right corner: 100 + 10 = 110.
  EXPECT_EQ(d.positions[3 * 17], 110.0f);
  EXPECT_EQ(d.positions[3 * 17 + 2], 3.0f);
}

TEST_F(MeshWriterTest, MistakesNameTheirLine) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"quad 0 0 1 1\n", "line 1: quad before the first group"},
      {"group a\nquad 0 0 1\n", "line 2: quad needs x, y, width and height"},
      {"group a wobbly\n", "line 1: unknown primitive type wobbly"},
      {"\n\ngroup a\nsmile\n", "line 4: unknown statement smile"},
      {"key 1 2\n", "line 1: a key outside an animation"},
      {"group a\nanimation scale\ngroup b\n", "line 3: an animation has no keys"},
      {"group a\nanimation spin\n", "line 2: animation needs scale, position, rotation, alpha or color"},
      {"group a\nanimation position\nkey 1 2\n", "line 3: a key of this animation takes a duration and 3 value(s)"},
      {"sections position sparkle\n", "line 1: unknown section sparkle"},
      {"indices 24\n", "line 1: indices takes 16 or 32"},
  };
  for (const Case& c : cases) {
    // A new writer for each case, so that a group or an open animation from an earlier text cannot
    // change which message comes.
    MeshWriter w;
    std::string message;
    EXPECT_FALSE(w.Parse(c.text, &message)) << c.text;
    EXPECT_EQ(message, c.message);
  }
  MeshWriter w;
  std::string message;
  EXPECT_FALSE(w.Parse("group a\nanimation scale\nkey 1 1\nanimation scale\nkey 1 1\n", &message));
  // This message names the group and no line, unlike those in the table.
  EXPECT_EQ(message, "group 0 has two animations of one kind");
}

TEST_F(MeshWriterTest, FilesWrittenByTheProgramAtBuildTime) {
  // The path is relative, so layers.3dx has to be in the directory the test runs from.
  ASSERT_EQ(raw.LoadFromFile(u"layers.3dx"), 0);
  const C3DObjectRawData& d = *raw.GetData();
  ASSERT_EQ(d.groupCount, 2u);
  EXPECT_STREQ(d.groupNames[1], "sprite");
  EXPECT_STREQ(d.textureNames[1], "sprite.png");
  EXPECT_EQ(d.colors[5], 0x80FFFFFFu);
  // Each layer has four vertices, so 4 to 7 are the sprite's and vertex 7 is its bottom right
  // corner.
  EXPECT_EQ(d.positions[3 * 7], 164.0f);
  EXPECT_EQ(d.positions[3 * 7 + 1], 232.0f);
  ASSERT_NE(d.modifiers, nullptr);
  ASSERT_NE(d.modifiers[kModifierKindCount + MODIFIER_SCALE], nullptr);
  EXPECT_EQ(d.modifiers[kModifierKindCount + MODIFIER_SCALE]->GetFrameCount(), 20u);

  TempFolder folder;
  ASSERT_TRUE(writer.Parse("layer only 0 0 8 8\n", &error));
  ASSERT_TRUE(writer.WriteMesh(folder.File("only.3dx"), &error)) << error;
  ASSERT_TRUE(writer.WriteAnimations(folder.File("only.ani.3dx"), &error)) << error;
  // One layer without animations: the count and seven zero words, 32 bytes. The file is written
  // even though it holds no keys.
  EXPECT_EQ(folder.Read("only.ani.3dx").size(), 4u + 7 * 4);
  C3DObjectRaw back(world.get());
  ASSERT_EQ(back.LoadFromFile(folder.WideFile("only.3dx").c_str()), 0);
  EXPECT_EQ(back.GetData()->vertexCount, 4u);
  // The description is valid and was just written as .3dx, so it is the .png name that makes this
  // fail.
  EXPECT_FALSE(writer.WriteMesh(folder.File("only.png"), &error));
}

}  // namespace
