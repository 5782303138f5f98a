// Meshes loaded from memory, pack entries and files through the raw mesh record, with the
// textures of their groups from each source, and saved back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "PackFixture.h"
#include "C3DEngine.h"
#include "C3DObjectRaw.h"
#include "C3DObjectRawBuffer.h"
#include "C3DTexture.h"
#include "OrvaneResult.h"
#include "PackFile.h"
#include "TestRenderer.h"
#include "TestWorld.h"
#include "WorldData.h"

namespace {

// Render option that makes a load ask for the group textures. Meshes made without it take the
// geometry only and need no texture source.
constexpr DWORD kTextures = 0x800;
// Repeat in u and v; not shareable, so that each load makes textures of its own.
constexpr DWORD kTextureFlags = kTextureRepeatU | kTextureRepeatV;
constexpr DWORD kTextureFormat = 7;

// Three quads of two triangles each along x, textured "a.tga", "b.tga" and "c.tga"; group 1 is
// drawn without culling and has a material of its own.
void BuildQuads(C3DObjectRaw* raw) {
  const char* textures[3] = {"a.tga", "b.tga", "c.tga"};
  // Cull mode 0 for group 1 and 2 for the others lets the tests tell a mode taken from the record
  // from one forced by a render option.
  for (UINT g = 0; g < 3; ++g) {
    ASSERT_EQ(raw->AddGroups(1, PRIMITIVE_TRIANGLE_LIST, g == 1 ? 0 : 2, 0, 0, 0, "quad"), RESULT_OK);
    const float x = 2.0f * float(g);
    // Two triangles that share the diagonal from (0, 0) to (1, 1). Its ends are listed twice and
    // not merged, so a quad has 6 vertices and the mesh 18.
    const float corners[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
    for (const auto& c : corners) {
      // Depth, colour and specular change with the group, so vertices that end up in the wrong
      // group do not compare equal.
      ASSERT_EQ(raw->AddVertex(g, x + c[0], c[1], 0.5f * float(g), 0xFF102030u + g, c[0], 1.0f - c[1], 0, 0, -1,
                               0x01020304u * (g + 1)),
                RESULT_OK);
    }
    ASSERT_EQ(raw->SetGroupTexture(g, textures[g], kTextureFlags, kTextureFormat), RESULT_OK);
  }
  ASSERT_EQ(raw->FinishGroups(), RESULT_OK);
  // The materials lie one after another, kRawMaterialFloats apart, so this is float 16 of group 1.
  // It makes that material differ from its neighbours.
  raw->GetData()->materials[kRawMaterialFloats + 16] = 42.0f;
}

std::vector<unsigned char> ImageOf(C3DObjectRaw* raw) {
  C3DObjectRawBuffer buffer;
  // EXPECT and not ASSERT, because ASSERT returns without a value and so only works in void
  // functions.
  EXPECT_EQ(raw->Write3dx(&buffer, k3dxAllSections), RESULT_OK);
  return std::vector<unsigned char>(buffer.Bytes(), buffer.Bytes() + buffer.Size());
}

// What LoadFromRaw carries, field by field; the order word and the group names and vectors stay
// with the file.
void ExpectSameMesh(const C3DObjectRawData& a, const C3DObjectRawData& b) {
  // The counts must agree before anything else is read: the loops below run to a's counts and
  // index b with them.
  ASSERT_EQ(a.groupCount, b.groupCount);
  ASSERT_EQ(a.vertexCount, b.vertexCount);
  ASSERT_EQ(a.indexCount, b.indexCount);
  for (UINT i = 0; i < a.indexCount; ++i) EXPECT_EQ(a.indices[i], b.indices[i]) << i;
  for (UINT i = 0; i < a.vertexCount; ++i) {
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(a.positions[3 * i + k], b.positions[3 * i + k]) << i;
      EXPECT_EQ(a.normals[3 * i + k], b.normals[3 * i + k]) << i;
    }
    for (int k = 0; k < 2; ++k) EXPECT_EQ(a.texCoords[2 * i + k], b.texCoords[2 * i + k]) << i;
    EXPECT_EQ(a.colors[i], b.colors[i]) << i;
    EXPECT_EQ(a.speculars[i], b.speculars[i]) << i;
  }
  for (UINT g = 0; g < a.groupCount; ++g) {
    const GroupRecord& x = a.groups[g];
    const GroupRecord& y = b.groups[g];
    EXPECT_EQ(std::vector<INT>({x.id, x.firstVertex, x.vertexCount, x.firstIndex, x.indexCount, x.primitiveCount,
                                x.primitiveType, x.cullMode}),
              std::vector<INT>({y.id, y.firstVertex, y.vertexCount, y.firstIndex, y.indexCount, y.primitiveCount,
                                y.primitiveType, y.cullMode}))
        << g;
    // The material of group g starts at g * kRawMaterialFloats.
    for (int k = 0; k < kRawMaterialFloats; ++k)
      EXPECT_EQ(a.materials[g * kRawMaterialFloats + k], b.materials[g * kRawMaterialFloats + k]) << g;
    EXPECT_STREQ(a.textureNames[g], b.textureNames[g]) << g;
    EXPECT_EQ(a.textureFlags[g], b.textureFlags[g]) << g;
    EXPECT_EQ(a.textureFormats[g], b.textureFormats[g]) << g;
  }
}

// The blocks that the test's static lookup finds, by name.
std::map<std::u16string, std::string>& StaticBlocks() {
  // The lookup is a plain function without a user argument, so it reaches its blocks through this
  // static. The map outlives a test, which is why SetUp empties it.
  static std::map<std::u16string, std::string> blocks;
  return blocks;
}

HRESULT FindStaticBlock(const WCHAR* name, StaticLookupResult* result) {
  auto found = StaticBlocks().find(name);
  if (found == StaticBlocks().end()) return RESULT_FAIL;
  // The address leads into the string held by the map. It is good only until that entry is changed
  // or the map is cleared.
  result->address = found->second.data();
  result->size = DWORD(found->second.size());
  return RESULT_OK;
}

std::u16string TextureName(C3DObject* mesh, UINT group) {
  C3DTexture* t = mesh->GetTexture(group, 0);
  // A group without a texture gives a readable word instead of a null dereference.
  return t ? std::u16string(t->GetName()) : std::u16string(u"(none)");
}

std::string TexelsOf(C3DObject* mesh, UINT group) {
  // The cast relies on the textures being made by the TestRenderer. They keep the source bytes as
  // they came, so a text such as "pack-a" shows which source a texture was read from.
  auto* t = static_cast<TestTexture*>(mesh->GetTexture(group, 0));
  return t ? std::string(t->Pixels().begin(), t->Pixels().end()) : std::string();
}

class MeshLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(t.loadResult, RESULT_OK);
    r = t.renderer;
    // An ASSERT inside the helper returns from the helper alone, and SetUp goes on. The failure is
    // still recorded as fatal, so the test body does not run.
    BuildQuads(&record);
    image = ImageOf(&record);
    StaticBlocks().clear();
  }

  void TearDown() override {
    // The meshes are deleted while the world and its renderer still exist, since t is destroyed
    // only after TearDown.
    for (C3DObject* o : meshes) EXPECT_EQ(r->DeleteObject(o), RESULT_OK);
    if (t.data->mainPack.file) std::fclose(t.data->mainPack.file);
    t.data->mainPack.file = nullptr;
    t.data->packLookup = nullptr;
    t.data->staticLookup = nullptr;
  }

  C3DObject* Mesh(DWORD renderOptions = kTextures, DWORD kind = kObjectVertexLit) {
    C3DObject* o = r->CreateObject(kind, renderOptions);
    EXPECT_NE(o, nullptr);
    // Keeps the mesh for TearDown to delete, so a test must not delete it itself.
    if (o) meshes.push_back(o);
    return o;
  }

  // The world's pack holds these entries from now on.
  void UsePack(const std::vector<PackEntry>& entries) {
    Bytes bytes = MakePack(entries);
    ASSERT_FALSE(bytes.empty());
    // Clears the whole pack state, so no entry found earlier is left in it.
    std::memset(&t.data->mainPack, 0, sizeof t.data->mainPack);
    // A temporary file vanishes when it is closed, which TearDown does.
    t.data->mainPack.file = std::tmpfile();
    ASSERT_NE(t.data->mainPack.file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), t.data->mainPack.file);
  }

  // The slash belongs to the prefix: texture names are put straight behind it, as the error text
  // for a missing file shows.
  std::u16string Folder() const { return Utf8ToWide((folder.path() + "/").c_str()); }
  std::u16string ErrorText() const { return t.data->errorText; }

  // The mesh saved into a new record.
  void Saved(C3DObject* mesh, C3DObjectRaw* out) { ASSERT_EQ(mesh->SaveToRaw(out, 0), RESULT_OK); }

  // The world must stay declared before the record, whose initialiser reads t.data. Members are
  // built in this order and destroyed in reverse.
  TestWorld t;
  TestRenderer* r = nullptr;
  TempFolder folder;
  C3DObjectRaw record{t.data};
  std::vector<unsigned char> image;
  std::vector<C3DObject*> meshes;
};

