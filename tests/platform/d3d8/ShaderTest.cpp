// The pixel-shader path of the device and D3DX over a small assembler of this test's own: it
// knows one program, whose translation colours each pixel with constant c0 times texture 0.
#include "D3D8TestDevice.h"

#include <cstdio>
#include <string>

#include "d3d8/D3D8Shaders.h"
#include "d3d8/D3DX8.h"

namespace {

const DWORD kProgram[] = {0xFFFF0101u, 0x00000042u, 0x800F0000u, 0x0000FFFFu};

}  // namespace

HRESULT AssemblePixelShaderText(const char* text, size_t length, std::vector<DWORD>* tokens, std::string* errors) {
  std::string source(text, length);
  if (source.rfind("ps.1.1", 0) != 0) {
    *errors = "(1): unknown instruction";
    return HRESULT(0x80000001);
  }
  tokens->assign(std::begin(kProgram), std::end(kProgram));
  return 0;
}

HRESULT TranslatePixelShaderToGlsl(const DWORD* tokens, size_t count, std::string* glsl, std::string* errors) {
  if (count != 4 || tokens[1] != kProgram[1]) {
    *errors = "unknown program";
    return HRESULT(0x80000001);
  }
  *glsl =
      "#version 120\n"
      "uniform vec4 c[8];\n"
      "uniform sampler2D s0;\n"
      "void main() { gl_FragColor = c[0] * texture2D(s0, gl_TexCoord[0].st); }\n";
  return 0;
}

namespace {

class ShaderTest : public GLDeviceTest {};

TEST_F(ShaderTest, AssembledShaderReplacesTheStagesUntilRemoved) {
  const char text[] = "ps.1.1\ntex t0\nmul r0, c0, t0\n";
  ID3DXBuffer* compiled = nullptr;
  ASSERT_EQ(D3DXAssembleShader(text, sizeof(text) - 1, 0, nullptr, &compiled, nullptr), D3D_OK);
  ASSERT_EQ(compiled->GetBufferSize(), sizeof(kProgram));
  DWORD handle = 0;
  ASSERT_EQ(device->CreatePixelShader(static_cast<const DWORD*>(compiled->GetBufferPointer()), &handle), D3D_OK);
  compiled->Release();
  ASSERT_NE(handle, 0u);

  IDirect3DTexture8* white = nullptr;
  ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &white), D3D_OK);
  D3DLOCKED_RECT locked;
  white->LockRect(0, &locked, nullptr, 0);
  std::memset(locked.pBits, 0xFF, size_t(locked.Pitch) * 2);
  white->UnlockRect(0);
  device->BeginScene();
  ScreenStates();
  device->SetTexture(0, white);
  const float c0[4] = {1.0f, 0.5f, 0.25f, 1.0f};
  ASSERT_EQ(device->SetPixelShaderConstant(0, c0, 1), D3D_OK);
  ASSERT_EQ(device->SetPixelShader(handle), D3D_OK);
  ASSERT_EQ(Quad(0, 0, kWidth, kHeight, 0xFF000000u), D3D_OK);
  EXPECT_TRUE(Near(Pixel(5, 5), 0xFFFF8040u)) << std::hex << Pixel(5, 5);
  // Without the shader, the stages select the vertex colour again.
  device->SetPixelShader(0);
  Quad(0, 0, kWidth, kHeight, 0xFF000000u);
  EXPECT_EQ(Pixel(5, 5), 0xFF000000u);
  device->EndScene();
  EXPECT_EQ(device->DeletePixelShader(handle), D3D_OK);
  EXPECT_EQ(device->SetPixelShader(handle), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->DeletePixelShader(handle), D3DERR_INVALIDCALL);
  white->Release();
}

TEST_F(ShaderTest, InvalidTokenStreamsAndTranslationsAreRefused) {
  DWORD handle = 0;
  const DWORD vertexShader[] = {0xFFFE0101u, 0x0000FFFFu};
  EXPECT_EQ(device->CreatePixelShader(vertexShader, &handle), D3DERR_INVALIDCALL);
  const DWORD unknown[] = {0xFFFF0101u, 0x00000043u, 0x800F0000u, 0x0000FFFFu};
  EXPECT_EQ(device->CreatePixelShader(unknown, &handle), D3DERR_INVALIDCALL) << "the translator refuses it";
  EXPECT_EQ(device->CreatePixelShader(nullptr, &handle), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->SetPixelShaderConstant(7, kProgram, 2), D3DERR_INVALIDCALL);
  ID3DXBuffer* compiled = nullptr;
  ID3DXBuffer* errors = nullptr;
  const char bad[] = "vs.1.1\n";
  EXPECT_EQ(D3DXAssembleShader(bad, sizeof(bad) - 1, 0, nullptr, &compiled, &errors), D3DXERR_INVALIDDATA);
  ASSERT_NE(errors, nullptr);
  EXPECT_STREQ(static_cast<const char*>(errors->GetBufferPointer()), "(1): unknown instruction");
  errors->Release();
}

TEST_F(ShaderTest, ShaderAssembledFromAFileNamedByAWidePath) {
  char path[] = "/tmp/d3d8_shader_XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  FILE* f = fdopen(fd, "wb");
  std::fputs("ps.1.1\nmov r0, c0\n", f);
  std::fclose(f);
  std::u16string wide(path, path + std::strlen(path));
  ID3DXBuffer* compiled = nullptr;
  ASSERT_EQ(D3DXAssembleShaderFromFileW(wide.c_str(), 0, nullptr, &compiled, nullptr), D3D_OK);
  EXPECT_EQ(compiled->GetBufferSize(), sizeof(kProgram));
  compiled->Release();
  std::remove(path);
}

}  // namespace
