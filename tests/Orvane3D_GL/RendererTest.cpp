// The OpenGL renderer loaded by the world on SDL's offscreen driver: its context and what it reads
// from the implementation, the frame operations and clears, the state operations, lights, fog,
// point sprites, display modes and the factories.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <string>

#include "C3DObjectIndexGL.h"
#include "C3DShaderGL.h"
#include "C3DStencilShadowGL.h"
#include "C3DViewGL.h"
#include "GlWorld.h"
#include "OrvaneResult.h"
#include "WorldData.h"
#include "win32/Win32Sdl.h"

namespace {

// The result starts at 0, so a name the implementation refuses reads as 0 and leaves a GL error
// behind. It holds a single value: a state with several, such as GL_VIEWPORT with four, would
// write past it and is read into an array instead.
GLint Integer(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

}  // namespace

// The two assertions come first because every later check follows the renderer pointer or needs a
// current context.
TEST(GlRenderer, LoadsThroughTheWorldOnTheOffscreenDriver) {
  GlWorld w;
  ASSERT_EQ(w.loadResult, RESULT_OK) << "error text: " << w.data->lastResult;
  ASSERT_NE(w.renderer, nullptr);
  const GLRendererState& state = w.renderer->GetState();
  // Addresses are compared, not contents: the world's module slot, GLState and GetState must all
  // lead to one record, so a change made through any of them is seen by the others.
  // PointSpritesNeedVersion14 relies on this when it clears version14 through GLState.
  EXPECT_EQ(w.data->moduleSlots[MODULE_3D], &state) << "the private record is published in the world";
  EXPECT_EQ(GLState(w.data), &state);
  EXPECT_EQ(state.window, w.window.handle());
  EXPECT_NE(state.deviceContext, nullptr);
  EXPECT_NE(state.renderContext, nullptr);
  EXPECT_EQ(wglGetCurrentContext(), state.renderContext);
  EXPECT_EQ(state.palette, nullptr) << "the RGBA format needs no palette";
  EXPECT_EQ(state.extensionsLoaded, 1);
  EXPECT_EQ(state.version14, 1) << glGetString(GL_VERSION);
  EXPECT_EQ(state.multitexture, 1);
  EXPECT_NE(glActiveTextureARB, nullptr) << "GLEW loaded the extension entries";
  EXPECT_NE(dynamic_cast<C3DViewGL*>(w.renderer->GetView()), nullptr);

  // One implementation limit feeds four world fields. The working limits start out equal to the
  // real ones, for both width and height.
  GLint maxSize = Integer(GL_MAX_TEXTURE_SIZE);
  EXPECT_GT(maxSize, 0);
  EXPECT_EQ(w.data->maxTextureWidth, DWORD(maxSize));
  EXPECT_EQ(w.data->maxTextureHeight, DWORD(maxSize));
  EXPECT_EQ(w.data->workingMaxTextureWidth, DWORD(maxSize));
  EXPECT_EQ(w.data->workingMaxTextureHeight, DWORD(maxSize));

  // The fixed-function defaults of Load.
  EXPECT_EQ(Integer(GL_FOG_MODE), GL_LINEAR);
  EXPECT_EQ(Integer(GL_FOG_HINT), GL_NICEST);
  EXPECT_EQ(Integer(GL_SHADE_MODEL), GL_SMOOTH);
  EXPECT_EQ(Integer(GL_PERSPECTIVE_CORRECTION_HINT), GL_NICEST);
  EXPECT_TRUE(glIsEnabled(GL_POINT_SMOOTH));
  // GL_COORD_REPLACE belongs to the texture environment, so glIsEnabled cannot answer for it.
  // Starting from 0 keeps a refused query from passing as GL_TRUE.
  GLint replace = 0;
  glGetTexEnviv(GL_POINT_SPRITE, GL_COORD_REPLACE, &replace);
  EXPECT_EQ(replace, GL_TRUE);
  // The world's viewport: the whole window.
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  // Elements 2 and 3 are width and height; 0 and 1 would be the origin. The expected 128 by 96 is
  // the size of the test window.
  EXPECT_EQ(viewport[2], 128);
  EXPECT_EQ(viewport[3], 96);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Unload must empty the renderer's lists and drop the context, yet leave the renderer object
// usable enough to be asked again.
TEST(GlRenderer, UnloadLetsTheContextGo) {
  // The world is made on the heap so that its destruction comes at a chosen point, after the
  // explicit Unload and the checks that follow it.
  auto* w = new GlWorld;
  ASSERT_EQ(w->loadResult, RESULT_OK);
  C3DObject* quad = MakeScreenQuad(w->renderer, 0x8010, 0x8000, {0, 0, 10, 10}, 0xFFFFFFFF);
  ASSERT_NE(quad, nullptr) << "left for the shutdown sweep";
  EXPECT_EQ(w->renderer->Unload(), RESULT_OK);
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  // The record itself outlives Unload; only its handles are cleared, which is why GetState can
  // still be read here.
  EXPECT_EQ(w->renderer->GetState().renderContext, nullptr);
  EXPECT_EQ(w->renderer->GetView(), nullptr);
  EXPECT_EQ(w->renderer->GetObjectList()->GetFirst(), nullptr);
  EXPECT_EQ(w->renderer->GetObjectIndexList()->GetFirst(), nullptr);
  EXPECT_EQ(w->renderer->BeginScene(), RESULT_FAIL) << "no context to draw on";
  delete w;  // the world unloads the renderer a second time
}

// A bare CWorld is used because GlWorld brings a window with it. Load returns the general failure
// and leaves the precise reason in lastResult, while SetDisplayMode returns that reason directly.
TEST(GlRenderer, LoadWithoutAWindowFails) {
  CWorld world;
  WorldData* data = world.GetWorldData();
  C3DEngineGL renderer(data);
  EXPECT_EQ(renderer.Load(nullptr), RESULT_FAIL);
  EXPECT_EQ(data->lastResult, RESULT_NO_MAIN_MODULE);
  EXPECT_EQ(renderer.SetDisplayMode(nullptr, 64, 48, 0, 32, 0), RESULT_NO_MAIN_MODULE);
  EXPECT_EQ(renderer.Unload(), RESULT_OK);
  // The slot is filled even though Load failed, and Unload does not empty it. The record stays
  // published for as long as the renderer object lives.
  EXPECT_EQ(data->moduleSlots[MODULE_3D], &renderer.GetState());
}

// The inner block ends the renderer's life before the slot is read, which shows that destruction,
// not Unload, takes the record out of the world.
TEST(GlRenderer, AWindowOfAnotherProcessGetsNoContext) {
  CWorld world;
  WorldData* data = world.GetWorldData();
  {
    C3DEngineGL renderer(data);
    // The desktop has no device context of its own for drawing.
    EXPECT_EQ(renderer.Load(GetDesktopWindow()), RESULT_FAIL);
    EXPECT_EQ(data->lastResult, RESULT_NOT_CREATED);
    renderer.Unload();
  }
  EXPECT_EQ(data->moduleSlots[MODULE_3D], nullptr) << "the record leaves with the renderer";
}

// The window is created without SDL_WINDOW_OPENGL, so it exists and can be wrapped, but offers
// nothing to make a context on. Loading therefore gets further than with a null window and ends
// with a message in errorText.
TEST(GlRenderer, AWindowWithoutOpenGlGetsNoCompatibleRenderer) {
  ASSERT_TRUE(Win32StartVideo());
  SDL_Window* sdl = SDL_CreateWindow("no gl", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
  ASSERT_NE(sdl, nullptr) << SDL_GetError();
  HWND window = Win32WrapSdlWindow(sdl);
  CWorld world;
  WorldData* data = world.GetWorldData();
  // No GlWorld fills in the size here, so the world is given the window's own 64 by 48 before
  // Load.
  data->virtualWidth = 64;
  data->virtualHeight = 48;
  {
    C3DEngineGL renderer(data);
    // Here Load returns RESULT_NOT_CREATED itself, unlike the null and desktop windows, where it
    // returns RESULT_FAIL and only lastResult tells the reason.
    EXPECT_EQ(renderer.Load(window), RESULT_NOT_CREATED);
    EXPECT_EQ(data->lastResult, RESULT_NOT_CREATED);
    EXPECT_EQ(std::u16string(data->errorText), u"No compatible OpenGL 1.2 was found");
    EXPECT_EQ(renderer.GetView(), nullptr);
    EXPECT_EQ(renderer.Unload(), RESULT_OK);
  }
  // Teardown runs from the inside out: the renderer has gone with its block, then the wrapper is
  // released, and the SDL window it refers to is destroyed last.
  Win32ReleaseWrappedWindow(window);
  SDL_DestroyWindow(sdl);
}

TEST(GlRenderer, BeginSceneClearsToTheWorldColourDepthAndStencil) {
  GlWorld w;
  ASSERT_EQ(w.loadResult, RESULT_OK);
  // The colour is packed as alpha, red, green, blue from the top byte down, so the pixel must read
  // back as red 0x20, green 0x40 and blue 0x60.
  w.data->clearColor = 0xFF204060;
  // Depth and stencil are first filled with 0.25 and 7, values a new scene must not keep. The
  // clear values then go back to 1.0 and 0, so those odd numbers can survive only if BeginScene
  // leaves the buffers alone.
  glClearDepth(0.25);
  glClearStencil(7);
  glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glClearDepth(1.0);
  glClearStencil(0);
  ASSERT_EQ(w.renderer->BeginScene(), RESULT_OK);
  EXPECT_EQ(w.Pixel(0, 0) & 0xFFFFFF, 0x204060u);
  // The corner opposite to (0, 0) in a 128 by 96 window, so the clear must reach the whole area.
  EXPECT_EQ(w.Pixel(127, 95) & 0xFFFFFF, 0x204060u);
  float depth = 0;
  glReadPixels(64, 48, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  EXPECT_FLOAT_EQ(depth, 1.0f);
  // Starting at 9 keeps a read that writes nothing from passing as a cleared stencil.
  GLubyte stencil = 9;
  glReadPixels(64, 48, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
  EXPECT_EQ(stencil, 0);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_EQ(Integer(GL_DEPTH_FUNC), GL_LESS);

  // The scene camera: the view matrix in the model-view, the scene projection in the projection.
  float modelView[16];
  float projection[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  // Elements are compared index by index, so the world must hold its matrices in the order OpenGL
  // returns them, with no transposing in between.
  for (int i = 0; i < 16; ++i) {
    EXPECT_FLOAT_EQ(modelView[i], w.data->viewMatrix[i]) << i;
    EXPECT_FLOAT_EQ(projection[i], w.data->sceneProjection[i]) << i;
  }
  EXPECT_EQ(w.renderer->EndScene(), RESULT_OK);
}

TEST(GlRenderer, ClearOfColourAloneKeepsTheLastClearColourAndTheDepth) {
  GlWorld w;
  ASSERT_EQ(w.loadResult, RESULT_OK);
  w.ClearTo(0xFF112233);
  // Depth is set to 0.5 and the clear value put back to 1.0, so the two later reads can tell an
  // untouched buffer (0.5) from a cleared one (1.0).
  glClearDepth(0.5);
  glClear(GL_DEPTH_BUFFER_BIT);
  glClearDepth(1.0);
  w.data->clearColor = 0xFFFFFFFF;  // not applied until the next ClearAll
  // 0.2 of 255 is 51, or 0x33, in each channel. White from the world's clearColor would read
  // 0xFFFFFF, so the result shows which of the two colours Clear used.
  glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
  w.renderer->Clear(TRUE, FALSE, FALSE);
  EXPECT_EQ(w.Pixel(10, 10) & 0xFFFFFF, 0x333333u) << "the colour last set";
  float depth = 0;
  glReadPixels(10, 10, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  EXPECT_FLOAT_EQ(depth, 0.5f);
  // The first argument selects colour and the second depth. The earlier call left depth at 0.5;
  // this one alone brings it to 1.0.
  w.renderer->Clear(FALSE, TRUE, FALSE);
  glReadPixels(10, 10, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  EXPECT_FLOAT_EQ(depth, 1.0f);
  // Asking for no buffer at all counts as success, not as an error.
  EXPECT_EQ(w.renderer->Clear(FALSE, FALSE, FALSE), RESULT_OK);
}

TEST(GlRenderer, ColourMaskWithoutAlphaKeepsTheAlphaChannel) {
  GlWorld w;
  ASSERT_EQ(w.loadResult, RESULT_OK);
  // The starting alpha of 0x80 differs from the 0xFF of the next clear, so a masked alpha channel
  // can be told from a written one.
  w.ClearTo(0x80102030);
  ASSERT_EQ(w.renderer->SetColorMask(TRUE, TRUE, TRUE, FALSE), RESULT_OK);
  GLboolean mask[4];
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  EXPECT_TRUE(mask[0] && mask[1] && mask[2]);
  EXPECT_FALSE(mask[3]);
  w.ClearTo(0xFF405060);
  DWORD pixel = w.Pixel(5, 5);
  EXPECT_EQ(pixel & 0xFFFFFF, 0x405060u);
  // A framebuffer without alpha bits has nothing to keep, so the alpha check applies only where
  // the format stores alpha.
  if (Integer(GL_ALPHA_BITS) > 0) {
    EXPECT_EQ(pixel >> 24, 0x80u);
  }
  // Now red alone is masked. Clearing 0x405060 with white raises green and blue to 0xFF and leaves
  // red at 0x40, giving 0x40FFFF.
  w.renderer->SetColorMask(FALSE, TRUE, TRUE, TRUE);
  w.ClearTo(0xFFFFFFFF);
  EXPECT_EQ(w.Pixel(5, 5) & 0xFFFFFF, 0x40FFFFu) << "red kept";
  w.renderer->SetColorMask(TRUE, TRUE, TRUE, TRUE);
}

TEST(GlRenderer, CompareFunctionsFollowTheTableAndRefuseOthers) {
  GlWorld w;
  ASSERT_EQ(w.loadResult, RESULT_OK);
  // The position in this array is the comparison number passed to the renderer, so the order is
  // part of the test.
  const GLenum expected[8] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
  for (DWORD i = 0; i < 8; ++i) {
    EXPECT_EQ(w.renderer->SetDepthFunc(i), RESULT_OK);
    EXPECT_EQ(Integer(GL_DEPTH_FUNC), GLint(expected[i])) << i;
    // Bit 8 is set on purpose. For i = 3 the reference is 0x183, of which 0x83 counts: 131 / 255,
    // about 0.514.
    EXPECT_EQ(w.renderer->SetAlphaFunc(i, 0x180 + i), RESULT_OK);
    EXPECT_EQ(Integer(GL_ALPHA_TEST_FUNC), GLint(expected[i])) << i;
    float reference = 0;
    glGetFloatv(GL_ALPHA_TEST_REF, &reference);
    EXPECT_NEAR(reference, float(0x80 + i) / 255.0f, 1e-6f) << "the reference keeps its low byte";
  }
  // The loop ends on GL_ALWAYS. Going back to GL_LESS gives the refused calls below a known state
  // to leave unchanged.
  w.renderer->SetDepthFunc(COMPARE_LESS);
  EXPECT_EQ(w.renderer->SetDepthFunc(8), RESULT_FAIL);
  EXPECT_EQ(w.renderer->SetAlphaFunc(0xFFFFFFFF, 0), RESULT_FAIL);
  EXPECT_EQ(Integer(GL_DEPTH_FUNC), GL_LESS) << "a refused comparison changes nothing";
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GlRenderer, FogTakesTheWorldsColourAndDistances) {
  GlWorld w;
  ASSERT_EQ(w.loadResult, RESULT_OK);
  // Bytes from the top: alpha 0x80, red 0xFF, green 0x40, blue 0x00. OpenGL returns them as red,
  // green, blue, alpha, hence 1, 64/255, 0 and 128/255.
  w.data->fog.color = 0x80FF4000;
  w.data->fog.start = 12.5f;
  w.data->fog.end = 800.0f;
  w.data->fog.density = 0.25f;
  ASSERT_EQ(w.renderer->FogingInit(), RESULT_OK);
  float color[4];
  glGetFloatv(GL_FOG_COLOR, color);
  EXPECT_NEAR(color[0], 1.0f, 1e-6f);
  EXPECT_NEAR(color[1], 64.0f / 255.0f, 1e-6f);
  EXPECT_NEAR(color[2], 0.0f, 1e-6f);
  EXPECT_NEAR(color[3], 128.0f / 255.0f, 1e-6f);
  float value = 0;
  glGetFloatv(GL_FOG_START, &value);
  EXPECT_FLOAT_EQ(value, 12.5f);
  glGetFloatv(GL_FOG_END, &value);
  EXPECT_FLOAT_EQ(value, 800.0f);
  glGetFloatv(GL_FOG_DENSITY, &value);
  EXPECT_FLOAT_EQ(value, 0.25f);
  EXPECT_EQ(w.data->fog.enabledInUse, 1) << "this renderer can always fog";
}

// PointSpriteInit copies the size limits and the attenuation from the world only while version14
// is set. Without it the call still succeeds and touches nothing.
TEST(GlRenderer, PointSpritesNeedVersion14) {
  GlWorld w;
  ASSERT_EQ(w.loadResult, RESULT_OK);
  w.data->pointSpriteMinSize = 2.0f;
  w.data->pointSpriteMaxSize = 40.0f;
  w.data->pointSpriteAttenuation[0] = 1.0f;
  w.data->pointSpriteAttenuation[1] = 0.5f;
  w.data->pointSpriteAttenuation[2] = 0.25f;
  ASSERT_EQ(w.renderer->PointSpriteInit(), RESULT_OK);
  float value = 0;
  glGetFloatv(GL_POINT_SIZE_MIN, &value);
  EXPECT_FLOAT_EQ(value, 2.0f);
  glGetFloatv(GL_POINT_SIZE_MAX, &value);
  EXPECT_FLOAT_EQ(value, 40.0f);
  float attenuation[3];
  glGetFloatv(GL_POINT_DISTANCE_ATTENUATION, attenuation);
  EXPECT_FLOAT_EQ(attenuation[1], 0.5f);
  EXPECT_FLOAT_EQ(attenuation[2], 0.25f);

  // Only the renderer's flag is cleared; the context stays as it is. The query below therefore
  // still works, and would show 10 if the new limit had been passed on.
  GLState(w.data)->version14 = 0;
  w.data->pointSpriteMaxSize = 10.0f;
  EXPECT_EQ(w.renderer->PointSpriteInit(), RESULT_OK);
  glGetFloatv(GL_POINT_SIZE_MAX, &value);
  EXPECT_FLOAT_EQ(value, 40.0f) << "nothing set before 1.4";
}

// Plain text functions, so no world or context is made. Text without a readable major and minor
// number counts as too old, including null and the empty string.
TEST(GlRendererVersion, FourteenOrLaterFromTheVersionString) {
  struct Case {
    const char* text;
    BYTE expected;
  };
  // The minor number is compared as a number: 1.10 is later than 1.4, though as text it would sort
  // before it. Whatever follows the two numbers is ignored.
  const Case cases[] = {
      {"1.3.1", 0}, {"1.4.0", 1}, {"2.1 Mesa 7.0", 1}, {"1.2", 0}, {"1.10", 1},
      {"4.5 (Compatibility Profile) Mesa 22.3.6", 1}, {"1", 0}, {"OpenGL", 0}, {"", 0}, {nullptr, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(IsVersion14OrLater(c.text), c.expected) << (c.text ? c.text : "null");
  EXPECT_TRUE(ExtensionListed("GL_EXT_a GL_ARB_multitexture GL_EXT_b", "GL_ARB_multitexture"));
  EXPECT_TRUE(ExtensionListed("GL_ARB_multitexture", "GL_ARB_multitexture"));
  // The two names share the beginning GL_ARB_multi, so a match on part of the name is not enough.
  EXPECT_FALSE(ExtensionListed("GL_ARB_multisample", "GL_ARB_multitexture"));
  EXPECT_FALSE(ExtensionListed(nullptr, "GL_ARB_multitexture"));
}

TEST(GlRenderer, LightsFromTheWorldsRecords) {
  GlWorld w;
  ASSERT_EQ(w.loadResult, RESULT_OK);
  // OpenGL transforms a light position by the model-view matrix current when it is set, and
  // returns the transformed value. With the identity loaded, the positions read back equal those
  // in the records.
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  WorldLight& directional = w.data->lights[0];
  directional.enabledInUse = 1;
  directional.type = 0;
  // The vector (3, 0, 4) has length 5, so normalising gives (0.6, 0, 0.8). The renderer writes
  // that into the record's direction as well as into the GL light.
  directional.position[0] = 3.0f;
  directional.position[1] = 0.0f;
  directional.position[2] = 4.0f;
  directional.ambient = 0.25f;
  directional.diffuse = 0.5f;
  directional.specular = 0.75f;
  WorldLight& point = w.data->lights[1];
  point.enabledInUse = 1;
  point.type = 1;
  point.position[0] = 10.0f;
  point.position[1] = 20.0f;
  point.position[2] = 30.0f;
  // A stale direction, set so that the check below can see the point light's record being zeroed.
  point.direction[0] = 5.0f;
  // For LightingInit, -1 means all the world's lights. LightInit takes one index and refuses -1,
  // as the end of this test shows.
  ASSERT_EQ(w.renderer->LightingInit(-1), RESULT_OK);

  EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
  EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
  EXPECT_FLOAT_EQ(directional.direction[0], 0.6f);
  EXPECT_FLOAT_EQ(directional.direction[2], 0.8f);
  float v[4];
  glGetLightfv(GL_LIGHT0, GL_POSITION, v);
  EXPECT_NEAR(v[0], 0.6f, 1e-6f);
  EXPECT_NEAR(v[2], 0.8f, 1e-6f);
  EXPECT_EQ(v[3], 0.0f) << "a direction";
  glGetLightfv(GL_LIGHT0, GL_AMBIENT, v);
  EXPECT_FLOAT_EQ(v[0], 0.25f);
  EXPECT_FLOAT_EQ(v[3], 1.0f);
  glGetLightfv(GL_LIGHT0, GL_DIFFUSE, v);
  EXPECT_FLOAT_EQ(v[1], 0.5f);
  glGetLightfv(GL_LIGHT0, GL_SPECULAR, v);
  EXPECT_FLOAT_EQ(v[2], 0.75f);
  glGetLightfv(GL_LIGHT0, GL_CONSTANT_ATTENUATION, v);
  EXPECT_FLOAT_EQ(v[0], 1.0f);

  EXPECT_EQ(point.direction[0], 0.0f) << "a point light has no direction";
  glGetLightfv(GL_LIGHT1, GL_POSITION, v);
  EXPECT_FLOAT_EQ(v[0], 10.0f);
  EXPECT_FLOAT_EQ(v[2], 30.0f);
  // A fourth coordinate of 1 makes this a place in the scene, where the 0 of the first light makes
  // it a direction.
  EXPECT_EQ(v[3], 1.0f);
  glGetMaterialfv(GL_FRONT, GL_SHININESS, v);
  EXPECT_FLOAT_EQ(v[0], 25.0f);
  glGetMaterialfv(GL_BACK, GL_EMISSION, v);
  EXPECT_EQ(v[0], 0.0f);
  EXPECT_EQ(v[3], 1.0f);

  // LightInit reads the record again at each call, so clearing the flag has no effect on GL_LIGHT1
  // until the call is made.
  point.enabledInUse = 0;
  EXPECT_EQ(w.renderer->LightInit(1), RESULT_OK);
  EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
  EXPECT_EQ(w.renderer->LightInit(2), RESULT_FAIL) << "the world has two lights";
  EXPECT_EQ(w.renderer->LightInit(-1), RESULT_FAIL);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The refusal is not reported as an error: the call succeeds, fullscreen falls to 0, the requested
// width is kept and the context stays current.
TEST(GlRenderer, ARefusedFullScreenModeGoesOnInAWindow) {
  GlWorld w;
  ASSERT_EQ(w.loadResult, RESULT_OK);
  // No display offers 8 bits per pixel.
  EXPECT_EQ(w.renderer->SetDisplayMode(w.window.handle(), 1001, 701, 1, 8, 0), RESULT_OK);
  EXPECT_EQ(w.data->fullscreen, 0);
  EXPECT_EQ(w.data->virtualWidth, 1001);
  EXPECT_EQ(wglGetCurrentContext(), w.renderer->GetState().renderContext);
  // Goes back to the window's real size in a mode that needs no display change.
  EXPECT_EQ(w.renderer->SetDisplayMode(w.window.handle(), 128, 96, 0, 32, 0), RESULT_OK);
}

// The context is detached from one window and attached to another without being made again. Its
// display lists live in the context, so meshes need no new commit.
TEST(GlRenderer, TheContextFollowsAWindowMadeAgain) {
  GlWorld w;
  ASSERT_EQ(w.loadResult, RESULT_OK);
  C3DObject* quad = MakeScreenQuad(w.renderer, 0x8010, 0x8000, {16, 16, 48, 48}, 0xFF00FF00);
  ASSERT_NE(quad, nullptr);
  // Kept to compare by handle later: the second window must get this same context, not a new one.
  HGLRC context = w.renderer->GetState().renderContext;
  // With 1 as its argument, ReleaseDisplayMode lets go of the device context and makes nothing
  // current, but keeps the render context for the SetDisplayMode call that also ends in 1.
  ASSERT_EQ(w.renderer->ReleaseDisplayMode(1), RESULT_OK);
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  EXPECT_EQ(w.renderer->GetState().deviceContext, nullptr);
  {
    // The second window lives only inside this block, so the context must be released from it
    // before the block closes.
    GlTestWindow second(128, 96);
    ASSERT_NE(second.handle(), nullptr);
    ASSERT_EQ(w.renderer->SetDisplayMode(second.handle(), 128, 96, 0, 32, 1), RESULT_OK);
    EXPECT_EQ(wglGetCurrentContext(), context);
    EXPECT_EQ(w.renderer->GetState().window, second.handle());
    // The mesh committed before the change draws from its display list on the new window.
    w.ClearTo(0xFF000000);
    quad->Render();
    // The quad spans 16 to 48 both ways, so (32, 32) lies inside it and (100, 80) outside, where
    // the black clear must remain.
    EXPECT_EQ(w.Pixel(32, 32) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(w.Pixel(100, 80) & 0xFFFFFF, 0x000000u);
    ASSERT_EQ(w.renderer->ReleaseDisplayMode(1), RESULT_OK);
  }
  // The first window takes the context back, so the quad is deleted with a context current.
  ASSERT_EQ(w.renderer->SetDisplayMode(w.window.handle(), 128, 96, 0, 32, 1), RESULT_OK);
  EXPECT_EQ(w.renderer->DeleteObject(quad), RESULT_OK);
}

TEST(GlRenderer, FactoriesMakeTheOpenGlKinds) {
  GlWorld w;
  ASSERT_EQ(w.loadResult, RESULT_OK);
  C3DEngineGL* r = w.renderer;
  // Kind 6 sets both 0x2 and 0x4. The normal mesh wins here, while 0x4 alone on the next call
  // gives the multi-texture kind.
  C3DObject* normal = r->CreateObject(6, 0);
  EXPECT_NE(dynamic_cast<C3DObjectNormalGL*>(normal), nullptr) << "bit 2 is tested first";
  C3DObject* multi = r->CreateObject(0x4, 0);
  EXPECT_NE(dynamic_cast<C3DObjectMultiTexturesGL*>(multi), nullptr);
  // 0x18 holds 0x8 and 0x10 and gives point sprites; 0x28010 has 0x10 without 0x8 and gives a
  // screen object. Flags above these bits do not choose a kind, so 0x20000 alone is unknown.
  C3DObject* sprites = r->CreateObject(0x18, 0);
  EXPECT_NE(dynamic_cast<C3DObjectPointSpriteGL*>(sprites), nullptr);
  C3DObject* screen = r->CreateObject(0x28010, 0x20C29);
  EXPECT_NE(dynamic_cast<C3DObjectScreenGL*>(screen), nullptr);
  EXPECT_EQ(r->CreateObject(0x20000, 0), nullptr);
  EXPECT_EQ(w.data->lastResult, RESULT_UNKNOWN_KIND);

  // Clears the error left by the unknown object kind; otherwise the check after the unknown index
  // type could not tell whether a new one was set.
  w.data->lastResult = 0;
  EXPECT_NE(dynamic_cast<C3DObjectIndex16GL*>(r->CreateObjectIndex(4, kIndex16)), nullptr);
  EXPECT_NE(dynamic_cast<C3DObjectIndex32GL*>(r->CreateObjectIndex(4, kIndex32)), nullptr);
  EXPECT_EQ(r->CreateObjectIndex(4, 3), nullptr);
  EXPECT_EQ(w.data->lastResult, 0) << "an unknown index type leaves the last error";
  EXPECT_NE(dynamic_cast<C3DTextureGL*>(r->CreateTexture(1, 0)), nullptr);
  EXPECT_NE(dynamic_cast<C3DShaderGL*>(r->CreateShader(0, 0)), nullptr);
  EXPECT_NE(dynamic_cast<C3DStencilShadowGL*>(r->CreateStencilShadow(2, 0x80000000)), nullptr);
  EXPECT_EQ(r->CheckStencilShadowCaps(), RESULT_OK);

  for (C3DObject* o : {normal, multi, sprites, screen}) EXPECT_EQ(r->DeleteObject(o), RESULT_OK);
  EXPECT_EQ(r->DeleteObject(normal), RESULT_FAIL) << "gone";
  // The index objects, texture, shader and shadow left here go in the shutdown sweep.
}

TEST(GlRendererPalette, MadeOnlyForFormatsThatNeedOne) {
  PIXELFORMATDESCRIPTOR rgb = {};
  rgb.nSize = sizeof rgb;
  rgb.iPixelType = PFD_TYPE_RGBA;
  rgb.dwFlags = PFD_NEED_PALETTE;
  // Eight bits split as three red, three green and two blue, from the lowest bit up. All 256 index
  // values are thus valid colours.
  rgb.cColorBits = 8;
  rgb.cRedBits = 3;
  rgb.cRedShift = 0;
  rgb.cGreenBits = 3;
  rgb.cGreenShift = 3;
  rgb.cBlueBits = 2;
  rgb.cBlueShift = 6;
  HDC screen = GetDC(nullptr);
  HPALETTE palette = MakeFormatPalette(screen, rgb);
  ASSERT_NE(palette, nullptr);
  // With no buffer given, GetPaletteEntries returns the number of entries in the palette.
  EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 256u);
  PALETTEENTRY entries[256];
  ASSERT_EQ(GetPaletteEntries(palette, 0, 256, entries), 256u);
  // Each field is stretched to 0..255 by integer division. Index 200 is binary 11001000: red 0,
  // green 1 and blue 3, which give 0, 36 and 255.
  for (UINT i : {0u, 1u, 7u, 8u, 63u, 64u, 200u, 255u}) {
    EXPECT_EQ(entries[i].peRed, ((i >> 0) & 7) * 255 / 7) << i;
    EXPECT_EQ(entries[i].peGreen, ((i >> 3) & 7) * 255 / 7) << i;
    EXPECT_EQ(entries[i].peBlue, ((i >> 6) & 3) * 255 / 3) << i;
    EXPECT_EQ(entries[i].peFlags, 0) << i;
  }
  EXPECT_TRUE(DeleteObject(palette));

  // A colour-index format gets a palette without asking for one by flag. Four bits make 16
  // entries, of which the first four are fixed as black, red, green and blue.
  PIXELFORMATDESCRIPTOR indexed = {};
  indexed.iPixelType = PFD_TYPE_COLORINDEX;
  indexed.cColorBits = 4;
  palette = MakeFormatPalette(screen, indexed);
  ASSERT_NE(palette, nullptr);
  ASSERT_EQ(GetPaletteEntries(palette, 0, 16, entries), 16u);
  const BYTE expected[4][3] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(entries[i].peRed, expected[i][0]);
    EXPECT_EQ(entries[i].peGreen, expected[i][1]);
    EXPECT_EQ(entries[i].peBlue, expected[i][2]);
    EXPECT_EQ(entries[i].peFlags, PC_NOCOLLAPSE);
  }
  EXPECT_EQ(entries[4].peFlags, 0) << "the rest as the system gave them";
  EXPECT_TRUE(DeleteObject(palette));

  // The same RGBA type but without PFD_NEED_PALETTE, so the null result means that no palette is
  // wanted.
  PIXELFORMATDESCRIPTOR plain = rgb;
  plain.dwFlags = PFD_SUPPORT_OPENGL;
  plain.cColorBits = 32;
  EXPECT_EQ(MakeFormatPalette(screen, plain), nullptr);
}
