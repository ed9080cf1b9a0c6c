// Scripts far beyond what a mission says: a section is read up to its line
// bound, a group keeps each member once and at most its member bound, and
// the orders the lines give stop where an orders file stops taking them.
// Lookups by name keep answering the first match after the lists change.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ai/ai_group.h"
#include "ai/ai_player.h"
#include "app/files.h"
#include "app/log.h"
#include "level_mode.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "sim/clock.h"
#include "support/temp_folder.h"
#include "units/order_list.h"

namespace {

std::string Log() {
  TTextBuffer log;
  return log.Load(GetLogPath()) ? log.Text() : std::string();
}

class AIScriptBoundsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    player_.SetErrorSink([this](const std::string& text) { errors_.push_back(text); });
  }
  void TearDown() override { TGame::DestroyInstance(); }

  void Load(const std::string& sections) {
    folder_.Write("mission.cfg", "# mission\n[Description]\nAI Race = mech\n" + sections);
    player_.Clear();
    player_.LoadScenarioConfig("mission.cfg");
    player_.LoadGroups();
  }
  const TAIGroup* Group(const std::string& name) const {
    const int32_t index = player_.FindGroup(name);
    return index < 0 ? nullptr : player_.Groups()[static_cast<std::size_t>(index)].get();
  }
  static std::vector<std::string> Members(const TAIGroup& group) {
    std::vector<std::string> members;
    for (int32_t i = 0; i < group.GetMemberCount(); ++i) members.push_back(group.GetMember(i));
    return members;
  }

  TTempFolder folder_;
  TBattleSession session_{1};
  TAIPlayer player_;
  std::vector<std::string> errors_;
};

// 100,000 "Deploy" lines of the turn: the first 2,048 are read (each told,
// as the rules here know no unit type), the rest are passed over with a
// word in the log, and no order is given for a type the game does not know.
TEST_F(AIScriptBoundsTest, AHundredThousandDeployLinesAreReadUpToTheLineBound) {
  constexpr int32_t kLines = 100000;
  std::string lines;
  for (int32_t i = 0; i < kLines; ++i) {
    lines += "Deploy|Grunt|id = d" + std::to_string(i) + "|" + std::to_string(2 + i % 20) + ",5|level = 1|turn = 1\n";
  }
  Load("[Instructions]\n" + lines);
  TGame::Instance()->AdoptMode(std::make_unique<ai_test::TLevelMode>(1));
  session_.GetTurnClock().SetTurn(1);
  player_.RunInstructions(session_);
  ASSERT_EQ(errors_.size(), 2048U);
  EXPECT_EQ(errors_.front(), "Invalid Unit Type: Deploy | Grunt | id = d0 | 2,5 | level = 1 | turn = 1");
  EXPECT_EQ(errors_.back(), "Invalid Unit Type: Deploy | Grunt | id = d2047 | 9,5 | level = 1 | turn = 1");
  EXPECT_NE(Log().find("AI: the section \"Instructions\" of the scenario has more than 2048 lines; the rest are "
                       "not read.\n"),
            std::string::npos);
  EXPECT_EQ(session_.GetOrderList().CollectOrders().size(), 0U);
  // The next turn reads the same lines again, and tells them again.
  errors_.clear();
  player_.RunInstructions(session_);
  EXPECT_EQ(errors_.size(), 2048U);
}

// A line naming one member 700,000 times (a line of 7 MB), and a group of
// 300 different members: each member once, at most 256, in their order.
TEST_F(AIScriptBoundsTest, AGroupKeepsEachMemberOnceAndAtMostTheMemberBound) {
  std::string repeated = "Group|id = strike";
  for (int32_t i = 0; i < 700000; ++i) repeated += "|id = s1";
  std::string many = "Group|id = crowd";
  std::vector<std::string> firstMembers;
  for (int32_t i = 0; i < 300; ++i) {
    many += "|id = u" + std::to_string(i) + "|id = u" + std::to_string(i);
    if (i < 256) firstMembers.push_back("u" + std::to_string(i));
  }
  Load("[Groups]\n" + repeated + "\nGroup|id = pair|id = a|id = b|id = a\n" + many + "\n");
  ASSERT_NE(Group("strike"), nullptr);
  EXPECT_EQ(Members(*Group("strike")), std::vector<std::string>({"s1"}));
  ASSERT_NE(Group("pair"), nullptr);
  EXPECT_EQ(Members(*Group("pair")), std::vector<std::string>({"a", "b"}));
  ASSERT_NE(Group("crowd"), nullptr);
  EXPECT_EQ(Members(*Group("crowd")), firstMembers);
  EXPECT_NE(Log().find("AI: the group \"crowd\" has more than 256 members; "), std::string::npos);
  EXPECT_EQ(Log().find("AI: the group \"strike\" has more than"), std::string::npos);
}

// The first of two groups of one name answers; a mission loaded after a
// clear answers by its own groups only, however many the earlier one had.
TEST_F(AIScriptBoundsTest, LookupsFollowTheGroupsAndRecordsAsTheyChange) {
  Load("[Groups]\nGroup|id = A|id = x\nGroup|id = B|id = y\nGroup|id = A|id = z\n");
  EXPECT_EQ(player_.FindGroup("A"), 0);
  EXPECT_EQ(player_.FindGroup("B"), 1);
  EXPECT_EQ(player_.FindGroup("C"), -1);
  Load("[Groups]\nGroup|id = C|id = x\nGroup|id = D|id = y\nGroup|id = B|id = z\n");
  EXPECT_EQ(player_.FindGroup("A"), -1);
  EXPECT_EQ(player_.FindGroup("C"), 0);
  EXPECT_EQ(player_.FindGroup("B"), 2);
  // Records appended one by one are found as they come.
  EXPECT_EQ(player_.FindUnitById("r1"), -1);
  player_.Records().push_back(std::make_unique<TAIUnitRecord>(11, "r1"));
  EXPECT_EQ(player_.FindUnitById("r1"), 0);
  player_.Records().push_back(std::make_unique<TAIUnitRecord>(12, "r2"));
  player_.Records().push_back(std::make_unique<TAIUnitRecord>(13, "r1"));
  EXPECT_EQ(player_.FindUnitById("r2"), 1);
  EXPECT_EQ(player_.FindUnitById("r1"), 0);
  // A name whose first entry was replaced is found at its next one.
  player_.Records()[0] = std::make_unique<TAIUnitRecord>(14, "r3");
  EXPECT_EQ(player_.FindUnitById("r1"), 2);
  EXPECT_EQ(player_.FindUnitById("r3"), 0);
}

}  // namespace
