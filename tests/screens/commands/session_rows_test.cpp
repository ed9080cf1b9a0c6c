// The rows bound to the shown battle session, on a first turn in which the
// marines have deployed three units; and what each of them does on a screen
// made while no battle was shown.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/string_table.h"
#include "app/text_utils.h"
#include "command_probe.h"
#include "display/display.h"
#include "display/map_view.h"
#include "screens/commands/command_rows.h"
#include "session/battle_session.h"
#include "session/first_turn_session.h"
#include "session/game.h"
#include "sim/game_record.h"
#include "sim/world.h"
#include "support/game_folder_test.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/reaction_manager.h"
#include "world/game_data.h"
#include "world/map.h"
#include "world/unit_type.h"
#include "world/weapon.h"

namespace {

using namespace command_probe;

// Runs the session's command lines as text and compares each answer with what the session, its
// record or its map reports. The fixture loads a session, deploys three units and selects the
// first, so its tests start from the same selection. Run builds a fresh command for a line, checks
// its kinds, executes it and hands it back for its answer to be read. Between runs the tests
// change the session directly, and later cases can rest on the state earlier ones left. The last
// test uses no fixture and calls the row builders with empty targets.
std::string Interface(const std::string& text) { return GetStringTable()->TranslateIn("Interface", text); }

class SessionRowsTest : public GameFolderTest {
 protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    std::string error;
    session_ = first_turn_session::LoadMarines(error);
    ASSERT_NE(session_, nullptr) << error;
    // Three separate spots along one row; a refused order ends SetUp here, before units_ is
    // filled.
    for (const float x : {4.0f, 8.0f, 12.0f}) ASSERT_TRUE(session_->GiveDeployOrder("Grunt", {x, 18, 0}));
    const TCombatantList& list = session_->GetCombatantList();
    for (int32_t i = 0; i < list.Count(); ++i) {
      Combatant* unit = list.UnitAt(i);
      // Only side 0's units are kept, in list order. The NextUnit test relies on that order for
      // its indices.
      if (unit != nullptr && unit->GetOwner() == 0) units_.push_back(unit);
    }
    ASSERT_EQ(units_.size(), 3u);
    // Tests of the selected unit mean units_[0] until they select another or clear the selection.
    ASSERT_TRUE(session_->SelectById(units_[0]->GetId()));
  }
  void TearDown() override {
    // units_ points into the session, so its entries are dead from here on. The map view is
    // destroyed for each test, though only the scale test creates one.
    session_.reset();
    TMapView::Destroy();
    GameFolderTest::TearDown();
  }

  // Builds the line against the session, checks the kinds and runs it.
  std::unique_ptr<TCommand> Run(const std::string& line, TKind kind, TValue value) {
    std::unique_ptr<TCommand> command = Build(line, session_.get());
    // Kinds are compared by name so that a failure prints words. These are EXPECTs because a fatal
    // gtest assertion cannot be used in a function that returns a value; a wrong kind is reported
    // and the command still runs.
    EXPECT_EQ(Name(KindOf(*command)), std::string(Name(kind))) << line;
    EXPECT_EQ(Name(ResultKindOf(*command)), std::string(Name(value))) << line;
    command->Execute();
    return command;
  }

  std::unique_ptr<TBattleSession> session_;
  std::vector<Combatant*> units_;
};

