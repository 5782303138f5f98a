// A container that draws a text through a callback of its owner, so that the engine needs no font.
#pragma once

#include "C3DContainer.h"

typedef void (*ContainerTextCallback)(const float* position, DWORD color, const float* scale, WORD drawFlags,
                                      const WCHAR* text, void* userData);

class C3DContainerText : public C3DContainer {
 public:
  C3DContainerText(WorldData* worldData, DWORD kind, bool ownerFlag);
  // Frees an owned text.
  ~C3DContainerText() override;

  // The text through the callback at the position of the last update, before the children; a
  // container without callback or text draws nothing.
  void Render() override;
  // The position comes from the outside matrix, the scale still from the world matrix.
  void RenderWithMatrix(Matrix4* matrix) override;

  virtual void SetDrawCallback(ContainerTextCallback callback);
  virtual void SetUserData(void* data);
  virtual void SetTextScale(float x, float y);
  virtual void SetDrawFlags(WORD flags);
  virtual void SetValue(WORD value);
  // Keeps the caller's pointer, not owned.
  virtual void SetTextPointer(const WCHAR* text);
  // Keeps an owned copy.
  virtual HRESULT SetText(const WCHAR* text);
  virtual WORD GetValue();
  virtual const WCHAR* GetText();

 protected:
  void FreeText();
  void Draw(const float* position);

  ContainerTextCallback m_callback = nullptr;
  void* m_pUserData = nullptr;
  float m_textScale[2] = {0.0f, 0.0f};
  WORD m_drawFlags = 0;
  WORD m_value = 0;
  bool m_ownsText = false;
  const WCHAR* m_text = nullptr;
};
