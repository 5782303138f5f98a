// What the font tests share: a world on a test renderer whose meshes record what each Render
// draws (colour, matrix, every group's vertices), a glyph file of known advances, and the free
// TrueType font of the system.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "C3DEngine.h"
#include "COrvaneFont.h"
#include "COrvaneFontEx.h"
#include "CWorld.h"
#include "FontRecords.h"
#include "ModuleRegistry.h"
#include "OrvaneResult.h"
#include "TestRenderer.h"
#include "WorldData.h"

typedef std::vector<unsigned char> Bytes;

// One vertex as the mesh held it when drawn.
struct DrawnVertex {
  float x, y, u, v;
  DWORD color;
};

// One group of one Render call.
struct DrawnGroup {
  INT firstVertex, vertexCount, primitiveCount, type, cull;
  C3DTexture* texture;
  std::vector<DrawnVertex> vertices;
};

struct DrawnMesh {
  DWORD color;
  DWORD renderOptions;
  Matrix4 matrix;
  std::vector<DrawnGroup> groups;
};

class CapturingRenderer;

class CapturingObject : public TestObject {
 public:
  CapturingObject(WorldData* worldData, CapturingRenderer* owner, DWORD kind);
  void Render() override;

 private:
  CapturingRenderer* m_capture;
};

class CapturingRenderer : public TestRenderer {
 public:
  explicit CapturingRenderer(WorldData* worldData) : TestRenderer(worldData) {}
  static CBaseObject* Make(WorldData* worldData) { return new (std::nothrow) CapturingRenderer(worldData); }

  C3DObject* CreateObject(DWORD kindFlags, DWORD renderOptions) override {
    DWORD kind = VertexKindOfFlags(kindFlags);
    if (!kind || refuseObjects) return nullptr;
    auto* object = new (std::nothrow) CapturingObject(m_pWorldData, this, kind);
    if (!object) return nullptr;
    return RegisterObject(object, kindFlags, renderOptions) < 0 ? nullptr : object;
  }

  std::vector<DrawnMesh> drawn;
  bool refuseObjects = false;
};

inline CapturingObject::CapturingObject(WorldData* worldData, CapturingRenderer* owner, DWORD kind)
    : TestObject(worldData, owner, kind), m_capture(owner) {}

inline void CapturingObject::Render() {
  DrawnMesh mesh;
  mesh.color = GetColor();
  mesh.renderOptions = GetRenderOptions();
  mesh.matrix = *GetMatrix();
  for (UINT g = 0; g < GetGroupCount(); ++g) {
    DrawnGroup group = {};
    INT firstIndex, indexCount, id;
    GetGroup(g, &group.firstVertex, &group.vertexCount, &firstIndex, &indexCount, &group.primitiveCount,
             &group.type, &group.cull, &id);
    group.texture = GetTexture(g, 0);
    for (INT i = 0; i < group.vertexCount; ++i) {
      Vector3 p;
      Vector2 t;
      DWORD c;
      GetVertex(UINT(group.firstVertex + i), &p, &c, &t, nullptr, nullptr);
      group.vertices.push_back(DrawnVertex{p.x, p.y, t.x, t.y, c});
    }
    mesh.groups.push_back(group);
  }
  m_capture->drawn.push_back(mesh);
  TestObject::Render();
}

// A loaded world on the capturing renderer, 1024 x 768.
class FontWorld {
 public:
  FontWorld() : world(new CWorld()), data(world->GetWorldData()) {
    ModuleRegistration* r = RegisterModule(MODULE_3D, data);
    r->descriptor = &g_RendererDescriptors[2];
    r->create = &CapturingRenderer::Make;
    r->destroy = &DestroyModuleInstance;
    loadResult = ValidPlatform(2, 0, 0, 0, data);
    if (loadResult >= 0) loadResult = world->Load(nullptr, 1024, 768, 32, 0, 0, 0, 1, u"", 0xFFFF, 0xFFFF);
    renderer = static_cast<CapturingRenderer*>(world->Get3DEngine());
  }
  ~FontWorld() {
    world->Unload();
    delete world;
  }
  FontWorld(const FontWorld&) = delete;
  FontWorld& operator=(const FontWorld&) = delete;

  CWorld* world;
  WorldData* data;
  CapturingRenderer* renderer = nullptr;
  HRESULT loadResult;
};

// The advance of a test glyph in units of sx: 'i' and '.' are half, 'W' and 'M' double, code 127
// and 200 have no glyph, every other code from 32 to 255 one.
inline float TestAdvance(DWORD code) {
  if (code == 'i' || code == '.') return 0.5f;
  if (code == 'W' || code == 'M') return 2.0f;
  if (code == 127 || code == 200 || code < 32 || code > 255) return 0.0f;
  return 1.0f;
}

// Reference size 10, atlas 1280 x 128: a rectangle (units / 128) wide advances units x sx, and
// every value is exact in floats.
inline FontMetrics TestMetrics() {
  FontMetrics m = {};
  m.referenceSize = 10;
  m.atlasWidth = 1280.0f;
  m.atlasHeight = 128.0f;
  return m;
}

inline FontRect TestRect(DWORD code) {
  if (TestAdvance(code) == 0.0f) return FontRect{};
  float left = float(code % 32) / 32.0f;
  float top = float((code / 32) % 8) / 8.0f;
  return FontRect{left, top, left + TestAdvance(code) / 128.0f, top + 1.0f / 8.0f};
}

// A glyph file of the test glyphs; records beyond code 255 hold the glyph of code 65.
inline Bytes TestGlyphFile(WORD version = kGlyphFileVersion) {
  std::vector<BYTE> out;
  AppendFontWord(&out, version);
  for (DWORD k = 0; k < kGlyphFileRecords; ++k) AppendFontRect(&out, TestRect(k + 32 < 256 ? k + 32 : 65));
  AppendFontMetrics(&out, TestMetrics());
  return Bytes(out.begin(), out.end());
}

// A screen font of capacity characters holding the test glyphs.
inline void LoadTestFont(COrvaneFont* font, UINT capacity = 1024) {
  ASSERT_EQ(font->Create(kFontScreenMesh, capacity), RESULT_OK);
  Bytes glyphs = TestGlyphFile();
  ASSERT_EQ(font->MakeGlyphDataFromAddress(glyphs.data(), DWORD(glyphs.size())), RESULT_OK);
}

inline std::u16string Wide(const char* text) {
  std::u16string s;
  for (; *text; ++text) s.push_back(char16_t(static_cast<unsigned char>(*text)));
  return s;
}

// The free TrueType fonts the setup installs: upright and oblique.
inline const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* kDejaVuSansOblique = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf";
inline bool HaveDejaVu() { return std::filesystem::exists(kDejaVuSans); }
