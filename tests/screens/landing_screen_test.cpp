// Landing on the deployment screen as a player lands: the mouse over the
// map, clicks, the panel's keys and "D", in a hot-seat game. A click lands on
// the square the cursor outlines; the ghost shows where the chosen unit
// cannot land and a click there says why; and what the screen takes the
// turn keeps, what it refuses the turn refuses for the same reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/data_stream.h"
#include "battle_screens.h"
#include "display/interface_cursor.h"
#include "display/map_view.h"
#include "platform/sdl_keys.h"
#include "screens/deployment_screen.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/hot_seat_mode.h"
#include "session/landing_rule.h"
#include "session/orders_file.h"
#include "session/server_battle.h"
#include "sim/game_record.h"
#include "sim/turn_simulator.h"
#include "sim/world.h"
#include "support/hot_seat_driver.h"
#include "support/screen_harness.h"
#include "ui/interface_sounds.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/deploy_orders.h"
#include "units/order_list.h"
#include "world/ammo_dump.h"
#include "world/deploy_tile.h"
#include "display/visuals/visual.h"
#include "world/game_data.h"
#include "world/map.h"
#include "world/unit_type.h"

namespace {

namespace fs = std::filesystem;
using testing_screens::ScreenHarness;

using battle_screens::Seated;
using battle_screens::ForcePoints;
using battle_screens::LastSound;

std::string PreviewTypeName(const TGameObject& preview) {
  if (const auto* unit = dynamic_cast<const Combatant*>(&preview)) return unit->GetType().GetName();
  if (const auto* dump = dynamic_cast<const AmmoDump*>(&preview)) return dump->GetType().GetName();
  return std::string();
}

// The unit or store whose picking reaches the point (its own square or,
// for a large one, the squares around it); null when none.
const TGameObject* PieceAt(const TVector3& point) {
  const TWorld& world = Seated().GetWorld();
  if (const Combatant* unit = world.GetUnits().FindLivingAtPoint(point)) return unit;
  return world.GetAmmoDumps().FindAtPoint(point);
}

std::vector<TVector3> OwnSquares() {
  return TLandingField::SquaresOf(Seated().GetWorld().GetDeployTiles(), Seated().GetPlayerNumber());
}

// A hot-seat game, its first player on the deployment screen of the race of
// the key.
class LandingScreenTest : public ::testing::Test {
 protected:
  void Start(const std::string& map, uint32_t raceKey, int32_t forcePoints, int32_t maxPerUnit,
             const char* language = "ENG") {
    testing_screens::HarnessSetup setup = battle_screens::ShippedInterface();
    setup.userSettings = std::string("[APP]\n  SMTPServer = NotSet\n  Language = ") + language + "\n";
    harness_ = std::make_unique<ScreenHarness>(setup);
    H().Frame();
    auto owned = std::make_unique<THotSeatMode>();
    mode_ = owned.get();
    TGame::Instance()->AdoptMode(std::move(owned));
    THotSeatDriver driver(*mode_);
    driver.Session().GetGameRecord().SetScenarioType("WipeOut");
    ASSERT_TRUE(driver.StartGame(map, forcePoints, maxPerUnit)) << mode_->GetFailure();
    H().Frame();
    ChooseRace(raceKey);
  }

  void ChooseRace(uint32_t raceKey) {
    ASSERT_EQ(H().ScreenName(), "Choose Race Screen");
    H().Press(raceKey);
    H().Frame(2);
    ASSERT_EQ(H().ScreenName(), TDeploymentScreen::kScreenName);
  }

  // The first side's deployment sent (every point spent on the cheapest
  // squares the screen takes), then the second side on its deployment
  // screen of the race of the key.
  void HandOver(uint32_t raceKey) {
    for (int32_t tries = 0; tries < 40 && H().ScreenName() == TDeploymentScreen::kScreenName; ++tries) {
      H().Press('D');
      H().Frame(2);
      if (H().ScreenName() != TDeploymentScreen::kScreenName) break;
      for (const TVector3& square : OwnSquares()) {
        if (!PointAt(square)) continue;
        if (Screen().GetGhostRefusal() != TLandingRefusal::kNone) continue;
        H().Click(mouseX_, mouseY_);
        H().Frame();
        break;
      }
    }
    ASSERT_EQ(H().ScreenName(), "MidDeploySplash Screen");
    ASSERT_TRUE(H().ClickElement("Continue"));
    H().Frame(2);
    ChooseRace(raceKey);
  }

  ScreenHarness& H() { return *harness_; }
  TDeploymentScreen& Screen() { return dynamic_cast<TDeploymentScreen&>(H().Screen()); }

  // The mouse over the ground point, scrolled into view with the arrow keys
  // first; false when it cannot be brought clear of the panel.
  bool PointAt(const TVector3& point) {
    constexpr int32_t kPanelHeight = 170;
    constexpr int32_t kMargin = 30;
    if (!H().ScrollIntoView(point, kMargin, kPanelHeight, kMargin)) return false;
    const auto [x, y] = ScreenHarness::DisplayPointOf(point);
    mouseX_ = x;
    mouseY_ = y;
    H().MoveMouse(x, y);
    H().Frame();
    return true;
  }

