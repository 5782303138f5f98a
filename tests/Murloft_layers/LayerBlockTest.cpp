// The layer block of the screens' raw files read back from files of the raw writer: every field of
// a layer, the parameter tables, the layer words, the counters, and the refusal of short and
// oversized blocks.
#include "CManagedWorld.h"
#include "DamagedFields.h"
#include "CStreamFile.h"
#include "GameState.h"
#include "LayeredFixture.h"
#include "RawFileHeader.h"

namespace {

// Turns short text descriptions into raw bytes, lets a layered screen parse them with
// ReadReleaseData, and compares the layers, parameter tables, counters and stream position that
// result, or the refusal. The bytes sit in a named local that must outlive its ByteStream, since
// the stream reads them in place. A screen made by hand is unloaded by the test itself, while a
// LoadedScreen unloads in its destructor. The last test takes its bytes from a file on disk and
// passes them through the game's own opener instead of a memory stream.
class LayerBlockTest : public ::testing::Test {
 protected:
  GameTestWorld w;
};

}  // namespace

TEST_F(LayerBlockTest, EveryFieldOfALayerIsReadInTheFileOrder) {
  LoadedScreen s(w.data,
                 "layers header=0 width=2048 height=1536\n"
                 "layer header=7 kind=MU flags=visible|interface id=0x01020304 draw=1,2,3 pick=-4,5.5,6 block=9"
                 " depth=2.5 tooltip=3 parallax=40,10 block2=1 extra=2 mask=3 box=10,20,30,40 word=0xBEEF\n"
                 "layer kind=GO word=2\n");
  ASSERT_EQ(s.loadResult, RESULT_OK);
  ASSERT_EQ(s.readResult, RESULT_OK);
  TestLayeredScreen& screen = s.screen;
  // The description sets header=0 because a new screen starts with 1, so a reader that skipped the
  // byte would be caught.
  EXPECT_EQ(screen.GetHeaderByte(), 0) << "the enabled byte as the file gives it";
  EXPECT_EQ(screen.GetRefWidth(), 2048.0f);
  EXPECT_EQ(screen.GetRefHeight(), 1536.0f);
  EXPECT_EQ(screen.GetParamCount(), 0u);
  EXPECT_EQ(screen.allocations, 0) << "no parameters: no records";
  ASSERT_EQ(screen.GetLayerCount(), 2u);
  const LayerState& l = *screen.GetLayer(0);
  EXPECT_EQ(l.header, 7);
  EXPECT_EQ(l.kind, 1u);
  EXPECT_EQ(l.flags, LAYER_VISIBLE | LAYER_INTERFACE);
  // Four different bytes, so a wrong byte order or a shift by one field changes the value.
  EXPECT_EQ(l.id, 0x01020304u);
  // The description names no alpha; a layer that was just read starts at 0.
  EXPECT_EQ(l.alpha, 0.0f);
  EXPECT_EQ(l.drawPos.z, 3.0f);
  EXPECT_EQ(l.pickPos.x, -4.0f);
  EXPECT_EQ(l.pickPos.y, 5.5f);
  EXPECT_EQ(l.blockFlag, 9);
  EXPECT_EQ(l.depthOrRadius, 2.5f);
  EXPECT_EQ(l.tooltipRef, 3);
  EXPECT_EQ(l.parallax.x, 40.0f);
  EXPECT_EQ(l.parallax.y, 10.0f);
  EXPECT_EQ(l.blockFlag2, 1);
  EXPECT_EQ(l.extraByte, 2);
  EXPECT_EQ(l.maskIndex, 3);
  EXPECT_EQ(l.box[0], 10.0f);
  EXPECT_EQ(l.box[3], 40.0f);
  EXPECT_EQ(screen.GetLayer(1)->kind, 8u);
  EXPECT_EQ(screen.GetLayer(2), nullptr);
  // The words are kept in an array beside the layers, one for each layer and in layer order.
  ASSERT_NE(screen.GetLayerWords(), nullptr);
  EXPECT_EQ(screen.GetLayerWords()[0], 0xBEEF);
  EXPECT_EQ(screen.GetLayerWords()[1], 2);
  EXPECT_EQ(w.state->layerCount, 2u) << "the game's total counts every screen's layers";
}

