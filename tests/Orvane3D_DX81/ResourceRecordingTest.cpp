// The Direct3D 8 view, textures, shaders and stencil shadows on the recording back end.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include <unistd.h>

#include "C3DObjectPrivateDX81.h"
#include "C3DShaderDX81.h"
#include "C3DStencilShadowDX81.h"
#include "C3DTextureDX81.h"
#include "C3DViewDX81.h"
#include "DX81TestWorld.h"
#include "ImageFiles.h"
#include "PackHandle.h"
#include "d3d8/D3D8Format.h"

namespace {

// The sign bit is set, so this is negative as an HRESULT and tests like c.result < 0 see it as a
// failure. Most checks compare with this exact value, so a call that fails with another code does
// not pass.
const HRESULT kFail = HRESULT(0x80000001);

// A pack file of its own on disk: one entry between other bytes, open as the world opens a pack
// and positioned at the entry as its lookup leaves it.
class PackOnDisk {
 public:
  // Writes "lead", the entry and "tail" to a temporary file, so the entry starts at offset 4 and
  // is not the last thing in the file. A reader that ignores the position or entrySize picks up
  // the wrong bytes instead of passing by luck. mkstemp fills in the X letters of path, which is
  // why path_ is taken after the call.
  explicit PackOnDisk(const Bytes& entry, const char16_t* name = u"pic.png") {
    char path[] = "/tmp/dx81packXXXXXX";
    const int fd = mkstemp(path);
    path_ = path;
    const Bytes bytes = Concat(Concat({'l', 'e', 'a', 'd'}, entry), {'t', 'a', 'i', 'l'});
    if (fd >= 0) {
      EXPECT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
      close(fd);
    }
    // Cleared before the two copies below, because neither std::copy nor u16string::copy writes a
    // terminator. The zeros already in the arrays end both strings.
    entry_ = {};
    entry_.file = std::fopen(path, "rb");
    const std::u16string wide(path_.begin(), path_.end());
    std::copy(wide.begin(), wide.end(), entry_.path);
    std::u16string(name).copy(entry_.entryName, MAX_PATH - 1);
    entry_.entrySize = DWORD(entry.size());
  }
  // The file may have failed to open, and fclose must not get a null pointer. The unlink goes by
  // name, so after Replace it removes the file that was renamed into place.
  ~PackOnDisk() {
    if (entry_.file) std::fclose(entry_.file);
    unlink(path_.c_str());
  }
  // A copy would close the same FILE and unlink the same path a second time.
  PackOnDisk(const PackOnDisk&) = delete;
  PackOnDisk& operator=(const PackOnDisk&) = delete;

