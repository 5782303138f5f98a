/*
 * Loads real images from memory, packs and files and checks that all three sources give the same
 * texels, refuse bad input and name the texture by one rule. Tests put size limits or the prefix
 * length into the world data before loading, because the loaders read them there, and then compare
 * texels, the last result and the counts of the renderer's texture list. That list is also where
 * sharing and managed holds show. Two tests instead take a bare texture from the renderer, drive
 * it through loading and releasing by hand and delete it at the end.
 */
#include <gtest/gtest.h>

#include "TextureFixtures.h"

namespace {

constexpr DWORD kShare = kTextureShareable;
constexpr DWORD kManaged = kTextureManagedRequest;

// ---- decoding from each source ----

TEST_F(RealTextures, EveryFormatDecodesAlikeFromMemoryPackAndFile) {
  std::vector<ImageCase> cases = ImageCases();
  // The images stand between two other entries, so a loader that ignored an entry's offset or ran
  // on past its end would meet foreign bytes.
  std::vector<PackEntry> entries = {{"lead.bin", BytesOf("an entry before the images")}};
  for (const ImageCase& c : cases) entries.push_back({std::string("tex\\") + c.name, c.file});
  entries.push_back({"tail.bin", Bytes(3000, 0x5A)});
  OpenPack pack(MakePack(entries));

  for (const ImageCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::u16string name = Wide(c.name);
    // Flags 0 ask for no sharing, so one name gives three separate textures; with five image cases
    // the list ends at 15.
    C3DTexture* sources[3] = {
        FromMemory(0, 7, c.file, name.c_str()),
        FromPack(0, 7, &pack, (u"tex\\" + name).c_str()),
        FromFile(0, 7, c.name, c.file),
    };
    for (C3DTexture* texture : sources) {
      ASSERT_NE(texture, nullptr);
      EXPECT_EQ(texture->GetWidth(), c.width);
      EXPECT_EQ(texture->GetHeight(), c.height);
      EXPECT_EQ(texture->GetBitsPerPixel(), c.bits);
      EXPECT_TRUE(texture->IsCreated());
      // A lossy image has no expected pixels, so its pack and file versions are compared with the
      // one from memory.
      EXPECT_EQ(TexelsOf(texture), c.pixels.empty() ? TexelsOf(sources[0]) : c.pixels);
      // Every source names the texture by its file-name part (name prefix length -1).
      EXPECT_EQ(NameOf(texture), name);
      EXPECT_EQ(texture->GetFlags(), 0u);
      EXPECT_EQ(texture->GetFormat(), 7u);
      // This is the stage count, which is separate from the list references read by Refs, so a
      // freshly loaded texture has 0.
      EXPECT_EQ(texture->GetRef(), 0);
    }
    // Also guards the lossy case, where three empty results would compare equal: 16 x 8 at 8 bits
    // must give 128 bytes.
    EXPECT_EQ(TexelsOf(sources[0]).size(), size_t(c.width) * c.height * (c.bits / 8));
  }
  EXPECT_EQ(Listed(), 3 * cases.size());
}

TEST_F(RealTextures, ImagesAreReducedByTheShiftAndTheDeviceLimits) {
  // 4 x 4 RGB: with shift 1 every texel is the mean of a 2 x 2 block of the bottom-up image.
  Bytes top = PatternPixels(4, 4, 3);
  Bytes bottomUp = FlipRows(top, 4, 4, 3);
  Bytes png = MakePng8(4, 4, 3, top);
  Bytes expected;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      for (int b = 0; b < 3; ++b) {
        int sum = 0;
        for (int y = 2 * i; y < 2 * i + 2; ++y)
          for (int x = 2 * j; x < 2 * j + 2; ++x) sum += bottomUp[size_t((y * 4 + x) * 3 + b)];
        // Each channel is averaged by itself and the division drops the remainder, so a sum of 7
        // gives 1. The reduction must round down in the same way to match.
        expected.push_back(BYTE(sum / 4));
      }

  t.data->textureSizeShift = 1;
  C3DTexture* halved = FromMemory(0, 0, png, u"half.png");
  ASSERT_NE(halved, nullptr);
  EXPECT_EQ(halved->GetWidth(), 2);
  EXPECT_EQ(halved->GetHeight(), 2);
  EXPECT_EQ(TexelsOf(halved), expected);
  EXPECT_EQ(halved->GetDecodedWidth(), 4) << "the picture's own size stays known";
  EXPECT_EQ(halved->GetDecodedHeight(), 4);

  // The device's largest texture bounds the sides even without a shift.
  t.data->textureSizeShift = 0;
  // Each side is bounded on its own and the proportions are not kept: the 4 x 4 picture becomes 2
  // x 4.
  t.data->maxTextureWidth = 2;
  t.data->maxTextureHeight = 4;
  C3DTexture* bounded = FromFile(0, 0, "bounded.png", png);
  ASSERT_NE(bounded, nullptr);
  EXPECT_EQ(bounded->GetWidth(), 2);
  EXPECT_EQ(bounded->GetHeight(), 4);
  EXPECT_EQ(bounded->GetDecodedWidth(), 4);
  EXPECT_EQ(bounded->GetDecodedHeight(), 4);

  // A shift far beyond the sides still leaves one texel.
  t.data->maxTextureWidth = t.data->maxTextureHeight = 4096;
  // C++ does not define shifting a 32-bit side by 40, so the reduction has to stop by itself; a
  // side of 4 is down to 1 after two halvings.
  t.data->textureSizeShift = 40;
  C3DTexture* tiny = FromMemory(0, 0, png, u"tiny.png");
  ASSERT_NE(tiny, nullptr);
  EXPECT_EQ(tiny->GetWidth(), 1);
  EXPECT_EQ(tiny->GetHeight(), 1);
  EXPECT_EQ(tiny->GetDecodedWidth(), 4);
  // Release forgets the decoded size too, not only the size of the reduced texture.
  tiny->Release();
  EXPECT_EQ(tiny->GetDecodedWidth(), 0);
}

TEST_F(RealTextures, PowerOfTwoRuleRefusesOddSidesFromEverySource) {
  t.data->powerOfTwoTextures = 1;
  Bytes odd = MakePng8(3, 2, 3, PatternPixels(3, 2, 3));
  OpenPack pack(MakePack({{"odd.png", odd}}));

  // One odd side is enough: the width 3 is refused although the height 2 is a power of two. The
  // code depends on the source, since memory reports RESULT_NOT_POW2_GL while pack and file report
  // RESULT_NOT_POW2, so a caller testing for this failure has to know both.
  EXPECT_EQ(FromMemory(0, 0, odd, u"odd.png"), nullptr);
  EXPECT_EQ(t.data->lastResult, RESULT_NOT_POW2_GL);
  EXPECT_EQ(FromPack(0, 0, &pack, u"odd.png"), nullptr);
  EXPECT_EQ(t.data->lastResult, RESULT_NOT_POW2);
  EXPECT_EQ(FromFile(0, 0, "odd.png", odd), nullptr);
  EXPECT_EQ(t.data->lastResult, RESULT_NOT_POW2);
  EXPECT_EQ(Listed(), 0u);
  EXPECT_EQ(r->Live(TEST_TEXTURE), 0);
}

TEST_F(RealTextures, BadSourcesFailAndLeaveNothingListed) {
  Bytes png = MakePng8(4, 4, 3, PatternPixels(4, 4, 3));
  Bytes truncated(png.begin(), png.begin() + long(png.size() / 2));
  Bytes tga = MakeTga(4, 2, 32, PatternPixels(4, 2, 4));
  // The cut TGA entry is followed by exactly the bytes it lacks: a read past the entry would find
  // them and load.
  Bytes rest(tga.end() - 8, tga.end());
  OpenPack pack(MakePack({{"cut.tga", Bytes(tga.begin(), tga.end() - 8)}, {"rest.bin", rest}}));

  EXPECT_EQ(FromMemory(0, 0, truncated, u"half.png"), nullptr);
  EXPECT_EQ(FromMemory(0, 0, png, u"image.bmp"), nullptr);  // no decoder for the extension
  EXPECT_EQ(FromMemory(0, 0, png, nullptr), nullptr);       // no name, no decoder
  // These bytes are a good PNG under a tga name. The decoder is chosen by the extension, not by
  // the content, so loading fails.
  EXPECT_EQ(FromMemory(0, 0, png, u"corrupt.tga"), nullptr);
  EXPECT_EQ(FromPack(0, 0, &pack, u"cut.tga"), nullptr);
  // Calls the renderer directly, because FromFile would first write the file that has to be
  // absent.
  EXPECT_EQ(r->LoadTextureFromFile(0, 0, folder.WideFile("missing.png").c_str()), nullptr);
  EXPECT_EQ(t.data->lastResult, RESULT_OPEN_FAILED);
  EXPECT_EQ(Listed(), 0u);
  // A failed load must also destroy the texture object it was building, not just keep it off the
  // list.
  EXPECT_EQ(r->Live(TEST_TEXTURE), 0);
}

// ---- the texture base itself ----

TEST_F(RealTextures, LoadingAgainReleasesFirstAndTakesTheNewImage) {
  C3DTexture* texture = r->CreateTexture(0, 0);
  ASSERT_NE(texture, nullptr);
  Bytes tga = MakeTga(4, 2, 32, PatternPixels(4, 2, 4));
  Bytes grey = MakePng8(2, 2, 1, PatternPixels(2, 2, 1));
  ASSERT_EQ(texture->MakeFromAddress(tga.data(), DWORD(tga.size()), u"first.tga"), RESULT_OK);
  // Read after the first load, so that the difference of one below belongs to the second load
  // alone.
  int released = r->Released(TEST_TEXTURE);
  folder.Write("second.png", grey);
  ASSERT_EQ(texture->LoadFromFile(folder.WideFile("second.png").c_str()), RESULT_OK);
  EXPECT_EQ(r->Released(TEST_TEXTURE), released + 1);
  EXPECT_EQ(texture->GetWidth(), 2);
  EXPECT_EQ(texture->GetBitsPerPixel(), 8);
  EXPECT_EQ(NameOf(texture), u"second.png");
  EXPECT_EQ(TexelsOf(texture), FlipRows(PatternPixels(2, 2, 1), 2, 2, 1));

  // A failed decoding leaves the texture as it was: nothing is released.
  EXPECT_EQ(texture->MakeFromAddress(tga.data(), 10, u"short.tga"), RESULT_FAIL);
  EXPECT_EQ(r->Released(TEST_TEXTURE), released + 1);
  EXPECT_EQ(NameOf(texture), u"second.png");
  EXPECT_EQ(texture->GetWidth(), 2);
  EXPECT_EQ(texture->LoadFromPacker(nullptr), RESULT_FAIL);
  EXPECT_EQ(texture->LoadFromFile(nullptr), RESULT_FAIL);
  EXPECT_EQ(r->DeleteTexture(texture, 1), RESULT_OK);
}

TEST_F(RealTextures, SizesCountsAndNamesOfTheBase) {
  C3DTexture* texture = r->CreateTexture(0, 0);
  ASSERT_NE(texture, nullptr);
  EXPECT_FALSE(texture->IsCreated());
  const BYTE pixels[4] = {1, 2, 3, 4};
  // A null name keeps none.
  ASSERT_EQ(texture->Create(2, 2, 8, pixels, nullptr), RESULT_OK);
  EXPECT_EQ(texture->GetName(), nullptr);
  EXPECT_TRUE(texture->IsCreated());
  // The created state goes with the recorded size: clearing the size is enough to make IsCreated
  // false.
  EXPECT_EQ(texture->ClearSize(), RESULT_OK);
  EXPECT_FALSE(texture->IsCreated());
  ASSERT_EQ(texture->Create(1, 1, 32, pixels, u"x.png"), RESULT_OK);
  // The qualified call skips virtual dispatch and runs the base's Release alone. Unlike a shader,
  // which loses its name on Release, a texture keeps it.
  EXPECT_EQ(texture->C3DTexture::Release(), RESULT_OK);
  EXPECT_FALSE(texture->IsCreated());
  EXPECT_EQ(NameOf(texture), u"x.png");  // the name outlives Release

  // The stage count has no floor.
  EXPECT_EQ(texture->ReleaseRef(), -1);
  EXPECT_EQ(texture->AddRef(), 0);
  EXPECT_EQ(texture->AddRef(), 1);
  EXPECT_EQ(texture->GetRef(), 1);
  EXPECT_EQ(texture->ReleaseRef(), 0);

  // What the base leaves to the kinds.
  EXPECT_EQ(texture->CopyFromScreen(0, 1, 0, 0), RESULT_FAIL);
  EXPECT_EQ(texture->C3DTexture::UpdateFromRaw(1, 1, 32, pixels), RESULT_FAIL);
  EXPECT_EQ(texture->C3DTexture::GetPixel(0.5f, 0.5f), 0u);
  EXPECT_EQ(texture->Spare3(0), RESULT_FAIL);
  EXPECT_EQ(r->DeleteTexture(texture, 1), RESULT_OK);
}

// A nameless texture made with the fake decoder is listed but never found by the sharing search.
TEST_F(RealTextures, NamelessTexturesAreNeverShared) {
  // The real decoders are chosen by the name's extension and refuse a null name, so only the fake
  // decoding can produce a nameless texture from these three bytes.
  r->fakeTextureDecoding = true;
  const BYTE block[3] = {9, 8, 7};
  C3DTexture* a = r->MakeTextureFromAddress(kShare, 0, block, sizeof block, nullptr);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetName(), nullptr);
  C3DTexture* b = r->MakeTextureFromAddress(kShare, 0, block, sizeof block, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  // The second request left no reference on the first texture.
  EXPECT_EQ(Refs(a), 1u);
}

// ---- the name rule ----

struct NameRuleCase {
  // Zero keeps the whole path, -1 only the part after the last backslash, and a positive value
  // drops that many leading characters: 5 removes Data and its backslash.
  INT prefix;
  const char16_t* kept;
};

// Each prefix length runs as its own test with a fresh world, so a shareable texture of one case
// cannot be found by the next.
class TextureNameRule : public RealTextures, public ::testing::WithParamInterface<NameRuleCase> {};

TEST_P(TextureNameRule, EverySourceKeepsTheNameCutByThePrefixLength) {
  const NameRuleCase& c = GetParam();
  Bytes tga = MakeTga(2, 2, 24, PatternPixels(2, 2, 3));
  std::filesystem::create_directories(folder.File("Data/tex"));
  folder.Write("Data/tex/a.tga", tga);
  OpenPack pack(MakePack({{"Data\\tex\\a.tga", tga}}));
  // The path must be relative for the prefix to count from Data; a full path would lose its first
  // five characters instead. The working directory is restored before the fixture's temporary
  // folder is destroyed.
  InFolder inside(folder.path());
  t.data->namePrefixLength = c.prefix;

  C3DTexture* file = r->LoadTextureFromFile(kShare, 0, u"Data\\tex\\a.tga");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(NameOf(file), c.kept);
  // The file search compares the same cut path, so the same path shares.
  EXPECT_EQ(r->LoadTextureFromFile(kShare, 0, u"Data\\tex\\a.tga"), file);
  EXPECT_EQ(Refs(file), 2u);

  // Flags 0 force a new texture here and for the pack. A shareable request could return the one
  // from the file, and its name would merely be checked again. Textures apply the prefix to memory
  // and pack names as well, which shaders do not.
  C3DTexture* memory = FromMemory(0, 0, tga, u"Data\\tex\\a.tga");
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(NameOf(memory), c.kept);
  C3DTexture* packed = FromPack(0, 0, &pack, u"Data\\tex\\a.tga");
  ASSERT_NE(packed, nullptr);
  EXPECT_EQ(NameOf(packed), c.kept);
}

INSTANTIATE_TEST_SUITE_P(PrefixLengths, TextureNameRule,
                         ::testing::Values(NameRuleCase{0, u"Data\\tex\\a.tga"}, NameRuleCase{-1, u"a.tga"},
                                           NameRuleCase{5, u"tex\\a.tga"}));

// ---- sharing with real images ----

TEST_F(RealTextures, SharingFollowsNameFlagsAndFormat) {
  Bytes png = MakePng8(2, 2, 3, PatternPixels(2, 2, 3));
  C3DTexture* first = FromMemory(kShare, 0x40, png, u"s.png");
  ASSERT_NE(first, nullptr);

  struct Request {
    const char* what;
    DWORD flags, format;
    const char16_t* name;
    bool shares;
  };
  const Request requests[] = {
      {"same name, flags and format", kShare, 0x40, u"s.png", true},
      {"another format word", kShare, 0x41, u"s.png", false},
      {"another flags bit", kShare | kTextureRepeatU, 0x40, u"s.png", false},
      {"names compare with case", kShare, 0x40, u"S.png", false},
      {"an unshareable request", 0, 0x40, u"s.png", false},
  };
  // The first load holds one reference. Only the first request shares, so the expected count rises
  // to 2 there and must stay at 2 through the others.
  DWORD refs = 1;
  for (const Request& q : requests) {
    SCOPED_TRACE(q.what);
    C3DTexture* texture = FromMemory(q.flags, q.format, png, q.name);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture == first, q.shares);
    if (q.shares) ++refs;
    EXPECT_EQ(Refs(first), refs);
  }
  // The first texture plus the four requests that did not share; the one that shared added no
  // entry.
  EXPECT_EQ(Listed(), 5u);
}

