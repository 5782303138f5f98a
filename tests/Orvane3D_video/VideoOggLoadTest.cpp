// Loading Ogg videos: the renderer makes the Ogg kind, memory, pack entries and files give the same
// pictures and their names, and damaged or unusable files are refused with nothing left behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempFolder.h"
#include "PackFixture.h"
#include "OrvaneResult.h"
#include "PackFile.h"
#include "VideoTestWorld.h"

namespace {

// Stores the value high byte first, as the fields of a Theora header are kept: 4096 becomes 0x10,
// 0x00.
void Put16(uint8_t* p, unsigned v) {
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}

// High byte first again: 65520 becomes 0x00, 0xff, 0xf0.
void Put24(uint8_t* p, unsigned v) {
  p[0] = uint8_t(v >> 16);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v);
}

// Rewrites the frame and picture sizes of the picture stream's identification header, the body of
// the file's first page.
void SetFrameSize(OggBytes* file, unsigned width, unsigned height) {
  // A failed assertion here ends only this helper or its lambda, and the calling test runs on.
  ASSERT_TRUE(RewritePage(file, 0, [&](uint8_t* body, size_t size) {
    ASSERT_EQ(size, 42u);
    // The frame size is counted in 16-pixel blocks and the picture size in pixels, so both sides
    // should be multiples of 16. A width of 65536 is stored as 4096 blocks and still fits its two
    // bytes.
    Put16(body + 10, width / 16);
    Put16(body + 12, height / 16);
    Put24(body + 14, width);
    Put24(body + 17, height);
  }));
}

// Everything up to the first data page: the headers of every stream.
OggBytes HeadersOnly(const OggBytes& file) {
  std::vector<size_t> pages = PageOffsets(file);
  for (size_t offset : pages) {
    uint64_t granule = 0;
    // The granule position is eight bytes at offset 6 of an Ogg page, low byte first, so the loop
    // starts from the highest byte.
    for (int i = 7; i >= 0; --i) granule = (granule << 8) | file[offset + 6 + i];
    // Header pages carry a granule position of zero. The first page with another value ends the
    // headers and is itself left out.
    if (granule != 0) return OggBytes(file.begin(), file.begin() + long(offset));
  }
  return file;
}

TEST(VideoLoad, TheRendererMakesTheOggKind) {
  VideoWorld w;
  C3DVideo* video = w.renderer->CreateVideo(0, 0);
  ASSERT_NE(video, nullptr);
  // The other tests cast the renderer's videos to this type without a check, which is sound only
  // while this holds.
  EXPECT_NE(dynamic_cast<C3DVideoOgg*>(video), nullptr);
  EXPECT_FALSE(video->HasVideo());
  EXPECT_FALSE(video->IsStopped());
  // An update before any load must do no harm and make no texture.
  video->Update();
  EXPECT_EQ(video->GetTexture(), nullptr);
  EXPECT_EQ(w.renderer->DeleteVideo(video), RESULT_OK);
}

TEST(VideoLoad, MemoryPackAndFileGiveTheSamePicturesAndTheirNames) {
  for (bool manyPieces : {false, true}) {
    SCOPED_TRACE(manyPieces ? "many pieces" : "one piece");
    const VideoRecipe recipe = RecipeOf(manyPieces ? 30 : 8, 30, 0, manyPieces);
    OggBytes file = MakeOggVideo(recipe);
    VideoWorld w;
    w.data->namePrefixLength = -1;
    TempFolder folder;
    folder.Write("clip.ogv", file);
    // Another entry after the video: the video must stop at its own entry's end.
    OpenPack pack(MakePack({{"video\\clip.ogv", file}, {"after.bin", OggBytes(40000, 0x4f)}}));
    ASSERT_EQ(PackFindEntry(u"video\\clip.ogv", &pack.handle), RESULT_OK);

    struct Source {
      const char* kind;
      std::u16string name;
    };
    for (const Source& source :
         {Source{"memory", u"intro.ogv"}, Source{"pack", u"video\\clip.ogv"}, Source{"file", u"clip.ogv"}}) {
      SCOPED_TRACE(source.kind);
      C3DVideoOgg* video = static_cast<C3DVideoOgg*>(w.renderer->CreateVideo(0, 0));
      HRESULT r = RESULT_FAIL;
      // Compared as strings, because two char pointers would compare addresses and not text.
      if (std::string(source.kind) == "memory") {
        r = video->LoadFromAddress(file.data(), DWORD(file.size()), u"intro.ogv");
      }
      if (std::string(source.kind) == "pack") r = video->LoadFromPacker(&pack.handle);
      if (std::string(source.kind) == "file") r = video->LoadFromFile(folder.WideFile("clip.ogv").c_str());
      ASSERT_EQ(r, RESULT_OK);
      ASSERT_NE(video->GetName(), nullptr);
      EXPECT_EQ(std::u16string(video->GetName()), source.name);
      // The load itself puts picture 0 on the texture, so it is recorded before the first step.
      std::vector<int> shown = {ShownIndex(video)};
      while (!video->IsStopped()) {
        w.Step(video, 1.0);
        shown.push_back(ShownIndex(video));
      }
      std::vector<int> expected;
      for (int i = 0; i < recipe.frames; ++i) expected.push_back(i);
      // One more step is needed to find the end, and it leaves the last picture in place: eight
      // frames give 0 to 7 and then 7 again.
      expected.push_back(recipe.frames - 1);
      EXPECT_EQ(shown, expected);
      // The markers give only the index. A pixel away from them shows that the picture itself was
      // decoded.
      EXPECT_TRUE(Near(PixelOf(video, 40, 24), FrameColour(recipe.frames - 1, recipe.frames)));
      EXPECT_EQ(w.renderer->DeleteVideo(video), RESULT_OK);
    }
    EXPECT_EQ(w.renderer->Live(TEST_TEXTURE), 0);
  }
}

