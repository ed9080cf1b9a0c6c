// The power update as the world's step runs it, against a plain reading of
// the network's rules worked out afresh on every tick: on networks of
// crossing conduits, of conduits and parts laid at random, and of hand-laid
// lines, through ticks where cells are switched off and on, both leave the
// same objects at the same points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/text_utils.h"
#include "world/game_data.h"
#include "world/map.h"
#include "world/map_fixtures.h"
#include "world/terrain_object.h"
#include "world/terrain_type.h"

namespace {

using map_test::MakeCityGameData;

bool Has(const TTerrainObject& object, const std::string& part) {
  return object.GetTypeName().find(part) != std::string::npos;
}

TVector3 Step(int32_t direction) { return TMap::DirectionStep(direction); }

TVector3 Moved(const TVector3& from, int32_t direction, int32_t cells) {
  const TVector3 step = Step(direction);
  const auto n = static_cast<float>(cells);
  return TVector3(from.x + step.x * n, from.y + step.y * n, from.z + step.z * n);
}

// The points from one relay towards another, up to the distance between
// them, before the other's point or the map's edge.
std::vector<TVector3> FieldPoints(const TMap& map, const TVector3& from, const TVector3& to, int32_t direction) {
  std::vector<TVector3> points;
  const float distance = from.DistanceTo(to);
  for (int32_t cells = 1; static_cast<float>(cells) <= distance + 0.0001f; ++cells) {
    const TVector3 point = Moved(from, direction, cells);
    if (point.IsWithin(to, 0.0001f) || !map.ContainsPoint(point)) break;
    points.push_back(point);
  }
  return points;
}

// One tick of the rules, worked out from the cells alone: each relay in
// turn is on when a line leads to a cell that is on; an unpowered relay
// lowers the fields towards the relays it faces, a powered one raises them
// towards the relays that are on.
void PlainPowerTick(TMap& map) {
  const std::vector<TTerrainObject*> relays = map.GetRelayPosts();
  for (TTerrainObject* relay : relays) {
    bool powered = false;
    for (int32_t direction = 0; direction < TMap::kDirectionCount; ++direction) {
      const TTerrainObject* source = map.FollowPowerLine(*relay, direction);
      if (source != nullptr && Has(*source, "power_cell_on")) powered = true;
    }
    const std::string from = powered ? "_off_" : "_on_";
    if (Has(*relay, from)) {
      const std::string next = ReplaceAll(relay->GetTypeName(), from, powered ? "_on_" : "_off_");
      if (map.KnowsTerrainType(next)) {
        relay->SetPendingName(next);
        map.MarkForRemoval(relay);
      }
    }
    for (int32_t direction = 0; direction < TMap::kDirectionCount; ++direction) {
      const TTerrainObject* other = map.FindRelayInDirection(relay->Position(), direction);
      if (other == nullptr) continue;
      const std::string field = direction % 2 == 0 ? "field_001" : "field_000";
      for (const TVector3& point : FieldPoints(map, relay->Position(), other->Position(), direction)) {
        TTerrainObject* top = map.TopObjectAt(point);
        if (!powered) {
          if (top == nullptr || top->ActionName() != "forceField" || Has(*top, "relay")) continue;
          top->MarkRemoved();
          map.MarkForRemoval(top);
          continue;
        }
        if (!Has(*other, "_on_") || (top != nullptr && top->IsObject())) continue;
        const auto& queued = map.GetReplacements();
        const bool known = std::any_of(queued.begin(), queued.end(), [&](const TMap::TReplacement& r) {
          return r.typeName == field && r.position->IsWithin(point, 0.0001f);
        });
        if (!known) map.QueueReplacement(point, field, nullptr);
      }
    }
  }
}

using TPlacing = std::tuple<std::string, float, float>;

// What stands where: every object's type and point, in one order.
std::vector<TPlacing> Contents(const TMap& map) {
  std::vector<TPlacing> contents;
  for (int32_t i = 0; i < map.Count(); ++i) {
    const auto* object = static_cast<const TTerrainObject*>(map.At(i));
    contents.emplace_back(object->GetTypeName(), object->Position().x, object->Position().y);
  }
  std::sort(contents.begin(), contents.end());
  return contents;
}

class PowerUpdateTest : public ::testing::Test {
 protected:
  struct TTwins {
    std::unique_ptr<TMap> fast;
    std::unique_ptr<TMap> plain;
  };

  TTwins Lay(int32_t side, const std::vector<TPlacing>& placings) const {
    TTwins twins{std::make_unique<TMap>(side, side), std::make_unique<TMap>(side, side)};
    for (TMap* map : {twins.fast.get(), twins.plain.get()}) {
      for (const auto& [type, x, y] : placings) map_test::PlaceTile(*map, *data_, type, x, y);
    }
    return twins;
  }

  // The rest of the world's step for the map.
  void Settle(TMap& map, float time) const {
    TNewObjects created;
    map.HandleDestroyedAll(created, *data_, time);
    for (auto& object : created) {
      if (object->TypeName() == TTerrainObject::StaticTypeName()) map.Add(std::move(object));
    }
    map.RemoveDestroyed();
  }

