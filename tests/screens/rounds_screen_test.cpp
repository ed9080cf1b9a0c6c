// What the battle screens tell of rounds, played as two players at one
// machine would: a grenadier ordered to fire more grenades than it carries
// is told, while the turn plays back, that its last attack did not fire for
// want of rounds; at the start of the next turn the screen names it as out
// of rounds, says where its force takes new ones, marks it on the map and
// shows its empty weapon in the panel; an attack ordered where the rules
// stop the shot is named as such when the player points at it; and an
// attack ordered after a walk longer than a turn is told, when ordered and
// in the playback, as one whose unit was still on its way.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "battle_screens.h"
#include "app/string_table.h"
#include "platform/sdl_keys.h"
#include "screens/deployment_screen.h"
#include "screens/game_screen.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/hot_seat_mode.h"
#include "sim/action_resolver.h"
#include "sim/clock.h"
#include "sim/world.h"
#include "support/hot_seat_driver.h"
#include "support/screen_harness.h"
#include "ui/text_widgets.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/attack_orders.h"
#include "units/order.h"
#include "units/order_list.h"
#include "world/weapon.h"

namespace {

using testing_screens::ScreenHarness;

std::string Interface(const std::string& text) { return GetStringTable()->TranslateIn("Interface", text); }

// A figure with one decimal: "33.2".
std::string OneDecimal(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
  return text;
}

// A map point as the texts name it: "6, 18.5".
std::string PlaceText(const TVector3& point) {
  const auto coordinate = [](float value) {
    const int32_t whole = static_cast<int32_t>(value);
    return std::to_string(whole) + (value == static_cast<float>(whole) ? "" : ".5");
  };
  return coordinate(point.x) + ", " + coordinate(point.y);
}

class RoundsScreenTest : public ::testing::Test {
 protected:
  RoundsScreenTest() {
    harness_.Frame();
    auto owned = std::make_unique<THotSeatMode>();
    mode_ = owned.get();
    TGame::Instance()->AdoptMode(std::move(owned));
    driver_ = std::make_unique<THotSeatDriver>(*mode_);
  }

  TBattleSession& Seated() { return driver_->Session(); }

  // The race by its key, the units placed as the deployment screen places
  // them, then "D" and the splash screen's button.
  void Land(uint32_t raceKey, const std::vector<std::pair<std::string, TVector3>>& units) {
    ASSERT_EQ(harness_.ScreenName(), "Choose Race Screen");
    harness_.Press(raceKey);
    harness_.Frame(2);
    ASSERT_EQ(harness_.ScreenName(), TDeploymentScreen::kScreenName);
    for (const auto& [type, at] : units) ASSERT_TRUE(Seated().GiveDeployOrder(type, at)) << type;
    harness_.Press('D');
    harness_.Frame(2);
    ASSERT_TRUE(harness_.ClickElement("Continue")) << harness_.ScreenName();
    harness_.Frame(3);
    for (int32_t i = 0; i < 20 && harness_.ScreenName() == "Splash Screen"; ++i) {
      harness_.ClickElement("Continue");
      harness_.Frame(3);
    }
  }

  // From the splash screen to the game screen's orders.
  void OpenOrders() {
    ASSERT_EQ(harness_.ScreenName(), TGameScreen::kScreenName);
    harness_.Press('O');
    harness_.Frame(2);
  }

  // The send key, and the confirmation of a turn with idle units.
  void Send() {
    harness_.Press('S');
    harness_.Frame(2);
    if (harness_.ClickElement("ConfirmFinish")) harness_.Frame(2);
    if (harness_.ScreenName() == "Splash Screen" || harness_.ScreenName() == "MidTurnSplash Screen") {
      ASSERT_TRUE(harness_.ClickElement("Continue"));
      harness_.Frame(3);
    }
  }

  const Combatant* OwnUnit(const std::string& type) {
    const TCombatantList& units = Seated().GetWorld().GetUnits();
    for (int32_t i = 0; i < units.Count(); ++i) {
      const Combatant* unit = units.UnitAt(i);
      if (unit != nullptr && unit->GetOwner() == Seated().GetPlayerNumber() && unit->GetType().GetName() == type) {
        return unit;
      }
    }
    return nullptr;
  }

  // What the named text of the screen shows now.
  std::string Shown(const std::string& name) {
    harness_.Frame();
    const auto* text = dynamic_cast<const TInteractiveText*>(harness_.Screen().FindByName(name));
    return text != nullptr ? text->ShownText() : std::string("(no ") + name + ")";
  }