TEST(VideoLoad, AMemoryVideoWithoutANameKeepsNone) {
  OggBytes file = MakeOggVideo(RecipeOf(8));
  VideoWorld w;
  C3DVideoOgg* video = static_cast<C3DVideoOgg*>(w.renderer->CreateVideo(0, 0));
  ASSERT_EQ(video->LoadFromAddress(file.data(), DWORD(file.size()), nullptr), RESULT_OK);
  EXPECT_EQ(video->GetName(), nullptr);
  w.renderer->DeleteVideo(video);
}

TEST(VideoLoad, MissingSourcesAreRefused) {
  VideoWorld w;
  TempFolder folder;
  C3DVideoOgg* video = static_cast<C3DVideoOgg*>(w.renderer->CreateVideo(0, 0));
  const uint8_t byte = 0;
  // Each of these calls has one thing missing: here the address is null but the size is not, next
  // the address is good but the size is zero. All six refusals use the same video, so none may
  // spoil it for the next.
  EXPECT_EQ(video->LoadFromAddress(nullptr, 100, u"x"), RESULT_FAIL);
  EXPECT_EQ(video->LoadFromAddress(&byte, 0, u"x"), RESULT_FAIL);
  EXPECT_EQ(video->LoadFromPacker(nullptr), RESULT_FAIL);
  PackHandle closed = {};
  EXPECT_EQ(video->LoadFromPacker(&closed), RESULT_FAIL);
  EXPECT_EQ(video->LoadFromFile(nullptr), RESULT_FAIL);
  EXPECT_EQ(video->LoadFromFile(folder.WideFile("none.ogv").c_str()), RESULT_FAIL);
  EXPECT_FALSE(video->HasVideo());
  EXPECT_EQ(w.renderer->DeleteVideo(video), RESULT_OK);
  EXPECT_EQ(w.renderer->Live(TEST_TEXTURE), 0);
}

// Holds a function and not the bytes, so each file is made when its test runs and not while the
// tests are being registered.
struct DamageCase {
  const char* name;
  OggBytes (*make)();
};

OggBytes RandomBytes() {
  OggBytes bytes(20000);
  uint32_t seed = 7;
  // The fixed seed gives the same bytes on every run. The top byte is taken because the low bits
  // of such a generator repeat after short periods.
  for (uint8_t& b : bytes) b = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
  return bytes;
}

OggBytes CutShort() {
  OggBytes file = MakeOggVideo(RecipeOf(8));
  // The first page takes 27 + 1 + 42 = 70 bytes, so this cut keeps the identification header whole
  // and ends inside the next page.
  file.resize(100);
  return file;
}

// Sound streams without a single picture: the headers can all be read, yet the load must fail.
OggBytes OnlyHeaders() { return HeadersOnly(MakeOggVideo(RecipeOf(8))); }

OggBytes SoundOnly() {
  VideoRecipe s = RecipeOf(8);
  s.picture = false;
  s.channels = 2;
  s.soundSeconds = 1.0;
  return MakeOggVideo(s);
}

OggBytes DamagedSetupHeader() {
  OggBytes file = MakeOggVideo(RecipeOf(8));
  // The second page holds the comment and setup headers of the picture stream.
  RewritePage(&file, PageOffsets(file)[1], [](uint8_t* body, size_t size) {
    // The comment header comes first on the page, so the damage is kept to the back half, where
    // the setup header lies. Exclusive or with a value other than zero changes each byte it
    // touches.
    for (size_t i = size / 2; i < size; ++i) body[i] ^= 0x5a;
  });
  return file;
}

