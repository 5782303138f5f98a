/*
 * Draws small shapes through the Direct3D 8 device and compares the pixels read back with values
 * worked out by hand. `DrawTest` opens a scene on a back buffer with alpha, builds textures it
 * later releases, and sets whole texture stages at once; a test then draws a quad and looks at
 * single pixels. Device states stay until they are changed, so the cases of a table share whatever
 * was set before their loop. Besides pixels, some tests read OpenGL state straight after a draw,
 * to see whether blending, the alpha test, the scissor box or a clear was really used. Two longer
 * checks are shared, run once on an offscreen target and once on the window's own framebuffer.
 */
#include <GL/glew.h>

#include <cmath>
#include <functional>

#include "D3D8TestDevice.h"
#include "d3d8/D3D8Format.h"
#include "d3d8/D3D8State.h"
#include "d3d8/D3D8Texture.h"

namespace {

// A device whose back buffer keeps alpha, so that alpha operations can be read back.
class DrawTest : public GLDeviceTest {
 protected:
  // A failed assertion in the base set-up only leaves that function, so the fatal-failure check
  // keeps this one from using a missing device. The reset puts states back to their defaults, so
  // `ScreenStates` has to come after it. The scene is left open for the test body.
  void SetUp() override {
    GLDeviceTest::SetUp();
    if (HasFatalFailure()) return;
    D3DPRESENT_PARAMETERS p = WindowedParameters(window, kWidth, kHeight);
    p.BackBufferFormat = D3DFMT_A8R8G8B8;
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    parameters = p;
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    ScreenStates();
  }

  // Runs after a failed set-up as well, when `device` may be null. Textures hold a reference on
  // the device, so they are released before the base class takes the device down.
  void TearDown() override {
    if (device) device->EndScene();
    for (auto* t : textures_) t->Release();
    GLDeviceTest::TearDown();
  }

  // Reads the whole back buffer for one pixel, rows from the top, and leaves the alpha byte
  // unmasked. Tests that do not care about alpha OR it with FF000000. Loops over many pixels do
  // better to keep one `BackBuffer()` result.
  DWORD Raw(UINT x, UINT y) { return BackBuffer()[size_t(y) * parameters.BackBufferWidth + x]; }

  // A texture whose texel (x, y) gets texel(x, y) as ARGB, converted to the format.
  IDirect3DTexture8* Texture(D3DFORMAT format, UINT w, UINT h, const std::function<DWORD(UINT, UINT)>& texel) {
    IDirect3DTexture8* t = nullptr;
    EXPECT_EQ(device->CreateTexture(w, h, 1, 0, format, D3DPOOL_MANAGED, &t), D3D_OK);
    if (!t) return nullptr;
    D3DLOCKED_RECT locked;
    EXPECT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < h; ++y) {
      // Rows are found through the pitch, which may be larger than the width times the texel size.
      BYTE* row = static_cast<BYTE*>(locked.pBits) + size_t(y) * locked.Pitch;
      for (UINT x = 0; x < w; ++x) {
        DWORD c = texel(x, y);
        switch (format) {
          case D3DFMT_R5G6B5: {
            // Keeps the upper 5, 6 and 5 bits of each channel. Colour F80400 becomes 31 << 11 | 1
            // << 5 | 0 = F820.
            WORD v = WORD((((c >> 16) & 255) >> 3) << 11 | (((c >> 8) & 255) >> 2) << 5 | ((c & 255) >> 3));
            std::memcpy(row + x * 2, &v, 2);
            break;
          }
          case D3DFMT_A8L8:
            // The luminance comes from the blue byte of the colour and is stored first, with the
            // alpha in the second byte.
            row[x * 2] = BYTE(c & 255);
            row[x * 2 + 1] = BYTE(c >> 24);
            break;
          default:
            // Reached by the 32-bit formats, whose texel is the ARGB value as it stands. A format
            // of another size needs a case of its own, or four bytes would be written for each of
            // its texels.
            std::memcpy(row + x * 4, &c, 4);
            break;
        }
      }
    }
    EXPECT_EQ(t->UnlockRect(0), D3D_OK);
    // From here on the fixture owns the reference, so tests use the returned pointer without
    // releasing it.
    textures_.push_back(t);
    return t;
  }

  // With every texel alike, the result does not depend on filtering or on texture coordinates.
  IDirect3DTexture8* Solid(DWORD colour) {
    return Texture(D3DFMT_A8R8G8B8, 4, 4, [colour](UINT, UINT) { return colour; });
  }

