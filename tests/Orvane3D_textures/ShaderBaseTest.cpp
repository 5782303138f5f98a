/*
 * Checks how the common shader class takes its name from a memory block, a pack entry or a file,
 * while a small derived kind reads the source text that goes with it. Each Create method of that
 * kind calls the base first, hands back its error unchanged and only then fetches the text for the
 * tests to compare. The fixture keeps one shader on the shared world data, so a test sets the
 * prefix length there and creates again on the same object. The last test follows a shader made by
 * the renderer through the renderer's own counters.
 */
#include <gtest/gtest.h>

#include <string>

#include "OrvaneMemory.h"
#include "TextureFixtures.h"

namespace {

// A shader kind as the renderers build theirs: the base keeps the name, then the whole source
// text is read for the device.
class TextShader : public C3DShader {
 public:
  explicit TextShader(WorldData* worldData) : C3DShader(worldData) {}

  HRESULT CreateFromAddress(const void* data, DWORD size, const WCHAR* name) override {
    HRESULT r = C3DShader::CreateFromAddress(data, size, name);
    if (r < 0) return r;
    text.assign(static_cast<const char*>(data), size);
    return RESULT_OK;
  }
  HRESULT CreateFromPacker(PackHandle* entry) override {
    HRESULT r = C3DShader::CreateFromPacker(entry);
    if (r < 0) return r;
    return Take(ReadPackerText(entry, &buffer_, &size_));
  }
  HRESULT CreateFromFile(const WCHAR* path) override {
    HRESULT r = C3DShader::CreateFromFile(path);
    if (r < 0) return r;
    return Take(ReadFileText(path, &buffer_, &size_));
  }

  std::string text;
  bool terminated = false;

 private:
  // The read call is the argument, so buffer_ and size_ are already filled when this body runs.
  // Clearing the text first keeps a failed read from showing the text of an earlier one.
  HRESULT Take(HRESULT read) {
    text.clear();
    if (read < 0) {
      EXPECT_EQ(buffer_, nullptr);
      EXPECT_EQ(size_, 0u);
      return read;
    }
    text.assign(buffer_, size_);
    // Index size_ is one past the text, so the readers must allocate a further byte for the zero,
    // even for an empty entry.
    terminated = buffer_[size_] == 0;
    ENGINE_FREE(buffer_);
    buffer_ = nullptr;
    return RESULT_OK;
  }

  char* buffer_ = nullptr;
  DWORD size_ = 0;
};

std::u16string NameOf(const C3DShader& shader) {
  return shader.GetName() ? std::u16string(shader.GetName()) : std::u16string(u"(none)");
}

class ShaderBase : public RealTextures {
 protected:
  TextShader shader{t.data};
};

const std::string kGlow = "ps.1.1\ntex t0\nmov r0, t0\n";

TEST_F(ShaderBase, FromAddressKeepsTheFileNameWhateverThePrefix) {
  // Prefix 0 is the telling case: a cut by prefix would keep the folder fx, while -1 and 3 would
  // both give glow.psh anyway.
  for (INT prefix : {0, -1, 3}) {
    SCOPED_TRACE(prefix);
    t.data->namePrefixLength = prefix;
    ASSERT_EQ(shader.CreateFromAddress(kGlow.data(), DWORD(kGlow.size()), u"fx\\glow.psh"), RESULT_OK);
    EXPECT_EQ(NameOf(shader), u"glow.psh");
    EXPECT_EQ(shader.text, kGlow);
  }
  // A null name keeps none; the name goes with Release.
  ASSERT_EQ(shader.Release(), RESULT_OK);
  EXPECT_EQ(shader.GetName(), nullptr);
  EXPECT_EQ(shader.CreateFromAddress(kGlow.data(), DWORD(kGlow.size()), nullptr), RESULT_OK);
  EXPECT_EQ(shader.GetName(), nullptr);
}

TEST_F(ShaderBase, FromPackerReadsTheWholeEntryAndNoMore) {
  OpenPack pack(MakePack({{"fx\\glow.psh", BytesOf(kGlow)},
                          {"fx\\next.psh", BytesOf("NEXT ENTRY")},
                          {"fx\\empty.psh", Bytes()}}));
  t.data->namePrefixLength = 3;  // not applied to entry names
  ASSERT_EQ(PackFindEntry(u"FX\\GLOW.PSH", &pack.handle), RESULT_OK);
  ASSERT_EQ(shader.CreateFromPacker(&pack.handle), RESULT_OK);
  // The lookup ignores case, and the kept name is the spelling of the request, folder included,
  // not the one stored in the pack.
  EXPECT_EQ(NameOf(shader), u"FX\\GLOW.PSH");
  EXPECT_EQ(shader.text, kGlow);
  EXPECT_TRUE(shader.terminated);

  ASSERT_EQ(PackFindEntry(u"fx\\empty.psh", &pack.handle), RESULT_OK);
  ASSERT_EQ(shader.CreateFromPacker(&pack.handle), RESULT_OK);
  EXPECT_EQ(shader.text, "");
  EXPECT_TRUE(shader.terminated);

  // An entry that claims more than the pack holds is a short read.
  ASSERT_EQ(PackFindEntry(u"fx\\next.psh", &pack.handle), RESULT_OK);
  // Only the handle changes, not the pack: the 10 bytes of this entry now count as 110.
  pack.handle.entrySize += 100;
  EXPECT_EQ(shader.CreateFromPacker(&pack.handle), RESULT_FAIL);

  PackHandle closed = {};
  EXPECT_EQ(shader.CreateFromPacker(&closed), RESULT_FAIL);
}

TEST_F(ShaderBase, FromFileKeepsThePathCutByThePrefix) {
  std::filesystem::create_directories(folder.File("Data/fx"));
  folder.Write("Data/fx/glow.psh", kGlow);
  InFolder inside(folder.path());
  const struct {
    INT prefix;
    const char16_t* kept;
  } cases[] = {{0, u"Data\\fx\\glow.psh"}, {-1, u"glow.psh"}, {5, u"fx\\glow.psh"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prefix);
    t.data->namePrefixLength = c.prefix;
    ASSERT_EQ(shader.CreateFromFile(u"Data\\fx\\glow.psh"), RESULT_OK);
    EXPECT_EQ(NameOf(shader), c.kept);
    EXPECT_EQ(shader.text, kGlow);
    EXPECT_TRUE(shader.terminated);
  }
  // Cleared so that the check below sees the code set by this failed open.
  t.data->lastResult = 0;
  EXPECT_EQ(shader.CreateFromFile(u"Data\\fx\\missing.psh"), RESULT_OPEN_FAILED);
  EXPECT_EQ(t.data->lastResult, RESULT_OPEN_FAILED);
}

TEST_F(ShaderBase, TheRendererListsAndDeletesShaders) {
  C3DShader* a = r->CreateShader(1, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->CreateFromAddress(kGlow.data(), DWORD(kGlow.size()), u"a\\b.psh"), RESULT_OK);
  EXPECT_EQ(NameOf(*a), u"b.psh");
  a->Prepare(nullptr, 0);
  a->Enable(nullptr, nullptr, nullptr);
  a->Disable();
  EXPECT_EQ(r->CountCalls("ShaderEnable"), 1);
  EXPECT_EQ(a->Spare2(0), RESULT_FAIL);
  int released = r->Released(TEST_SHADER);
  EXPECT_EQ(r->DeleteShader(a), RESULT_OK);
  EXPECT_EQ(r->Released(TEST_SHADER), released + 1);
  EXPECT_EQ(r->Live(TEST_SHADER), 0);
}

}  // namespace
