// What the deployment screen lets a player of each race buy, and when it
// lets the deployment go: played in a hot-seat game on the Foundry through
// the race keys, the panel's keys, clicks on the map and "D".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/config_parser.h"
#include "app/data_stream.h"
#include "app/files.h"
#include "battle_screens.h"
#include "display/map_view.h"
#include "platform/sdl_keys.h"
#include "screens/deployment_screen.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/hot_seat_mode.h"
#include "sim/game_record.h"
#include "sim/world.h"
#include "support/hot_seat_driver.h"
#include "support/screen_harness.h"
#include "ui/interface_sounds.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "world/deploy_tile.h"
#include "world/game_data.h"
#include "world/unit_type.h"

namespace {

using testing_screens::ScreenHarness;

using battle_screens::Seated;
using battle_screens::ForcePoints;
using battle_screens::LastSound;

// A hot-seat game on the Foundry, its first player on the deployment
// screen of the race of the key.
class DeploymentRulesTest : public ::testing::Test {
 protected:
  void Start(uint32_t raceKey, int32_t forcePoints, int32_t maxPerUnit, THotSeatMode* mode = nullptr,
             const char* scenario = "WipeOut") {
    harness_ = std::make_unique<ScreenHarness>(battle_screens::ShippedInterface());
    H().Frame();
    std::unique_ptr<THotSeatMode> owned(mode != nullptr ? mode : new THotSeatMode());
    mode_ = owned.get();
    TGame::Instance()->AdoptMode(std::move(owned));
    THotSeatDriver driver(*mode_);
    driver.Session().GetGameRecord().SetScenarioType(scenario);
    ASSERT_TRUE(driver.StartGame("Foundry", forcePoints, maxPerUnit)) << mode_->GetFailure();
    H().Frame();
    ChooseRace(raceKey);
  }

  void ChooseRace(uint32_t raceKey) {
    ASSERT_EQ(H().ScreenName(), "Choose Race Screen");
    H().Press(raceKey);
    H().Frame(2);
    ASSERT_EQ(H().ScreenName(), TDeploymentScreen::kScreenName);
  }

  ScreenHarness& H() { return *harness_; }
  TDeploymentScreen& Screen() { return dynamic_cast<TDeploymentScreen&>(H().Screen()); }
  int32_t CursorType() { return Screen().GetCursorSelection().GetIndex(); }
  const TGameData& Data() { return Seated().GetWorld().GetGameData(); }

  // A press at the point, a frame later.
  void ClickAt(const TVector3& at) {
    H().ClickWorld(TVector3(at.x + 0.1f, at.y + 0.1f, 0.0f));
    H().Frame();
  }

  // Clicks over every half square of the player's deploy tiles that holds
  // no unit yet, twice round, so that whatever still fits is placed.
  void FillTheSquares() {
    const int32_t player = Seated().GetPlayerNumber();
    const TDeployTileList& tiles = Seated().GetWorld().GetDeployTiles();
    std::vector<TVector3> points;
    std::set<std::pair<int32_t, int32_t>> seen;
    for (int32_t i = 0; i < tiles.Count(); ++i) {
      const auto* tile = dynamic_cast<const DeployTile*>(tiles.GetAt(i));
      if (tile == nullptr || tile->GetOwner() != player) continue;
      for (int32_t dy = -1; dy <= 1; ++dy) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
          const int32_t x = static_cast<int32_t>(std::floor(tile->Position().x * 2.0f)) + dx;
          const int32_t y = static_cast<int32_t>(std::floor(tile->Position().y * 2.0f)) + dy;
          if (seen.insert({x, y}).second) points.emplace_back(x * 0.5f, y * 0.5f, 0.0f);
        }
      }
    }
    for (int32_t round = 0; round < 2; ++round) {
      for (const TVector3& at : points) {
        // A click on an own unit would take it back.
        const TCombatantList& units = Seated().GetWorld().GetUnits();
        const TVector3 inside(at.x + 0.1f, at.y + 0.1f, 0.0f);
        if (units.FindAtPoint(at) != nullptr || units.FindAtPoint(inside) != nullptr) continue;
        ClickAt(at);
      }
    }
  }

  // Scrolls with the arrow keys until the point stands on the map part of
  // the display, clear of its edges and of the panel.
  void BringIntoView(const TVector3& point) {
    constexpr int32_t kPanelHeight = 160;
    constexpr int32_t kMargin = 40;
    ASSERT_TRUE(H().ScrollIntoView(point, kMargin, kPanelHeight, kMargin))
        << "the point " << point.x << ", " << point.y << " could not be brought into view";
  }

  std::unique_ptr<ScreenHarness> harness_;
  THotSeatMode* mode_ = nullptr;
};