  // A press at the point, a frame later.
  void ClickAt(const TVector3& point) {
    ASSERT_TRUE(PointAt(point)) << point.x << ", " << point.y;
    H().Click(mouseX_, mouseY_);
    H().Frame();
  }

  // The key of the panel place of the type; 0 when the race has none.
  uint32_t KeyOf(const std::string& typeName) {
    const TGameData& data = Seated().GetWorld().GetGameData();
    const std::string race = Seated().GetGameRecord().GetRace();
    int32_t place = 0;
    for (int32_t i = 0; i < data.GetUnitTypeCount(); ++i) {
      const TUnitType* type = data.GetUnitType(i);
      if (type->GetRace() != race) continue;
      if (type->GetName() == typeName) return static_cast<uint32_t>('0' + place);
      ++place;
    }
    return 0;
  }

  std::unique_ptr<ScreenHarness> harness_;
  THotSeatMode* mode_ = nullptr;
  int32_t mouseX_ = 0;
  int32_t mouseY_ = 0;
};

// The first file under the folder whose name starts and ends so; empty when
// there is none.
fs::path FindFile(const fs::path& folder, const std::string& start, const std::string& end) {
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name.rfind(start, 0) == 0 && name.size() >= end.size() &&
        name.compare(name.size() - end.size(), end.size(), end) == 0) {
      return entry.path();
    }
  }
  return fs::path();
}

// What the screen says of a landing, in the words of the turn.
std::string ScreenWords(TLandingRefusal refusal, int32_t player) {
  return refusal == TLandingRefusal::kNone ? "kept"
                                           : "player " + std::to_string(player + 1) + " " + LandingRefusalText(refusal);
}

// What the turn does with one landing of the player in an orders file with
// the player's record: "kept", or why it leaves the landing out.
std::string TurnWords(TServerBattle& battle, const TGameRecord& record, int32_t player, const std::string& type,
                      const TVector3& at) {
  TOrderList orders;
  orders.Add(std::make_unique<TDeployOrder>(type, player, battle.GetSimulator().GetResolver(), at));
  if (!SaveOrdersFile("probe.dvx", record, orders, 1)) return "no orders file";
  TDataStream stream;
  if (!stream.LoadFromFile("probe.dvx")) return "no orders file";
  stream.ReadString();
  const std::size_t before = battle.GetDroppedOrders().size();
  if (!battle.ApplyOrders(stream, player)) return "the orders failed: " + battle.GetError();
  return battle.GetDroppedOrders().size() > before ? battle.GetDroppedOrders().back() : "kept";
}

// The text of the first file under the folder whose name starts and ends so.
std::string ReadFirstFile(const fs::path& folder, const std::string& start, const std::string& end) {
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name.rfind(start, 0) == 0 && name.size() >= end.size() &&
        name.compare(name.size() - end.size(), end.size(), end) == 0) {
      return battle_screens::ReadText(entry.path());
    }
  }
  return std::string();
}

TEST_F(LandingScreenTest, AClickAnywhereInsideTheOutlinedSquareLandsOnItsMiddle) {
  ASSERT_NO_FATAL_FAILURE(Start("Foundry", '1', 40, 8));
  H().Press(KeyOf("Grunt"));
  H().Frame();
  const std::vector<TVector3> squares = battle_screens::SpacedDeployPoints(Seated());
  ASSERT_GE(squares.size(), 3u);
  // Near each corner of the square and off its middle, as free clicks fall.
  const TVector3 offsets[] = {TVector3(0.45f, 0.3f, 0), TVector3(-0.4f, 0.45f, 0), TVector3(0.2f, -0.45f, 0)};
  for (std::size_t i = 0; i < 3; ++i) {
    const TVector3 middle = squares[i];
    const TVector3 mouse(middle.x + offsets[i].x, middle.y + offsets[i].y, 0.0f);
    SCOPED_TRACE(std::to_string(middle.x) + ", " + std::to_string(middle.y) + " at " + std::to_string(mouse.x) + ", " +
                 std::to_string(mouse.y));
    ASSERT_TRUE(PointAt(mouse));
    const TInterfaceCursor& cursor = *Seated().GetCursor();
    EXPECT_EQ(cursor.GetBottomPosition().x, middle.x) << "the outline is not on the square under the mouse";
    EXPECT_EQ(cursor.GetBottomPosition().y, middle.y);
    const int32_t before = ForcePoints();
    H().Click(mouseX_, mouseY_);
    H().Frame();
    ASSERT_EQ(ForcePoints(), before - 4);
    const Combatant* unit = Seated().GetWorld().GetUnits().FindAtPoint(middle);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->Position().x, middle.x);
    EXPECT_EQ(unit->Position().y, middle.y);
  }
}