OggBytes WidthOf65536() {
  OggBytes file = MakeOggVideo(RecipeOf(8));
  // 65536 is the smallest side that no longer fits in 16 bits. The other side stays at 64, so only
  // the width can cause the refusal.
  SetFrameSize(&file, 65536, 64);
  return file;
}

OggBytes HeightOf65536() {
  OggBytes file = MakeOggVideo(RecipeOf(8));
  SetFrameSize(&file, 64, 65536);
  return file;
}

class VideoDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(VideoDamage, IsRefusedAndLeavesNothing) {
  OggBytes file = GetParam().make();
  // An empty file would be refused too, and the test would then pass without trying its damage.
  ASSERT_FALSE(file.empty());
  // The world has an audio module so that a sound left behind by a refused file would be seen.
  VideoWorld w(true);
  HRESULT r = 0;
  EXPECT_EQ(w.Load(file, 0, 0, &r), nullptr);
  EXPECT_EQ(r, RESULT_FAIL);
  EXPECT_EQ(w.renderer->Live(TEST_TEXTURE), 0);
  EXPECT_TRUE(w.audio->sounds.empty());
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, VideoDamage,
    ::testing::Values(DamageCase{"RandomBytes", RandomBytes}, DamageCase{"CutShort", CutShort},
                      DamageCase{"OnlyHeaders", OnlyHeaders}, DamageCase{"SoundOnly", SoundOnly},
                      DamageCase{"DamagedSetupHeader", DamagedSetupHeader},
                      DamageCase{"WidthOf65536", WidthOf65536}, DamageCase{"HeightOf65536", HeightOf65536}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST(VideoLoad, SidesOfSixteenBitsAreRefusedBeforeAnythingIsMade) {
  OggBytes file = WidthOf65536();
  VideoWorld w;
  w.renderer->ClearCalls();
  C3DVideoOgg* video = static_cast<C3DVideoOgg*>(w.renderer->CreateVideo(0, 0));
  EXPECT_EQ(video->LoadFromAddress(file.data(), DWORD(file.size()), u"wide.ogv"), RESULT_FAIL);
  EXPECT_EQ(video->GetTexture(), nullptr);
  // The refused width must not be kept in the video either.
  EXPECT_EQ(video->GetWidth(), 0);
  w.renderer->DeleteVideo(video);

  // One less than the limit is a frame the video takes, where the device's largest texture is
  // not known.
  w.data->maxTextureWidth = w.data->maxTextureHeight = 0;
  OggBytes widest = MakeOggVideo(RecipeOf(8));
  // 65520 is 65536 less one block of 16, the widest whole number of blocks below the limit.
  SetFrameSize(&widest, 65520, 16);
  video = static_cast<C3DVideoOgg*>(w.renderer->CreateVideo(0, 0));
  // The result is not checked: the data pages were encoded for a frame 64 wide, and only the size
  // of the texture matters here.
  video->LoadFromAddress(widest.data(), DWORD(widest.size()), u"widest.ogv");
  ASSERT_NE(video->GetTexture(), nullptr);
  EXPECT_EQ(video->GetTexture()->GetWidth(), 65520);
  EXPECT_EQ(video->GetTexture()->GetHeight(), 16);
  w.renderer->DeleteVideo(video);
  EXPECT_EQ(w.renderer->Live(TEST_TEXTURE), 0);
}

TEST(VideoLoad, AFrameLargerThanTheDevicesLargestTextureIsRefused) {
  OggBytes file = MakeOggVideo(RecipeOf(8));
  for (unsigned side : {64u, 128u}) {
    SCOPED_TRACE(side);
    OggBytes wide = file, tall = file;
    // One file changes only the width and the other only the height, so each side is held to its
    // own limit.
    SetFrameSize(&wide, side, 64);
    SetFrameSize(&tall, 64, side);
    for (const OggBytes* f : {&wide, &tall}) {
      VideoWorld w;
      w.data->maxTextureWidth = w.data->maxTextureHeight = 64;
      C3DVideoOgg* video = static_cast<C3DVideoOgg*>(w.renderer->CreateVideo(0, 0));
      HRESULT r = video->LoadFromAddress(f->data(), DWORD(f->size()), u"big.ogv");
      // A side equal to the limit of 64 is accepted, and 128 is refused.
      EXPECT_EQ(r, side == 64 ? RESULT_OK : RESULT_FAIL);
      EXPECT_EQ(video->GetTexture() != nullptr, side == 64);
      w.renderer->DeleteVideo(video);
    }
  }
}

TEST(VideoLoad, DamagedDataPagesArePassedOver) {
  OggBytes file = MakeOggVideo(RecipeOf(30, 30, 0, true));
  std::vector<size_t> pages = PageOffsets(file);
  // Break the checksum of a few data pages in the middle: the pictures on them are lost.
  for (size_t i = pages.size() / 2; i < pages.size() / 2 + 3 && i + 1 < pages.size(); ++i) {
    // The byte is changed without a new checksum, so the Ogg reader drops the page. The loop's
    // last condition spares the final page, which keeps the end of the video readable.
    file[pages[i] + 40] ^= 0xff;
  }
  VideoWorld w;
  C3DVideoOgg* video = w.Load(file);
  ASSERT_NE(video, nullptr);
  // The limit of 100 steps is well above the 30 pictures, so a video that never stops fails the
  // next check and does not hang the test.
  w.PlayToEnd(video, 1.0, 100);
  EXPECT_TRUE(video->IsStopped());
  EXPECT_EQ(ShownIndex(video), 29);
  w.renderer->DeleteVideo(video);
}

// Of the four cases only the first is refused: a width of 48 with both the flag and the world's
// requirement set. Each later case takes away one of the three causes.
TEST(VideoLoad, PowerOfTwoSidesAreRequiredOnlyWhenTheFlagAndTheWorldAskForThem) {
  VideoRecipe odd = RecipeOf(8);
  odd.width = 48;
  odd.height = 32;
  OggBytes oddFile = MakeOggVideo(odd);
  OggBytes evenFile = MakeOggVideo(RecipeOf(8));
  struct Case {
    const OggBytes* file;
    DWORD flags;
    BYTE worldRequires;
    HRESULT result;
  };
  for (const Case& c :
       {Case{&oddFile, kVideoPowerOfTwo, 1, RESULT_FAIL}, Case{&oddFile, 0, 1, RESULT_OK},
        Case{&oddFile, kVideoPowerOfTwo, 0, RESULT_OK}, Case{&evenFile, kVideoPowerOfTwo, 1, RESULT_OK}}) {
    VideoWorld w;
    w.data->powerOfTwoTextures = c.worldRequires;
    // Cleared first, so that a code found afterwards must come from this load.
    w.data->lastResult = 0;
    HRESULT r = 0;
    C3DVideoOgg* video = w.Load(*c.file, c.flags, 0, &r);
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(w.data->lastResult, c.result < 0 ? RESULT_VIDEO_NOT_POW2 : 0);
    if (video) {
      EXPECT_EQ(video->GetWidth(), c.file == &oddFile ? 48 : 64);
      w.renderer->DeleteVideo(video);
    }
    EXPECT_EQ(w.renderer->Live(TEST_TEXTURE), 0);
  }
}

TEST(VideoLoad, LoadingAgainReplacesTheFirstVideo) {
  VideoRecipe first = RecipeOf(10);
  VideoRecipe second = RecipeOf(6);
  second.width = 32;
  second.channels = 1;
  OggBytes a = MakeOggVideo(first), b = MakeOggVideo(second);
  VideoWorld w(true);
  C3DVideoOgg* video = w.Load(a);
  ASSERT_NE(video, nullptr);
  // Nine steps of one tick bring the silent first video from picture 0 to picture 9, its last, so
  // a picture kept by mistake would show.
  for (int i = 0; i < 9; ++i) w.Step(video, 1.0);
  ASSERT_EQ(ShownIndex(video), 9);
  // Set before the second load because the module copies this value into a sound when it creates
  // it. The first video is silent and has no sound to change.
  w.audio->elapsedPerCall = 50;
  ASSERT_EQ(video->LoadFromAddress(b.data(), DWORD(b.size()), u"b.ogv"), RESULT_OK);
  EXPECT_EQ(video->GetWidth(), 32);
  EXPECT_EQ(ShownIndex(video), 0);
  // One texture means that the first video's texture was given up when the second took its place.
  EXPECT_EQ(w.renderer->Live(TEST_TEXTURE), 1);
  EXPECT_EQ(w.audio->sounds.size(), 1u);
  // Six pictures last 200 ms, and the sound's clock moves 50 at a call, so 20 steps are more than
  // enough.
  for (int i = 0; i < 20 && !video->IsStopped(); ++i) w.Step(video, 1.0);
  EXPECT_TRUE(video->IsStopped());
  // A failed load after a good one leaves the video empty, not half the old one.
  EXPECT_EQ(video->LoadFromAddress(a.data(), 100, u"cut.ogv"), RESULT_FAIL);
  video->Update();
  w.renderer->DeleteVideo(video);
  EXPECT_EQ(w.renderer->Live(TEST_TEXTURE), 0);
  EXPECT_TRUE(w.audio->sounds.empty());
}

}  // namespace
