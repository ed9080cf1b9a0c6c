// The game's command table follows the one order of names: every row's name
// is in it, the table takes the rows in that order, and names outside it or
// structural words never become rows.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "screens/commands/command_names.h"
#include "screens/commands/game_command_table.h"
#include "ui/commands/command.h"

namespace {

// The builder ignores its targets and arguments and makes a new null command on each call, which
// is enough where only the names of the rows matter.
TCommandTable::Builder NullBuilder() {
  return [](const TCommandTargets&, const TCommandArguments&) -> std::unique_ptr<TCommand> {
    return std::make_unique<TNullCommand>();
  };
}

TEST(GameCommandNamesTest, TheOrderHoldsEachNameOnceWithTheStructuralWordsAtTheirPlaces) {
  const std::vector<std::string>& names = GameCommandNames();
  ASSERT_EQ(names.size(), 212u);
  // A set drops duplicates, so equal sizes mean that no name occurs twice.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
  EXPECT_EQ(GameCommandIndex("Null"), 0);
  EXPECT_EQ(GameCommandIndex("Composite"), 184);
  // -1 is the answer for a name without a place in the order.
  EXPECT_EQ(GameCommandIndex("End"), -1);
  EXPECT_EQ(GameCommandIndex("WarpMode"), 199);
  // The ways out that ask first come after the others.
  EXPECT_EQ(GameCommandIndex("GameMenu"), 200);
  EXPECT_EQ(GameCommandIndex("AskQuitGame"), 201);
  EXPECT_EQ(GameCommandIndex("GetMailServer"), 202);
  EXPECT_EQ(GameCommandIndex("LeaveBeforeBattle"), 203);
  EXPECT_EQ(GameCommandIndex("AskLeaveDesigner"), 206);
  EXPECT_EQ(GameCommandIndex("RoundsWarning"), 207);
  EXPECT_EQ(GameCommandIndex("UnfiredAttacks"), 208);
  EXPECT_EQ(GameCommandIndex("LeaveDesignerForm"), 209);
  EXPECT_EQ(GameCommandIndex("LeaveHandOver"), 210);
  EXPECT_EQ(GameCommandIndex("HandOverText"), 211);
  // Looks each name up again, so the lookup and the list cannot drift apart unnoticed.
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(GameCommandIndex(names[i]), static_cast<int>(i));
}

TEST(GameCommandTableTest, EveryRowIsANameOfTheOrderAndTheTableTakesThemInThatOrder) {
  const TCommandRows rows = GameCommandRows();
  ASSERT_FALSE(rows.empty());
  for (const auto& [name, builder] : rows) {
    EXPECT_GE(GameCommandIndex(name), 0) << name << " is not a command name";
    EXPECT_TRUE(builder) << name;
    EXPECT_FALSE(TCommandTable::IsStructuralWord(name)) << name;
  }
  std::vector<std::string> added;
  // The second argument collects the names in the order in which the table took them.
  const TCommandTable table = BuildCommandTable(rows, &added);
  EXPECT_EQ(added.size(), rows.size());
  EXPECT_EQ(table.GetSize(), rows.size());
  // Starts at 1 to compare each name with the one before it. The strict comparison also rules out
  // a name taken twice.
  for (std::size_t i = 1; i < added.size(); ++i) {
    EXPECT_LT(GameCommandIndex(added[i - 1]), GameCommandIndex(added[i])) << added[i - 1] << ", " << added[i];
  }
  for (const std::string& name : added) EXPECT_NE(table.Find(name), nullptr) << name;
  EXPECT_EQ(GetGameCommandTable().GetSize(), table.GetSize());
}

TEST(GameCommandTableTest, RowsOutsideTheOrderAndStructuralWordsAreLeftOut) {
  TCommandRows rows;
  // "Null" and "Composite" have places in the order, so they are refused as structural words,
  // while "NotACommand" has no place at all.
  for (const char* name : {"WarpMode", "Null", "Composite", "End", "NotACommand", "Back", "SetCombatReaction"}) {
    rows[name] = NullBuilder();
  }
  std::vector<std::string> added;
  const TCommandTable table = BuildCommandTable(rows, &added);
  // "WarpMode" was listed first above and comes out last, which shows that the order of names
  // decides and not the order of adding.
  EXPECT_EQ(added, (std::vector<std::string>{"SetCombatReaction", "Back", "WarpMode"}));
  EXPECT_EQ(table.Find("NotACommand"), nullptr);
  EXPECT_EQ(table.Find("Null"), nullptr);
}

}  // namespace
