/*
 * Checks how a mesh keeps textures in a table of groups by stages and when the renderer lets go of
 * them. Two counts run through the tests: GetRef is the number of stages showing a texture, while
 * Refs counts the holds on it, of which the stages together take one, marked by Managed. Textures
 * come in through SetTexture or the load and make calls, and leave by being replaced, emptied,
 * released or deleted. Listed and Live show which of these ways also remove the texture from the
 * renderer.
 */
#include <gtest/gtest.h>

#include "TextureFixtures.h"

namespace {

constexpr DWORD kShare = kTextureShareable;

// Gives each test a mesh with two groups; group and stage indices 0 and 1 are inside its table and
// 2 is the first outside. The two images differ in width, 4 for the TGA and 2 for the PNG, so a
// test can tell from GetWidth which one a stage shows.
class TextureSlots : public RealTextures {
 protected:
  void SetUp() override {
    RealTextures::SetUp();
    mesh = Mesh(2);
    ASSERT_NE(mesh, nullptr);
    tga = MakeTga(4, 2, 32, PatternPixels(4, 2, 4));
    png = MakePng8(2, 2, 3, PatternPixels(2, 2, 3));
  }

  // A lit mesh of the given groups, four vertices and indices per group.
  C3DObject* Mesh(UINT groups) {
    C3DObject* o = r->CreateObject(kObjectVertexLit, 0x800);
    if (o && o->Create(groups, 4 * groups, 4 * groups) < 0) return nullptr;
    return o;
  }
  C3DTexture* Stage(UINT group, UINT stage) { return mesh->GetTexture(group, stage); }