  // Skips the four bytes of "lead" and hands out the member itself, so the pointer holds only
  // while this object lives. Each call seeks again, because an earlier load may have moved the
  // position.
  PackHandle* Found() {
    std::fseek(entry_.file, 4, SEEK_SET);
    return &entry_;
  }
  // The pack file itself cut short, as a pack overwritten in place would be.
  void Cut(off_t length) { EXPECT_EQ(truncate(path_.c_str(), length), 0); }
  // Another file renamed over the pack, as a pack is rewritten.
  void Replace(const Bytes& bytes) {
    // The new file is written and closed under a name in the same directory, then renamed over the
    // pack. The stream open in entry_ still reads the old contents, while opening the path again
    // gives the new ones. Cut differs in that it changes the very file that is open.
    const std::string other = path_ + ".new";
    FILE* f = std::fopen(other.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    std::rename(other.c_str(), path_.c_str());
  }

 private:
  std::string path_;
  PackHandle entry_;
};

class ResourceRecordingTest : public DX81RecordingTest {
 protected:
  // Has to run before Texture, Texel or any use of w and device, which are null until then. A test
  // that needs other load arguments calls Load itself and sets w.
  void Start(const DX81WorldOptions& options = DX81WorldOptions()) {
    w = &Load(options);
    device = w->Device();
    ASSERT_NE(device, nullptr);
  }
  // The cast gives null when the engine returns no texture or one of another class. The texture
  // has no size or texels until a Create, or a load from a pack, succeeds.
  C3DTextureDX81* Texture(DWORD flags, DWORD format) {
    return dynamic_cast<C3DTextureDX81*>(w->engine->CreateTexture(flags, format));
  }
  // The bytes of texel (x, y) of level 0, top row 0.
  std::vector<BYTE> Texel(C3DTextureDX81* t, UINT x, UINT y) {
    std::vector<BYTE> bytes;
    D3DSURFACE_DESC desc;
    D3DLOCKED_RECT locked;
    // Reads the device texture directly and not through GetPixel, because GetPixel counts as a use
    // that makes a waiting texture decode. This lets a test look at the texels before that
    // happens.
    IDirect3DTexture8* d = t->GetDeviceTexture();
    // A texture without a device object, or one that will not lock, gives an empty vector, which
    // then fails the comparison with the expected bytes.
    if (!d || d->GetLevelDesc(0, &desc) < 0 || d->LockRect(0, &locked, nullptr, D3DLOCK_READONLY) < 0) return bytes;
    UINT size = D3D8FormatBytes(desc.Format);
    // Rows are Pitch bytes apart, which can be more than width times texel size, so the row offset
    // must not be worked out from the width.
    const BYTE* at = static_cast<const BYTE*>(locked.pBits) + size_t(y) * locked.Pitch + size_t(x) * size;
    // Copied before the unlock, since pBits is only valid while the level is locked.
    bytes.assign(at, at + size);
    d->UnlockRect(0);
    return bytes;
  }
  DX81World* w = nullptr;
  IDirect3DDevice8* device = nullptr;
};

// ---- view ----

TEST_F(ResourceRecordingTest, TheViewLoadsBothCamerasAndRefusesScissors) {
  Start();
  auto* view = dynamic_cast<C3DViewDX81*>(w->engine->GetView());
  ASSERT_NE(view, nullptr);
  // The four matrices get the runs 0 to 15, 16 to 31, 32 to 47 and 48 to 63. Matrix k then has 16k
  // in its first element and 16k + 15 in its last, which tells both which matrix was sent and
  // whether it was transposed or cut short.
  for (int i = 0; i < 16; ++i) {
    w->data->sceneProjection[i] = float(i);
    w->data->viewMatrix[i] = float(i + 16);
    w->data->screenProjection[i] = float(i + 32);
    w->data->screenViewMatrix[i] = float(i + 48);
  }
  view->ApplyView();
  view->ApplyProjection();
  auto t = rec().Find("SetTransform");
  ASSERT_EQ(t.size(), 4u);
  // The order matters: both cameras use the same two device slots, so the screen pair replaces the
  // scene pair.
  const D3DTRANSFORMSTATETYPE slots[4] = {D3DTS_PROJECTION, D3DTS_VIEW, D3DTS_PROJECTION, D3DTS_VIEW};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(t[k]->args[0], DWORD(slots[k]));
    D3DMATRIX m = DataOf<D3DMATRIX>(t[k]);
    EXPECT_EQ(m._11, float(16 * k));
    EXPECT_EQ(m._44, float(16 * k + 15)) << "row-vector matrices go through unchanged";
  }
  // Direct3D 8 has no scissor rectangle, so setting one is refused, while turning it off has
  // nothing to do and succeeds.
  EXPECT_EQ(view->SetScissor(0, 0, 10, 10), kFail);
  EXPECT_EQ(view->DisableScissor(), RESULT_OK);
  EXPECT_EQ(view->Load(), RESULT_OK);
  EXPECT_EQ(view->Unload(), RESULT_OK);
}

// Distances are passed on as the depth range only when both lie in 0 to 1 and are in order;
// otherwise the full range 0 to 1 is used.
TEST_F(ResourceRecordingTest, TheViewportTakesTheWorldDistancesOnlyWithinZeroToOne) {
  Start();
  struct Case {
    float nearDistance, farDistance, minZ, maxZ;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // In turn: a far distance above 1, a pair that is taken as it stands, a near distance below 0, a
  // reversed pair, and a NaN. Comparisons with NaN are false, so a check that only looks for
  // values out of range would let it through to the device.
  for (const Case& c : {Case{1.0f, 20000.0f, 0.0f, 1.0f}, Case{0.25f, 0.75f, 0.25f, 0.75f},
                        Case{-1.0f, 0.5f, 0.0f, 1.0f}, Case{0.8f, 0.2f, 0.0f, 1.0f}, Case{nan, 1.0f, 0.0f, 1.0f}}) {
    w->data->nearDistance = c.nearDistance;
    w->data->farDistance = c.farDistance;
    ASSERT_EQ(w->engine->GetView()->SetViewport(10, 20, 100, 50), RESULT_OK);
    D3DVIEWPORT8 v = DataOf<D3DVIEWPORT8>(rec().Last("SetViewport"));
    EXPECT_EQ(v.X, 10u);
    EXPECT_EQ(v.Y, 20u);
    EXPECT_EQ(v.Width, 100u);
    EXPECT_EQ(v.Height, 50u);
    EXPECT_EQ(v.MinZ, c.minZ) << c.nearDistance << " " << c.farDistance;
    EXPECT_EQ(v.MaxZ, c.maxZ) << c.nearDistance << " " << c.farDistance;
  }
}

TEST_F(ResourceRecordingTest, TheGammaRampFollowsTheBrightnessSettings) {
  DX81WorldOptions o;
  // Each channel adds its own setting to the initial 128. Red gives 128 + 127 = 255, blue gives
  // 128 - 300 = -172, and green has no setting and stays at 128.
  o.settings =
      "[GAMMA_CORRECTION]\nGAMMA_CORRECTION_ENABLE = 1\nGAMMA_INITIAL = 128\nGAMMA_CORRECT_RED = 127\n"
      "GAMMA_CORRECT_BLUE = -300\n";
  w = &Load(o, true);
  // Nothing in the test asks for a ramp, so a recorded call can only come from the load itself.
  const D3D8RecordedCall* set = rec().Last("SetGammaRamp");
  ASSERT_NE(set, nullptr) << "the world applies it at load";
  EXPECT_EQ(set->args[0], 0u);
  D3DGAMMARAMP ramp = DataOf<D3DGAMMARAMP>(set);
  // The exponent is log(sum / 255) / log(0.5). For 128 it is about 0.9944, almost a straight ramp.
  // For 255 the logarithm is 0, and anything to the power 0 is 1, so red is 65535 even at index 0.
  // For a negative sum the logarithm is NaN, and the entries must come out as 0.
  const double e = std::log(128.0 / 255.0) / std::log(0.5);
  for (int i : {0, 1, 100, 254, 255}) {
    EXPECT_EQ(ramp.red[i], 65535) << "a sum of 255 gives the exponent 0";
    // The expected value is cut and not rounded, so a change of rounding in the view would show
    // here.
    EXPECT_EQ(ramp.green[i], WORD(std::trunc(65535.0 * std::pow(i / 255.0, e)))) << i;
    EXPECT_EQ(ramp.blue[i], 0) << "a negative sum has no logarithm";
  }
  EXPECT_NEAR(e, 0.9944, 1e-4);
  auto* view = dynamic_cast<C3DViewDX81*>(w->engine->GetView());
  // The view keeps the same ramp it sent, compared over all 256 entries of each channel and not
  // just the five sampled above.
  EXPECT_EQ(std::memcmp(&view->GetGammaRamp(), &ramp, sizeof(ramp)), 0);
}

// ---- textures ----

TEST_F(ResourceRecordingTest, TexturesTakeTheFormatOfTheirBitDepthAndStandUpright) {
  Start();
  // Two columns, two rows, stored bottom row first.
  const BYTE grey8[4] = {10, 20, 30, 40};
  // Two bytes a pixel, grey then alpha: the bottom-left pixel is grey 10 with alpha 100.
  const BYTE grey16[8] = {10, 100, 20, 110, 30, 120, 40, 130};
  const BYTE rgb24[12] = {255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255};
  const BYTE rgba32[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  struct Case {
    BYTE bpp;
    const BYTE* pixels;
    D3DFORMAT format;
    std::vector<BYTE> topLeft;
    DWORD pixelTopRight, pixelBottomLeft;
  };
  // Texel bytes are in memory order, so colours read blue, green, red, alpha, while GetPixel gives
  // 0xAARRGGBB. In the 32-bit case the top-left pixel is the third stored one, 9, 10, 11, 12, and
  // reads back as 11, 10, 9, 12. The bottom-left pixel 1, 2, 3, 4 becomes 0x04010203. Depths
  // without alpha come back with alpha 255.
  const Case cases[] = {
      {8, grey8, D3DFMT_A8L8, {30, 255}, 0xFF282828, 0xFF0A0A0A},
      {16, grey16, D3DFMT_A8L8, {30, 120}, 0x82282828, 0x640A0A0A},
      {24, rgb24, D3DFMT_X8R8G8B8, {255, 0, 0, 255}, 0xFF0000FF, 0xFFFF0000},
      {32, rgba32, D3DFMT_A8R8G8B8, {11, 10, 9, 12}, 0x100D0E0F, 0x04010203},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.bpp));
    rec().calls.clear();
    C3DTextureDX81* t = Texture(1, 82);
    ASSERT_NE(t, nullptr);
    // The name kept is the part after the last backslash, as the next check shows.
    ASSERT_EQ(t->Create(2, 2, c.bpp, c.pixels, u"Data\\tex\\a.png"), RESULT_OK);
    EXPECT_EQ(std::u16string(t->GetName()), u"a.png");
    // Width, height, one mip level, no usage flags, then the format and pool. Only the format
    // depends on the bit depth.
    EXPECT_EQ(rec().Last("CreateTexture")->args,
              (std::vector<DWORD>{2, 2, 1, 0, DWORD(c.format), DWORD(D3DPOOL_MANAGED)}));
    EXPECT_EQ(Texel(t, 0, 0), c.topLeft) << "the last image row is the top texel row";
    // Column 0.75 * 2 = 1.5 is cut to 1, and v = 0 is the top row. Below, v = 0.5 gives row 1, the
    // bottom one.
    EXPECT_EQ(t->GetPixel(0.75f, 0.0f), c.pixelTopRight);
    EXPECT_EQ(t->GetPixel(0.0f, 0.5f), c.pixelBottomLeft);
    EXPECT_TRUE(t->IsCreated());
    EXPECT_EQ(t->GetBitsPerPixel(), c.bpp);
    EXPECT_EQ(w->engine->DeleteTexture(t, 1), RESULT_OK);
  }
}

// Coordinates outside 0 to 1 go to the nearest edge and do not wrap, and NaN counts as 0. Without
// this GetPixel would read outside the locked memory.
TEST_F(ResourceRecordingTest, GetPixelKeepsItsColumnAndRowInsideTheTexture) {
  Start();
  const BYTE rgb24[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};  // bottom: red, green; top: blue, white
  C3DTextureDX81* t = Texture(0, 82);
  ASSERT_EQ(t->Create(2, 2, 24, rgb24, nullptr), RESULT_OK);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float u, v;
    DWORD colour;
  };
  // The four corners have different colours, so each result names the texel that was read. (1, 1)
  // would be column 2, row 2 and is held at 1, 1, which is green; (5, -3) ends at the top right,
  // white; 0.99 and 0.49 are cut to column 1, row 0, also white.
  for (const Case& c : {Case{0, 0, 0xFF0000FF}, Case{1.0f, 1.0f, 0xFF00FF00}, Case{5.0f, -3.0f, 0xFFFFFFFF},
                        Case{-inf, inf, 0xFFFF0000}, Case{nan, nan, 0xFF0000FF}, Case{0.99f, 0.49f, 0xFFFFFFFF}})
    EXPECT_EQ(t->GetPixel(c.u, c.v), c.colour) << c.u << " " << c.v;
  // Script makes the next call of that name fail once. GetPixel has no result code, so a failed
  // lock comes back as colour 0.
  rec().Script("Texture::LockRect", D3DERR_INVALIDCALL);
  EXPECT_EQ(t->GetPixel(0, 0), 0u);
}