TEST_F(SessionRowsTest, TextsOfTheSelectedUnitAndTheRecord) {
  const TGameData& data = session_->GetWorld().GetGameData();
  // The AmmoText case below is computed from this weapon before the loop further down changes its
  // rounds.
  const TWeapon& weapon = *units_[0]->GetWeapon();
  struct TCase {
    const char* line;
    std::string text;
  };
  const TCase cases[] = {
      {"SelectedText", units_[0]->GetType().GetDisplayName()},
      {"HealthText", session_->SelectedHealthText()},
      {"AmmoText", IntToString(weapon.GetAmmunition()) + "/" + IntToString(weapon.GetMaxAmmunition())},
      {"ForceText", IntToString(session_->GetScenarioForcePoints())},
      // The map as the map folder spells it, without the record's blank.
      {"GetMapName", "Foundry"},
      {"PlayerText", session_->PlayerText()},
      // A battle under way: the seat is handed over to give orders.
      {"HandOverText", Interface("@666")},
      {"ResultText", Interface("@324")},
      {"ReasonText", session_->ReasonText()},
      {"FoodText", ""},
      {"OutOfAmmoText", ""},
  };
  for (const TCase& c : cases) EXPECT_EQ(TextOf(*Run(c.line, TKind::kResult, TValue::kText)), c.text) << c.line;
  // The HealthText case would also pass with both sides empty, so the text itself must hold
  // something.
  EXPECT_NE(session_->SelectedHealthText(), "");
  EXPECT_EQ(IntOf(*Run("SelectedType", TKind::kResult, TValue::kInt)), data.UnitTypeIndex("Grunt"));

  // A grunt's magazine holds forty: ten or fewer rounds, a quarter, are
  // shown in the red of the warnings.
  ASSERT_EQ(weapon.GetMaxAmmunition(), 40);
  // 11 and 10 rounds stand on either side of the limit: 40 / 4 = 10, so 10 gets the ^R mark and 11
  // does not. At 0 the count is still shown, not an empty text.
  const struct {
    float rounds;
    const char* text;
  } magazines[] = {{40.0f, "40/40"}, {11.0f, "11/40"}, {10.0f, "^R10/40"}, {1.0f, "^R1/40"}, {0.0f, "^R0/40"}};
  for (const auto& magazine : magazines) {
    units_[0]->GetWeapon()->SetAmmunition(magazine.rounds);
    EXPECT_EQ(TextOf(*Run("AmmoText", TKind::kResult, TValue::kText)), magazine.text);
  }
  // Rests on the loop above ending with 0 rounds; with the weapon still loaded the same line
  // answered the empty text.
  EXPECT_EQ(TextOf(*Run("OutOfAmmoText", TKind::kResult, TValue::kText)), Interface("@326"));

  session_->ClearSelection();
  // With nothing selected the answer is the number of unit types, not 0 as for the reaction
  // commands.
  EXPECT_EQ(IntOf(*Run("SelectedType", TKind::kResult, TValue::kInt)), data.GetUnitTypeCount());
  EXPECT_EQ(TextOf(*Run("AmmoText", TKind::kResult, TValue::kText)), "");
}

TEST_F(SessionRowsTest, ReactionsOfTheSelectedUnit) {
  TReactionManager& reactions = session_->GetReactionManager();
  const int32_t id = units_[0]->GetId();
  // No reaction entry yet: the codes are 0, the rule states 1.
  EXPECT_EQ(IntOf(*Run("SetCombat", TKind::kResult, TValue::kInt)), 0);
  EXPECT_EQ(IntOf(*Run("SetSighting", TKind::kResult, TValue::kInt)), 0);
  // Code 0 is also HoldFire's, so SetCombat alone cannot tell a unit without an entry from one
  // that holds fire. This query can: it is false here and true once the policy is set.
  EXPECT_FALSE(BoolOf(*Run("GetCombatReaction|HoldFire", TKind::kArgument, TValue::kBool)));

  struct TPolicyCase {
    const char* policy;
    int32_t code;
    int32_t fireRule;
  };
  // The code and the fire rule differ on purpose in the table: FireAtWill gives 1 and 2, Pursue 2
  // and 1. Only FireAtWill has rule 2.
  const TPolicyCase policies[] = {{"HoldFire", 0, 1}, {"FireAtWill", 1, 2}, {"Pursue", 2, 1}, {"Retreat", 3, 1}};
  for (const TPolicyCase& c : policies) {
    SCOPED_TRACE(c.policy);
    reactions.SetCombatReaction(id, c.policy);
    // Makes sure the policy reached the selected unit before the commands are asked about it.
    ASSERT_TRUE(session_->SelectedHasCombatPolicy(c.policy));
    // Asks for all four policies each time, so that exactly the one just set answers true.
    for (const TPolicyCase& other : policies) {
      const std::string line = std::string("GetCombatReaction|") + other.policy;
      EXPECT_EQ(BoolOf(*Run(line, TKind::kArgument, TValue::kBool)), other.code == c.code) << line;
    }
    EXPECT_EQ(IntOf(*Run("SetCombat", TKind::kResult, TValue::kInt)), c.code);
    EXPECT_EQ(IntOf(*Run("SetFireRuleStatus", TKind::kResult, TValue::kInt)), c.fireRule);
  }

  struct TSightingCase {
    const char* code;
    int32_t number;
  };
  const TSightingCase codes[] = {{"continue", 0}, {"halt", 1}, {"retreat", 2}};
  for (const TSightingCase& c : codes) {
    SCOPED_TRACE(c.code);
    reactions.SetSightingReaction(id, c.code, units_[0]->Position());
    for (const TSightingCase& other : codes) {
      const std::string line = std::string("GetSightingReaction|") + other.code;
      EXPECT_EQ(BoolOf(*Run(line, TKind::kArgument, TValue::kBool)), other.number == c.number) << line;
    }
    EXPECT_EQ(IntOf(*Run("SetSighting", TKind::kResult, TValue::kInt)), c.number);
    // The move rule is the sighting code plus one: halt is code 1 and rule 2.
    EXPECT_EQ(IntOf(*Run("SetMoveRuleStatus", TKind::kResult, TValue::kInt)), c.number + 1);
  }

  for (const char* line : {"CanCommitSuicide", "CanLayEgg", "CanEat", "HasShield"}) {
    EXPECT_FALSE(BoolOf(*Run(line, TKind::kResult, TValue::kBool))) << "a grunt: " << line;
  }

  // The reactions stay stored under the unit's id; the commands go by the selection. Rule states
  // were 1 or more for a selected unit, so their 0 here means that no unit is selected.
  session_->ClearSelection();
  for (const char* line : {"SetSighting", "SetCombat", "SetFireRuleStatus", "SetMoveRuleStatus"}) {
    EXPECT_EQ(IntOf(*Run(line, TKind::kResult, TValue::kInt)), 0) << line;
  }
  EXPECT_FALSE(BoolOf(*Run("GetCombatReaction|HoldFire", TKind::kArgument, TValue::kBool)));
}

