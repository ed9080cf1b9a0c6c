// The computer opponent's mission script: how a line is split and checked,
// which turn and which difficulty level it runs on, what each bad field
// tells, and that a group's members are reached through their records.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../world/test_world_objects.h"
#include "ai/ai_player.h"
#include "app/files.h"
#include "app/log.h"
#include "level_mode.h"
#include "platform/window.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/game_mode.h"
#include "sim/clock.h"
#include "sim/world.h"
#include "support/temp_folder.h"

namespace {

class AIScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    player_.SetErrorSink([this](const std::string& text) { errors_.push_back(text); });
  }
  void TearDown() override { TGame::DestroyInstance(); }

  // The mission's scenario with the sections given.
  void Load(const std::string& sections) {
    folder_.Write("mission.cfg", "# mission\n[Description]\nAI Race = mech\n" + sections);
    player_.LoadScenarioConfig("mission.cfg");
    player_.LoadPatrolRoutes();
    player_.LoadGroups();
  }
  std::vector<std::string> RunOnTurn(const std::string& instructions, int32_t turn) {
    Load("[Instructions]\n" + instructions + "\n");
    session_.GetTurnClock().SetTurn(turn);
    errors_.clear();
    player_.RunInstructions(session_);
    return errors_;
  }
  // A unit of the computer side the world knows, with its record.
  void AddLiveUnit(int32_t id, const std::string& scriptId, float endurance = 10.0f) {
    auto object = std::make_unique<world_test::TTestCrate>(TVector3(3.0f, 4.0f, 0.0f), "Crate", endurance);
    object->SetId(id);
    TNewObjects objects;
    objects.push_back(std::move(object));
    session_.GetWorld().AddObjects(objects);
    player_.Records().push_back(std::make_unique<TAIUnitRecord>(id, scriptId));
  }

  TTempFolder folder_;
  TBattleSession session_{1};
  TAIPlayer player_;
  std::vector<std::string> errors_;
};

struct TLineCase {
  const char* line;
  int32_t turn;
  std::vector<std::string> errors;
};

// No group is declared, so a line that passes its checks does nothing more.
TEST_F(AIScriptTest, EachLineIsCheckedInItsOrderAndToldWithTheRebuiltLine) {
  const std::vector<TLineCase> cases = {
      {"Fire|id = a|10,12|turn = 2", 2, {"Not enough fields in: Fire | id = a | 10,12 | turn = 2"}},
      {"Move|id = a|10,12|turn = 2|5", 2, {"Not enough fields in: Move | id = a | 10,12 | turn = 2 | 5"}},
      // Empty fields do not count.
      {"Move||10,12|turn = 1", 1, {"Not enough fields in: Move | 10,12 | turn = 1"}},
      {"Fire|id = a|10,12|3|turn = 2", 2, {}},
      {"Explode|id = a|turn = 2", 2, {}},
      {"Explode|id = a|9,9|turn = 2", 2, {"Not enough fields in: Explode | id = a | 9,9 | turn = 2"}},
      {"Hold|id = a|2|turn=1", 1, {}},
      {"Dance|id = a|2|turn = 1", 1, {}},
      // The turn is checked before anything else and runs on no turn.
      {"Move|id = |10,12|turn = 0", 0, {"Invalid Turn Info: Move | id = | 10,12 | turn = 0"}},
      {"Move|id = a|10,12|turn = 0.5", 0, {"Invalid Turn Info: Move | id = a | 10,12 | turn = 0.5"}},
      {"Move|id = a|10,12|turn 3", 3, {"Invalid Turn Info: Move | id = a | 10,12 | turn 3"}},
      {"Move|id = a|10,12|when = 3", 3, {"Invalid Turn Info: Move | id = a | 10,12 | when = 3"}},
      // Lines of other turns are passed over without a word.
      {"Move|id = |10,12|turn = 3", 2, {}},
      {"Move|id = |10,12|turn = 3", 3, {"Invalid ID Info: Move | id = | 10,12 | turn = 3"}},
      {"Move|name = a|10,12|turn = 3", 3, {"Invalid ID Info: Move | name = a | 10,12 | turn = 3"}},
      // A line of separators has no keyword.
      {"| |\t|", 1, {}},
      // The line is text, never a format.
      {"Move|id = %s%n|1,1|turn = %d", 1, {"Invalid Turn Info: Move | id = %s%n | 1,1 | turn = %d"}},
  };
  for (const TLineCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(RunOnTurn(c.line, c.turn), c.errors);
  }
}

TEST_F(AIScriptTest, AnErrorIsToldOncePerTurn) {
  const std::string twice = "Move|id = a|1,1|turn = 0\nMove|id = a|1,1|turn = 0\nMove|id = b|1,1|turn = 0";
  EXPECT_EQ(RunOnTurn(twice, 2), std::vector<std::string>({"Invalid Turn Info: Move | id = a | 1,1 | turn = 0",
                                                            "Invalid Turn Info: Move | id = b | 1,1 | turn = 0"}));
  errors_.clear();
  player_.RunInstructions(session_);
  EXPECT_EQ(errors_.size(), 2U);
}