TEST_F(ResourceRecordingTest, CreateRefusesWhatItCannotHold) {
  Start();
  rec().caps.MaxTextureWidth = 64;
  const std::vector<BYTE> pixels(128 * 4 * 4, 0x7F);
  C3DTextureDX81* t = Texture(0, 82);
  struct Case {
    const char* what;
    WORD width, height;
    BYTE bpp;
    const void* pixels;
  };
  // The device was made before the caps changed: its limit is the layer's default.
  const UINT limit = w->engine->GetState().caps.MaxTextureWidth;
  // Large enough for the whole oversized row, so that case is refused for its width and not for
  // want of pixels.
  const std::vector<BYTE> wide(size_t(limit + 1) * 4, 1);
  // Each case breaks one condition and keeps the others valid. After a refusal the object must
  // hold no device texture at all.
  for (const Case& c : {Case{"12 bits", 2, 2, 12, pixels.data()}, Case{"no pixels", 2, 2, 32, nullptr},
                        Case{"no width", 0, 2, 32, pixels.data()},
                        Case{"wider than the device", WORD(limit + 1), 1, 32, wide.data()}}) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(t->Create(c.width, c.height, c.bpp, c.pixels, u"x"), kFail);
    EXPECT_FALSE(t->IsCreated());
    EXPECT_EQ(t->GetDeviceTexture(), nullptr);
  }
  // One device failure at each step of Create: the lock, the unlock and the making of the texture.
  // The last call runs with nothing scripted and shows that the same object can still be created
  // after those failures.
  rec().Script("Texture::LockRect", D3DERR_INVALIDCALL);
  EXPECT_EQ(t->Create(2, 2, 32, pixels.data(), nullptr), kFail);
  rec().Script("Texture::UnlockRect", D3DERR_INVALIDCALL);
  EXPECT_EQ(t->Create(2, 2, 32, pixels.data(), nullptr), kFail);
  rec().Script("CreateTexture", D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(t->Create(2, 2, 32, pixels.data(), nullptr), kFail);
  EXPECT_EQ(t->Create(2, 2, 32, pixels.data(), nullptr), RESULT_OK);
}