// The machines with ten force points and eight for one unit. The key of
// the missile tank (ten) leaves the spiker chosen and says, with the error
// sound, that the tank costs more than one unit may; a spiker lands, and a
// the four points left are told at once to buy no unit, with what the
// cheapest costs, and a click on a free square says so again. In the
// player's language.
TEST_F(LandingScreenTest, AChoiceOrLandingRefusedForItsCostSaysTheCostAgainstThePoints) {
  struct TCase {
    const char* language;
    const char* overCap;
    const char* noUnit;
  };
  const TCase cases[] = {
      {"ENG", "Missile Tank costs 10 force points, more than the 8 one unit may cost in this game.",
       "The 4 force points left buy no unit: the cheapest, Spiker, costs 6. Send your force (D)."},
      {"DEU", "Raketenpanzer kostet 10 Punkte, mehr als die 8, die eine Einheit in diesem Spiel kosten darf.",
       "4 Punkte reichen f\xfcr keine Einheit (die billigste, Stachler, kostet 6). Senden: D."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.language);
    ASSERT_NO_FATAL_FAILURE(Start("Foundry", '2', 10, 8, c.language));
    H().Press(KeyOf("Spiker"));
    H().Frame();
    TInterfaceSounds::Instance()->Play("Selection");
    H().Press(KeyOf("Missile Tank"));
    H().Frame(2);
    EXPECT_EQ(LastSound(), "Error");
    const TGameObject* ghost = Screen().GetCursorSelection().GetSelected();
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(PreviewTypeName(*ghost), "Spiker");
    EXPECT_EQ(Screen().GetToldChoice(), c.overCap);
    EXPECT_TRUE(H().Drew(c.overCap)) << H().DrawnJoined();

    const std::vector<TVector3> squares = OwnSquares();
    std::vector<TVector3> free;
    for (const TVector3& square : squares) {
      if (SessionLandingRefusal(Seated(), "Spiker", square) == TLandingRefusal::kNone) free.push_back(square);
    }
    ASSERT_GE(free.size(), 3u);
    ClickAt(free.front());
    ASSERT_EQ(ForcePoints(), 4);
    EXPECT_EQ(Screen().GetToldChoice(), "") << "the refused choice is still told after a landing";
    // Told at once, before a click asks for a unit the points do not buy.
    H().Frame();
    EXPECT_TRUE(H().Drew(c.noUnit)) << H().DrawnJoined();
    ClickAt(free.back());
    EXPECT_EQ(ForcePoints(), 4);
    EXPECT_EQ(Screen().GetToldRefusal(), TLandingRefusal::kNoPointsLeft);
    EXPECT_TRUE(H().Drew(c.noUnit)) << H().DrawnJoined();
    harness_.reset();
  }
}

// One force point is one point: the texts that count the points left, or
// the points a take-back returns, say so in the singular, in either
// language, and in the plural for any other count.
TEST_F(LandingScreenTest, TextsThatCountOneForcePointSayItInTheSingular) {
  struct TCase {
    const char* language;
    const char* noUnitLeft;
    const char* overPointsLeft;
    const char* oneReturned;
    const char* sixReturned;
  };
  const TCase cases[] = {
      {"ENG", "The 1 force point left buys no unit: the cheapest, Spiker, costs 6. Send your force (D).",
       "Missile Tank costs 10 force points; 1 is left.", "its 1 force point is free again.",
       "its 6 force points are free again."},
      {"DEU", "1 Punkt reicht f\xfcr keine Einheit (die billigste, Stachler, kostet 6). Senden: D.",
       "Raketenpanzer kostet 10 Punkte; es bleibt 1.", "der 1 Punkt daf\xfcr ist wieder frei.",
       "die 6 Punkte daf\xfcr sind wieder frei."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.language);
    // The machines with seven points: a spiker (six) leaves one.
    ASSERT_NO_FATAL_FAILURE(Start("Foundry", '2', 7, 10, c.language));
    const std::vector<TVector3> squares = OwnSquares();
    const auto freeSquareFor = [&](const std::string& type) {
      for (const TVector3& square : squares) {
        if (SessionLandingRefusal(Seated(), type, square) == TLandingRefusal::kNone) return square;
      }
      ADD_FAILURE() << "no free square for " << type;
      return TVector3();
    };
    H().Press(KeyOf("Spiker"));
    H().Frame();
    const TVector3 spikerAt = freeSquareFor("Spiker");
    ClickAt(spikerAt);
    ASSERT_EQ(ForcePoints(), 1);
    H().Frame();
    EXPECT_TRUE(H().Drew(c.noUnitLeft)) << H().DrawnJoined();
    H().Press(KeyOf("Missile Tank"));
    H().Frame(2);
    EXPECT_EQ(Screen().GetToldChoice(), c.overPointsLeft);
    // The spiker taken back returns six points: plural.
    ClickAt(spikerAt);
    ASSERT_EQ(ForcePoints(), 7);
    EXPECT_NE(Screen().GetToldTakeBack().find(c.sixReturned), std::string::npos) << Screen().GetToldTakeBack();
    harness_.reset();

    // The spawn's drone costs one point: its take-back returns one.
    ASSERT_NO_FATAL_FAILURE(Start("Foundry", '4', 7, 10, c.language));
    ASSERT_NE(KeyOf("Drone"), 0u);
    H().Press(KeyOf("Drone"));
    H().Frame();
    const TVector3 droneAt = freeSquareFor("Drone");
    ClickAt(droneAt);
    ASSERT_EQ(ForcePoints(), 6);
    ClickAt(droneAt);
    ASSERT_EQ(ForcePoints(), 7);
    EXPECT_NE(Screen().GetToldTakeBack().find(c.oneReturned), std::string::npos) << Screen().GetToldTakeBack();
    EXPECT_TRUE(H().Drew(Screen().GetToldTakeBack())) << H().DrawnJoined();
    harness_.reset();
  }
}

