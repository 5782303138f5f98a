// The pixel-shader path of the device and D3DX, over the layer's own assembler and translator.
#include "D3D8TestDevice.h"

#include <cstdio>
#include <string>

#include "d3d8/D3D8Shaders.h"
#include "d3d8/D3DX8.h"

namespace {

// Adds nothing to the base fixture beyond a suite name for these tests.
class ShaderTest : public GLDeviceTest {};

TEST_F(ShaderTest, AssembledShaderReplacesTheStagesUntilRemoved) {
  const char text[] = "ps.1.1\ntex t0\nmul r0, c0, t0\n";
  ID3DXBuffer* compiled = nullptr;
  // The length passed leaves out the terminating zero. The result is 1 version token, 2 for tex, 4
  // for mul and 1 end token.
  ASSERT_EQ(D3DXAssembleShader(text, sizeof(text) - 1, 0, nullptr, &compiled, nullptr), D3D_OK);
  ASSERT_EQ(compiled->GetBufferSize(), 8 * sizeof(DWORD));  // version, tex, mul, end
  DWORD handle = 0;
  ASSERT_EQ(device->CreatePixelShader(static_cast<const DWORD*>(compiled->GetBufferPointer()), &handle), D3D_OK);
  // Released before the shader is used: the device must not depend on the caller's tokens once
  // CreatePixelShader returns.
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
  // White times c0 gives 255, 127.5 and 63.75, hence FF8040. The half can round either way, so the
  // pixel is compared with Near. The quad's own colour is black, so this result can only come from
  // the shader.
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
  // Deleting ends the handle's life: neither setting nor deleting it again is accepted.
  EXPECT_EQ(device->SetPixelShader(handle), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->DeletePixelShader(handle), D3DERR_INVALIDCALL);
  white->Release();
}

TEST_F(ShaderTest, InvalidTokenStreamsAndTranslationsAreRefused) {
  DWORD handle = 0;
  // Pixel shader streams start with 0xFFFF in the high word; 0xFFFE marks a vertex shader.
  const DWORD vertexShader[] = {0xFFFE0101u, 0x0000FFFFu};
  EXPECT_EQ(device->CreatePixelShader(vertexShader, &handle), D3DERR_INVALIDCALL);
  const DWORD unknown[] = {0xFFFF0101u, 0x00000043u, 0x800F0000u, 0x0000FFFFu};
  EXPECT_EQ(device->CreatePixelShader(unknown, &handle), D3DERR_INVALIDCALL) << "the translator refuses it";
  EXPECT_EQ(device->CreatePixelShader(nullptr, &handle), D3DERR_INVALIDCALL);
  const float constants[8] = {};
  // The array does hold two constants; the call fails because registers 7 and 8 are asked for and
  // c7 is the last.
  EXPECT_EQ(device->SetPixelShaderConstant(7, constants, 2), D3DERR_INVALIDCALL);
  ID3DXBuffer* compiled = nullptr;
  ID3DXBuffer* errors = nullptr;
  const char bad[] = "vs.1.1\n";
  EXPECT_EQ(D3DXAssembleShader(bad, sizeof(bad) - 1, 0, nullptr, &compiled, &errors), D3DXERR_INVALIDDATA);
  ASSERT_NE(errors, nullptr);
  // The error buffer is read as a C string, so its text has to be zero-terminated.
  EXPECT_NE(std::string(static_cast<const char*>(errors->GetBufferPointer())).find("line 1"), std::string::npos);
  errors->Release();
}

TEST_F(ShaderTest, ShaderAssembledFromAFileNamedByAWidePath) {
  char path[] = "/tmp/d3d8_shader_XXXXXX";
  // mkstemp writes the unique name over the X's, so path must be a writable array.
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  FILE* f = fdopen(fd, "wb");
  std::fputs("ps.1.1\nmov r0, c0\n", f);
  // Closing flushes the text to disk before the assembler opens the file by name, and closes fd as
  // well.
  std::fclose(f);
  // Widens char by char, which is correct only because the path is plain ASCII.
  std::u16string wide(path, path + std::strlen(path));
  ID3DXBuffer* compiled = nullptr;
  ASSERT_EQ(D3DXAssembleShaderFromFileW(wide.c_str(), 0, nullptr, &compiled, nullptr), D3D_OK);
  const DWORD* tokens = static_cast<const DWORD*>(compiled->GetBufferPointer());
  // One version token, three for mov and one end token, which puts the end at index 4.
  ASSERT_EQ(compiled->GetBufferSize(), 5 * sizeof(DWORD));  // version, mov, end
  EXPECT_EQ(tokens[0], 0xFFFF0101u);
  EXPECT_EQ(tokens[4], 0x0000FFFFu);
  compiled->Release();
  std::remove(path);
}

}  // namespace