TEST_F(SessionRowsTest, NextUnitReadsItsDirectionAsAWholeNumber) {
  // 2.9 reads as 2 (forward), 0.9 as 0 and -1.5 as -1 (both backward).
  struct TCase {
    const char* line;
    std::size_t selected;
  };
  // The cases run in order, each from the selection the one before left: forward from unit 0 to 1,
  // back to 0, then back past the start to the last, 2.
  const TCase cases[] = {{"NextUnit|2.9", 1}, {"NextUnit|0.9", 0}, {"NextUnit|-1.5", 2}};
  for (const TCase& c : cases) {
    std::unique_ptr<TCommand> command = Run(c.line, TKind::kArgument, TValue::kInt);
    // The answer is 1 whichever way the selection moved; only the selection shows the direction.
    EXPECT_EQ(IntOf(*command), 1) << c.line;
    EXPECT_EQ(session_->GetCombatantList().GetSelected(), units_[c.selected]) << c.line;
  }
}

TEST_F(SessionRowsTest, ScoreLinesNameEachSideAndTheScenarioIsNamed) {
  TGameRecord& record = session_->GetGameRecord();
  const int32_t own = record.GetPlayerNumber();
  ASSERT_TRUE(own == 0 || own == 1);
  record.SetPlayerName("Ada");
  // The empty name brings out the language's name for that side, which otherLine expects.
  record.SetOpponentName("");
  // The two values show rounding to the nearest whole number: 12.4 becomes 12 and 7.6 becomes 8,
  // where cutting off would give 7.
  record.SetSideValue(12.4f, own);
  record.SetSideValue(7.6f, 1 - own);
  // Player one's line is the local player's only when he plays side one;
  // a side the record names nobody for gets the language's name for it.
  const std::string ownLine = "Ada: 12";
  // The language must be set and the section loaded before otherLine is put together, as the check
  // against the English words below depends on both.
  GetStringTable()->SetLanguage("ENG");
  ASSERT_TRUE(GetStringTable()->EnsureSection("Interface"));
  const std::string otherLine = Interface(own == 0 ? "@319" : "@318") + ": 8";
  const std::string one = TextOf(*Run("OneScoreText", TKind::kResult, TValue::kText));
  const std::string two = TextOf(*Run("TwoScoreText", TKind::kResult, TValue::kText));
  // Lines go by side, not by who is local: with own 0 the first line is Ada's, with own 1 the
  // second.
  EXPECT_EQ(own == 0 ? one : two, ownLine);
  EXPECT_EQ(own == 0 ? two : one, otherLine);
  EXPECT_EQ(otherLine, std::string(own == 0 ? "Player 2" : "Player 1") + ": 8");

  record.SetScenarioType("Skirmish");
  EXPECT_EQ(TextOf(*Run("ScenarioText", TKind::kResult, TValue::kText)), "Skirmish");
  // A type with a text in the string table is shown translated, while Skirmish above came back as
  // written.
  record.SetScenarioType("WipeOut");
  EXPECT_EQ(TextOf(*Run("ScenarioText", TKind::kResult, TValue::kText)), Interface("@30"));
}