// A force whose units fire rounds that only a supplier refills is told, as
// it lands, that the rounds it spends are gone for the battle while no unit
// placed can resupply the others, and which of its race's pieces would;
// the notice goes once such a piece is placed, and comes back when it is
// taken back.
TEST_F(LandingScreenTest, AForceWithoutASupplierIsToldItsRoundsCannotBeRefilled) {
  struct TCase {
    const char* language;
    const char* notice;
  };
  const TCase cases[] = {
      {"ENG", "No unit placed can resupply the others: rounds fired cannot be refilled in this battle unless you "
              "also land a Marine HQ."},
      {"DEU", "Keine gesetzte Einheit kann die anderen versorgen: verschossene Munition ist in dieser Schlacht "
              "verloren, au\xdf" "er du setzt auch: Marine-HQ."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.language);
    ASSERT_NO_FATAL_FAILURE(Start("Foundry", '1', 30, 10, c.language));
    const auto noticeShown = [&] {
      const TWidget* notice = Screen().FindByName(TDeploymentScreen::kNoResupplyName);
      const bool shown = notice != nullptr && !notice->IsHidden();
      EXPECT_EQ(shown, H().DrawnJoined().find(c.notice) != std::string::npos) << H().DrawnJoined();
      return shown;
    };
    const auto land = [&](const std::string& type) {
      H().Press(KeyOf(type));
      H().Frame();
      for (const TVector3& square : OwnSquares()) {
        if (SessionLandingRefusal(Seated(), type, square) != TLandingRefusal::kNone) continue;
        ClickAt(square);
        H().Frame();
        return square;
      }
      ADD_FAILURE() << "no free square for " << type;
      return TVector3();
    };
    H().Frame();
    EXPECT_FALSE(noticeShown()) << "told before a unit is placed";
    land("Grenadier");
    EXPECT_TRUE(noticeShown()) << "a grenadier alone is not told";
    land("Grunt");
    EXPECT_TRUE(noticeShown()) << "a grenadier and a grunt are not told";
    const TVector3 hq = land("Marine HQ");
    ASSERT_TRUE(Seated().GetWorld().GetAmmoDumps().AnyOwnedBy(Seated().GetPlayerNumber()))
        << "the headquarters did not land";
    EXPECT_FALSE(noticeShown()) << "told with a headquarters placed";
    // Taken back, the force has no supplier again.
    ClickAt(hq);
    H().Frame();
    ASSERT_FALSE(Seated().GetWorld().GetAmmoDumps().AnyOwnedBy(Seated().GetPlayerNumber()))
        << "the headquarters was not taken back";
    EXPECT_TRUE(noticeShown()) << "not told once the headquarters was taken back";
    harness_.reset();
  }
}

// Off the map, in the dark around it, no unit can stand: the ghost at the
// pointer is drawn only over the map's ground.
TEST_F(LandingScreenTest, TheGhostIsDrawnOnlyOverTheMapsGround) {
  ASSERT_NO_FATAL_FAILURE(Start("Foundry", '1', 30, 10));
  H().Press(KeyOf("Grunt"));
  H().Frame();
  const TMap& map = Seated().GetWorld().GetMap();
  const int32_t width = TMapView::Instance()->GetScreenWidth();
  const int32_t height = TMapView::Instance()->GetScreenHeight();
  int32_t offTheMap = 0;
  int32_t onTheMap = 0;
  // The map's corners brought into view, the dark beyond them with them.
  const TVector3 corners[] = {TVector3(0.5f, 0.5f, 0.0f),
                              TVector3(static_cast<float>(map.GetWidth()) - 0.5f,
                                       static_cast<float>(map.GetHeight()) - 0.5f, 0.0f)};
  for (const TVector3& corner : corners) {
    H().ScrollIntoView(corner, 60, 200, 60);
    for (int32_t y = 40; y < height - 180; y += 24) {
      for (int32_t x = 8; x < width - 8; x += 24) {
        H().MoveMouse(x, y);
        H().Frame();
        const TGameObject* ghost = Screen().GetCursorSelection().GetSelected();
        ASSERT_NE(ghost, nullptr);
        ASSERT_NE(ghost->GetVisual(), nullptr);
        const bool ground = map.ObjectAtPoint(ghost->Position()) != nullptr;
        (ground ? onTheMap : offTheMap) += 1;
        EXPECT_EQ(ghost->GetVisual()->IsHidden(), !ground)
            << "the ghost at " << ghost->Position().x << ", " << ghost->Position().y << " (pixel " << x << ", " << y
            << ")";
        if (!ground) {
          EXPECT_NE(Screen().GetGhostRefusal(), TLandingRefusal::kNone);
        }
        if (HasFailure()) return;
      }
    }
  }
  EXPECT_GT(offTheMap, 0) << "the dark beside the map was never under the pointer";
  EXPECT_GT(onTheMap, 0);
}

