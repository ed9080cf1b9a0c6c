// The README's table of controls against the screens it speaks of: every key
// it names for the game screen or the deployment screen is a key that screen
// takes, and every key the screen takes is in the table, so a key added to a
// screen or dropped from it shows here until the table is brought along.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/key_map.h"
#include "battle_screens.h"
#include "screens/deployment_screen.h"
#include "screens/game_screen.h"
#include "support/screen_harness.h"

namespace {

using testing_screens::ScreenHarness;

// The README's cell of a screen that does not take the control.
constexpr const char* kNotHere = "—";
constexpr const char* kRange = "–";

struct ControlsTable {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
};

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The cells of a table line "| a | b |".
std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::size_t start = line.find('|');
  while (start != std::string::npos) {
    const std::size_t end = line.find('|', start + 1);
    if (end == std::string::npos) break;
    cells.push_back(Trimmed(line.substr(start + 1, end - start - 1)));
    start = end;
  }
  return cells;
}

// The table whose header's first cell is "Control"; empty when there is none.
ControlsTable ReadControlsTable(const std::string& markdown) {
  ControlsTable table;
  std::istringstream lines(markdown);
  std::string line;
  bool inTable = false;
  while (std::getline(lines, line)) {
    const bool tableLine = Trimmed(line).rfind('|', 0) == 0;
    if (!inTable) {
      const std::vector<std::string> cells = tableLine ? Cells(line) : std::vector<std::string>();
      if (!cells.empty() && cells.front() == "Control") {
        table.header = cells;
        inTable = true;
      }
      continue;
    }
    if (!tableLine) break;
    std::vector<std::string> cells = Cells(line);
    // The line under the header.
    if (!cells.empty() && cells.front().find_first_not_of("-:") == std::string::npos) continue;
    table.rows.push_back(std::move(cells));
  }
  return table;
}

// The keys a first cell names, each in backticks, spelled as the key map
// names them (case aside; "Ctrl" is control). "`0`–`5`" names every key
// from 0 to 5.
std::vector<std::string> NamedKeys(const std::string& cell) {
  std::vector<std::string> keys;
  std::size_t open = cell.find('`');
  std::size_t previousEnd = std::string::npos;
  while (open != std::string::npos) {
    const std::size_t close = cell.find('`', open + 1);
    if (close == std::string::npos) break;
    std::string key = Lower(cell.substr(open + 1, close - open - 1));
    if (key == "ctrl") key = "control";
    const bool range = previousEnd != std::string::npos && cell.substr(previousEnd, open - previousEnd) == kRange;
    if (range && keys.back().size() == 1 && key.size() == 1) {
      for (char between = static_cast<char>(keys.back()[0] + 1); between < key[0]; ++between) {
        keys.emplace_back(1, between);
      }
    }
    keys.push_back(key);
    previousEnd = close + 1;
    open = cell.find('`', previousEnd);
  }
  return keys;
}

// The keys of the rows whose cell in the screen's column says what they do.
std::set<std::string> KeysOfColumn(const ControlsTable& table, const std::string& column) {
  const auto at = std::find(table.header.begin(), table.header.end(), column);
  std::set<std::string> keys;
  if (at == table.header.end()) return keys;
  const auto index = static_cast<std::size_t>(at - table.header.begin());
  for (const std::vector<std::string>& row : table.rows) {
    if (row.size() <= index || row[index].empty() || row[index] == kNotHere) continue;
    for (const std::string& key : NamedKeys(row.front())) keys.insert(key);
  }
  return keys;
}