TEST_F(AIScriptTest, NumberTexts) {
  const std::vector<std::pair<const char*, bool>> cases = {
      {"0", true},   {"0.0", true}, {"00", false}, {"-0", false}, {"0.00", false}, {"", false},
      {"1", true},   {"-3", true},  {"2.5", true}, {"7abc", true}, {"abc", false},  {"nan", false},
      {"inf", false}, {"1e999", false}};
  for (const auto& [text, number] : cases) EXPECT_EQ(IsNumberText(text), number) << text;
}

TEST_F(AIScriptTest, FieldValues) {
  EXPECT_EQ(GetFieldValue("turn = 3", "turn"), "3");
  EXPECT_EQ(GetFieldValue("turn=1", "turn"), "1");
  EXPECT_EQ(GetFieldValue("id = scouts 2", "id"), "scouts 2");
  EXPECT_EQ(GetFieldValue("id =", "id"), "");
  // The key need not stand at the start; only its first occurrence goes.
  EXPECT_EQ(GetFieldValue("xid = a", "id"), "x  a");
  EXPECT_EQ(GetFieldValue("id = idle", "id"), "idle");
}

TEST_F(AIScriptTest, FieldChecks) {
  const std::vector<std::string> line = {"Line"};
  struct TCheck {
    bool (TAIPlayer::*check)(const std::string&, const std::vector<std::string>&);
    const char* field;
    bool accepted;
    const char* message;
  };
  const std::vector<TCheck> cases = {
      {&TAIPlayer::ParsePositionField, "10,12", true, ""},
      {&TAIPlayer::ParsePositionField, " -1.5 , 0 ", true, ""},
      {&TAIPlayer::ParsePositionField, "10", false, "Invalid Position: Line"},
      {&TAIPlayer::ParsePositionField, "1,2,3", false, "Invalid Position: Line"},
      {&TAIPlayer::ParsePositionField, "a,2", false, "Invalid Position: Line"},
      {&TAIPlayer::ParseSightingCode, "halt", true, ""},
      {&TAIPlayer::ParseSightingCode, "retreat", true, ""},
      {&TAIPlayer::ParseSightingCode, "Halt", false, "Invalid Sighting Code: Line"},
      {&TAIPlayer::ParseCombatCode, "HoldFire", true, ""},
      {&TAIPlayer::ParseCombatCode, "holdfire", false, "Invalid Combat Code: Line"},
      {&TAIPlayer::ParseNumberField, "4", true, ""},
      {&TAIPlayer::ParseNumberField, "four", false, "Invalid Number: Line"},
      {&TAIPlayer::ParseDifficultyField, "level = 1,3", true, ""},
      {&TAIPlayer::ParseDifficultyField, "level=2", true, ""},
      {&TAIPlayer::ParseDifficultyField, "level = 1,2,3,1", false, "Invalid Difficulty Level: Line"},
      {&TAIPlayer::ParseDifficultyField, "level = 1,x", false, "Invalid Difficulty Level: Line"},
      {&TAIPlayer::ParseDifficultyField, "level 1", false, "Invalid Difficulty Level: Line"},
  };
  for (const TCheck& c : cases) {
    SCOPED_TRACE(c.field);
    errors_.clear();
    // Each check is a new turn's: the same message may come again.
    player_.RunInstructions(session_);
    EXPECT_EQ((player_.*c.check)(c.field, line), c.accepted);
    EXPECT_EQ(errors_, c.accepted ? std::vector<std::string>() : std::vector<std::string>({c.message}));
  }
}

TEST_F(AIScriptTest, CountsAreTruncatedAndCappedAtAHundred) {
  const std::vector<std::string> line = {"Fire", "id = a", "1,1", "x", "turn = 2"};
  const std::vector<std::tuple<const char*, int32_t, bool>> cases = {
      {"10", 10, false}, {"2.9", 2, false},  {"100", 100, false}, {"100.7", 100, false},
      {"101", 100, true}, {"1e9", 100, true}, {"-3", 0, false},    {"many", 0, true}};
  for (const auto& [field, count, told] : cases) {
    SCOPED_TRACE(field);
    errors_.clear();
    player_.RunInstructions(session_);
    EXPECT_EQ(player_.ParseCount(field, line), count);
    EXPECT_EQ(errors_, told ? std::vector<std::string>({"Invalid Number: Fire | id = a | 1,1 | x | turn = 2"})
                            : std::vector<std::string>());
  }
}