// The update writes into the existing device texture, so the bit depth must match and the frame
// must not be larger than the texture.
TEST_F(ResourceRecordingTest, UpdateFromRawRewritesTheTexelsOfTheSameFormatOnly) {
  Start();
  const BYTE black[12] = {0};
  const BYTE frame[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  C3DTextureDX81* t = Texture(9, 82);
  ASSERT_EQ(t->Create(2, 2, 24, black, nullptr), RESULT_OK);
  ASSERT_EQ(t->UpdateFromRaw(2, 2, 24, frame), RESULT_OK);
  // Texel (1, 0) is the right one of the top row, so it comes from the last stored pixel, 10, 11,
  // 12, with red and blue swapped and alpha filled in.
  EXPECT_EQ(Texel(t, 1, 0), (std::vector<BYTE>{12, 11, 10, 255}));
  const BYTE rgba[16] = {0};
  // The unary plus turns each lambda into a plain function pointer, which gives the list a single
  // element type. The cases are another valid depth, an unsupported depth, a frame wider than the
  // texture and no pixels.
  for (auto update : {+[](C3DTextureDX81* x, const void* p) { return x->UpdateFromRaw(2, 2, 32, p); },
                      +[](C3DTextureDX81* x, const void* p) { return x->UpdateFromRaw(2, 2, 12, p); },
                      +[](C3DTextureDX81* x, const void* p) { return x->UpdateFromRaw(3, 2, 24, p); },
                      +[](C3DTextureDX81* x, const void*) { return x->UpdateFromRaw(2, 2, 24, nullptr); }}) {
    EXPECT_EQ(update(t, rgba), kFail);
    EXPECT_EQ(Texel(t, 1, 0), (std::vector<BYTE>{12, 11, 10, 255})) << "nothing written";
  }
  rec().Script("Texture::LockRect", D3DERR_INVALIDCALL);
  EXPECT_EQ(t->UpdateFromRaw(2, 2, 24, black), kFail);
  // A smaller frame fills the bottom of the texture.
  const BYTE one[3] = {200, 100, 50};
  ASSERT_EQ(t->UpdateFromRaw(1, 1, 24, one), RESULT_OK);
  // The single pixel lands in the top-left texel, stored blue first: 200, 100, 50 becomes 50, 100,
  // 200.
  EXPECT_EQ(Texel(t, 0, 0), (std::vector<BYTE>{50, 100, 200, 255}));
  // An empty frame writes nothing.
  EXPECT_EQ(t->UpdateFromRaw(0, 2, 24, one), RESULT_OK);
  EXPECT_EQ(t->UpdateFromRaw(2, 0, 24, one), RESULT_OK);
  EXPECT_EQ(Texel(t, 0, 0), (std::vector<BYTE>{50, 100, 200, 255}));
}

// LoadFromPacker makes the device texture and sets its size and name, but leaves the texels clear
// until something needs them. Each first use must end the wait and give the same texels as an
// immediate Create.
TEST_F(ResourceRecordingTest, APngEntryIsCheckedAtItsLoadAndDecodedIntoTheTextureAtItsFirstUse) {
  Start();
  const Bytes pixels = PatternPixels(5, 3, 4);
  const Bytes png = MakePng8(5, 3, 4, pixels);
  // What the picture gives when its texels are written at once.
  C3DTextureDX81* whole = Texture(0, 0x40);
  // Create expects the bottom row first, while the PNG was made from rows in top-first order.
  const Bytes bottomUp = FlipRows(pixels, 5, 3, 4);
  ASSERT_EQ(whole->Create(5, 3, 32, bottomUp.data(), u"pic.png"), RESULT_OK);
  struct Use {
    const char* what;
    void (*use)(C3DTextureDX81*);
    bool writesTopLeft;
  };
  // Every entry point here needs the real texels. The partial update is the subtle one: the
  // picture must be decoded before the one pixel is written, or the other texels would stay clear
  // or the late decode would overwrite the update.
  const Use uses[] = {
      {"Bind", [](C3DTextureDX81* t) { t->Bind(0); }, false},
      {"Apply", [](C3DTextureDX81* t) { t->Apply(0, 1); }, false},
      {"GetPixel", [](C3DTextureDX81* t) { t->GetPixel(0.5f, 0.5f); }, false},
      {"UpdateFromRaw of one pixel",
       [](C3DTextureDX81* t) {
         const BYTE one[4] = {0, 0, 0, 0};
         EXPECT_EQ(t->UpdateFromRaw(1, 1, 32, one), RESULT_OK);
       },
       true},
  };
  for (const Use& u : uses) {
    SCOPED_TRACE(u.what);
    PackOnDisk pack(png);
    C3DTextureDX81* t = Texture(0, 0x40);
    // Counted before the load, so the check sees only the texture this load makes, not those of
    // earlier rounds.
    const size_t made = rec().Find("CreateTexture").size();
    ASSERT_EQ(t->LoadFromPacker(pack.Found()), RESULT_OK);
    EXPECT_EQ(rec().Find("CreateTexture").size(), made + 1) << "the device texture is made at the load";
    EXPECT_EQ(t->GetWidth(), 5);
    EXPECT_EQ(t->GetHeight(), 3);
    EXPECT_EQ(t->GetBitsPerPixel(), 32);
    EXPECT_EQ(t->GetDecodedWidth(), 5);
    EXPECT_EQ(std::u16string(t->GetName()), u"pic.png");
    EXPECT_TRUE(t->WaitsForTexels());
    EXPECT_EQ(Texel(t, 2, 1), (std::vector<BYTE>{0, 0, 0, 0})) << "nothing written yet";
    // The pack rewritten after the load: the texture still shows what it loaded.
    pack.Replace(MakePng8(5, 3, 4, Bytes(pixels.size(), 9)));
    u.use(t);
    EXPECT_FALSE(t->WaitsForTexels());
    for (UINT y = 0; y < 3; ++y) {
      for (UINT x = 0; x < 5; ++x) {
        // The one-pixel update replaced texel (0, 0) after the decode, so only there may the two
        // textures differ.
        if (u.writesTopLeft && x == 0 && y == 0) continue;
        EXPECT_EQ(Texel(t, x, y), Texel(whole, x, y)) << x << "," << y;
      }
    }
  }
}

TEST_F(ResourceRecordingTest, APackCutUnderAWaitingTextureLeavesItsTexelsClearAndTellsTheWorld) {
  Start();
  // Noise, so that the file is larger than what the reading holds of it at a time.
  Bytes noise(64 * 64 * 4);
  uint32_t seed = 12345;
  // A fixed generator, so every run builds the same file. The top byte is taken because the low
  // bits of such a generator repeat after a short cycle. Noise hardly compresses, which keeps the
  // file large.
  for (BYTE& b : noise) b = BYTE((seed = seed * 1103515245u + 12345u) >> 24);
  PackOnDisk pack(MakePng8(64, 64, 4, noise));
  C3DTextureDX81* t = Texture(0, 0x40);
  ASSERT_EQ(t->LoadFromPacker(pack.Found()), RESULT_OK);
  // Leaves "lead" and 26 bytes of the PNG, less than its signature and header chunk. The load has
  // already succeeded by now, so the damage is only met at the Bind.
  pack.Cut(30);
  // Cleared so that the failure found below can only come from Bind, which returns nothing itself.
  w->data->lastResult = 0;
  t->Bind(0);
  // The wait ends even though the decode failed, so the texture does not try the broken file again
  // at each later use.
  EXPECT_FALSE(t->WaitsForTexels());
  EXPECT_EQ(w->data->lastResult, kFail);
  EXPECT_TRUE(t->IsCreated()) << "the texture keeps what its load gave";
  // The last texel of the picture, which bytes still buffered from the load could not have
  // reached.
  EXPECT_EQ(Texel(t, 63, 63), (std::vector<BYTE>{0, 0, 0, 0}));
}

// Covers the entries that do not wait. Those that can be read are written at once, and those that
// cannot fail at the load and leave the texture uncreated.
TEST_F(ResourceRecordingTest, PackEntriesThatCannotWaitAreLoadedWholeAndFailuresAreTold) {
  Start();
  const Bytes pixels = PatternPixels(4, 2, 3);
  const Bytes png = MakePng8(4, 2, 3, pixels);
  struct Case {
    const char* what;
    Bytes entry;
    const char16_t* name;
    BYTE powerOfTwo;
    // The first is what LoadFromPacker returns, the second what it leaves in the world's
    // lastResult. They differ on purpose: the cut file only returns a failure, while the
    // power-of-two rule also tells the world its reason.
    HRESULT result, world;
  };
  // The cut takes 20 bytes: the 12-byte end chunk, the 4-byte checksum before it and 4 bytes of
  // image data. It has to be noticed here, at the load, and not at the first use. In the last case
  // the width of 3 breaks the rule while the height of 2 does not.
  const Case cases[] = {
      {"interlaced", MakePng8(4, 2, 3, pixels, true), u"pic.png", 0, RESULT_OK, 0},
      {"a TGA", MakeTga(4, 2, 24, FlipRows(pixels, 4, 2, 3)), u"pic.tga", 0, RESULT_OK, 0},
      {"cut inside its image data", Bytes(png.begin(), png.end() - 20), u"pic.png", 0, kFail, 0},
      {"sides the power-of-two rule refuses", MakePng8(3, 2, 3, PatternPixels(3, 2, 3)), u"pic.png", 1, kFail,
       RESULT_NOT_POW2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w->data->powerOfTwoTextures = c.powerOfTwo;
    // Reset for each case, or the code left by one would be taken for the next one's.
    w->data->lastResult = 0;
    PackOnDisk pack(c.entry, c.name);
    C3DTextureDX81* t = Texture(0, 0);
    EXPECT_EQ(t->LoadFromPacker(pack.Found()), c.result);
    EXPECT_EQ(w->data->lastResult, c.world);
    EXPECT_FALSE(t->WaitsForTexels());
    if (c.result < 0) {
      EXPECT_FALSE(t->IsCreated());
      EXPECT_EQ(t->GetDeviceTexture(), nullptr);
      continue;
    }
    // Written at once: the top-left texel is the picture's first pixel.
    EXPECT_EQ(Texel(t, 0, 0), (std::vector<BYTE>{pixels[2], pixels[1], pixels[0], 255}));
  }
  w->data->powerOfTwoTextures = 0;
}

// One row of the table: what the texture is made with and the options given to Apply, then the
// device states expected from them. magFilter is also the expected mip filter.
struct ApplyCase {
  const char* what;
  DWORD flags, format, options;
  DWORD alpha, colourOp, colourArg2, alphaOp, src, dest, addressU, addressV, minFilter, magFilter;
};

TEST_F(ResourceRecordingTest, ApplySetsTheStageAndBlendStatesOfTheFormatWord) {
  Start();
  const DWORD M = D3DTOP_MODULATE, L = D3DTEXF_LINEAR, P = D3DTEXF_POINT, W = D3DTADDRESS_WRAP,
              C = D3DTADDRESS_CLAMP, SA = D3DBLEND_SRCALPHA, ISA = D3DBLEND_INVSRCALPHA, ONE = D3DBLEND_ONE;
  // Flags 3 wrap only U, 5 only V, 7 both and 1 neither. Blending needs a bit in the format and
  // option 0x8 together: 82, 100 and 210 share 0x40 and blend with that option, while 0x10 lacks
  // it and does not. Option 0x20000 replaces the diffuse colour with the texture factor as second
  // argument. Format 0x300 holds the bits of both modulate and multiply-add, and modulate wins.
  const ApplyCase cases[] = {
      {"82 blended", 1, 82, 0x8, TRUE, M, D3DTA_DIFFUSE, M, SA, ISA, C, C, L, L},
      {"82 without the alpha option", 1, 82, 0, FALSE, M, D3DTA_DIFFUSE, M, SA, ISA, C, C, L, L},
      {"100 anisotropic", 7, 100, 0x8, TRUE, M, D3DTA_DIFFUSE, M, SA, ISA, W, W, L, D3DTEXF_ANISOTROPIC},
      {"210 additive", 3, 210, 0x8, TRUE, M, D3DTA_DIFFUSE, M, ONE, ONE, W, C, L, L},
      {"210 additive with the object colour", 5, 210, 0x20008, TRUE, M, D3DTA_TFACTOR, D3DTOP_MODULATE2X, SA, ONE,
       C, W, L, L},
      {"no alpha bit", 1, 0x10, 0x8, FALSE, M, D3DTA_DIFFUSE, M, SA, ISA, C, C, L, L},
      {"anisotropy cancelled", 1, 0x420, 0, FALSE, M, D3DTA_DIFFUSE, M, SA, ISA, C, C, L, L},
      {"point sampling", 1, 0x9, 0, FALSE, M, D3DTA_DIFFUSE, M, SA, ISA, C, C, P, P},
      {"multiply-add", 1, 0x200, 0, FALSE, D3DTOP_MULTIPLYADD, D3DTA_DIFFUSE | D3DTA_COMPLEMENT, D3DTOP_DISABLE, SA,
       ISA, C, C, L, L},
      {"modulate wins over multiply-add", 1, 0x300, 0, FALSE, M, D3DTA_DIFFUSE, M, SA, ISA, C, C, L, L},
      {"object colour", 1, 82, 0x20000, FALSE, M, D3DTA_TFACTOR, M, SA, ISA, C, C, L, L},
  };
  const BYTE pixels[16] = {0};
  // Run for both stages, since the stage states must go to the stage asked for, while the blend
  // states belong to the whole device.
  for (DWORD stage : {0u, 1u}) {
    for (const ApplyCase& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << " stage " << stage);
      C3DTextureDX81* t = Texture(c.flags, c.format);
      ASSERT_EQ(t->Create(2, 2, 32, pixels, nullptr), RESULT_OK);
      // Cleared after Create, so the states looked up below were all set by Apply.
      rec().calls.clear();
      t->Apply(c.options, stage);
      EXPECT_EQ(t->GetLastApplyResult(), D3D_OK);
      EXPECT_EQ(LastRenderState(D3DRS_ALPHABLENDENABLE), c.alpha);
      EXPECT_EQ(LastRenderState(D3DRS_ALPHATESTENABLE), c.alpha);
      EXPECT_EQ(LastStageState(stage, D3DTSS_COLOROP), c.colourOp);
      EXPECT_EQ(LastStageState(stage, D3DTSS_COLORARG0), D3DTA_CURRENT);
      EXPECT_EQ(LastStageState(stage, D3DTSS_COLORARG1), D3DTA_TEXTURE);
      EXPECT_EQ(LastStageState(stage, D3DTSS_COLORARG2), c.colourArg2);
      EXPECT_EQ(LastStageState(stage, D3DTSS_ALPHAOP), c.alphaOp);
      EXPECT_EQ(LastRenderState(D3DRS_SRCBLEND), c.src);
      EXPECT_EQ(LastRenderState(D3DRS_DESTBLEND), c.dest);
      EXPECT_EQ(LastStageState(stage, D3DTSS_ADDRESSU), c.addressU);
      EXPECT_EQ(LastStageState(stage, D3DTSS_ADDRESSV), c.addressV);
      EXPECT_EQ(LastStageState(stage, D3DTSS_MINFILTER), c.minFilter);
      EXPECT_EQ(LastStageState(stage, D3DTSS_MAGFILTER), c.magFilter);
      EXPECT_EQ(LastStageState(stage, D3DTSS_MIPFILTER), c.magFilter);
      EXPECT_EQ(rec().Last("SetTexture")->args, (std::vector<DWORD>{stage, 1}));
      EXPECT_EQ(rec().Count("SetTextureStageState") > 0 && rec().Find("SetTextureStageState")[0]->args[0], stage);
      w->engine->DeleteTexture(t, 1);
    }
  }
  // The world's alpha switch turns blending off.
  w->data->alphaInUse = 0;
  C3DTextureDX81* t = Texture(1, 82);
  t->Create(2, 2, 32, pixels, nullptr);
  t->Apply(0x8, 0);
  EXPECT_EQ(LastRenderState(D3DRS_ALPHABLENDENABLE), 0u);
  rec().calls.clear();
  t->Bind(1);
  // Bind only puts the texture on its stage. Filters, addressing and blending stay as they were,
  // which is what sets it apart from Apply.
  EXPECT_EQ(CallNames(), (std::vector<std::string>{"SetTexture"}));
  EXPECT_EQ(rec().Last("SetTexture")->args, (std::vector<DWORD>{1, 1}));
}

TEST_F(ResourceRecordingTest, MeshesApplyTheTexturesOfTheirStages) {
  Start();
  auto* m = dynamic_cast<C3DObjectPrivateDX81*>(w->engine->CreateObject(0x8004, 0x1800 | 0x8));
  ASSERT_EQ(m->Create(1, 4, 4), RESULT_OK);
  m->Lock();
  m->FillIndices();
  m->SetGroup(0, 0, 4, 0, 4, 2, PRIMITIVE_TRIANGLE_STRIP, 1, -1);
  m->Unlock(1);
  const BYTE pixels[16] = {0};
  // The two formats are chosen to disagree: 210 is additive with linear filters, 0x9 blends by
  // source alpha with point sampling. What the draw finds then shows which texture set each state.
  C3DTextureDX81* t0 = Texture(1, 210);
  C3DTextureDX81* t1 = Texture(1, 0x9);
  t0->Create(2, 2, 32, pixels, nullptr);
  t1->Create(2, 2, 24, pixels, nullptr);
  m->SetTexture(t0, 0, 0);
  m->SetTexture(t1, 0, 1);
  ASSERT_EQ(w->engine->BeginScene(), RESULT_OK);
  rec().calls.clear();
  m->Render();
  device->EndScene();
  const D3D8RecordedCall* draw = rec().Last("DrawIndexedPrimitive");
  ASSERT_NE(draw, nullptr);
  // Each recorded call carries the device state at that moment, so these checks see what the draw
  // used and not what was set afterwards.
  EXPECT_EQ(draw->state->textures[0], t0->GetDeviceTexture());
  EXPECT_EQ(draw->state->textures[1], t1->GetDeviceTexture());
  // Filters belong to a stage, so stage 0 keeps its own although stage 1 was applied after it.
  EXPECT_EQ(draw->state->stageStates[0][D3DTSS_MAGFILTER], DWORD(D3DTEXF_LINEAR));
  // Each stage's texture sets the blend: stage 1's, applied last, blends by source alpha.
  EXPECT_EQ(draw->state->renderStates[D3DRS_SRCBLEND], DWORD(D3DBLEND_SRCALPHA));
  EXPECT_EQ(draw->state->renderStates[D3DRS_DESTBLEND], DWORD(D3DBLEND_INVSRCALPHA));
  EXPECT_EQ(draw->state->stageStates[1][D3DTSS_MAGFILTER], DWORD(D3DTEXF_POINT));
  EXPECT_EQ(draw->state->renderStates[D3DRS_ALPHABLENDENABLE], 0u) << "stage 1's texture has no alpha bit";
  // The mesh lets go of its textures on both stages before it is deleted.
  m->ReleaseTextures(0);
  m->ReleaseTextures(1);
  w->engine->DeleteObject(m);
}

TEST_F(ResourceRecordingTest, CopyFromScreenTakesTheRenderTargetScaledToTheTexture) {
  Start();
  const BYTE pixels[4 * 4 * 4] = {0};
  C3DTextureDX81* t = Texture(0, 82);
  ASSERT_EQ(t->Create(4, 4, 32, pixels, nullptr), RESULT_OK);
  // One colour over the whole target makes the result independent of how the copy is scaled, and
  // the texture started out all zero.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0);
  ASSERT_EQ(t->CopyFromScreen(0, 0, 0, 0), RESULT_OK);
  EXPECT_EQ(t->GetPixel(0.5f, 0.5f), 0xFF336699u);
  // Never created, so there is no surface to copy into and the call must fail.
  C3DTextureDX81* empty = Texture(0, 82);
  EXPECT_EQ(empty->CopyFromScreen(0, 0, 0, 0), kFail);
}

// ---- shaders ----

const char kGreenShader[] = "ps.1.1\ndef c0, 0.0, 1.0, 0.0, 1.0\nmov r0, c0\n";

// Follows one shader object through making, enabling, making again and failing. The handle is the
// state that ties these together: 0 means there is no device shader, and Enable and Prepare then
// do nothing.
TEST_F(ResourceRecordingTest, ShadersAssembleTheirTextAndGoOnAndOffTheDevice) {
  Start();
  auto* s = dynamic_cast<C3DShaderDX81*>(w->engine->CreateShader(0, 0));
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->CreateFromAddress(kGreenShader, DWORD(std::strlen(kGreenShader)), u"fx\\green.psh"), RESULT_OK);
  EXPECT_EQ(std::u16string(s->GetName()), u"green.psh");
  ASSERT_NE(s->GetHandle(), 0u);
  EXPECT_EQ(rec().Last("CreatePixelShader")->args[0], s->GetHandle());
  s->Enable(nullptr, nullptr, nullptr);
  EXPECT_EQ(rec().Last("SetPixelShader")->args[0], s->GetHandle());
  s->Disable();
  // Handle 0 takes the pixel shader off the device and returns it to the fixed-function stages.
  EXPECT_EQ(rec().Last("SetPixelShader")->args[0], 0u);

  // Making it again gives the old device shader back first.
  const DWORD first = s->GetHandle();
  ASSERT_EQ(s->CreateFromAddress(kGreenShader, DWORD(std::strlen(kGreenShader)), nullptr), RESULT_OK);
  EXPECT_EQ(rec().Last("DeletePixelShader")->args[0], first);

  // An instruction the assembler does not know, and a device that refuses.
  const char bad[] = "ps.1.1\nfrobnicate r0, c0\n";
  // The old shader is given back before the new text is assembled, so a failed attempt leaves
  // handle 0 and not the previous shader.
  EXPECT_EQ(s->CreateFromAddress(bad, DWORD(std::strlen(bad)), nullptr), kFail);
  EXPECT_EQ(s->GetHandle(), 0u);
  rec().Script("CreatePixelShader", D3DERR_INVALIDCALL);
  EXPECT_EQ(s->CreateFromAddress(kGreenShader, DWORD(std::strlen(kGreenShader)), nullptr), kFail);
  EXPECT_EQ(s->CreateFromAddress(nullptr, 10, nullptr), kFail);
  rec().calls.clear();
  s->Enable(nullptr, nullptr, nullptr);
  EXPECT_EQ(rec().Count("SetPixelShader"), 0u) << "no shader to install";

  // The screen copy of Prepare only happens with a shader.
  const BYTE pixels[16] = {0};
  C3DTextureDX81* t = Texture(0, 82);
  ASSERT_EQ(t->Create(2, 2, 32, pixels, nullptr), RESULT_OK);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
  s->Prepare(t, 0);
  // The texture was made with zero pixels and the screen is blue, so a colour of 0 shows that no
  // copy was taken.
  EXPECT_EQ(t->GetPixel(0, 0), 0u);
  ASSERT_EQ(s->CreateFromAddress(kGreenShader, DWORD(std::strlen(kGreenShader)), nullptr), RESULT_OK);
  s->Prepare(t, 0);
  EXPECT_EQ(t->GetPixel(0, 0), 0xFF0000FFu);

  EXPECT_EQ(w->engine->DeleteShader(s), RESULT_OK);
  // The log was last cleared while the handle was 0, so this call is the release of the shader
  // made just above.
  EXPECT_NE(rec().Last("DeletePixelShader"), nullptr);
}

