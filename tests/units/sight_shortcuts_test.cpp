// The sight pass leaves out at once what it can tell will come to nothing:
// tiles a side was found to have seen earlier in the pass, lists whose
// objects are all locked for the pass, tiles behind a moving unit. Whether
// it does must never show: the battle computed with and without the
// shortcuts must leave the same tile flags on every tick and the same turn,
// byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/game_data.h"
#include "support/reference_battle.h"
#include "support/sanitizer_sample.h"
#include "support/temp_folder.h"
#include "units/sight_resolver.h"
#include "world/map.h"

namespace {

// Every tile's flags for both sides, one character a tile, a line a tick.
void AppendTileFlags(const TTurnSimulator& battle, std::string& text) {
  const TMap& map = battle.GetWorld().GetMap();
  for (int32_t i = 0; i < map.Count(); ++i) {
    const TGameObject* tile = map.GetAt(i);
    text += static_cast<char>('0' + (tile->TestFlag(0) ? 1 : 0) + (tile->TestFlag(1) ? 2 : 0));
  }
  text += '\n';
}

struct TTurnResult {
  std::string tileFlags;
  std::vector<uint8_t> events;
  std::vector<uint8_t> world;
};

class SightShortcutsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy(DVX_DATA_DIR, folder_.Path(), std::filesystem::copy_options::recursive);
    DestroyGameDataConfig();
  }
  void TearDown() override { DestroyGameDataConfig(); }

  static TTurnResult Compute(int32_t perSide, bool shortcuts) {
    TTurnResult result;
    std::unique_ptr<TTurnSimulator> sim = reference_battle::MakeFoundryBattle(perSide);
    if (sim == nullptr) return result;
    TTurnSimulator& battle = *sim;
    battle.GetSight().SetPassShortcuts(shortcuts);
    reference_battle::RunServerTurn(
        battle, [&battle, &result] { AppendTileFlags(battle, result.tileFlags); }, sanitizer_sample::TickLimit(40));
    result.events = reference_battle::EventBytes(battle);
    result.world = reference_battle::WorldBytes(battle);
    return result;
  }

  TTempFolder folder_;
};

TEST_F(SightShortcutsTest, ShortcutsGiveTheSameTurnAsThePassWithoutThem) {
  for (const int32_t perSide : {3, 8, 12}) {
    SCOPED_TRACE(std::to_string(perSide) + " a side");
    const TTurnResult full = Compute(perSide, false);
    const TTurnResult shortcut = Compute(perSide, true);
    // A battle where nobody sees any terrain would prove nothing.
    ASSERT_GT(full.events.size(), 1000u);
    ASSERT_NE(full.tileFlags.find_first_of("123"), std::string::npos);
    EXPECT_TRUE(full.tileFlags == shortcut.tileFlags);
    EXPECT_TRUE(full.events == shortcut.events);
    EXPECT_TRUE(full.world == shortcut.world);
  }
}

TEST_F(SightShortcutsTest, ShortcutsAreTakenByDefault) {
  TTurnSimulator sim;
  EXPECT_TRUE(sim.GetSight().TakesPassShortcuts());
}

}  // namespace
