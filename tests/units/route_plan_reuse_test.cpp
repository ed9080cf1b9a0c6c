// A walking order keeps its last route when it plans again with the same
// inputs and nothing the search read has changed. Whether it keeps it or
// searches afresh must never show: the re-planning battle, computed with the
// plans kept and with every plan searched, must leave the same routes on
// every tick and the same turn, byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/game_data.h"
#include "support/reference_battle.h"
#include "support/sanitizer_sample.h"
#include "support/temp_folder.h"

namespace {

// Every started walk's unit and route points, bit by bit.
void AppendRoutes(TTurnSimulator& battle, std::string& text) {
  char buffer[96];
  for (TOrder* order : battle.GetOrders().CollectOrders()) {
    const auto* walk = dynamic_cast<const TRouteOrder*>(order);
    if (walk == nullptr || !walk->IsStarted()) continue;
    std::snprintf(buffer, sizeof buffer, "%d %zu %u:", walk->GetUnitId(), walk->GetRoute().PointCount(),
                  walk->GetRoute().Cursor());
    text += buffer;
    for (const TVector3& p : walk->GetRoute().Points()) {
      std::snprintf(buffer, sizeof buffer, " (%a %a %a)", static_cast<double>(p.x), static_cast<double>(p.y),
                    static_cast<double>(p.z));
      text += buffer;
    }
    text += "\n";
  }
}

// The plans kept by all walks, and those of them kept past a moved crowd.
std::pair<uint64_t, uint64_t> KeptPlans(TTurnSimulator& battle) {
  uint64_t kept = 0;
  uint64_t pastCrowd = 0;
  for (TOrder* order : battle.GetOrders().CollectOrders()) {
    if (const auto* walk = dynamic_cast<const TRouteOrder*>(order)) {
      kept += walk->GetRoute().KeptPlanCount();
      pastCrowd += walk->GetRoute().KeptPastCrowdCount();
    }
  }
  return {kept, pastCrowd};
}

// What one computed turn leaves.
struct TTurnResult {
  std::string routes;
  std::vector<uint8_t> events;
  std::vector<uint8_t> world;
  uint64_t keptPlans = 0;
  uint64_t keptPastCrowd = 0;
};

class RoutePlanReuseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy(DVX_DATA_DIR, folder_.Path(), std::filesystem::copy_options::recursive);
    DestroyGameDataConfig();
  }
  void TearDown() override { DestroyGameDataConfig(); }

  // The Foundry battle of `perSide` a side where, before every tick, each
  // started walk plans `plans` times over.
  static TTurnResult Compute(int32_t perSide, int32_t plans, bool reuse) {
    TTurnResult result;
    std::unique_ptr<TTurnSimulator> sim = reference_battle::MakeFoundryBattle(perSide);
    if (sim == nullptr) return result;
    TTurnSimulator& battle = *sim;
    battle.GetResolver().SetRoutePlanReuse(reuse);
    reference_battle::RunServerTurn(
        battle,
        [&battle, &result, plans] {
          for (int32_t i = 0; i < plans; ++i) reference_battle::ReplanEveryWalk(battle);
          AppendRoutes(battle, result.routes);
        },
        sanitizer_sample::TickLimit(40));
    result.events = reference_battle::EventBytes(battle);
    result.world = reference_battle::WorldBytes(battle);
    std::tie(result.keptPlans, result.keptPastCrowd) = KeptPlans(battle);
    return result;
  }

  TTempFolder folder_;
};

TEST_F(RoutePlanReuseTest, KeptPlansGiveTheSameReplanningTurnAsPlansSearchedAfresh) {
  // Units blocked between two places plan from each in turn, and planning
  // twice in a row asks for the very plan just made: every battle keeps
  // plenty of plans.
  struct TCase {
    int32_t perSide;
    int32_t plans;
  };
  for (const TCase& c : {TCase{8, 1}, TCase{12, 1}, TCase{8, 2}, TCase{5, 3}}) {
    SCOPED_TRACE(std::to_string(c.perSide) + " a side, planning " + std::to_string(c.plans) + " times");
    const TTurnResult searched = Compute(c.perSide, c.plans, false);
    const TTurnResult kept = Compute(c.perSide, c.plans, true);
    // A battle where nobody walks would prove nothing.
    ASSERT_GT(searched.events.size(), 1000u);
    ASSERT_GT(searched.routes.size(), 1000u);
    EXPECT_EQ(searched.keptPlans, 0u);
    // The sanitizers' sample of the first ticks keeps fewer.
    EXPECT_GT(kept.keptPlans, sanitizer_sample::kActive ? 10u : 100u);
    // Units walk past the points other plans weighed without standing on
    // them: some plans are kept only because their penalties stand.
    EXPECT_GT(kept.keptPastCrowd, 0u);
    EXPECT_TRUE(searched.routes == kept.routes);
    EXPECT_TRUE(searched.events == kept.events);
    EXPECT_TRUE(searched.world == kept.world);
  }
}

TEST_F(RoutePlanReuseTest, PlansAreKeptByDefault) {
  TTurnSimulator sim;
  EXPECT_TRUE(sim.GetResolver().ReusesRoutePlans());
  EXPECT_TRUE(TPathSearch().HasPlanReuse());
}

}  // namespace
