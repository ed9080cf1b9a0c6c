// The designer's marks, kept by the designer mode: the sides' deployment
// boxes, the vision areas, the computer's points and its movement node
// graph with the route preview.
#include <algorithm>
#include <cstdint>

#include "app/mouse.h"
#include "display/colour.h"
#include "display/visual_registry.h"
#include "display/visuals/visual.h"
#include "screens/map_designer_screen.h"
#include "session/map_designer_mode.h"
#include "world/bounding_box.h"

namespace {

bool IsLeftRelease(int32_t event) { return event == TMouse::kLeftReleased; }
bool IsRightRelease(int32_t event) { return event == TMouse::kRightReleased; }

// A box under way is drawn around the whole cells between its corners.
const TVector3 kHalfCell(0.5f, 0.5f, 0.0f);
const TColour kDraggedColour(1.0f, 1.0f, 0.0f, 1.0f);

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
  tool_ = kDeployBoxDrag;
}

void TMapDesignerScreen::FinishDeployBox(const TVector3& point, int32_t event) {
  if (!IsLeftRelease(event) || dragStart_ == nullptr) return;
  if (TMapDesignerMode* mode = Mode()) mode->AddPoint(currentSide_, *dragStart_, point);
  DropBox();
  // Still held, "D" draws the next box.
  tool_ = IsKeyDown("D") ? kDeployBox : kPaint;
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
  if (tool_ == kRemoveArea || IsRightRelease(event)) {
    if (IsLeftRelease(event) || IsRightRelease(event)) mode->RemoveAreaAt(point);
    return;
  }
  if (!IsLeftRelease(event)) return;
  if (dragStart_ == nullptr) {
    dragStart_ = std::make_unique<TVector3>(point);
    return;
  }
  // The new area takes the place of the one its first corner was in.
  mode->RemoveAreaAt(*dragStart_);
  mode->AddArea(*dragStart_, point);
  DropBox();
}

void TMapDesignerScreen::PointTool(const TVector3& point, int32_t event) {
  TMapDesignerMode* mode = Mode();
  if (mode == nullptr) return;
  if (IsLeftRelease(event)) mode->AddMapPoint(pointKind_, point);
  if (IsRightRelease(event)) mode->RemoveMapPointAt(pointKind_, point);
}

// --- drawing -----------------------------------------------------------------------------------------

void TMapDesignerScreen::DrawMarks() {
  TMapDesignerMode* mode = Mode();
  if (mode == nullptr) return;
  for (int32_t side = 0; side < mode->CountPointLists(); ++side) {
    if (const TAreaList* list = mode->GetPointList(side)) list->Draw();
  }
  if (const TAreaList* areas = mode->GetAreaList()) areas->Draw();
  mode->RefreshNodeVisuals();
}

void TMapDesignerScreen::DrawDraggedBox() {
  if (dragStart_ == nullptr) return;
  const TVector3 low(std::min(dragStart_->x, cursorPoint_.x), std::min(dragStart_->y, cursorPoint_.y), 0.0f);
  const TVector3 high(std::max(dragStart_->x, cursorPoint_.x), std::max(dragStart_->y, cursorPoint_.y), 0.0f);
  const TBoundingBox box(Difference(low, kHalfCell), Sum(high, kHalfCell));
  for (const TMapVisualPtr& bar : TAreaList::DrawArea(box, &kDraggedColour)) RenderMapVisual(bar.get());
}
