/*
 * Picking sends a short slanted segment through a map point, gathers the list's objects near it
 * and keeps the nearest whose volume it crosses. The selection keeps an index and the object shown
 * for it, and asks its owner which slots exist, which can be selected, and to build that object.
 * Stepping and choosing let go of the old object before the owner is asked for the new one.
 */
#include "screens/map_picking.h"

#include <vector>

#include "display/bounding_box.h"
#include "display/map_mouse.h"
#include "display/map_view.h"
#include "world/game_object.h"
#include "world/map.h"
#include "world/object_list.h"
#include "world/volume.h"

bool IsOnMap(const TMap& map, const TVector3& point) { return map.ObjectAtPoint(point) != nullptr; }

const TVector3& TMapPointPicker::MousePoint() {
  // The cursor's own map point: what the picker meets is what the cursor
  // marks.
  point_ = TVector3(MouseWorldX(), MouseWorldY(), 0.0f);
  if (TMapView::Exists()) point_.Add(TMapView::Instance()->GetCameraPosition());
  return point_;
}

TGameObject* TMapPointPicker::PickObject(TObjectList& list) { return PickObjectThrough(list, MousePoint()); }

TGameObject* TMapPointPicker::PickObjectThrough(TObjectList& list, const TVector3& point) {
  // For the point (10, 10, 0) the line runs from (11, 11, 0.806) down to (9, 9, -0.806).
  const TVector3 nearEnd(point.x + 1.0f, point.y + 1.0f, point.z + kSightRise);
  const TVector3 farEnd(point.x - 1.0f, point.y - 1.0f, point.z - kSightRise);
  const TVector3 origin;
  TSegmentVolume sight(&origin, farEnd, nearEnd);
  std::vector<TGameObject*> met;
  // The box only narrows the list; parts of it lie off the line, so each object's volume is tested
  // below.
  list.CollectInArea(met, TBoundingBox(farEnd, nearEnd));
  TGameObject* nearest = nullptr;
  float nearestDistance = 0.0f;
  for (TGameObject* object : met) {
    if (object == nullptr || !object->GetLofVolume().IntersectsVolume(sight)) continue;
    const float distance = object->Position().DistanceTo(nearEnd);
    if (nearest == nullptr || distance < nearestDistance) {
      nearest = object;
      nearestDistance = distance;
    }
  }
  return nearest;
}

TMapSelection::TMapSelection(TSelectionSlots* owner) : owner_(owner), position_(std::make_unique<TVector3>()) {}

TMapSelection::~TMapSelection() {
  selected_.reset();
  owner_ = nullptr;
}

void TMapSelection::MakeSelection(int32_t index) {
  index_ = index;
  selected_ = owner_->MakeSelected(index, *position_);
}

bool TMapSelection::RenewSelected() {
  // An object still held is never replaced here; only an empty selection is refilled.
  if (owner_ == nullptr || index_ < 0 || index_ >= owner_->SlotCount() || selected_ != nullptr) return false;
  if (!owner_->IsValidSlot(index_) || !owner_->IsSelectableSlot(index_)) return false;
  MakeSelection(index_);
  return selected_ != nullptr;
}

void TMapSelection::Step(int32_t delta) {
  selected_.reset();
  const int32_t count = owner_ != nullptr ? owner_->SlotCount() : 0;
  if (count <= 0) return;
  const int32_t start = index_;
  // Each slot once at most: from nothing selected, or among slots none of
  // which is valid, there may be no way back to the start.
  for (int32_t visited = 0; visited < count; ++visited) {
    index_ += delta;
    // With 3 slots, stepping back from index -1 gives -2 and then 2, the last slot; stepping
    // forward from 2 gives 3 and then 0.
    if (index_ < 0) index_ = count - 1;
    if (index_ >= count) index_ = 0;
    if (!owner_->IsValidSlot(index_)) continue;
    if (owner_->IsSelectableSlot(index_)) {
      MakeSelection(index_);
      return;
    }
    if (index_ == start) break;
  }
  index_ = start;
}

int32_t TMapSelection::Select(int32_t choice) {
  if (owner_ == nullptr) return 0;
  const int32_t slot = owner_->SlotForChoice(choice);
  if (slot >= 0 && slot < owner_->SlotCount() && owner_->IsSelectableSlot(slot)) {
    selected_.reset();
    MakeSelection(slot);
  }
  return 0;
}

int32_t TMapSelection::SelectionState(int32_t choice) const {
  if (owner_ == nullptr) return 0;
  const int32_t slot = owner_->SlotForChoice(choice);
  // This test comes before the check for a selection, so even the selected slot reports 2 once it
  // can no longer be selected.
  if (slot < 0 || slot >= owner_->SlotCount() || !owner_->IsSelectableSlot(slot)) return 2;
  if (selected_ == nullptr) return 0;
  return slot == index_ ? 1 : 0;
}