// A keyword no executor takes is told once the line reaches a member with
// a live unit; members without records, records whose unit is gone and
// members whose wreck still lies in the world are passed over.
TEST_F(AIScriptTest, AnUnknownKeywordIsToldOnlyWhenItReachesALiveMember) {
  AddLiveUnit(41, "u1");
  AddLiveUnit(42, "fallen", 0.0f);
  player_.Records().push_back(std::make_unique<TAIUnitRecord>(77, "gone"));
  const std::string groups =
      "[Groups]\nGroup|id = dead|id = gone|id = nobody|id = fallen\nGroup|id = live|id = gone|id = u1\n";
  const std::string both = "Dance|id = dead|1|turn = 2\nDance|id = live|1|turn = 2\nDance|id = none|1|turn = 2\n";
  Load(groups + "[Instructions]\n" + both);
  session_.GetTurnClock().SetTurn(2);
  player_.RunInstructions(session_);
  EXPECT_EQ(errors_, std::vector<std::string>({"AI Command Error: Dance | id = live | 1 | turn = 2"}));
  // Another turn: nothing runs.
  errors_.clear();
  session_.GetTurnClock().SetTurn(3);
  player_.RunInstructions(session_);
  EXPECT_TRUE(errors_.empty());
}

// Of two groups of one name, only the first is commanded.
TEST_F(AIScriptTest, TwoGroupsOfOneNameCommandOnlyTheFirst) {
  AddLiveUnit(41, "u1");
  Load("[Groups]\nGroup|id = g|id = nobody\nGroup|id = g|id = u1\n[Instructions]\nDance|id = g|1|turn = 2\n");
  ASSERT_EQ(player_.Groups().size(), 2U);
  EXPECT_EQ(player_.FindGroup("g"), 0);
  EXPECT_EQ(player_.FindGroup("G"), -1);
  session_.GetTurnClock().SetTurn(2);
  player_.RunInstructions(session_);
  EXPECT_TRUE(errors_.empty());
}

// The level filter takes every listed level, even of a field that fails
// its check; the type and the place are checked only on a level that
// runs (the rules here know no unit type, so each such line is told).
TEST_F(AIScriptTest, DeployLinesRunOnTheirTurnAtTheirLevels) {
  const std::string lines =
      "Deploy|Grunt|id = g1|5,5|level = 1,3|turn = 1\n"
      "Deploy|Grunt|id = g2|6,5|level = 2,3,1,2|turn = 1\n"
      "Deploy|Grunt|id = g3|7,5|level = 2|turn = 2\n";
  const std::string g1 = "Invalid Unit Type: Deploy | Grunt | id = g1 | 5,5 | level = 1,3 | turn = 1";
  const std::string g2 = "Invalid Unit Type: Deploy | Grunt | id = g2 | 6,5 | level = 2,3,1,2 | turn = 1";
  const std::string g2Level = "Invalid Difficulty Level: Deploy | Grunt | id = g2 | 6,5 | level = 2,3,1,2 | turn = 1";
  EXPECT_EQ(player_.GetDifficulty(), 1);
  const std::vector<std::vector<std::string>> expected = {{g1, g2Level, g2}, {g2Level, g2}, {g1, g2Level, g2}};
  for (int32_t level = 1; level <= 3; ++level) {
    SCOPED_TRACE(level);
    TGame::Instance()->AdoptMode(std::make_unique<ai_test::TLevelMode>(level));
    EXPECT_EQ(player_.GetDifficulty(), level);
    EXPECT_EQ(RunOnTurn(lines, 1), expected[static_cast<std::size_t>(level - 1)]);
  }
}

TEST_F(AIScriptTest, DeployLinesShortOfFieldsAreRefusedBeforeTheyAreRead) {
  const std::vector<TLineCase> cases = {
      {"Deploy", 1, {"Not enough fields in: Deploy"}},
      {"Deploy|Grunt|id = g1|5,5|turn = 1", 1, {"Not enough fields in: Deploy | Grunt | id = g1 | 5,5 | turn = 1"}},
      {"Deploy|Grunt|id = g1|5,5|level = 1||turn = 1", 1,
       {"Invalid Unit Type: Deploy | Grunt | id = g1 | 5,5 | level = 1 | turn = 1"}},
      {"Deploy|Grunt|id = g1|5|level = 1|turn = 0", 1,
       {"Invalid Turn Info: Deploy | Grunt | id = g1 | 5 | level = 1 | turn = 0"}},
      {"Deploy|Grunt|name = g1|5,5|level = 1|turn = 1|off", 1,
       {"Invalid ID Info: Deploy | Grunt | name = g1 | 5,5 | level = 1 | turn = 1 | off",
        "Invalid Unit Type: Deploy | Grunt | name = g1 | 5,5 | level = 1 | turn = 1 | off"}},
  };
  for (const TLineCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(RunOnTurn(c.line, c.turn), c.errors);
  }
}

// Without a window nobody could close a message box: the text goes to the
// log, and the run goes on.
TEST_F(AIScriptTest, WithoutAWindowTheErrorIsLogged) {
  if (!platform::IsHeadless() && platform::GetMainWindow() != nullptr) GTEST_SKIP() << "a window is open";
  TAIPlayer player;
  player.ReportAIScriptError("Invalid Turn Info: %s", {"Move", "id = a", "1,1", "turn = 0"});
  TTextBuffer log;
  ASSERT_TRUE(log.Load(GetLogPath()));
  EXPECT_NE(log.Text().find("Invalid Turn Info: Move | id = a | 1,1 | turn = 0\n"), std::string::npos);
}

}  // namespace
