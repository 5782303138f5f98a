// The font that draws every text of the game as textured quads: a table of glyph rectangles in one
// glyph texture, the metrics of that atlas and one renderer mesh of six vertices per character.
// It measures, aligns, pads, wraps and draws texts by the text flags word.
#pragma once

#include "C3DMath.h"
#include "CBaseObject.h"
#include "FontRecords.h"
#include "win32/Win32Types.h"

struct WorldData;
struct PackHandle;
struct FT_FaceRec_;
class C3DObject;
class C3DTexture;
class CParameters;
class CStream;
class CTrueTypeAtlas;

// Flags of Create.
constexpr DWORD kFontScreenMesh = 0x1;
constexpr DWORD kFontSceneMesh = 0x2;
constexpr DWORD kFontCullNone = 0x4;
constexpr DWORD kFontCullFront = 0x8;
constexpr DWORD kFontCullBack = 0x10;

// The text flags word of Print, BuildText, Draw, Align and the hit test.
constexpr DWORD kTextCentreX = 0x1;
constexpr DWORD kTextCentreY = 0x2;
constexpr DWORD kTextScreenCentreX = 0x4;
constexpr DWORD kTextScreenCentreY = 0x8;
constexpr DWORD kTextRight = 0x10;
constexpr DWORD kTextSwapAxes = 0x20;
constexpr DWORD kTextMirror = 0x40;
constexpr DWORD kTextInflate = 0x80;
constexpr DWORD kTextShadow = 0x100;
constexpr DWORD kTextTallHitBox = 0x200;
constexpr DWORD kTextHover = 0x400;
constexpr DWORD kTextRotate = 0x800;
constexpr DWORD kTextMatrix = 0x1000;

constexpr UINT kFontDefaultCapacity = 1024;
// One build holds at most this many characters, so that its vertex counts stay far from overflow.
constexpr UINT kFontMaxCapacity = 65536;
// PadLines works on texts of at most this many characters.
constexpr size_t kPadLinesLimit = 4096;

// Kind flags and render options of the font's mesh.
constexpr DWORD kFontScreenKind = 0x28010;
constexpr DWORD kFontSceneKind = 0x28002;
constexpr DWORD kFontRenderOptions = 0x20C29;
constexpr DWORD kFontAlphaOption = 0x8;
// Texture flags and format word of glyph textures.
constexpr DWORD kFontTextureFlags = 0x1;
constexpr DWORD kFontTextureFormat = 82;

// A text as Print draws it: its box on the virtual screen (after the alignment of the flags; with
// kTextMatrix the box is in the units of that matrix, extra), its colour and its flags.
struct FontPrint {
  const WCHAR* text;
  Vector3 at;
  Vector3 size;
  DWORD flags;
  DWORD color;
  const void* extra;
};
// Told of every text before Print draws it; a false answer draws it fully transparent, every
// layout result unchanged. The demo data's picture check measures each text against what lies
// under it. Null (the default) tells no one and draws every text.
typedef bool (*TextPrintRecorder)(const FontPrint& printed);
void SetTextPrintRecorder(TextPrintRecorder recorder);

class COrvaneFont : public CBaseObject {
 public:
  explicit COrvaneFont(WorldData* worldData);
  // Frees the tables; the mesh goes with Release.
  ~COrvaneFont() override;
  COrvaneFont(const COrvaneFont&) = delete;
  COrvaneFont& operator=(const COrvaneFont&) = delete;

  // A second font over the other's glyphs, metrics and textures, with a mesh of its own.
  virtual HRESULT CreateFrom(COrvaneFont* other, UINT capacity);
  // The mesh (flag 0x1 screen, 0x2 scene) and zeroed tables. 0x8100000a, also the world's last
  // result, without a kind bit or a mesh; 0x80000001 for a capacity of 0 or above 65536.
  virtual HRESULT Create(DWORD flags, UINT capacity);
  virtual HRESULT Release();
  // Measures, aligns, hit-tests and draws the text in builds of at most the capacity. Returns the
  // end x, the y after the text and 1.0 for a hit (else 0.0).
  virtual Vector3 Print(const WCHAR* text, const Vector3* position, DWORD flags, DWORD color, float sx,
                        float sy, const Vector2* pointer, const void* extra, DWORD extraStride);
  // Fills the mesh with the quads of at most capacity characters of the text; the rest stays
  // pending. Returns the pen position after them.
  virtual Vector3 BuildText(const WCHAR* text, float lineStartX, const Vector3* position, DWORD flags,
                            DWORD color, float sx, float sy, const Vector2* pointer, const void* extra,
                            DWORD extraStride);
  // The shadow pass (flag 0x100), then the text, with the rotation or matrix of the flags.
  virtual HRESULT Draw(DWORD flags, const void* extra);