TEST_F(ResourceRecordingTest, ShadersAreReadFromPackEntriesAndFiles) {
  Start();
  auto* s = dynamic_cast<C3DShaderDX81*>(w->engine->CreateShader(0, 0));
  FILE* pack = std::tmpfile();
  ASSERT_NE(pack, nullptr);
  std::fputs("junk", pack);
  std::fputs(kGreenShader, pack);
  PackHandle entry = {};
  entry.file = pack;
  entry.entrySize = DWORD(std::strlen(kGreenShader));
  // Puts the stream at the shader text behind the four bytes of "junk". The seek is also required
  // by C between writing to a stream and reading from it.
  std::fseek(pack, 4, SEEK_SET);
  ASSERT_EQ(s->CreateFromPacker(&entry), RESULT_OK);
  EXPECT_NE(s->GetHandle(), 0u);
  // More than the file holds. A short read must fail as a whole and not assemble the part that was
  // read.
  entry.entrySize = 1000;
  std::fseek(pack, 4, SEEK_SET);
  EXPECT_EQ(s->CreateFromPacker(&entry), kFail) << "an entry longer than the file";
  std::fclose(pack);

  char path[] = "/tmp/dx81shaderXXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, kGreenShader, std::strlen(kGreenShader)), ssize_t(std::strlen(kGreenShader)));
  close(fd);
  std::u16string wide(path, path + std::strlen(path));
  ASSERT_EQ(s->CreateFromFile(wide.c_str()), RESULT_OK);
  EXPECT_NE(s->GetHandle(), 0u);
  unlink(path);
  // The file is gone by now. The shader made from it goes too, as the handle is 0 afterwards.
  EXPECT_EQ(s->CreateFromFile(wide.c_str()), kFail);
  EXPECT_EQ(s->GetHandle(), 0u);
}