TEST_F(DeploymentRulesTest, ThePanelOffersOnlyTheTypesOfTheChosenRaceAndItsKeysBuyNoOther) {
  struct TRace {
    uint32_t key;
    const char* race;
    std::vector<const char*> types;  // the race's entries in table order
  };
  const TRace races[] = {
      {'1', "marn", {"Grenadier", "Grunt", "Marine HQ"}},
      {'2', "mech", {"Spiker", "Missile Tank", "Mech HQ"}},
      {'3', "grey", {"Psyker", "Warp Gunner", "Scanner", "Regenerator"}},
      {'4', "spwn", {"Guardian", "Queen", "Egg", "Splatter", "Goo Spitter", "Drone"}},
  };
  for (const TRace& r : races) {
    SCOPED_TRACE(r.race);
    ASSERT_NO_FATAL_FAILURE(Start(r.key, 60, 10));
    const auto count = static_cast<int32_t>(r.types.size());
    H().Frame();
    for (int32_t n = 0; n < TDeploymentScreen::kPanelSlots; ++n) {
      const TWidget* place = Screen().FindByName("DeployUnit" + std::to_string(n));
      ASSERT_NE(place, nullptr);
      EXPECT_EQ(place->IsHidden(), n >= count) << "place " << n;
      if (n < count) {
        EXPECT_TRUE(H().Drew(Data().FindUnitType(r.types[static_cast<std::size_t>(n)])->GetDisplayName()));
      }
    }
    if (std::string(r.race) != "marn") {
      EXPECT_FALSE(H().Drew("Grenadier")) << "a marine type on the panel";
    }
    // Each key of the panel: one of the race's types under the cursor, or
    // the type it had.
    for (int32_t n = 0; n < TDeploymentScreen::kPanelSlots; ++n) {
      SCOPED_TRACE("key " + std::to_string(n));
      const int32_t before = CursorType();
      H().Press(static_cast<uint32_t>('0' + n));
      H().Frame();
      const TUnitType* type = Data().GetUnitType(CursorType());
      ASSERT_NE(type, nullptr);
      EXPECT_EQ(type->GetRace(), r.race);
      if (n < count) {
        EXPECT_EQ(type->GetName(), r.types[static_cast<std::size_t>(n)]);
      } else {
        EXPECT_EQ(CursorType(), before);
      }
    }
    // The first type, then a key beyond the race's types: a click places
    // the first type and charges its cost.
    H().Press('0');
    H().Frame();
    if (count < TDeploymentScreen::kPanelSlots) {
      H().Press(static_cast<uint32_t>('0' + count));
      H().Frame();
    }
    const std::vector<TVector3> squares = battle_screens::SpacedDeployPoints(Seated());
    ASSERT_FALSE(squares.empty());
    ClickAt(squares[0]);
    const Combatant* unit = Seated().GetWorld().GetUnits().FindAtPoint(squares[0]);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->GetType().GetName(), r.types[0]);
    EXPECT_EQ(ForcePoints(), 60 - static_cast<int32_t>(unit->GetType().GetCost()));
    harness_.reset();
  }
}

