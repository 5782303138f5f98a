/*
 * Turns GLSL fragment source into a linked ARB program and installs it around draws. Each Create
 * method releases the old shader, lets the base class take the source, then passes the text to
 * Build, which fills m_shader and m_program. Prepare, Enable and Disable test m_program, so after
 * a failed build they do nothing. Disable follows Enable, with m_thirdUnitOn carrying over whether
 * unit 2 needs switching off.
 */
#include "C3DShaderGL.h"

#include <climits>

#include "C3DTexture.h"
#include "GLRendererState.h"
#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "WorldData.h"
#include "wgl/OpenGL.h"

namespace {

// The render options textures are applied with: every option but wireframe and the recorded states.
constexpr DWORD kShaderTextureOptions = 0x18C3F;

// The entry points are pointers that may be null; one missing pointer refuses the whole feature,
// so code behind this test can call them all.
bool ShaderObjectsLoaded() {
  return glCreateShaderObjectARB && glShaderSourceARB && glCompileShaderARB && glCreateProgramObjectARB &&
         glAttachObjectARB && glLinkProgramARB && glDetachObjectARB && glDeleteObjectARB &&
         glGetObjectParameterivARB && glUseProgramObjectARB && glGetUniformLocationARB && glUniform1iARB;
}

}  // namespace

C3DShaderGL::C3DShaderGL(WorldData* worldData) : C3DShader(worldData) {}

C3DShaderGL::~C3DShaderGL() { DeleteObjects(); }

void C3DShaderGL::DeleteObjects() {
  if (!ShaderObjectsLoaded()) {
    m_shader = m_program = 0;
    return;
  }
  // GL only marks a shader for deletion while it is attached, so it is detached first.
  if (m_program && m_shader) glDetachObjectARB(m_program, m_shader);
  if (m_program) glDeleteObjectARB(m_program);
  if (m_shader) glDeleteObjectARB(m_shader);
  m_program = 0;
  m_shader = 0;
}

HRESULT C3DShaderGL::Release() {
  HRESULT result = C3DShader::Release();
  DeleteObjects();
  return result;
}

HRESULT C3DShaderGL::Refused(HRESULT result) {
  // Only a missing or failing extension reaches lastResult; a compile or link error is just
  // returned.
  if (result == RESULT_NOT_CREATED && m_pWorldData) m_pWorldData->lastResult = result;
  DeleteObjects();
  return result;
}

HRESULT C3DShaderGL::Build(const char* text, DWORD size) {
  if (!ShaderObjectsLoaded()) return Refused(RESULT_NOT_CREATED);
  // glShaderSourceARB takes a signed length and reads a negative one as null-terminated text: a
  // size of 0x80000000 would become negative, so it is refused. Within the limit the text needs no
  // terminator.
  if (!text || size > DWORD(INT_MAX)) return RESULT_FAIL;
  m_shader = glCreateShaderObjectARB(GL_FRAGMENT_SHADER_ARB);
  if (!m_shader) return Refused(RESULT_NOT_CREATED);
  const GLcharARB* source = text;
  GLint length = GLint(size);
  glShaderSourceARB(m_shader, 1, &source, &length);
  glCompileShaderARB(m_shader);
  GLint compiled = 0;
  glGetObjectParameterivARB(m_shader, GL_OBJECT_COMPILE_STATUS_ARB, &compiled);
  if (!compiled) return Refused(RESULT_FAIL);
  m_program = glCreateProgramObjectARB();
  if (!m_program) return Refused(RESULT_NOT_CREATED);
  glAttachObjectARB(m_program, m_shader);
  glLinkProgramARB(m_program);
  GLint linked = 0;
  glGetObjectParameterivARB(m_program, GL_OBJECT_LINK_STATUS_ARB, &linked);
  if (!linked) return Refused(RESULT_FAIL);
  return RESULT_OK;
}

HRESULT C3DShaderGL::CreateFromAddress(const void* data, DWORD size, const WCHAR* name) {
  Release();
  HRESULT kept = C3DShader::CreateFromAddress(data, size, name);
  if (kept < 0) return kept;
  return Build(static_cast<const char*>(data), size);
}

HRESULT C3DShaderGL::BuildRead(HRESULT read, char* text, DWORD size) {
  // A failed read keeps its own result code. The text can be freed on both paths because
  // glShaderSourceARB copies it.
  HRESULT built = read < 0 ? read : Build(text, size);
  ENGINE_FREE(text);
  return built;
}

HRESULT C3DShaderGL::CreateFromPacker(PackHandle* entry) {
  Release();
  HRESULT kept = C3DShader::CreateFromPacker(entry);
  if (kept < 0) return kept;
  char* text = nullptr;
  DWORD size = 0;
  HRESULT read = ReadPackerText(entry, &text, &size);
  return BuildRead(read, text, size);
}

HRESULT C3DShaderGL::CreateFromFile(const WCHAR* path) {
  Release();
  HRESULT kept = C3DShader::CreateFromFile(path);
  if (kept < 0) return kept;
  char* text = nullptr;
  DWORD size = 0;
  HRESULT read = ReadFileText(path, &text, &size);
  return BuildRead(read, text, size);
}

void C3DShaderGL::Prepare(C3DTexture* texture, DWORD level) {
  if (m_program && texture) texture->CopyFromScreen(0, 1, 0, level);
}

void C3DShaderGL::Enable(C3DTexture* t0, C3DTexture* t1, C3DTexture* t2) {
  if (!m_program) return;
  // glUniform1iARB writes to the installed program, so this comes before the samplers are set.
  glUseProgramObjectARB(m_program);
  if (t2) {
    t2->Apply(kShaderTextureOptions, 2);
    // Without multitexturing, Apply ignores the stage and uses the current unit, so Disable has no
    // third unit to switch off.
    m_thirdUnitOn = GLMultitexture(m_pWorldData);
  }
  if (t1) t1->Apply(kShaderTextureOptions, 1);
  if (t0) t0->Apply(kShaderTextureOptions, 0);
  static const char* const kSamplers[3] = {"Texture0", "Texture1", "Texture2"};
  for (GLint unit = 0; unit < 3; ++unit) {
    GLint location = glGetUniformLocationARB(m_program, kSamplers[unit]);
    // The location is -1 for a sampler that the program does not use.
    if (location >= 0) glUniform1iARB(location, unit);
  }
}

void C3DShaderGL::Disable() {
  if (!m_program) return;
  glUseProgramObjectARB(0);
  // The meshes switch units 0 and 1 off before they draw; nothing else would switch off unit 2.
  if (m_thirdUnitOn && glActiveTextureARB) {
    GLOutsideCache outside(m_pWorldData);
    glActiveTextureARB(GL_TEXTURE0_ARB + 2);
    glDisable(GL_TEXTURE_2D);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    m_thirdUnitOn = false;
  }
}
