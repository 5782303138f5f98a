// The demo's game settings load the toolbar over the pictures the demo's art lists draw.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "InterfaceProbe.h"
#include "ToolbarFixture.h"

namespace {

// The file is read byte for byte in binary mode; one that cannot be opened gives an empty string,
// which the caller's check of the settings catches.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(ToolbarTest, TheDemoSettingsNameTheDemosArt) {
  const char* env = std::getenv("ORVANE_DEMO_SOURCES");
  const std::string demo = env ? env : "demo";
  const std::string settings = ReadText(demo + "/settings/game.ini");
  ASSERT_FALSE(settings.empty());
  // Every picture of the interface list, and none other.
  std::vector<std::string> drawn;
  // The lists are joined with nothing between them, so interface.txt has to end with a line break,
  // or its last line would swallow the first name of buttons.txt.
  std::istringstream art(ReadText(demo + "/art/interface.txt") + ReadText(demo + "/art/buttons.txt"));
  for (std::string line; std::getline(art, line);) {
    std::istringstream words(line);
    std::string name;
    // A blank line yields no word and is dropped, so name[0] is read from a name that has at least
    // one character.
    if (words >> name && name[0] != '#') drawn.push_back(name);
  }
  ToolbarOptions o;
  o.settings = settings;
  for (const char* name :
       {"toolbar_up_left.png", "toolbar_up.png", "toolbar_up_right.png", "toolbar_left.png",
        "toolbar_body.png", "toolbar_right.png", "toolbar_bottom_left.png", "toolbar_bottom.png",
        "toolbar_bottom_right.png", "menubar.64x1024.png", "menubar.png", "switch_front.128x64.png",
        "switch_front.png", "switch_back.png", "buttons.ingame.png", "buttons.modes.png"}) {
    bool found = false;
    for (const std::string& d : drawn) found = found || d == name;
    // A picture the lists do not draw is left out of the fixture's pack, so Make runs the demo's
    // settings against the demo's own art.
    if (!found) o.missing.push_back(name);
  }
  ASSERT_EQ(Make(o), 0);
  EXPECT_FLOAT_EQ(toolbar->GetMenubarWidth(), 64.0f);
  EXPECT_FLOAT_EQ(Probe(toolbar.get()).GetSwitchFrontHalfWidth(), 64.0f);
  EXPECT_NE(toolbar->GetModeRecord(kToolbarTexts).barColor, toolbar->GetModeRecord(kToolbarTexts).textColor);
  EXPECT_NE(toolbar->GetModeRecord(kToolbarImages).barColor,
            toolbar->GetModeRecord(kToolbarImages).textColor);
}

}  // namespace
