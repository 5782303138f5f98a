// What the texture, shader and texture slot tests share: a world on the test renderer that decodes
// real image files, small image files of each format, packs of them and a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ImageFiles.h"
#include "TempFolder.h"
#include "PackFixture.h"
#include "C3DEngine.h"
#include "C3DTextureRaw.h"
#include "OrvaneResult.h"
#include "PackFile.h"
#include "TestRenderer.h"
#include "TestWorld.h"
#include "WorldData.h"

// One image file with the pixels that a texture made from it must hold (bottom-up); JPEG pixels
// are lossy and left empty.
struct ImageCase {
  const char* name;
  Bytes file;
  int width, height, bits;
  Bytes pixels;
};

inline Bytes RawImageFile() {
  Bytes bytes(kRawImageBytes);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = BYTE(i * 13 + i / 512);
  return bytes;
}

inline std::vector<ImageCase> ImageCases() {
  Bytes tga = PatternPixels(4, 2, 4);
  Bytes png = PatternPixels(4, 4, 3);
  Bytes grey = PatternPixels(2, 8, 2);
  Bytes raw = RawImageFile();
  return {
      {"rgba.tga", MakeTga(4, 2, 32, tga), 4, 2, 32, tga},
      {"rgb.png", MakePng8(4, 4, 3, png), 4, 4, 24, FlipRows(png, 4, 4, 3)},
      {"greyalpha.png", MakePng8(2, 8, 2, grey), 2, 8, 16, FlipRows(grey, 2, 8, 2)},
      {"grey.jpg", MakeJpeg(16, 8, 1, BlockPixels(16, 8, 1)), 16, 8, 8, {}},
      {"plain.raw", raw, 256, 256, 24, raw},
  };
}

inline std::u16string Wide(const std::string& text) { return Utf8ToWide(text.c_str()); }

inline std::u16string NameOf(const C3DTexture* texture) {
  return texture && texture->GetName() ? std::u16string(texture->GetName()) : std::u16string(u"(none)");
}

inline Bytes TexelsOf(const C3DTexture* texture) {
  return static_cast<const TestTexture*>(texture)->Pixels();
}

// A loaded world whose renderer decodes real files, with a temporary folder.
class RealTextures : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(t.loadResult, RESULT_OK);
    r = t.renderer;
    r->fakeTextureDecoding = false;
  }

  C3DTexture* FromMemory(DWORD flags, DWORD format, const Bytes& file, const WCHAR* name) {
    return r->MakeTextureFromAddress(flags, format, file.data(), DWORD(file.size()), name);
  }
  C3DTexture* FromPack(DWORD flags, DWORD format, OpenPack* pack, const WCHAR* name) {
    if (PackFindEntry(name, &pack->handle) < 0) return nullptr;
    return r->LoadTextureFromPacker(flags, format, &pack->handle);
  }
  // The file written into the temporary folder, then loaded by its full path.
  C3DTexture* FromFile(DWORD flags, DWORD format, const std::string& name, const Bytes& file) {
    folder.Write(name, file);
    return r->LoadTextureFromFile(flags, format, folder.WideFile(name).c_str());
  }
  DWORD Refs(C3DTexture* texture) { return r->GetTextureList()->GetRef(texture); }
  DWORD Managed(C3DTexture* texture) { return r->GetTextureList()->GetManaged(texture); }
  DWORD Listed() { return r->GetTextureList()->GetCount(); }

  TestWorld t;
  TestRenderer* r = nullptr;
  TempFolder folder;
};

// Runs a test inside a folder of its own, so that relative paths such as "Data\\tex\\a.png" reach
// the files it writes there.
class InFolder {
 public:
  explicit InFolder(const std::string& path) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~InFolder() { std::filesystem::current_path(previous_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  std::filesystem::path previous_;
};
