/*
 * Draws a scaled window's frames into an offscreen framebuffer and stretches the result onto the
 * window. WglRouteFrames decides whether scaling is needed, makes the object at the client size
 * and binds it; WglShowScaledFrame copies it to the window and leaves framebuffer 0 bound. Routing
 * therefore has to run again before the next frame is drawn. The calls share one table of OpenGL
 * functions, and the caller's WglScaledFrame holds the ids, the size and whether frames are being
 * redirected.
 */
#include "WglScaledFrame.h"

#include <GL/glew.h>
#include <SDL.h>

#include "win32/Win32Sdl.h"
#include "win32/Win32Window.h"
#include "win32/Win32X11Window.h"

namespace {

// Taken from the context itself: the renderer loads its extension functions only after its first
// make-current, and this layer must not depend on that.
struct FramebufferFunctions {
  PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
  PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
  PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
  PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
  PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
  PFNGLBLITFRAMEBUFFERPROC blitFramebuffer = nullptr;

  // blitFramebuffer doubles as the mark that the table is complete: it is stored last, and only
  // when all ten functions were found. After a partial result the next call looks them up again.
  bool Load() {
    if (blitFramebuffer) return true;
    auto get = [](const char* name) { return SDL_GL_GetProcAddress(name); };
    genFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(get("glGenFramebuffers"));
    deleteFramebuffers = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(get("glDeleteFramebuffers"));
    bindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(get("glBindFramebuffer"));
    framebufferRenderbuffer = reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(get("glFramebufferRenderbuffer"));
    checkFramebufferStatus = reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(get("glCheckFramebufferStatus"));
    genRenderbuffers = reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(get("glGenRenderbuffers"));
    deleteRenderbuffers = reinterpret_cast<PFNGLDELETERENDERBUFFERSPROC>(get("glDeleteRenderbuffers"));
    bindRenderbuffer = reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(get("glBindRenderbuffer"));
    renderbufferStorage = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(get("glRenderbufferStorage"));
    PFNGLBLITFRAMEBUFFERPROC blit = reinterpret_cast<PFNGLBLITFRAMEBUFFERPROC>(get("glBlitFramebuffer"));
    if (!genFramebuffers || !deleteFramebuffers || !bindFramebuffer || !framebufferRenderbuffer ||
        !checkFramebufferStatus || !genRenderbuffers || !deleteRenderbuffers || !bindRenderbuffer ||
        !renderbufferStorage || !blit)
      return false;
    blitFramebuffer = blit;
    return true;
  }
};

FramebufferFunctions& F() {
  static FramebufferFunctions functions;
  return functions;
}

// Ids of 0 are skipped, so a frame that was never made, or was freed already, can be passed even
// while the function table is empty.
void Free(WglScaledFrame* f) {
  if (f->framebuffer) F().deleteFramebuffers(1, &f->framebuffer);
  if (f->colour) F().deleteRenderbuffers(1, &f->colour);
  if (f->depthStencil) F().deleteRenderbuffers(1, &f->depthStencil);
  f->framebuffer = f->colour = f->depthStencil = 0;
  f->width = f->height = 0;
}

// On success the new framebuffer is left bound. On failure framebuffer 0 is bound and the frame is
// all zeros, so the next routing tries again.
bool Make(WglScaledFrame* f, int width, int height) {
  Free(f);
  FramebufferFunctions& gl = F();
  gl.genRenderbuffers(1, &f->colour);
  gl.bindRenderbuffer(GL_RENDERBUFFER, f->colour);
  gl.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  gl.genRenderbuffers(1, &f->depthStencil);
  gl.bindRenderbuffer(GL_RENDERBUFFER, f->depthStencil);
  // One packed buffer holds 24 bits of depth and 8 of stencil, as the window's own format does.
  // That is why the same id is attached at both points below.
  gl.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  gl.bindRenderbuffer(GL_RENDERBUFFER, 0);
  gl.genFramebuffers(1, &f->framebuffer);
  gl.bindFramebuffer(GL_FRAMEBUFFER, f->framebuffer);
  gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, f->colour);
  gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, f->depthStencil);
  gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, f->depthStencil);
  if (gl.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
    Free(f);
    return false;
  }
  f->width = width;
  f->height = height;
  return true;
}

void DrawableSize(SDL_Window* sdl, int* w, int* h) {
  *w = *h = 0;
  SDL_GL_GetDrawableSize(sdl, w, h);
  // Asked after SDL, so that for a full-screen window a size written here replaces SDL's drawable
  // size.
  if (SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN) Win32X11WindowSize(sdl, w, h);
}

}  // namespace

void WglRouteFrames(WglScaledFrame* f, HWND window, SDL_Window* sdl) {
  int w = 0, h = 0;
  DrawableSize(sdl, &w, &h);
  RECT client{0, 0, 0, 0};
  // The tests run from left to right, so the OpenGL functions are looked up only once the window
  // is known to be scaled and its client area is not empty.
  const bool scaled = Win32ScaledPicture(sdl, w, h, nullptr) && GetClientRect(window, &client) && client.right > 0 &&
                      client.bottom > 0 && F().Load();
  if (!scaled) {
    // bound becomes true only after Load succeeded, so the function pointer is valid here. The
    // object itself is kept, and is used again if scaling returns at the same size.
    if (f->bound) F().bindFramebuffer(GL_FRAMEBUFFER, 0);
    f->bound = false;
    return;
  }
  // The object is made again only when the client size changed or none exists: going from 640 x
  // 480 to 800 x 600 remakes it once, and later frames at 800 x 600 reuse it. After a failure
  // frames go straight to the window.
  if ((f->width != client.right || f->height != client.bottom || !f->framebuffer) &&
      !Make(f, client.right, client.bottom)) {
    f->bound = false;
    return;
  }
  F().bindFramebuffer(GL_FRAMEBUFFER, f->framebuffer);
  f->bound = true;
}

void WglShowScaledFrame(const WglScaledFrame& f, SDL_Window* sdl) {
  if (!f.bound || !f.framebuffer) return;
  int w = 0, h = 0;
  DrawableSize(sdl, &w, &h);
  // Starts as the whole surface. Its y counts from the top, while the blit below counts from the
  // bottom: with h 1080, y 100 and height 900, the picture goes to rows 80 to 980.
  SDL_Rect to{0, 0, w, h};
  Win32ScaledPicture(sdl, w, h, &to);
  FramebufferFunctions& gl = F();
  // The renderer's clear colour, masks and scissor stay as it left them.
  glPushAttrib(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
  // Drawing goes to the window and reading comes from the object, so the clear below blackens the
  // window without touching the picture. What the picture then leaves uncovered forms the bars.
  gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  gl.bindFramebuffer(GL_READ_FRAMEBUFFER, f.framebuffer);
  // A scissor left on would cut both the clear and the blit, and a colour mask would keep the
  // clear from some channels.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // Rows run from the bottom in both.
  gl.blitFramebuffer(0, 0, f.width, f.height, to.x, h - to.y - to.h, to.x + to.w, h - to.y, GL_COLOR_BUFFER_BIT,
                     to.w == f.width && to.h == f.height ? GL_NEAREST : GL_LINEAR);
  glPopAttrib();
  // Framebuffer bindings are not among the pushed attributes, so they are set back by hand.
  gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
}

void WglDropScaledFrame(WglScaledFrame* f) {
  // If the functions cannot be loaded, no object was ever made and there is nothing to free.
  if (F().Load()) {
    if (f->bound) F().bindFramebuffer(GL_FRAMEBUFFER, 0);
    Free(f);
  }
  f->bound = false;
}