// ---- round trips ----

TEST_F(MeshLoad, ARecordLoadedAndSavedBackIsTheSame) {
  folder.Write("a.tga", "AAAA");
  folder.Write("b.tga", "BB");
  folder.Write("c.tga", "C");
  C3DObject* mesh = Mesh();
  // Both lookups are null, which leaves the folder prefix as the only source of textures.
  ASSERT_EQ(mesh->LoadFromRaw(&record, nullptr, nullptr, Folder().c_str()), RESULT_OK);
  EXPECT_EQ(mesh->GetGroupCount(), 3u);
  EXPECT_EQ(TexelsOf(mesh, 0), "AAAA");
  EXPECT_EQ(TexelsOf(mesh, 2), "C");

  C3DObjectRaw saved(t.data);
  Saved(mesh, &saved);
  ExpectSameMesh(*record.GetData(), *saved.GetData());
  // The loaded mesh is saved with 16-bit indices, which are ample for 18 vertices.
  EXPECT_EQ(saved.GetData()->indexWidth, UINT(kIndex16));

  // Through a file and back into a second mesh.
  const std::u16string path = Utf8ToWide(folder.File("copy.3dx").c_str());
  ASSERT_EQ(mesh->SaveToFile(path.c_str(), k3dxAllSections), RESULT_OK);
  C3DObject* again = Mesh();
  ASSERT_EQ(again->LoadFromFile(path.c_str(), Folder().c_str()), RESULT_OK);
  EXPECT_EQ(std::u16string(again->GetName()), u"copy.3dx");
  C3DObjectRaw second(t.data);
  Saved(again, &second);
  ExpectSameMesh(*record.GetData(), *second.GetData());
  saved.Release();
  second.Release();
}