  // The grenadier selected, then the terrain fire mode's right clicks on
  // open ground in front of it, towards the enemy: one throw more than it
  // has grenades left.
  void OrderOneThrowTooMany(const Combatant& grenadier, int32_t left) {
    harness_.ClickWorld(TVector3(grenadier.Position().x, grenadier.Position().y, 0.0f));
    harness_.Frame();
    ASSERT_EQ(Seated().GetWorld().GetUnits().GetSelected(), &grenadier);
    // Two grenades of eight are a quarter: from there on the panel and the
    // name under the grenadier show the figure in the warning colour.
    const std::string figure = std::to_string(left) + "/8";
    const bool low = left <= 2;
    EXPECT_EQ(Shown("AmmoText"), (low ? "^R" : "") + figure);
    const std::vector<std::string> marked = {"FaceR", "FaceR"};
    const std::vector<std::string> plain = {"Face2"};
    EXPECT_EQ(harness_.FacesOf(figure), low ? marked : plain);
    ASSERT_TRUE(harness_.ClickElement("FireTerrain"));
    harness_.Frame();
    const TVector3 ground(grenadier.Position().x + 0.5f, grenadier.Position().y + 3.5f, 0.0f);
    const std::string noRounds = Interface("@1391") + " " + Interface("@1387");
    const auto& screen = dynamic_cast<const TGameScreen&>(harness_.Screen());
    for (int32_t shot = 0; shot <= left; ++shot) {
      harness_.MoveMouseToWorld(ground);
      harness_.Frame();
      // Pointing there already says whether the throw would find a grenade
      // after those ordered before it.
      EXPECT_EQ(screen.GetHintLine().GetText() == noRounds, shot == left) << "throw " << shot;
      harness_.RightClick();
      harness_.Frame();
    }
    // Given all the same, the throw is told as one too many while the mouse
    // stays there.
    harness_.Frame();
    const std::string told = "Grenadier has rounds for " + std::to_string(left) + " of " + std::to_string(left + 1) +
                             " attacks: the rest would not fire.";
    EXPECT_EQ(screen.GetHintLine().GetText(), told);
    EXPECT_TRUE(harness_.Drew(told)) << harness_.DrawnJoined();
    int32_t throws = 0;
    for (const TOrder* order : Seated().GetOrderList().CollectOrders()) {
      throws += order->GetUnitId() == grenadier.GetId() && dynamic_cast<const TAttackOrder*>(order) != nullptr;
    }
    ASSERT_EQ(throws, left + 1);
  }

  // The play button, then frames until the received turn has played back
  // to its end.
  void PlayBack() {
    ASSERT_TRUE(harness_.ClickElement("Play"));
    const TTurnClock& clock = Seated().GetTurnClock();
    harness_.Frame();
    for (int32_t i = 0; i < THotSeatDriver::kMaxFrames && !(clock.IsPaused() && clock.GetTime() >= clock.GetTimeLimit());
         ++i) {
      harness_.Frame();
    }
    ASSERT_GE(clock.GetTime(), clock.GetTimeLimit()) << "the playback did not reach the turn's end";
  }

  // The first side's orders sent, the second side's sent without orders,
  // and the turn computed watched by the first side to its end.
  void SendWhileTheSecondSideWaitsAndPlayBack() {
    ASSERT_NO_FATAL_FAILURE(Send());
    ASSERT_NO_FATAL_FAILURE(OpenOrders());
    ASSERT_EQ(Seated().GetPlayerNumber(), 1);
    ASSERT_NO_FATAL_FAILURE(Send());
    ASSERT_EQ(harness_.ScreenName(), TGameScreen::kScreenName);
    ASSERT_EQ(Seated().GetPlayerNumber(), 0);
    ASSERT_NO_FATAL_FAILURE(PlayBack());
  }

  // The shipped pictures: the mark over a unit out of rounds is one of them.
  static testing_screens::HarnessSetup ShippedLook() {
    testing_screens::HarnessSetup setup = battle_screens::ShippedInterface();
    setup.harnessPictures = false;
    return setup;
  }

