// The designer's marks, kept by the designer mode: the sides' deployment
// boxes, the vision areas, the computer's points and its movement node
// graph with the route preview.
#include <algorithm>
#include <cstdint>
#include <string>

#include "app/log.h"
#include "app/mouse.h"
#include "display/bounding_box.h"
#include "display/colour.h"
#include "display/visual_registry.h"
#include "display/visuals/visual.h"
#include "screens/map_designer_screen.h"
#include "session/map_designer_mode.h"

namespace {

// The tools act on a button's release, so one click gives one action; only the first corner of a
// deployment box is taken on the press.
bool IsLeftRelease(int32_t event) { return event == TMouse::kLeftReleased; }
bool IsRightRelease(int32_t event) { return event == TMouse::kRightReleased; }

// A box under way is drawn around the whole cells between its corners.
const TVector3 kHalfCell(0.5f, 0.5f, 0.0f);
const TColour kDraggedColour(1.0f, 1.0f, 0.0f, 1.0f);

// The casts drop the fraction: a point at (3.7, 5.2) is logged as "3, 5".
std::string CellText(const TVector3& point) {
  return std::to_string(static_cast<int32_t>(point.x)) + ", " + std::to_string(static_cast<int32_t>(point.y));
}

// Searches the lists of all sides, so a box cannot be started inside a box of another side either.
// A side without a list is passed over.
bool InAnyPointBox(const TMapDesignerMode& mode, const TVector3& point) {
  for (int32_t side = 0; side < mode.CountPointLists(); ++side) {
    const TAreaList* list = mode.GetPointList(side);
    if (list != nullptr && list->FindContaining(point) != nullptr) return true;
  }
  return false;
}

}  // namespace

// --- deployment boxes ------------------------------------------------------------------------

void TMapDesignerScreen::DeployBox(const TVector3& point, int32_t event) {
  TMapDesignerMode* mode = Mode();
  if (mode == nullptr) return;
  if (IsRightRelease(event)) {
    mode->RemovePointAt(point);
    return;
  }
  if (event != TMouse::kLeftPressed || InAnyPointBox(*mode, point)) return;
  dragStart_ = std::make_unique<TVector3>(point);
  // Set directly and not through ChangeTool, which calls DropBox and would throw away the corner
  // just stored.
  tool_ = kDeployBoxDrag;
}

void TMapDesignerScreen::FinishDeployBox(const TVector3& point, int32_t event) {
  if (!IsLeftRelease(event) || dragStart_ == nullptr) return;
  TMapDesignerMode* mode = Mode();
  // A null result only skips the log line; the drag ends below either way.
  if (mode != nullptr && mode->AddPoint(currentSide_, *dragStart_, point) != nullptr) {
    WriteLog("Deployment box of side " + std::to_string(currentSide_) + ": " + CellText(*dragStart_) + " to " +
             CellText(point) + "\n");
  }
  // Must come after the log line, which still reads the first corner. The branch that keeps "D" in
  // force sets the tool directly, so nothing else would clear the corner there.
  DropBox();
  // Still held, "D" draws the next box.
  if (IsKeyDown("D")) {
    tool_ = kDeployBox;
  } else {
    // Back to the tool that was in force before the held key took over.
    ChangeTool(heldFrom_);
  }
}

// --- the node graph ----------------------------------------------------------------------------

void TMapDesignerScreen::NodeTool(const TVector3& point, int32_t event) {
  TMapDesignerMode* mode = Mode();
  if (mode == nullptr || !IsLeftRelease(event)) return;
  switch (tool_) {
    case kAddNode:
      mode->AddNodeAt(point);
      break;
    case kRemoveNode:
      mode->RemoveNodeAt(point);
      break;
    case kLinkNodes:
      mode->LinkNodeAt(point);
      break;
    case kQueueNodes:
      mode->ComputeNodeCostsAt(point);
      break;
    default:
      break;
  }
}

void TMapDesignerScreen::RoutePreview(const TVector3& point, int32_t event) {
  TMapDesignerMode* mode = Mode();
  if (mode != nullptr && IsLeftRelease(event)) mode->TryRoutePoint(point);
}

// --- areas and points ------------------------------------------------------------------------------

void TMapDesignerScreen::AreaTool(const TVector3& point, int32_t event) {
  TMapDesignerMode* mode = Mode();
  if (mode == nullptr) return;
  // With the remove tool either button's release removes the area under the pointer; with the add
  // tool only the right one does. A first corner already set survives a right click, so the next
  // left click still completes that area.
  if (tool_ == kRemoveArea || IsRightRelease(event)) {
    if (IsLeftRelease(event) || IsRightRelease(event)) mode->RemoveAreaAt(point);
    return;
  }
  if (!IsLeftRelease(event)) return;
  // An area takes two clicks, not a drag: the first release stores a corner and the second one
  // closes the box.
  if (dragStart_ == nullptr) {
    dragStart_ = std::make_unique<TVector3>(point);
    return;
  }
  // The new area takes the place of the one its first corner was in.
  mode->RemoveAreaAt(*dragStart_);
  if (mode->AddArea(*dragStart_, point) != nullptr) {
    WriteLog("Area: " + CellText(*dragStart_) + " to " + CellText(point) + "\n");
  }
  // The tool stays in force, so the next left click sets the first corner of another area.
  DropBox();
}

void TMapDesignerScreen::PointTool(const TVector3& point, int32_t event) {
  TMapDesignerMode* mode = Mode();
  if (mode == nullptr) return;
  if (IsLeftRelease(event)) mode->AddMapPoint(pointKind_, point);
  if (IsRightRelease(event)) mode->RemoveMapPointAt(pointKind_, point);
}

// --- drawing -----------------------------------------------------------------------------------------

namespace {

// The outline around the whole cells between the two corners: a box one
// cell wide is still seen as a box.
void DrawCells(const TVector3& a, const TVector3& b, const TColour* colour) {
  // The corners may come in any order. Corners (5, 2) and (3, 4) give low (3, 2) and high (5, 4),
  // and the half cell widens the outline to (2.5, 1.5) and (5.5, 4.5).
  const TVector3 low(std::min(a.x, b.x), std::min(a.y, b.y), 0.0f);
  const TVector3 high(std::max(a.x, b.x), std::max(a.y, b.y), 0.0f);
  const TBoundingBox box(Difference(low, kHalfCell), Sum(high, kHalfCell));
  for (const TMapVisualPtr& bar : TAreaList::DrawArea(box, colour)) RenderMapVisual(bar.get());
}

void DrawCellsOf(const TAreaList* list) {
  if (list == nullptr) return;
  for (std::size_t i = 0; i < list->Count(); ++i) DrawCells(list->At(i)->Min(), list->At(i)->Max(), list->GetColour());
}

}  // namespace

void TMapDesignerScreen::DrawMarks() {
  TMapDesignerMode* mode = Mode();
  if (mode == nullptr) return;
  for (int32_t side = 0; side < mode->CountPointLists(); ++side) DrawCellsOf(mode->GetPointList(side));
  DrawCellsOf(mode->GetAreaList());
  mode->RefreshNodeVisuals();
}

void TMapDesignerScreen::DrawDraggedBox() {
  // Deployment boxes and areas share dragStart_, so either one under way is outlined from its
  // first corner to the cell under the pointer.
  if (dragStart_ != nullptr) DrawCells(*dragStart_, cursorPoint_, &kDraggedColour);
}
