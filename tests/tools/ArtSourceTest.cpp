/*
 * Checks picture lists from their text to a drawn or refused result, mostly by looking for a
 * phrase in the error. ParsePictureList turns the text into PictureLine records, DrawPictureLine
 * turns each record into outputs, and BuildArt runs whole list files and watches for names made
 * twice. The single-list tests work in memory, while the duplicate-name test writes its lists into
 * a temporary folder. Expected errors carry the line number, so blank and comment lines in the
 * inputs are part of what is tested.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ArtBuilder.h"
#include "ArtSource.h"
#include "TempFolder.h"

namespace {

// getenv gives null for an unset variable, and a std::string must not be built from null, hence
// the fallback folder.
std::string Fonts() {
  const char* f = std::getenv("ORVANE_ART_FONTS");
  return f ? f : "/usr/share/fonts/truetype/dejavu";
}

// The error of drawing the one-line list, or "" when it draws.
std::string DrawError(const std::string& text) {
  std::vector<PictureLine> lines;
  std::string error;
  // Errors of parsing and of drawing come back the same way, so a caller sees which rule refused
  // the text but not which stage did.
  if (!ParsePictureList(text, "list.txt", &lines, &error)) return error;
  ArtFonts fonts(Fonts());
  std::vector<ArtOutput> outputs;
  for (const PictureLine& line : lines) {
    // The first refused line ends the run; the outputs of the lines before it are dropped with the
    // vector.
    if (!DrawPictureLine(line, fonts, &outputs, &error)) return error;
  }
  return "";
}

}  // namespace

// The first picture line packs the awkward cases together: leading blanks, a quoted value with a
// space, a # that belongs to a value, a # that starts a comment, and a \r\n ending. None of them
// may leak into the fields.
TEST(ArtSource, LinesSplitIntoNameSizeKindAndKeys) {
  std::vector<PictureLine> lines;
  std::string error;
  ASSERT_TRUE(ParsePictureList("# pictures\n"
                               "\n"
                               "  a/b.png 64x32 logo text=\"Two words\" color=#ff8800  # trailing comment\r\n"
                               "c.jpg 1024x768 splash place=data\n",
                               "list.txt", &lines, &error))
      << error;
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].line, 3);
  EXPECT_EQ(lines[0].file, "a/b.png");
  EXPECT_EQ(lines[0].width, 64);
  EXPECT_EQ(lines[0].height, 32);
  EXPECT_EQ(lines[0].kind, "logo");
  ASSERT_EQ(lines[0].params.size(), 2u);
  EXPECT_EQ(lines[0].params[0], (std::pair<std::string, std::string>("text", "Two words")));
  EXPECT_EQ(lines[0].params[1], (std::pair<std::string, std::string>("color", "#ff8800")));
  EXPECT_EQ(lines[1].line, 4);

  ArtParams params(lines[0]);
  Color c = params.Colour("color", Color{});
  EXPECT_DOUBLE_EQ(c.r, 1.0);
  // Each pair of hex digits is scaled by 255, so 88 is 136 / 255, about 0.533.
  EXPECT_DOUBLE_EQ(c.g, 0x88 / 255.0);
  EXPECT_DOUBLE_EQ(c.b, 0.0);
  // Colour() above has marked color as read, which leaves text alone; asking for Unread() before
  // that call would change the answer.
  EXPECT_EQ(params.Unread(), std::vector<std::string>{"text"});
}

TEST(ArtSource, EveryBadStatementNamesItsLine) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Each expected text is only a part of the message. The first two cases put a good line or blank
  // lines ahead of the bad one, so a number that merely stayed at 1 would fail.
  const Case cases[] = {
      {"ok.png 8x8 touch\nbad.png 8x8\n", "list.txt: line 2: expected"},
      {"\n\n../up.png 8x8 touch\n", "list.txt: line 3: \"../up.png\" is not a relative file name"},
      {"a\\b.png 8x8 touch\n", "line 1: \"a\\b.png\" is not a relative"},
      {"a.png 8by8 touch\n", "line 1: \"8by8\" is not a size"},
      {"a.png 0x8 touch\n", "line 1: \"0x8\" is not a size"},
      {"a.png 8x8 touch size\n", "line 1: \"size\" is not key=value"},
      {"a.png 8x8 touch k=1 k=2\n", "line 1: the key k is given twice"},
      {"a.png 8x8 logo text=\"open\n", "line 1: unclosed quote"},
  };
  for (const Case& c : cases) {
    std::vector<PictureLine> lines;
    std::string error;
    EXPECT_FALSE(ParsePictureList(c.text, "list.txt", &lines, &error)) << c.text;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

TEST(ArtSource, DrawingRefusesWhatTheGameCouldNotUse) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Several cases differ from a valid line in one detail: 48x64 has one side that is no power of
  // two, room=10,10,0,5 has four numbers but no width, and behind=hem,sofa names the second entry,
  // so the list is checked item by item.
  const Case cases[] = {
      {"\na.png 8x8 no_such_kind\n", "list.txt: line 2: unknown kind no_such_kind"},
      {"a.png 8x8 touch colour=#ffffff\n", "line 1: the kind touch takes no key colour"},
      {"a.png 48x64 touch\n", "line 1: a .png texture needs power-of-two sides, not 48x64"},
      {"a.gif 8x8 touch\n", "line 1: a.gif is neither a .png nor a .jpg"},
      {"a.png 8x8 buttons set=huge\n", "line 1: set=huge is none of"},
      {"a.png 64x64 frame style=dialog piece=middle\n", "line 1: piece=middle is none of"},
      {"a.png 8x8 logo style=round text=x color=red\n", "line 1: the value of color is not a colour"},
      {"a.png 8x8 touch place=disk\n", "line 1: place=disk is neither pack nor data"},
      {"a.png 8x8 touch quality=80\n", "line 1: quality (1 to 100) is a key of .jpg pictures"},
      {"a.jpg 8x8 touch quality=0\n", "line 1: quality (1 to 100)"},
      {"a.png 64x64 part shape=vase silhouette=s.png mask=m.mask\n", "line 1: shape=\"vase\" is none of"},
      {"a.png 64x64 part shape=key mask=m.mask\n", "line 1: a part names its silhouette"},
      {"a.jpg 64x64 part shape=key silhouette=s.png mask=m.mask\n", "line 1: a part is a .png of the pack"},
      {"a.png 64x64 part shape=key behind=hem\n", "line 1: behind= goes with room="},
      {"a.png 64x64 part shape=key room=10,10,0,5\n", "line 1: room=10,10,0,5 is not <x>,<y>,<w>,<h>"},
      {"a.png 64x64 part shape=key room=10,10,5\n", "line 1: room=10,10,5 is not"},
      {"a.png 64x64 part shape=key room=10,10,5,5 behind=hem,sofa\n", "line 1: behind=sofa is none of"},
      {"a.png 64x64 part shape=key zoom=0\n", "line 1: zoom is above 0"},
      {"a.png 64x64 logo style=round text=x icon=kettle\n", "line 1: icon=kettle is none of"},
  };
  // The streamed DrawError call runs only when the expectation fails, to show the actual message.
  for (const Case& c : cases) EXPECT_NE(DrawError(c.text).find(c.expected), std::string::npos) << DrawError(c.text);
  // The accepted pair marks the limit of the size rule: 96x72 has no power-of-two side, yet it
  // draws because it is a .jpg.
  EXPECT_EQ(DrawError("a.png 64x64 touch\nsplash.jpg 96x72 splash title=T place=data\n"), "");
}

TEST(ArtSource, NamesAreUniqueAcrossListsWithoutAsciiCase) {
  TempFolder folder;
  folder.Write("one.txt", std::string("touch.png 16x16 touch\n"));
  folder.Write("two.txt", std::string("# more\nTOUCH.PNG 16x16 touch\n"));
  ArtOptions options;
  options.fontFolder = Fonts();
  options.outputFolder = folder.File("out");
  options.dataFolder = folder.File("data");
  std::string error;
  EXPECT_FALSE(BuildArt({folder.File("one.txt"), folder.File("two.txt")}, options, &error));
  EXPECT_NE(error.find("two.txt: line 2: TOUCH.PNG is already made at " + folder.File("one.txt") + " line 1"),
            std::string::npos)
      << error;

  // Here the clash lies inside one list, between a picture's own name and the silhouette another
  // line writes, so extra outputs claim names too. The earlier message spoke of TOUCH.PNG, so a
  // leftover error could not satisfy the check below.
  folder.Write("two.txt", std::string("sil.png 16x16 touch\npart.png 32x32 part shape=apple silhouette=sil.png mask=m\n"));
  EXPECT_FALSE(BuildArt({folder.File("two.txt")}, options, &error));
  EXPECT_NE(error.find("line 2: sil.png is already made"), std::string::npos) << error;
}
