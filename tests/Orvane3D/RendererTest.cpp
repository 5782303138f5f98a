/*
 * Exercises the ownership and device rules of a renderer that lives inside a test world, using
 * test resources that count themselves and a log of device calls. Texture tests compare two
 * separate counts: the references and managed hold kept by the texture list, and the number of
 * stages showing the texture, kept by the texture itself. Object, container and sweep tests check
 * who deletes what, and that a refused or failed call leaves nothing half done. Display, lighting
 * and frame tests compare the call log, so the order of calls matters there. Each test gets its
 * own world, and the log is cleared before the test body runs.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "C3DEngine.h"
#include "OrvaneResult.h"
#include "PackHandle.h"
#include "TestRenderer.h"
#include "TestWorld.h"
#include "WorldData.h"
#include "win32/Win32File.h"

namespace {

// Not a real image: the test textures accept any bytes used here, and a size of 0 is what makes a
// load fail further down.
const BYTE kImage[] = {1, 2, 3, 4};
constexpr DWORD kShare = kTextureShareable;
constexpr DWORD kManaged = kTextureManagedRequest;

class Renderer : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so no test runs with a null r.
  void SetUp() override {
    ASSERT_EQ(t.loadResult, RESULT_OK);
    r = t.renderer;
    // Loading may log calls of its own; tests that compare the whole log need it to start empty.
    r->ClearCalls();
  }

  // The bytes are the same for each call, so whether two calls return one texture depends on
  // flags, format and name.
  C3DTexture* Make(DWORD flags, DWORD format = 82, const WCHAR* name = u"a.png") {
    return r->MakeTextureFromAddress(flags, format, kImage, sizeof kImage, name);
  }
  // References counted by the list, one per owner. This is not texture->GetRef(), which rises with
  // each stage that shows the texture.
  DWORD Refs(C3DTexture* texture) { return r->GetTextureList()->GetRef(texture); }
  // The managed hold, counted apart from the references although taking it also takes one
  // reference.
  DWORD Managed(C3DTexture* texture) { return r->GetTextureList()->GetManaged(texture); }
  // A lit mesh of the given groups, four vertices and indices per group.
  C3DObject* Mesh(UINT groups = 2) {
    // EXPECT is used because a fatal ASSERT cannot appear in a function that returns a value;
    // hence the null check before Create.
    C3DObject* o = r->CreateObject(kObjectVertexLit, 0x800);
    EXPECT_NE(o, nullptr);
    if (o) {
      EXPECT_EQ(o->Create(groups, 4 * groups, 4 * groups), RESULT_OK);
    }
    return o;
  }

  // Constructed with the fixture, so the load has already run when SetUp reads loadResult. r
  // points into this world and must not be used after it.
  TestWorld t;
  TestRenderer* r = nullptr;
};

}  // namespace

// ---- texture sharing ----

TEST_F(Renderer, SharedTexturesAreFoundByNameFlagsAndFormat) {
  C3DTexture* a = Make(kShare);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(std::u16string(a->GetName()), u"a.png");
  EXPECT_EQ(a->GetFlags(), kShare);
  EXPECT_EQ(a->GetFormat(), 82u);
  EXPECT_EQ(Refs(a), 1u);
  EXPECT_EQ(Make(kShare), a);
  // The second request returned the same pointer and was counted as a second owner.
  EXPECT_EQ(Refs(a), 2u);

  C3DTexture* unshared = Make(0);
  EXPECT_NE(unshared, a);
  EXPECT_NE(Make(kShare, 83), a);              // another format word
  EXPECT_NE(Make(kShare | 0x2), a);            // another flags bit
  EXPECT_NE(Make(kShare, 82, u"A.png"), a);    // names compare with case
  EXPECT_EQ(Refs(a), 2u);
  // The five are a, the unshared one, and one each for format 83, the extra flag bit and the
  // upper-case name.
  EXPECT_EQ(r->Live(TEST_TEXTURE), 5);
  // An unshareable request never shares, even with a texture equal to it.
  EXPECT_NE(Make(0), unshared);
}

TEST_F(Renderer, ManagedRequestsShareOneManagedHold) {
  C3DTexture* a = Make(kShare | kManaged);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetFlags(), kShare);  // the request bit is never stored
  EXPECT_EQ(Refs(a), 1u);
  EXPECT_EQ(Managed(a), 1u);
  // Another managed request changes no count.
  EXPECT_EQ(Make(kShare | kManaged), a);
  EXPECT_EQ(Refs(a), 1u);
  EXPECT_EQ(Managed(a), 1u);
  // An unmanaged owner adds a reference.
  EXPECT_EQ(Make(kShare), a);
  // One reference belongs to the managed hold and one to the unmanaged owner.
  EXPECT_EQ(Refs(a), 2u);

  // A managed request meeting an unmanaged texture takes the managed hold once, with a reference.
  C3DTexture* b = Make(kShare, 82, u"b.png");
  EXPECT_EQ(Make(kShare | kManaged, 82, u"b.png"), b);
  // One reference came from the plain request and one from the managed hold; without its own
  // reference the hold would end with the first owner.
  EXPECT_EQ(Refs(b), 2u);
  EXPECT_EQ(Managed(b), 1u);
}

TEST_F(Renderer, TexturesWithoutNameOrThatFailToLoadAreNeverListed) {
  C3DTexture* a = Make(kShare, 82, nullptr);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetName(), nullptr);
  // With no name there is nothing to match, so even a shareable request gets a new texture.
  EXPECT_NE(Make(kShare, 82, nullptr), a);

  EXPECT_EQ(r->MakeTextureFromAddress(kShare, 82, kImage, 0, u"bad.png"), nullptr);
  // Both unnamed textures are in the list. The failed load left neither a list entry nor a live
  // object.
  EXPECT_EQ(r->GetTextureList()->GetCount(), 2u);
  EXPECT_EQ(r->Live(TEST_TEXTURE), 2);
}

TEST_F(Renderer, FileTexturesAreSharedByTheNameTheyKeep) {
  auto folder = std::filesystem::temp_directory_path() / "renderer_test_textures";
  std::filesystem::create_directories(folder / "one");
  std::filesystem::create_directories(folder / "two");
  // Two folders hold a file of the same name and content, so only the kept name can decide whether
  // they share.
  for (const char* sub : {"one", "two"}) {
    FILE* f = std::fopen((folder / sub / "tex.png").string().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("pixels", f);
    std::fclose(f);
  }
  std::u16string one = Utf8ToWide((folder / "one" / "tex.png").string().c_str());
  std::u16string two = Utf8ToWide((folder / "two" / "tex.png").string().c_str());

  // Name prefix length -1: the file-name part is the name, so equal file names share.
  C3DTexture* a = r->LoadTextureFromFile(kShare, 82, one.c_str());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(std::u16string(a->GetName()), u"tex.png");
  EXPECT_EQ(r->LoadTextureFromFile(kShare, 82, two.c_str()), a);

  // With a prefix length the rest of the path is the name.
  t.data->namePrefixLength = int(folder.string().size()) + 1;
  C3DTexture* b = r->LoadTextureFromFile(kShare, 82, two.c_str());
  ASSERT_NE(b, nullptr);
  // The first texture is still listed as "tex.png", which no longer equals the name derived from
  // this path.
  EXPECT_NE(b, a);
  EXPECT_EQ(std::u16string(b->GetName()), u"two/tex.png");
  EXPECT_EQ(r->LoadTextureFromFile(kShare, 82, (one + u"-missing").c_str()), nullptr);
  std::filesystem::remove_all(folder);
}

TEST_F(Renderer, PackTexturesAreSharedByEntryName) {
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  std::fputs("abcdefgh", f);
  PackHandle entry = {};
  entry.file = f;
  // The file holds eight bytes but the entry covers four; the width of 4 checked below follows the
  // entry size.
  entry.entrySize = 4;
  std::u16string name = u"tex.png";
  // Copies the characters without a terminator; the zeroed entry supplies it.
  std::copy(name.begin(), name.end(), entry.entryName);
  // Writing left the position at the end, and C requires a reposition or flush before an update
  // stream switches from writing to reading.
  std::rewind(f);
  C3DTexture* a = r->LoadTextureFromPacker(kShare, 82, &entry);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetWidth(), 4);
  EXPECT_EQ(r->LoadTextureFromPacker(kShare, 82, &entry), a);
  EXPECT_EQ(Refs(a), 2u);
  std::fclose(f);
}

TEST_F(Renderer, AddRefTextureOnlyForListedShareableTextures) {
  C3DTexture* a = Make(kShare);
  C3DTexture* b = Make(0);
  EXPECT_EQ(r->AddRefTexture(a), a);
  EXPECT_EQ(Refs(a), 2u);
  // b is in the list but was not made shareable, so it is refused and its count stays at 1.
  EXPECT_EQ(r->AddRefTexture(b), nullptr);
  EXPECT_EQ(Refs(b), 1u);
  EXPECT_EQ(r->AddRefTexture(nullptr), nullptr);
}

// ---- texture deletion ----

TEST_F(Renderer, DeleteTextureRefusesTexturesStillShownOrUnmanaged) {
  C3DObject* mesh = Mesh();
  C3DTexture* shown = Make(kShare);
  mesh->SetTexture(shown, 1, 0);
  // One stage shows the texture. Refs is also 1 here, but it counts the owner.
  EXPECT_EQ(shown->GetRef(), 1);
  EXPECT_EQ(r->DeleteTexture(shown, 0), RESULT_FAIL);
  EXPECT_EQ(Refs(shown), 1u);
  EXPECT_EQ(mesh->GetTexture(1, 0), shown);

  C3DTexture* unmanaged = Make(kShare, 82, u"u.png");
  // No stage shows this one; an unforced delete still refuses it because it has no managed hold.
  EXPECT_EQ(r->DeleteTexture(unmanaged, 0), RESULT_FAIL);
  EXPECT_EQ(Refs(unmanaged), 1u);

  EXPECT_EQ(r->DeleteTexture(nullptr, 1), RESULT_FAIL);
  EXPECT_EQ(r->Live(TEST_TEXTURE), 2);
}

TEST_F(Renderer, ForcedDeleteEmptiesTheStagesThatShowTheTexture) {
  C3DObject* mesh = Mesh();
  C3DObject* other = Mesh(1);
  C3DTexture* a = Make(0);
  // Puts a in stage 0 of both groups. With the next line the mesh shows it at (0,0), (1,0) and
  // (1,1), so the delete has to search all groups and stages.
  mesh->SetTextureAll(a, 0);
  mesh->SetTexture(a, 1, 1);
  other->SetTexture(a, 0, 1);
  C3DContainerObject* holder = r->CreateContainerObject(7, false);
  holder->SetTexture(a);
  C3DTexture* keep = Make(0, 82, u"keep.png");
  C3DContainerObject* keeper = r->CreateContainerObject(8, false);
  keeper->SetTexture(keep);

  // The force argument clears the users first: two meshes and one container let go before the
  // texture is deleted. Other textures, such as keep, must stay where they are.
  EXPECT_EQ(r->DeleteTexture(a, 1), RESULT_OK);
  for (UINT g = 0; g < 2; ++g)
    for (UINT s = 0; s < 2; ++s) EXPECT_EQ(mesh->GetTexture(g, s), nullptr);
  EXPECT_EQ(other->GetTexture(0, 1), nullptr);
  EXPECT_EQ(holder->GetTexture(), nullptr);
  EXPECT_EQ(keeper->GetTexture(), keep);
  EXPECT_EQ(r->Live(TEST_TEXTURE), 1);
}

// Force does not override a managed hold while a stage shows the texture; the call fails and
// changes neither count.
TEST_F(Renderer, ForcedDeleteOfAManagedTextureStillShownFails) {
  C3DObject* mesh = Mesh();
  C3DTexture* a = Make(kShare | kManaged);
  mesh->SetTexture(a, 0, 0);
  EXPECT_EQ(r->DeleteTexture(a, 1), RESULT_FAIL);
  EXPECT_EQ(Managed(a), 1u);
  EXPECT_EQ(Refs(a), 1u);
}

TEST_F(Renderer, ManagedTextureGoesWhenTheLastStageLetsGo) {
  C3DObject* mesh = Mesh();
  C3DTexture* a = Make(kShare | kManaged);
  mesh->SetTexture(a, 0, 0);
  mesh->SetTexture(a, 1, 0);
  EXPECT_EQ(a->GetRef(), 2);
  EXPECT_EQ(mesh->ReleaseTexture(0, 0), RESULT_OK);  // still shown by group 1
  EXPECT_EQ(r->Live(TEST_TEXTURE), 1);
  // Clearing the last stage ends the managed hold and with it the only reference, so the texture
  // is deleted here. a dangles afterwards, which is why only counters are read.
  EXPECT_EQ(mesh->ReleaseTexture(1, 0), RESULT_OK);
  EXPECT_EQ(r->Live(TEST_TEXTURE), 0);
  EXPECT_EQ(r->GetTextureList()->GetCount(), 0u);
}

TEST_F(Renderer, ExplicitOwnerKeepsAManagedTextureUntilItDeletesIt) {
  C3DObject* mesh = Mesh(1);
  C3DTexture* a = Make(kShare | kManaged);
  EXPECT_EQ(Make(kShare), a);  // an unmanaged owner
  mesh->SetTexture(a, 0, 0);
  // Before this call the list holds two references, the managed hold and the owner. The last stage
  // letting go drops the first, leaving 1.
  mesh->ReleaseTexture(0, 0);
  // The managed hold went, the owner's reference stays.
  EXPECT_EQ(Managed(a), 0u);
  EXPECT_EQ(Refs(a), 1u);
  EXPECT_EQ(r->Live(TEST_TEXTURE), 1);
  EXPECT_EQ(r->DeleteTexture(a, 0), RESULT_FAIL);  // now unmanaged
  EXPECT_EQ(r->DeleteTexture(a, 1), RESULT_OK);
  EXPECT_EQ(r->Live(TEST_TEXTURE), 0);
}

TEST_F(Renderer, ForcedDeleteDropsOneReferenceAtATime) {
  C3DTexture* a = Make(kShare);
  Make(kShare);
  // RESULT_FAIL means the texture still exists, not that nothing happened: the count went from 2
  // to 1. The next call drops the last reference and deletes.
  EXPECT_EQ(r->DeleteTexture(a, 1), RESULT_FAIL);
  EXPECT_EQ(Refs(a), 1u);
  EXPECT_EQ(r->DeleteTexture(a, 1), RESULT_OK);
  EXPECT_EQ(r->Live(TEST_TEXTURE), 0);
}

// ---- objects, index objects, other resources ----

TEST_F(Renderer, CreateObjectChoosesTheVertexKindByItsBits) {
  // The kind may carry several bits: 6 is 0x2 and 0x4, yet one vertex kind comes out, as it does
  // for 0x18 below.
  auto* o = static_cast<TestObject*>(r->CreateObject(6, 0x20C29));
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->GetVertexKind(), kObjectVertexLit);
  EXPECT_EQ(o->GetRenderOptions(), 0x20C29u);
  EXPECT_TRUE(o->GetKindFlags() & kObjectColorInUse);  // copied from the render options by Init
  EXPECT_EQ(o->GetPointSize(), 100.0f);
  EXPECT_EQ(static_cast<TestObject*>(r->CreateObject(0x18, 0))->GetVertexKind(), kObjectVertexPointSprite);
  // No vertex kind matches this bit, so the result is null, the error goes to lastResult, and no
  // object stays alive.
  EXPECT_EQ(r->CreateObject(0x20000, 0), nullptr);
  EXPECT_EQ(t.data->lastResult, HRESULT(0x8100000a));
  EXPECT_EQ(r->Live(TEST_OBJECT), 2);
}

TEST_F(Renderer, MeshCreateChoosesTheIndexKind) {
  struct Case {
    DWORD kind;
    UINT vertices;
    INT type;
  };
  // By default the index type is 16 bits; 0x10000 asks for 32, and adding 0x8000 brings it back to
  // 16. 70000 vertices force 32 bits even with 0x8000 set, because indices up to 69999 do not fit
  // in 16.
  for (const Case& c : {Case{0x8002, 70000, kIndex32}, Case{0x2, 4, kIndex16}, Case{0x10002, 4, kIndex32},
                        Case{0x18002, 4, kIndex16}}) {
    C3DObject* o = r->CreateObject(c.kind, 0);
    ASSERT_EQ(o->Create(1, c.vertices, c.vertices), RESULT_OK);
    ASSERT_NE(o->GetObjectIndex(), nullptr);
    EXPECT_EQ(o->GetObjectIndex()->GetType(), c.type) << std::hex << c.kind;
    if (c.vertices > 65535) {
      // The forced choice is written back: 0x8000 is cleared and 0x10000 set, so the flags agree
      // with the index object.
      EXPECT_EQ(o->GetKindFlags() & 0x18000, 0x10000u);
    }
    EXPECT_EQ(r->DeleteObject(o), RESULT_OK);
  }
  EXPECT_EQ(r->Live(TEST_INDEX), 0);
  EXPECT_EQ(r->Live(TEST_OBJECT), 0);
}

TEST_F(Renderer, MeshCreateGivesDefaultMaterialsAndGroups) {
  C3DObject* o = Mesh(3);
  const float expected[17] = {1, 1, 1, 0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 20};
  for (UINT g = 0; g < 3; ++g)
    for (int k = 0; k < 17; ++k) EXPECT_EQ(o->GetMaterial(g)[k], expected[k]);
  for (UINT g = 0; g < 3; ++g) {
    o->SetGroup(g, 4 * g, 4, 4 * g, 4, 2, 0, 1, -1);
    // Returns the end of the filled range, which is where the next group starts: 4, 8, then 12.
    EXPECT_EQ(o->FillIndexRange(4 * g, 4), 4 * g + 4);
  }
  // Index 9 is the second of the range starting at 8 and holds 1, so numbering restarts at 0 in
  // each range.
  EXPECT_EQ(o->GetIndex(9), 1);
  GroupRecord g = {};
  // A marker value: GetGroupRecord must leave this field as the caller set it while filling the
  // others.
  g.order = 77;
  o->GetGroupRecord(2, &g);
  EXPECT_EQ(g.id, 2);
  EXPECT_EQ(g.firstVertex, 8);
  EXPECT_EQ(g.order, 77);
  // The return value is the number of groups changed.
  EXPECT_EQ(o->SetCullModeAll(0), 3u);
  EXPECT_EQ(o->GetCullMode(1), 0);
  o->Render();
  EXPECT_EQ(r->CountCalls("DrawPrimitives"), 3);
  // The alpha value lands in the top byte and the colour below stays white.
  EXPECT_EQ(o->SetAlpha(0x80), 0x80FFFFFFu);
}

TEST_F(Renderer, DeletesOnlyListedUnreferencedResources) {
  C3DObject* o = Mesh(1);
  // Adds a second owner directly in the list, so the first delete can only drop a reference.
  r->GetObjectList()->AddRef(o);
  EXPECT_EQ(r->DeleteObject(o), RESULT_FAIL);  // one reference left
  EXPECT_EQ(r->Live(TEST_OBJECT), 1);
  EXPECT_EQ(r->DeleteObject(o), RESULT_OK);
  EXPECT_EQ(r->Live(TEST_OBJECT), 0);
  EXPECT_EQ(r->Live(TEST_INDEX), 0);  // Release deleted its index object
  EXPECT_EQ(r->DeleteObject(nullptr), RESULT_FAIL);

  C3DObjectIndex* index = r->CreateObjectIndex(6, kIndex16);
  ASSERT_NE(index, nullptr);
  // With a type that is neither 16 nor 32 bits the delete is refused. The type has to be restored,
  // or the index object would stay in the list.
  index->SetType(0);
  EXPECT_EQ(r->DeleteObjectIndex(index), RESULT_FAIL);
  index->SetType(kIndex16);
  EXPECT_EQ(r->DeleteObjectIndex(index), RESULT_OK);
  EXPECT_EQ(r->CreateObjectIndex(6, 3), nullptr);

  C3DShader* shader = r->CreateShader(1, 0);
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(r->GetShaderList()->GetFirst(), shader);
  EXPECT_EQ(r->GetShaderList()->GetTag(), 1);
  EXPECT_EQ(r->DeleteShader(shader), RESULT_OK);
  EXPECT_EQ(r->DeleteShader(nullptr), RESULT_FAIL);

  C3DStencilShadow* shadow = r->CreateStencilShadow(2, 0x80000000);
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(shadow->GetCasterCount(), 2u);
  EXPECT_EQ(shadow->GetShadowColor(), 0x80000000u);
  EXPECT_EQ(r->DeleteStencilShadow(shadow), RESULT_OK);
  EXPECT_EQ(r->Live(TEST_SHADER) + r->Live(TEST_SHADOW), 0);
}

TEST_F(Renderer, VideosAreListedWithTheirShareableBit) {
  C3DVideo* v = r->CreateVideo(3, 1);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->GetFlags(), 3u);
  EXPECT_EQ(v->GetOption(), 1u);
  EXPECT_FALSE(v->IsStopped());
  EXPECT_EQ(r->GetVideoList()->GetFirst(), v);
  EXPECT_EQ(r->GetVideoList()->GetTag(), 1);
  EXPECT_EQ(r->DeleteVideo(v), RESULT_OK);
  EXPECT_EQ(r->GetVideoList()->GetCount(), 0u);
  EXPECT_EQ(r->DeleteVideo(nullptr), RESULT_FAIL);
}

TEST_F(Renderer, AResourceWhoseInitFailsIsReleasedAndDeleted) {
  // Makes Init fail for these kinds, so each create call below reaches its cleanup path.
  r->failInit = TestKindBit(TEST_OBJECT) | TestKindBit(TEST_INDEX) | TestKindBit(TEST_TEXTURE) |
                TestKindBit(TEST_SHADER) | TestKindBit(TEST_SHADOW);
  EXPECT_EQ(r->CreateObject(kObjectVertexLit, 0), nullptr);
  EXPECT_EQ(r->CreateObjectIndex(4, kIndex16), nullptr);
  EXPECT_EQ(r->CreateTexture(1, 82), nullptr);
  EXPECT_EQ(Make(kShare), nullptr);
  EXPECT_EQ(r->CreateShader(0, 0), nullptr);
  EXPECT_EQ(r->CreateStencilShadow(1, 0), nullptr);
  for (int k = 0; k < TEST_KIND_COUNT; ++k) {
    EXPECT_EQ(r->Live(TestResourceKind(k)), 0) << k;
    // Release runs even after a failed Init, so it must cope with a partly set up resource. At
    // least 1 is asked because textures fail twice here, through CreateTexture and through Make.
    EXPECT_GE(r->Released(TestResourceKind(k)), 1) << k;
  }
  EXPECT_EQ(r->GetObjectList()->GetCount() + r->GetTextureList()->GetCount() + r->GetShaderList()->GetCount() +
                r->GetObjectIndexList()->GetCount() + r->GetStencilShadowList()->GetCount(),
            0u);
}

// ---- containers ----

TEST_F(Renderer, ContainerKindsReplaceTheTopByte) {
  EXPECT_EQ(r->CreateContainer(0x2000005, false)->GetKind(), 0x5u);
  // The top byte 0x02 of the request is replaced by 0x01 and the low part 5 survives as the id. In
  // the same way 0xFF000009 becomes 0x2000009 for a text container.
  C3DContainerObject* o = r->CreateContainerObject(0x2000005, false);
  EXPECT_EQ(o->GetKind(), 0x1000005u);
  EXPECT_EQ(o->GetKindTag(), kContainerObject);
  EXPECT_EQ(o->GetId(), 5u);
  EXPECT_EQ(r->CreateContainerText(0xFF000009, true)->GetKind(), 0x2000009u);
  EXPECT_EQ(r->GetContainerList()->GetCount(), 3u);
}

TEST_F(Renderer, DeleteContainerDeletesItsSubtree) {
  C3DContainer* root = r->CreateContainer(1, false);
  C3DContainer* child = r->CreateContainer(2, false);
  C3DContainer* grandchild = r->CreateContainer(3, false);
  ASSERT_EQ(root->AddChild(child, true), RESULT_OK);
  ASSERT_EQ(child->AddChild(grandchild, true), RESULT_OK);
  EXPECT_EQ(grandchild->GetRoot(), root);
  EXPECT_EQ(grandchild->GetParentRefs(), 1);
  // A container cannot be its own child; such a loop would never end when walking to the root or
  // deleting the subtree.
  EXPECT_EQ(root->AddChild(root, true), RESULT_FAIL);

  EXPECT_EQ(r->DeleteContainer(root), RESULT_OK);
  EXPECT_EQ(r->GetContainerList()->GetCount(), 0u);
  EXPECT_EQ(r->DeleteContainer(nullptr), RESULT_FAIL);
}

TEST_F(Renderer, ASharedChildSurvivesOneParentWithItsChildren) {
  C3DContainer* first = r->CreateContainer(1, false);
  C3DContainer* second = r->CreateContainer(2, false);
  C3DContainer* shared = r->CreateContainer(3, false);
  C3DContainer* leaf = r->CreateContainer(4, false);
  first->AddChild(shared, true);
  second->AddChild(shared, true);
  shared->AddChild(leaf, true);
  ASSERT_EQ(shared->GetParentRefs(), 2);

  // Asked directly while two parents hold it, it gives up one hold and keeps its children.
  EXPECT_EQ(r->DeleteContainer(shared), RESULT_FAIL);
  EXPECT_EQ(shared->GetParentRefs(), 1);
  EXPECT_EQ(shared->GetChildren()->GetCount(), 1u);
  // Both parents still list the child, but the refused delete took one hold. Putting it back
  // restores 2; otherwise deleting first would drop the last hold and delete a child that second
  // still lists.
  shared->AddParentRef();

  EXPECT_EQ(r->DeleteContainer(first), RESULT_OK);
  // Left are second, shared and leaf.
  EXPECT_EQ(r->GetContainerList()->GetCount(), 3u);
  EXPECT_EQ(shared->GetParentRefs(), 1);
  EXPECT_EQ(shared->GetRoot(), shared);  // no pointer into the deleted parent
  EXPECT_EQ(second->GetChildren()->GetFirst(), shared);
  EXPECT_EQ(shared->GetChildren()->GetFirst(), leaf);

  // This parent had the last hold, so shared goes with it, and leaf goes with shared.
  EXPECT_EQ(r->DeleteContainer(second), RESULT_OK);
  EXPECT_EQ(r->GetContainerList()->GetCount(), 0u);
}

TEST_F(Renderer, DeletingALinkedChildUnlinksItFromItsParent) {
  C3DContainer* parent = r->CreateContainer(1, false);
  // Created with true, unlike the other containers here, and counted in the parent's owned groups
  // while linked. Deleting it must undo that count as well as the link.
  C3DContainer* child = r->CreateContainer(2, true);
  parent->AddChild(child, true);
  EXPECT_EQ(parent->GetOwnedGroups(), 1);
  EXPECT_EQ(r->DeleteContainer(child), RESULT_OK);
  EXPECT_EQ(parent->GetChildren()->GetCount(), 0u);
  EXPECT_EQ(parent->GetOwnedGroups(), 0);
  EXPECT_EQ(r->GetContainerList()->GetCount(), 1u);
}

TEST_F(Renderer, ClearContainerKeepsTheContainer) {
  C3DContainer* parent = r->CreateContainer(1, false);
  for (DWORD id = 2; id < 5; ++id) parent->AddChild(r->CreateContainer(id, false), false);
  // The three children are deleted, not merely unlinked: the renderer's list falls from 4 to 1.
  EXPECT_EQ(r->ClearContainer(parent), RESULT_OK);
  EXPECT_EQ(parent->GetChildren()->GetCount(), 0u);
  EXPECT_EQ(r->GetContainerList()->GetCount(), 1u);
  EXPECT_EQ(r->ClearContainer(nullptr), RESULT_FAIL);
}

// ---- display modes, lights, sweep ----

TEST_F(Renderer, SetDisplayModeRebuildsEveryResourceAndScalesTheViewport) {
  Mesh(1);
  Mesh(1);
  t.data->scaleX = 1.5f;
  t.data->scaleY = 1.25f;
  r->ClearCalls();
  EXPECT_EQ(r->SetDisplayMode(nullptr, 1024, 768, 1, 16, 7), RESULT_OK);
  // The device changes first, then objects, then index objects are rebuilt, and the viewport comes
  // last. It is scaled: 1024 * 1.5 = 1536 and 768 * 1.25 = 960, while virtualWidth keeps the
  // unscaled 1024.
  EXPECT_EQ(r->Calls(), (std::vector<std::string>{"SetDisplayMode 1024 768 1 16 7", "ObjectReset 7", "ObjectReset 7",
                                                  "IndexReset 7", "IndexReset 7", "SetViewport 0 0 1536 960"}));
  EXPECT_EQ(t.data->virtualWidth, 1024);
  EXPECT_EQ(t.data->fullscreen, 1);
  EXPECT_EQ(t.data->colorDepth, 16);

  r->ClearCalls();
  EXPECT_EQ(r->ReleaseDisplayMode(3), RESULT_OK);
  EXPECT_EQ(r->Calls(), (std::vector<std::string>{"ReleaseDisplayMode 3", "ObjectLost 3", "ObjectLost 3",
                                                  "IndexLost 3", "IndexLost 3"}));
}

TEST_F(Renderer, DisplayModeStopsAtTheFirstFailure) {
  auto* first = static_cast<TestObject*>(Mesh(1));
  Mesh(1);
  first->failDeviceEvents = true;
  r->ClearCalls();
  EXPECT_EQ(r->SetDisplayMode(nullptr, 800, 600, 0, 32, 0), RESULT_FAIL);
  // One reset for two meshes: the failing one is visited first, and the second mesh, the index
  // objects and the viewport are not reached.
  EXPECT_EQ(r->CountCalls("ObjectReset"), 1);
  EXPECT_EQ(r->CountCalls("IndexReset"), 0);
  EXPECT_EQ(r->CountCalls("SetViewport"), 0);
  EXPECT_EQ(r->ReleaseDisplayMode(0), RESULT_FAIL);
  EXPECT_EQ(r->CountCalls("ObjectLost"), 1);
}

TEST_F(Renderer, LightingInitCallsEachLight) {
  // A count of -1 falls back to a default, two lights here; 0 really means none, and 3 is taken as
  // given.
  EXPECT_EQ(r->LightingInit(-1), RESULT_OK);
  EXPECT_EQ(r->Calls(), (std::vector<std::string>{"LightInit 0", "LightInit 1"}));
  r->ClearCalls();
  EXPECT_EQ(r->LightingInit(0), RESULT_OK);
  EXPECT_TRUE(r->Calls().empty());
  EXPECT_EQ(r->LightingInit(3), RESULT_OK);
  EXPECT_EQ(r->CountCalls("LightInit"), 3);
}

TEST_F(Renderer, UnloadSweepsWhateverTheListsStillHold) {
  C3DObject* mesh = Mesh(2);
  C3DTexture* managed = Make(kShare | kManaged);
  mesh->SetTexture(managed, 0, 0);
  C3DTexture* plain = Make(0, 82, u"plain.png");
  mesh->SetTexture(plain, 1, 1);
  // Two owners, so a single forced delete would only lower the count. Unload has to free the
  // texture whatever its references.
  Make(kShare, 82, u"twice.png");
  Make(kShare, 82, u"twice.png");
  r->CreateShader(0, 0);
  r->CreateStencilShadow(1, 0);
  C3DContainer* parent = r->CreateContainer(1, false);
  parent->AddChild(r->CreateContainer(2, false), true);
  r->CreateVideo(0, 0);

  EXPECT_EQ(r->Unload(), RESULT_OK);
  for (int k = 0; k < TEST_KIND_COUNT; ++k) EXPECT_EQ(r->Live(TestResourceKind(k)), 0) << k;
  // Exactly one Release per object, even though the mesh showed textures that were swept too.
  EXPECT_EQ(r->Released(TEST_OBJECT), 1);
  EXPECT_EQ(r->Released(TEST_SHADOW), 1);
  EXPECT_EQ(r->GetContainerList()->GetCount(), 0u);
  EXPECT_EQ(r->GetView(), nullptr);
  // Videos belong to their owners, who delete them before the renderer goes.
  ASSERT_EQ(r->GetVideoList()->GetCount(), 1u);
  EXPECT_EQ(r->DeleteVideo(static_cast<C3DVideo*>(r->GetVideoList()->GetFirst())), RESULT_OK);
  // Empty lists: nothing to do.
  EXPECT_EQ(r->Unload(), RESULT_OK);
}

TEST_F(Renderer, RecordsStateAndFrameCalls) {
  t.data->clearColor = 0x00969696;
  EXPECT_EQ(r->SetDepthFunc(COMPARE_LESS_EQUAL), RESULT_OK);
  EXPECT_EQ(r->SetAlphaFunc(COMPARE_GREATER, 1), RESULT_OK);
  EXPECT_EQ(r->SetColorMask(TRUE, TRUE, TRUE, FALSE), RESULT_OK);
  EXPECT_EQ(r->BeginScene(), RESULT_OK);
  EXPECT_EQ(r->EndScene(), RESULT_OK);
  EXPECT_EQ(r->CheckStencilShadowCaps(), RESULT_OK);
  // BeginScene does the whole frame setup in this order: clear, fog, lights, view.
  // CheckStencilShadowCaps succeeds without leaving an entry in the log.
  EXPECT_EQ(r->Calls(),
            (std::vector<std::string>{"SetDepthFunc 3", "SetAlphaFunc 4 1", "SetColorMask 1 1 1 0", "BeginScene",
                                      "Clear 1 1 1 00969696", "FogingInit", "LightInit 0", "LightInit 1",
                                      "ApplyView", "EndScene"}));
  // A failure of the device call must reach the caller of BeginScene.
  r->beginSceneResult = RESULT_FAIL;
  EXPECT_EQ(r->BeginScene(), RESULT_FAIL);
}
