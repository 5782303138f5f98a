// The painted scenes that more than one picture kind uses: the furnished room (the scene, the
// parts that hide in it, and the splash screen behind its title) and lettering with an outline, a
// gradient and a shadow.
#pragma once

#include <string>

#include <cairo.h>

#include "ArtColor.h"
#include "ArtDrawers.h"

struct RoomLook {
  Color wall = Rgb(0x7A8F6A);
  Color floor = Rgb(0x8A5A34);
  Color wood = Rgb(0x6B3F22);
  uint32_t seed = 5;
};

// The room on a canvas of w x h units (made for 1024 x 768).
void PaintRoom(cairo_t* cr, double w, double h, const RoomLook& look);
// The room's evening light alone, painted over whatever is drawn in the room's units (a part
// lit where it lies).
void PaintRoomLight(cairo_t* cr);
// Adds to the path, in the room's units, the outline of the named thing of the room that a part
// may lie behind or inside; false for a name the room does not know (RoomCoverNames lists them).
bool AddRoomCover(cairo_t* cr, const std::string& name);
bool KnowsRoomCover(const std::string& name);
std::string RoomCoverNames();

// Text centred on x with its baseline at y: a soft shadow, a dark outline of the given width and
// a vertical gradient from top to bottom colour. False (the error set on dc) when the font fails.
bool FancyText(DrawContext& dc, const std::string& face, double size, const std::string& text, double x, double y,
               const Color& top, const Color& bottom, const Color& outline, double outlineWidth);