  ScreenHarness harness_{ShippedLook()};
  THotSeatMode* mode_ = nullptr;
  std::unique_ptr<THotSeatDriver> driver_;
};

// The Foundry's first side lands a grenadier (eight grenades) beside its
// headquarters; the second a scanner far off. The grenadier is ordered to
// fire nine grenades at the ground by the terrain fire mode's right clicks.
TEST_F(RoundsScreenTest, AForceOutOfRoundsIsToldWhichUnitsRanOutWhereToTakeMoreAndWhyAnAttackDidNotFire) {
  // Fifteen points: each force below leaves too few for another unit.
  ASSERT_TRUE(driver_->StartGame("Foundry", 15, 10)) << mode_->GetFailure();
  harness_.Frame();
  std::vector<TVector3> squares = battle_screens::SpacedDeployPoints(Seated());
  ASSERT_GE(squares.size(), 3u);
  const TVector3 hq = squares[2];
  ASSERT_NO_FATAL_FAILURE(Land('1', {{"Grenadier", squares[0]}, {"Marine HQ", hq}}));
  squares = battle_screens::SpacedDeployPoints(Seated());
  ASSERT_NO_FATAL_FAILURE(Land('3', {{"Scanner", squares.back()}, {"Regenerator", squares[squares.size() - 3]}}));
  ASSERT_NO_FATAL_FAILURE(OpenOrders());
  ASSERT_EQ(Seated().GetPlayerNumber(), 0);
  const Combatant* grenadier = OwnUnit("Grenadier");
  ASSERT_NE(grenadier, nullptr);
  const int32_t rounds = grenadier->GetWeapon()->GetAmmunition();
  ASSERT_EQ(rounds, 8);
  EXPECT_EQ(Shown("RoundsWarning"), "");
  EXPECT_EQ(Shown("AmmoText"), "");

  // Each turn one grenade more than it has left: a turn holds six throws,
  // so the grenadier runs out in the second.
  int32_t left = rounds;
  std::string toldInPlayback;
  for (int32_t turn = 1; turn <= 3 && left > 0; ++turn) {
    SCOPED_TRACE("turn " + std::to_string(turn));
    grenadier = OwnUnit("Grenadier");
    ASSERT_NE(grenadier, nullptr);
    ASSERT_NO_FATAL_FAILURE(OrderOneThrowTooMany(*grenadier, left));
    ASSERT_NO_FATAL_FAILURE(SendWhileTheSecondSideWaitsAndPlayBack());
    toldInPlayback = Shown("UnfiredAttacks");
    ASSERT_NO_FATAL_FAILURE(OpenOrders());
    const int32_t now = OwnUnit("Grenadier")->GetWeapon()->GetAmmunition();
    // Throws left over in a turn that ends first are no attack that failed.
    if (now > 0) {
      EXPECT_EQ(toldInPlayback, "");
    }
    ASSERT_LT(now, left) << "no grenade was thrown";
    left = now;
  }
  ASSERT_EQ(left, 0);
  grenadier = OwnUnit("Grenadier");
  const std::string label = "Grenadier (" + PlaceText(grenadier->Position()) + ")";
  // The received turn's playback told, once, that the last throw did not
  // fire and why.
  EXPECT_EQ(toldInPlayback, label + " " + Interface("@1388") + " " + Interface("@1387"));
  EXPECT_EQ(Shown("RoundsWarning"), Interface("@1381") + " " + label + ". " + Interface("@1382") + " Marine HQ " +
                                        Interface("@1390") + " " + PlaceText(hq) + ".");
  const auto& screen = dynamic_cast<const TGameScreen&>(harness_.Screen());
  EXPECT_EQ(screen.GetRoundsMarkCount(), 1);
  harness_.ClickWorld(TVector3(grenadier->Position().x, grenadier->Position().y, 0.0f));
  harness_.Frame();
  EXPECT_EQ(Shown("AmmoText"), "^R0/8");

  // Pointing where a right click fires with the empty grenadier says the
  // attack would not fire, and why (the enemy is out of this side's sight,
  // so it is the open ground in front of the grenadier).
  harness_.MoveMouseToWorld(TVector3(grenadier->Position().x + 0.5f, grenadier->Position().y + 3.5f, 0.0f));
  harness_.Frame(2);
  EXPECT_TRUE(harness_.Drew(Interface("@1391") + " " + Interface("@1387")));

  // A throw ordered all the same and tried out in test mode: the screen
  // tells that it did not fire, and why.
  ASSERT_TRUE(harness_.ClickElement("FireTerrain"));
  harness_.Frame();
  harness_.MoveMouseToWorld(TVector3(grenadier->Position().x + 0.5f, grenadier->Position().y + 3.5f, 0.0f));
  harness_.Frame();
  harness_.RightClick();
  harness_.Frame();
  harness_.Press('T');
  std::string told;
  for (int32_t i = 0; i < 400 && told.empty(); ++i) told = Shown("UnfiredAttacks");
  EXPECT_EQ(told, label + " " + Interface("@1388") + " " + Interface("@1387"));

  // Back to the orders, the test's telling goes with the test; tried out
  // again, the orders tell the same: every return to the orders starts the
  // turn's reckoning of unfired attacks afresh.
  harness_.Press('O');
  harness_.Frame(2);
  EXPECT_EQ(Shown("UnfiredAttacks"), "");
  harness_.Press('T');
  std::string toldAgain;
  for (int32_t i = 0; i < 400 && toldAgain.empty(); ++i) toldAgain = Shown("UnfiredAttacks");
  EXPECT_EQ(toldAgain, told);
}

// The first side's grenadier is sent to the far side of the Foundry, farther
// than it walks in a turn, and then ordered to fire at the ground there:
// pointing at the ground already says the attack would not fire because
// the grenadier would still be on its way, and the playback of the received
// turn tells, at its end, that it did not fire for that reason; the
// grenadier keeps every grenade.
TEST_F(RoundsScreenTest, AnAttackAfterAWalkLongerThanATurnIsToldAsStillOnItsWay) {
  ASSERT_TRUE(driver_->StartGame("Foundry", 15, 10)) << mode_->GetFailure();
  harness_.Frame();
  std::vector<TVector3> squares = battle_screens::SpacedDeployPoints(Seated());
  ASSERT_GE(squares.size(), 3u);
  const TVector3 landed = squares[0];
  ASSERT_NO_FATAL_FAILURE(Land('1', {{"Grenadier", landed}, {"Marine HQ", squares[2]}}));
  squares = battle_screens::SpacedDeployPoints(Seated());
  ASSERT_GE(squares.size(), 4u);
  const TVector3 far = squares[1];
  ASSERT_NO_FATAL_FAILURE(Land('3', {{"Scanner", squares.back()}, {"Regenerator", squares[squares.size() - 3]}}));
  ASSERT_NO_FATAL_FAILURE(OpenOrders());
  ASSERT_EQ(Seated().GetPlayerNumber(), 0);
  const Combatant* grenadier = OwnUnit("Grenadier");
  ASSERT_NE(grenadier, nullptr);
  const int32_t rounds = grenadier->GetWeapon()->GetAmmunition();
  // Selected; pointing at open ground beside the far square, where a right
  // click fires, warns of nothing while it has no orders.
  harness_.ClickWorld(TVector3(grenadier->Position().x, grenadier->Position().y, 0.0f));
  harness_.Frame();
  ASSERT_EQ(Seated().GetWorld().GetUnits().GetSelected(), grenadier);
  const TVector3 ground(far.x + 1.0f, far.y, 0.0f);
  harness_.MoveMouseToWorld(ground);
  harness_.Frame(2);
  EXPECT_FALSE(harness_.Drew(Interface("@1391") + " " + Interface("@1389"))) << "no orders yet";

  // Sent by a left click on the far square: the help line says at once
  // that the walk outlasts the turn and where the grenadier stops, the
  // place is marked on the map and the planned time is a warning.
  harness_.ClickWorld(far);
  harness_.Frame(2);
  const float planned = Seated().GetOrderList().PlannedTime(grenadier->GetId());
  ASSERT_GT(planned, Seated().GetTurnClock().GetTurnLength()) << "the walk fits in a turn";
  const auto& screen = dynamic_cast<const TGameScreen&>(harness_.Screen());
  const std::optional<TVector3> stop = screen.TurnEndStop();
  ASSERT_TRUE(stop.has_value());
  EXPECT_GT(stop->DistanceTo(landed), 1.0f);
  EXPECT_GT(stop->DistanceTo(far), 1.0f);
  const std::string told = "The orders take " + OneDecimal(planned) + " s, the turn 10.0 s: the walk stops at " +
                           OneDecimal(stop->x) + ", " + OneDecimal(stop->y) + " (marked).";
  EXPECT_EQ(screen.GetHintLine().GetText(), told);
  EXPECT_TRUE(harness_.Drew(told)) << harness_.DrawnJoined();
  EXPECT_EQ(screen.GetTurnEndMarkCount(), 1);
  EXPECT_EQ(Shown("EstimatedTime"), "^R" + OneDecimal(planned));
  harness_.MoveMouseToWorld(ground);
  harness_.Frame(2);
  EXPECT_TRUE(harness_.Drew(Interface("@1391") + " " + Interface("@1389")));
  harness_.RightClick();
  harness_.Frame(2);
  // The attack just given is no walk: the line keeps its warning, not the
  // walk's notice.
  EXPECT_EQ(screen.GetHintLine().GetText(), Interface("@1391") + " " + Interface("@1389"));
  int32_t attacks = 0;
  for (const TOrder* order : Seated().GetOrderList().CollectOrders()) {
    attacks += order->GetUnitId() == grenadier->GetId() && dynamic_cast<const TAttackOrder*>(order) != nullptr;
  }
  ASSERT_EQ(attacks, 1);

  ASSERT_NO_FATAL_FAILURE(SendWhileTheSecondSideWaitsAndPlayBack());
  const std::string unfired = Shown("UnfiredAttacks");
  grenadier = OwnUnit("Grenadier");
  ASSERT_NE(grenadier, nullptr);
  // On its way: where the screen said it would stop when the turn ends.
  EXPECT_LT(grenadier->Position().DistanceTo(*stop), 0.75f)
      << grenadier->Position().x << ", " << grenadier->Position().y;
  EXPECT_EQ(grenadier->GetWeapon()->GetAmmunition(), rounds);
  const std::string ending = ") " + Interface("@1388") + " " + Interface("@1389");
  EXPECT_EQ(unfired.rfind("Grenadier (", 0), 0u) << unfired;
  ASSERT_GE(unfired.size(), ending.size()) << unfired;
  EXPECT_EQ(unfired.substr(unfired.size() - ending.size()), ending);
  EXPECT_EQ(unfired.find('\n'), std::string::npos) << unfired;

  // Each reason is told in words of its own.
  std::set<std::string> words;
  for (const TUnfiredReason reason :
       {TUnfiredReason::kNoRounds, TUnfiredReason::kOutOfSight, TUnfiredReason::kNoLineOfFire,
        TUnfiredReason::kOutOfReach, TUnfiredReason::kStillMoving, TUnfiredReason::kWayBlocked}) {
    const std::string text = TBattleSession::UnfiredReasonText(reason);
    EXPECT_FALSE(text.empty()) << static_cast<int32_t>(reason);
    EXPECT_TRUE(words.insert(text).second) << text;
  }
}

// The first side's scanner walks towards the second side's headquarters
// until the store lies within its tracking; no force has eggs. "Show what
// the selected unit can see" counts the store among the dumps, apart from
// the eggs, as the marks on the ground show them.
TEST_F(RoundsScreenTest, WhatAUnitCanSeeCountsAStoreInSightAmongTheDumpsApartFromTheEggs) {
  ASSERT_TRUE(driver_->StartGame("Foundry", 15, 10)) << mode_->GetFailure();
  harness_.Frame();
  std::vector<TVector3> squares = battle_screens::SpacedDeployPoints(Seated());
  ASSERT_GE(squares.size(), 3u);
  const TVector3 scannerAt = squares[0];
  ASSERT_NO_FATAL_FAILURE(Land('3', {{"Scanner", scannerAt}, {"Regenerator", squares[2]}}));
  squares = battle_screens::SpacedDeployPoints(Seated());
  ASSERT_GE(squares.size(), 3u);
  // The headquarters on the square nearest the scanner.
  TVector3 hq = squares[0];
  for (const TVector3& square : squares) {
    if (square.DistanceTo(scannerAt) < hq.DistanceTo(scannerAt)) hq = square;
  }
  TVector3 grenadierAt = squares[0];
  for (const TVector3& square : squares) {
    if (square.DistanceTo(hq) > grenadierAt.DistanceTo(hq)) grenadierAt = square;
  }
  ASSERT_NO_FATAL_FAILURE(Land('1', {{"Marine HQ", hq}, {"Grenadier", grenadierAt}}));
  ASSERT_NO_FATAL_FAILURE(OpenOrders());
  ASSERT_EQ(Seated().GetPlayerNumber(), 0);
  const Combatant* scanner = OwnUnit("Scanner");
  ASSERT_NE(scanner, nullptr);
  harness_.ClickWorld(TVector3(scanner->Position().x, scanner->Position().y, 0.0f));
  harness_.Frame();
  ASSERT_EQ(Seated().GetWorld().GetUnits().GetSelected(), scanner);
  // It walks on whatever it sights, halfway to the store.
  ASSERT_TRUE(harness_.ClickElement("SightContinue"));
  harness_.Frame();
  harness_.ClickWorld(TVector3((scanner->Position().x + hq.x) / 2.0f, (scanner->Position().y + hq.y) / 2.0f, 0.0f));
  harness_.Frame();
  ASSERT_NO_FATAL_FAILURE(SendWhileTheSecondSideWaitsAndPlayBack());
  ASSERT_NO_FATAL_FAILURE(OpenOrders());
  scanner = OwnUnit("Scanner");
  ASSERT_NE(scanner, nullptr);
  harness_.ClickWorld(TVector3(scanner->Position().x, scanner->Position().y, 0.0f));
  harness_.Frame();
  ASSERT_EQ(Seated().GetWorld().GetUnits().GetSelected(), scanner);
  ASSERT_TRUE(harness_.ClickElement("Vision"));
  harness_.Frame();
  // The mouse on open ground beside the scanner, away from every piece.
  harness_.MoveMouseToWorld(TVector3(scanner->Position().x + 3.0f, scanner->Position().y - 1.0f, 0.0f));
  harness_.Frame(TGameScreen::kVisionSteps + 1);
  const auto& screen = dynamic_cast<const TGameScreen&>(harness_.Screen());
  const std::string text = screen.GetHintLine().GetText();
  const std::string head = "Scanner can see enemy units: ";
  ASSERT_EQ(text.rfind(head, 0), 0u) << text;
  int units = -1;
  int dumps = -1;
  int eggs = -1;
  ASSERT_EQ(std::sscanf(text.c_str() + head.size(), "%d, ammunition dumps: %d, eggs: %d.", &units, &dumps, &eggs), 3)
      << text;
  EXPECT_EQ(dumps, 1) << text;
  EXPECT_EQ(eggs, 0) << text;
  EXPECT_EQ(screen.GetSeenMarkCount(), units + dumps + eggs) << text;
}

// A grenadier is the first side's whole force, without a headquarters to
// take new grenades from: once it has thrown them all, the force can no
// longer fight, and the game-over screen says that it ran out of rounds
// with no way to resupply.
TEST_F(RoundsScreenTest, AForceThatThrewItsLastRoundsLosesAndGameOverSaysItRanOutOfAmmunition) {
  // Seven points: a grenadier (six) or a scanner (four) leaves too few for
  // another unit.
  ASSERT_TRUE(driver_->StartGame("Foundry", 7, 10)) << mode_->GetFailure();
  harness_.Frame();
  std::vector<TVector3> squares = battle_screens::SpacedDeployPoints(Seated());
  ASSERT_FALSE(squares.empty());
  ASSERT_NO_FATAL_FAILURE(Land('1', {{"Grenadier", squares[0]}}));
  squares = battle_screens::SpacedDeployPoints(Seated());
  ASSERT_NO_FATAL_FAILURE(Land('3', {{"Scanner", squares.back()}}));
  ASSERT_NO_FATAL_FAILURE(OpenOrders());
  int32_t left = OwnUnit("Grenadier")->GetWeapon()->GetAmmunition();
  for (int32_t turn = 1; turn <= 3 && left > 0; ++turn) {
    SCOPED_TRACE("turn " + std::to_string(turn));
    ASSERT_EQ(Seated().GetPlayerNumber(), 0);
    ASSERT_NO_FATAL_FAILURE(OrderOneThrowTooMany(*OwnUnit("Grenadier"), left));
    ASSERT_NO_FATAL_FAILURE(SendWhileTheSecondSideWaitsAndPlayBack());
    left = OwnUnit("Grenadier")->GetWeapon()->GetAmmunition();
    // The orders key of a game that is over leads to its end.
    harness_.Press('O');
    harness_.Frame(3);
  }
  ASSERT_EQ(left, 0);
  // The game is over: each seat in turn is led from its splash screen to
  // the last turn, and the orders key leads on to the game's end.
  for (int32_t i = 0; i < 12 && harness_.ScreenName() != "Game Over Screen"; ++i) {
    if (harness_.ScreenName() == "Splash Screen") harness_.ClickElement("Continue");
    if (harness_.ScreenName() == TGameScreen::kScreenName) harness_.Press('O');
    harness_.Frame(3);
  }
  ASSERT_EQ(harness_.ScreenName(), "Game Over Screen");
  // Why the force could not fight on, and that nothing could have refilled
  // its rounds.
  EXPECT_EQ(Shown("ReasonText"),
            "The defeated force ran out of rounds with no way to resupply, and could no longer fight.");
}

}  // namespace