// ---- stencil shadows ----

TEST_F(ResourceRecordingTest, AShadowMakesItsDarkeningQuadOverTheDisplay) {
  DX81WorldOptions o;
  o.width = 200;
  o.height = 100;
  Start(o);
  C3DStencilShadow* shadow = w->engine->CreateStencilShadow(2, 0x80404040);
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(shadow->GetCasterCount(), 2u);
  // Four vertices of 20 bytes make 80. The format 0x44 is D3DFVF_XYZRHW with D3DFVF_DIFFUSE: x, y,
  // z, rhw and a colour, already in screen coordinates, so the quad passes by the view and
  // projection.
  EXPECT_EQ(rec().Last("CreateVertexBuffer")->args,
            (std::vector<DWORD>{80, D3DUSAGE_WRITEONLY, 0x44, DWORD(D3DPOOL_MANAGED)}));
  auto* dx = dynamic_cast<C3DStencilShadowDX81*>(shadow);
  BYTE* data = nullptr;
  ASSERT_EQ(dx->GetQuad()->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
  // Five 32-bit values a vertex, so vertex n starts at index 5n. The corners checked are bottom
  // left (0, 100), top left with y = 0, and bottom right (200, 100), the order of a triangle
  // strip.
  float v[5 * 4];
  std::memcpy(v, data, sizeof(v));
  dx->GetQuad()->Unlock();
  EXPECT_EQ(v[0], 0.0f);
  EXPECT_EQ(v[1], 100.0f);
  EXPECT_EQ(v[5 + 1], 0.0f);
  EXPECT_EQ(v[10], 200.0f);
  EXPECT_EQ(v[11], 100.0f);
  EXPECT_EQ(v[3], 1.0f) << "an rhw that keeps the quad on the screen";
  DWORD colour;
  // The fifth value is a colour stored among floats, so its bits are copied out and not converted.
  std::memcpy(&colour, &v[4], 4);
  EXPECT_EQ(colour, 0xFF000000u);
  rec().calls.clear();
  shadow->Render(0);
  EXPECT_TRUE(rec().calls.empty()) << "a caster without a volume draws nothing";
  EXPECT_EQ(w->engine->DeleteStencilShadow(shadow), RESULT_OK);
  // The engine no longer holds this shadow, so a second delete is refused.
  EXPECT_EQ(w->engine->DeleteStencilShadow(shadow), kFail);

  // If the quad's buffer cannot be made, the caller gets no shadow at all, not one without a quad.
  rec().Script("CreateVertexBuffer", D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(w->engine->CreateStencilShadow(1, 0), nullptr);
}

TEST_F(ResourceRecordingTest, AShadowCountsItsVolumeIntoTheStencilAndDarkensWhereItIsNotZero) {
  Start();
  auto* shadow = new VolumeShadow(w->data);
  ASSERT_EQ(w->engine->RegisterStencilShadow(shadow, 2, 0x80604020), RESULT_OK);
  struct Case {
    UINT sides, caps;
    size_t volumeDraws;
  };
  // Counts are in vertices: 9 side vertices are 3 triangles and 6 cap vertices are 2. Each list is
  // drawn once in the front pass and once in the back pass, so with caps there are 4 draws and
  // without them 2, never an empty draw.
  for (const Case& c : {Case{9, 6, 4}, Case{6, 0, 2}}) {
    SCOPED_TRACE(c.caps);
    shadow->Fill(1, c.sides, c.caps);
    ASSERT_EQ(w->engine->BeginScene(), RESULT_OK);
    rec().calls.clear();
    shadow->Render(1);
    device->EndScene();
    auto volumes = rec().Find("DrawPrimitiveUP");
    ASSERT_EQ(volumes.size(), c.volumeDraws);
    // The stride of 12 is the three floats of a bare position.
    EXPECT_EQ(volumes[0]->args, (std::vector<DWORD>{D3DPT_TRIANGLELIST, c.sides / 3, 12}));
    EXPECT_EQ(volumes[0]->state->vertexShader, DWORD(D3DFVF_XYZ));
    // The first draw belongs to the front pass and the last to the back pass, whatever the number
    // of lists.
    const D3D8DeviceState* front = volumes[0]->state.get();
    const D3D8DeviceState* back = volumes.back()->state.get();
    // The increments must come first. The decrement stops at 0, so a back face drawn before its
    // front face would lose its count and leave the pixel marked as shadowed.
    EXPECT_EQ(front->renderStates[D3DRS_STENCILPASS], DWORD(D3DSTENCILOP_INCR));
    EXPECT_EQ(front->renderStates[D3DRS_CULLMODE], DWORD(D3DCULL_CCW));
    EXPECT_EQ(back->renderStates[D3DRS_STENCILPASS], DWORD(D3DSTENCILOP_DECRSAT));
    EXPECT_EQ(back->renderStates[D3DRS_CULLMODE], DWORD(D3DCULL_CW));
    for (const D3D8DeviceState* s : {front, back}) {
      EXPECT_EQ(s->renderStates[D3DRS_STENCILENABLE], 1u);
      EXPECT_EQ(s->renderStates[D3DRS_STENCILFUNC], DWORD(D3DCMP_ALWAYS));
      EXPECT_EQ(s->renderStates[D3DRS_STENCILREF], 1u);
      // The volume may only change the stencil: no colour, and no depth that would hide later
      // drawing. The depth test stays on, because only faces in front of the scene are to be
      // counted.
      EXPECT_EQ(s->renderStates[D3DRS_COLORWRITEENABLE], 0u);
      EXPECT_EQ(s->renderStates[D3DRS_ZWRITEENABLE], 0u);
      EXPECT_EQ(s->renderStates[D3DRS_ZENABLE], 1u);
      EXPECT_EQ(s->renderStates[D3DRS_LIGHTING], 0u);
      EXPECT_EQ(s->textures[0], nullptr);
    }
    if (c.caps) {
      EXPECT_EQ(volumes[1]->args[1], c.caps / 3);
    }
    const D3D8RecordedCall* quad = rec().Last("DrawPrimitive");
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->args, (std::vector<DWORD>{D3DPT_TRIANGLESTRIP, 0, 2}));
    const D3D8DeviceState* q = quad->state.get();
    EXPECT_EQ(q->vertexShader, 0x44u);
    EXPECT_EQ(q->streamStride, 20u);
    // These factors multiply the screen by the source colour. With 0x80604020 a white pixel
    // becomes red 0x60, green 0x40, blue 0x20, and the alpha byte plays no part in it.
    EXPECT_EQ(q->renderStates[D3DRS_SRCBLEND], DWORD(D3DBLEND_DESTCOLOR));
    EXPECT_EQ(q->renderStates[D3DRS_DESTBLEND], DWORD(D3DBLEND_ZERO));
    EXPECT_EQ(q->renderStates[D3DRS_ALPHABLENDENABLE], 1u);
    EXPECT_EQ(q->renderStates[D3DRS_TEXTUREFACTOR], 0x80604020u);
    // Draws only where the count is not 0, that is, where more front faces than back faces of the
    // volume were visible. The stencil itself is kept.
    EXPECT_EQ(q->renderStates[D3DRS_STENCILFUNC], DWORD(D3DCMP_NOTEQUAL));
    EXPECT_EQ(q->renderStates[D3DRS_STENCILREF], 0u);
    EXPECT_EQ(q->renderStates[D3DRS_STENCILPASS], DWORD(D3DSTENCILOP_KEEP));
    EXPECT_EQ(q->renderStates[D3DRS_COLORWRITEENABLE], 0xFu);
    // Only the texture factor reaches the output, so the vertex colour of the quad is not used.
    EXPECT_EQ(q->stageStates[0][D3DTSS_COLOROP], DWORD(D3DTOP_SELECTARG1));
    EXPECT_EQ(q->stageStates[0][D3DTSS_COLORARG1], D3DTA_TFACTOR);
    EXPECT_EQ(q->stageStates[1][D3DTSS_COLOROP], DWORD(D3DTOP_DISABLE));
    // Restored afterwards.
    DWORD value = 0;
    // Render has to put these back, or later meshes would be drawn with the shadow's stencil,
    // blend and depth settings.
    device->GetRenderState(D3DRS_STENCILENABLE, &value);
    EXPECT_EQ(value, 0u);
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
    EXPECT_EQ(value, 0u);
    device->GetRenderState(D3DRS_ZWRITEENABLE, &value);
    EXPECT_EQ(value, 1u);
    device->GetRenderState(D3DRS_DESTBLEND, &value);
    EXPECT_EQ(value, DWORD(D3DBLEND_INVSRCALPHA));
    shadow->Unfill(1);
  }

  // With the construction shown, both lists are drawn again as white wire frames.
  shadow->Fill(0, 3, 3);
  shadow->ShowConstruction();
  ASSERT_EQ(w->engine->BeginScene(), RESULT_OK);
  rec().calls.clear();
  shadow->Render(0);
  device->EndScene();
  auto draws = rec().Find("DrawPrimitiveUP");
  // Two passes over sides and caps give 4 draws, and the wire frames of the two lists follow as
  // draws 4 and 5.
  ASSERT_EQ(draws.size(), 6u);
  EXPECT_EQ(draws[4]->state->renderStates[D3DRS_FILLMODE], DWORD(D3DFILL_WIREFRAME));
  EXPECT_EQ(draws[4]->state->renderStates[D3DRS_TEXTUREFACTOR], 0xFFFFFFFFu);
  // With culling off, the edges of triangles facing away are drawn as well.
  EXPECT_EQ(draws[5]->state->renderStates[D3DRS_CULLMODE], DWORD(D3DCULL_NONE));
  DWORD fill = 0;
  device->GetRenderState(D3DRS_FILLMODE, &fill);
  EXPECT_EQ(fill, DWORD(D3DFILL_SOLID));
  shadow->Unfill(0);
}

}  // namespace