TEST_F(LayerBlockTest, ParameterTablesGoToTheKindsRecords) {
  TestLayeredScreen screen(w.data, 0);
  // Must be set before the read: from then on GetParamRecord(2) returns null, which is how the
  // reader learns that this parameter has no bytes in the file.
  screen.recordless = 2;
  // Three layers, so a table has three entries. The byte 0x5A follows the block and marks where
  // the reader has to stop.
  Bytes bytes = RawBytes(
      "layers\nlayer\nlayer\nlayer\n"
      "param\n"  // present word 0: no table
      "param table\nentry 1 4 5\nentry 0\nentry 2 0xFFFFFFFF\n"
      "param none\n"  // the kind keeps no record: nothing in the file
      "param table\nentry 0\nentry 0\nentry 0\n"
      "end\nu8 0x5A\n");
  ByteStream stream(bytes);
  ASSERT_EQ(screen.Load(), RESULT_OK);
  ASSERT_EQ(screen.ReadReleaseData(stream.get()), RESULT_OK);
  // One call makes the records of all four parameters, including the one the kind then reports as
  // absent.
  EXPECT_EQ(screen.allocations, 1);
  ASSERT_EQ(screen.GetParamCount(), 4u);
  EXPECT_EQ(screen.GetParamRecord(0)->layerTable, nullptr) << "a present word of 0 leaves no table";
  const LayerTableEntry* table = screen.GetParamRecord(1)->layerTable;
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table[0].flag, 1);
  // "entry 1 4 5" is flag 1 followed by the values 4 and 5, hence a count of 2. It is asserted
  // before values[1] is touched.
  ASSERT_EQ(table[0].count, 2);
  EXPECT_EQ(table[0].values[1], 5u);
  EXPECT_EQ(table[1].count, 0);
  EXPECT_EQ(table[1].values, nullptr) << "an entry of no values has no array";
  EXPECT_EQ(table[2].values[0], 0xFFFFFFFFu);
  EXPECT_EQ(screen.GetParamRecord(2), nullptr);
  // A table found here shows that parameter 2 took nothing from the stream; otherwise this one
  // would have been read from the wrong place.
  ASSERT_NE(screen.GetParamRecord(3)->layerTable, nullptr);
  BYTE after = 0;
  EXPECT_TRUE(stream.get()->Read(&after, 1, 1));
  EXPECT_EQ(after, 0x5A) << "the stream stands after the layer words";
  EXPECT_EQ(screen.Unload(), RESULT_OK);
  EXPECT_EQ(screen.GetParamCount(), 0u);
}

TEST_F(LayerBlockTest, EveryCutOfAFileFailsAndLeaksNothing) {
  // Holds a table with values, entries without values and a parameter without a table, so the cuts
  // fall inside each of these forms.
  const Bytes bytes = RawBytes(
      "layers\nlayer kind=1 word=3\nlayer\n"
      "param table\nentry 1 4 5\nentry 0\n"
      "param\n");
  // Stops one byte short of the full size; the uncut block is read after the loop and has to
  // succeed, or the failures here would prove nothing.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    Bytes part(bytes.begin(), bytes.begin() + long(cut));
    TestLayeredScreen screen(w.data, 0);
    ASSERT_EQ(screen.Load(), RESULT_OK);
    ByteStream stream(part);
    EXPECT_EQ(screen.ReadReleaseData(stream.get()), RESULT_FAIL);
    EXPECT_EQ(screen.Unload(), RESULT_OK);  // the sanitizer's leak check sees what was allocated go
  }
  // Load is not called on this screen: reading the layer block does not need the meshes that Load
  // makes.
  TestLayeredScreen whole(w.data, 0);
  ByteStream stream(bytes);
  EXPECT_EQ(whole.ReadReleaseData(stream.get()), RESULT_OK);
  whole.Unload();
}