  // Sets all eight combiner states of stage 0, so nothing is left over from an earlier case. The
  // third argument, `arg0`, matters only for operations with three inputs such as the multiply-add
  // and the lerp.
  void Stage(DWORD op, DWORD arg1, DWORD arg2, DWORD arg0, DWORD alphaOp, DWORD alphaArg1, DWORD alphaArg2,
             DWORD alphaArg0) {
    device->SetTextureStageState(0, D3DTSS_COLOROP, op);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, arg1);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, arg2);
    device->SetTextureStageState(0, D3DTSS_COLORARG0, arg0);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, alphaOp);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, alphaArg1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, alphaArg2);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG0, alphaArg0);
  }

  // The second stage, reading the first set of texture coordinates.
  void SecondStage(DWORD op, DWORD arg1, DWORD arg2, DWORD alphaOp, DWORD alphaArg1) {
    device->SetTextureStageState(1, D3DTSS_COLOROP, op);
    device->SetTextureStageState(1, D3DTSS_COLORARG1, arg1);
    device->SetTextureStageState(1, D3DTSS_COLORARG2, arg2);
    // There is no second alpha argument, as the callers all select the first one.
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, alphaOp);
    device->SetTextureStageState(1, D3DTSS_ALPHAARG1, alphaArg1);
    // Vertices here carry a single coordinate set, and stage 1 would otherwise look for a set of
    // its own.
    device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
  }

  // A picture whose texels outside a box are clear (alpha 0), drawn over a backdrop with every
  // pixel its own colour: drawn as it is (where the layer may leave out the pixels that read
  // only clear texels) and with a second stage that passes the first one's colour on (where it
  // leaves none out), each draw changes the same pixels the same way.
  void DrawsOnlyPixelsThatReadVisibleTexels(bool inWindow) {
    // Left and top are inside, right and bottom are not, so a box of 0, 0, 0, 0 holds nothing and
    // makes a wholly clear picture.
    auto inBox = [](UINT x, UINT y, UINT left, UINT top, UINT right, UINT bottom) {
      return x >= left && x < right && y >= top && y < bottom;
    };
    auto picture = [&](UINT left, UINT top, UINT right, UINT bottom) {
      // Texels outside the box are white with alpha 0. If a draw let their colour through, as
      // adding does, bright pixels would appear.
      return Texture(D3DFMT_A8R8G8B8, 32, 32, [=](UINT x, UINT y) {
        if (!inBox(x, y, left, top, right, bottom)) return DWORD(0x00FFFFFFu);
        // Clear texels inside the box as well, and every other alpha.
        const DWORD alpha = (x * 37 + y * 11) % 5 == 0 ? 0u : (x * 29 + y * 53) & 255;
        // Red and green encode the texel's position, so a picture shifted by one texel gives
        // different pixels. Texel (10, 8) has 458 % 5 = 3 and gets alpha 714 & 255 = 202, while
        // (10, 10) has 480 % 5 = 0 and is clear.
        return alpha << 24 | (x * 8) << 16 | (y * 8) << 8 | 0x40u;
      });
    };
    // One box lies in the middle of the 32 x 32 texture and one touches its left and bottom edges,
    // where clamping repeats visible texels beyond the texture.
    IDirect3DTexture8* middle = picture(10, 8, 22, 20);
    IDirect3DTexture8* corner = picture(0, 20, 12, 32);
    IDirect3DTexture8* clear = picture(0, 0, 0, 0);
    // Visible texels written later in a rectangle of their own, beside the first ones' box.
    IDirect3DTexture8* grown = picture(10, 8, 22, 20);
    {
      // Columns 2 to 6 and rows 25 to 29, wholly outside the first box. A record of visible texels
      // that covered only the first box would cut these off.
      const RECT later = {2, 25, 7, 30};
      D3DLOCKED_RECT locked;
      EXPECT_EQ(grown->LockRect(0, &locked, &later, D3DLOCK_DISCARD), D3D_OK);
      for (LONG y = later.top; y < later.bottom; ++y) {
        for (LONG x = later.left; x < later.right; ++x) {
          const DWORD texel = 0xC0000000u | DWORD(x * 40) << 16 | DWORD(y * 8) << 8;
          // The locked pointer stands at the first texel of the rectangle, so the rectangle's own
          // corner is subtracted from both coordinates.
          std::memcpy(static_cast<BYTE*>(locked.pBits) + size_t(y - later.top) * locked.Pitch + size_t(x - later.left) * 4,
                      &texel, 4);
        }
      }
      EXPECT_EQ(grown->UnlockRect(0), D3D_OK);
    }
    IDirect3DTexture8* backdrop =
        Texture(D3DFMT_X8R8G8B8, kWidth, kHeight, [](UINT x, UINT y) { return (x * 4) << 16 | (y * 5) << 8 | ((x ^ y) & 255); });
    // How the picture's fragments reach the target.
    enum Mode { kOver, kAlphaTest, kAdded };
    // One way of drawing a picture, with corners given as pixel edges before the half-pixel shift
    // and texture coordinates for the same corners.
    struct Case {
      const char* what;
      IDirect3DTexture8* texture;
      float x0, y0, x1, y1, u0, v0, u1, v1;
      DWORD filter;
      Mode mode;
      // Radians the quad is turned by about its centre; the rhw of its right-hand corners.
      float turn;
      float rightRhw;
      // Whether the draw without a second stage is expected to run with a scissor box.
      bool trimmed;
    };
    // In the first case texels and pixels match one to one: the quad starts at (5, 3), so the box
    // from (10, 8) to (22, 20) lands on columns 15 to 26 and rows 11 to 22. Linear filtering
    // widens that reach, as a pixel beside the box can still mix in a visible texel.
    const Case cases[] = {
        {"texel for pixel", middle, 5, 3, 37, 35, 0, 0, 1, 1, D3DTEXF_POINT, kOver, 0, 1, true},
        {"magnified", middle, 0, 0, 64, 48, 0, 0, 1, 1, D3DTEXF_LINEAR, kOver, 0, 1, true},
        {"minified", middle, 10, 10, 26, 26, 0, 0, 1, 1, D3DTEXF_LINEAR, kOver, 0, 1, true},
        {"turned over both ways", middle, 2, 2, 50, 40, 1, 1, 0, 0, D3DTEXF_LINEAR, kOver, 0, 1, true},
        {"between pixels", middle, 3.3f, 2.7f, 45.6f, 41.2f, 0, 0, 1, 1, D3DTEXF_LINEAR, kOver, 0, 1, true},
        {"part of the texture", middle, 0, 0, 64, 48, 0.1f, 0.2f, 0.9f, 0.8f, D3DTEXF_LINEAR, kOver, 0, 1, true},
        {"the alpha test drops clear texels", middle, 0, 0, 64, 48, 0, 0, 1, 1, D3DTEXF_LINEAR, kAlphaTest, 0, 1,
         true},
        {"a box at the texture's corner, clamped past it", corner, 8, 4, 56, 44, -0.5f, -0.5f, 1.5f, 1.5f,
         D3DTEXF_LINEAR, kOver, 0, 1, true},
        {"nothing visible", clear, 0, 0, 64, 48, 0, 0, 1, 1, D3DTEXF_LINEAR, kOver, 0, 1, true},
        {"texels written in two rectangles", grown, 0, 0, 64, 48, 0, 0, 1, 1, D3DTEXF_LINEAR, kOver, 0, 1, true},
        {"nothing visible, alpha tested", clear, 0, 0, 64, 48, 0, 0, 1, 1, D3DTEXF_POINT, kAlphaTest, 0, 1, true},
        // Drawn whole: the quad is not upright, is seen in perspective, or its clear texels add
        // their colour.
        {"turned", middle, 6, 4, 58, 44, 0, 0, 1, 1, D3DTEXF_LINEAR, kOver, 0.3f, 1, false},
        {"in perspective", middle, 0, 0, 64, 48, 0, 0, 1, 1, D3DTEXF_LINEAR, kOver, 0, 0.25f, false},
        {"added to the target", middle, 0, 0, 64, 48, 0, 0, 1, 1, D3DTEXF_LINEAR, kAdded, 0, 1, false},
    };
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    // With a reference of 0 this drops exactly the fragments whose alpha is 0, the same ones that
    // blending would leave without effect.
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    device->SetRenderState(D3DRS_ALPHAREF, 0);
    // Paints the backdrop, draws the case over it and returns the picture. With `passOn` a second
    // stage hands the result through unchanged, which gives the untrimmed reference for the same
    // case.
    auto draw = [&](const Case& c, bool passOn) {
      // The backdrop is copied texel for texel with blending and testing off, which wipes out
      // whatever the previous draw left.
      device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
      device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
      device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
      device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
      device->SetTexture(0, backdrop);
      Stage(D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
            D3DTA_DIFFUSE, D3DTA_CURRENT);
      EXPECT_EQ(Quad(0, 0, kWidth, kHeight, 0xFFFFFFFFu), D3D_OK);
      device->SetTexture(0, c.texture);
      device->SetTextureStageState(0, D3DTSS_MAGFILTER, c.filter);
      device->SetTextureStageState(0, D3DTSS_MINFILTER, c.filter);
      device->SetRenderState(D3DRS_ALPHABLENDENABLE, c.mode == kAlphaTest ? FALSE : TRUE);
      device->SetRenderState(D3DRS_ALPHATESTENABLE, c.mode == kAlphaTest ? TRUE : FALSE);
      // Adding with factors of one ignores alpha, so clear texels still change the target and no
      // pixel may be left out.
      device->SetRenderState(D3DRS_SRCBLEND, c.mode == kAdded ? D3DBLEND_ONE : D3DBLEND_SRCALPHA);
      device->SetRenderState(D3DRS_DESTBLEND, c.mode == kAdded ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
      Stage(D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE,
            D3DTA_CURRENT);
      device->SetTextureStageState(1, D3DTSS_COLOROP, passOn ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE);
      device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
      device->SetTextureStageState(1, D3DTSS_ALPHAOP, passOn ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE);
      device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
      // A tinted and slightly translucent vertex colour makes the modulation matter in colour and
      // in alpha.
      const DWORD colour = 0xE0F0E0D0u;
      const float cx = (c.x0 + c.x1) / 2, cy = (c.y0 + c.y1) / 2;
      const float cosine = std::cos(c.turn), sine = std::sin(c.turn);
      ScreenVertex v[4] = {{c.x0, c.y0, 0.5f, 1, colour, c.u0, c.v0},
                           {c.x1, c.y0, 0.5f, c.rightRhw, colour, c.u1, c.v0},
                           {c.x0, c.y1, 0.5f, 1, colour, c.u0, c.v1},
                           {c.x1, c.y1, 0.5f, c.rightRhw, colour, c.u1, c.v1}};
      for (ScreenVertex& corner : v) {
        const float dx = corner.x - cx, dy = corner.y - cy;
        // The corner is turned about the centre of the quad and then moved by half a pixel, since
        // Direct3D 8 puts pixel centres at whole coordinates. Edges 5 and 37 become 4.5 and 36.5
        // and so hold the centres of pixels 5 to 36. With a turn of 0 the rotation changes
        // nothing.
        corner.x = cx + dx * cosine - dy * sine - 0.5f;
        corner.y = cy + dx * sine + dy * cosine - 0.5f;
      }
      EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex)), D3D_OK);
      // Read straight after the draw, before reading the back buffer can touch the context's
      // state. A trimmed draw leaves the scissor test on; the reference draw must leave it off.
      EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE, c.trimmed && !passOn);
      return BackBuffer();
    };
    // Counts unequal pixels over the common length; pictures of different size are reported as a
    // failure of their own.
    auto differing = [](const std::vector<DWORD>& a, const std::vector<DWORD>& b) {
      EXPECT_EQ(a.size(), b.size());
      size_t count = 0;
      for (size_t i = 0; i < a.size() && i < b.size(); ++i) count += a[i] != b[i];
      return count;
    };
    GLint target = -1;
    // Framebuffer 0 is the window itself. The check makes sure that the run covers the target it
    // was meant for, since a box given in the wrong row order would trim the wrong rows there.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    ASSERT_EQ(target == 0, inWindow) << "rows are stored the other way";
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      // The reference comes first and both draws repaint the backdrop, so the comparison sees one
      // draw each.
      const std::vector<DWORD> reference = draw(c, true);
      EXPECT_EQ(differing(draw(c, false), reference), 0u) << "pixels that differ";
    }
    {
      // A clear of a part of the target between two draws trimmed alike leaves the second one its
      // box.
      SCOPED_TRACE("a clear of a rectangle between");
      const std::vector<DWORD> reference = draw(cases[1], true);
      draw(cases[1], false);
      // Only 2 x 2 pixels, far smaller than the box of the draw. If the corner's box stayed in
      // force for the next draw, almost nothing of it would appear and the pictures would differ.
      const D3DRECT corner = {0, 0, 2, 2};
      device->Clear(1, &corner, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0);
      EXPECT_EQ(differing(draw(cases[1], false), reference), 0u) << "pixels that differ";
    }
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    // A clear after a trimmed draw reaches the whole target.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF123456u, 1.0f, 0);
    // Opposite corners of the target, both outside a box that a trimmed draw could have left
    // behind.
    EXPECT_EQ(Raw(0, 0), 0xFF123456u);
    EXPECT_EQ(Raw(kWidth - 1, kHeight - 1), 0xFF123456u);
  }

  // A whole clear followed by an opaque quad over a part of the target, over a target filled
  // before with another colour: the quad's pixels are its own and every other pixel is the
  // clear's (which the layer makes only around the quad).
  void ClearsAroundAnOpaqueQuad() {
    // Three opaque colours that differ from one another. A pixel still showing `kBefore` was
    // missed by the clear, and one showing `kClear` inside the quad was missed by the draw.
    constexpr DWORD kBefore = 0xFF804020u, kClear = 0xFF00FF40u, kQuad = 0xFF2040C0u;
    struct {
      const char* what;
      // The edges may fall between pixels; a pixel belongs to the quad when its centre does. From
      // 8.3 to 40.2 the centres 8.5 to 39.5 are inside, which gives columns 8 to 39. From 6.6 to
      // 30.7 the first centre is 7.5, so the rows are 7 to 30. Between 5.6 and 5.9 there is no
      // centre, and the whole target must be the clear's.
      float x0, y0, x1, y1;
      // The pixels whose centres the quad holds.
      UINT left, top, right, bottom;
    } cases[] = {
        {"inside the target", 8, 6, 40, 30, 8, 6, 40, 30},
        {"between pixels", 8.3f, 6.6f, 40.2f, 30.7f, 8, 7, 40, 31},
        {"past a corner", -10, -10, 30, 20, 0, 0, 30, 20},
        {"past a side", 20, -5, 70, 60, 20, 0, kWidth, kHeight},
        {"a row", 0, 10, 64, 11, 0, 10, kWidth, 11},
        {"less than a pixel", 5.6f, 5.6f, 5.9f, 5.9f, 0, 0, 0, 0},
        {"the whole target", 0, 0, 64, 48, 0, 0, kWidth, kHeight},
    };
    // Without a texture and without blending, the opaque vertex colour is what reaches the target.
    device->SetTexture(0, nullptr);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      // Two rectangles are cleared at once.
      const D3DRECT halves[2] = {{0, 0, LONG(kWidth), LONG(kHeight) / 2}, {0, LONG(kHeight) / 2, LONG(kWidth), LONG(kHeight)}};
      // The two halves meet at the middle row and together fill the target, so the whole clear
      // that follows has old colour to replace everywhere.
      ASSERT_EQ(device->Clear(2, halves, D3DCLEAR_TARGET, kBefore, 1.0f, 0), D3D_OK);
      ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kClear, 1.0f, 0), D3D_OK);
      ASSERT_EQ(Quad(c.x0, c.y0, c.x1, c.y1, kQuad), D3D_OK);
      const std::vector<DWORD> all = BackBuffer();
      ASSERT_EQ(all.size(), size_t(kWidth) * kHeight);
      size_t wrong = 0;
      for (UINT y = 0; y < kHeight; ++y) {
        for (UINT x = 0; x < kWidth; ++x) {
          const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
          // Adds one for each pixel that is not of its side's colour. A single count keeps a
          // wholly wrong picture from printing thousands of failures.
          wrong += (all[size_t(y) * kWidth + x] | 0xFF000000u) != (inside ? kQuad : kClear);
        }
      }
      EXPECT_EQ(wrong, 0u) << "pixels that differ";
    }
    // A clear of rectangles after one made around a quad reaches only its own.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kClear, 1.0f, 0), D3D_OK);
    ASSERT_EQ(Quad(8, 6, 40, 30, kQuad), D3D_OK);
    const D3DRECT corner = {0, 0, 2, 2};
    ASSERT_EQ(device->Clear(1, &corner, D3DCLEAR_TARGET, kBefore, 1.0f, 0), D3D_OK);
    EXPECT_EQ(Raw(1, 1) | 0xFF000000u, kBefore);
    // (2, 2) is the first pixel past the cleared corner on both axes and has to keep the colour of
    // the whole clear.
    EXPECT_EQ(Raw(2, 2) | 0xFF000000u, kClear);
    EXPECT_EQ(Raw(8, 6) | 0xFF000000u, kQuad);
  }

  // Filled by `Texture` and by tests that create a texture directly, and released in `TearDown`. A
  // test that released one of these itself would cause a second release.
  std::vector<IDirect3DTexture8*> textures_;
};

// One combiner set-up for stage 0 with the pixel it must give. `expected` holds alpha as well,
// which is comparable because the fixture's back buffer keeps it.
struct StageCase {
  const char* name;
  DWORD op, arg1, arg2, arg0;
  DWORD expected;
};

// The channels differ within each colour, so swapped channels or arguments give a different
// result. Modulating red, for example, is C0 x 60 = 192 x 96 / 255 = 72, which is 48 in
// hexadecimal.
constexpr DWORD kTexel = 0x80C04020u;    // alpha 0.5
constexpr DWORD kDiffuse = 0x40608040u;  // alpha 0.25
constexpr DWORD kFactor = 0xC0204080u;   // alpha 0.75

// Colour operations on texture 0x80C04020, diffuse 0x40608040 and factor 0xC0204080; the alpha
// operation selects the texture alpha (0x80) in every case.
const StageCase kColourCases[] = {
    {"select texture", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_CURRENT, 0x80C04020u},
    {"select diffuse", D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_CURRENT, 0x80608040u},
    {"modulate", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_CURRENT, 0x80482008u},
    {"modulate 2x", D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_CURRENT, 0x80904010u},
    {"modulate 4x", D3DTOP_MODULATE4X, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_CURRENT, 0x80FF8020u},
    {"add", D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_CURRENT, 0x80FFC060u},
    {"add signed", D3DTOP_ADDSIGNED, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_CURRENT, 0x80A14101u},
    {"subtract", D3DTOP_SUBTRACT, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_CURRENT, 0x80600000u},
    {"texture factor", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTA_CURRENT, 0x80181010u},
    {"blend texture alpha", D3DTOP_BLENDTEXTUREALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_CURRENT, 0x80906030u},
    {"blend factor alpha", D3DTOP_BLENDFACTORALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_CURRENT, 0x80A8502Au},
    {"blend diffuse alpha", D3DTOP_BLENDDIFFUSEALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_CURRENT, 0x8078703Au},
    {"complemented diffuse", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE | D3DTA_COMPLEMENT, D3DTA_CURRENT,
     0x80782018u},
    {"replicated alpha", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE, D3DTA_DIFFUSE, D3DTA_CURRENT,
     0x80808080u},
    // Current + texture x (1 - diffuse): the engine's multiply-add blending.
    {"multiply add", D3DTOP_MULTIPLYADD, D3DTA_TEXTURE, D3DTA_DIFFUSE | D3DTA_COMPLEMENT, D3DTA_CURRENT,
     0x80D8A058u},
    // Factor x texture + (1 - factor) x diffuse, per channel.
    {"lerp", D3DTOP_LERP, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_TFACTOR, 0x806C7030u},
};