TEST_F(MeshLoad, SaveToFileRefusesWhatItCannotWrite) {
  C3DObject* empty = Mesh();
  const std::u16string path = Utf8ToWide(folder.File("none.3dx").c_str());
  EXPECT_EQ(empty->SaveToFile(path.c_str(), k3dxAllSections), RESULT_FAIL);  // no index object yet
  // The refusal comes before a file is created, so no empty file is left behind.
  EXPECT_FALSE(std::filesystem::exists(folder.File("none.3dx")));

  C3DObject* mesh = Mesh(0);
  // This load succeeds without any texture source because the mesh was made with options 0.
  ASSERT_EQ(mesh->LoadFromRaw(&record, nullptr, nullptr, nullptr), RESULT_OK);
  folder.Write("old.3ds", "keep me");
  const std::u16string other = Utf8ToWide(folder.File("old.3ds").c_str());
  // The mesh could be saved, but not under this extension. That has to be decided before the file
  // is opened for writing, or the old content would be lost.
  EXPECT_EQ(mesh->SaveToFile(other.c_str(), k3dxAllSections), RESULT_FAIL);
  EXPECT_EQ(folder.Read("old.3ds"), "keep me");
}

// ---- sources and the texture rule ----

TEST_F(MeshLoad, FromMemoryTexturesComeFromTheStaticLookup) {
  StaticBlocks()[u"a.tga"] = "static-a";
  StaticBlocks()[u"c.tga"] = "static-c";
  t.data->staticLookup = FindStaticBlock;
  C3DObject* mesh = Mesh();
  // A missing texture does not stop the load. The geometry is complete, and group 2 gets its
  // texture although group 1 before it did not.
  EXPECT_EQ(mesh->LoadFromAddress(image.data(), DWORD(image.size()), u"quads.3dx"), RESULT_MISSING_FILE);
  EXPECT_EQ(mesh->GetGroupCount(), 3u);
  EXPECT_EQ(mesh->GetVertexCount(), 18u);
  EXPECT_EQ(TexelsOf(mesh, 0), "static-a");
  EXPECT_EQ(TextureName(mesh, 1), u"(none)");
  EXPECT_EQ(TexelsOf(mesh, 2), "static-c");
  EXPECT_EQ(ErrorText(), u"Missing file: b.tga");
  EXPECT_EQ(t.data->lastResult, RESULT_MISSING_FILE);
  // Partly missing textures: the mesh keeps its old name.
  EXPECT_EQ(mesh->GetName(), nullptr);

  StaticBlocks()[u"b.tga"] = "static-b";
  // The same mesh is loaded again. This time every texture is found, so the result is OK and the
  // name is taken over.
  EXPECT_EQ(mesh->LoadFromAddress(image.data(), DWORD(image.size()), u"quads.3dx"), RESULT_OK);
  EXPECT_EQ(TexelsOf(mesh, 1), "static-b");
  EXPECT_EQ(std::u16string(mesh->GetName()), u"quads.3dx");
}

