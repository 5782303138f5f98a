// A dialog for the tests: its records, labels, entry and slider values are set by the test, its
// services come from the test's font and symbol table, and it records what the base asks of it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "C3DContainerObject.h"
#include "CDialogFrame.h"
#include "DialogsFixture.h"
#include "MenusManager.h"
#include "OrvaneMemory.h"
#include "OrvaneStrings.h"

// One call of the label callback. Text is copied so that it can be compared after the dialog has
// changed or unloaded its own.
struct DrawnLabel {
  float x, y;
  DWORD color;
  float sx, sy;
  WORD flags;
  std::u16string text;
  void* data;
};

// The static local of an inline function is one list for the whole program, so every test source
// that includes this header sees the same labels.
inline std::vector<DrawnLabel>& DrawnLabels() {
  static std::vector<DrawnLabel> labels;
  return labels;
}

inline void RecordLabel(const float* position, DWORD color, const float* scale, WORD flags, const WCHAR* text,
                        void* data) {
  DrawnLabels().push_back(DrawnLabel{position[0], position[1], color, scale[0], scale[1], flags, text, data});
}

class TestDialog : public MenusManager {
 public:
  // The callback is set on construction, so no label can be drawn before it is recorded.
  explicit TestDialog(WorldData* worldData) : MenusManager(worldData) {
    SetTextCallback(&RecordLabel);
  }

  // The layout values the game's dialog sets before it loads.
  void Configure(float border, float horizontalMargin, float verticalMargin, float rowSpacing) {
    m_border = border;
    m_horizontalMargin = horizontalMargin;
    m_verticalMargin = verticalMargin;
    m_rowSpacing = rowSpacing;
  }
  void SetTickHalfSize(float x, float y) {
    m_tickHalfWidth = x;
    m_tickHalfHeight = y;
  }
  void SetSideLayout(float navigationHalf, float innerHalf, float inset, float verticalFactor) {
    m_navigationHalfSize = navigationHalf;
    m_innerSideHalfSize = innerHalf;
    m_innerSideInset = inset;
    m_innerSideVerticalFactor = verticalFactor;
  }
  // The index is used unchecked and must lie from 0 to below kNavigationCount.
  void SetNavigationPosition(int index, float x, float y) {
    m_navigation[index].x = x;
    m_navigation[index].y = y;
  }
  // Frames without textures; the base releases and deletes them.
  HRESULT MakeFrames() {
    // Both frames are stored before either is created, so the base has both to delete even when
    // the first Create fails.
    m_pButtonFrame = new CDialogFrame(m_pWorldData);
    m_pItemFrame = new CDialogFrame(m_pWorldData);
    if (m_pButtonFrame->Create(nullptr) < 0) return RESULT_FAIL;
    return m_pItemFrame->Create(nullptr);
  }
  CDialogFrame* ButtonFrame() const { return m_pButtonFrame; }
  CDialogFrame* ItemFrame() const { return m_pItemFrame; }
  // Room for count indices from the engine's allocator. The values are not filled in here.
  void GiveStringIndices(UINT count) {
    m_pStringIndices = static_cast<DWORD*>(ENGINE_ALLOC(count * sizeof(DWORD)));
  }

  // Labels are kept by id, so two records with one id share the label given last. Adding may move
  // the records in memory, which ends the life of a pointer from BuildButtonList.
  void Add(INT id, INT kind, const std::u16string& label, INT columns = 0, INT state = kMenuNormal,
           DWORD flags = 0, INT shadowLook = 0, INT eventId = -1) {
    records.push_back(MenuButton{id, eventId, kind, state, shadowLook, columns, flags, 0.0f});
    labels[id] = label;
  }

  HRESULT OnBack() override { return RESULT_OK; }
  HRESULT OnValidate() override { return RESULT_OK; }
  HRESULT OnPrevious() override { return RESULT_OK; }
  // Hands out the vector's own storage, valid until records changes. An empty list gives a null
  // pointer and a count of 0.
  const MenuButton* BuildButtonList(UINT* count) override {
    *count = UINT(records.size());
    return records.empty() ? nullptr : records.data();
  }
  void ShowNavigationButtons(C3DContainer* dialog) override { shownIn = dialog; }
  HRESULT GetButtonText(const MenuButton* record, WCHAR* text, size_t capacity, BYTE flag) override {
    if (record->id == entryId) {
      if (flag)
        FillWithWidestChar(text, capacity, placeholderCount, allowed.c_str(), 0);
      else
        StrCopy(text, capacity, entryValue.c_str());
      return RESULT_OK;
    }
    // An id without a label gets an empty one here, so the text is still set.
    StrCopy(text, capacity, labels[record->id].c_str());
    return RESULT_FAIL;
  }
  // Ids without a width of their own get the base's answer; GetItemMode works the same way.
  WORD GetItemWidth(const MenuButton* record) override {
    auto it = wrapWidths.find(record->id);
    return it == wrapWidths.end() ? MenusManager::GetItemWidth(record) : it->second;
  }
  WORD GetItemMode(const MenuButton* record) override {
    auto it = minimumLines.find(record->id);
    return it == minimumLines.end() ? MenusManager::GetItemMode(record) : it->second;
  }
  float GetTextScale() override { return 0.5f; }
  // Look 1 gives (0, 8), look 2 (-8, 8) and look 3 (8, 8); other looks are not shifted.
  Vector3* GetButtonOffset(Vector3* out, INT look) override {
    *out = Vector3{look == 2 ? -8.0f : look == 3 ? 8.0f : 0.0f, look >= 1 && look <= 3 ? 8.0f : 0.0f, 0.0f};
    return out;
  }
  float GetSliderValue(const MenuButton* record) override {
    auto it = sliderValues.find(record->id);
    // -1 stands for a record without a slider value.
    return it == sliderValues.end() ? -1.0f : it->second;
  }
  void GetButtonTexture(DWORD sideBit, const MenuButton* record, C3DContainerObject* object) override {
    // Kept in call order, repeats included, so a test can check which sides were asked for.
    sideTextures.push_back({sideBit, record->id});
    // The group is the upper half of the bit: 0x20000 gives group 2.
    object->SetGroup(INT(sideBit >> 16));
  }
  void GetNavButtonFrame(INT id, C3DContainerObject* object) override {
    object->SetObject(GetItemsMesh());
    // Navigation ids start at 995, which takes group 0; 997 takes group 2.
    object->SetGroup(id - 995);
  }

