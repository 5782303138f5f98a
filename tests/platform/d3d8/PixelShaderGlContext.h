// A hidden SDL window with an OpenGL 2.x compatibility context, for compiling translated pixel
// shaders and reading back the colour they draw over a full-screen quad.
#pragma once

#include <GL/glew.h>
#include <SDL.h>

#include <array>
#include <string>
#include <vector>

#include "win32/Win32Libraries.h"

class PixelShaderGlContext {
 public:
  static constexpr int kSize = 8;

  PixelShaderGlContext() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      reason_ = std::string("SDL video: ") + SDL_GetError();
      return;
    }
    videoStarted_ = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    window_ =
        SDL_CreateWindow("pixel shader test", 0, 0, kSize, kSize, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window_) {
      reason_ = std::string("SDL window: ") + SDL_GetError();
      return;
    }
    context_ = SDL_GL_CreateContext(window_);
    Win32KeepLoadedLibraries();
    if (!context_) {
      reason_ = std::string("GL context: ") + SDL_GetError();
      return;
    }
    glewExperimental = GL_TRUE;
    GLenum glew = glewInit();
    // Without a GLX display (the offscreen driver runs on EGL) glewInit answers
    // GLEW_ERROR_NO_GLX_DISPLAY although the entry points load.
    if ((glew != GLEW_OK && glew != 4) || !glCreateShader || !glGenFramebuffers) {
      reason_ = "GLEW could not load the OpenGL 2 entry points";
      return;
    }
    // Drawing goes to a framebuffer object so that the read-back does not depend on the window.
    glGenRenderbuffers(1, &colour_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      reason_ = "incomplete framebuffer";
      return;
    }
    glViewport(0, 0, kSize, kSize);
    ready_ = true;
  }

  ~PixelShaderGlContext() {
    if (context_) {
      for (GLuint t : textures_) glDeleteTextures(1, &t);
      if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
      if (colour_) glDeleteRenderbuffers(1, &colour_);
      SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  bool ready() const { return ready_; }
  const std::string& reason() const { return reason_; }

  // Compiles and links the fragment shader (fixed-function vertex stage); 0 and a log on failure.
  GLuint Build(const std::string& fragment, std::string* log) {
    GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
    const char* text = fragment.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      *log = "compile: " + ShaderLog(shader);
      glDeleteShader(shader);
      return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, shader);
    glLinkProgram(program);
    glDeleteShader(shader);
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
      char buffer[2048] = {};
      glGetProgramInfoLog(program, sizeof buffer - 1, nullptr, buffer);
      *log = std::string("link: ") + buffer;
      glDeleteProgram(program);
      return 0;
    }
    return program;
  }

  void DeleteProgram(GLuint program) {
    glDeleteProgram(program);
  }

  // A texture of one colour (RGBA bytes) bound to a stage; the shader's sampler sN reads it.
  void BindSolidTexture(int stage, std::array<unsigned char, 4> rgba) {
    std::vector<unsigned char> pixels;
    for (int i = 0; i < 4; ++i) pixels.insert(pixels.end(), rgba.begin(), rgba.end());
    GLuint texture = 0;
    glGenTextures(1, &texture);
    textures_.push_back(texture);
    glActiveTexture(GL_TEXTURE0 + stage);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glActiveTexture(GL_TEXTURE0);
  }

  struct Vertex {
    float diffuse[4] = {1, 1, 1, 1};
    float specular[3] = {0, 0, 0};
    float texCoord[4] = {0.5f, 0.5f, 0, 1};
  };

  // Draws a quad over the whole target with the program, the same colours and coordinates at
  // each corner, and reads back the centre pixel as RGBA bytes.
  std::array<int, 4> Draw(GLuint program, const Vertex& vertex,
                          const std::vector<std::array<float, 4>>& constants) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program);
    for (int s = 0; s < 4; ++s) {
      std::string name = "s" + std::to_string(s);
      GLint at = glGetUniformLocation(program, name.c_str());
      if (at >= 0) glUniform1i(at, s);
    }
    GLint c = glGetUniformLocation(program, "c");
    if (c >= 0 && !constants.empty())
      glUniform4fv(c, static_cast<GLsizei>(constants.size()), constants[0].data());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    static const float kCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    glBegin(GL_QUADS);
    for (const auto& corner : kCorners) {
      glColor4fv(vertex.diffuse);
      glSecondaryColor3fv(vertex.specular);
      for (int unit = 0; unit < 4; ++unit) glMultiTexCoord4fv(GL_TEXTURE0 + unit, vertex.texCoord);
      glVertex2fv(corner);
    }
    glEnd();
    glUseProgram(0);
    unsigned char pixel[4] = {};
    glReadPixels(kSize / 2, kSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
  }

 private:
  static std::string ShaderLog(GLuint shader) {
    char buffer[2048] = {};
    glGetShaderInfoLog(shader, sizeof buffer - 1, nullptr, buffer);
    return buffer;
  }

  bool videoStarted_ = false;
  bool ready_ = false;
  std::string reason_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  GLuint framebuffer_ = 0;
  GLuint colour_ = 0;
  std::vector<GLuint> textures_;
};
