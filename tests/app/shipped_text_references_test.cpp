// Every numbered text the game names -- in the interface sections, in the
// command scripts and in the program's own string literals ("@" and a
// number) -- is written in the "Interface" texts of every shipped language:
// a missing one would show a player an empty caption or the bare number.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/string_table.h"

namespace {

namespace fs = std::filesystem;

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The numbers of every "@" and digits in the text, each with where it was
// found.
void AddReferences(const std::string& text, const std::string& where, std::map<int32_t, std::string>& out) {
  static const std::regex reference("@([0-9]+)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), reference); it != std::sregex_iterator(); ++it) {
    out.emplace(std::stoi((*it)[1].str()), where);
  }
}

// The references inside the string literals of the program's sources; a
// "@" in a comment is no text the player sees.
void AddSourceReferences(const fs::path& file, std::map<int32_t, std::string>& out) {
  static const std::regex literal(R"re("((?:[^"\\\n]|\\.)*)")re");
  const std::string text = ReadWhole(file);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), literal); it != std::sregex_iterator(); ++it) {
    AddReferences((*it)[1].str(), file.filename().string(), out);
  }
}

std::map<int32_t, std::string> ProgramReferences() {
  std::map<int32_t, std::string> references;
  const fs::path source = fs::path(DVX_DATA_DIR).parent_path() / "src";
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(source)) {
    const std::string extension = entry.path().extension().string();
    if (entry.is_regular_file() && (extension == ".cpp" || extension == ".h")) {
      AddSourceReferences(entry.path(), references);
    }
  }
  return references;
}

std::map<int32_t, std::string> DataReferences() {
  std::map<int32_t, std::string> references;
  for (const char* file : {"Configs/Interface.cfg", "Configs/Command.cfg"}) {
    AddReferences(ReadWhole(fs::path(DVX_DATA_DIR) / file), file, references);
  }
  return references;
}

std::vector<std::string> ShippedLanguages() {
  std::vector<std::string> languages;
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(DVX_DATA_DIR) / "Languages")) {
    if (entry.is_directory()) languages.push_back(entry.path().filename().string());
  }
  std::sort(languages.begin(), languages.end());
  return languages;
}

void ExpectEveryTextIn(const std::map<int32_t, std::string>& references) {
  for (const std::string& language : ShippedLanguages()) {
    SCOPED_TRACE(language);
    TStringTableSection texts;
    texts.Parse(ReadWhole(fs::path(DVX_DATA_DIR) / "Languages" / language / ("Interface_" + language + ".cfg")));
    for (const auto& [number, where] : references) {
      const std::string text = texts.At(number);
      EXPECT_FALSE(text.empty() || text == kStringTableOutOfRange) << "@" << number << " of " << where;
    }
  }
}

TEST(ShippedTextReferencesTest, BothShippedLanguagesAreChecked) {
  const std::vector<std::string> languages = ShippedLanguages();
  EXPECT_EQ(languages, (std::vector<std::string>{"DEU", "ENG"}));
}

TEST(ShippedTextReferencesTest, EveryTextTheInterfaceAndScriptsNameIsInEachLanguage) {
  const std::map<int32_t, std::string> references = DataReferences();
  ASSERT_GT(references.size(), 100u);
  ExpectEveryTextIn(references);
}

TEST(ShippedTextReferencesTest, EveryTextTheProgramNamesIsInEachLanguage) {
  const std::map<int32_t, std::string> references = ProgramReferences();
  // The scan sees texts written alone and inside interface lines built in
  // code: the score line's, the spent weapon's and the briefing button's.
  for (const int32_t seen : {64, 322, 323, 324, 325, 326, 56, 1600}) {
    EXPECT_EQ(references.count(seen), 1u) << "@" << seen << " was not found in the program";
  }
  ExpectEveryTextIn(references);
}

// A "[" ends a section wherever it stands in a line, so a text holding one
// would be cut there: a refusal shown as "may not hold #," and no more.
TEST(ShippedTextReferencesTest, NoShippedConfigLineHoldsABracketAfterItsStart) {
  std::size_t files = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(DVX_DATA_DIR)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".cfg") continue;
    ++files;
    std::istringstream lines(ReadWhole(entry.path()));
    std::string line;
    for (int32_t number = 1; std::getline(lines, line); ++number) {
      const std::size_t start = line.find_first_not_of(" \t");
      if (start == std::string::npos) continue;
      // A header's own "[" is its start; what follows its "]" is the line's rest.
      const std::size_t rest = line[start] == '[' ? line.find(']', start) : start;
      EXPECT_TRUE(rest == std::string::npos || line.find('[', rest) == std::string::npos)
          << entry.path().lexically_relative(DVX_DATA_DIR).string() << ":" << number << ": " << line;
    }
  }
  EXPECT_GT(files, 20u);
}

// The scan itself: a literal's reference counts, a comment's does not.
TEST(ShippedTextReferencesTest, OnlyReferencesInsideLiteralsCount) {
  const fs::path file = fs::temp_directory_path() / "dvx_text_references_probe.cpp";
  {
    std::ofstream out(file, std::ios::binary);
    out << "// @901 in a comment\nconst char* a = \"Text = @902 | Style\";\nconst char* b = \"\\\"@903\\\"\";\n";
  }
  std::map<int32_t, std::string> references;
  AddSourceReferences(file, references);
  fs::remove(file);
  std::set<int32_t> numbers;
  for (const auto& entry : references) numbers.insert(entry.first);
  EXPECT_EQ(numbers, (std::set<int32_t>{902, 903}));
}

}  // namespace
