// Marks on the map: order markers, the selection ring, the map cursor and the
// deployment squares; and the shared helpers of the painters.
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "app/text_utils.h"
#include "art/painters.h"

namespace art {
namespace {

constexpr double kPi = 3.14159265358979323846;
const TRgba kInk{250, 250, 240, 255};
const TRgba kDisc{20, 24, 28, 150};

// Two strokes meeting at a point, size wide and twice size tall. It points right when forward is
// true and left otherwise: size 7 at cx 16 puts the forward tip at x 19.5 and both tails at x
// 12.5.
void Chevron(TCanvas& c, double cx, double cy, double size, bool forward, TRgba colour) {
  const double d = forward ? 1.0 : -1.0;
  c.Line(cx - d * size * 0.5, cy - size, cx + d * size * 0.5, cy, 3.0, colour);
  c.Line(cx + d * size * 0.5, cy, cx - d * size * 0.5, cy + size, 3.0, colour);
}

// The white of the eye is 20 by 10 pixels whatever the image size. Only the pupil takes the
// colour, and that is what tells the three sight orders apart along with the sign below.
void Eye(TCanvas& c, double cx, double cy, TRgba colour) {
  c.FillPolygon({cx - 10, cy, cx - 4, cy - 5, cx + 4, cy - 5, cx + 10, cy, cx + 4, cy + 5, cx - 4, cy + 5}, kInk);
  c.FillEllipse(cx, cy, 3.5, 3.5, colour);
}

// The four ticks run from 4 to 12 pixels out, so they cross the ring at radius 8 and leave the
// middle open.
void Crosshair(TCanvas& c, double cx, double cy, TRgba colour) {
  c.Ring(cx, cy, 8, 8, 2.0, colour);
  c.Line(cx - 12, cy, cx - 4, cy, 2.0, colour);
  c.Line(cx + 4, cy, cx + 12, cy, 2.0, colour);
  c.Line(cx, cy - 12, cx, cy - 4, 2.0, colour);
  c.Line(cx, cy + 4, cx, cy + 12, 2.0, colour);
}

void ShieldShape(TCanvas& c, double cx, double cy, TRgba colour) {
  c.FillPolygon({cx - 8, cy - 9, cx + 8, cy - 9, cx + 8, cy, cx, cy + 10, cx - 8, cy}, colour);
}

// Runs from lower left to upper right, since y grows downwards. Callers draw it last so that it
// lies over the emblem it strikes out.
void Slash(TCanvas& c, double cx, double cy) { c.Line(cx - 10, cy + 10, cx + 10, cy - 10, 3.0, {235, 50, 40, 255}); }

// The emblem of one order marker, centred in a 32 x 32 image.
bool Marker(const std::string& base, TCanvas& c) {
  // The name is looked up before anything is drawn, so a refused name leaves the canvas untouched
  // for WidgetPiece to try. A new marker needs both an entry here and a branch below; with the
  // entry alone it would get the disc and ring and still return false.
  static const std::set<std::string> kMarkers = {
      "HoldPoint",         "SuicidePoint",       "LayPoint",       "EatPoint",          "WayPoint",
      "ActivatePoint",     "ActivateShieldPoint", "DeactivateShieldPoint", "SightContinuePoint", "SightHaltPoint",
      "SightRetreatPoint", "HoldFirePoint",      "FireAtWillPoint", "PursuePoint",       "RetreatPoint",
      "OutOfRounds"};
  if (kMarkers.count(base) == 0) return false;
  const double cx = c.Width() * 0.5;
  const double cy = c.Height() * 0.5;
  // Only the disc and its ring follow this scale, which is 1 for a 32 pixel image. The emblem
  // offsets below are plain pixels from the centre.
  const double scale = c.Width() / 32.0;
  c.FillEllipse(cx, cy, 14.5 * scale, 14.5 * scale, kDisc);
  c.Ring(cx, cy, 14.0 * scale, 14.0 * scale, 1.5, {230, 230, 220, 220});
  const TRgba green{90, 230, 100, 255};
  const TRgba yellow{240, 210, 60, 255};
  const TRgba red{235, 60, 45, 255};
  if (base == "HoldPoint") {
    // In a 32 pixel image the bars cover x 10 to 13 and 18 to 21, leaving a gap as wide as a bar.
    c.FillRect(static_cast<int32_t>(cx - 6), static_cast<int32_t>(cy - 7), 4, 14, yellow);
    c.FillRect(static_cast<int32_t>(cx + 2), static_cast<int32_t>(cy - 7), 4, 14, yellow);
  } else if (base == "SuicidePoint") {
    // Eight spokes, 45 degrees apart; the yellow dot comes after them to cover the point where
    // they meet.
    for (int k = 0; k < 8; ++k) {
      const double a = kPi * k / 4;
      c.Line(cx, cy, cx + std::cos(a) * 10, cy + std::sin(a) * 10, 3.0, red);
    }
    c.FillEllipse(cx, cy, 4, 4, yellow);
  } else if (base == "LayPoint") {
    c.FillEllipse(cx, cy + 1, 6, 8, {214, 204, 176, 255});
  } else if (base == "EatPoint") {
    c.FillEllipse(cx, cy, 9, 9, green);
    // The wedge opens to the right and ends at 11 pixels, beyond the circle's radius of 9, so the
    // cut goes right through the rim.
    c.FillPolygon({cx, cy, cx + 11, cy - 6, cx + 11, cy + 6}, kDisc);
  } else if (base == "WayPoint") {
    c.Line(cx - 4, cy + 9, cx - 4, cy - 9, 2.0, kInk);
    c.FillPolygon({cx - 3, cy - 9, cx + 8, cy - 5, cx - 3, cy - 1}, green);
  } else if (base == "ActivatePoint") {
    c.FillPolygon({cx + 2, cy - 11, cx - 6, cy + 1, cx - 1, cy + 1, cx - 3, cy + 11, cx + 6, cy - 2, cx + 1, cy - 2},
                  yellow);
  } else if (base == "ActivateShieldPoint" || base == "DeactivateShieldPoint") {
    ShieldShape(c, cx, cy, {120, 210, 240, 255});
    // Only the two shield names reach this branch, so the first letter is enough to tell them
    // apart.
    if (base[0] == 'D') Slash(c, cx, cy);
  } else if (base == "SightContinuePoint") {
    // The eye is raised by 3 pixels and spans cy - 8 to cy + 2, which leaves room for the small
    // chevron from cy + 5 to cy + 11. The other two sight orders use the same layout.
    Eye(c, cx, cy - 3, green);
    Chevron(c, cx, cy + 8, 3.0, true, green);
  } else if (base == "SightHaltPoint") {
    Eye(c, cx, cy - 3, yellow);
    c.FillRect(static_cast<int32_t>(cx - 6), static_cast<int32_t>(cy + 6), 12, 3, yellow);
  } else if (base == "SightRetreatPoint") {
    Eye(c, cx, cy - 3, red);
    Chevron(c, cx, cy + 8, 3.0, false, red);
  } else if (base == "HoldFirePoint") {
    Crosshair(c, cx, cy, {200, 200, 200, 255});
    Slash(c, cx, cy);
  } else if (base == "FireAtWillPoint") {
    Crosshair(c, cx, cy, red);
  } else if (base == "PursuePoint") {
    Chevron(c, cx - 3, cy, 7.0, true, {250, 150, 40, 255});
    Chevron(c, cx + 5, cy, 7.0, true, {250, 150, 40, 255});
  } else if (base == "OutOfRounds") {
    // An empty cartridge, struck through: the unit has no rounds left.
    const TRgba brass{225, 180, 70, 255};
    c.FillRect(static_cast<int32_t>(cx - 4), static_cast<int32_t>(cy - 3), 8, 12, brass);
    c.FillPolygon({cx - 4, cy - 3, cx, cy - 11, cx + 4, cy - 3}, {200, 110, 60, 255});
    // The rim is a pixel wider than the case on each side and overlaps its last row, so no gap
    // shows between them.
    c.FillRect(static_cast<int32_t>(cx - 5), static_cast<int32_t>(cy + 8), 10, 2, brass);
    Slash(c, cx, cy);
  } else if (base == "RetreatPoint") {
    // The mirror image of PursuePoint: the offsets change sign along with the direction.
    Chevron(c, cx + 3, cy, 7.0, false, kInk);
    Chevron(c, cx - 5, cy, 7.0, false, kInk);
  } else {
    return false;
  }
  return true;
}

// Draws one bouncing arrow in each cell of a strip that runs left to right. Without cells it draws
// nothing.
void Cursor(const TImageNeed& need, TCanvas& c) {
  int32_t frames = 0;
  // The frame count comes from the right edge of the farthest cell, not from the number of
  // entries, so entries that share a cell do not lengthen the cycle. A last cell at x 224, 32
  // wide, gives 256 / 32 = 8 frames.
  for (const TCell& cell : need.cells) frames = std::max(frames, (cell.x + cell.width) / std::max(cell.width, 1));
  for (const TCell& cell : need.cells) {
    const int32_t frame = cell.x / std::max(cell.width, 1);
    // One full sine wave over the strip, so the last frame leads back into the first. With 8
    // frames, frame 2 has a bounce of 4 and frame 6 of -4; a positive bounce lifts the arrow, as
    // it is subtracted from y.
    const double bounce = 4.0 * std::sin(2.0 * kPi * frame / std::max(frames, 1));
    const double cx = cell.x + cell.width * 0.5;
    const double tip = cell.y + cell.height * 0.9 - 2.0 - bounce;
    const TRgba fill{250, 220, 60, 255};
    // The arrow stands 30 pixels above its tip at any cell size. At the top of the bounce it
    // reaches 0.9 * height - 36, so a cell needs at least 40 pixels of height to hold it.
    c.FillPolygon({cx, tip, cx - 12, tip - 14, cx - 5, tip - 14, cx - 5, tip - 30, cx + 5, tip - 30, cx + 5, tip - 14,
                   cx + 12, tip - 14},
                  fill);
    c.Outline(cell.x, cell.y, cell.width, cell.height, 0.3);
  }
}

// The tutorial's pointer at a thing to look at: a bright ring that swells
// and fades frame by frame (cells left to right), round on the screen, a
// flat diamond-shaped ellipse on the map.
void Highlight(const TImageNeed& need, TCanvas& c) {
  // A copy, because an image listed without cells is treated as a single cell covering the whole
  // canvas.
  std::vector<TCell> cells = need.cells;
  if (cells.empty()) cells.push_back({0, 0, c.Width(), c.Height(), {}, {}});
  int32_t frames = 0;
  for (const TCell& cell : cells) frames = std::max(frames, (cell.x + cell.width) / std::max(cell.width, 1));
  for (const TCell& cell : cells) {
    const int32_t k = cell.x / std::max(cell.width, 1);
    // Goes from 0 in the first frame to 1 halfway and back, so the loop has no jump. Over 8
    // frames, frame 4 has the widest ring, 0.44 of the cell instead of 0.34, and the lowest alpha,
    // 165.
    const double phase = 0.5 - 0.5 * std::cos(2.0 * kPi * k / std::max(frames, 1));
    const double cx = cell.x + cell.width * 0.5;
    const double cy = cell.y + cell.height * 0.5;
    // Each radius follows its own side of the cell, so the cell's proportions alone decide between
    // a round ring and a flat one.
    const double rx = cell.width * (0.34 + 0.1 * phase);
    const double ry = cell.height * (0.34 + 0.1 * phase);
    const auto alpha = static_cast<uint8_t>(255 - 90 * phase);
    // The dark ring is 2 pixels larger and goes down first, so it edges the bright one from
    // outside.
    c.Ring(cx, cy, rx + 2.0, ry + 2.0, 2.0, {40, 20, 0, alpha});
    c.Ring(cx, cy, rx, ry, 3.0, {255, 225, 60, alpha});
  }
}

// Shown while the computer side thinks: a dark plate with a steel rim and
// an hourglass whose sand has half run through.
void ThinkingPanel(TCanvas& c) {
  const double w = c.Width();
  const double h = c.Height();
  c.FillRect(0, 0, c.Width(), c.Height(), {18, 24, 32, 230});
  // Three nested one-pixel rings, each inset by one more pixel and 30 levels darker, from 150,
  // 170, 190 down to 90, 110, 130.
  for (int32_t edge = 0; edge < 3; ++edge) {
    const TRgba rim{static_cast<uint8_t>(150 - 30 * edge), static_cast<uint8_t>(170 - 30 * edge),
                    static_cast<uint8_t>(190 - 30 * edge), 255};
    c.FillRect(edge, edge, c.Width() - 2 * edge, 1, rim);
    c.FillRect(edge, c.Height() - 1 - edge, c.Width() - 2 * edge, 1, rim);
    c.FillRect(edge, edge, 1, c.Height() - 2 * edge, rim);
    c.FillRect(c.Width() - 1 - edge, edge, 1, c.Height() - 2 * edge, rim);
  }
  const double cx = w * 0.5;
  // All sizes of the hourglass come from the height, so a wide panel does not stretch it; the
  // width only centres it. At height 100 the glass runs from 20 to 80, with its neck at 50 and
  // caps 36 wide.
  const double top = h * 0.2;
  const double bottom = h * 0.8;
  const double half = h * 0.18;
  const TRgba glass{200, 220, 235, 255};
  const TRgba sand{235, 190, 80, 255};
  c.FillPolygon({cx - half * 0.7, top + 10, cx + half * 0.7, top + 10, cx, h * 0.5}, {60, 70, 80, 255});
  // The sand starts halfway between the cap and the neck, where the bulb is half as wide, hence
  // 0.35 instead of 0.7. This keeps its corners on the glass walls. At height 100 that is y 40 and
  // 6.3 pixels to each side.
  c.FillPolygon({cx - half * 0.35, top + 10 + (h * 0.5 - top - 10) * 0.5, cx + half * 0.35,
                 top + 10 + (h * 0.5 - top - 10) * 0.5, cx, h * 0.5},
                sand);
  c.FillPolygon({cx, h * 0.5, cx + half * 0.7, bottom - 10, cx - half * 0.7, bottom - 10}, sand);
  // The two walls are straight diagonals that cross at the neck, because top and bottom lie
  // equally far from the middle. They are drawn over the sand to cover its edges.
  c.Line(cx - half * 0.7, top + 10, cx + half * 0.7, bottom - 10, 2.0, glass);
  c.Line(cx + half * 0.7, top + 10, cx - half * 0.7, bottom - 10, 2.0, glass);
  c.FillRect(static_cast<int32_t>(cx - half), static_cast<int32_t>(top), static_cast<int32_t>(2 * half), 10, glass);
  c.FillRect(static_cast<int32_t>(cx - half), static_cast<int32_t>(bottom - 10), static_cast<int32_t>(2 * half), 10,
             glass);
}

// Screen furniture for widgets, by the word in the image's name: bevelled
// buttons (one state a cell: normal, lit, pressed, greyed, in cell order),
// dark panels, frames and a pointer.
bool WidgetPiece(const std::string& base, const TImageNeed& need, TCanvas& c) {
  const TRgba steel{70, 82, 96, 255};
  // Fills the face, then lays two-pixel edges over it. The bottom and right edges come last and so
  // own the corners they share with the others. For a sunk piece the two shades swap, which makes
  // the top and left dark.
  auto bevel = [&](int32_t x, int32_t y, int32_t w, int32_t h, TRgba face, bool sunk) {
    c.FillRect(x, y, w, h, face);
    const TRgba light = Shade(face, sunk ? 0.6 : 1.5);
    const TRgba dark = Shade(face, sunk ? 1.5 : 0.6);
    c.FillRect(x, y, w, 2, light);
    c.FillRect(x, y, 2, h, light);
    c.FillRect(x, y + h - 2, w, 2, dark);
    c.FillRect(x + w - 2, y, 2, h, dark);
  };
  std::vector<TCell> cells = need.cells;
  if (cells.empty()) cells.push_back({0, 0, c.Width(), c.Height(), {}, {}});
  // The first word that matches decides, so a name holding both Button and Frame is painted as a
  // button.
  if (ContainsText(base, "Button")) {
    for (std::size_t k = 0; k < cells.size(); ++k) {
      const TCell& cell = cells[k];
      // The state follows the entry's place in the list, not its position on the sheet, and starts
      // again after four: the fifth entry is normal once more.
      const int state = static_cast<int>(k % 4);
      // Normal and pressed share the same face; only the sunk bevel sets the pressed one apart.
      const TRgba face = state == 1 ? Shade(steel, 1.3) : state == 3 ? TRgba{90, 90, 90, 255} : steel;
      bevel(cell.x, cell.y, cell.width, cell.height, face, state == 2);
    }
  } else if (ContainsText(base, "Panel")) {
    for (const TCell& cell : cells) {
      c.FillRect(cell.x, cell.y, cell.width, cell.height, {18, 24, 32, 210});
      c.FillRect(cell.x, cell.y, cell.width, 1, {150, 170, 190, 255});
      c.FillRect(cell.x, cell.y + cell.height - 1, cell.width, 1, {150, 170, 190, 255});
      c.FillRect(cell.x, cell.y, 1, cell.height, {150, 170, 190, 255});
      c.FillRect(cell.x + cell.width - 1, cell.y, 1, cell.height, {150, 170, 190, 255});
    }
  } else if (ContainsText(base, "Frame")) {
    for (const TCell& cell : cells) {
      // Each strip is 4 pixels thick, just enough for the light and the dark edge. The inside of
      // the cell is not touched, so a frame can lie around other content.
      bevel(cell.x, cell.y, cell.width, 4, steel, false);
      bevel(cell.x, cell.y + cell.height - 4, cell.width, 4, steel, false);
      bevel(cell.x, cell.y, 4, cell.height, steel, false);
      bevel(cell.x + cell.width - 4, cell.y, 4, cell.height, steel, false);
    }
  } else if (ContainsText(base, "Cursor") || ContainsText(base, "Pointer")) {
    for (const TCell& cell : cells) {
      // The outline is laid out for a 32 pixel cell and shrinks or grows with the shorter side.
      // The tip stays one pixel in from the top left corner at every scale.
      const double s = std::min(cell.width, cell.height) / 32.0;
      const double x = cell.x + 1;
      const double y = cell.y + 1;
      c.FillPolygon({x, y, x, y + 22 * s, x + 6 * s, y + 16 * s, x + 10 * s, y + 25 * s, x + 14 * s, y + 23 * s,
                     x + 10 * s, y + 15 * s, x + 17 * s, y + 15 * s},
                    {245, 245, 235, 255});
      c.Outline(cell.x, cell.y, cell.width, cell.height, 0.1);
    }
  } else {
    return false;
  }
  return true;
}

}  // namespace

// The folders go first, so a dot in a folder name is not taken for the extension.
// "Art/Interface/DeployTile0.tga" gives "DeployTile0", and a name with two dots loses only what
// follows the last.
std::string BaseName(const std::string& path) {
  std::string base = path;
  if (const auto slash = base.find_last_of("/\\"); slash != std::string::npos) base.erase(0, slash + 1);
  if (const auto dot = base.rfind('.'); dot != std::string::npos) base.erase(dot);
  return base;
}

// The length test must come first: the sizes are unsigned, and the subtraction would wrap round
// for a text shorter than the ending.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Returns false, with the canvas untouched, for a path outside the interface folder or a name that
// nothing here knows, so a caller can try another painter.
bool PaintInterfaceImage(const TImageNeed& need, TCanvas& canvas) {
  if (need.path.rfind("Art/Interface/", 0) != 0) return false;
  const std::string base = BaseName(need.path);
  const double w = canvas.Width();
  const double h = canvas.Height();
  if (base == "Selection") {
    canvas.Ring(w * 0.5, h * 0.5, w * 0.42, h * 0.4, 2.5, {90, 240, 100, 230});
  } else if (base == "CursorBottom") {
    canvas.FillDiamond(1, 1, w - 2, h - 2, {250, 220, 60, 60});
    // Four strokes over the faint fill, clockwise from the top corner.
    canvas.Line(w * 0.5, 1, w - 1, h * 0.5, 2.0, {250, 220, 60, 255});
    canvas.Line(w - 1, h * 0.5, w * 0.5, h - 1, 2.0, {250, 220, 60, 255});
    canvas.Line(w * 0.5, h - 1, 1, h * 0.5, 2.0, {250, 220, 60, 255});
    canvas.Line(1, h * 0.5, w * 0.5, 1, 2.0, {250, 220, 60, 255});
  } else if (base == "CursorTop") {
    Cursor(need, canvas);
  } else if (base == "Highlight" || base == "HighlightMap") {
    Highlight(need, canvas);
  } else if (base == "ServerThinking") {
    ThinkingPanel(canvas);
  } else if (base.rfind("DeployTile", 0) == 0) {
    // The deployment squares of the two sides: blue, then green.
    const TRgba colour = EndsWith(base, "0") ? TRgba{40, 80, 255, 110} : TRgba{40, 230, 80, 110};
    canvas.FillDiamond(0, 0, w, h, colour);
    canvas.FillDiamond(w * 0.25, h * 0.25, w * 0.5, h * 0.5, WithAlpha(colour, 60));
  } else {
    // Tried only after the exact names above, so CursorTop and CursorBottom never reach the plain
    // pointer that WidgetPiece paints for names containing Cursor.
    return Marker(base, canvas) || WidgetPiece(base, need, canvas);
  }
  return true;
}

// Fills the cells with a loud magenta and a white ring. The margin of 2 pixels on each side keeps
// neighbouring cells apart: a 32 pixel cell gets a 28 pixel block. An image without cells stays as
// it was.
void PaintPlaceholder(const TImageNeed& need, TCanvas& canvas) {
  for (const TCell& cell : need.cells) {
    canvas.FillRect(cell.x + 2, cell.y + 2, cell.width - 4, cell.height - 4, {200, 60, 200, 160});
    canvas.Ring(cell.x + cell.width * 0.5, cell.y + cell.height * 0.5, cell.width * 0.3, cell.height * 0.3, 2.0,
                {255, 255, 255, 255});
  }
}

}  // namespace art