// On stage 0 the current colour is the vertex colour. The multiply-add's red is therefore 96 + 192
// x (1 - 96/255) = 216 (D8). The lerp weighs with the factor's own channel: red is 32/255 x 192 +
// 223/255 x 96 = 108 (6C). Signed adding takes off half, 192 + 96 - 127.5 = 160.5 (A1), and blue
// falls below zero and is held there.
TEST_F(DrawTest, EachColourOperationOfAScreenQuad) {
  device->SetTexture(0, Solid(kTexel));
  device->SetRenderState(D3DRS_TEXTUREFACTOR, kFactor);
  for (const StageCase& c : kColourCases) {
    Stage(c.op, c.arg1, c.arg2, c.arg0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_CURRENT);
    // Clearing to zero, alpha included, keeps the previous case's result from passing for this
    // one's.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    ASSERT_EQ(Quad(0, 0, kWidth, kHeight, kDiffuse), D3D_OK);
    // The tolerance of 3 absorbs rounding in the combiner and in the target.
    EXPECT_TRUE(Near(Raw(10, 10), c.expected, 3)) << c.name << ": " << std::hex << Raw(10, 10) << " wanted " << c.expected;
  }
}

// The colour operation stays fixed on the texture while the alpha operation varies, which shows
// that the two run independently. The texture's alpha is 80, the vertices' 40 and the factor's C0.
TEST_F(DrawTest, EachAlphaOperationOfAScreenQuad) {
  device->SetTexture(0, Solid(kTexel));
  device->SetRenderState(D3DRS_TEXTUREFACTOR, kFactor);
  struct {
    // Worked by hand in 255ths: 80 x 40 gives 128 x 64 / 255 = 32 (20), 80 + C0 passes one and is
    // held at FF, C0 - 80 is 40, and the complement of 80 times C0 is 127 x 192 / 255 = 95 (5F).
    DWORD op, arg1, arg2;
    DWORD alpha;
  } cases[] = {
      {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x80}, {D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x40},
      {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x20},   {D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x40},
      {D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_TFACTOR, 0xFF},        {D3DTOP_SUBTRACT, D3DTA_TFACTOR, D3DTA_TEXTURE, 0x40},
      {D3DTOP_MODULATE, D3DTA_TFACTOR, D3DTA_DIFFUSE, 0x30},   {D3DTOP_MODULATE, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_TFACTOR, 0x5F},
  };
  for (const auto& c : cases) {
    Stage(D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_CURRENT, c.op, c.arg1, c.arg2, D3DTA_CURRENT);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    ASSERT_EQ(Quad(0, 0, kWidth, kHeight, kDiffuse), D3D_OK);
    int alpha = int(Raw(10, 10) >> 24);
    EXPECT_NEAR(alpha, int(c.alpha), 2) << "alpha operation " << c.op << " arguments " << c.arg1 << ", " << c.arg2;
  }
}

TEST_F(DrawTest, DisabledFirstStageDrawsTheVertexColourAndAMissingTextureReadsWhite) {
  Stage(D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_DIFFUSE,
        D3DTA_CURRENT);
  // The blue texture is bound on purpose: a disabled first stage must ignore it and pass the
  // vertex colour on.
  device->SetTexture(0, Solid(0xFF0000FFu));
  Quad(0, 0, kWidth, kHeight, 0xFF336699u);
  EXPECT_TRUE(Near(Raw(5, 5), 0xFF336699u));
  // The object-colour path of meshes without a texture: diffuse x factor on a stage without texture.
  device->SetTexture(0, nullptr);
  // A factor of about one half turns FF8040 into 804020, and the alpha FF into 80.
  device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x80808080u);
  Stage(D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TFACTOR, D3DTA_CURRENT, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TFACTOR,
        D3DTA_CURRENT);
  Quad(0, 0, kWidth, kHeight, 0xFFFF8040u);
  EXPECT_TRUE(Near(Raw(5, 5), 0x80804020u)) << std::hex << Raw(5, 5);
  // The stage now reads a texture while none is bound. It counts as white, so modulating gives
  // back the vertex colour.
  Stage(D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE,
        D3DTA_CURRENT);
  Quad(0, 0, kWidth, kHeight, 0xFF123456u);
  EXPECT_TRUE(Near(Raw(5, 5), 0xFF123456u)) << std::hex << Raw(5, 5);
}

// The first stage gives 80 x 40 = 20, 80 x 20 = 10 and 0. The second adds its texture's 20, 40 and
// FF, which makes 40, 50 and FF.
TEST_F(DrawTest, SecondStageCombinesWithTheFirst) {
  device->SetTexture(0, Solid(0xFF808080u));
  device->SetTexture(1, Solid(0xFF2040FFu));
  Stage(D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE,
        D3DTA_CURRENT, D3DTA_CURRENT);
  SecondStage(D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_CURRENT);
  Quad(0, 0, kWidth, kHeight, 0xFF402000u);
  EXPECT_TRUE(Near(Raw(5, 5), 0xFF4050FFu)) << std::hex << Raw(5, 5);
}

TEST_F(DrawTest, ASecondStageLeftOffAndTakenUpAgainReadsItsCoordinates) {
  // Two texels, red on the left and blue on the right, that the second stage reads where the
  // quad's coordinates say, after a draw that left the stage off.
  device->SetTexture(1, Texture(D3DFMT_A8R8G8B8, 2, 1, [](UINT x, UINT) { return x == 0 ? 0xFFFF0000u : 0xFF0000FFu; }));
  // Point sampling keeps the two texels apart, so each half of the quad has one pure colour.
  device->SetTextureStageState(1, D3DTSS_MAGFILTER, D3DTEXF_POINT);
  device->SetTextureStageState(1, D3DTSS_MINFILTER, D3DTEXF_POINT);
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
  Stage(D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE,
        D3DTA_DIFFUSE, D3DTA_CURRENT);
  // With its colour operation disabled, stage 1 ends the cascade although its texture stays bound.
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  Quad(0, 0, kWidth, kHeight, 0xFF00FF00u);
  EXPECT_EQ(Raw(5, 5) | 0xFF000000u, 0xFF00FF00u);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
  Quad(0, 0, kWidth, kHeight, 0xFF00FF00u);
  EXPECT_EQ(Raw(5, 5) | 0xFF000000u, 0xFFFF0000u);
  // Red on the left and blue on the right prove that real coordinates reached the stage; a single
  // repeated coordinate would give both pixels the same colour.
  EXPECT_EQ(Raw(kWidth - 5, 5) | 0xFF000000u, 0xFF0000FFu);
}

TEST_F(DrawTest, ASecondStageChangedWhileTheFirstLeftItOffDrawsAsChangedWhenTakenUpAgain) {
  // The second stage adds or subtracts its texture; between the two draws that use it, a draw
  // with the first stage off (which ends the cascade) changes it from adding to subtracting.
  device->SetTexture(1, Solid(0xFF202020u));
  Stage(D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE,
        D3DTA_DIFFUSE, D3DTA_CURRENT);
  // The current colour is the first argument, so subtracting takes the texture away from it and
  // not the other way round.
  SecondStage(D3DTOP_ADD, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_CURRENT);
  Quad(0, 0, kWidth, kHeight, 0xFF808080u);
  EXPECT_TRUE(Near(Raw(5, 5), 0xFFA0A0A0u)) << std::hex << Raw(5, 5);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SUBTRACT);
  Quad(0, 0, kWidth, kHeight, 0xFF808080u);
  // With the first stage off, the second does not run and the vertex colour comes out unchanged,
  // even though the operation was just altered.
  EXPECT_TRUE(Near(Raw(5, 5), 0xFF808080u)) << std::hex << Raw(5, 5);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  Quad(0, 0, kWidth, kHeight, 0xFF808080u);
  // 80 - 20 = 60. If the change made while the stage was idle had been missed, this would be A0
  // again.
  EXPECT_TRUE(Near(Raw(5, 5), 0xFF606060u)) << std::hex << Raw(5, 5);
}

TEST_F(DrawTest, StatesAStateBlockSetsBetweenTwoDrawsAreSeenByTheSecond) {
  // Two blocks of the same states, one modulating by the factor and one selecting the vertex
  // colour, applied in turn between draws; each draw sees the block just applied.
  auto record = [&](DWORD op, DWORD factor) {
    device->BeginStateBlock();
    // Called between begin and end, so these states go into the block and leave the device alone.
    Stage(op, D3DTA_DIFFUSE, D3DTA_TFACTOR, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_DIFFUSE,
          D3DTA_CURRENT);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, factor);
    DWORD token = 0;
    EXPECT_EQ(device->EndStateBlock(&token), D3D_OK);
    return token;
  };
  const DWORD green = record(D3DTOP_MODULATE, 0xFF00FF00u), red = record(D3DTOP_MODULATE, 0xFFFF0000u);
  // This block sets a blue factor that its operation does not read, so its quads must come out
  // white.
  const DWORD vertex = record(D3DTOP_SELECTARG1, 0xFF0000FFu);
  // One block is applied twice in a row, and the others recur after different neighbours. A draw
  // that reused the state of the draw before it would show the wrong colour somewhere in the row.
  const DWORD order[] = {green, red, red, vertex, green, vertex, red};
  const DWORD expected[] = {0xFF00FF00u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFFFFFFu, 0xFF00FF00u, 0xFFFFFFFFu, 0xFFFF0000u};
  // Seven quads of 8 pixels stand side by side and are read only after the last draw, at their
  // centres: x = 4, 12 and so on up to 52.
  for (int i = 0; i < 7; ++i) {
    ASSERT_EQ(device->ApplyStateBlock(order[i]), D3D_OK);
    ASSERT_EQ(Quad(float(i * 8), 0, float(i * 8 + 8), 8, 0xFFFFFFFFu), D3D_OK);
  }
  for (int i = 0; i < 7; ++i) EXPECT_EQ(Raw(UINT(i * 8 + 4), 4), expected[i]) << "draw " << i;
  for (DWORD token : {green, red, vertex}) device->DeleteStateBlock(token);
}

TEST_F(DrawTest, ASecondStageTextureWrittenInPartReadsZerosAndLeavesTheFirstStagesTexture) {
  // The second stage's texture has only its top half written: the rest reads as zeros, and making
  // those zeros at the draw leaves the first stage with its own texture.
  constexpr UINT kSide = 16;
  IDirect3DTexture8* half = nullptr;
  ASSERT_EQ(device->CreateTexture(kSide, kSide, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &half), D3D_OK);
  // Listed at once, so that a failed assertion further down still leads to its release.
  textures_.push_back(half);
  D3DLOCKED_RECT locked;
  // Rows 0 to 7 of 16 are written, so rows 8 to 15 have never been locked.
  const RECT top = {0, 0, LONG(kSide), LONG(kSide / 2)};
  ASSERT_EQ(half->LockRect(0, &locked, &top, 0), D3D_OK);
  for (UINT y = 0; y < kSide / 2; ++y)
    std::memset(static_cast<BYTE*>(locked.pBits) + size_t(y) * locked.Pitch, 0xFF, kSide * 4);
  ASSERT_EQ(half->UnlockRect(0), D3D_OK);
  // If filling in the unwritten rows disturbed the texture bound to stage 0, the red checked below
  // would be lost.
  device->SetTexture(0, Solid(0xFFFF0000u));
  device->SetTexture(1, half);
  Stage(D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
        D3DTA_DIFFUSE, D3DTA_CURRENT);
  SecondStage(D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_CURRENT);
  Quad(0, 0, kWidth, kHeight, 0xFFFFFFFFu);
  EXPECT_TRUE(Near(Raw(5, 5), 0xFFFF0000u)) << std::hex << Raw(5, 5);
  // The 16 rows spread over the height of the target, 3 pixels each, so pixel row 43 reads texture
  // row 14. There red times zero gives black, while alpha is still the first stage's.
  EXPECT_TRUE(Near(Raw(5, kHeight - 5), 0xFF000000u)) << std::hex << Raw(5, kHeight - 5);
}

// Each texel is written in its own format and has to come back widened to four channels. In R5G6B5
// the green 04 is stored as 1 and returns as 255/63, about 4, and the alpha reads as one. In A8L8
// the single luminance 90 fills all three colours.
TEST_F(DrawTest, TexturesOfEachFormatReadBackTheirTexels) {
  struct {
    D3DFORMAT format;
    DWORD written;
    DWORD expected;
  } cases[] = {
      {D3DFMT_A8R8G8B8, 0x7F10E0A0u, 0x7F10E0A0u},
      {D3DFMT_X8R8G8B8, 0x0010E0A0u, 0xFF10E0A0u},  // no alpha: it reads as one
      {D3DFMT_R5G6B5, 0xFFF80400u, 0xFFFF0400u},
      {D3DFMT_A8L8, 0x40000090u, 0x40909090u},
  };
  Stage(D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
        D3DTA_DIFFUSE, D3DTA_CURRENT);
  for (const auto& c : cases) {
    // A fresh texture for each format; earlier ones stay listed until the test ends.
    device->SetTexture(0, Texture(c.format, 8, 8, [&](UINT, UINT) { return c.written; }));
    Quad(0, 0, kWidth, kHeight, 0xFFFFFFFFu);
    EXPECT_TRUE(Near(Raw(3, 3), c.expected, 3)) << "format " << c.format << ": " << std::hex << Raw(3, 3);
  }
}

