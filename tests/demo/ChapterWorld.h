// The game world over the demo data set as the build made it: the real world's load on the built
// pack and data folder with the built-in settings, every pack lookup recorded, the user's data
// folder one of the test's own and nothing saved. The screens it made are
// open to the test, which walks them through the construction file.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CMurloftWorld.h"
#include "game/ScreenStatePrint.h"
#include "OrvaneResult.h"
#include "TempFolder.h"

class CParameters;
class GlTestWindow;
class ScreenLayeredBase;

// One text the font drew: where, in what colour, with what flags (COrvaneFont's FontPrint, the
// text copied).
struct PrintedLine {
  std::u16string text;
  const WCHAR* source;  // the buffer the game printed from (valid only during its frame)
  float x0, y0, x1, y1;  // its box on the virtual screen
  DWORD color;
  DWORD flags;
};

// One name the game asked the pack for, and whether the pack held it.
struct PackAsk {
  std::string name;
  bool found;
};

// The game world with nothing saved and its screens open to the test.
class ChapterGameWorld : public CMurloftWorld {
 public:
  using CMurloftWorld::GetScreenFactory;
  using CMurloftWorld::m_currentLevel;
  using CMurloftWorld::m_firstLevel;
  using CMurloftWorld::m_fontType;
  using CMurloftWorld::m_levelCount;
  using CMurloftWorld::m_pLevels;
  using CMurloftWorld::m_pLevelTypeCodes;
  using CMurloftWorld::m_pStrings;
  using CMurloftWorld::m_pTooltips;
  using CMurloftWorld::m_pTooltipTypeCodes;
  using CMurloftWorld::m_screenState;
  using CMurloftWorld::m_tooltipCount;
  using CMurloftWorld::OpenGameRaw;
  using CMurloftWorld::IsCrossFading;
  using CMurloftWorld::m_creditsRestart;
  using CMurloftWorld::m_creditsScroll;
  using CMurloftWorld::m_creditsTextSize;
  using CMurloftWorld::m_pendingState;

  HRESULT SaveOptions() override { return RESULT_FAIL; }
  HRESULT SaveGameProgress(BYTE) override { return RESULT_FAIL; }
};

struct ChapterWorldOptions {
  // The OpenGL renderer on an offscreen window; otherwise the test renderer.
  bool openGL = false;
  // The program's renderer, Direct3D 8 over its real layer, on an offscreen window.
  bool direct3D8 = false;
  // The audio engine on a device without output (the sounds manager and the music are loaded).
  bool audio = false;
  WORD width = 1024;
  WORD height = 768;
};

class ChapterWorld {
 public:
  explicit ChapterWorld(const ChapterWorldOptions& options = ChapterWorldOptions());
  ~ChapterWorld();
  ChapterWorld(const ChapterWorld&) = delete;
  ChapterWorld& operator=(const ChapterWorld&) = delete;

  // The built data folder, from ORVANE_DEMO_DATA, with its trailing "/".
  static std::string DataFolder();

  // The pack lookups since the world was made (or since the last ClearAsks), in order.
  static std::vector<PackAsk>& Asks();
  // The string indices asked for from the world's making until recording is turned off, for the
  // check of both languages.
  static std::set<DWORD>& StringUses();
  static void RecordStrings(bool on);
  // The texts the font drew since the last ClearPrints, in order; with texts hidden the font draws
  // them fully transparent (the layout is the same), so that a screen can be drawn without them.
  static std::vector<PrintedLine>& Prints();
  static void ClearPrints() { Prints().clear(); }
  static void ShowTexts(bool shown);

  // The back buffer of an OpenGL or Direct3D 8 world as RGB bytes, top row first; empty on a
  // failure. Between BeginScene and EndScene.
  std::vector<BYTE> ReadFrame() const;

  // Reads a raw file of the game through the world's own opener into the screen: the world's
  // read when it makes the screen itself.
  HRESULT ReadRaw(const WCHAR* suffix, ScreenLayeredBase* screen);

  ChapterGameWorld* world = nullptr;
  WorldData* data = nullptr;
  HRESULT loadResult = RESULT_FAIL;

 private:
  TempFolder folder_;
  std::string savedDataHome_;
  bool hadDataHome_ = false;
  bool manualPump_ = false;
  bool direct3D8_ = false;
  std::unique_ptr<CParameters> engineSettings_;
  std::unique_ptr<CParameters> gameSettings_;
  std::unique_ptr<GlTestWindow> window_;
};