// Each reason a landing is refused: the ghost is tinted where the unit
// cannot land, and a click there plays the error sound and says why in the
// panel, in the player's language.
TEST_F(LandingScreenTest, ARefusedLandingIsTintedAndAClickSaysWhyInEitherLanguage) {
  struct TText {
    TLandingRefusal refusal;
    const char* english;
    const char* german;
  };
  const TText texts[] = {
      {TLandingRefusal::kNotYourSquare, "Not your square: place your units on the blue squares.",
       "Nicht dein Feld: setze deine Einheiten auf die blauen Felder."},
      {TLandingRefusal::kSquareTaken, "That square is taken: choose a free one.", "Das Feld ist besetzt: w\xe4hle ein freies."},
      {TLandingRefusal::kTooNearAWall, "Too near a wall for this unit: choose a square with more room.",
       "Zu nah an einer Wand f\xfcr diese Einheit: w\xe4hle ein Feld mit mehr Platz."},
      {TLandingRefusal::kNoPointsLeft, "The 0 force points left buy no unit: the cheapest, Spiker, costs 6. Send your force (D).",
       "0 Punkte reichen f\xfcr keine Einheit (die billigste, Stachler, kostet 6). Senden: D."},
      {TLandingRefusal::kNoRoom, "Too large for the room there: choose a square with more room.",
       "Zu gro\xdf f\xfcr den Platz dort: w\xe4hle ein Feld mit mehr Platz."},
  };
  for (const char* language : {"ENG", "DEU"}) {
    SCOPED_TRACE(language);
    const bool english = std::string(language) == "ENG";
    const auto told = [&](TLandingRefusal refusal) {
      for (const TText& t : texts) {
        if (t.refusal == refusal) return std::string(english ? t.english : t.german);
      }
      return std::string();
    };
    // The machines: their tank is the largest piece of the Foundry's yard.
    ASSERT_NO_FATAL_FAILURE(Start("Foundry", '2', 18, 10, language));
    const std::vector<TVector3> squares = OwnSquares();
    const auto refuse = [&](const TVector3& at, TLandingRefusal refusal) {
      SCOPED_TRACE(std::to_string(at.x) + ", " + std::to_string(at.y));
      ASSERT_TRUE(PointAt(at));
      EXPECT_EQ(Screen().GetGhostRefusal(), refusal) << "the ghost does not show the refusal";
      const int32_t points = ForcePoints();
      const int32_t units = Seated().GetWorld().GetUnits().Count();
      TInterfaceSounds::Instance()->Play("Selection");
      H().Click(mouseX_, mouseY_);
      H().Frame();
      EXPECT_EQ(ForcePoints(), points);
      EXPECT_EQ(Seated().GetWorld().GetUnits().Count(), units);
      EXPECT_EQ(LastSound(), "Error");
      EXPECT_EQ(Screen().GetToldRefusal(), refusal);
      EXPECT_TRUE(H().Drew(told(refusal))) << told(refusal);
    };
    // Too near a wall: a square of the side where the tank does not fit.
    H().Press(KeyOf("Missile Tank"));
    H().Frame();
    TVector3 walled;
    TVector3 open;
    bool foundWalled = false;
    bool foundOpen = false;
    const TGameData& data = Seated().GetWorld().GetGameData();
    for (const TVector3& square : squares) {
      const TLandingRefusal answer = SessionLandingRefusal(Seated(), "Missile Tank", square);
      if (!foundWalled && answer == TLandingRefusal::kTooNearAWall) {
        walled = square;
        foundWalled = true;
      }
      if (!foundOpen && answer == TLandingRefusal::kNone) {
        open = square;
        foundOpen = true;
      }
    }
    ASSERT_TRUE(foundWalled) << "no square of the machines lies too near a wall for a tank";
    ASSERT_TRUE(foundOpen);
    ASSERT_NE(data.FindUnitType("Missile Tank"), nullptr);
    ASSERT_NO_FATAL_FAILURE(refuse(TVector3(walled.x + 0.3f, walled.y - 0.3f, 0.0f), TLandingRefusal::kTooNearAWall));
    // A square of the other side.
    const std::vector<TVector3> theirs =
        TLandingField::SquaresOf(Seated().GetWorld().GetDeployTiles(), 1 - Seated().GetPlayerNumber());
    ASSERT_FALSE(theirs.empty());
    ASSERT_NO_FATAL_FAILURE(refuse(theirs[theirs.size() / 2], TLandingRefusal::kNotYourSquare));
    // The tank lands; a spiker on the free square beside it is refused as
    // too large for the room there: the tank's body reaches into the room
    // the spiker needs. (A click on the tank itself takes it back.)
    ClickAt(open);
    ASSERT_EQ(ForcePoints(), 8);
    EXPECT_EQ(Screen().GetToldRefusal(), TLandingRefusal::kNone) << "the refusal stays after a landing";
    H().Press(KeyOf("Spiker"));
    H().Frame();
    TVector3 beside;
    bool foundBeside = false;
    for (const TVector3& square : squares) {
      if (std::fabs(square.y - open.y) + std::fabs(square.x - open.x) != 1.0f) continue;
      if (SessionLandingRefusal(Seated(), "Spiker", square) != TLandingRefusal::kNoRoom) continue;
      beside = square;
      foundBeside = true;
      break;
    }
    ASSERT_TRUE(foundBeside);
    ASSERT_EQ(Seated().GetWorld().GetUnits().FindAtPoint(beside), nullptr) << "the square beside is not free";
    ASSERT_NO_FATAL_FAILURE(refuse(TVector3(beside.x - 0.35f, beside.y + 0.2f, 0.0f), TLandingRefusal::kNoRoom));
    EXPECT_FALSE(H().Drew(told(TLandingRefusal::kSquareTaken))) << "a free square is called taken";
    // A headquarters spends the rest: nothing more can be bought.
    H().Press(KeyOf("Mech HQ"));
    H().Frame();
    for (const TVector3& square : squares) {
      if (SessionLandingRefusal(Seated(), "Mech HQ", square) != TLandingRefusal::kNone) continue;
      ClickAt(square);
      break;
    }
    ASSERT_EQ(ForcePoints(), 0);
    for (const TVector3& square : squares) {
      if (SessionLandingRefusal(Seated(), "Spiker", square) != TLandingRefusal::kNone) continue;
      ASSERT_NO_FATAL_FAILURE(refuse(square, TLandingRefusal::kNoPointsLeft));
      break;
    }
    harness_.reset();
  }
}