  // A control of the map switched, as a unit's "Activate" does it.
  static void UseControl(TMap& map, std::size_t nth, bool turnOn) {
    std::vector<TTerrainObject*> controls;
    for (int32_t i = 0; i < map.Count(); ++i) {
      auto* object = static_cast<TTerrainObject*>(map.At(i));
      if (Has(*object, "power_control")) controls.push_back(object);
    }
    std::sort(controls.begin(), controls.end(), [](const TTerrainObject* a, const TTerrainObject* b) {
      return std::make_pair(a->Position().y, a->Position().x) < std::make_pair(b->Position().y, b->Position().x);
    });
    if (controls.empty()) return;
    map.Activate(*controls[nth % controls.size()], turnOn);
  }

  // Ticks of both maps, with a control switched off and on again between
  // them; they must hold the same after every tick.
  void ExpectSameTicks(TTwins& twins, const std::string& what) const {
    for (int32_t tick = 0; tick < 12; ++tick) {
      SCOPED_TRACE(what + ", tick " + std::to_string(tick));
      const auto time = static_cast<float>(tick) / 30.0f;
      if (tick == 4 || tick == 8) {
        for (TMap* map : {twins.fast.get(), twins.plain.get()}) UseControl(*map, 1, tick == 8);
      }
      twins.fast->UpdatePower();
      PlainPowerTick(*twins.plain);
      Settle(*twins.fast, time);
      Settle(*twins.plain, time);
      ASSERT_EQ(Contents(*twins.fast), Contents(*twins.plain));
    }
  }

  std::unique_ptr<TGameData> data_ = MakeCityGameData();
};

// Crossing conduits everywhere, a relay at every fourth point of every
// fourth row with a cell below it, on under every other relay, and a control
// beside each cell.
std::vector<TPlacing> CrossingNetwork(int32_t side) {
  std::vector<TPlacing> placings;
  for (int32_t y = 0; y < side; ++y) {
    for (int32_t x = 0; x < side; ++x) {
      const auto fx = static_cast<float>(x);
      const auto fy = static_cast<float>(y);
      placings.emplace_back("conduit_cross", fx, fy);
      if (y % 4 == 0 && x % 4 == 0) placings.emplace_back("relay_post_off_1", fx, fy);
      if (y % 4 == 1 && x % 4 == 0) {
        placings.emplace_back((x / 4 + y / 4) % 2 == 0 ? "power_cell_on_1" : "power_cell_off_1", fx, fy);
      }
      if (y % 4 == 1 && x % 4 == 1) placings.emplace_back("power_control_off_1", fx, fy);
    }
  }
  return placings;
}

// Grounds, conduits of every kind, parts and gaps laid at random.
std::vector<TPlacing> RandomNetwork(int32_t side, uint32_t seed) {
  static const char* const kGrounds[] = {"Floor",      "conduit_ns", "conduit_ew",    "conduit_ne", "conduit_es",
                                         "conduit_sw", "conduit_wn", "conduit_cross", "conduit_cross"};
  static const char* const kParts[] = {"relay_post_off_1", "relay_post_on_1",     "relay_post_off_1",
                                       "power_cell_on_1",  "power_cell_off_1",    "power_control_off_1",
                                       "field_000",        "field_001",           "Crate"};
  std::mt19937 random(seed);
  std::vector<TPlacing> placings;
  for (int32_t y = 0; y < side; ++y) {
    for (int32_t x = 0; x < side; ++x) {
      const auto fx = static_cast<float>(x);
      const auto fy = static_cast<float>(y);
      const uint32_t roll = random() % 20;
      if (roll == 0) continue;  // a gap: no object at all
      placings.emplace_back(kGrounds[random() % std::size(kGrounds)], fx, fy);
      if (roll < 6) placings.emplace_back(kParts[random() % std::size(kParts)], fx, fy);
    }
  }
  return placings;
}

TEST_F(PowerUpdateTest, TheUpdateLeavesWhatThePlainRulesLeave) {
  const struct {
    const char* what;
    int32_t side;
    std::vector<TPlacing> placings;
  } cases[] = {
      {"crossing network", 24, CrossingNetwork(24)},
      {"random network 1", 20, RandomNetwork(20, 1)},
      {"random network 2", 20, RandomNetwork(20, 2)},
      {"random network 3", 32, RandomNetwork(32, 3)},
      // Two relays on a line of conduits from one cell, a third beside them
      // with a field already standing towards it.
      {"hand-laid line",
       10,
       {{"Floor", 0, 0},           {"Floor", 1, 0},           {"Floor", 2, 0},
        {"Floor", 3, 0},           {"Floor", 4, 0},           {"Floor", 5, 0},
        {"Floor", 6, 0},           {"relay_post_off_1", 1, 0}, {"relay_post_off_1", 6, 0},
        {"conduit_ns", 1, 1},      {"conduit_ns", 6, 1},      {"conduit_ne", 1, 2},
        {"conduit_ew", 2, 2},      {"power_cell_on_1", 3, 2}, {"conduit_ew", 4, 2},
        {"conduit_ew", 5, 2},      {"conduit_wn", 6, 2},      {"power_control_on_1", 3, 3},
        {"Floor", 3, 3},           {"Floor", 1, 3},           {"relay_post_on_1", 1, 5},
        {"Floor", 1, 4},           {"Floor", 1, 5},           {"field_001", 1, 4}}},
  };
  for (const auto& c : cases) {
    TTwins twins = Lay(c.side, c.placings);
    ExpectSameTicks(twins, c.what);
  }
}

}  // namespace