TEST_F(LayerBlockTest, CountsBeyondTheBytesLeftAreRefusedBeforeAllocating) {
  // A block written field by field: one parameter, one layer record of zeros, then a table whose
  // only entry claims 65535 values.
  std::string record = "u8";
  for (DWORD i = 0; i < kLayerRecordSize; ++i) record += " 0";
  // The count of 0xFFFF asks for 65535 values of four bytes, 262140 bytes, while a single value of
  // four bytes follows.
  const std::string claimed = "u8 1\nf32 1024 768\nu32 1 1\n" + record + "\nu32 1\nu8 0\nu16 0xFFFF\nu32 7\n";
  struct Case {
    const char* what;
    std::string text;
    // How often AllocateParamRecords may have run by the time of the refusal: 0 when the counts
    // themselves are refused, 1 when the records exist and a table is refused.
    int allocations;
  };
  const Case cases[] = {
      {"parameters", "layers params=4000000000\n", 0},
      {"layers", "layers count=60000000\n", 0},
      {"layers of one record too few", "layers count=2\nlayer\n", 0},
      {"table values", claimed, 1},
      {"a table of more layers than bytes", "u8 1\nf32 1024 768\nu32 1 3000\n" + record + "\nu32 1\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestLayeredScreen screen(w.data, 0);
    Bytes bytes = RawBytes(c.text);
    ByteStream stream(bytes);
    EXPECT_EQ(screen.ReadReleaseData(stream.get()), RESULT_FAIL);
    EXPECT_EQ(screen.allocations, c.allocations);
    // Unload also has to cope with a screen whose read stopped halfway, and it releases the
    // records made before the refusal.
    screen.Unload();
  }
}

TEST_F(LayerBlockTest, PointsAndSizesThatAreNotFiniteCoordinatesAreRefusedAndNamed) {
  // The bound is 1e6 in either direction and is itself allowed: -1.5e6 is refused, -1e6 and 1e6
  // are read. 3e38 still fits a float, so those cases test the bound and not finiteness. The last
  // case expects no message, because it has to be read.
  const std::vector<DamagedField> cases = {
      {"a reference width of infinity", "layers width=" + kDamage + "\nlayer\n", "screen 0: the reference size",
       kInfinity},
      {"a reference height past the bound", "layers height=3e38\nlayer\n", "screen 0: the reference size"},
      {"a draw point not a number", "layers\nlayer\nlayer draw=0," + kDamage + ",0\n",
       "screen 0, layer 1: drawPos is not a finite number", kNaN},
      {"a draw depth past the bound", "layers\nlayer draw=0,0,-1.5e6\n", "screen 0, layer 0: drawPos"},
      {"a pick point of minus infinity", "layers\nlayer pick=" + kDamage + ",0,0\n", "screen 0, layer 0: pickPos",
       -kInfinity},
      {"a parallax past the bound", "layers\nlayer parallax=0,3e38\n", "screen 0, layer 0: parallax"},
      // The box and the depth or radius are the kinds' to read and check.
      {"the bounds themselves, and a box and depth no kind here reads",
       "layers width=1e6 height=1\nlayer draw=-1e6,1e6,0 pick=1e6,0,-1e6 parallax=-1e6,1e6 depth=" + kDamage +
           " box=" + kDamage + ",0,0,0\n",
       "", kNaN},
  };
  ExpectFieldRefusals(cases, [this] { return w.data; }, [this](const Bytes& bytes) {
    // A new screen for each case, so nothing read by an earlier one can affect the result.
    TestLayeredScreen screen(w.data, 0);
    ByteStream stream(bytes);
    // Kept in a local because the screen must be unloaded before the result is returned.
    const HRESULT r = screen.ReadReleaseData(stream.get());
    screen.Unload();
    return r;
  });
}

TEST_F(LayerBlockTest, AFileOfTheWriterProgramThroughTheGamesRawOpener) {
  // Written at build time by the raw writer program (data/screen.txt).
  CStreamFile file(STREAM_READ, u"screen.raw");
  ASSERT_EQ(file.Open(), RESULT_OK);
  Bytes bytes;
  BYTE b;
  while (file.Read(&b, 1, 1)) bytes.push_back(b);
  file.Close();

  GameWorldOptions o;
  o.pack = {{"_raw.full.Win32/_level_0.raw", bytes}};
  // A second world beside the fixture's, because the pack is handed over on construction and its
  // bytes are known only now.
  GameTestWorld world(o);
  ASSERT_EQ(world.loadResult, RESULT_OK);
  CStream* stream = world.world->OpenRawChecked(u"_raw.full.Win32/_level_0.raw", kRawFileVersion, "Murloft", 0);
  ASSERT_NE(stream, nullptr);
  TestLayeredScreen screen(world.data, 0);
  // The stream is used just as the opener returns it, so it must already stand at the start of the
  // layer block.
  ASSERT_EQ(screen.ReadReleaseData(stream), RESULT_OK);
  EXPECT_EQ(screen.GetHeaderByte(), 1) << "the writer writes the enabled byte 1";
  EXPECT_EQ(screen.GetRefWidth(), 2048.0f);
  ASSERT_EQ(screen.GetLayerCount(), 2u);
  EXPECT_EQ(screen.GetLayer(1)->parallax.x, 40.0f);
  EXPECT_EQ(screen.GetParamRecord(0)->layerTable[1].values[0], 0u);
  BYTE own = 0;
  // The byte after the block is still there to read: the block took exactly its own bytes and left
  // what follows to the caller.
  EXPECT_TRUE(stream->Read(&own, 1, 1));
  EXPECT_EQ(own, 0x5A);
  stream->Close();
  // The opener hands the stream over to the caller, who closes and deletes it.
  delete stream;
  screen.Unload();
}
