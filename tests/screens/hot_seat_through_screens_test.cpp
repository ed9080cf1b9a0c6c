// A whole hot-seat game played as two people at one machine play it: from
// the intro screen through the set-up, both sides' race choice and
// deployment, and three turns of orders on the game screen (a hold by key,
// a move by a click on the ground), by clicks and keys alone. The game folder it leaves is byte for byte the one the same
// game leaves when it is played through the sessions' own operations. A
// second game is fought by clicks to its end (attacks by right clicks on
// enemies), through the game over screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/data_stream.h"
#include "app/text_utils.h"
#include "battle_screens.h"
#include "display/interface_cursor.h"
#include "platform/sdl_keys.h"
#include "screens/deployment_screen.h"
#include "screens/game_screen.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/hot_seat_mode.h"
#include "sim/game_record.h"
#include "sim/world.h"
#include "support/hot_seat_driver.h"
#include "support/local_game_files.h"
#include "support/screen_harness.h"
#include "units/attack_orders.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/order.h"
#include "units/order_list.h"
#include "world/deploy_tile.h"
#include "world/map.h"
#include "world/sides.h"
#include "world/unit_type.h"

namespace {

namespace fs = std::filesystem;

using testing_screens::ScreenHarness;

constexpr int32_t kTurns = 3;

using local_game::OrdersBody;
using local_game::ReadGameFolder;
using local_game::TFolderFiles;

// What the screen game did, for the reference game to do the same.
struct TPlacement {
  int32_t side = 0;
  std::string type;
  TVector3 at;
  std::string name;
};

// An order of the game screen: a hold (by key) or a move (by a click on
// the ground), for the unit selected then.
struct TTurnOrder {
  int32_t side = 0;
  int32_t turn = 0;
  int32_t unitId = 0;
  bool move = false;
  TVector3 to;
};

struct TScript {
  std::vector<TPlacement> placements;
  std::vector<TTurnOrder> orders;
};

// An order of the played-out game: a right click on an enemy (an attack on
// it) or a left click on the ground (a move there).
struct TFightOrder {
  int32_t side = 0;
  int32_t turn = 0;
  int32_t unitId = 0;
  int32_t targetId = -1;
  TVector3 to;
};

using battle_screens::Seated;
using battle_screens::SeatedSide;

class HotSeatThroughScreensTest : public ::testing::Test {
 protected:
  std::unique_ptr<ScreenHarness> harness_;
  TScript script_;

  std::vector<TFightOrder> fight_;

  ScreenHarness& H() { return *harness_; }

  // Where the mouse must stand over the world point, when that is on the
  // map above the panel of the game screen (640 x 480).
  // Clear of the window's edges and of the panel, whose top stands 140
  // pixels above the bottom at every screen size.
  static bool OnMapView(const TVector3& point) {
    const auto [x, y] = ScreenHarness::DisplayPointOf(point);
    const TMapView& view = *TMapView::Instance();
    return x > 8 && x < view.GetScreenWidth() - 8 && y > 8 && y < view.GetScreenHeight() - 140;
  }

  // The nearest enemy the seat can see and aim at on the view, or null.
  static const Combatant* NearestEnemyInView(const Combatant& unit) {
    const TCombatantList& units = Seated().GetWorld().GetUnits();
    const Combatant* nearest = nullptr;
    for (int32_t i = 0; i < units.Count(); ++i) {
      const Combatant* other = units.UnitAt(i);
      if (other == nullptr || other->IsDestroyed() || other->GetOwner() == unit.GetOwner()) continue;
      if (!OnMapView(other->Position())) continue;
      if (nearest == nullptr || unit.Position().DistanceTo(other->Position()) <
                                    unit.Position().DistanceTo(nearest->Position())) {
        nearest = other;
      }
    }
    return nearest;
  }

  // The turns in which both sides draw back out of each other's sight
  // before they close in: the areas of the Foundry lie in sight of each
  // other, and a fight from the first turn on is over in four.
  static constexpr int32_t kOpeningTurns = 1;

