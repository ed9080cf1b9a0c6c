// The furniture of the menu screens: button looks (one state a cell, top to
// bottom: up, pressed, greyed), radio looks, the frame pieces of the boxes,
// the sunken field behind edit boxes, the title banner and the background.
// Everything is opaque inside its outline so that it reads the same on the
// 2D display, which keeps no partial transparency.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "art/painters.h"

namespace art {
namespace {

// Steel faces, bronze trim.
constexpr TRgba kFaceTop{84, 100, 120, 255};
constexpr TRgba kFaceBottom{38, 46, 58, 255};
constexpr TRgba kPressedTop{26, 32, 40, 255};
constexpr TRgba kPressedBottom{56, 68, 84, 255};
constexpr TRgba kGreyTop{70, 70, 72, 255};
constexpr TRgba kGreyBottom{50, 50, 52, 255};
constexpr TRgba kOutline{8, 10, 14, 255};
constexpr TRgba kBronze{205, 160, 78, 255};
constexpr TRgba kBronzeDark{120, 88, 40, 255};
constexpr TRgba kPanelFill{20, 26, 34, 255};

enum class EState { kUp, kPressed, kGreyed };

// The state a cell shows from its place on the sheet: cells stand one under
// the other in the order up, pressed, greyed. The 3D and 2D definitions
// address the same cells, so rows are counted, not entries.
EState StateOf(const TCell& cell, const TImageNeed& need) {
  std::set<int32_t> rowsAbove;
  for (const TCell& other : need.cells) {
    if (other.y < cell.y) rowsAbove.insert(other.y);
  }
  return rowsAbove.empty() ? EState::kUp : rowsAbove.size() == 1 ? EState::kPressed : EState::kGreyed;
}

// Whether (i, j) of a w x h rectangle lies outside its corners cut by c pixels.
bool InChamfer(int32_t i, int32_t j, int32_t w, int32_t h, int32_t c) {
  const int32_t dx = std::min(i, w - 1 - i);
  const int32_t dy = std::min(j, h - 1 - j);
  return dx + dy < c;
}

// Distance (in pixels) of (i, j) from the cut outline, for the border rings.
int32_t Depth(int32_t i, int32_t j, int32_t w, int32_t h, int32_t c) {
  const int32_t dx = std::min(i, w - 1 - i);
  const int32_t dy = std::min(j, h - 1 - j);
  return std::min({dx, dy, dx + dy - c});
}

void ButtonCell(TCanvas& canvas, const TCell& cell, EState state) {
  const int32_t w = cell.width;
  const int32_t h = cell.height;
  const int32_t cut = std::max(2, h / 6);
  const TRgba top = state == EState::kUp ? kFaceTop : state == EState::kPressed ? kPressedTop : kGreyTop;
  const TRgba bottom = state == EState::kUp ? kFaceBottom : state == EState::kPressed ? kPressedBottom : kGreyBottom;
  const TRgba trim = state == EState::kGreyed ? TRgba{88, 88, 88, 255} : state == EState::kPressed ? kBronze : kBronzeDark;
  for (int32_t j = 0; j < h; ++j) {
    const TRgba face = Mix(top, bottom, h > 1 ? static_cast<double>(j) / (h - 1) : 0.0);
    for (int32_t i = 0; i < w; ++i) {
      if (InChamfer(i, j, w, h, cut)) continue;
      const int32_t depth = Depth(i, j, w, h, cut);
      TRgba colour = face;
      if (depth == 0) {
        colour = kOutline;
      } else if (depth == 1) {
        colour = trim;
      } else if (depth == 2) {
        // The bevel: lit from above on a raised face, from below on a pressed one.
        const bool upper = j < h / 2;
        const bool lit = state == EState::kPressed ? !upper : upper;
        colour = Shade(face, lit ? 1.35 : 0.7);
      }
      canvas.Set(cell.x + i, cell.y + j, colour);
    }
  }
  if (state == EState::kPressed) {
    // A lit rim along the top edge of the sunken face.
    for (int32_t i = cut + 3; i < w - cut - 3; ++i) canvas.Set(cell.x + i, cell.y + h - 4, Shade(kBronze, 0.8));
  }
}

void PaintButtons(const TImageNeed& need, TCanvas& canvas) {
  for (const TCell& cell : need.cells) ButtonCell(canvas, cell, StateOf(cell, need));
}

void RadioCell(TCanvas& canvas, const TCell& cell, EState state) {
  const double cx = cell.x + cell.width * 0.5;
  const double cy = cell.y + cell.height * 0.5;
  const double r = std::min(cell.width, cell.height) * 0.5 - 0.5;
  const bool grey = state == EState::kGreyed;
  canvas.FillEllipse(cx, cy, r, r, kOutline);
  canvas.FillEllipse(cx, cy, r - 1.2, r - 1.2, grey ? TRgba{90, 90, 90, 255} : kBronzeDark);
  canvas.FillEllipse(cx, cy, r - 2.5, r - 2.5, grey ? TRgba{45, 45, 45, 255} : TRgba{14, 18, 24, 255});
  if (state == EState::kPressed) {
    canvas.FillEllipse(cx, cy, r - 5.0, r - 5.0, {120, 230, 110, 255});
    canvas.FillEllipse(cx - 1.5, cy - 1.5, 2.0, 2.0, {220, 255, 210, 255});
  }
}

void PaintRadio(const TImageNeed& need, TCanvas& canvas) {
  for (const TCell& cell : need.cells) RadioCell(canvas, cell, StateOf(cell, need));
}

// A box of three cells by three over the cells' extent: corners cut by
// `cut` pixels, rings coloured by their depth from the outline, a plain
// middle, so the edges and middle stretch without seams.
template <class Ring>
void PaintNineCells(const TImageNeed& need, TCanvas& canvas, int32_t cut, Ring ring) {
  int32_t right = 0;
  int32_t bottom = 0;
  for (const TCell& cell : need.cells) {
    right = std::max(right, cell.x + cell.width);
    bottom = std::max(bottom, cell.y + cell.height);
  }
  for (int32_t j = 0; j < bottom; ++j) {
    for (int32_t i = 0; i < right; ++i) {
      if (!InChamfer(i, j, right, bottom, cut)) canvas.Set(i, j, ring(Depth(i, j, right, bottom, cut)));
    }
  }
}

// The frame of the boxes: bronze rims around the panel's fill.
void PaintFrame(const TImageNeed& need, TCanvas& canvas) {
  PaintNineCells(need, canvas, 5, [](int32_t depth) {
    if (depth == 0 || depth == 4) return kOutline;
    if (depth == 1) return kBronze;
    if (depth == 2) return Shade(kBronze, 0.75);
    return depth == 3 ? kBronzeDark : kPanelFill;
  });
}

// The well that messages appear in: a dark field sunk behind a thin rim.
void PaintWell(const TImageNeed& need, TCanvas& canvas) {
  PaintNineCells(need, canvas, 2, [](int32_t depth) {
    return depth == 0 ? TRgba{72, 82, 98, 255} : depth == 1 ? kOutline : TRgba{8, 11, 15, 255};
  });
}

void PaintEditField(const TImageNeed& need, TCanvas& canvas) {
  for (const TCell& cell : need.cells) {
    canvas.FillRect(cell.x, cell.y, cell.width, cell.height, {8, 11, 15, 255});
    canvas.FillRect(cell.x, cell.y, cell.width, 1, kOutline);
    canvas.FillRect(cell.x, cell.y, 1, cell.height, kOutline);
    canvas.FillRect(cell.x, cell.y + cell.height - 1, cell.width, 1, {96, 108, 124, 255});
    canvas.FillRect(cell.x + cell.width - 1, cell.y, 1, cell.height, {96, 108, 124, 255});
    canvas.FillRect(cell.x + 1, cell.y + 1, cell.width - 2, 1, {3, 4, 6, 255});
  }
}

// A dark plate edged in bronze, for the screen titles.
void PaintBanner(const TImageNeed& need, TCanvas& canvas) {
  const int32_t w = need.width;
  const int32_t h = need.height;
  const int32_t cut = h / 3;
  for (int32_t j = 0; j < h; ++j) {
    const double t = std::abs(j - h * 0.5) / (h * 0.5);
    const TRgba face = Mix({34, 42, 54, 255}, {14, 18, 24, 255}, t);
    for (int32_t i = 0; i < w; ++i) {
      if (InChamfer(i, j, w, h, cut)) continue;
      const int32_t depth = Depth(i, j, w, h, cut);
      canvas.Set(i, j, depth == 0 ? kOutline : depth <= 2 ? kBronze : depth == 3 ? kBronzeDark : face);
    }
  }
}

// The backdrop of every menu: a dark steel gradient ruled by a faint grid,
// deeper towards the edges, with bronze bands along the top and bottom.
// Built from straight rules only, so it packs into few runs.
void PaintBackground(const TImageNeed& need, TCanvas& canvas) {
  const int32_t w = need.width;
  const int32_t h = need.height;
  const TRgba top{30, 40, 52, 255};
  const TRgba middle{18, 24, 32, 255};
  const TRgba low{8, 10, 14, 255};
  for (int32_t j = 0; j < h; ++j) {
    const double t = static_cast<double>(j) / std::max(h - 1, 1);
    const TRgba row = t < 0.45 ? Mix(top, middle, t / 0.45) : Mix(middle, low, (t - 0.45) / 0.55);
    for (int32_t i = 0; i < w; ++i) {
      // Rings of darkening towards the edges.
      const int32_t edge = std::min({i, w - 1 - i, j, h - 1 - j});
      const double dim = edge < 96 ? 0.55 + 0.45 * (edge / 32) / 3.0 : 1.0;
      TRgba colour = Shade(row, dim);
      if (i % 32 == 0 || j % 32 == 0) colour = Shade(colour, 1.35);
      if ((i % 128 == 0 || j % 128 == 0) && edge > 24) colour = Mix(colour, kBronzeDark, 0.25);
      canvas.Set(i, j, colour);
    }
  }
  // Bronze bands that frame the 640 x 480 middle, the smallest screen.
  for (const int32_t y : {h / 2 - 240 + 2, h / 2 + 240 - 4}) {
    canvas.FillRect(0, y, w, 2, kBronzeDark);
    canvas.FillRect(0, y + 2, w, 1, kOutline);
  }
}

}  // namespace

bool PaintMenuImage(const TImageNeed& need, TCanvas& canvas) {
  if (need.path.rfind("Art/Interface/", 0) != 0) return false;
  const std::string base = BaseName(need.path);
  if (base == "CentredButton" || base == "LongCentreButton" || base == "TinyButton") {
    PaintButtons(need, canvas);
  } else if (base == "RadioButton") {
    PaintRadio(need, canvas);
  } else if (base == "ResizeBox") {
    PaintFrame(need, canvas);
  } else if (base == "SunkenBox") {
    PaintWell(need, canvas);
  } else if (base == "EditField") {
    PaintEditField(need, canvas);
  } else if (base == "MenuBanner") {
    PaintBanner(need, canvas);
  } else if (base == "MenuBackground") {
    PaintBackground(need, canvas);
  } else {
    return false;
  }
  return true;
}

}  // namespace art