TEST_F(MeshLoad, FromMemoryWithAPackLookupTexturesComeFromTheWorldsPack) {
  UsePack({{"a.tga", BytesOf("pack-a")}, {"b.tga", BytesOf("pack-b")}});
  // The world's own static lookup is not used by the Ex form.
  StaticBlocks()[u"c.tga"] = "static-c";
  // The static lookup could supply c.tga, the one texture the pack lacks. A fallback to it would
  // turn the expected result into OK.
  t.data->staticLookup = FindStaticBlock;
  C3DObject* mesh = Mesh();
  EXPECT_EQ(mesh->LoadFromAddressEx(image.data(), DWORD(image.size()), u"quads.3dx", PackFindEntry),
            RESULT_MISSING_FILE);
  EXPECT_EQ(TexelsOf(mesh, 0), "pack-a");
  EXPECT_EQ(TexelsOf(mesh, 1), "pack-b");
  EXPECT_EQ(TextureName(mesh, 2), u"(none)");
  EXPECT_EQ(ErrorText(), u"Missing file: c.tga");
}

TEST_F(MeshLoad, FromAPackEntryTexturesComeFromTheWorldsPackLookup) {
  UsePack({{"models\\quads.3dx", Bytes(image.begin(), image.end())},
           {"a.tga", BytesOf("pack-a")},
           {"b.tga", BytesOf("pack-b")},
           {"c.tga", BytesOf("pack-c")}});
  t.data->packLookup = PackFindEntry;
  C3DObject* mesh = Mesh();
  // Finding the entry selects it in the pack, and LoadFromPacker reads whichever entry is
  // selected. The texture lookups then use the same pack, so the entry must be found again before
  // the next load.
  ASSERT_EQ(PackFindEntry(u"models\\quads.3dx", &t.data->mainPack), RESULT_OK);
  EXPECT_EQ(mesh->LoadFromPacker(&t.data->mainPack), RESULT_OK);
  EXPECT_EQ(std::u16string(mesh->GetName()), u"models\\quads.3dx");
  EXPECT_EQ(TexelsOf(mesh, 0), "pack-a");
  EXPECT_EQ(TexelsOf(mesh, 2), "pack-c");

  // The Ex form takes its static lookup from the caller and leaves the pack alone.
  StaticBlocks()[u"a.tga"] = "static-a";
  C3DObject* other = Mesh();
  ASSERT_EQ(PackFindEntry(u"models\\quads.3dx", &t.data->mainPack), RESULT_OK);
  EXPECT_EQ(other->LoadFromPackerEx(&t.data->mainPack, FindStaticBlock), RESULT_MISSING_FILE);
  EXPECT_EQ(TexelsOf(other, 0), "static-a");
  // Both b.tga and c.tga are missing from the static blocks, and the error text names the last of
  // them. The pack holds all three, which shows that it was not asked.
  EXPECT_EQ(ErrorText(), u"Missing file: c.tga");
}