// The first draw makes the device use the texture. The later write of a single texel must then
// reach what the next draw samples, without disturbing its neighbour.
TEST_F(DrawTest, TextureChangesAfterItWasDrawnAreSeen) {
  IDirect3DTexture8* t = Solid(0xFF0000FFu);
  device->SetTexture(0, t);
  Stage(D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
        D3DTA_DIFFUSE, D3DTA_CURRENT);
  Quad(0, 0, kWidth, kHeight, 0xFFFFFFFFu);
  EXPECT_EQ(Raw(1, 1), 0xFF0000FFu);
  D3DLOCKED_RECT locked;
  // Just the texel at (1, 1), whose address is the locked pointer itself.
  RECT r = {1, 1, 2, 2};
  ASSERT_EQ(t->LockRect(0, &locked, &r, 0), D3D_OK);
  DWORD green = 0xFF00FF00u;
  std::memcpy(locked.pBits, &green, 4);
  ASSERT_EQ(t->UnlockRect(0), D3D_OK);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
  // Four texels over four pixels, so each pixel shows the texel of the same coordinates.
  Quad(0, 0, 4, 4, 0xFFFFFFFFu);
  EXPECT_EQ(Raw(1, 1), 0xFF00FF00u);
  EXPECT_EQ(Raw(2, 1), 0xFF0000FFu);
}

// Follows one texture through the life of its host copy: sent and dropped, read back by a lock,
// then kept while it is changed. `written` mirrors the bytes that the texture should hold at each
// step.
TEST_F(DrawTest, ATextureSentWholeKeepsNoCopyUntilALockReadsItBack) {
  // Texels of every byte value the formats hold; the unused byte of X8R8G8B8 reads as 255.
  const D3DFORMAT formats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_A8L8};
  constexpr UINT kSide = 16;
  Stage(D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
        D3DTA_DIFFUSE, D3DTA_CURRENT);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
  for (D3DFORMAT format : formats) {
    const UINT bytes = D3D8FormatBytes(format);
    std::vector<BYTE> written(size_t(kSide) * kSide * bytes);
    // 7 is odd, so any 256 neighbouring bytes take every value once, and even the 16-bit textures
    // hold 512 bytes.
    for (size_t i = 0; i < written.size(); ++i) written[i] = BYTE(i * 7 + 3);
    // The fourth byte is set in the expected data too, because it comes back as 255 whatever was
    // stored there.
    if (format == D3DFMT_X8R8G8B8) {
      for (size_t i = 3; i < written.size(); i += 4) written[i] = 255;
    }
    IDirect3DTexture8* t = nullptr;
    ASSERT_EQ(device->CreateTexture(kSide, kSide, 1, 0, format, D3DPOOL_MANAGED, &t), D3D_OK);
    textures_.push_back(t);
    // The interface does not tell whether a host copy exists, so the test reaches for the layer's
    // own class.
    auto* texture = static_cast<D3D8Texture*>(t);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < kSide; ++y)
      std::memcpy(static_cast<BYTE*>(locked.pBits) + size_t(y) * locked.Pitch, &written[size_t(y) * kSide * bytes],
                  kSide * bytes);
    ASSERT_EQ(t->UnlockRect(0), D3D_OK);
    EXPECT_FALSE(texture->HasHostCopy()) << "format " << format << ": sent whole, the copy goes";

    // Compares the bytes of each row and skips any padding up to the pitch. The counter goes up
    // only at a mismatch, and just the first four are printed. An assertion in here leaves the
    // lambda and not the test.
    auto read = [&](const char* when) {
      D3DLOCKED_RECT r;
      ASSERT_EQ(t->LockRect(0, &r, nullptr, D3DLOCK_READONLY), D3D_OK) << when;
      size_t wrong = 0;
      for (UINT y = 0; y < kSide; ++y)
        for (UINT x = 0; x < kSide * bytes; ++x) {
          BYTE seen = static_cast<const BYTE*>(r.pBits)[size_t(y) * r.Pitch + x];
          if (seen != written[size_t(y) * kSide * bytes + x] && wrong++ < 4)
            ADD_FAILURE() << "format " << format << ", " << when << ": byte " << x << " of row " << y << " is "
                          << int(seen);
        }
      ASSERT_EQ(t->UnlockRect(0), D3D_OK);
    };
    read("read back");
    EXPECT_TRUE(texture->HasHostCopy()) << "format " << format << ": a texture locked again keeps its copy";

    // A texel written after the read back is drawn, and the others stay.
    RECT one = {5, 2, 6, 3};
    ASSERT_EQ(t->LockRect(0, &locked, &one, 0), D3D_OK);
    std::memset(locked.pBits, 0xFF, bytes);
    ASSERT_EQ(t->UnlockRect(0), D3D_OK);
    // The same texel in the mirror: 2 rows of 16 and then 5 texels.
    std::memset(&written[(size_t(2) * kSide + 5) * bytes], 0xFF, bytes);
    read("after a write");
    device->SetTexture(0, t);
    Quad(0, 0, kSide, kSide, 0xFFFFFFFFu);
    // All bits set is white in each of these formats, so one expected value serves them all.
    EXPECT_EQ(Raw(5, 2) | 0xFF000000u, 0xFFFFFFFFu) << "format " << format;
    // The neighbour's raw bytes are turned into ARGB by the layer's own converter, as its value
    // depends on the format.
    const DWORD beside = D3D8ReadPixel(format, &written[(size_t(2) * kSide + 6) * bytes]);
    EXPECT_TRUE(Near(Raw(6, 2) | 0xFF000000u, beside | 0xFF000000u, 1))
        << "format " << format << ": " << std::hex << Raw(6, 2) << " for " << beside;
  }
}

TEST_F(DrawTest, ATextureWrittenInBandsOrOverwrittenNeverHoldsACopyOfItself) {
  // Rows never written read as zeros and an overwritten rectangle needs nothing read back: such
  // locks get their rectangle alone, at its own pitch, and the texture keeps no host copy.
  constexpr UINT kSide = 16, kBand = 4;
  IDirect3DTexture8* t = nullptr;
  ASSERT_EQ(device->CreateTexture(kSide, kSide, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
  textures_.push_back(t);
  auto* texture = static_cast<D3D8Texture*>(t);
  EXPECT_FALSE(texture->HasHostCopy());
  // Writes a rectangle through a lock of its own. The pitch must be exactly the rectangle's width
  // in bytes, which shows that the memory covers the rectangle alone, and no host copy may exist
  // afterwards. `t` and `texture` are captured by reference, so pointing them elsewhere redirects
  // later calls.
  auto fill = [&](const RECT& r, DWORD flags, const std::function<DWORD(UINT, UINT)>& colour) {
    D3DLOCKED_RECT locked;
    ASSERT_EQ(t->LockRect(0, &locked, &r, flags), D3D_OK);
    EXPECT_EQ(UINT(locked.Pitch), UINT(r.right - r.left) * 4);
    for (LONG y = r.top; y < r.bottom; ++y)
      for (LONG x = r.left; x < r.right; ++x) {
        const DWORD c = colour(UINT(x), UINT(y));
        std::memcpy(static_cast<BYTE*>(locked.pBits) + size_t(y - r.top) * locked.Pitch + size_t(x - r.left) * 4, &c, 4);
      }
    ASSERT_EQ(t->UnlockRect(0), D3D_OK);
    EXPECT_FALSE(texture->HasHostCopy());
  };
  // An opaque colour that encodes the texel's position, 16 steps to a unit, so the last column
  // gives F0.
  auto band = [](UINT x, UINT y) { return 0xFF000000u | (x * 16) << 16 | (y * 16) << 8; };
  // The top band is drawn before the others are written: the rest of the texture is black.
  fill(RECT{0, 0, LONG(kSide), LONG(kBand)}, 0, band);
  device->SetTexture(0, t);
  Stage(D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
        D3DTA_DIFFUSE, D3DTA_CURRENT);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // Grey under the quad makes unwritten texels visible as grey: they have alpha 0, and blending
  // leaves the target as it was.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080u, 1.0f, 0);
  ASSERT_EQ(Quad(0, 0, kSide, kSide, 0xFFFFFFFFu), D3D_OK);
  EXPECT_EQ(Raw(3, 2), band(3, 2));
  EXPECT_EQ(Raw(3, kBand) | 0xFF000000u, 0xFF808080u) << "transparent black below the written band";
  // Blending was asked for, and it stays on as long as the texture is not opaque throughout. The
  // next such check, after the last band, expects it to be left off.
  EXPECT_TRUE(glIsEnabled(GL_BLEND)) << "rows not yet written are not opaque";
  for (UINT top = kBand; top < kSide; top += kBand) fill(RECT{0, LONG(top), LONG(kSide), LONG(top + kBand)}, 0, band);
  ASSERT_EQ(Quad(0, 0, kSide, kSide, 0xFFFFFFFFu), D3D_OK);
  EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "every texel written opaque";
  EXPECT_EQ(Raw(9, 13), band(9, 13));
  // A rectangle overwritten inside rows already written, one of its texels translucent.
  fill(RECT{4, 4, 12, 8}, D3DLOCK_DISCARD, [](UINT x, UINT y) { return x == 5 && y == 6 ? 0x00FFFFFFu : 0xFF0000FFu; });
  // Cleared to grey once more, so that the one translucent texel shows the backdrop and not an
  // older draw.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080u, 1.0f, 0);
  ASSERT_EQ(Quad(0, 0, kSide, kSide, 0xFFFFFFFFu), D3D_OK);
  // A single translucent texel is enough to bring blending back.
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_EQ(Raw(4, 4), 0xFF0000FFu);
  EXPECT_EQ(Raw(5, 6) | 0xFF000000u, 0xFF808080u);
  // The pixels just left of the rectangle and just right of it must still hold their band colour,
  // so the overwrite touched nothing beyond its bounds.
  EXPECT_EQ(Raw(3, 4), band(3, 4)) << "beside the rectangle";
  EXPECT_EQ(Raw(12, 7), band(12, 7));
  // Any other lock of written rows reads them back, and the texture keeps that copy.
  D3DLOCKED_RECT locked;
  RECT row = {0, 8, LONG(kSide), 9};
  // Neither a first write nor a discard: the caller may read what is there, so the old texels have
  // to be fetched.
  ASSERT_EQ(t->LockRect(0, &locked, &row, 0), D3D_OK);
  DWORD seen;
  // The lock starts at column 0 of row 8, which makes the fourth texel the one of column 3.
  std::memcpy(&seen, static_cast<BYTE*>(locked.pBits) + 3 * 4, 4);
  EXPECT_EQ(seen, band(3, 8));
  ASSERT_EQ(t->UnlockRect(0), D3D_OK);
  EXPECT_TRUE(texture->HasHostCopy());

  // A first write inside a fresh texture: every texel around it is transparent black.
  IDirect3DTexture8* inner = nullptr;
  ASSERT_EQ(device->CreateTexture(kSide, kSide, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &inner), D3D_OK);
  textures_.push_back(inner);
  // From here `fill` works on the new texture through the captured references.
  t = inner;
  texture = static_cast<D3D8Texture*>(inner);
  // Columns 6 and 7, rows 6 to 8, touching no edge of the texture.
  fill(RECT{6, 6, 8, 9}, 0, band);
  device->SetTexture(0, inner);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080u, 1.0f, 0);
  ASSERT_EQ(Quad(0, 0, kSide, kSide, 0xFFFFFFFFu), D3D_OK);
  EXPECT_EQ(Raw(7, 8), band(7, 8));
  // One pixel beyond each side of the rectangle, and two far corners of the texture.
  for (const POINT& p : {POINT{5, 6}, POINT{8, 8}, POINT{7, 5}, POINT{7, 9}, POINT{0, 0}, POINT{15, 15}})
    EXPECT_EQ(Raw(UINT(p.x), UINT(p.y)) | 0xFF000000u, 0xFF808080u) << p.x << ", " << p.y;
}

TEST_F(DrawTest, BlendingThatChangesNoPixelIsLeftOff) {
  // Over a backdrop, each draw either blends as asked or, where every fragment's alpha is 1 (or the
  // factors copy the source), lands as the source itself with the blend left off.
  IDirect3DTexture8* rgb = Texture(D3DFMT_X8R8G8B8, 4, 4, [](UINT, UINT) { return 0x00306090u; });
  IDirect3DTexture8* solid = Solid(0xFF306090u);
  // Three opaque columns and a half-transparent one at x = 2. Judging it opaque from its first
  // texels would be wrong.
  IDirect3DTexture8* holed = Texture(D3DFMT_A8R8G8B8, 4, 4, [](UINT x, UINT) { return x == 2 ? 0x80306090u : 0xFF306090u; });
  struct {
    const char* what;
    IDirect3DTexture8* texture;
    // The alpha side of the stage decides whether fragments are opaque, so it varies while the
    // colour is always the texture's.
    DWORD alphaOp, alphaArg1, alphaArg2;
    DWORD vertexAlpha, factorAlpha, src, dest;
    // Whether blending must really be on in the context. It may be left off when every fragment
    // has alpha 1 under the usual factors, or when the factors are one and zero and copy the
    // source whatever its alpha.
    bool blends;
  } cases[] = {
      {"no alpha in the texture", rgb, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFF, 0xFF, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false},
      {"opaque texels", solid, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFF, 0xFF, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false},
      {"both source alphas", solid, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, 0xFF, 0xFF, D3DBLEND_BOTHSRCALPHA, D3DBLEND_ZERO, false},
      {"a translucent texel", holed, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFF, 0xFF, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true},
      {"translucent vertices", solid, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x80, 0xFF, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true},
      {"translucent vertices unread", solid, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x80, 0xFF, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false},
      {"an opaque factor", holed, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_TFACTOR, 0x80, 0xFF, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false},
      {"a translucent factor", solid, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR, 0xFF, 0x80, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true},
      {"the complement", solid, D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_DIFFUSE, 0xFF, 0xFF, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true},
      {"one and zero", holed, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x80, 0xFF, D3DBLEND_ONE, D3DBLEND_ZERO, false},
      {"adding", solid, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFF, 0xFF, D3DBLEND_ONE, D3DBLEND_ONE, true},
  };
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Stage(D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_CURRENT, c.alphaOp, c.alphaArg1, c.alphaArg2,
          D3DTA_CURRENT);
    device->SetTexture(0, c.texture);
    // Only the factor's alpha varies between cases; its colour is white and is not read by the
    // colour operation.
    device->SetRenderState(D3DRS_TEXTUREFACTOR, c.factorAlpha << 24 | 0xFFFFFFu);
    device->SetRenderState(D3DRS_SRCBLEND, c.src);
    device->SetRenderState(D3DRS_DESTBLEND, c.dest);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFC02010u, 1.0f, 0);
    ASSERT_EQ(Quad(0, 0, 4, 4, c.vertexAlpha << 24 | 0xFFFFFFu), D3D_OK);
    // Direct evidence of the decision, which the pixels alone would not give: an opaque draw looks
    // the same either way.
    EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, c.blends);
    if (!c.blends) {
      // All four columns are checked, including the translucent one, which has to arrive as the
      // plain source colour when the factors or the factor's alpha say so.
      for (UINT x = 0; x < 4; ++x) EXPECT_EQ(Raw(x, 1) | 0xFF000000u, 0xFF306090u) << "pixel " << x;
    }
  }
  // A translucent texel blends with the backdrop.
  device->SetTexture(0, holed);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  Stage(D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
        D3DTA_DIFFUSE, D3DTA_CURRENT);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFC02010u, 1.0f, 0);
  ASSERT_EQ(Quad(0, 0, 4, 4, 0xFFFFFFFFu), D3D_OK);
  // Alpha 80 mixes about half of 306090 with half of C02010. Red is (48 x 128 + 192 x 127) / 255 =
  // 120 (78), green comes to 40 and blue to 50.
  EXPECT_TRUE(Near(Raw(2, 1) | 0xFF000000u, 0xFF784050u, 2)) << std::hex << Raw(2, 1);
  EXPECT_EQ(Raw(1, 1) | 0xFF000000u, 0xFF306090u);
}