  // Charset texture: a grid image whose cells the FONT keys of the reader name.
  virtual HRESULT MakeTextureFromAddress(CParameters* parameters, const WCHAR* name, const void* address,
                                         DWORD size);
  virtual HRESULT LoadTextureFromPacker(CParameters* parameters, PackHandle* entry);
  virtual HRESULT LoadTextureFromFile(CParameters* parameters, const WCHAR* path);
  // TrueType, rasterised at the reference size (1 to 255) with the spacing in pixels.
  virtual HRESULT MakeFontTTFFromAddress(const WCHAR* name, const void* address, DWORD size,
                                         DWORD referenceSize, INT spacing);
  virtual HRESULT LoadFontTTFFromPacker(PackHandle* entry, DWORD referenceSize, INT spacing);
  virtual HRESULT LoadFontTTFFromFile(const WCHAR* path, DWORD referenceSize, INT spacing);
  // Writes the glyph file and image pair beside the TrueType file and leaves the font as it was.
  virtual HRESULT LoadFontTTFFromFileAndCache(const WCHAR* path, DWORD referenceSize, INT spacing);
  // Glyph file with its image. A glyph image in memory is decoded by the name's extension; without
  // a name it is read as a PNG, named after its address.
  virtual HRESULT MakeFontGlyphFromAddress(const void* imageAddress, DWORD imageSize,
                                           const void* glyphAddress, DWORD glyphSize,
                                           const WCHAR* imageName = nullptr);
  virtual HRESULT MakeGlyphTextureFromAddress(const void* address, DWORD size, const WCHAR* name = nullptr);
  virtual HRESULT MakeGlyphDataFromAddress(const void* address, DWORD size);
  virtual HRESULT LoadFontGlyphFromPacker(PackHandle* imageEntry, PackHandle* glyphEntry);
  virtual HRESULT LoadGlyphTextureFromPacker(PackHandle* entry);
  virtual HRESULT LoadGlyphDataFromPacker(PackHandle* entry);
  virtual HRESULT LoadFontGlyphFromFile(const WCHAR* imagePath, const WCHAR* glyphPath);
  virtual HRESULT LoadGlyphTextureFromFile(const WCHAR* path);
  virtual HRESULT LoadGlyphDataFromFile(const WCHAR* path);

  // Width of the widest line and height of all lines; a negative sx gives a negative width.
  virtual Vector3 Measure(const WCHAR* text, float sx, float sy);
  virtual Vector3 Align(const Vector3* position, DWORD flags, const Vector3* size);
  // Centres every line of the text in place by prefixing pad characters. capacity is the
  // buffer's size in characters. Returns the number of lines, or -1 (text unchanged but for one
  // dropped trailing separator) when the text is longer than 4096 characters, is not terminated
  // inside its buffer, or would not fit it once padded.
  virtual INT PadLines(WCHAR* text, size_t capacity, float sx, float sy, WCHAR pad, WCHAR separator);
  // Greedy wrapping at the last allowed break character into destination (capacity characters,
  // terminator included; never written past). A character wider than the whole width stays alone
  // on its line. Returns the characters written before the terminator.
  virtual DWORD WordWrap(float sx, float sy, const WCHAR* source, WCHAR* destination, size_t capacity,
                         WORD width, WCHAR breakChar, const WCHAR* noBreakAfter, const WCHAR* noBreakBefore,
                         BYTE keepTrailing);
  virtual C3DTexture* GetTexture(UINT group);
  // The 256 rectangles and the metrics of a glyph file, after its version; the font changes only
  // when all of them were read and are valid.
  virtual HRESULT ReadGlyph(CStream* stream);

