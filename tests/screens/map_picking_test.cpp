// The selection over a set of slots: steps wrap around and skip what cannot
// be selected, and a step always ends, also where nothing can be selected.
#include "screens/map_picking.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "world/game_object.h"

namespace {

// Slots by letter: 'x' no slot at all, 'n' a slot that cannot be selected
// now, 's' a selectable slot. Choice i names slot i.
class TLetterSlots : public TSelectionSlots {
 public:
  explicit TLetterSlots(std::string slots) : letters(std::move(slots)) {}
  int32_t SlotCount() const override { return static_cast<int32_t>(letters.size()); }
  bool IsValidSlot(int32_t index) const override { return letters[static_cast<std::size_t>(index)] != 'x'; }
  bool IsSelectableSlot(int32_t index) const override { return letters[static_cast<std::size_t>(index)] == 's'; }
  int32_t SlotForChoice(int32_t choice) const override { return choice; }
  std::unique_ptr<TGameObject> MakeSelected(int32_t index, const TVector3&) override {
    made.push_back(index);
    return nullptr;
  }
  std::string letters;
  std::vector<int32_t> made;
};

struct TStepCase {
  const char* slots;
  int32_t start;  // selected before the step (-1: nothing yet)
  int32_t delta;
  int32_t index;  // after the step
  bool selected;  // whether the step made a selection
};

TEST(MapSelectionTest, StepsWrapAroundAndSkipWhatCannotBeSelected) {
  const TStepCase cases[] = {
      {"ssss", -1, -1, 3, true},  // from nothing backwards: the last slot
      {"ssss", -1, 1, 0, true},   // from nothing forwards: the first
      {"ssss", 0, -1, 3, true},
      {"ssss", 3, 1, 0, true},
      {"sxns", 0, 1, 3, true},    // past no slot and an unselectable one
      {"sxns", 3, 1, 0, true},
      {"nsnn", 1, 1, 1, true},    // round to the one selectable slot itself
      // Nothing selectable any more (the points are spent): every slot once,
      // nothing selected, the index back where it was.
      {"nnnn", 2, 1, 2, false},
      {"nnnn", 2, -1, 2, false},
      {"xxxx", 1, 1, 1, false},
      // With no start to come back to the search still ends.
      {"nnnn", -1, 1, -1, false},
      {"xxxx", -1, -1, -1, false},
      {"", -1, 1, -1, false},
  };
  for (const TStepCase& c : cases) {
    SCOPED_TRACE(std::string(c.slots) + " from " + std::to_string(c.start) + " by " + std::to_string(c.delta));
    // The start is selected while every slot may be; then the set changes.
    TLetterSlots slots(std::string(std::string(c.slots).size(), 's'));
    TMapSelection selection(&slots);
    if (c.start >= 0) {
      selection.Select(c.start);
      ASSERT_EQ(selection.GetIndex(), c.start);
    }
    slots.letters = c.slots;
    slots.made.clear();
    selection.Step(c.delta);
    EXPECT_EQ(selection.GetIndex(), c.index);
    EXPECT_EQ(slots.made, c.selected ? std::vector<int32_t>{c.index} : std::vector<int32_t>{});
  }
}

TEST(MapSelectionTest, AChoiceIsSelectedOnlyWhereItMayBeAndTellsItsState) {
  TLetterSlots slots("snsx");
  TMapSelection selection(&slots);
  // Nothing selected: 0 for a selectable slot, 2 for the others.
  EXPECT_EQ(selection.SelectionState(0), 0);
  EXPECT_EQ(selection.SelectionState(1), 2);
  EXPECT_EQ(selection.SelectionState(3), 2);
  EXPECT_EQ(selection.Select(1), 0);
  EXPECT_EQ(selection.GetIndex(), -1);
  EXPECT_TRUE(slots.made.empty());
  selection.Select(2);
  EXPECT_EQ(selection.GetIndex(), 2);
  EXPECT_EQ(slots.made, std::vector<int32_t>{2});
  // The test slots show nothing, so the selection holds no object.
  EXPECT_EQ(selection.SelectionState(2), 0);
  // A choice past the set is no slot.
  EXPECT_EQ(selection.SelectionState(9), 2);
  selection.Select(9);
  EXPECT_EQ(selection.GetIndex(), 2);
}

}  // namespace