  // One seat's turn of the fight: from the splash screen to the game
  // screen; the orders key, which ends the game when it is over (false
  // then); every own unit in turn by the tab key, a right click on the
  // nearest enemy in view, else a left click on the ground towards the
  // other side (away from it in the opening); then send.
  bool FightTurn(int32_t turn) {
    EXPECT_EQ(H().ScreenName(), "Splash Screen");
    EXPECT_TRUE(H().ClickElement("Continue"));
    H().Frame(3);
    EXPECT_EQ(H().ScreenName(), TGameScreen::kScreenName);
    H().Press('O');
    H().Frame(2);
    if (H().ScreenName() != TGameScreen::kScreenName) return false;
    std::vector<int32_t> done;
    const int32_t own = Seated().GetWorld().GetUnits().Count();
    for (int32_t i = 0; i < own; ++i) {
      H().Press(platform::VK_TAB);
      H().Frame();
      const Combatant* unit = Seated().GetWorld().GetUnits().GetSelected();
      if (unit == nullptr || unit->IsDestroyed()) continue;
      const int32_t id = unit->GetId();
      if (std::find(done.begin(), done.end(), id) != done.end()) continue;
      done.push_back(id);
      const bool opening = turn <= kOpeningTurns;
      const Combatant* enemy = opening ? nullptr : NearestEnemyInView(*unit);
      if (enemy != nullptr) {
        const int32_t targetId = enemy->GetId();
        H().MoveMouseToWorld(TVector3(enemy->Position().x, enemy->Position().y, 0.0f));
        H().Frame();
        H().RightClick();
        H().Frame();
        const TOrder* last = Seated().GetOrderList().LastOrder(id);
        EXPECT_NE(last, nullptr);
        if (last == nullptr) continue;
        EXPECT_NE(last->Name(), "Movement");
        if (const auto* attack = dynamic_cast<const TAttackElementOrder*>(last)) {
          EXPECT_EQ(attack->GetOriginalTargetId(), targetId);
        }
        fight_.push_back({SeatedSide(), turn, id, targetId, TVector3()});
        continue;
      }
      // Towards the other side's area, clear of the own units; in the
      // opening away from it.
      const float step = (SeatedSide() == 0 ? 3.0f : -3.0f) * (opening ? -1.0f : 1.0f);
      const TVector3 ground(unit->Position().x + 0.1f, unit->Position().y + step + 0.1f, 0.0f);
      if (!OnMapView(ground)) continue;
      H().ClickWorld(ground);
      const TOrder* last = Seated().GetOrderList().LastOrder(id);
      if (last == nullptr || last->Name() != "Movement") continue;
      const TVector3 to = Seated().GetMap().ClampToMap(Seated().GetCursor()->GetTopPosition());
      H().Frame();
      fight_.push_back({SeatedSide(), turn, id, -1, to});
    }
    H().PressSendAndConfirm();
    H().Frame(2);
    return true;
  }

  // The race by its key, then each slot key followed by clicks on fresh
  // squares; then "D".
  void Deploy(uint32_t raceKey, const std::vector<std::pair<uint32_t, int32_t>>& buys) {
    ASSERT_EQ(H().ScreenName(), "Choose Race Screen");
    H().Press(raceKey);
    H().Frame(2);
    ASSERT_EQ(H().ScreenName(), TDeploymentScreen::kScreenName);
    const std::vector<TVector3> squares = battle_screens::SpacedDeployPoints(Seated());
    std::size_t next = 0;
    for (const auto& [slotKey, count] : buys) {
      H().Press(slotKey);
      H().Frame();
      for (int32_t i = 0; i < count; ++i) {
        ASSERT_LT(next, squares.size());
        const TVector3 square = squares[next++];
        H().MoveMouseToWorld(TVector3(square.x + 0.1f, square.y + 0.1f, 0.0f));
        H().Frame();
        auto& screen = dynamic_cast<TDeploymentScreen&>(H().Screen());
        const TGameObject* preview = screen.GetCursorSelection().GetSelected();
        ASSERT_NE(preview, nullptr);
        TPlacement placement{SeatedSide(), std::string(preview->SubtypeName()), preview->Position(), std::string()};
        const int32_t before = Seated().GetScenarioForcePoints();
        H().ClickWorld(TVector3(square.x + 0.1f, square.y + 0.1f, 0.0f));
        H().Frame();
        ASSERT_LT(Seated().GetScenarioForcePoints(), before) << "placed";
        if (const Combatant* unit = Seated().GetWorld().GetUnits().FindAtPoint(placement.at)) {
          placement.name = unit->GetName();
        }
        script_.placements.push_back(placement);
      }
    }
    H().Press('D');
    H().Frame(2);
  }

