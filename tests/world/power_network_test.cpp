/*
 * Checks how power runs through a tile map: from a control to a cell, along conduits to relays,
 * and from relay to relay as a row of field tiles. Switching sets pending names and marks tiles,
 * and a later step swaps those tiles for their successors. UpdatePower compares relays and fields
 * with the grid and queues the missing field tiles, which also become objects only in a step. Most
 * tests therefore look twice, at the pending state first and at the map after the step. The last
 * tests run the same rules on map files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_folder.h"
#include "world/game_data.h"
#include "world/map.h"
#include "world/map_file.h"
#include "world/map_fixtures.h"

namespace {

using map_test::MakeCityGameData;

// The map is empty at the start of each test, and a cell without a tile matters to the walks, so
// tests pave the cells they need.
class PowerNetworkTest : public ::testing::Test {
 protected:
  TTerrainObject* Place(const std::string& type, float x, float y, float time = 0.0f) {
    return map_test::PlaceTile(map_, *data_, type, x, y, time);
  }

  // Floor on every cell not listed as a conduit.
  void PaveExcept(const std::vector<std::pair<int32_t, int32_t>>& conduits) {
    for (int32_t y = 0; y < map_.GetHeight(); ++y) {
      for (int32_t x = 0; x < map_.GetWidth(); ++x) {
        // The pairs are (x, y). Listed cells are left without a tile, and the caller has to place
        // the conduits there itself.
        if (std::find(conduits.begin(), conduits.end(), std::make_pair(x, y)) == conduits.end()) {
          Place("Floor", static_cast<float>(x), static_cast<float>(y));
        }
      }
    }
  }

  // What the world's step does for the map.
  void Step(float time) {
    TNewObjects created;
    // This has to come before RemoveDestroyed: the marked tiles must still be in the map when
    // their successors are created, or they would vanish without replacement.
    map_.HandleDestroyedAll(created, *data_, time);
    for (auto& object : created) {
      // Only terrain joins the map. Anything else created stays in the vector and is deleted with
      // it when the step returns.
      if (object->TypeName() == TTerrainObject::StaticTypeName()) map_.Add(std::move(object));
    }
    map_.RemoveDestroyed();
  }

  // The pointers belong to the map and are good only until a step or a removal deletes the tile,
  // so tests ask again after each step.
  std::vector<TTerrainObject*> ObjectsOfType(const std::string& type) const {
    std::vector<TTerrainObject*> found;
    for (int32_t i = 0; i < map_.Count(); ++i) {
      // The cast is unchecked and relies on the map holding nothing but terrain objects, a rule
      // that Step keeps by filtering what it adds.
      auto* object = static_cast<TTerrainObject*>(map_.At(i));
      if (object->GetTypeName() == type) found.push_back(object);
    }
    return found;
  }

  // Sorted, because the order in which tiles are stored or queued is not what the tests are about.
  std::vector<float> XsOf(const std::vector<TTerrainObject*>& objects) const {
    std::vector<float> xs;
    for (const TTerrainObject* object : objects) xs.push_back(object->Position().x);
    std::sort(xs.begin(), xs.end());
    return xs;
  }

  std::vector<float> QueuedXs() const {
    std::vector<float> xs;
    // Reads the position without a check, so it may be used only while each queued replacement has
    // one, as queued field tiles do.
    for (const auto& replacement : map_.GetReplacements()) xs.push_back(replacement.position->x);
    std::sort(xs.begin(), xs.end());
    return xs;
  }

  TTempFolder folder_;
  std::unique_ptr<TGameData> data_ = MakeCityGameData();
  // Cells run from 0 to 9 in both directions. Declared after the game data, the map is destroyed
  // before it.
  TMap map_{10, 10};
};

// --- power lines -------------------------------------------------------------------

TEST_F(PowerNetworkTest, PowerLinesFollowTheirConduits) {
  struct TPiece {
    const char* type;
    float x, y;
  };
  const struct {
    const char* what;
    std::vector<TPiece> pieces;  // the first is the start, the last the end when found
    // 0 is north, 1 east, 2 south and 3 west, with y growing to the south: the first case starts
    // at y = 8, goes in direction 0 and ends at y = 5.
    int32_t direction;
    bool found;
  } cases[] = {
      {"north along N,S", {{"Crate", 5, 8}, {"conduit_ns", 5, 7}, {"conduit_ns", 5, 6}, {"Crate_explosive", 5, 5}},
       0, true},
      {"south along N,S", {{"Crate", 5, 5}, {"conduit_ns", 5, 6}, {"conduit_ns", 5, 7}, {"Crate_explosive", 5, 8}},
       2, true},
      {"straight through a junction",
       {{"Crate", 2, 5}, {"conduit_cross", 3, 5}, {"conduit_ew", 4, 5}, {"Crate_explosive", 5, 5}}, 1, true},
      {"round a bend", {{"Crate", 2, 5}, {"conduit_sw", 3, 5}, {"conduit_ns", 3, 6}, {"Crate_explosive", 3, 7}}, 1,
       true},
      {"under a force field standing on a conduit",
       {{"Crate", 2, 5}, {"conduit_ew", 3, 5}, {"field_000", 3, 5}, {"conduit_ew", 4, 5}, {"Crate_explosive", 5, 5}},
       1, true},
      {"off the map", {{"Crate", 0, 5}, {"conduit_ew", 9, 5}}, 3, false},
      {"to an empty point", {{"Crate", 2, 5}, {"conduit_ew", 3, 5}}, 1, false},
      {"round a closed ring",
       {{"Crate", 4, 5}, {"conduit_es", 5, 5}, {"conduit_sw", 6, 5}, {"conduit_wn", 6, 6}, {"conduit_ne", 5, 6}}, 1,
       false},
  };
  for (const auto& c : cases) {
    // The cases share one map, and tiles left from an earlier one could carry a line farther than
    // its own pieces do.
    map_.DeleteAll();
    std::vector<TTerrainObject*> placed;
    for (const TPiece& piece : c.pieces) placed.push_back(Place(piece.type, piece.x, piece.y));
    // In the bend case the line enters conduit_sw at (3, 5) from the west, leaves it to the south,
    // passes (3, 6) and reaches the crate at (3, 7). On the ring no conduit leads to an end point,
    // so the call has to finish and give null.
    const TTerrainObject* reached = map_.FollowPowerLine(*placed.front(), c.direction);
    EXPECT_EQ(reached, c.found ? placed.back() : nullptr) << c.what;
  }
}

TEST_F(PowerNetworkTest, RelaysAreFoundAcrossAnythingButEmptyPoints) {
  PaveExcept({});
  // The relay is switched off, so the search goes by the kind of tile and not by whether it has
  // power.
  const TTerrainObject* relay = Place("relay_post_off_1", 7.0f, 2.0f);
  Place("Crate", 4.0f, 2.0f);
  Place("field_000", 5.0f, 2.0f);
  EXPECT_EQ(map_.FindRelayInDirection(TVector3(1.0f, 2.0f, 0.0f), 1), relay);
  // East of x = 8 only the cell at 9 is left, and the search has to stop at the edge. The relay at
  // x = 7 lies behind it and must not be found.
  EXPECT_EQ(map_.FindRelayInDirection(TVector3(8.0f, 2.0f, 0.0f), 1), nullptr);
  EXPECT_EQ(map_.FindRelayInDirection(TVector3(1.0f, 2.0f, 0.0f), 0), nullptr);
}

// --- switching a network ----------------------------------------------------------

// A cell with a control below it feeds two relays on row 1 through conduits:
//   y=1   . A . . . . B .
//   y=2   . | . . . . | .
//   y=3   . L - C - - J .
//   y=4   . . . P . . . .
class PowerSwitchTest : public PowerNetworkTest {
 protected:
  void SetUp() override {
    // Only the conduit cells stay unpaved; the cell, the control and the relays stand on floor.
    // Row 1 is floor between the relays, which the field walk needs. The west line runs (2, 3),
    // (1, 3), (1, 2) to the relay at (1, 1), the east line (4, 3), (5, 3), (6, 3), (6, 2) to the
    // one at (6, 1).
    PaveExcept({{1, 2}, {6, 2}, {1, 3}, {2, 3}, {4, 3}, {5, 3}, {6, 3}});
    Place("conduit_ns", 1.0f, 2.0f);
    Place("conduit_ns", 6.0f, 2.0f);
    Place("conduit_ne", 1.0f, 3.0f);
    Place("conduit_ew", 2.0f, 3.0f);
    Place("conduit_ew", 4.0f, 3.0f);
    Place("conduit_ew", 5.0f, 3.0f);
    Place("conduit_wn", 6.0f, 3.0f);
    Place("relay_post_off_1", 1.0f, 1.0f);
    Place("relay_post_off_1", 6.0f, 1.0f);
    Place("power_cell_off_1", 3.0f, 3.0f);
    Place("power_control_off_1", 3.0f, 4.0f);
  }

  // What the "Activate" order does with the control a unit uses.
  void UseControl(bool turnOn) {
    const std::string from = turnOn ? "power_control_off_1" : "power_control_on_1";
    const std::vector<TTerrainObject*> controls = ObjectsOfType(from);
    // Works only with exactly one control in the old state. A failed ASSERT leaves just this
    // helper, and the test that called it carries on.
    ASSERT_EQ(controls.size(), 1u);
    TTerrainObject* control = controls.front();
    // The pending name says what the control becomes, and the mark makes the next step replace it.
    // Activate deals with the rest of the network, so leaving out these two lines would switch the
    // cell but not the control.
    control->SetPendingName(turnOn ? "power_control_on_1" : "power_control_off_1");
    map_.MarkForRemoval(control);
    map_.Activate(*control, turnOn);
  }

  // A tick of the power rules followed by the world's step.
  void Tick(float time) {
    // Rules first, step second: field tiles queued by UpdatePower become objects in the same tick.
    map_.UpdatePower();
    Step(time);
  }

  std::vector<float> FieldXs() const { return XsOf(ObjectsOfType("field_000")); }
};

TEST_F(PowerSwitchTest, SwitchingOnPowersTheRelaysInTheSameTick) {
  UseControl(true);
  // The relays are still found under their "off" name, because switching sets only the pending
  // name. The tiles themselves change in the step below.
  const std::vector<TTerrainObject*> relays = ObjectsOfType("relay_post_off_1");
  ASSERT_EQ(relays.size(), 2u);
  for (const TTerrainObject* relay : relays) EXPECT_EQ(relay->GetPendingName(), "relay_post_on_1");
  EXPECT_EQ(ObjectsOfType("power_cell_off_1").front()->GetPendingName(), "power_cell_on_1");

  Step(1.0f);
  EXPECT_EQ(ObjectsOfType("relay_post_on_1").size(), 2u);
  EXPECT_EQ(ObjectsOfType("power_cell_on_1").size(), 1u);
  EXPECT_EQ(ObjectsOfType("power_control_on_1").size(), 1u);
  EXPECT_TRUE(ObjectsOfType("relay_post_off_1").empty());
  EXPECT_TRUE(map_.GetToRemove().empty());
}

TEST_F(PowerSwitchTest, PoweredRelaysRaiseOneFieldTilePerPointBetweenThem) {
  UseControl(true);
  // A plain step, without the power rules: the relays are on afterwards, but no field has been
  // queued yet.
  Step(1.0f);

  // Both relays raise the same field toward each other: queued once.
  map_.UpdatePower();
  // The relays stand at x = 1 and x = 6, so the points between them are 2 to 5. Without the check
  // for points already queued there would be eight entries.
  EXPECT_EQ(QueuedXs(), (std::vector<float>{2.0f, 3.0f, 4.0f, 5.0f}));
  Step(2.0f);
  EXPECT_EQ(FieldXs(), (std::vector<float>{2.0f, 3.0f, 4.0f, 5.0f}));
  for (const TTerrainObject* field : ObjectsOfType("field_000")) EXPECT_FLOAT_EQ(field->Position().y, 1.0f);

  // A raised field is not raised again.
  map_.UpdatePower();
  EXPECT_TRUE(map_.GetReplacements().empty());
  EXPECT_TRUE(map_.GetToRemove().empty());
}

TEST_F(PowerSwitchTest, SwitchingOffLowersTheField) {
  UseControl(true);
  Step(1.0f);
  Tick(2.0f);
  ASSERT_EQ(FieldXs().size(), 4u);

  // The control is found under its "on" name now, since the earlier step replaced the tile.
  UseControl(false);
  for (const TTerrainObject* relay : ObjectsOfType("relay_post_on_1")) {
    EXPECT_EQ(relay->GetPendingName(), "relay_post_off_1");
  }
  // UpdatePower has not run since the switch, so it was Activate that marked the field tiles for
  // removal.
  Step(3.0f);
  EXPECT_TRUE(FieldXs().empty());
  EXPECT_EQ(ObjectsOfType("relay_post_off_1").size(), 2u);
  EXPECT_EQ(ObjectsOfType("power_cell_off_1").size(), 1u);
  EXPECT_EQ(ObjectsOfType("power_control_off_1").size(), 1u);

  // Nothing is raised while the cell is off.
  Tick(4.0f);
  EXPECT_TRUE(FieldXs().empty());
  EXPECT_EQ(ObjectsOfType("relay_post_off_1").size(), 2u);
}

TEST_F(PowerSwitchTest, RelaysFollowTheGridBetweenTicks) {
  UseControl(true);
  Step(1.0f);
  Tick(2.0f);
  ASSERT_EQ(FieldXs(), (std::vector<float>{2.0f, 3.0f, 4.0f, 5.0f}));
  // Shows that the network is at rest, so whatever is queued further down can come only from the
  // changed relays.
  map_.UpdatePower();
  ASSERT_TRUE(map_.GetReplacements().empty());

  // The east relay goes and a powered one stands farther along the row: the
  // west relay's walk now passes the floor where the old one stood.
  const std::vector<TTerrainObject*> relays = ObjectsOfType("relay_post_on_1");
  ASSERT_EQ(relays.size(), 2u);
  // Picks the relay at x = 6, whichever comes first in the map. Remove deletes it at once, so its
  // pointer in the vector must not be used afterwards.
  map_.Remove(relays[0]->Position().x > 3.0f ? relays[0] : relays[1]);
  Place("relay_post_on_1", 8.0f, 1.0f);
  map_.UpdatePower();
  // The walk now runs from x = 1 to x = 8. Points 2 to 5 already have their field, which leaves 6
  // and 7.
  EXPECT_EQ(QueuedXs(), (std::vector<float>{6.0f, 7.0f}));
}

TEST_F(PowerSwitchTest, ControlWithoutACellSwitchesNothing) {
  const TTerrainObject* lone = Place("power_control_off_1", 8.0f, 8.0f);
  // Calls Activate directly instead of UseControl, so the control is not marked either and both
  // lists must stay empty.
  map_.Activate(*lone, true);
  EXPECT_TRUE(map_.GetToRemove().empty());
  EXPECT_TRUE(map_.GetReplacements().empty());
}

TEST_F(PowerNetworkTest, RelayOnAClosedRingIsNotPowered) {
  Place("conduit_es", 5.0f, 5.0f);
  Place("conduit_sw", 6.0f, 5.0f);
  Place("conduit_wn", 6.0f, 6.0f);
  Place("conduit_ne", 5.0f, 6.0f);
  // The relay starts switched on beside a ring without a power cell. UpdatePower has to come to an
  // end there and give the relay its "off" name.
  TTerrainObject* relay = Place("relay_post_on_1", 4.0f, 5.0f);
  map_.UpdatePower();
  EXPECT_EQ(relay->GetPendingName(), "relay_post_off_1");
}

// --- field walks ------------------------------------------------------------------

TEST_F(PowerNetworkTest, FieldWalksEndBesideAnOffAxisRelayAndAtTheMapsEdge) {
  PaveExcept({});
  // A relay found 0.4 off the axis of the walk is never met exactly.
  Place("relay_post_on_1", 6.0f, 1.4f);
  const struct {
    // The walk starts at (1, 1) and goes east along y = 1, so an end at y = 1.4 is never hit
    // exactly and has to be recognised from beside it. The last end, x = 25, lies outside the map:
    // the walk stops at 9 and leaves out only point 6, beside the relay.
    TVector3 to;
    std::vector<float> xs;
  } cases[] = {
      {TVector3(6.0f, 1.4f, 0.0f), {2.0f, 3.0f, 4.0f, 5.0f}},
      {TVector3(6.0f, 1.0f, 0.0f), {2.0f, 3.0f, 4.0f, 5.0f}},
      {TVector3(25.0f, 1.0f, 0.0f), {2.0f, 3.0f, 4.0f, 5.0f, 7.0f, 8.0f, 9.0f}},
  };
  for (const auto& c : cases) {
    // The queue outlives a case, and points left in it would be counted again in the next one.
    map_.ClearReplacements();
    map_.RaiseField(TVector3(1.0f, 1.0f, 0.0f), c.to, 1);
    EXPECT_EQ(QueuedXs(), c.xs) << c.to.x << ", " << c.to.y;
  }
}

TEST_F(PowerNetworkTest, RaisingTheSameFieldTwiceQueuesItOnce) {
  PaveExcept({});
  map_.RaiseField(TVector3(1.0f, 1.0f, 0.0f), TVector3(1.0f, 4.0f, 0.0f), 2);
  // The same stretch from its other end. Between y = 1 and y = 4 lie the points 2 and 3, so two
  // entries remain. A north-south field uses "field_001", where the east-west ones use
  // "field_000".
  map_.RaiseField(TVector3(1.0f, 4.0f, 0.0f), TVector3(1.0f, 1.0f, 0.0f), 0);
  ASSERT_EQ(map_.GetReplacements().size(), 2u);
  for (const auto& replacement : map_.GetReplacements()) EXPECT_EQ(replacement.typeName, "field_001");
}

TEST_F(PowerNetworkTest, LoweringRemovesOnlyFieldsUpToTheEnd) {
  PaveExcept({});
  // Fields fill the row from 2 to 9, also beside the relay and beyond it, so a walk that goes too
  // far would mark extra tiles. Whole numbers are exact as floats, so the loop hits each cell.
  for (float x = 2.0f; x < 10.0f; x += 1.0f) Place("field_000", x, 1.0f);
  Place("relay_post_on_1", 6.0f, 1.4f);
  map_.LowerField(TVector3(1.0f, 1.0f, 0.0f), TVector3(6.0f, 1.4f, 0.0f), 1);
  std::vector<float> lowered;
  for (const TTerrainObject* object : map_.GetToRemove()) {
    // The tile counts as removed as soon as it is marked, although no step has taken it out of the
    // map yet.
    EXPECT_TRUE(object->IsRemoved());
    lowered.push_back(object->Position().x);
  }
  std::sort(lowered.begin(), lowered.end());
  EXPECT_EQ(lowered, (std::vector<float>{2.0f, 3.0f, 4.0f, 5.0f}));
}

// --- the shipped maps ---------------------------------------------------------------

class ShippedPowerTest : public PowerSwitchTest {
 protected:
  // Left empty to keep the inherited layout off the map. The helpers of the base class, such as
  // UseControl and Tick, remain usable.
  void SetUp() override {}

  void Load(const std::string& name) {
    // A failed load ends only this helper, so the tests check the loaded tiles with an ASSERT of
    // their own before going on.
    ASSERT_TRUE(LoadMapFile(std::string(DVX_DATA_DIR) + "/Map/" + name, *data_, map_));
  }
};

TEST_F(ShippedPowerTest, OutpostHoldsItsFieldUntilItsControlIsSwitchedOff) {
  Load("Outpost.map");
  ASSERT_EQ(ObjectsOfType("field_000").size(), 5u);
  // The loaded map must already be at rest: if a relay had no power or a field tile were missing,
  // something would be marked or queued here.
  map_.UpdatePower();
  EXPECT_TRUE(map_.GetReplacements().empty());
  EXPECT_TRUE(map_.GetToRemove().empty());

  UseControl(false);
  Step(1.0f);
  EXPECT_TRUE(ObjectsOfType("field_000").empty());
  EXPECT_EQ(ObjectsOfType("relay_post_off_1").size(), 2u);
  EXPECT_EQ(ObjectsOfType("power_cell_off_1").size(), 1u);
}

TEST_F(ShippedPowerTest, FoundryRaisesItsFieldWhenEitherControlIsSwitchedOn) {
  Load("Foundry.map");
  ASSERT_EQ(ObjectsOfType("power_control_off_1").size(), 2u);
  // UseControl cannot serve here, since it insists on a single control and this map has two that
  // are off. Its steps are done by hand for one of them.
  TTerrainObject* control = ObjectsOfType("power_control_off_1").back();
  control->SetPendingName("power_control_on_1");
  map_.MarkForRemoval(control);
  map_.Activate(*control, true);
  Step(1.0f);
  // The cell switched the other control with it.
  EXPECT_EQ(ObjectsOfType("power_control_on_1").size(), 2u);
  ASSERT_EQ(ObjectsOfType("relay_post_on_1").size(), 2u);

  // The relays are on since the previous step, so this tick can raise the field between them.
  Tick(2.0f);
  const std::vector<TTerrainObject*> fields = ObjectsOfType("field_001");
  ASSERT_FALSE(fields.empty());
  const std::vector<TTerrainObject*> relays = ObjectsOfType("relay_post_on_1");
  // The order of the two relays in the map is not known, hence the absolute value. Relays 4 apart,
  // for example, have 3 points between them, so the tile count is the gap less one.
  const float gap = std::fabs(relays[0]->Position().y - relays[1]->Position().y);
  EXPECT_EQ(fields.size(), static_cast<std::size_t>(gap) - 1);
  for (const TTerrainObject* field : fields) EXPECT_FLOAT_EQ(field->Position().x, relays[0]->Position().x);
}

}  // namespace