namespace {

// Runs the whole path with a real mesh: Build reads the caster's vertices and indices, and Render
// draws the volume that comes out, here one triangle in the plane z = 0.
TEST_F(ResourceRecordingTest, AShadowBuiltFromADirect3DMeshDrawsItsSidesAndCaps) {
  Start();
  C3DObject* caster = w->engine->CreateObject(0x8002, 0);
  ASSERT_EQ(caster->Create(1, 3, 3), RESULT_OK);
  caster->Lock();
  caster->SetPosition(0, 0, 0, 0);
  caster->SetPosition(1, 1, 0, 0);
  caster->SetPosition(2, 0, 1, 0);
  caster->FillIndices();
  caster->SetGroup(0, 0, 3, 0, 3, 1, PRIMITIVE_TRIANGLE_LIST, 1, -1);
  caster->Unlock(0);
  C3DStencilShadow* shadow = w->engine->CreateStencilShadow(1, 0x80000000);
  ASSERT_NE(shadow, nullptr);
  ASSERT_EQ(shadow->SetCaster(0, caster, nullptr, nullptr, nullptr), RESULT_OK);
  shadow->Build(0);
  // Each of the three edges is drawn out into a quad of two triangles: 3 * 2 * 3 = 18 vertices.
  ASSERT_EQ(shadow->GetCaster(0)->sideVertexCount, 18u) << "one triangle facing the light: three edges";
  ASSERT_EQ(shadow->GetCaster(0)->capVertexCount, 18u);
  ASSERT_EQ(w->engine->BeginScene(), RESULT_OK);
  rec().calls.clear();
  shadow->Render(0);
  device->EndScene();
  auto draws = rec().Find("DrawPrimitiveUP");
  ASSERT_EQ(draws.size(), 4u);
  for (const D3D8RecordedCall* d : draws) {
    // Sides and caps both hold 18 vertices, or 6 triangles, so the four draws have the same
    // arguments.
    EXPECT_EQ(d->args, (std::vector<DWORD>{D3DPT_TRIANGLELIST, 6, 12}));
    EXPECT_EQ(d->result, D3D_OK);
  }
  EXPECT_EQ(rec().Count("DrawPrimitive"), 1u);
  // The shadow is deleted before the mesh it was given as a caster.
  EXPECT_EQ(w->engine->DeleteStencilShadow(shadow), RESULT_OK);
  EXPECT_EQ(w->engine->DeleteObject(caster), RESULT_OK);
}

}  // namespace