  // Strictly inside the box (enlarged by 0.75 x its height above and below with flag 0x200).
  bool HitTest(const WCHAR* text, const Vector3* size, DWORD flags, const Vector3* position,
               const Vector2* pointer, float screenHeight) const;
  // Codes of 256 or more are ignored. The glyph's ink is taken to lie inside its rectangle.
  void SetGlyphRect(DWORD code, const FontRect* rect);
  // How far the ink of a glyph set just before reaches out of its rectangle: it is drawn there,
  // while the pen still moves by the rectangle's advance.
  void SetGlyphInk(DWORD code, const FontInk* ink);
  // Reads the FONT keys into rectangles of cellWidth x cellHeight; absent keys and values without
  // a point leave their characters as they were.
  HRESULT ReadCharsetKeys(CParameters* parameters, float cellWidth, float cellHeight);
  static DWORD FindPixelSize(FT_FaceRec_* face, DWORD size);

  const FontRect* GetGlyphRect(DWORD code) const;
  const FontInk* GetGlyphInk(DWORD code) const;
  const FontMetrics* GetMetrics(UINT page = 0) const;
  C3DObject* GetMesh() const { return m_pMesh; }
  UINT GetCapacity() const { return m_capacity; }
  INT GetCullMode() const { return m_cull; }
  const WCHAR* GetPending() const { return m_pending; }

 protected:
  // The advance of a drawable character at sx, and the screen units of one texture unit across;
  // false for line ends and characters without a glyph.
  bool Advance(DWORD code, float sx, float* advance, const FontRect** rect, float* unit = nullptr) const;
  // The mesh of the kind the Create flags ask for; null (world error 0x8100000a) without one.
  C3DObject* CreateMeshFor(DWORD flags);
  void TakeCullMode(DWORD flags);
  // Keeps the capacity and makes the mesh object with the cull mode of the flags; no groups yet.
  HRESULT CreateEmpty(DWORD flags, UINT capacity);
  // Creates the mesh's groups, pages x 6 x capacity vertices and indices, each page's range indexed
  // 0, 1, 2 ...
  HRESULT BuildMesh(UINT pages);
  // The shared body of BuildText; the multi-page font brightens a hovered text whatever the flags.
  Vector3 BuildPages(const WCHAR* text, float lineStartX, const Vector3* position, DWORD flags, DWORD color,
                     float sx, float sy, const Vector2* pointer, const void* extra, DWORD extraStride,
                     bool hoverNeedsFlag);
  // Hover brightening: red, green and blue that are not 0 become 255.
  static DWORD Brighten(DWORD color);
  // Replaces the rectangle and metrics tables (taken over, freed with ENGINE_FREE) and the page
  // fill; every glyph's ink starts inside its rectangle.
  HRESULT SetTables(FontRect* glyphs, FontMetrics* metrics, UINT pages);
  void FreeTables();
  HRESULT ReadGlyphStream(CStream* stream);
  // Sets the rectangles of the codes 32 to 255 and the metrics of a checked glyph file.
  void ApplyGlyphRecords(const FontRect* rects, const FontMetrics& metrics);
  HRESULT RasteriseTrueType(CTrueTypeAtlas* atlas, DWORD referenceSize, INT spacing);
  HRESULT LoadCharsetTexture(CParameters* parameters, const void* address, DWORD size, const WCHAR* name,
                             PackHandle* entry, const WCHAR* path);

  WorldData* m_pWorldData;
  FontRect* m_pGlyphs = nullptr;      // m_pageCount x 256
  FontInk* m_pInk = nullptr;          // m_pageCount x 256
  FontMetrics* m_pMetrics = nullptr;  // m_pageCount
  UINT* m_pPageFill = nullptr;        // m_pageCount
  UINT m_pageCount = 0;
  const WCHAR* m_textStart = nullptr;
  const WCHAR* m_pending = nullptr;
  INT m_cull = 1;
  UINT m_capacity = kFontDefaultCapacity;
  C3DObject* m_pMesh = nullptr;
};