std::string ReadReadme() {
  std::ifstream in(std::filesystem::path(DVX_DATA_DIR).parent_path() / "README.md");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::set<std::string> Lowered(const std::vector<std::string>& names) {
  std::set<std::string> lowered;
  for (const std::string& name : names) lowered.insert(Lower(name));
  return lowered;
}

std::set<std::string> KeyMapNames() {
  std::set<std::string> names;
  for (const auto& [code, key] : GetKeyMap()->GetKeyTable()) names.insert(Lower(key.GetName()));
  return names;
}

std::string Listed(const std::set<std::string>& keys) {
  std::string text;
  for (const std::string& key : keys) text += " " + key;
  return text;
}

// The README's keys of the column against the keys the screen takes, both
// ways, and each a key the keyboard has.
void ExpectTableMatches(const std::string& column, const TScreen& screen) {
  const std::set<std::string> named = KeysOfColumn(ReadControlsTable(ReadReadme()), column);
  const std::set<std::string> taken = Lowered(screen.TakenKeys());
  ASSERT_FALSE(named.empty()) << "README.md has no controls table with a \"" << column << "\" column";
  std::set<std::string> notTaken;
  std::set_difference(named.begin(), named.end(), taken.begin(), taken.end(),
                      std::inserter(notTaken, notTaken.end()));
  std::set<std::string> notNamed;
  std::set_difference(taken.begin(), taken.end(), named.begin(), named.end(),
                      std::inserter(notNamed, notNamed.end()));
  EXPECT_TRUE(notTaken.empty()) << column << " does not take:" << Listed(notTaken);
  EXPECT_TRUE(notNamed.empty()) << column << " takes keys the README's table leaves out:" << Listed(notNamed);
  const std::set<std::string> keyboard = KeyMapNames();
  for (const std::string& key : named) EXPECT_TRUE(keyboard.count(key) == 1) << key << " is no key of the key map";
}

TEST(ReadmeControlsTableTest, ReadsTheKeysOfEachScreensColumn) {
  const std::string markdown =
      "Text before\n"
      "| Control | Game screen | Deployment screen |\n"
      "|---|---|---|\n"
      "| Left click | select | place |\n"
      "| `Ctrl` + click | at the point | — |\n"
      "| `0`–`3`, `Q` | — | choose |\n"
      "| Wheel, `+` `-` | zoom | zoom |\n"
      "\n"
      "| Control | Other |\n"
      "|---|---|\n"
      "| `X` | not this table |\n";
  const ControlsTable table = ReadControlsTable(markdown);
  EXPECT_EQ(table.rows.size(), 4U);
  EXPECT_EQ(KeysOfColumn(table, "Game screen"), (std::set<std::string>{"control", "+", "-"}));
  EXPECT_EQ(KeysOfColumn(table, "Deployment screen"), (std::set<std::string>{"0", "1", "2", "3", "q", "+", "-"}));
  EXPECT_TRUE(KeysOfColumn(table, "Designer").empty());
}

TEST(ReadmeControlsTableTest, NamesKeysInBackticksOnly) {
  const struct {
    const char* cell;
    std::vector<std::string> keys;
  } kCases[] = {
      {"Middle drag", {}},
      {"`Up` `Down` `Left` `Right`", {"up", "down", "left", "right"}},
      {"`Esc`", {"esc"}},
      {"`Shift`, `Space` + right click", {"shift", "space"}},
      {"`8`–`9`", {"8", "9"}},
      {"`A`, `C`", {"a", "c"}},
      {"`Tab` or `Ctrl`", {"tab", "control"}},
  };
  for (const auto& c : kCases) EXPECT_EQ(NamedKeys(c.cell), c.keys) << c.cell;
}

TEST(ReadmeControlsTest, TheGameScreenTakesTheKeysOfItsColumnAndNoOthers) {
  battle_screens::TwoTurnGame();
  ScreenHarness harness(battle_screens::ShippedInterface());
  ASSERT_TRUE(battle_screens::OpenSecondTurn(harness, battle_screens::TwoTurnGame()));
  const auto* screen = dynamic_cast<const TGameScreen*>(&harness.Screen());
  ASSERT_NE(screen, nullptr) << harness.ScreenName();
  ExpectTableMatches("Game screen", *screen);
}

TEST(ReadmeControlsTest, TheDeploymentScreenTakesTheKeysOfItsColumnAndNoOthers) {
  battle_screens::ServerGame();
  ScreenHarness harness(battle_screens::ShippedInterface());
  ASSERT_TRUE(battle_screens::OpenFirstTurn(harness));
  harness.Press('1');
  harness.Frame(2);
  const auto* screen = dynamic_cast<const TDeploymentScreen*>(&harness.Screen());
  ASSERT_NE(screen, nullptr) << harness.ScreenName();
  ExpectTableMatches("Deployment screen", *screen);
}

}  // namespace
