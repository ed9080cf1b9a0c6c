// Small tools of the battle-side screens. Whether a point is on the map at
// all; the picker turns the mouse into a point on the map and finds the
// object that the line of sight through it meets first. The selection is a cursor over a set of slots
// (the deployment's unit choices) that steps forwards and backwards over the
// selectable ones with wrap-around.
#pragma once

#include <cstdint>
#include <memory>

#include "app/vector3.h"

class TGameObject;
class TMap;
class TObjectList;

// Whether the point lies on the map as it is drawn: in a cell of the map
// that has ground. The dark beside the map holds nothing a click could act
// on: the screens draw no cursor there, and give no order or landing there.
bool IsOnMap(const TMap& map, const TVector3& point);

class TMapPointPicker {
 public:
  // The near end of the line of sight lies this far above and towards the
  // viewer from the map point, the far end as far the other way.
  static constexpr float kSightRise = 0.806f;

  // The map point under the mouse at the map view's zoom, with the camera
  // position added; stored and returned.
  const TVector3& MousePoint();
  // The object of the list whose collision shape the line of sight through
  // the mouse meets, nearest to the line's near end (the earlier one of two
  // at the same distance); null when none.
  TGameObject* PickObject(TObjectList& list);
  // The same for a map point instead of the mouse.
  static TGameObject* PickObjectThrough(TObjectList& list, const TVector3& point);
  const TVector3& GetPoint() const { return point_; }

 private:
  TVector3 point_;
};

// What a selection steps over: the slots, which of them are slots at all and
// which may be selected now, the slot a choice number names, and the object
// made to show the selected slot.
class TSelectionSlots {
 public:
  virtual ~TSelectionSlots() = default;
  virtual int32_t SlotCount() const = 0;
  virtual bool IsValidSlot(int32_t index) const = 0;
  virtual bool IsSelectableSlot(int32_t index) const = 0;
  virtual int32_t SlotForChoice(int32_t choice) const = 0;
  // Null when the slot has nothing to show.
  virtual std::unique_ptr<TGameObject> MakeSelected(int32_t index, const TVector3& position) = 0;
};

class TMapSelection {
 public:
  // The slots must outlive the selection.
  explicit TMapSelection(TSelectionSlots* owner);
  ~TMapSelection();
  TMapSelection(const TMapSelection&) = delete;
  TMapSelection& operator=(const TMapSelection&) = delete;

  void Next() { Step(1); }
  void Previous() { Step(-1); }
  // The next selectable slot in the direction, wrapping around; each slot
  // is visited at most once, so a set without a selectable slot ends with
  // nothing selected and the index where it started.
  void Step(int32_t delta);
  // The slot of the choice when it is selectable; else nothing changes. 0.
  int32_t Select(int32_t choice);
  // 2 when the choice's slot is not selectable, 0 when nothing is selected,
  // 1 when the choice's slot is the selected one, else 0.
  int32_t SelectionState(int32_t choice) const;

  // Makes the selected object again for the slot at the index when there
  // is none and the slot is valid and selectable; false otherwise.
  bool RenewSelected();
  // The index from which the next step starts; the selected object stays.
  void SetIndex(int32_t index) { index_ = index; }

  int32_t GetIndex() const { return index_; }
  TGameObject* GetSelected() const { return selected_.get(); }
  TVector3& GetPosition() { return *position_; }
  TSelectionSlots* GetOwner() const { return owner_; }

 private:
  void MakeSelection(int32_t index);

  int32_t index_ = -1;
  std::unique_ptr<TGameObject> selected_;
  TSelectionSlots* owner_;
  std::unique_ptr<TVector3> position_;
};
