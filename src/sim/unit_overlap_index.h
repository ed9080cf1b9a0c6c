// Where the members of every unit's line-of-fire shape stand, sorted into a
// grid on the map plane, so that the test of a step against the units looks
// only at the units near it rather than at every unit of the battle. The
// index is taken again whenever a unit has been made, has gone or has come
// to stand anywhere else since it was taken; it is no use (and every unit is
// a candidate) while the unit list holds anything but units.
#pragma once

#include <cstdint>
#include <vector>

#include "app/vector3.h"
#include "units/point_grid.h"

class TObjectList;

class TUnitOverlapIndex {
 public:
  // A member of the moving shape: its centre and its bounding radius.
  struct TReach {
    TVector3 centre;
    float radius = 0.0f;
  };

  // Brings the index up to the list as it stands now.
  void Refresh(const TObjectList& units);
  // The places in the list, ascending and each once, of every unit with a
  // member whose centre is no farther from a reach's centre than twice the
  // two radii and the slack, on the map plane (and perhaps some more).
  // False when the index cannot tell: every unit is then a candidate.
  bool Candidates(const std::vector<TReach>& reaches, float slack, std::vector<int32_t>& out) const;

 private:
  struct TStamp {
    const TObjectList* list = nullptr;
    int32_t count = -1;
    uint64_t removals = 0;
    uint64_t placements = 0;
    bool operator==(const TStamp&) const = default;
  };
  TStamp stamp_;
  bool taken_ = false;
  bool usable_ = false;
  TPointGrid grid_;
};