// The marines' headquarters lands; its body reaches over the squares
// beside it, where no other piece has room. A click on such a square with
// the grunt chosen takes the headquarters back, and the panel says what
// went and the points it returned; so does a click on its own square. A
// headquarters on a free square beside a grunt is refused as too large for
// the room there, not as taken.
TEST_F(LandingScreenTest, ATakeBackIsToldAndAFreeSquareBesideAPieceIsTooSmallNotTaken) {
  ASSERT_NO_FATAL_FAILURE(Start("Foundry", '1', 40, 20));
  const TGameData& data = Seated().GetWorld().GetGameData();
  const int32_t hqCost = static_cast<int32_t>(data.FindUnitType("Marine HQ")->GetCost());
  const int32_t gruntCost = static_cast<int32_t>(data.FindUnitType("Grunt")->GetCost());
  const std::vector<TVector3> squares = OwnSquares();
  const std::string tooLarge = "Too large for the room there: choose a square with more room.";
  const std::string told = "Taken back: Marine HQ; its " + std::to_string(hqCost) + " force points are free again.";
  // A square of the side for the headquarters, with a square of the side
  // beside it.
  TVector3 hq;
  TVector3 beside;
  bool found = false;
  for (const TVector3& square : squares) {
    if (found || SessionLandingRefusal(Seated(), "Marine HQ", square) != TLandingRefusal::kNone) continue;
    for (const TVector3& other : squares) {
      if (std::fabs(other.x - square.x) + std::fabs(other.y - square.y) != 1.0f) continue;
      hq = square;
      beside = other;
      found = true;
      break;
    }
  }
  ASSERT_TRUE(found);
  const auto landHeadquarters = [&] {
    H().Press(KeyOf("Marine HQ"));
    H().Frame();
    ClickAt(hq);
    ASSERT_EQ(ForcePoints(), 40 - hqCost);
    ASSERT_NE(PieceAt(hq), nullptr);
    EXPECT_EQ(Screen().GetToldTakeBack(), "");
  };
  ASSERT_NO_FATAL_FAILURE(landHeadquarters());
  ASSERT_EQ(PieceAt(beside), PieceAt(hq)) << "the headquarters does not reach over the square beside";

  // Beside it, with the grunt chosen.
  H().Press(KeyOf("Grunt"));
  H().Frame();
  ASSERT_EQ(SessionLandingRefusal(Seated(), "Grunt", beside), TLandingRefusal::kNoRoom);
  ClickAt(beside);
  EXPECT_EQ(ForcePoints(), 40);
  EXPECT_EQ(PieceAt(hq), nullptr);
  EXPECT_EQ(LastSound(), "Undo");
  EXPECT_EQ(Screen().GetToldTakeBack(), told);
  EXPECT_TRUE(H().Drew(told)) << told;

  // On its own square.
  ASSERT_NO_FATAL_FAILURE(landHeadquarters());
  ClickAt(hq);
  EXPECT_EQ(ForcePoints(), 40);
  EXPECT_EQ(Screen().GetToldTakeBack(), told);
  EXPECT_TRUE(H().Drew(told)) << told;

  // A grunt lands where the headquarters stood; a headquarters on the free
  // square beside it is refused as too large for the room there.
  H().Press(KeyOf("Grunt"));
  H().Frame();
  ClickAt(hq);
  ASSERT_EQ(ForcePoints(), 40 - gruntCost);
  EXPECT_EQ(Screen().GetToldTakeBack(), "");
  H().Frame();
  EXPECT_FALSE(H().Drew("Taken back"));
  H().Press(KeyOf("Marine HQ"));
  H().Frame();
  ASSERT_EQ(PieceAt(beside), nullptr) << "the grunt reaches over the square beside";
  ClickAt(beside);
  EXPECT_EQ(Screen().GetToldRefusal(), TLandingRefusal::kNoRoom);
  EXPECT_TRUE(H().Drew(tooLarge));
  EXPECT_FALSE(H().Drew("That square is taken"));
  EXPECT_EQ(ForcePoints(), 40 - gruntCost);
}