TEST_F(DeploymentRulesTest, SendGoesWhenThePointsLeftCanBuyNothingThatFits) {
  struct TCase {
    const char* name;
    uint32_t raceKey;
    int32_t forcePoints;
    int32_t maxPerUnit;
    uint32_t typeKey;  // 0: nothing is placed
    const char* scenario;
  };
  const TCase cases[] = {
      // Grunts packed close fill the squares with points to spare for
      // more of them (some 28 fit).
      {"every square taken", '1', 160, 8, '1', "WipeOut"},
      // Every machine costs more than one unit may.
      {"every type above the cost cap", '2', 30, 4, 0, "WipeOut"},
      // Without a headquarters a spiker (6) must leave a point for one, and
      // the headquarters (8) is beyond the 6 points.
      {"the points held for a headquarters", '2', 6, 8, 0, "HQ"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(Start(c.raceKey, c.forcePoints, c.maxPerUnit, nullptr, c.scenario));
    if (c.typeKey != 0) {
      H().Press(c.typeKey);
      H().Frame();
      FillTheSquares();
    }
    // The first types of the table are still within the points left.
    ASSERT_GE(ForcePoints(), 6);
    H().Press('D');
    EXPECT_FALSE(H().Manager().IsDialogueShown());
    H().Frame(2);
    EXPECT_EQ(H().ScreenName(), "MidDeploySplash Screen");
    EXPECT_TRUE(mode_->GetSideSession(0).HaveOrdersBeenSent());
    harness_.reset();
  }
}

TEST_F(DeploymentRulesTest, ARefusedSendSaysWhyAndTheDeploymentGoesOn) {
  ASSERT_NO_FATAL_FAILURE(Start('1', 60, 8));
  const char* const refusal = "You can still buy and place a unit: spend your force points first.";
  const char* const help = "Click a square to place, click your unit to take it back";
  H().Frame();
  EXPECT_TRUE(H().Drew(help));
  EXPECT_FALSE(H().Drew(refusal));
  // Room and points for more: the send button is refused with a reason in
  // the panel, in place of the help line.
  ASSERT_TRUE(H().ClickElement("DeploymentSend"));
  H().Frame();
  EXPECT_EQ(LastSound(), "Error");
  EXPECT_FALSE(H().Manager().IsDialogueShown());
  EXPECT_TRUE(Screen().IsSendRefusalShown());
  EXPECT_TRUE(H().Drew(refusal));
  EXPECT_FALSE(H().Drew(help));
  EXPECT_EQ(H().ScreenName(), TDeploymentScreen::kScreenName);
  EXPECT_FALSE(mode_->GetSideSession(0).HaveOrdersBeenSent());
  // The next click places at once, and the help line comes back.
  const std::vector<TVector3> squares = battle_screens::SpacedDeployPoints(Seated());
  ASSERT_FALSE(squares.empty());
  ClickAt(squares[0]);
  EXPECT_EQ(ForcePoints(), 54);
  H().Frame();
  EXPECT_FALSE(Screen().IsSendRefusalShown());
  EXPECT_TRUE(H().Drew(help));
  EXPECT_FALSE(H().Drew(refusal));
}

TEST_F(DeploymentRulesTest, TheRefusalReadsInTheLanguageOfThePlayer) {
  // The German texts: the set-up and race screens are passed by their
  // controls, which do not depend on the language.
  testing_screens::HarnessSetup setup = battle_screens::ShippedInterface();
  setup.userSettings = "[APP]\n  SMTPServer = NotSet\n  Language = DEU\n";
  harness_ = std::make_unique<ScreenHarness>(setup);
  H().Frame();
  std::unique_ptr<THotSeatMode> owned(new THotSeatMode());
  mode_ = owned.get();
  TGame::Instance()->AdoptMode(std::move(owned));
  THotSeatDriver driver(*mode_);
  ASSERT_TRUE(driver.StartGame("Foundry", 60, 8)) << mode_->GetFailure();
  H().Frame();
  ASSERT_NO_FATAL_FAILURE(ChooseRace('1'));
  H().Press('D');
  H().Frame();
  EXPECT_TRUE(H().Drew("Du kannst noch eine Einheit kaufen und setzen: erst Punkte ausgeben."));
}

// The send rule looks at the first five types of the table, whatever their
// race: while the points left buy one of them the deployment stays open.
// Here each of the five in turn costs exactly the 30 points and the others
// 31; the marines' only type, a grunt, costs 1.
TEST_F(DeploymentRulesTest, SendWaitsWhileThePointsLeftBuyAnyOfTheFirstFiveTypesExactly) {
  const char* const firstFive[] = {"Spiker", "Psyker", "Warp Gunner", "Guardian", "Queen"};
  for (int32_t cheap = 0; cheap < 5; ++cheap) {
    SCOPED_TRACE(firstFive[cheap]);
    harness_ = std::make_unique<ScreenHarness>(battle_screens::ShippedInterface());
    H().Frame();
    auto owned = std::make_unique<THotSeatMode>();
    mode_ = owned.get();
    TGame::Instance()->AdoptMode(std::move(owned));
    THotSeatDriver driver(*mode_);
    driver.Session().GetGameRecord().SetScenarioType("WipeOut");
    ASSERT_TRUE(driver.StartGame("Foundry", 30, 8)) << mode_->GetFailure();
    TTextBuffer text;
    ASSERT_TRUE(text.Load("Configs\\Drannoc Data.cfg"));
    TConfigParser parser(text.Text());
    const std::regex cost("Cost = [0-9.]+");
    std::string table = "[Unit Data]\n";
    for (int32_t i = 0; i < 6; ++i) {
      const std::string name = i < 5 ? firstFive[i] : "Grunt";
      ASSERT_TRUE(parser.SelectSection(name)) << name;
      const char* costText = i == 5 ? "Cost = 1" : i == cheap ? "Cost = 30" : "Cost = 31";
      table += "[" + name + "]\n" + std::regex_replace(parser.GetSectionBody(), cost, costText) + "\n";
    }
    TGameData& data = Seated().GetWorld().GetGameData();
    ASSERT_TRUE(data.ReloadRules(table));
    ASSERT_EQ(data.GetUnitTypeCount(), 6);
    ASSERT_EQ(data.GetUnitType(cheap)->GetCost(), 30.0f);
    H().Frame();
    ASSERT_NO_FATAL_FAILURE(ChooseRace('1'));
    ASSERT_EQ(ForcePoints(), 30);

    H().Press('D');
    H().Frame();
    EXPECT_EQ(LastSound(), "Error");
    EXPECT_TRUE(Screen().IsSendRefusalShown());
    EXPECT_FALSE(Screen().IsSendPending());
    EXPECT_EQ(H().ScreenName(), TDeploymentScreen::kScreenName);
    // A grunt leaves 29: none of the five is within the points any more.
    const std::vector<TVector3> squares = battle_screens::SpacedDeployPoints(Seated());
    ASSERT_FALSE(squares.empty());
    ClickAt(squares[0]);
    ASSERT_EQ(ForcePoints(), 29);
    H().Press('D');
    EXPECT_TRUE(Screen().IsSendPending());
    H().Frame(2);
    EXPECT_EQ(H().ScreenName(), "MidDeploySplash Screen");
    harness_.reset();
  }
}

// Each side places only on its own squares: a click on a square of the
// other side is refused as a click off the map's squares is, for the
// first side and for the second.
TEST_F(DeploymentRulesTest, NeitherSidePlacesOnTheOtherSidesSquares) {
  ASSERT_NO_FATAL_FAILURE(Start('1', 6, 8));
  for (int32_t side = 0; side < 2; ++side) {
    SCOPED_TRACE(side);
    ASSERT_EQ(Seated().GetPlayerNumber(), side);
    // The other side's square nearest this side's area, brought into view.
    TVector3 own;
    Seated().GetWorld().GetDeployTiles().ZoneCentre(own, side);
    const TDeployTileList& tiles = Seated().GetWorld().GetDeployTiles();
    TVector3 theirs;
    float nearest = 1e9f;
    for (int32_t i = 0; i < tiles.Count(); ++i) {
      const auto* tile = dynamic_cast<const DeployTile*>(tiles.GetAt(i));
      if (tile == nullptr || tile->GetOwner() == side) continue;
      // Where the side's own placements go on a tile of it.
      const TVector3 at(tile->Position().x, tile->Position().y + 0.5f, 0.0f);
      if (Seated().GetWorld().GetUnits().FindAtPoint(at) != nullptr) continue;
      if (at.DistanceTo(own) < nearest) {
        nearest = at.DistanceTo(own);
        theirs = at;
      }
    }
    ASSERT_LT(nearest, 1e9f);
    ASSERT_TRUE(tiles.AnyCovers(theirs, 1 - side));
    ASSERT_FALSE(tiles.AnyCovers(theirs, side));
    ASSERT_NO_FATAL_FAILURE(BringIntoView(theirs));
    TInterfaceSounds::Instance()->Play("Selection");
    ClickAt(theirs);
    EXPECT_EQ(LastSound(), "Error");
    EXPECT_EQ(ForcePoints(), 6);
    EXPECT_EQ(Seated().GetWorld().GetUnits().FindAtPoint(theirs), nullptr);
    // On its own square the same click places.
    const std::vector<TVector3> squares = battle_screens::SpacedDeployPoints(Seated());
    ASSERT_FALSE(squares.empty());
    ASSERT_NO_FATAL_FAILURE(BringIntoView(squares[0]));
    ClickAt(squares[0]);
    ASSERT_EQ(ForcePoints(), 0);
    H().Press('D');
    H().Frame(2);
    if (side == 0) {
      ASSERT_EQ(H().ScreenName(), "MidDeploySplash Screen");
      ASSERT_TRUE(H().ClickElement("Continue"));
      H().Frame(2);
      ASSERT_NO_FATAL_FAILURE(ChooseRace('2'));
    }
  }
}

// Player 1's orders file as a program that lets a player buy any race's
// units would write it: the record says machines, the units are marines.
class ForeignOrdersMode : public THotSeatMode {
 public:
  bool RunServerCode(const std::vector<std::string>& names) override {
    if (names.size() == 4) tampered = SetRaceInOrders(names[1], "mech");
    return THotSeatMode::RunServerCode(names);
  }
  bool tampered = false;

 private:
  static bool SetRaceInOrders(const std::string& file, const std::string& race) {
    TDataStream in;
    if (!in.LoadFromFile(file)) return false;
    const std::string request = in.ReadString();
    TGameRecord record;
    if (!record.Load(in)) return false;
    record.SetRace(race);
    std::vector<uint8_t> rest(in.Remaining());
    if (!rest.empty() && !in.ReadBytes(rest.data(), rest.size())) return false;
    TDataStream out(in.GetVersionTag());
    out.SetCompressed(in.IsCompressed());
    return out.WriteString(request) && record.Save(out) && out.WriteBytes(rest.data(), rest.size()) &&
           out.SaveToFile(file);
  }
};

TEST_F(DeploymentRulesTest, DeployOrdersTheTurnLeavesOutAreToldToThePlayers) {
  auto* mode = new ForeignOrdersMode();
  ASSERT_NO_FATAL_FAILURE(Start('1', 30, 8, mode));
  const std::vector<TVector3> first = battle_screens::SpacedDeployPoints(Seated());
  for (std::size_t i = 0; i < 5; ++i) ClickAt(first[i]);
  ASSERT_EQ(ForcePoints(), 0);
  H().Press('D');
  H().Frame(2);
  ASSERT_EQ(H().ScreenName(), "MidDeploySplash Screen");
  ASSERT_TRUE(H().ClickElement("Continue"));
  H().Frame(2);
  ASSERT_NO_FATAL_FAILURE(ChooseRace('2'));
  const std::vector<TVector3> second = battle_screens::SpacedDeployPoints(Seated());
  for (std::size_t i = 0; i < 5; ++i) ClickAt(second[i]);
  ASSERT_EQ(ForcePoints(), 0);
  EXPECT_FALSE(H().Manager().IsDialogueShown());
  H().Press('D');
  H().Frame(2);
  ASSERT_TRUE(mode->tampered);
  ASSERT_EQ(mode->GetFailure(), "");
  EXPECT_EQ(H().ScreenName(), "Splash Screen");
  ASSERT_TRUE(H().Manager().IsDialogueShown());
  H().Frame();
  EXPECT_TRUE(H().Drew("Orders that the rules do not allow were left out of the turn:"));
  // The five grenadiers in one line.
  EXPECT_TRUE(H().Drew("5 x player 1 deploys a Grenadier of another race"));
  ASSERT_TRUE(H().ClickElement("Dialogue"));
  H().Frame();
  EXPECT_FALSE(H().Manager().IsDialogueShown());
}

}  // namespace