TEST_F(RealTextures, ManagedRequestsShareOneManagedHoldAcrossSources) {
  Bytes png = MakePng8(2, 2, 3, PatternPixels(2, 2, 3));
  OpenPack pack(MakePack({{"m.png", png}}));
  C3DTexture* a = FromPack(kShare | kManaged, 3, &pack, u"m.png");
  ASSERT_NE(a, nullptr);
  // The managed bit is not kept in the stored flags. If it were, the plain shareable request from
  // the file below would differ in flags and get a texture of its own.
  EXPECT_EQ(a->GetFlags(), kShare);
  EXPECT_EQ(Refs(a), 1u);
  EXPECT_EQ(Managed(a), 1u);
  // A second managed request from another source with the same name changes no count.
  EXPECT_EQ(FromMemory(kShare | kManaged, 3, png, u"m.png"), a);
  EXPECT_EQ(Refs(a), 1u);
  EXPECT_EQ(Managed(a), 1u);
  // An explicit owner adds a list reference.
  EXPECT_EQ(FromFile(kShare, 3, "m.png", png), a);
  EXPECT_EQ(Refs(a), 2u);
  EXPECT_EQ(Managed(a), 1u);
  // An unshareable managed request makes its own texture, managed from the start.
  C3DTexture* own = FromMemory(kManaged, 3, png, u"m.png");
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, a);
  EXPECT_EQ(own->GetFlags(), 0u);
  EXPECT_EQ(Managed(own), 1u);
}

}  // namespace