TEST_F(DrawTest, AnAlphaTestThatDropsNoFragmentIsLeftOff) {
  // Over a backdrop: where the test always passes, or every fragment's alpha is 1 and the test
  // lets 1 through, the draw lands whole with the test left off; otherwise the test runs and drops
  // what it drops.
  IDirect3DTexture8* solid = Solid(0xFF306090u);
  // Column 2 has a quarter of full alpha, below the reference of 80 used with it.
  IDirect3DTexture8* holed = Texture(D3DFMT_A8R8G8B8, 4, 4, [](UINT x, UINT) { return x == 2 ? 0x40306090u : 0xFF306090u; });
  struct {
    const char* what;
    IDirect3DTexture8* texture;
    // The reference is compared on the scale of 0 to 255. `vertexAlpha` multiplies the texel's
    // alpha, so either can make a fragment translucent.
    DWORD vertexAlpha, func, ref;
    // Whether the test has to be on in the context. Opaque fragments alone do not settle it: "less
    // than FF" and "equal to 80" both reject alpha FF, so there the test must run and drop
    // everything.
    bool tests;
    // Whether pixel 1 (opaque) and pixel 2 (the holed texture's translucent one) are drawn.
    bool drawsOne, drawsTwo;
  } cases[] = {
      {"opaque, greater than half", solid, 0xFF, D3DCMP_GREATER, 0x80, false, true, true},
      {"opaque, greater or equal to one", solid, 0xFF, D3DCMP_GREATEREQUAL, 0xFF, false, true, true},
      {"opaque, not equal to 0", solid, 0xFF, D3DCMP_NOTEQUAL, 0x00, false, true, true},
      {"opaque, but only one drops", solid, 0xFF, D3DCMP_LESS, 0xFF, true, false, false},
      {"opaque, equal to half", solid, 0xFF, D3DCMP_EQUAL, 0x80, true, false, false},
      {"a translucent texel", holed, 0xFF, D3DCMP_GREATER, 0x80, true, true, false},
      {"translucent vertices", solid, 0x40, D3DCMP_GREATER, 0x80, true, false, false},
      {"a translucent texel, a test that always passes", holed, 0xFF, D3DCMP_ALWAYS, 0x80, false, true, true},
  };
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
  Stage(D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE,
        D3DTA_CURRENT);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    device->SetTexture(0, c.texture);
    device->SetRenderState(D3DRS_ALPHAFUNC, c.func);
    device->SetRenderState(D3DRS_ALPHAREF, c.ref);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFC02010u, 1.0f, 0);
    ASSERT_EQ(Quad(0, 0, 4, 4, c.vertexAlpha << 24 | 0xFFFFFFu), D3D_OK);
    EXPECT_EQ(glIsEnabled(GL_ALPHA_TEST) == GL_TRUE, c.tests);
    // A dropped pixel keeps the colour of the clear, a drawn one shows the texture's.
    EXPECT_EQ(Raw(1, 1) | 0xFF000000u, c.drawsOne ? 0xFF306090u : 0xFFC02010u);
    EXPECT_EQ(Raw(2, 1) | 0xFF000000u, c.drawsTwo ? 0xFF306090u : 0xFFC02010u);
  }
  // Switched off again, as the test was on for the whole table.
  device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
}

TEST_F(DrawTest, AlphaBlendingAndAlphaTest) {
  struct {
    // The source is 80FF4000 over 0080FF. With the usual factors green is (64 x 128 + 128 x 127) /
    // 255 = 96 (60). Adding holds red and blue at FF and makes green C0. Multiplying by the target
    // leaves only green, 64 x 128 / 255 = 32 (20). Zero and one keep the target.
    DWORD src, dest;
    DWORD expected;
  } cases[] = {
      {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0xFF80607Fu},
      {D3DBLEND_ONE, D3DBLEND_ONE, 0xFFFFC0FFu},
      {D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, 0xFF002000u},
      {D3DBLEND_ZERO, D3DBLEND_ONE, 0xFF0080FFu},
  };
  // The vertex colour passes straight through, so the blend factors alone decide the result.
  Stage(D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE,
        D3DTA_DIFFUSE, D3DTA_CURRENT);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  for (const auto& c : cases) {
    device->SetRenderState(D3DRS_SRCBLEND, c.src);
    device->SetRenderState(D3DRS_DESTBLEND, c.dest);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0080FFu, 1.0f, 0);
    Quad(0, 0, kWidth, kHeight, 0x80FF4000u);
    EXPECT_TRUE(Near(Raw(4, 4) | 0xFF000000u, c.expected, 2)) << c.src << "/" << c.dest << ": " << std::hex << Raw(4, 4);
  }
  // Alpha test NOTEQUAL 1 compares with 1 of 255: that alpha is dropped, any other drawn.
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_NOTEQUAL);
  device->SetRenderState(D3DRS_ALPHAREF, 1);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  // Alpha 0 differs from the reference 1 and is drawn, although it is the lower value. The quad
  // beside it has exactly 1 and is dropped.
  Quad(0, 0, 8, 8, 0x00FFFFFFu);
  Quad(8, 0, 16, 8, 0x01FFFFFFu);
  EXPECT_EQ(Raw(2, 2) | 0xFF000000u, 0xFFFFFFFFu);
  EXPECT_EQ(Raw(10, 2) | 0xFF000000u, 0xFF000000u);
}

TEST_F(DrawTest, CullingFollowsTheCullMode) {
  // Clockwise on the screen (y grows downwards), then the same triangle counter-clockwise.
  ScreenVertex cw[3] = {{0, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 0}, {64, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                        {0, 48, 0.5f, 1, 0xFFFFFFFFu, 0, 0}};
  // The last two corners change places: same area, opposite winding.
  ScreenVertex ccw[3] = {cw[0], cw[2], cw[1]};
  struct {
    // The mode names the winding that is removed, so `D3DCULL_CCW` keeps the clockwise triangle. A
    // mode of 0, which is none of the three, draws both.
    DWORD cull;
    bool cwDrawn, ccwDrawn;
  } cases[] = {{D3DCULL_NONE, true, true}, {D3DCULL_CW, false, true}, {D3DCULL_CCW, true, false}, {0, true, true}};
  for (const auto& c : cases) {
    device->SetRenderState(D3DRS_CULLMODE, c.cull);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, cw, sizeof(ScreenVertex));
    EXPECT_EQ(Raw(4, 4) == 0xFFFFFFFFu, c.cwDrawn) << "cull " << c.cull << " clockwise";
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, ccw, sizeof(ScreenVertex));
    EXPECT_EQ(Raw(4, 4) == 0xFFFFFFFFu, c.ccwDrawn) << "cull " << c.cull << " counter-clockwise";
  }
}

// The engine's screen meshes: 0x142 vertices under an orthographic projection of the back buffer
// (y downwards), drawn with the default world and view.
D3DMATRIX ScreenProjection(float w, float h) {
  D3DMATRIX m;
  std::memset(&m, 0, sizeof(m));
  // Maps x from 0 to w onto -1 to 1, and y from 0 to h onto 1 to -1, so that y grows downwards.
  // With w = 64, x = 16 gives 16 x 2/64 - 1 = -0.5. Vectors are rows, hence the translation in the
  // fourth row. Depth passes through unchanged.
  m._11 = 2.0f / w;
  m._22 = -2.0f / h;
  m._33 = 1.0f;
  m._41 = -1.0f;
  m._42 = 1.0f;
  m._44 = 1.0f;
  return m;
}

// Vertices taken through the matrices must obey the same winding and the same half-pixel rule as
// screen vertices. A layer that turns the picture upside down for one kind of target would have to
// swap the winding as well.
TEST_F(DrawTest, TransformedMeshesCullAndLandLikePreTransformedOnes) {
  D3DMATRIX projection = ScreenProjection(kWidth, kHeight);
  device->SetTransform(D3DTS_PROJECTION, &projection);
  device->SetVertexShader(kMeshFvf);
  MeshVertex cw[3] = {{-0.5f, -0.5f, 0.5f, 0xFFFFFFFFu, 0, 0}, {31.5f, -0.5f, 0.5f, 0xFFFFFFFFu, 0, 0},
                      {-0.5f, 23.5f, 0.5f, 0xFFFFFFFFu, 0, 0}};
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, cw, sizeof(MeshVertex)), D3D_OK);
  EXPECT_EQ(Raw(0, 0), 0xFFFFFFFFu);
  // The legs are 32 and 24 pixels long. Pixel (30, 0) has 30.5/32 + 0.5/24 = 0.97, just inside the
  // slanted edge, while (20, 20) lies well beyond it.
  EXPECT_EQ(Raw(30, 0), 0xFFFFFFFFu);
  EXPECT_EQ(Raw(0, 22), 0xFFFFFFFFu);
  EXPECT_EQ(Raw(32, 0) | 0xFF000000u, 0xFF000000u);
  EXPECT_EQ(Raw(20, 20) | 0xFF000000u, 0xFF000000u);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, cw, sizeof(MeshVertex));
  // The same triangle with the other mode: it has to vanish.
  EXPECT_EQ(Raw(2, 2) | 0xFF000000u, 0xFF000000u);
}

