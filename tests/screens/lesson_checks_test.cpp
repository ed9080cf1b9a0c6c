// The lessons go on only with what their notes ask for: a landing sent
// before the lesson's landings are made is refused with its reason; an order
// off the marked square, with another reaction than the one named, or a shot
// the weapon does not reach is refused and told, and the order asked for
// goes on; a figure a note promises appears where the note says; and the
// note over a played turn claims nothing that the turn did not do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "battle_screens.h"
#include "platform/sdl_keys.h"
#include "screens/game_screen.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/tutorial_mode.h"
#include "sim/clock.h"
#include "sim/world.h"
#include "support/screen_harness.h"
#include "tutorial_player.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/order.h"
#include "units/order_list.h"
#include "world/map.h"
#include "world/terrain_object.h"
#include "world/unit_type.h"
#include "world/weapon.h"

namespace {

using testing_screens::ScreenHarness;
using namespace tutorial_player;

constexpr const char* kEarlySendRefusal = "Not yet: make the landing the note asks for, then Send.";

using battle_screens::Seated;

const Combatant* UnitAt(const TVector3& square) { return Seated().GetWorld().GetUnits().FindAtPoint(square); }

int32_t OrderCount() {
  const TOrderList& orders = Seated().GetOrderList();
  int32_t count = 0;
  for (int32_t i = 0; i < orders.GetChainCount(); ++i) {
    for (const TOrder* order = orders.GetChain(i)->Head(); order != nullptr; order = order->Next()) ++count;
  }
  return count;
}

// --- a landing sent early ---------------------------------------------------------------

struct TEarlySend {
  const char* direction;
  bool byKey;
};

void PrintTo(const TEarlySend& send, std::ostream* out) {
  *out << (send.byKey ? "the key at " : "the button at ") << send.direction;
}

class LessonEarlySendTest : public ::testing::TestWithParam<TEarlySend> {};

// Send, by its button or its key, while the first lesson still asks for a
// Grunt: the landing stays open, the note says why, and the lesson goes on
// from there to its end.
TEST_P(LessonEarlySendTest, ALandingSentBeforeTheLessonsLandingsIsRefusedWithItsReason) {
  const TEarlySend& send = GetParam();
  ScreenHarness harness(battle_screens::ShippedInterface());
  TutorialPlayer player(harness);
  ASSERT_NO_FATAL_FAILURE(player.Start(1));
  ASSERT_TRUE(PlayUntilDirection(harness, player, send.direction));
  ASSERT_EQ(harness.ScreenName(), "Deployment Screen");
  const int32_t step = Tutorial()->GetStep();
  const int32_t points = Seated().GetScenarioForcePoints();
  if (send.byKey) {
    harness.Press('D');
  } else {
    ASSERT_TRUE(harness.ClickElement("DeploymentSend"));
  }
  harness.Frame(3);
  EXPECT_EQ(harness.ScreenName(), "Deployment Screen") << "the landing was sent";
  EXPECT_EQ(Tutorial()->GetStep(), step);
  EXPECT_EQ(Seated().GetScenarioForcePoints(), points);
  EXPECT_TRUE(harness.Drew(kEarlySendRefusal)) << "the refused send was not told with its reason";

  TPlayed played;
  player.PlayToTheEnd(played);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(played.scriptDone) << "the lesson stopped on the " << played.lastScreen;
}

INSTANTIATE_TEST_SUITE_P(Lessons, LessonEarlySendTest,
                         ::testing::Values(TEarlySend{"Condition | InterfaceObject | DeploySlot1", false},
                                           TEarlySend{"Condition | Order | Deploy | 7,3", false},
                                           TEarlySend{"Condition | Order | Deploy | 7,3", true}));

// --- the order the note asks for --------------------------------------------------------

// Plays the lesson until its direction waits for an order of the name.
bool PlayUntilOrderAsked(ScreenHarness& harness, TutorialPlayer& player, const std::string& order) {
  const auto there = [&order] {
    const TTutorialMode* mode = Tutorial();
    const auto step = static_cast<std::size_t>(mode->GetStep());
    if (step >= mode->GetScriptLines().size()) return false;
    const std::vector<std::string> f = Fields(mode->GetScriptLines()[step]);
    return f.size() >= 3 && f[0] == "Condition" && f[1].rfind("Order", 0) == 0 && f[2] == order && Side() == 0 &&
           !mode->IsComputing();
  };
  TPlayed played;
  player.PlayToTheEnd(played, there);
  harness.Frame(2);
  return there();
}

void LeftClickOn(ScreenHarness& harness, float x, float y) {
  harness.MoveMouseToWorld(TVector3(x, y, 0.0f));
  harness.Frame();
  harness.ClickWorld(TVector3(x, y, 0.0f));
}

void RightClickOn(ScreenHarness& harness, float x, float y) {
  harness.MoveMouseToWorld(TVector3(x, y, 0.0f));
  harness.Frame();
  harness.RightClick();
}

struct TAsked {
  int32_t lesson;
  const char* order;
  const char* what;
  // What the refusal tells was wrong.
  const char* told;
  // What the note does not ask for, then what it does.
  std::function<void(ScreenHarness&, TutorialPlayer&)> wrong;
  std::function<void(ScreenHarness&, TutorialPlayer&)> right;
};

void PrintTo(const TAsked& asked, std::ostream* out) { *out << "lesson " << asked.lesson << ": " << asked.what; }

class LessonAskedOrderTest : public ::testing::TestWithParam<TAsked> {};

TEST_P(LessonAskedOrderTest, AnOrderOffWhatTheNoteAsksIsRefusedAndTheOneAskedForGoesOn) {
  const TAsked& asked = GetParam();
  ScreenHarness harness(battle_screens::ShippedInterface());
  TutorialPlayer player(harness);
  ASSERT_NO_FATAL_FAILURE(player.Start(asked.lesson));
  ASSERT_TRUE(PlayUntilOrderAsked(harness, player, asked.order));
  ASSERT_EQ(harness.ScreenName(), "Game Screen");
  const int32_t step = Tutorial()->GetStep();
  const int32_t orders = OrderCount();

  ASSERT_NO_FATAL_FAILURE(asked.wrong(harness, player));
  harness.Frame(3);
  EXPECT_EQ(Tutorial()->GetStep(), step) << "the lesson went on with what its note did not ask for";
  EXPECT_EQ(OrderCount(), orders) << "the order was taken";
  EXPECT_NE(harness.Screen().FindByName("TutorialRefusal"), nullptr) << "the refusal was not told";
  EXPECT_TRUE(harness.Drew(asked.told)) << "the refusal does not say \"" << asked.told
                                        << "\": " << harness.DrawnJoined();

  ASSERT_NO_FATAL_FAILURE(asked.right(harness, player));
  harness.Frame(3);
  EXPECT_GT(Tutorial()->GetStep(), step) << "the order the note asks for did not let the lesson go on";
  EXPECT_EQ(harness.Screen().FindByName("TutorialRefusal"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Lessons, LessonAskedOrderTest,
    ::testing::Values(
        // The first lesson's walk: to the marked square 6,7.
        TAsked{1, "Movement", "a walk three squares east of the mark",
               "Not that: use the marked square.",
               [](ScreenHarness& h, TutorialPlayer&) { LeftClickOn(h, 9.2f, 7.2f); },
               [](ScreenHarness& h, TutorialPlayer&) { LeftClickOn(h, 6.3f, 6.8f); }},
        // The second's Grenadier walks up to 6,6.
        TAsked{2, "Movement", "the Grenadier's walk two squares east of the mark",
               "Not that: use the marked square.",
               [](ScreenHarness& h, TutorialPlayer&) { LeftClickOn(h, 8.2f, 6.2f); },
               [](ScreenHarness& h, TutorialPlayer&) { LeftClickOn(h, 6.2f, 5.8f); }},
        // The note asks for the Grunt's shot: the Grenadier (landed on 6,3)
        // is not selected for one; the Grunt's shot goes on.
        TAsked{2, "AttackElement", "the Grenadier selected for a shot the note asks of the Grunt",
               "Not that: the note does not ask for the Grenadier now.",
               [](ScreenHarness& h, TutorialPlayer&) {
                 const TCombatantList& units = TGame::Instance()->GetSession()->GetWorld().GetUnits();
                 for (int32_t i = 0; i < units.Count(); ++i) {
                   const Combatant* unit = units.UnitAt(i);
                   if (unit != nullptr && unit->GetOwner() == 0 && unit->GetType().GetName() == "Grenadier") {
                     // Out from under the note and over the panel.
                     ASSERT_TRUE(h.ScrollIntoView(unit->Position(), 200, 130, 40));
                     h.ClickWorld(unit->Position());
                     return;
                   }
                 }
                 FAIL() << "no Grenadier";
               },
               [](ScreenHarness& h, TutorialPlayer& p) {
                 p.SelectOwn("Grunt");
                 RightClickOn(h, 10.0f, 17.0f);
               }},
        // The third's combat reaction: Hold, not Chase.
        TAsked{3, "Rules", "Chase where the note asks for Quiet",
               "Not that: that is Chase: the note asks for Quiet.",
               [](ScreenHarness& h, TutorialPlayer&) { ASSERT_TRUE(h.ClickElement("CombatPursue")); },
               [](ScreenHarness& h, TutorialPlayer&) { ASSERT_TRUE(h.ClickElement("CombatHoldFire")); }},
        // Its watch: on the gap in the wall, 11,14.
        TAsked{3, "OpportunityAttack", "a watch on open ground three squares north of the gap",
               "Not that: use the marked square.",
               [](ScreenHarness& h, TutorialPlayer&) { RightClickOn(h, 11.2f, 11.2f); },
               [](ScreenHarness& h, TutorialPlayer&) { RightClickOn(h, 11.2f, 14.2f); }}));

// --- the chance figure ------------------------------------------------------------------

// The note of the second lesson that speaks of the chance of a shot, done as
// it says, shows the figure: the right button held over what it names, with
// Shift when it says so.
TEST(LessonNoteTest, TheChanceFigureTheSecondLessonPromisesAppearsWhereItsNoteSays) {
  ScreenHarness harness(battle_screens::ShippedInterface());
  TutorialPlayer player(harness);
  ASSERT_NO_FATAL_FAILURE(player.Start(2));
  const auto speaksOfTheChance = [&harness] {
    return harness.ScreenName() == "Game Screen" && harness.DrawnJoined().find("chance") != std::string::npos;
  };
  TPlayed played;
  player.PlayToTheEnd(played, speaksOfTheChance);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(speaksOfTheChance()) << "no note of the lesson speaks of the chance";
  const std::string note = harness.DrawnJoined();
  const bool withShift = note.find("Shift") != std::string::npos;
  // What the note names to aim at: a crate, else a Spiker.
  TVector3 aim;
  if (note.find("crate") != std::string::npos) {
    aim = TVector3(8.0f, 15.0f, 0.0f);
    const TTerrainObject* crate = Seated().GetMap().TopObjectAt(aim);
    ASSERT_NE(crate, nullptr);
    ASSERT_FALSE(crate->IsGround());
  } else {
    aim = TVector3(10.0f, 17.0f, 0.0f);
    ASSERT_NE(UnitAt(aim), nullptr);
  }
  const auto* screen = dynamic_cast<const TGameScreen*>(&harness.Screen());
  ASSERT_NE(screen, nullptr);
  const auto [x, y] = ScreenHarness::DisplayPointOf(TVector3(aim.x + 0.1f, aim.y + 0.1f, 0.0f));
  harness.MoveMouse(x, y);
  harness.Frame();
  if (withShift) harness.KeyDown(platform::VK_SHIFT);
  harness.Send(platform::WM_RBUTTONDOWN, 0, platform::MakeLParam(x, y));
  harness.Frame(2);
  const std::string figure = screen->GetHitChanceText();
  EXPECT_NE(figure.find("%)"), std::string::npos) << "no chance figure: \"" << figure << "\" under the note " << note;
  if (!figure.empty()) {
    EXPECT_TRUE(harness.Drew(figure));
  }
  harness.Send(platform::WM_RBUTTONUP, 0, platform::MakeLParam(x, y));
  if (withShift) harness.KeyUp(platform::VK_SHIFT);
  harness.Frame();
}

// --- the note over the played turn ------------------------------------------------------

float RoundsOf(const Combatant& unit) {
  return unit.GetWeapon() != nullptr ? unit.GetWeapon()->GetAmmunitionValue() : 0.0f;
}

// What a closing note may claim, and whether the turn did it: the facts are
// read off the world at the turn's end against its start.
struct TTurnFacts {
  // Rounds left by unit id when the note showed.
  std::map<int32_t, float> rounds;
  bool FiredBy(int32_t side) const {
    const TCombatantList& units = Seated().GetWorld().GetUnits();
    for (int32_t i = 0; i < units.Count(); ++i) {
      const Combatant* unit = units.UnitAt(i);
      if (unit == nullptr || unit->GetOwner() != side) continue;
      const auto before = rounds.find(unit->GetId());
      if (before != rounds.end() && RoundsOf(*unit) < before->second) return true;
    }
    return false;
  }
};

bool MachinaNorthOfTheWall() {
  const TCombatantList& units = Seated().GetWorld().GetUnits();
  for (int32_t i = 0; i < units.Count(); ++i) {
    const Combatant* unit = units.UnitAt(i);
    if (unit != nullptr && !unit->IsDestroyed() && unit->GetOwner() == 1 && unit->Position().y < 14.0f) return true;
  }
  return false;
}

struct TClaim {
  int32_t lesson;
  const char* words;
  std::function<bool(const TTurnFacts&)> holds;
};

void PrintTo(const TClaim& claim, std::ostream* out) { *out << "lesson " << claim.lesson << ": " << claim.words; }

class LessonClosingNoteTest : public ::testing::TestWithParam<TClaim> {};

TEST_P(LessonClosingNoteTest, TheNoteOverThePlayedTurnClaimsOnlyWhatTheTurnDid) {
  const TClaim& claim = GetParam();
  ScreenHarness harness(battle_screens::ShippedInterface());
  TutorialPlayer player(harness);
  ASSERT_NO_FATAL_FAILURE(player.Start(claim.lesson));
  const bool back = PlayUntilBackWithANote(harness, player);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(back);
  const std::string note = harness.DrawnJoined();
  TTurnFacts facts;
  const TCombatantList& units = Seated().GetWorld().GetUnits();
  for (int32_t i = 0; i < units.Count(); ++i) {
    if (const Combatant* unit = units.UnitAt(i)) facts.rounds[unit->GetId()] = RoundsOf(*unit);
  }
  const TTurnClock& clock = Seated().GetTurnClock();
  for (int32_t frame = 0; frame < 2000 && clock.GetTime() < clock.GetTurnLength() - 0.01f; ++frame) harness.Frame();
  ASSERT_GE(clock.GetTime(), clock.GetTurnLength() - 0.01f) << "the turn did not play to its end";
  ASSERT_FALSE(note.empty());
  const bool claimed = note.find(claim.words) != std::string::npos;
  EXPECT_TRUE(!claimed || claim.holds(facts)) << "the note says \"" << claim.words << "\", which the turn did not do: "
                                              << note;
}

INSTANTIATE_TEST_SUITE_P(
    Lessons, LessonClosingNoteTest,
    ::testing::Values(
        TClaim{2, "shots are fired on both sides", [](const TTurnFacts& f) { return f.FiredBy(0) && f.FiredBy(1); }},
        TClaim{3, "came through the gap", [](const TTurnFacts&) { return MachinaNorthOfTheWall(); }},
        TClaim{3, "your Grunts reacted", [](const TTurnFacts& f) { return f.FiredBy(0); }}));

}  // namespace