TEST_F(MeshLoad, FromAFileTexturesComeFromThePrefixedPath) {
  folder.Write("quads.3dx", std::string(image.begin(), image.end()));
  folder.Write("a.tga", "file-a");
  folder.Write("c.tga", "file-c");
  const std::u16string path = Utf8ToWide(folder.File("quads.3dx").c_str());
  C3DObject* mesh = Mesh();
  EXPECT_EQ(mesh->LoadFromFile(path.c_str(), Folder().c_str()), RESULT_MISSING_FILE);
  EXPECT_EQ(TexelsOf(mesh, 0), "file-a");
  EXPECT_EQ(TextureName(mesh, 1), u"(none)");
  EXPECT_EQ(TexelsOf(mesh, 2), "file-c");
  // The message holds the full path that was tried, not just the texture name from the record.
  EXPECT_EQ(ErrorText(), u"Missing file: " + Folder() + u"b.tga");

  // A path prefix goes before the lookups the caller hands over.
  StaticBlocks()[u"b.tga"] = "static-b";
  // The static lookup does have b.tga, yet the result is still a missing file: with a prefix, the
  // lookups are not even a second choice.
  EXPECT_EQ(mesh->LoadFromFileEx(path.c_str(), Folder().c_str(), FindStaticBlock, PackFindEntry),
            RESULT_MISSING_FILE);
  folder.Write("b.tga", "file-b");
  EXPECT_EQ(mesh->LoadFromFileEx(path.c_str(), Folder().c_str(), FindStaticBlock, PackFindEntry), RESULT_OK);
  EXPECT_EQ(TexelsOf(mesh, 1), "file-b");
  EXPECT_EQ(std::u16string(mesh->GetName()), u"quads.3dx");

  // Without a prefix the Ex form asks its static lookup.
  C3DObject* viaLookup = Mesh();
  StaticBlocks()[u"a.tga"] = "static-a";
  StaticBlocks()[u"c.tga"] = "static-c";
  // The static blocks now hold all three textures and the prefix is null, so the same file loads
  // fully. The files in the folder play no part.
  EXPECT_EQ(viaLookup->LoadFromFileEx(path.c_str(), nullptr, FindStaticBlock, nullptr), RESULT_OK);
  EXPECT_EQ(TexelsOf(viaLookup, 1), "static-b");
}

TEST_F(MeshLoad, AFileMeshKeepsItsNameAfterTheWorldsPrefixLength) {
  std::filesystem::create_directories(folder.File("data"));
  folder.Write("data/model.3dx", std::string(image.begin(), image.end()));
  const std::u16string path = Utf8ToWide(folder.File("data/model.3dx").c_str());
  // The name is the path from this offset on. One character is for the slash after the folder and
  // five are for "data/", which leaves "model.3dx".
  t.data->namePrefixLength = INT(folder.path().size() + 1 + 5);  // the folder, then "data/"
  C3DObject* mesh = Mesh(0);
  ASSERT_EQ(mesh->LoadFromFile(path.c_str(), nullptr), RESULT_OK);
  EXPECT_EQ(std::u16string(mesh->GetName()), u"model.3dx");
  // Without the five for "data/", the subfolder stays in the name.
  t.data->namePrefixLength = INT(folder.path().size() + 1);
  ASSERT_EQ(mesh->LoadFromFile(path.c_str(), nullptr), RESULT_OK);
  EXPECT_EQ(std::u16string(mesh->GetName()), u"data/model.3dx");
}