TEST_F(DrawTest, TexelsLandOnPixelsExactlyWithTheHalfPixelRule) {
  // Every texel differs; with linear filtering only exact texel centres give back the texels.
  IDirect3DTexture8* t = Texture(D3DFMT_A8R8G8B8, 16, 8, [](UINT x, UINT y) {
    // Blue flips between 00 and FF from one texel to the next, so the slightest mixing with a
    // neighbour changes it visibly.
    return 0xFF000000u | ((x * 16) << 16) | ((y * 32) << 8) | ((x + y) % 2 ? 0xFF : 0x00);
  });
  device->SetTexture(0, t);
  Stage(D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
        D3DTA_DIFFUSE, D3DTA_CURRENT);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
  device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
  // Compares all 128 texels exactly, without tolerance, with the quad's upper left pixel as
  // origin. The first mismatch ends the lambda.
  auto check = [&](const char* what, UINT left, UINT top) {
    for (UINT y = 0; y < 8; ++y) {
      for (UINT x = 0; x < 16; ++x) {
        DWORD want = 0xFF000000u | ((x * 16) << 16) | ((y * 32) << 8) | ((x + y) % 2 ? 0xFF : 0x00);
        ASSERT_EQ(Raw(left + x, top + y), want) << what << " texel " << x << ", " << y;
      }
    }
  };
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  // 16 x 8 pixels for a texture of 16 x 8 texels.
  Quad(3, 5, 19, 13, 0xFFFFFFFFu);
  check("pre-transformed strip", 3, 5);

  D3DMATRIX projection = ScreenProjection(kWidth, kHeight);
  device->SetTransform(D3DTS_PROJECTION, &projection);
  device->SetVertexShader(kMeshFvf);
  // Corners at 9.5 and 25.5 hold the pixel centres 10 to 25, and those at 19.5 and 27.5 the rows
  // 20 to 27, so the picture starts at (10, 20).
  MeshVertex v[4] = {{9.5f, 19.5f, 0.5f, 0xFFFFFFFFu, 0, 0}, {25.5f, 19.5f, 0.5f, 0xFFFFFFFFu, 1, 0},
                     {9.5f, 27.5f, 0.5f, 0xFFFFFFFFu, 0, 1}, {25.5f, 27.5f, 0.5f, 0xFFFFFFFFu, 1, 1}};
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(MeshVertex)), D3D_OK);
  check("transformed strip", 10, 20);
}

TEST_F(DrawTest, WireframeDrawsTheEdgesOnly) {
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
  // Edges through pixel centres, so that each lands on one row or column.
  Quad(8.5f, 8.5f, 40.5f, 40.5f, 0xFFFFFFFFu);
  // The pixel lies off both diagonals of the square, so the edge shared by the two triangles
  // cannot light it.
  EXPECT_EQ(Raw(24, 30) | 0xFF000000u, 0xFF000000u) << "inside stays empty";
  int lit = 0;
  for (UINT x = 8; x < 40; ++x) lit += Raw(x, 8) == 0xFFFFFFFFu;
  // The edge is 32 pixels long. Asking for more than 20 leaves room for how lines are rasterised
  // at their ends.
  EXPECT_GT(lit, 20) << "the top edge is drawn";
  device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  Quad(8, 8, 40, 40, 0xFFFFFFFFu);
  EXPECT_EQ(Raw(24, 30), 0xFFFFFFFFu);
}

// Draws the nearer quad first, so that the depth test, and not the drawing order, keeps it in
// front. The stencil part then marks a square without colour and uses the mark as a mask.
TEST_F(DrawTest, DepthAndStencilTests) {
  device->SetRenderState(D3DRS_ZENABLE, TRUE);
  device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
  ScreenVertex nearQuad[4] = {{-0.5f, -0.5f, 0.2f, 1, 0xFFFF0000u, 0, 0}, {31.5f, -0.5f, 0.2f, 1, 0xFFFF0000u, 0, 0},
                              {-0.5f, 47.5f, 0.2f, 1, 0xFFFF0000u, 0, 0}, {31.5f, 47.5f, 0.2f, 1, 0xFFFF0000u, 0, 0}};
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, nearQuad, sizeof(ScreenVertex));
  ScreenVertex farQuad[4];
  for (int i = 0; i < 4; ++i) {
    farQuad[i] = nearQuad[i];
    farQuad[i].z = 0.6f;
    farQuad[i].colour = 0xFF00FF00u;
    // Moves the far quad 16 pixels to the right. The two overlap in columns 16 to 31, and from 32
    // on the far one is alone.
    farQuad[i].x += 16;
  }
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, farQuad, sizeof(ScreenVertex));
  EXPECT_EQ(Raw(20, 10), 0xFFFF0000u) << "the nearer quad stays in front";
  EXPECT_EQ(Raw(40, 10), 0xFF00FF00u);

  // Stencil: mark a square, then draw only outside it.
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
  device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
  device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
  // With colour writes off the square changes only the stencil, from 0 to 1, so the red already
  // there survives to be checked.
  device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
  Quad(0, 0, 16, 16, 0xFFFFFFFFu);
  device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
  device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
  device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_NOTEQUAL);
  // Draws where the stencil is not 1, which is everywhere outside the marked square.
  device->SetRenderState(D3DRS_STENCILREF, 1);
  Quad(0, 0, kWidth, kHeight, 0xFF0000FFu);
  EXPECT_EQ(Raw(5, 5), 0xFFFF0000u) << "masked by the stencil";
  EXPECT_EQ(Raw(20, 5), 0xFF0000FFu);
}

TEST_F(DrawTest, BuffersDrawIndexedWithABaseVertexAndRefuseRangesOutside) {
  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(8 * sizeof(ScreenVertex), D3DUSAGE_WRITEONLY, kScreenFvf,
                                       D3DPOOL_SYSTEMMEM, &vb),
            D3D_OK);
  IDirect3DIndexBuffer8* ib = nullptr;
  ASSERT_EQ(device->CreateIndexBuffer(6 * 2, D3DUSAGE_DYNAMIC, D3DFMT_INDEX16, D3DPOOL_SYSTEMMEM, &ib), D3D_OK);
  BYTE* data = nullptr;
  // An offset equal to the size starts past the end, and on the next line a size one byte too
  // large runs past it. Neither may hand out a pointer.
  EXPECT_EQ(vb->Lock(8 * sizeof(ScreenVertex), 0, &data, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(vb->Lock(0, 8 * sizeof(ScreenVertex) + 1, &data, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(data, nullptr);
  // Offset 0 with size 0 locks the whole buffer.
  ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
  auto* v = reinterpret_cast<ScreenVertex*>(data);
  // Vertices 4 to 7 hold a green quad over the left half.
  for (int i = 0; i < 4; ++i) v[i] = {0, 0, 0, 1, 0xFFFF0000u, 0, 0};
  // The first four vertices share one point and give no area. Green can appear only if the base of
  // 4 is added to the indices.
  v[4] = {-0.5f, -0.5f, 0.5f, 1, 0xFF00FF00u, 0, 0};
  v[5] = {31.5f, -0.5f, 0.5f, 1, 0xFF00FF00u, 0, 0};
  v[6] = {-0.5f, 47.5f, 0.5f, 1, 0xFF00FF00u, 0, 0};
  v[7] = {31.5f, 47.5f, 0.5f, 1, 0xFF00FF00u, 0, 0};
  ASSERT_EQ(vb->Unlock(), D3D_OK);
  // The buffer is no longer locked, and a second unlock is an error.
  EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL);
  ASSERT_EQ(ib->Lock(0, 0, &data, 0), D3D_OK);
  WORD indices[6] = {0, 1, 2, 2, 1, 3};
  std::memcpy(data, indices, sizeof(indices));
  ib->Unlock();
  device->SetStreamSource(0, vb, sizeof(ScreenVertex));
  // Base 4 turns the indices 0 to 3 into vertices 4 to 7, the last ones in the buffer.
  device->SetIndices(ib, 4);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
  EXPECT_EQ(Raw(10, 10), 0xFF00FF00u);
  EXPECT_EQ(Raw(40, 10) | 0xFF000000u, 0xFF000000u);
  // Index 3 with base 5 is vertex 8: outside the buffer.
  device->SetIndices(ib, 5);
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3DERR_INVALIDCALL);
  device->SetIndices(ib, 4);
  // Two triangles from index 3 need indices 3 to 8, but the index buffer holds six.
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 3, 2), D3DERR_INVALIDCALL);
  // Two triangles of a strip take 4 vertices. Starting at 4 they end with vertex 7; starting at 5,
  // as on the next line, they would need vertex 8.
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 2), D3D_OK);
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 5, 2), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->DrawPrimitive(D3DPRIMITIVETYPE(9), 0, 1), D3DERR_INVALIDCALL);
  // A draw from user memory leaves stream 0 empty.
  Quad(0, 0, 4, 4, 0xFFFFFFFFu);
  // Starts as a real pointer, so the null checked below must have been written by the call.
  IDirect3DVertexBuffer8* stream = vb;
  UINT stride = 0;
  device->GetStreamSource(0, &stream, &stride);
  EXPECT_EQ(stream, nullptr);
  // The same draw that succeeded before now has no stream to read.
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 2), D3DERR_INVALIDCALL);
  vb->Release();
  ib->Release();
}

