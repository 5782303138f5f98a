// A layered screen kind for the tests, with parameter records of its own, and the helpers that
// build its files with the tools' writers: raw files by the raw writer, models and .ani.3dx files
// by the mesh writer.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "C3DObject.h"
#include "CStreamMemory.h"
#include "GameTestWorld.h"
#include "MeshWriter.h"
#include "OrvaneMemory.h"
#include "RawWriter.h"
#include "ScreenLayeredBase.h"

struct TestParam {
  ParamRecord head;
  DWORD extra;
};

class TestLayeredScreen : public ScreenLayeredBase {
 public:
  TestLayeredScreen(WorldData* worldData, WORD index, DWORD typeCode = kScreenTypeLayered)
      : ScreenLayeredBase(worldData, index) {
    m_typeCode = typeCode;
  }

  HRESULT AllocateParamRecords() override {
    ++allocations;
    m_pParams = ENGINE_CALLOC(m_paramCount, sizeof(TestParam));
    return m_pParams ? RESULT_OK : RESULT_OUT_OF_MEMORY;
  }
  ParamRecord* GetParamRecord(DWORD index) override {
    if (!m_pParams || index >= m_paramCount || INT(index) == recordless) return nullptr;
    return &static_cast<TestParam*>(m_pParams)[index].head;
  }
  // The models "<stem>.obj.3dx", ".ani.3dx" and ".col.3dx".
  HRESULT LoadReleaseModel() override { return LoadLayeredModels(stem.c_str()); }

  using ScreenLayeredBase::m_pFlagSnapshot;
  using ScreenLayeredBase::m_snapshotLength;

  int allocations = 0;
  INT recordless = -1;  // a parameter the kind keeps no record of
  std::u16string stem = u"_raw.full.Win32/_level_0";
};

// The bytes a raw-writer description gives; an empty result fails the test.
inline Bytes RawBytes(const std::string& text) {
  RawWriter writer;
  std::string error;
  EXPECT_TRUE(writer.Parse(text, &error)) << error;
  return writer.GetBytes();
}

// The .3dx and .ani.3dx images of a mesh-writer description.
inline Bytes MeshBytesOf(const std::string& text) {
  MeshWriter writer;
  std::string error;
  Bytes bytes;
  EXPECT_TRUE(writer.Parse(text, &error) && writer.MeshBytes(&bytes, &error)) << error;
  return bytes;
}
inline Bytes AnimationBytesOf(const std::string& text) {
  MeshWriter writer;
  std::string error;
  Bytes bytes;
  EXPECT_TRUE(writer.Parse(text, &error) && writer.AnimationBytes(&bytes, &error)) << error;
  return bytes;
}

// A read stream over bytes the caller keeps.
class ByteStream {
 public:
  explicit ByteStream(const Bytes& bytes) : stream_(STREAM_READ, static_cast<const void*>(bytes.data()), bytes.size()) {
    stream_.Open();
  }
  // The stream reads the caller's bytes in place: a temporary would be gone.
  explicit ByteStream(Bytes&&) = delete;
  CStream* get() { return &stream_; }

 private:
  CStreamMemory stream_;
};

// A screen made, loaded and read from a raw-writer description on the world (its Unload runs with
// the fixture).
class LoadedScreen {
 public:
  LoadedScreen(WorldData* wd, const std::string& description, DWORD typeCode = kScreenTypeLayered)
      : screen(wd, 0, typeCode), bytes_(RawBytes(description)) {
    loadResult = screen.Load();
    ByteStream s(bytes_);
    readResult = screen.ReadReleaseData(s.get());
  }
  ~LoadedScreen() { screen.Unload(); }

  TestLayeredScreen screen;
  HRESULT loadResult;
  HRESULT readResult;

 private:
  Bytes bytes_;
};

// A camera-style matrix into m (16 floats): scaled uniformly in x and y, then moved by (tx, ty).
inline void SetScaledMatrix(float* m, float scale, float tx, float ty) {
  for (int i = 0; i < 16; ++i) m[i] = 0.0f;
  m[0] = m[5] = scale;
  m[10] = m[15] = 1.0f;
  m[12] = tx;
  m[13] = ty;
}

// A mesh-writer description of count layers: 10 x 10 list quads side by side, 20 units apart.
inline std::string LayerQuads(int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += "layer l" + std::to_string(i) + " " + std::to_string(20 * i) + " 0 10 10 list\n";
  return text;
}

// A world whose pack holds "scene.obj.3dx" of count layer quads.
inline GameWorldOptions WorldWithScene(int count) {
  GameWorldOptions o;
  o.pack = {{"scene.obj.3dx", MeshBytesOf(LayerQuads(count))}};
  return o;
}

// The layer block of count default layers.
inline std::string DefaultLayers(int count) {
  std::string text = "layers\n";
  for (int i = 0; i < count; ++i) text += "layer\n";
  return text;
}

// A write stream over memory and what it holds.
#include "C3DObjectRawBuffer.h"
inline Bytes Written(const C3DObjectRawBuffer& buffer) { return Bytes(buffer.Bytes(), buffer.Bytes() + buffer.Size()); }
