// The picture kinds of the art builder, each a drawing over cairo driven by the keys of its list
// line, and the shapes of the findable parts, each an outline and a painting.
//
// Kinds (keys in brackets are optional; see each Draw*.cpp for the looks):
//   room [seed wall floor wood]                 the furnished room of the find-the-objects scene
//   backdrop style=<menu|outro> [seed]          the menu scenes' backgrounds
//   stage style=<match3|grid|sliding|gallery> [board sign card=<x0>,<y0>,<x1>,<y1>] [seed]
//                                               a mini-game's background with its board's frame,
//                                               its score's sign and its finished picture's card
//   part shape=<name> silhouette=<file> mask=<file> [silhouette_color outline rotate zoom]
//        [room=<x>,<y>,<w>,<h> [behind=<thing>,...]]
//                                               a findable part, its toolbar silhouette and its
//                                               1-bit pick mask, all from one outline (turned by
//                                               rotate degrees and scaled by zoom about its
//                                               middle); with room, the part as it lies in the
//                                               scene's room, centred on (x, y) over w x h room
//                                               units: lit as the room is, and cut where it lies
//                                               behind or inside the things named (the silhouette
//                                               keeps the whole outline)
//   frame style=<dialog|toolbar|bubble|tooltip> piece=<up_left|up|up_right|left|body|right|
//         bottom_left|bottom|bottom_right> [clear]   one piece of a nine-slice frame; clear=1
//                                               leaves the body piece transparent
//   arrow style=bubble                          the speech bubble's pointer
//   buttons set=<nav|profiles|modes|ingame|games|social|slider>   a button atlas in its cells
//   flags                                       the 4 x 4 language atlas, twelve flags
//   menubar, switch part=<front|back>           the toolbar's strip and switch
//   timer                                       the hint dial, 4 x 4 frames
//   hint, stars, touch, flashlight              the hint halo, star sprite, touch marker, spot
//   sparks style=<firework|star|pulse>          particle sprites: whole picture and 2 x 2 cells
//   cursor style=<arrow|corner>                 the mouse pointer and the window corner
//   spinner style=<small|big>                   the loading spinners
//   background [alpha]                          the sheet of the popups, the fades and the penalty
//   logo text=<text> [subtitle style=<round|shield|badge|wide>]   logos and badges
//   splash [title subtitle]                     the splash screen
//   title text=<text>                           the game title of the menu scene
//   sheet style=<more_games|more_bonus> columns rows   pages of the more-games and bonus lists
//   gems                                        the match-three pieces, a 4 x 2 atlas
//   board style=<match3|sliding> [columns rows] [exit_row rim goal_columns=<c>,...]
//                                               the match-three field, the sliding-block tray
//   painting style=<front|back>                 the picture-grid picture and the back of its pieces
//   blocks                                      the sliding-blocks pieces, a 4 x 4 atlas
//   target style=<good|bad>                     a shooting-gallery target
//   tooltip_panel                               the inventory tooltip's panel
//   label style=<bar|shapes|arrow|frame> [words angle]   the labels' pictures
#pragma once

#include <string>
#include <vector>

#include <cairo.h>

#include "ArtColor.h"
#include "ArtFonts.h"
#include "ArtSource.h"

// What a drawing gets: a context whose user space is the canvas (width x height units spanning
// the whole picture), the line's parameters and the fonts. A drawing that cannot go on sets error.
struct DrawContext {
  cairo_t* cr;
  double width;
  double height;
  ArtParams& params;
  ArtFonts& fonts;
  std::string error;

  bool Fail(const std::string& message) {
    if (error.empty()) error = message;
    return false;
  }
  // Text through the fonts; a failure becomes the drawing's error.
  bool Text(const std::string& face, double size, const std::string& text, double x, double y, double align) {
    std::string reason;
    if (fonts.AddText(cr, face, size, text, x, y, align, &reason)) return true;
    return Fail(reason);
  }
};

using DrawFunction = void (*)(DrawContext&);

struct DrawKind {
  const char* name;
  DrawFunction draw;
};

// Builds the coverage of a part: Add() fills the current path into it, Cut() clears it out.
class PartOutline {
 public:
  explicit PartOutline(cairo_t* cr) : m_cr(cr) {}
  cairo_t* Cr() const { return m_cr; }
  void Add() {
    cairo_set_operator(m_cr, CAIRO_OPERATOR_OVER);
    cairo_set_source_rgba(m_cr, 0, 0, 0, 1);
    cairo_fill(m_cr);
  }
  void Cut() {
    cairo_set_operator(m_cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(m_cr);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_OVER);
  }

 private:
  cairo_t* m_cr;
};

struct PartShape {
  const char* name;
  // The outline on a canvas of w x h units.
  void (*outline)(PartOutline& out, double w, double h);
  // The colours; the picture keeps only what lies inside the outline, so the painting may spill.
  void (*paint)(DrawContext& dc);
  // The colour under everything the painting leaves open.
  int baseRgb;
};

const DrawKind* FindDrawKind(const std::string& name);
const PartShape* FindPartShape(const std::string& name);
// Blank separated names, for messages.
std::string DrawKindNames();
std::string PartShapeNames();

// Each drawing file adds its kinds.
void AddSceneKinds(std::vector<DrawKind>* kinds);
void AddRoomKinds(std::vector<DrawKind>* kinds);
void AddInterfaceKinds(std::vector<DrawKind>* kinds);
void AddButtonKinds(std::vector<DrawKind>* kinds);
void AddEffectKinds(std::vector<DrawKind>* kinds);
void AddLogoKinds(std::vector<DrawKind>* kinds);
void AddMiniGameKinds(std::vector<DrawKind>* kinds);
void AddPartShapes(std::vector<PartShape>* shapes);