// Draws one after another in which only one thing changes each time: the texture factor (also
// while the stage does not read it), the world and view matrices, the viewport, the kind of
// vertices, and the vertices of a buffer drawn again from the same place.
TEST_F(DrawTest, WhatChangesBetweenTwoDrawsIsSeenByTheSecond) {
  // The strips of quads are drawn one after another and read together at the end of each part, so
  // a state applied too late or kept too long shows up in the place of one particular draw.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  Stage(D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TFACTOR, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE,
        D3DTA_DIFFUSE, D3DTA_CURRENT);
  // White vertices times the factor give the factor itself as the pixel colour.
  device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF00FF00u);
  ASSERT_EQ(Quad(0, 0, 8, 8, 0xFFFFFFFFu), D3D_OK);
  device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFF0000u);
  ASSERT_EQ(Quad(8, 0, 16, 8, 0xFFFFFFFFu), D3D_OK);
  // A stage without the factor, a new factor, then the factor read again.
  Stage(D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE,
        D3DTA_DIFFUSE, D3DTA_CURRENT);
  ASSERT_EQ(Quad(16, 0, 24, 8, 0xFF808080u), D3D_OK);
  // Changed while the stage selects the vertex colour. The quad that follows must be unaffected,
  // and the one after it, which reads the factor again, must be blue and not the earlier red.
  device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF0000FFu);
  ASSERT_EQ(Quad(24, 0, 32, 8, 0xFF404040u), D3D_OK);
  Stage(D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TFACTOR, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE,
        D3DTA_DIFFUSE, D3DTA_CURRENT);
  ASSERT_EQ(Quad(32, 0, 40, 8, 0xFFFFFFFFu), D3D_OK);
  EXPECT_EQ(Raw(4, 4), 0xFF00FF00u);
  EXPECT_EQ(Raw(12, 4), 0xFFFF0000u);
  EXPECT_EQ(Raw(20, 4), 0xFF808080u);
  EXPECT_EQ(Raw(28, 4), 0xFF404040u);
  EXPECT_EQ(Raw(36, 4), 0xFF0000FFu);

  // Mesh quads of 8 x 8 units placed by the world matrix, then by the view matrix.
  Stage(D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE,
        D3DTA_DIFFUSE, D3DTA_CURRENT);
  D3DMATRIX projection = ScreenProjection(kWidth, kHeight);
  device->SetTransform(D3DTS_PROJECTION, &projection);
  auto translation = [](float x, float y) {
    D3DMATRIX m;
    std::memset(&m, 0, sizeof(m));
    // An identity matrix with a translation in its fourth row.
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    m._41 = x;
    m._42 = y;
    return m;
  };
  auto meshQuad = [&](DWORD colour) {
    device->SetVertexShader(kMeshFvf);
    MeshVertex v[4] = {{-0.5f, -0.5f, 0.5f, colour, 0, 0}, {7.5f, -0.5f, 0.5f, colour, 0, 0},
                       {-0.5f, 7.5f, 0.5f, colour, 0, 0}, {7.5f, 7.5f, 0.5f, colour, 0, 0}};
    return device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(MeshVertex));
  };
  // Moves the quad to columns 0 to 7 and rows 16 to 23.
  D3DMATRIX world = translation(0, 16);
  device->SetTransform(D3DTS_WORLD, &world);
  ASSERT_EQ(meshQuad(0xFFFF00FFu), D3D_OK);
  world = translation(8, 16);
  device->SetTransform(D3DTS_WORLD, &world);
  ASSERT_EQ(meshQuad(0xFF00FFFFu), D3D_OK);
  // Adds to the world matrix still in force: 8 + 16 = 24, so the quad covers columns 24 to 31.
  D3DMATRIX view = translation(16, 0);
  device->SetTransform(D3DTS_VIEW, &view);
  ASSERT_EQ(meshQuad(0xFFFFFF00u), D3D_OK);
  // Pre-transformed vertices between two mesh draws, then the mesh again where it was.
  device->SetVertexShader(kScreenFvf);
  ASSERT_EQ(Quad(40, 16, 48, 24, 0xFF102030u), D3D_OK);
  // Drawn after screen vertices, which ignore the matrices. It must land on columns 24 to 31 again
  // and cover the yellow quad.
  ASSERT_EQ(meshQuad(0xFF203040u), D3D_OK);
  EXPECT_EQ(Raw(4, 20), 0xFFFF00FFu);
  EXPECT_EQ(Raw(12, 20), 0xFF00FFFFu);
  EXPECT_EQ(Raw(44, 20), 0xFF102030u);
  EXPECT_EQ(Raw(28, 20), 0xFF203040u) << "the last mesh quad over the view-moved one";

  // A viewport over the lower right corner: the same vertices land inside it.
  D3DVIEWPORT8 corner = {32, 32, 32, 16, 0.0f, 1.0f};
  ASSERT_EQ(device->SetViewport(&corner), D3D_OK);
  device->SetVertexShader(kScreenFvf);
  // Screen vertices are given in pixels of the whole target, so the viewport's corner is not added
  // to them.
  ASSERT_EQ(Quad(44, 36, 48, 40, 0xFF00FF00u), D3D_OK);
  // The projection is fitted to the viewport's 32 x 16 pixels, so one unit is still one pixel,
  // counted from (32, 32). The mesh quad covers columns and rows 32 to 39.
  projection = ScreenProjection(32, 16);
  device->SetTransform(D3DTS_PROJECTION, &projection);
  view = translation(0, 0);
  device->SetTransform(D3DTS_VIEW, &view);
  world = translation(0, 0);
  device->SetTransform(D3DTS_WORLD, &world);
  ASSERT_EQ(meshQuad(0xFF0000FFu), D3D_OK);
  EXPECT_EQ(Raw(46, 38), 0xFF00FF00u);
  EXPECT_EQ(Raw(32, 32), 0xFF0000FFu) << "mesh vertex 0 is the viewport's corner";
  EXPECT_EQ(Raw(39, 39), 0xFF0000FFu);
  EXPECT_EQ(Raw(41, 41) | 0xFF000000u, 0xFF000000u);

  // One buffer drawn twice from the same place, its vertices changed in between, and drawn
  // through indices that count up and through indices that do not.
  D3DVIEWPORT8 whole = {0, 0, kWidth, kHeight, 0.0f, 1.0f};
  ASSERT_EQ(device->SetViewport(&whole), D3D_OK);
  device->SetVertexShader(kScreenFvf);
  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(4 * sizeof(ScreenVertex), D3DUSAGE_WRITEONLY, kScreenFvf, D3DPOOL_SYSTEMMEM,
                                       &vb),
            D3D_OK);
  IDirect3DIndexBuffer8* ib = nullptr;
  ASSERT_EQ(device->CreateIndexBuffer(10 * 2, D3DUSAGE_DYNAMIC, D3DFMT_INDEX16, D3DPOOL_SYSTEMMEM, &ib), D3D_OK);
  BYTE* data = nullptr;
  ASSERT_EQ(ib->Lock(0, 0, &data, 0), D3D_OK);
  // The first four entries count up and serve as a strip. The six from entry 4 on are two separate
  // triangles over the same corners.
  const WORD indices[10] = {0, 1, 2, 3, 0, 1, 2, 2, 1, 3};
  std::memcpy(data, indices, sizeof(indices));
  ib->Unlock();
  // Rewrites the same four corners in a new colour. Position and buffer stay equal between draws,
  // so vertices remembered from the draw before would show in the old colour.
  auto fill = [&](DWORD colour) {
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
    auto* v = reinterpret_cast<ScreenVertex*>(data);
    v[0] = {0 - 0.5f, 32 - 0.5f, 0.5f, 1, colour, 0, 0};
    v[1] = {8 - 0.5f, 32 - 0.5f, 0.5f, 1, colour, 0, 0};
    v[2] = {0 - 0.5f, 40 - 0.5f, 0.5f, 1, colour, 0, 0};
    v[3] = {8 - 0.5f, 40 - 0.5f, 0.5f, 1, colour, 0, 0};
    ASSERT_EQ(vb->Unlock(), D3D_OK);
  };
  device->SetStreamSource(0, vb, sizeof(ScreenVertex));
  device->SetIndices(ib, 0);
  fill(0xFFFF0000u);
  ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 4, 0, 2), D3D_OK);
  EXPECT_EQ(Raw(4, 36), 0xFFFF0000u);
  fill(0xFF00FF00u);
  ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 4, 0, 2), D3D_OK);
  EXPECT_EQ(Raw(4, 36), 0xFF00FF00u);
  fill(0xFF0000FFu);
  // Start index 4 and two triangles use entries 4 to 9, the last of the ten.
  ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 4, 2), D3D_OK);
  EXPECT_EQ(Raw(4, 36), 0xFF0000FFu);
  // Near the lower right corner, in the second triangle of the pair.
  EXPECT_EQ(Raw(7, 39), 0xFF0000FFu);
  vb->Release();
  ib->Release();
}

TEST_F(DrawTest, EveryPrimitiveTypeDraws) {
  ScreenVertex v[6];
  // A zigzag: x runs from 4 to 44 in steps of 8, and y alternates between 4 and 24. Neighbouring
  // triples therefore enclose an area.
  for (int i = 0; i < 6; ++i) v[i] = {float(4 + i * 8), float(4 + (i % 2) * 20), 0.5f, 1, 0xFFFFFFFFu, 0, 0};
  D3DPRIMITIVETYPE types[] = {D3DPT_POINTLIST, D3DPT_LINELIST, D3DPT_LINESTRIP, D3DPT_TRIANGLELIST,
                              D3DPT_TRIANGLESTRIP, D3DPT_TRIANGLEFAN};
  // How many primitives six vertices make: 6 points, 3 separate lines, 5 joined ones, 2 separate
  // triangles, and 4 in a strip or a fan.
  UINT counts[] = {6, 3, 5, 2, 4, 4};
  for (int i = 0; i < 6; ++i) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(device->DrawPrimitiveUP(types[i], counts[i], v, sizeof(ScreenVertex)), D3D_OK) << types[i];
    std::vector<DWORD> pixels = BackBuffer();
    int lit = 0;
    for (DWORD p : pixels) lit += p == 0xFFFFFFFFu;
    // Six pixels is what the points give with one pixel each; the other types light more.
    EXPECT_GE(lit, 6) << "primitive type " << types[i];
  }
  // An indexed draw from user memory.
  WORD indices[3] = {0, 2, 1};
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  EXPECT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, indices, D3DFMT_INDEX16, v,
                                           sizeof(ScreenVertex)),
            D3D_OK);
  // Index 3 exists in `v`, but the call declares only three vertices from 0, so the declared range
  // decides and the draw is refused.
  WORD outside[3] = {0, 2, 3};
  EXPECT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, outside, D3DFMT_INDEX16, v,
                                           sizeof(ScreenVertex)),
            D3DERR_INVALIDCALL);
}

TEST_F(DrawTest, PointSpritesCoverTheirSize) {
  device->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
  // `SetRenderState` takes a DWORD, so a float value goes through `D3D8FloatState`.
  device->SetRenderState(D3DRS_POINTSIZE, D3D8FloatState(6.0f));
  device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  struct {
    float x, y, z, rhw;
    DWORD c;
  } point = {20.0f, 20.0f, 0.5f, 1.0f, 0xFFFFFFFFu};
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof(point)), D3D_OK);
  // A sprite of size 6 around (20, 20) reaches 3 pixels each way, from 17 to 23. Both pixels
  // tested here are inside, and column 25 is not.
  EXPECT_EQ(Raw(18, 18), 0xFFFFFFFFu);
  EXPECT_EQ(Raw(22, 22), 0xFFFFFFFFu);
  EXPECT_EQ(Raw(25, 20) | 0xFF000000u, 0xFF000000u);
}

TEST_F(DrawTest, LitQuadTakesTheLightAndMaterialColours) {
  struct LitVertex {
    // Position and then normal, in the order in which the vertex format set below lays them out.
    float x, y, z, nx, ny, nz;
  } quad[4] = {{-1, -1, 0.5f, 0, 0, -1}, {1, -1, 0.5f, 0, 0, -1}, {-1, 1, 0.5f, 0, 0, -1}, {1, 1, 0.5f, 0, 0, -1}};
  device->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  D3DMATERIAL8 m;
  // Zeroing also removes ambient, specular and emissive parts, so the diffuse product is the whole
  // result.
  std::memset(&m, 0, sizeof(m));
  m.Diffuse = {1.0f, 0.5f, 0.25f, 1.0f};
  device->SetMaterial(&m);
  D3DLIGHT8 light;
  std::memset(&light, 0, sizeof(light));
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {0.5f, 1.0f, 1.0f, 1.0f};
  // The light shines along +z and the normals point along -z, straight at it, so the full diffuse
  // term counts. Material times light is 1 x 0.5, 0.5 x 1 and 0.25 x 1, which is 808040.
  light.Direction = {0.0f, 0.0f, 1.0f};
  device->SetLight(0, &light);
  device->LightEnable(0, TRUE);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(LitVertex)), D3D_OK);
  EXPECT_TRUE(Near(Raw(32, 24), 0xFF808040u, 2)) << std::hex << Raw(32, 24);
  // With the light off and no ambient the quad is still drawn, but black.
  device->LightEnable(0, FALSE);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(LitVertex));
  EXPECT_EQ(Raw(32, 24) & 0x00FFFFFFu, 0u);
}

}  // namespace

namespace {

TEST_F(DrawTest, AddressingAndFilteringFollowTheStage) {
  // Two texels, red then blue.
  IDirect3DTexture8* t = Texture(D3DFMT_A8R8G8B8, 2, 1, [](UINT x, UINT) { return x ? 0xFF0000FFu : 0xFFFF0000u; });
  device->SetTexture(0, t);
  Stage(D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
        D3DTA_DIFFUSE, D3DTA_CURRENT);
  // u from 0 to 2 over 64 pixels.
  ScreenVertex v[4] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFFu, 0, 0}, {63.5f, -0.5f, 0.5f, 1, 0xFFFFFFFFu, 2, 0},
                       {-0.5f, 47.5f, 0.5f, 1, 0xFFFFFFFFu, 0, 1}, {63.5f, 47.5f, 0.5f, 1, 0xFFFFFFFFu, 2, 1}};
  // Two repeats over 64 pixels give 32 pixels each and 16 for a texel. Pixel 34 has u = 34.5/32 =
  // 1.08: wrapping takes it back to 0.08, the red texel, while clamping holds the blue one.
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex));
  EXPECT_EQ(Raw(2, 5), 0xFFFF0000u);
  EXPECT_EQ(Raw(34, 5), 0xFFFF0000u) << "the texture repeats";
  EXPECT_EQ(Raw(60, 5), 0xFF0000FFu);
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex));
  EXPECT_EQ(Raw(34, 5), 0xFF0000FFu) << "the last texel is held";
  // Magnified with point sampling the halves are clean; linear sampling blends them in between.
  v[1].u = v[3].u = 1;
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex));
  // With u now running from 0 to 1, the texels meet between pixels 31 and 32.
  EXPECT_EQ(Raw(31, 5), 0xFFFF0000u);
  EXPECT_EQ(Raw(32, 5), 0xFF0000FFu);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex));
  DWORD middle = Raw(32, 5);
  // Just past the middle, linear sampling mixes the two texels about evenly, so red and blue are
  // both well above 40.
  EXPECT_GT((middle >> 16) & 255, 0x40u);
  EXPECT_GT(middle & 255, 0x40u);
}