  // On the game screen: orders mode, each own unit in turn on hold, send.
  void GiveTurnOrders(int32_t turn) {
    ASSERT_EQ(H().ScreenName(), "Splash Screen");
    ASSERT_TRUE(H().ClickElement("Continue"));
    H().Frame(3);
    ASSERT_EQ(H().ScreenName(), TGameScreen::kScreenName);
    H().Press('O');
    H().Frame(2);
    for (int32_t i = 0; i < 2; ++i) {
      H().Press(platform::VK_TAB);
      H().Frame();
      const Combatant* unit = Seated().GetWorld().GetUnits().GetSelected();
      if (unit == nullptr) continue;
      const int32_t id = unit->GetId();
      if (i == 0) {
        H().Press('H');
        H().Frame();
        script_.orders.push_back({SeatedSide(), turn, id, false, TVector3()});
        continue;
      }
      // Towards the other side's area, clear of the own units.
      const float step = SeatedSide() == 0 ? 2.5f : -2.5f;
      H().ClickWorld(TVector3(unit->Position().x + 0.1f, unit->Position().y + step + 0.1f, 0.0f));
      const TOrder* last = Seated().GetOrderList().LastOrder(id);
      ASSERT_NE(last, nullptr);
      ASSERT_EQ(last->Name(), "Movement");
      const TVector3 to = Seated().GetMap().ClampToMap(Seated().GetCursor()->GetTopPosition());
      H().Frame();
      script_.orders.push_back({SeatedSide(), turn, id, true, to});
    }
    H().PressSendAndConfirm();
    H().Frame(2);
  }
};

TEST_F(HotSeatThroughScreensTest, AGameFromTheIntroScreenLeavesTheFilesOfTheSameGamePlayedThroughTheSessions) {
  TFolderFiles played;
  // The set-up chosen on the set-up screen.
  std::string map;
  std::string scenarioType;
  int32_t turnLimit = 0;
  // The decoded orders files: both deployments, then the second side's turns.
  std::vector<std::string> orderTexts;
  {
    harness_ = std::make_unique<ScreenHarness>(battle_screens::ShippedInterface());
    H().Frame();
    ASSERT_EQ(H().ScreenName(), "Intro Screen");
    ASSERT_TRUE(H().ClickElement("HotseatGame"));
    H().Frame(2);
    ASSERT_EQ(H().ScreenName(), "Scenario Screen");
    ASSERT_TRUE(H().ClickElement("ScenarioMapFoundry"));
    H().Frame();
    ASSERT_TRUE(H().ClickElement("FP40"));
    H().Frame();
    // The map as the set-up screen names it: once the game has started, the
    // record holds the name the results file shows, which names no map.
    map = TGame::Instance()->GetGameRecord()->GetMap();
    ASSERT_EQ(LowerCase(map), "foundry");
    ASSERT_TRUE(H().ClickElement("Continue"));
    H().Frame(2);
    ASSERT_EQ(TGame::Instance()->GetCurrentMode()->GetFailure(), "");
    const TGameRecord& setUp = *TGame::Instance()->GetGameRecord();
    scenarioType = setUp.GetScenarioTypeName();
    turnLimit = setUp.GetTurnLimit();
    // Marines: four grenadiers and four grunts spend all 40 points.
    ASSERT_NO_FATAL_FAILURE(Deploy('1', {{'0', 4}, {'1', 4}}));
    ASSERT_EQ(H().ScreenName(), "MidDeploySplash Screen");
    ASSERT_TRUE(H().ClickElement("Continue"));
    H().Frame(2);
    // Greys: three psykers and two warp gunners leave 5 points.
    ASSERT_NO_FATAL_FAILURE(Deploy('3', {{'0', 3}, {'1', 2}}));
    for (int32_t turn = 1; turn <= kTurns; ++turn) {
      for (int32_t side = 0; side < 2; ++side) {
        SCOPED_TRACE("turn " + std::to_string(turn) + " side " + std::to_string(side + 1));
        ASSERT_EQ(SeatedSide(), side);
        ASSERT_NO_FATAL_FAILURE(GiveTurnOrders(turn));
      }
      ASSERT_EQ(TGame::Instance()->GetCurrentMode()->GetFailure(), "");
    }
    ASSERT_EQ(H().ScreenName(), "Splash Screen");
    played = ReadGameFolder();
    // The set-up the game started from lies with its files, not in the
    // program's folder.
    EXPECT_EQ(played.count("start_00000001.dvx"), 1U);
    EXPECT_FALSE(std::filesystem::exists(H().Folder().Path("start_00000001.dvx")));
    orderTexts.push_back(OrdersBody(1, 1));
    orderTexts.push_back(OrdersBody(2, 1));
    for (int32_t turn = 2; turn <= kTurns + 1; ++turn) orderTexts.push_back(OrdersBody(2, turn));
    harness_.reset();
  }
  ASSERT_EQ(script_.placements.size(), 13U);
  // Each side puts a unit on hold and moves another in each turn.
  ASSERT_EQ(script_.orders.size(), static_cast<std::size_t>(2 * 2 * kTurns));
  // The orders went into the files: the deployment with the units' names,
  // then the hold orders.
  for (const char* word : {"Deploy", "Grunt", "Grenadier", "Boom", "Sparks", "Tiller", "Abel"}) {
    EXPECT_NE(orderTexts[0].find(word), std::string::npos) << word;
  }
  EXPECT_NE(orderTexts[1].find("Psyker"), std::string::npos);
  for (std::size_t i = 2; i < orderTexts.size(); ++i) {
    EXPECT_NE(orderTexts[i].find("Hold"), std::string::npos) << i;
    EXPECT_NE(orderTexts[i].find("Movement"), std::string::npos) << i;
  }

  // The same game through the sessions.
  harness_ = std::make_unique<ScreenHarness>(battle_screens::ShippedInterface());
  H().Frame();
  auto owned = std::make_unique<THotSeatMode>();
  THotSeatMode& mode = *owned;
  TGame::Instance()->AdoptMode(std::move(owned));
  THotSeatDriver driver(mode);
  TGameRecord& record = driver.Session().GetGameRecord();
  record.SetScenarioType(scenarioType);
  record.SetTurns(turnLimit);
  ASSERT_TRUE(driver.StartGame(map, 40, record.GetMaxFPPerUnit())) << mode.GetFailure();
  for (int32_t side = 0; side < 2; ++side) {
    ASSERT_EQ(driver.Side(), side);
    ASSERT_TRUE(driver.PlayUntilOrders());
    std::vector<THotSeatDriver::TNamedPlacement> units;
    for (const TPlacement& placement : script_.placements) {
      if (placement.side == side) units.push_back({placement.type, placement.at, placement.name});
    }
    ASSERT_TRUE(driver.DeployNamed(side == 0 ? "marn" : "grey", units));
    ASSERT_TRUE(driver.SendOrders()) << driver.Session().GetFailure();
  }
  for (int32_t turn = 1; turn <= kTurns; ++turn) {
    for (int32_t side = 0; side < 2; ++side) {
      ASSERT_EQ(driver.Side(), side);
      ASSERT_TRUE(driver.PlayUntilOrders());
      for (const TTurnOrder& order : script_.orders) {
        if (order.side != side || order.turn != turn) continue;
        ASSERT_TRUE(driver.Session().SelectById(order.unitId));
        ASSERT_TRUE(order.move ? driver.Session().GiveMovementOrder(order.to) : driver.Session().GiveHoldOrder());
      }
      ASSERT_TRUE(driver.SendOrders()) << driver.Session().GetFailure();
    }
  }
  // The splash screen that ends the screen game lets the first side's
  // session play the computed turn back and store it, as the mode does on
  // every screen but the game screen.
  ASSERT_TRUE(driver.PlayUntilOrders());
  const TFolderFiles reference = ReadGameFolder();
  harness_.reset();

  ASSERT_FALSE(played.empty());
  std::vector<std::string> playedNames;
  std::vector<std::string> referenceNames;
  for (const auto& [name, bytes] : played) playedNames.push_back(name);
  for (const auto& [name, bytes] : reference) referenceNames.push_back(name);
  ASSERT_EQ(playedNames, referenceNames);
  for (const auto& [name, bytes] : played) {
    EXPECT_TRUE(bytes == reference.at(name)) << name << " differs";
  }
}

// Four grunts against four scanners, each seat sending every unit at the
// nearest enemy it sees by a right click and the others forward by a left
// click, until the scanners are gone: the marines win the wipe-out, the
// game over screen names their player, and every file the game leaves on
// the way is the one the sessions' own operations leave for the same
// orders.
TEST_F(HotSeatThroughScreensTest, AGameFoughtToItsEndByClicksLeavesTheFilesOfTheSameGamePlayedThroughTheSessions) {
  constexpr int32_t kMinimumTurns = 6;
  constexpr int32_t kTurnLimit = 15;
  TFolderFiles played;
  std::string map;
  std::string scenarioType;
  int32_t forcePoints = 0;
  int32_t turnLimit = 0;
  // The orders turn at which the orders key showed the game over screen.
  int32_t endedAt = 0;
  std::vector<std::string> gameOverTexts;
  {
    harness_ = std::make_unique<ScreenHarness>(battle_screens::ShippedInterface());
    H().Frame();
    ASSERT_TRUE(H().ClickElement("HotseatGame"));
    H().Frame(2);
    ASSERT_EQ(H().ScreenName(), "Scenario Screen");
    for (const char* choice : {"ScenarioMapFoundry", "WipeOut", "FP20", "Turns15"}) {
      ASSERT_TRUE(H().ClickElement(choice)) << choice;
      H().Frame();
    }
    map = TGame::Instance()->GetGameRecord()->GetMap();
    ASSERT_TRUE(H().ClickElement("Continue"));
    H().Frame(2);
    ASSERT_EQ(TGame::Instance()->GetCurrentMode()->GetFailure(), "");
    const TGameRecord& setUp = *TGame::Instance()->GetGameRecord();
    scenarioType = setUp.GetScenarioTypeName();
    forcePoints = setUp.GetForcePoints();
    turnLimit = setUp.GetTurnLimit();
    ASSERT_EQ(scenarioType, "WipeOut");
    ASSERT_EQ(forcePoints, 20);
    ASSERT_EQ(turnLimit, kTurnLimit);
    ASSERT_NO_FATAL_FAILURE(Deploy('1', {{'1', 4}}));
    ASSERT_EQ(H().ScreenName(), "MidDeploySplash Screen");
    ASSERT_TRUE(H().ClickElement("Continue"));
    H().Frame(2);
    ASSERT_NO_FATAL_FAILURE(Deploy('3', {{'2', 4}}));
    for (int32_t turn = 1; turn <= kTurnLimit + 1 && endedAt == 0; ++turn) {
      for (int32_t side = 0; side < 2; ++side) {
        SCOPED_TRACE("turn " + std::to_string(turn) + " side " + std::to_string(side + 1));
        ASSERT_EQ(SeatedSide(), side);
        if (side == 0) played = ReadGameFolder();
        const bool goesOn = FightTurn(turn);
        ASSERT_FALSE(HasFailure());
        if (!goesOn) {
          ASSERT_EQ(side, 0) << "the game ends when its turn is played back to the first seat";
          endedAt = turn;
          // The first seat is told how it ended and hands the seat on: the
          // second seat is shown the turn that ended the game too, and told.
          ASSERT_EQ(H().ScreenName(), "Game Over Screen");
          ASSERT_EQ(SeatedSide(), 0);
          ASSERT_TRUE(H().ClickElement("MainMenu"));
          H().Frame(2);
          ASSERT_EQ(SeatedSide(), 1);
          ASSERT_FALSE(FightTurn(turn));
          break;
        }
      }
      ASSERT_EQ(TGame::Instance()->GetCurrentMode()->GetFailure(), "");
    }
    ASSERT_EQ(H().ScreenName(), "Game Over Screen");
    H().Frame();
    gameOverTexts = H().DrawnTexts();
    harness_.reset();
  }
  for (const TPlacement& placement : script_.placements) {
    EXPECT_EQ(placement.type, placement.side == 0 ? "Grunt" : "Scanner");
  }
  ASSERT_EQ(script_.placements.size(), 8U);
  ASSERT_GT(endedAt, kMinimumTurns) << "the scanners fell too soon for a game of six turns";
  ASSERT_LE(endedAt, kTurnLimit) << "the game ran to its turn limit: nobody was wiped out";
  int32_t attacks = 0;
  int32_t moves = 0;
  for (const TFightOrder& order : fight_) (order.targetId >= 0 ? attacks : moves) += 1;
  EXPECT_GT(attacks, 4);
  EXPECT_GT(moves, 4);
  // The last status names the marines' seat the winner of a finished game.
  const std::string status = played.count("status_G00000001_T" + std::to_string(endedAt) + ".dvx") != 0U
                                 ? played.at("status_G00000001_T" + std::to_string(endedAt) + ".dvx")
                                 : std::string();
  EXPECT_NE(status.find("gameover = t"), std::string::npos) << status;
  EXPECT_NE(status.find("winner = 1"), std::string::npos) << status;
  // The game over screen, read in the second seat: who won, and why.
  const auto drew = [&gameOverTexts](const std::string& text) {
    return std::find(gameOverTexts.begin(), gameOverTexts.end(), text) != gameOverTexts.end();
  };
  EXPECT_TRUE(drew(" Winner: Player 1")) << testing::PrintToString(gameOverTexts);
  EXPECT_TRUE(drew("The defeated force was wiped out.")) << testing::PrintToString(gameOverTexts);
  EXPECT_TRUE(drew("Player 2 versus Player 1")) << testing::PrintToString(gameOverTexts);

  // The same game through the sessions.
  harness_ = std::make_unique<ScreenHarness>(battle_screens::ShippedInterface());
  H().Frame();
  auto owned = std::make_unique<THotSeatMode>();
  THotSeatMode& mode = *owned;
  TGame::Instance()->AdoptMode(std::move(owned));
  THotSeatDriver driver(mode);
  TGameRecord& record = driver.Session().GetGameRecord();
  record.SetScenarioType(scenarioType);
  record.SetTurns(turnLimit);
  ASSERT_TRUE(driver.StartGame(map, forcePoints, record.GetMaxFPPerUnit())) << mode.GetFailure();
  for (int32_t side = 0; side < 2; ++side) {
    ASSERT_TRUE(driver.PlayUntilOrders());
    std::vector<THotSeatDriver::TNamedPlacement> units;
    for (const TPlacement& placement : script_.placements) {
      if (placement.side == side) units.push_back({placement.type, placement.at, placement.name});
    }
    ASSERT_TRUE(driver.DeployNamed(side == 0 ? "marn" : "grey", units));
    ASSERT_TRUE(driver.SendOrders()) << driver.Session().GetFailure();
  }
  for (int32_t turn = 1; turn < endedAt; ++turn) {
    for (int32_t side = 0; side < 2; ++side) {
      ASSERT_EQ(driver.Side(), side);
      ASSERT_TRUE(driver.PlayUntilOrders());
      for (const TFightOrder& order : fight_) {
        if (order.side != side || order.turn != turn) continue;
        ASSERT_TRUE(driver.Session().SelectById(order.unitId));
        ASSERT_TRUE(order.targetId >= 0 ? driver.Session().GiveAttackOrder(order.targetId)
                                        : driver.Session().GiveMovementOrder(order.to));
      }
      ASSERT_TRUE(driver.SendOrders()) << driver.Session().GetFailure();
    }
  }
  // The first seat's splash screen after the last turn plays that turn back
  // and stores it, as it does after every turn.
  ASSERT_TRUE(driver.PlayUntilOrders());
  const TFolderFiles reference = ReadGameFolder();
  harness_.reset();

  std::vector<std::string> playedNames;
  std::vector<std::string> referenceNames;
  for (const auto& [name, bytes] : played) playedNames.push_back(name);
  for (const auto& [name, bytes] : reference) referenceNames.push_back(name);
  for (const std::string& name : playedNames) {
    EXPECT_EQ(reference.count(name), 1U) << name << " was left by the screens alone";
  }
  for (const std::string& name : referenceNames) {
    EXPECT_EQ(played.count(name), 1U) << name << " was left by the sessions alone";
  }
  for (const auto& [name, bytes] : played) {
    EXPECT_TRUE(reference.count(name) == 0U || bytes == reference.at(name)) << name << " differs";
  }
}

}  // namespace