  // Whatever a test sets here reaches the base as the world's services; with worldServices the
  // base's own answer from the world stands.
  void GetServices(MenuServices* out) override {
    // The base fills the structure first, so fields not replaced below keep the world's values.
    MenusManager::GetServices(out);
    if (worldServices) return;
    if (sounds) out->sounds = sounds;
    // A negative volume leaves the world's own in place, as a null sounds pointer does. Font and
    // symbols are replaced even when null or empty.
    if (soundVolume >= 0.0f) out->soundVolume = soundVolume;
    out->font = font;
    out->fontKind = fontKind;
    out->symbols = symbols.empty() ? nullptr : symbols.data();
    out->symbolCount = UINT(symbols.size());
    out->menuFontSize[0] = 10.0f;
    out->menuFontSize[1] = 20.0f;
    out->gameFontSize[0] = 10.0f;
    out->gameFontSize[1] = 20.0f;
    out->textBorder = 24;
    out->textureSourceKind = textureSourceKind;
  }

  std::vector<MenuButton> records;
  std::map<INT, std::u16string> labels;
  std::map<INT, float> sliderValues;
  std::map<INT, WORD> wrapWidths;
  std::map<INT, WORD> minimumLines;
  INT entryId = -1;
  std::u16string entryValue;
  std::u16string allowed = u"abc";
  UINT placeholderCount = 4;
  std::vector<std::pair<DWORD, INT>> sideTextures;
  C3DContainer* shownIn = nullptr;
  // Borrowed: the fixture owns the font and must keep it until the dialog is unloaded.
  COrvaneFont* font = nullptr;
  INT fontKind = 3;
  std::vector<WORD> symbols;
  DWORD textureSourceKind = 1;
  bool worldServices = false;
  CSoundsManager* sounds = nullptr;
  float soundVolume = -1.0f;
  // What the base would read of the world.
  MenuServices Services() {
    MenuServices s;
    // Goes through the override, so the test's settings are included.
    GetServices(&s);
    return s;
  }
};

// A dialog with its frames, items mesh and navigation buttons, on a font of one width per glyph.
class Dialogs : public DialogsTest {
 protected:
  void SetUp() override {
    DialogsTest::SetUp();
    DrawnLabels().clear();
    font = MakeFont();
    d.font = font.get();
    // Layout values, font, slider texture and frames must be in place before Load, and
    // CreateButtons comes after it.
    d.Configure(6.0f, 2.0f, 1.0f, 0.02f);
    d.SetTickHalfSize(4.0f, 6.0f);
    d.SetSideLayout(15.0f, 5.0f, 1.0f, 0.5f);
    for (int k = 0; k < kNavigationCount; ++k) d.SetNavigationPosition(k, 100.0f + 100.0f * float(k), 700.0f);
    TextureBlocks::Add(u"buttons.slider.png", 4);
    ASSERT_EQ(d.MakeFrames(), RESULT_OK);
    ASSERT_EQ(d.Load(), RESULT_OK);
    ASSERT_EQ(d.CreateButtons(44), RESULT_OK);
  }
  void TearDown() override {
    // The dialog goes first because it still points at the font, then the font, and the base
    // fixture with its world last.
    d.Unload();
    font.reset();
    DialogsTest::TearDown();
  }

  // A node of the built dialog by its id.
  C3DContainer* Node(DWORD id) { return d.GetDialogContainer()->FindById(id); }
  static Vector3 Position(C3DContainer* c) {
    float p[3];
    c->GetPosition(p);
    return Vector3{p[0], p[1], p[2]};
  }
  // A null node or a node without text reads as an empty string, so a test fails on the comparison
  // instead of crashing.
  static std::u16string Shown(C3DContainerText* text) {
    return text && text->GetText() ? std::u16string(text->GetText()) : std::u16string();
  }

  FontPointer font;
  TestDialog d{t.data};
};