// The same device straight on a window of its format (no alpha, 24-bit depth, 8-bit stencil).
class WindowDrawTest : public DrawTest {
 protected:
  // The attributes count for windows and contexts created afterwards, so they come before the base
  // set-up. They are put back before the failure check, so a failed set-up does not pass them on
  // to later tests. The scene opened by the base is closed for the reset and opened again, and the
  // states are set anew because the reset restored the defaults.
  void SetUp() override {
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    DrawTest::SetUp();
    SDL_GL_ResetAttributes();
    if (HasFatalFailure()) return;
    device->EndScene();
    parameters = WindowedParameters(window, kWidth, kHeight);
    ASSERT_EQ(device->Reset(&parameters), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    ScreenStates();
  }
};

// With alpha in its back buffer this fixture draws into a framebuffer object; the same check on
// the next line runs on framebuffer 0.
TEST_F(DrawTest, PixelsThatReadOnlyClearTexelsAreNotShaded) { DrawsOnlyPixelsThatReadVisibleTexels(false); }

TEST_F(WindowDrawTest, PixelsThatReadOnlyClearTexelsAreNotShaded) { DrawsOnlyPixelsThatReadVisibleTexels(true); }

TEST_F(DrawTest, AClearIsMadeAroundTheOpaqueQuadThatFollowsIt) { ClearsAroundAnOpaqueQuad(); }

TEST_F(WindowDrawTest, AClearIsMadeAroundTheOpaqueQuadThatFollowsIt) { ClearsAroundAnOpaqueQuad(); }

TEST_F(DrawTest, PointSpriteTexturesStandUpright) {
  // Two rows, red above blue; a sprite drawn upside down would swap the colours checked.
  IDirect3DTexture8* t = Texture(D3DFMT_A8R8G8B8, 1, 2, [](UINT, UINT y) { return y ? 0xFF0000FFu : 0xFFFF0000u; });
  device->SetTexture(0, t);
  Stage(D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
        D3DTA_DIFFUSE, D3DTA_CURRENT);
  device->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
  device->SetRenderState(D3DRS_POINTSIZE, D3D8FloatState(8.0f));
  device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  struct {
    float x, y, z, rhw;
    DWORD c;
  } point = {20.0f, 20.0f, 0.5f, 1.0f, 0xFFFFFFFFu};
  device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof(point));
  // The sprite reaches from row 16 to row 24, so row 17 lies in its upper half and row 22 in its
  // lower.
  EXPECT_EQ(Raw(20, 17), 0xFFFF0000u) << "the first texture row at the top";
  EXPECT_EQ(Raw(20, 22), 0xFF0000FFu);
}

TEST_F(DrawTest, TableFogAndFogFromTheSpecularAlpha) {
  D3DMATRIX projection = ScreenProjection(kWidth, kHeight);
  device->SetTransform(D3DTS_PROJECTION, &projection);
  device->SetVertexShader(kMeshFvf);
  device->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device->SetRenderState(D3DRS_FOGCOLOR, 0xFF000000u);
  device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
  device->SetRenderState(D3DRS_FOGSTART, D3D8FloatState(0.0f));
  // Linear fog from 0 to 1 at depth 0.5 leaves half of the white vertex colour over black fog,
  // which gives 80.
  device->SetRenderState(D3DRS_FOGEND, D3D8FloatState(1.0f));
  MeshVertex quad[4] = {{-0.5f, -0.5f, 0.5f, 0xFFFFFFFFu, 0, 0}, {63.5f, -0.5f, 0.5f, 0xFFFFFFFFu, 0, 0},
                        {-0.5f, 47.5f, 0.5f, 0xFFFFFFFFu, 0, 0}, {63.5f, 47.5f, 0.5f, 0xFFFFFFFFu, 0, 0}};
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(MeshVertex));
  EXPECT_TRUE(Near(Raw(10, 10) | 0xFF000000u, 0xFF808080u, 3)) << std::hex << Raw(10, 10);
  // Without a fog mode, the vertices' specular alpha is the fog factor (255: no fog).
  device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
  device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR);
  // The specular colour is zero and only its alpha carries a value: 40 of FF keeps a quarter of
  // the white, which gives 404040.
  struct {
    float x, y, z;
    DWORD diffuse, specular;
  } lit[4] = {{-0.5f, -0.5f, 0.5f, 0xFFFFFFFFu, 0x40000000u}, {63.5f, -0.5f, 0.5f, 0xFFFFFFFFu, 0x40000000u},
              {-0.5f, 47.5f, 0.5f, 0xFFFFFFFFu, 0x40000000u}, {63.5f, 47.5f, 0.5f, 0xFFFFFFFFu, 0x40000000u}};
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, lit, sizeof(lit[0]));
  EXPECT_TRUE(Near(Raw(10, 10) | 0xFF000000u, 0xFF404040u, 3)) << std::hex << Raw(10, 10);
  device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, lit, sizeof(lit[0]));
  // With fog off the same vertices come out plain white, so their specular alpha has no effect of
  // its own.
  EXPECT_EQ(Raw(10, 10) | 0xFF000000u, 0xFFFFFFFFu);
}

}  // namespace

namespace {

// The engine's lit mesh vertex (0x1D2): position, normal, diffuse, specular, one set.
struct NormalVertex {
  // The order and the sizes must match the vertex format, since the device reads these structures
  // as raw memory of `sizeof(NormalVertex)` bytes each.
  float x, y, z, nx, ny, nz;
  DWORD diffuse, specular;
  float u, v;
};

TEST_F(DrawTest, LitMaterialColoursFollowTheirSources) {
  NormalVertex quad[4];
  float corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  // The two vertex colours differ from each other and from the white material, so the pixel tells
  // which source was used.
  for (int i = 0; i < 4; ++i) quad[i] = {corners[i][0], corners[i][1], 0.5f, 0, 0, -1, 0xFF8040FFu, 0xFF20FF20u, 0, 0};
  device->SetVertexShader(0x1D2);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  D3DMATERIAL8 m;
  std::memset(&m, 0, sizeof(m));
  m.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  device->SetMaterial(&m);
  D3DLIGHT8 light;
  std::memset(&light, 0, sizeof(light));
  light.Type = D3DLIGHT_DIRECTIONAL;
  // White light falling straight on the quad multiplies by one, so the chosen diffuse source comes
  // out unchanged.
  light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  light.Direction = {0.0f, 0.0f, 1.0f};
  device->SetLight(0, &light);
  device->LightEnable(0, TRUE);
  struct {
    DWORD source;
    DWORD expected;
  } cases[] = {{D3DMCS_MATERIAL, 0xFFFFFFFFu}, {D3DMCS_COLOR1, 0xFF8040FFu}, {D3DMCS_COLOR2, 0xFF20FF20u}};
  for (const auto& c : cases) {
    device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, c.source);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(NormalVertex)), D3D_OK);
    EXPECT_TRUE(Near(Raw(32, 24) | 0xFF000000u, c.expected, 2)) << "source " << c.source << ": " << std::hex
                                                                << Raw(32, 24);
  }
}

TEST_F(DrawTest, AWholeClearThatTheNextDrawCoversIsNotMadeAndEveryOtherIs) {
  constexpr DWORD kClear = 0xFF00FF40u;
  constexpr DWORD kBlue = 0xFF0000FFu;
  // Reads the clear colour last given to the context. A clear that was skipped leaves the older
  // colour there, which makes the skipping visible where the pixels could not show it.
  auto sentClear = [] {
    GLfloat c[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, c);
    // The 0.5 rounds to the nearest byte instead of cutting off.
    return D3DCOLOR_ARGB(int(c[3] * 255.0f + 0.5f), int(c[0] * 255.0f + 0.5f), int(c[1] * 255.0f + 0.5f),
                         int(c[2] * 255.0f + 0.5f));
  };
  const D3DMATRIX projection = ScreenProjection(kWidth, kHeight);
  device->SetTransform(D3DTS_PROJECTION, &projection);
  // Draws through the matrices with the same pixel edges that `Quad` takes, and then puts the
  // screen vertex format back for the draws after it.
  auto meshQuad = [&](float x0, float y0, float x1, float y1, DWORD colour) {
    device->SetVertexShader(kMeshFvf);
    MeshVertex v[4] = {{x0 - 0.5f, y0 - 0.5f, 0.5f, colour, 0, 0}, {x1 - 0.5f, y0 - 0.5f, 0.5f, colour, 1, 0},
                       {x0 - 0.5f, y1 - 0.5f, 0.5f, colour, 0, 1}, {x1 - 0.5f, y1 - 0.5f, 0.5f, colour, 1, 1}};
    HRESULT r = device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(MeshVertex));
    device->SetVertexShader(kScreenFvf);
    return r;
  };
  // Starts each case with default-like states, a blue target and blue as the clear colour known to
  // the context, so any later change of that colour belongs to the case.
  auto fresh = [&] {
    ScreenStates();
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    device->SetTexture(0, nullptr);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0);
    Quad(0, 0, 1, 1, 0xFF000000u);  // not the whole target: the clear is made
  };

  // Covered: the quad alone is seen and the clear colour never went to the context.
  const float w = float(kWidth), h = float(kHeight);
  for (int mesh = 0; mesh < 2; ++mesh) {
    SCOPED_TRACE(mesh ? "through the matrices" : "screen vertices");
    fresh();
    ASSERT_EQ(sentClear(), kBlue);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kClear, 1.0f, 0);
    // The mesh quad reaches past the target on all sides: covering does not need edges that match
    // exactly.
    ASSERT_EQ(mesh ? meshQuad(-4, -3, w + 4, h + 3, 0xFFFFFFFFu) : Quad(0, 0, w, h, 0xFFFFFFFFu), D3D_OK);
    EXPECT_EQ(sentClear(), kBlue) << "the covered clear was made";
    std::vector<DWORD> all = BackBuffer();
    ASSERT_EQ(all.size(), size_t(kWidth) * kHeight);
    // Every pixel has to be the quad's. Had the clear been skipped without full coverage, blue
    // would remain somewhere.
    size_t white = 0;
    for (DWORD p : all) white += (p | 0xFF000000u) == 0xFFFFFFFFu;
    EXPECT_EQ(white, all.size());
  }

  // Not covered: the clear is made, and shows where the draw leaves it.
  struct {
    const char* what;
    // Sets its states and draws, after the clear whose fate is checked at pixel (x, y).
    std::function<void()> draw;
    UINT x, y;
    DWORD expected;
  } cases[] = {
      {"a column left", [&] { Quad(0, 0, w - 1, h, 0xFFFFFFFFu); }, kWidth - 1, 5, kClear},
      {"a row left through the matrices", [&] { meshQuad(0, 1, w, h, 0xFFFFFFFFu); }, 5, 0, kClear},
      {"a blend", [&] {
         device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
         device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
         device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
         // Alpha 0 leaves the target as it is, so the clear colour has to be there already.
         Quad(0, 0, w, h, 0x00FFFFFFu);
       }, 5, 5, kClear},
      {"a colour mask", [&] {
         device->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN);
         // Red and green are written as FF, while blue keeps the clear's 40, giving FFFF40.
         Quad(0, 0, w, h, 0xFFFFFFFFu);
       }, 5, 5, 0xFFFFFF40u},
      {"culled", [&] {
         device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
         Quad(0, 0, w, h, 0xFFFFFFFFu);
       }, 5, 5, kClear},
      {"an alpha test no fragment passes", [&] {
         device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
         device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
         device->SetRenderState(D3DRS_ALPHAREF, 0xFF);
         Quad(0, 0, w, h, 0xFFFFFFFFu);
       }, 5, 5, kClear},
      {"a depth test", [&] {
         // The depth buffer is cleared to 0, and with a less-than test nothing at or behind 0 can
         // pass, so the quad leaves no pixel. This depth clear comes while the colour clear still
         // waits for its draw.
         device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.0f, 0);
         device->SetRenderState(D3DRS_ZENABLE, TRUE);
         device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
         Quad(0, 0, w, h, 0xFFFFFFFFu);
         device->SetRenderState(D3DRS_ZENABLE, FALSE);
       }, 5, 5, kClear},
      {"no draw before the read", [] {}, 5, 5, kClear},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Undoes the states of the previous case, which change blending, masks, culling or tests and
    // do not restore them all.
    fresh();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kClear, 1.0f, 0);
    c.draw();
    // Reading the back buffer has to make a clear that is still waiting, which the last case
    // checks with no draw at all.
    EXPECT_EQ(Raw(c.x, c.y) | 0xFF000000u, c.expected) << std::hex << Raw(c.x, c.y);
  }
  device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
}

}  // namespace
