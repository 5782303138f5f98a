/*
 * Keeps a text, borrowed or copied, and hands it at draw time to a callback with position, colour
 * and scale. SetText and SetTextPointer both drop the previous text through FreeText, and
 * m_ownsText records whether it has to be freed. Render draws at the stored position, so the world
 * matrix must be up to date by then.
 */
#include "C3DContainerText.h"

#include "OrvaneMemory.h"
#include "OrvaneResult.h"
#include "OrvaneStrings.h"
#include "WorldAccess.h"

C3DContainerText::C3DContainerText(WorldData* worldData, DWORD kind, bool ownerFlag)
    : C3DContainer(worldData, kind, ownerFlag) {}

C3DContainerText::~C3DContainerText() { FreeText(); }

void C3DContainerText::FreeText() {
  if (m_ownsText) ENGINE_FREE(const_cast<WCHAR*>(m_text));
  m_text = nullptr;
  m_ownsText = false;
}

void C3DContainerText::SetDrawCallback(ContainerTextCallback callback) { m_callback = callback; }
void C3DContainerText::SetUserData(void* data) { m_pUserData = data; }

void C3DContainerText::SetTextScale(float x, float y) {
  m_textScale[0] = x;
  m_textScale[1] = y;
}

void C3DContainerText::SetDrawFlags(WORD flags) { m_drawFlags = flags; }
void C3DContainerText::SetValue(WORD value) { m_value = value; }

void C3DContainerText::SetTextPointer(const WCHAR* text) {
  // FreeText also clears the ownership flag, which keeps the borrowed pointer from being freed
  // later.
  FreeText();
  m_text = text;
}

HRESULT C3DContainerText::SetText(const WCHAR* text) {
  FreeText();
  if (!text) return RESULT_OK;
  // The old text is already gone here, so a failed copy leaves the container with no text.
  WCHAR* copy = StrDup(text);
  if (!copy) return RESULT_OUT_OF_MEMORY;
  m_text = copy;
  m_ownsText = true;
  return RESULT_OK;
}

WORD C3DContainerText::GetValue() { return m_value; }
const WCHAR* C3DContainerText::GetText() { return m_text; }

void C3DContainerText::Draw(const float* position) {
  if (!m_callback || !m_text) return;
  Vector3 axes;
  WorldMath(m_pWorldData)->GetScale(&axes, &m_worldMatrix);
  // A matrix scale of 1.5 and a text scale of 2 give 3. The text scale starts at 0, so
  // SetTextScale has to be called for a size above 0.
  const float scale[2] = {axes.x * m_textScale[0], axes.y * m_textScale[1]};
  m_callback(position, m_color, scale, m_drawFlags, m_text, m_pUserData);
}

void C3DContainerText::Render() {
  Draw(m_position);
  RenderChildren(nullptr);
}

void C3DContainerText::RenderWithMatrix(Matrix4* matrix) {
  if (!matrix) {
    Render();
    return;
  }
  Vector3 t;
  WorldMath(m_pWorldData)->GetTranslation(&t, matrix);
  const float position[3] = {t.x, t.y, t.z};
  Draw(position);
  RenderChildren(matrix);
}