// For every square of each side on every shipped map, and every unit type of
// the race the side plays there, the deployment screen's answer is the
// turn's answer to that landing: kept, or left out for the same reason. The
// mouse outlines each square in turn; the screen answers for the ghost and,
// for the race's other types, for a piece of the type where the ghost
// stands. Each race plays each side on some map, and a square of the other
// side is asked too. The points are too few for any of the table's first
// types, so that the first side's send goes at once; the turn is asked with
// points enough for any type, since only the squares are in question here.
TEST_F(LandingScreenTest, TheScreenAndTheTurnAnswerAlikeOnEverySquareOfEveryMap) {
  struct TProbe {
    int32_t side;
    std::string type;
    TVector3 square;
    std::string screen;
  };
  std::vector<std::string> maps;
  for (const char* folder : {"Map", "TutorialMaps"}) {
    for (const auto& entry : fs::directory_iterator(fs::path(DVX_DATA_DIR) / folder)) {
      if (entry.path().extension() == ".map") maps.push_back(std::string(folder) + "/" + entry.path().stem().string());
    }
  }
  std::sort(maps.begin(), maps.end());
  ASSERT_GE(maps.size(), 9u);
  int32_t asked = 0;
  for (std::size_t m = 0; m < maps.size(); ++m) {
    const std::string& map = maps[m];
    const uint32_t raceKeys[2] = {static_cast<uint32_t>('1' + m % 4), static_cast<uint32_t>('1' + (m + 1) % 4)};
    SCOPED_TRACE(map);
    ASSERT_NO_FATAL_FAILURE(Start(map, raceKeys[0], 5, 10));
    std::vector<TProbe> probes;
    std::vector<std::unique_ptr<TGameRecord>> records;
    for (int32_t side = 0; side < 2; ++side) {
      if (side == 1) {
        ASSERT_NO_FATAL_FAILURE(HandOver(raceKeys[1]));
      }
      std::vector<TVector3> squares = OwnSquares();
      // Row by row, so that the view scrolls little.
      std::sort(squares.begin(), squares.end(),
                [](const TVector3& a, const TVector3& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
      const std::vector<TVector3> theirs = TLandingField::SquaresOf(Seated().GetWorld().GetDeployTiles(), 1 - side);
      if (!theirs.empty()) squares.push_back(theirs[theirs.size() / 2]);
      TBattleSession& session = Seated();
      const TGameData& data = session.GetWorld().GetGameData();
      const std::string race = session.GetGameRecord().GetRace();
      for (const TVector3& square : squares) {
        // Off the middle, as a free click falls.
        if (!PointAt(TVector3(square.x + 0.3f, square.y - 0.2f, 0.0f))) continue;
        // The square the cursor outlines.
        const TVector3 at = session.GetCursor()->GetBottomPosition();
        ASSERT_EQ(at.x, square.x);
        ASSERT_EQ(at.y, square.y);
        TGameObject* ghost = Screen().GetCursorSelection().GetSelected();
        if (ghost != nullptr) {
          ASSERT_EQ(ghost->Position().x, square.x);
          ASSERT_EQ(ghost->Position().y, square.y);
          probes.push_back({side, PreviewTypeName(*ghost), at, ScreenWords(Screen().GetGhostRefusal(), side)});
        }
        for (int32_t i = 0; i < data.GetUnitTypeCount(); ++i) {
          const TUnitType& type = *data.GetUnitType(i);
          if (type.GetRace() != race || (ghost != nullptr && type.GetName() == PreviewTypeName(*ghost))) continue;
          std::unique_ptr<TGameObject> piece = TLandingField::MakePiece(session.GetWorld(), type, side, at);
          probes.push_back({side, type.GetName(), at, ScreenWords(Screen().PlaceRefusal(*piece), side)});
        }
      }
      TDataStream copy;
      ASSERT_TRUE(session.GetGameRecord().Save(copy));
      copy.Rewind();
      records.push_back(std::make_unique<TGameRecord>());
      ASSERT_TRUE(records.back()->Load(copy));
      records.back()->FillFromPlayer();
    }
    // The turn, as the server takes the first turn's orders of this game.
    const fs::path gamestate = FindFile(H().Folder().Path(), "gamestate_", "_T0.dvx");
    ASSERT_FALSE(gamestate.empty());
    TServerBattle battle;
    ASSERT_TRUE(battle.LoadGameState(gamestate.string())) << battle.GetError();
    ASSERT_TRUE(battle.LoadDeploySquares()) << battle.GetError();
    for (const auto& record : battle.GetRecords()) record->SetFP(1000);
    for (const TProbe& probe : probes) {
      const TGameRecord& record = *records[static_cast<std::size_t>(probe.side)];
      EXPECT_EQ(TurnWords(battle, record, probe.side, probe.type, probe.square), probe.screen)
          << probe.type << " of side " << probe.side + 1 << " at " << probe.square.x << ", " << probe.square.y;
      ++asked;
    }
    harness_.reset();
  }
  EXPECT_GT(asked, 1000);
}

// Every click the screen takes, the turn keeps: both sides click all over
// their areas, off the squares' middles, with their cheapest unit, then
// send; the turn drops no landing and begins with every unit placed.
TEST_F(LandingScreenTest, EveryLandingTheScreenTakesTheTurnKeeps) {
  ASSERT_NO_FATAL_FAILURE(Start("Foundry", '1', 20, 8));
  std::vector<int32_t> placed;
  for (int32_t side = 0; side < 2; ++side) {
    SCOPED_TRACE(side);
    if (side == 1) {
      ASSERT_NO_FATAL_FAILURE(HandOver('1'));
    }
    H().Press(KeyOf(side == 0 ? "Grunt" : "Grenadier"));
    H().Frame();
    // Half a square apart: two clicks fall in each square.
    TVector3 middle;
    Seated().GetWorld().GetDeployTiles().ZoneCentre(middle, side);
    for (float dy = -1.0f; dy <= 1.0f; dy += 0.5f) {
      for (float dx = -2.0f; dx <= 2.0f; dx += 0.5f) {
        if (ForcePoints() < 4) break;
        const TVector3 at(middle.x + dx + 0.05f, middle.y + dy + 0.05f, 0.0f);
        // A click on an own unit would take it back.
        if (Seated().GetWorld().GetUnits().FindAtPoint(LandingSquareOf(at)) != nullptr) continue;
        ClickAt(at);
      }
    }
    placed.push_back(Seated().GetWorld().GetUnits().Count());
    ASSERT_GE(placed.back(), 2);
    if (side == 1) {
      H().Press('D');
      H().Frame(2);
    }
  }
  ASSERT_EQ(mode_->GetFailure(), "");
  H().Frame();
  EXPECT_FALSE(H().Manager().IsDialogueShown());
  EXPECT_FALSE(H().Drew("Orders that the rules do not allow were left out of the turn:"));
  // The turn's account of the units each side began with.
  const std::string status = ReadFirstFile(H().Folder().Path(), "status_", "_T1.dvx");
  ASSERT_FALSE(status.empty());
  EXPECT_NE(status.find("units1 = Grunt;" + std::to_string(placed[0]) + "\n"), std::string::npos) << status;
  EXPECT_NE(status.find("units2 = Grenadier;" + std::to_string(placed[1]) + "\n"), std::string::npos) << status;
}

// Both seats' squares are drawn on each landing, so "your colour" would
// leave the second seat to guess: on a square of the first seat's blue, the
// second seat is sent to its green squares (and the first seat, above, to
// its blue ones), in either language.
TEST_F(LandingScreenTest, TheSecondSeatIsRefusedTheOtherSeatsSquareByItsOwnColour) {
  for (const char* language : {"ENG", "DEU"}) {
    SCOPED_TRACE(language);
    ASSERT_NO_FATAL_FAILURE(Start("Foundry", '1', 20, 8, language));
    const std::vector<TVector3> blue = OwnSquares();
    ASSERT_FALSE(blue.empty());
    ASSERT_NO_FATAL_FAILURE(HandOver('4'));
    ASSERT_EQ(Seated().GetPlayerNumber(), 1);
    H().Press(KeyOf("Drone"));
    H().Frame();
    const int32_t units = Seated().GetWorld().GetUnits().Count();
    bool refused = false;
    for (const TVector3& square : blue) {
      if (!PointAt(square)) continue;
      H().Click(mouseX_, mouseY_);
      H().Frame();
      refused = true;
      break;
    }
    ASSERT_TRUE(refused) << "no square of the first seat comes into view";
    EXPECT_EQ(Seated().GetWorld().GetUnits().Count(), units);
    EXPECT_EQ(Screen().GetToldRefusal(), TLandingRefusal::kNotYourSquare);
    const bool english = std::string(language) == "ENG";
    const std::string told = english ? "Not your square: place your units on the green squares."
                                     : "Nicht dein Feld: setze deine Einheiten auf die gr\xfcnen Felder.";
    EXPECT_TRUE(H().Drew(told)) << H().DrawnJoined();
    EXPECT_FALSE(H().Drew(english ? "blue squares" : "blauen Felder"));
    harness_.reset();
  }
}

}  // namespace