TEST_F(MeshLoad, WithoutAnySourceTexturesFailAndTheGeometryStays) {
  C3DObject* mesh = Mesh();
  // Having nowhere to look is a plain failure, unlike a file that was looked for and not found. It
  // sets no error text.
  EXPECT_EQ(mesh->LoadFromRaw(&record, nullptr, nullptr, nullptr), RESULT_FAIL);
  EXPECT_EQ(mesh->GetVertexCount(), 18u);
  for (UINT g = 0; g < 3; ++g) EXPECT_EQ(mesh->GetTexture(g, 0), nullptr);
  EXPECT_EQ(ErrorText(), u"");
}

TEST_F(MeshLoad, RenderOptionsDecideTexturesAndCulling) {
  // With options 0 the record's cull modes 2, 0, 2 are kept. 0x40 forces 0, 0x80 forces 1 and
  // 0x100 forces 2 on all groups, and 0x40 wins over 0x80.
  struct Case {
    DWORD options;
    std::vector<INT> culls;
  } cases[] = {
      {0, {2, 0, 2}}, {0x40, {0, 0, 0}}, {0x80, {1, 1, 1}}, {0x100, {2, 2, 2}}, {0x40 | 0x80, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    C3DObject* mesh = Mesh(c.options);
    // Every texture is missing, yet without 0x800 or 0x1000 nothing is asked for.
    EXPECT_EQ(mesh->LoadFromRaw(&record, nullptr, nullptr, Folder().c_str()), RESULT_OK) << c.options;
    std::vector<INT> culls;
    for (UINT g = 0; g < 3; ++g) culls.push_back(mesh->GetCullMode(g));
    EXPECT_EQ(culls, c.culls) << c.options;
    EXPECT_EQ(mesh->GetTexture(0, 0), nullptr);
  }
  // None of the five loads left a texture behind in the renderer.
  EXPECT_EQ(r->GetTextureList()->GetCount(), 0u);
  // 0x1000 asks for textures just as 0x800 does, and the forced cull mode holds even though the
  // load reports a missing file.
  C3DObject* textured = Mesh(0x1000 | 0x80);
  EXPECT_EQ(textured->LoadFromRaw(&record, nullptr, nullptr, Folder().c_str()), RESULT_MISSING_FILE);
  EXPECT_EQ(textured->GetCullMode(1), 1);
}

TEST_F(MeshLoad, AnUnreadableSourceLeavesTheMeshAlone) {
  C3DObject* mesh = Mesh(0);
  ASSERT_EQ(mesh->LoadFromAddress(image.data(), DWORD(image.size()), u"good.3dx"), RESULT_OK);
  const std::string junk = "not a mesh at all";
  // Failures are negative results. The test asks for no more than that, as the exact code may
  // differ by cause.
  EXPECT_LT(mesh->LoadFromAddress(junk.data(), DWORD(junk.size()), u"bad.3dx"), 0);
  // The bytes are a good mesh, but the extension in the name is not one for meshes, and the name
  // decides how they are read.
  EXPECT_LT(mesh->LoadFromAddress(image.data(), DWORD(image.size()), u"bad.png"), 0);
  EXPECT_LT(mesh->LoadFromFile(Utf8ToWide(folder.File("missing.3dx").c_str()).c_str(), nullptr), 0);
  EXPECT_EQ(mesh->LoadFromPacker(nullptr), RESULT_FAIL);
  EXPECT_EQ(std::u16string(mesh->GetName()), u"good.3dx");
  EXPECT_EQ(mesh->GetGroupCount(), 3u);

  // A record whose index leads outside its vertices is refused before the mesh changes.
  record.GetData()->indices[17] = 100;
  EXPECT_EQ(mesh->LoadFromRaw(&record, nullptr, nullptr, nullptr), RESULT_FAIL);
  EXPECT_EQ(mesh->LoadFromRaw(nullptr, nullptr, nullptr, nullptr), RESULT_FAIL);
  EXPECT_EQ(mesh->GetGroupCount(), 3u);
  // The value from the first load is still there. Indices count from the group's first vertex, so
  // vertex 17 in a group that starts at 12 is 5.
  EXPECT_EQ(mesh->GetIndex(17), 5);
}

}  // namespace