  C3DObject* mesh = nullptr;
  Bytes tga;
  Bytes png;
};

TEST_F(TextureSlots, SetTextureCountsOneUsePerStage) {
  C3DTexture* a = r->CreateTexture(0, 0);
  C3DTexture* b = r->CreateTexture(0, 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  mesh->SetTexture(a, 0, 0);
  mesh->SetTexture(a, 0, 0);  // the same texture again changes nothing
  EXPECT_EQ(a->GetRef(), 1);
  // Stage 1 of both groups is added to the one use on group 0, stage 0: 1 + 2 = 3.
  mesh->SetTextureAll(a, 1);
  EXPECT_EQ(a->GetRef(), 3);
  mesh->SetTexture(b, 1, 1);  // a replaced texture gives its use back
  EXPECT_EQ(a->GetRef(), 2);
  EXPECT_EQ(b->GetRef(), 1);
  EXPECT_EQ(Stage(0, 0), a);
  EXPECT_EQ(Stage(0, 1), a);
  EXPECT_EQ(Stage(1, 1), b);
  EXPECT_EQ(Stage(1, 0), nullptr);

  // Outside the table nothing happens.
  mesh->SetTexture(b, 2, 0);
  // b keeps its single use from group 1, stage 1, so a call that clamped a bad index into the
  // table instead of ignoring it would show up in the count.
  mesh->SetTexture(b, 0, 2);
  mesh->SetTextureAll(b, 2);
  EXPECT_EQ(b->GetRef(), 1);
  EXPECT_EQ(Stage(2, 0), nullptr);
  EXPECT_EQ(Stage(0, 2), nullptr);

  mesh->SetTextureAll(nullptr, 1);
  EXPECT_EQ(a->GetRef(), 1);
  EXPECT_EQ(b->GetRef(), 0);
  mesh->SetTexture(nullptr, 0, 0);
  EXPECT_EQ(a->GetRef(), 0);
  EXPECT_EQ(r->DeleteTexture(a, 1), RESULT_OK);
  EXPECT_EQ(r->DeleteTexture(b, 1), RESULT_OK);
}

TEST_F(TextureSlots, EachSourceFillsTheStagesWithADecodedManagedTexture) {
  // The image lies between two other entries, so it decodes only when the load starts at its own
  // position in the pack.
  OpenPack pack(MakePack({{"lead.bin", BytesOf("xyz")}, {"tex\\rgb.png", png}, {"tail.bin", Bytes(64, 1)}}));
  folder.Write("rgba.tga", tga);

  // From memory onto stage 0 of every group.
  ASSERT_EQ(mesh->MakeTextureFromAddress(kShare | kTextureRepeatU, 0x40, tga.data(), DWORD(tga.size()), 0,
                                         u"mem\\rgba.tga"),
            RESULT_OK);
  C3DTexture* fromMemory = Stage(0, 0);
  ASSERT_NE(fromMemory, nullptr);
  EXPECT_EQ(Stage(1, 0), fromMemory);
  EXPECT_EQ(fromMemory->GetRef(), 2);
  EXPECT_EQ(fromMemory->GetFlags(), kShare | kTextureRepeatU);  // the managed bit is never kept
  EXPECT_EQ(fromMemory->GetFormat(), 0x40u);
  EXPECT_EQ(Managed(fromMemory), 1u);
  // One hold, although two stages show the texture: the stages' uses are counted by GetRef alone.
  EXPECT_EQ(Refs(fromMemory), 1u);
  EXPECT_EQ(TexelsOf(fromMemory), PatternPixels(4, 2, 4));

  // From a pack entry onto stage 1 of group 1.
  ASSERT_EQ(PackFindEntry(u"tex\\rgb.png", &pack.handle), RESULT_OK);
  ASSERT_EQ(mesh->LoadOneTextureFromPacker(0, 0, &pack.handle, 1, 1), RESULT_OK);
  C3DTexture* fromPack = Stage(1, 1);
  ASSERT_NE(fromPack, nullptr);
  EXPECT_EQ(Stage(0, 1), nullptr);
  EXPECT_EQ(fromPack->GetRef(), 1);
  EXPECT_EQ(Managed(fromPack), 1u);
  EXPECT_EQ(fromPack->GetWidth(), 2);
  // The PNG's rows come out in reverse order, here two rows of 6 bytes swapped, while the TGA
  // above matches its pattern unflipped.
  EXPECT_EQ(TexelsOf(fromPack), FlipRows(PatternPixels(2, 2, 3), 2, 2, 3));

  // From a file onto stage 1 of every group: group 1's pack texture gives its use back and, no
  // longer shown, leaves the renderer only when the stage releases it, not here.
  ASSERT_EQ(mesh->LoadTextureFromFile(0, 0, folder.WideFile("rgba.tga").c_str(), 1), RESULT_OK);
  C3DTexture* fromFile = Stage(0, 1);
  ASSERT_NE(fromFile, nullptr);
  EXPECT_EQ(Stage(1, 1), fromFile);
  EXPECT_EQ(fromFile->GetRef(), 2);
  EXPECT_EQ(NameOf(fromFile), u"rgba.tga");
  EXPECT_EQ(fromPack->GetRef(), 0);
  // The memory texture on stage 0, the file texture on stage 1 and the pack texture, which has no
  // uses left but is still listed.
  EXPECT_EQ(Listed(), 3u);

  // The other pack and file forms.
  ASSERT_EQ(PackFindEntry(u"tex\\rgb.png", &pack.handle), RESULT_OK);
  ASSERT_EQ(mesh->LoadTextureFromPacker(0, 0, &pack.handle, 0), RESULT_OK);
  EXPECT_EQ(Stage(0, 0), Stage(1, 0));
  EXPECT_EQ(Stage(0, 0)->GetWidth(), 2);
  ASSERT_EQ(mesh->LoadOneTextureFromFile(0, 0, folder.WideFile("rgba.tga").c_str(), 0, 0), RESULT_OK);
  EXPECT_EQ(Stage(0, 0)->GetWidth(), 4);
  // Group -1 stands for every group, which makes this call fill stage 1 of both.
  ASSERT_EQ(mesh->MakeOneTextureFromAddress(0, 0, png.data(), DWORD(png.size()), -1, 1, u"rgb.png"),
            RESULT_OK);
  EXPECT_EQ(Stage(0, 1), Stage(1, 1));
  EXPECT_EQ(Stage(0, 1)->GetWidth(), 2);
}

TEST_F(TextureSlots, ShareableLoadsGiveEveryStageTheSameTexture) {
  folder.Write("a.png", png);
  std::u16string path = folder.WideFile("a.png");
  // Flags, format and path are the same in both calls, so the second finds the first one's texture
  // instead of making another.
  ASSERT_EQ(mesh->LoadOneTextureFromFile(kShare, 5, path.c_str(), 0, 0), RESULT_OK);
  ASSERT_EQ(mesh->LoadOneTextureFromFile(kShare, 5, path.c_str(), 1, 0), RESULT_OK);
  C3DTexture* shared = Stage(0, 0);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(Stage(1, 0), shared);
  EXPECT_EQ(shared->GetRef(), 2);
  EXPECT_EQ(Refs(shared), 1u);  // stages share one managed hold
  EXPECT_EQ(Managed(shared), 1u);
  // Another mesh shares it too.
  C3DObject* other = Mesh(1);
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(other->LoadTextureFromFile(kShare, 5, path.c_str(), 1), RESULT_OK);
  EXPECT_EQ(other->GetTexture(0, 1), shared);
  EXPECT_EQ(shared->GetRef(), 3);
  EXPECT_EQ(Listed(), 1u);

  // Without the shareable flag each stage gets its own texture.
  ASSERT_EQ(mesh->LoadOneTextureFromFile(0, 5, path.c_str(), 0, 1), RESULT_OK);
  ASSERT_EQ(mesh->LoadOneTextureFromFile(0, 5, path.c_str(), 1, 1), RESULT_OK);
  EXPECT_NE(Stage(0, 1), Stage(1, 1));
  EXPECT_NE(Stage(0, 1), shared);
  EXPECT_EQ(Listed(), 3u);
}

TEST_F(TextureSlots, EmptySourcesEmptyTheStagesWithoutAskingTheRenderer) {
  // Both calls share one texture under the same name, which ends up in 2 groups x 2 stages = 4
  // places.
  ASSERT_EQ(mesh->MakeTextureFromAddress(kShare, 0, tga.data(), DWORD(tga.size()), 0, u"a.tga"), RESULT_OK);
  ASSERT_EQ(mesh->MakeTextureFromAddress(kShare, 0, tga.data(), DWORD(tga.size()), 1, u"a.tga"), RESULT_OK);
  C3DTexture* a = Stage(0, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetRef(), 4);
  int constructed = r->Live(TEST_TEXTURE);

  EXPECT_EQ(mesh->LoadOneTextureFromFile(kShare, 0, u"", -1, 1), RESULT_OK);
  EXPECT_EQ(Stage(0, 1), nullptr);
  EXPECT_EQ(Stage(1, 1), nullptr);
  EXPECT_EQ(a->GetRef(), 2);
  // Zero bytes count as empty even with a valid address, and so does a null address with a size of
  // 99. These two calls take the uses from 2 to 0; the null path then meets stages that are
  // already empty.
  EXPECT_EQ(mesh->MakeOneTextureFromAddress(kShare, 0, tga.data(), 0, 1, 0, u"a.tga"), RESULT_OK);
  EXPECT_EQ(Stage(1, 0), nullptr);
  EXPECT_EQ(mesh->MakeOneTextureFromAddress(kShare, 0, nullptr, 99, 0, 0, u"a.tga"), RESULT_OK);
  EXPECT_EQ(mesh->LoadTextureFromFile(kShare, 0, nullptr, 0), RESULT_OK);
  EXPECT_EQ(Stage(0, 0), nullptr);
  // Emptied stages give their uses back; the texture stays listed until a stage releases it.
  EXPECT_EQ(a->GetRef(), 0);
  EXPECT_EQ(r->Live(TEST_TEXTURE), constructed);
  EXPECT_EQ(Listed(), 1u);
}

TEST_F(TextureSlots, CallsBeyondTheTableAskForNothing) {
  folder.Write("a.png", png);
  OpenPack pack(MakePack({{"a.png", png}}));
  ASSERT_EQ(PackFindEntry(u"a.png", &pack.handle), RESULT_OK);
  const BYTE* address = tga.data();
  DWORD size = DWORD(tga.size());
  std::u16string path = folder.WideFile("a.png");

  EXPECT_EQ(mesh->MakeOneTextureFromAddress(kShare, 0, address, size, 3, 0, u"a.tga"), RESULT_OK);
  EXPECT_EQ(mesh->MakeOneTextureFromAddress(kShare, 0, address, size, 0, 2, u"a.tga"), RESULT_OK);
  EXPECT_EQ(mesh->MakeTextureFromAddress(kShare, 0, address, size, 2, u"a.tga"), RESULT_OK);
  EXPECT_EQ(mesh->LoadOneTextureFromPacker(kShare, 0, &pack.handle, 2, 0), RESULT_OK);
  // Unlike -1, which means every group, -5 is outside the table and the call does nothing.
  EXPECT_EQ(mesh->LoadOneTextureFromFile(kShare, 0, path.c_str(), -5, 0), RESULT_OK);
  EXPECT_EQ(mesh->LoadTextureFromFile(kShare, 0, path.c_str(), 7), RESULT_OK);
  // Create is never called on this mesh, so it has no groups and even stage 0 is outside.
  C3DObject* empty = r->CreateObject(kObjectVertexLit, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->LoadTextureFromPacker(kShare, 0, &pack.handle, 0), RESULT_OK);
  EXPECT_EQ(Listed(), 0u);
  EXPECT_EQ(r->Live(TEST_TEXTURE), 0);
  for (UINT g = 0; g < 2; ++g)
    for (UINT s = 0; s < 2; ++s) EXPECT_EQ(Stage(g, s), nullptr);
  EXPECT_EQ(Stage(3, 0), nullptr);
  EXPECT_EQ(mesh->ReleaseTexture(3, 0), RESULT_OK);
  EXPECT_EQ(mesh->ReleaseTexture(0, 9), RESULT_OK);
}

TEST_F(TextureSlots, AFailedRequestLeavesTheStagesAsTheyWere) {
  ASSERT_EQ(mesh->MakeTextureFromAddress(0, 0, tga.data(), DWORD(tga.size()), 0, u"a.tga"), RESULT_OK);
  C3DTexture* a = Stage(0, 0);
  ASSERT_NE(a, nullptr);
  // Keeps the 18-byte TGA header and 2 bytes after it, so decoding starts on a normal header but
  // runs out of image data.
  Bytes corrupt(tga.begin(), tga.begin() + 20);
  OpenPack pack(MakePack({{"cut.tga", corrupt}}));
  ASSERT_EQ(PackFindEntry(u"cut.tga", &pack.handle), RESULT_OK);

  EXPECT_EQ(mesh->MakeTextureFromAddress(0, 0, corrupt.data(), DWORD(corrupt.size()), 0, u"bad.tga"),
            RESULT_FAIL);
  EXPECT_EQ(mesh->LoadOneTextureFromPacker(0, 0, &pack.handle, 1, 0), RESULT_FAIL);
  EXPECT_EQ(mesh->LoadTextureFromPacker(0, 0, nullptr, 0), RESULT_FAIL);  // the pack forms always ask
  // A name that finds no file is an error, unlike the empty or null name, which empties the stages
  // and returns RESULT_OK.
  EXPECT_EQ(mesh->LoadTextureFromFile(0, 0, folder.WideFile("missing.tga").c_str(), 0), RESULT_FAIL);
  EXPECT_EQ(Stage(0, 0), a);
  EXPECT_EQ(Stage(1, 0), a);
  // Had a failing call first cleared its stages, these uses would be gone; the new texture must
  // exist before an old one is replaced.
  EXPECT_EQ(a->GetRef(), 2);
  EXPECT_EQ(Listed(), 1u);
  EXPECT_EQ(mesh->SaveTextureToFile(u"out.png"), RESULT_FAIL);
}

TEST_F(TextureSlots, ReleasingStagesDeletesAManagedTextureWithItsLastStage) {
  ASSERT_EQ(mesh->MakeTextureFromAddress(kShare, 0, png.data(), DWORD(png.size()), 1, u"a.png"), RESULT_OK);
  C3DTexture* a = Stage(0, 1);
  ASSERT_NE(a, nullptr);
  // Still shown: neither DeleteTexture nor the first stage's release lets it go.
  EXPECT_EQ(r->DeleteTexture(a, 0), RESULT_FAIL);
  EXPECT_EQ(r->DeleteTexture(a, 1), RESULT_FAIL);  // managed: not even forced
  EXPECT_EQ(mesh->ReleaseTexture(0, 1), RESULT_OK);
  EXPECT_EQ(Stage(0, 1), nullptr);
  EXPECT_EQ(a->GetRef(), 1);
  EXPECT_EQ(Listed(), 1u);
  // Nothing on stage 0: releasing it changes nothing.
  EXPECT_EQ(mesh->ReleaseTextures(0), RESULT_OK);
  EXPECT_EQ(Listed(), 1u);
  // This releases stage 1 in both groups: group 0 is already empty there, and group 1 gives back
  // the last use, which deletes the texture. From here on a is no longer read.
  EXPECT_EQ(mesh->ReleaseTextures(1), RESULT_OK);
  EXPECT_EQ(Stage(1, 1), nullptr);
  EXPECT_EQ(Listed(), 0u);
  EXPECT_EQ(r->Live(TEST_TEXTURE), 0);
}

TEST_F(TextureSlots, AnExplicitOwnerKeepsTheTextureAfterTheStagesLetGo) {
  C3DTexture* owned = FromMemory(kShare, 0, png, u"a.png");
  ASSERT_NE(owned, nullptr);
  ASSERT_EQ(mesh->MakeOneTextureFromAddress(kShare, 0, png.data(), DWORD(png.size()), 0, 0, u"a.png"),
            RESULT_OK);
  EXPECT_EQ(Stage(0, 0), owned);
  // The caller's hold from FromMemory plus the one hold that the stages share.
  EXPECT_EQ(Refs(owned), 2u);
  EXPECT_EQ(Managed(owned), 1u);
  // The last stage's release gives up only the stages' hold, 2 to 1, and clears the managed mark.
  // That lets the forced DeleteTexture below succeed, which is refused for a managed texture.
  EXPECT_EQ(mesh->ReleaseTexture(0, 0), RESULT_OK);
  EXPECT_EQ(Listed(), 1u);
  EXPECT_EQ(Refs(owned), 1u);
  EXPECT_EQ(Managed(owned), 0u);
  EXPECT_EQ(r->DeleteTexture(owned, 1), RESULT_OK);
  EXPECT_EQ(Listed(), 0u);
}

TEST_F(TextureSlots, AForcedDeleteEmptiesTheStagesOfEveryMesh) {
  C3DTexture* loose = FromMemory(0, 0, png, u"loose.png");
  ASSERT_NE(loose, nullptr);
  C3DObject* other = Mesh(1);
  ASSERT_NE(other, nullptr);
  // SetTexture adds a use but no managed hold, so a forced delete is allowed here; without force,
  // the two uses are enough to refuse it.
  mesh->SetTexture(loose, 1, 0);
  other->SetTextureAll(loose, 1);
  EXPECT_EQ(loose->GetRef(), 2);
  EXPECT_EQ(r->DeleteTexture(loose, 0), RESULT_FAIL);
  EXPECT_EQ(r->DeleteTexture(loose, 1), RESULT_OK);
  EXPECT_EQ(Stage(1, 0), nullptr);
  EXPECT_EQ(other->GetTexture(0, 1), nullptr);
  EXPECT_EQ(r->Live(TEST_TEXTURE), 0);
}

TEST_F(TextureSlots, DeletingTheMeshGivesItsTexturesBack) {
  ASSERT_EQ(mesh->MakeTextureFromAddress(kShare, 0, png.data(), DWORD(png.size()), 0, u"a.png"), RESULT_OK);
  ASSERT_EQ(mesh->MakeOneTextureFromAddress(0, 0, tga.data(), DWORD(tga.size()), 1, 1, u"b.tga"), RESULT_OK);
  C3DObject* other = Mesh(1);
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(other->MakeTextureFromAddress(kShare, 0, png.data(), DWORD(png.size()), 0, u"a.png"), RESULT_OK);
  C3DTexture* shared = other->GetTexture(0, 0);
  // Two groups of mesh and the single group of other show it on stage 0: 2 + 1 = 3.
  EXPECT_EQ(shared->GetRef(), 3);

  EXPECT_EQ(r->DeleteObject(mesh), RESULT_OK);
  mesh = nullptr;
  // The mesh's own texture went with it; the shared one stays for the other mesh.
  EXPECT_EQ(Listed(), 1u);
  EXPECT_EQ(shared->GetRef(), 1);
  EXPECT_EQ(r->DeleteObject(other), RESULT_OK);
  EXPECT_EQ(Listed(), 0u);
  EXPECT_EQ(r->Live(TEST_TEXTURE), 0);
}

}  // namespace