TEST_F(SessionRowsTest, ViewTogglesAndScale) {
  // The starting states are read, not assumed, so the checks hold whichever way the map begins.
  const bool walls = session_->GetMap().WallsToggled();
  const bool objects = session_->GetMap().ObjectsToggled();
  Run("ToggleWallView", TKind::kCallback, TValue::kNone);
  EXPECT_NE(session_->GetMap().WallsToggled(), walls);
  Run("ToggleFeatureView", TKind::kCallback, TValue::kNone);
  EXPECT_NE(session_->GetMap().ObjectsToggled(), objects);

  // Scale acts on the map view, which must exist first. Its answer is 0 either way, so the changed
  // zoom is what shows that it worked.
  TMapView::Create(nullptr);
  const float zoom = TMapView::Instance()->GetZoom();
  EXPECT_EQ(IntOf(*Run("Scale|0.5", TKind::kArgument, TValue::kInt)), 0);
  EXPECT_NE(TMapView::Instance()->GetZoom(), zoom);
}

TEST_F(SessionRowsTest, ConcedeWithFalseOnlyStoresTheFlag) {
  // The game object is shared, so an earlier request is wiped; otherwise the empty check below
  // could fail on it.
  TGame::Instance()->RequestScreen("");
  std::unique_ptr<TCommand> command = Run("Concede|no", TKind::kArgument, TValue::kInt);
  EXPECT_FALSE(session_->GetGameRecord().IsConceded());
  EXPECT_EQ(TGame::Instance()->GetRequestedScreen(), "");
  // A capital Y counts as yes. Only this run marks the record and asks for another screen.
  Run("Concede|Yes", TKind::kArgument, TValue::kInt);
  EXPECT_TRUE(session_->GetGameRecord().IsConceded());
  EXPECT_EQ(TGame::Instance()->GetRequestedScreen(), "Intro Screen");
}

// A screen made while no battle was shown: every session command does
// nothing and answers false, 0 or the empty text, whatever it is given.
TEST(SessionRowsWithoutSessionTest, EveryCommandDoesNothingAndAnswersNothing) {
  TCommandRows rows;
  AddSessionRows(rows);
  // With an empty table the loop below would pass without checking anything.
  ASSERT_FALSE(rows.empty());
  for (const auto& [name, builder] : rows) {
    SCOPED_TRACE(name);
    const std::vector<std::string> tokens = {name, "1"};
    std::unique_ptr<TCommand> command = builder(TCommandTargets{}, TCommandArguments(tokens));
    ASSERT_NE(command, nullptr);
    // The builder gives a real command even without a session, so the command's own code has to
    // cope with the missing one.
    EXPECT_FALSE(command->IsNull());
    // Each argument type is tried in turn. The text is spelled as std::string because a bare
    // literal would convert to bool in preference to it.
    if (TArgumentCommand* argument = command->AsArgumentCommand()) {
      argument->SetArgument(true);
      argument->SetArgument(int32_t{3});
      argument->SetArgument(0.5f);
      argument->SetArgument(std::string("HoldFire"));
    }
    command->Execute();
    switch (ResultKindOf(*command)) {
      case TValue::kBool:
        EXPECT_FALSE(BoolOf(*command));
        break;
      case TValue::kInt:
        EXPECT_EQ(IntOf(*command), 0);
        break;
      case TValue::kText:
        EXPECT_EQ(TextOf(*command), "");
        break;
      case TValue::kNone:
        // A command without a result kind must not offer a result side at all.
        EXPECT_EQ(command->AsResultCommand(), nullptr);
        break;
    }
  }
  // Through the interpreter, as a screen builds them.
  EXPECT_EQ(TextOf(*Build("PlayerText")), "");
  // Read without Execute: the empty answers hold from the moment the command is built.
  EXPECT_FALSE(BoolOf(*Build("CanEat")));
}

}  // namespace
