// The shipped languages: each folder under "Languages" has the language's
// own name, its font styles with every style the screens use, and every
// text of English under the same number, with the same format tokens and
// style codes, so that no screen shows an empty or broken text in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/config_parser.h"
#include "app/files.h"
#include "app/string_table.h"

namespace {

namespace fs = std::filesystem;

const fs::path kLanguages = fs::path(DVX_DATA_DIR) / "Languages";

std::string Read(const fs::path& path) {
  TTextBuffer text;
  EXPECT_TRUE(text.Load(path.string())) << path;
  return text.Text();
}

std::vector<std::string> LanguageCodes() {
  std::vector<std::string> codes;
  for (const fs::directory_entry& entry : fs::directory_iterator(kLanguages)) {
    if (entry.is_directory()) codes.push_back(entry.path().filename().string());
  }
  return codes;
}

// The text sections of a language: file name without "_" + code + ".cfg".
std::vector<std::string> TextSections(const std::string& code) {
  const std::string suffix = "_" + code + ".cfg";
  std::vector<std::string> sections;
  for (const fs::directory_entry& entry : fs::directory_iterator(kLanguages / code)) {
    const std::string name = entry.path().filename().string();
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
    const std::string section = name.substr(0, name.size() - suffix.size());
    if (section != "Identity" && section != "FontStyles") sections.push_back(section);
  }
  return sections;
}

// Numbers of a language file, each with its text.
std::vector<std::pair<int32_t, std::string>> Entries(const std::string& text) {
  TConfigParser file(text);
  std::vector<std::pair<int32_t, std::string>> entries;
  while (file.NextSection()) entries.emplace_back(std::stoi(file.GetSectionName()), file.GetSectionBody());
  return entries;
}

// The printf tokens and the style codes of a text, in their order.
std::vector<std::string> Tokens(const std::string& text) {
  static const std::regex token("%[-+ #0]*[0-9]*(\\.[0-9]+)?[a-zA-Z%]|\\^[0-9A-Za-z]");
  std::vector<std::string> tokens;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), token); it != std::sregex_iterator(); ++it) {
    tokens.push_back(it->str());
  }
  return tokens;
}

std::set<std::string> StyleCodes(const std::string& text) {
  TConfigParser styles(text);
  std::set<std::string> codes;
  while (styles.NextSection()) {
    std::string code;
    if (styles.GetString("Code", code)) codes.insert(code);
  }
  return codes;
}

TEST(ShippedLanguagesTest, ThereIsAChoiceBesideEnglish) {
  const std::vector<std::string> codes = LanguageCodes();
  EXPECT_GE(codes.size(), 2u);
  EXPECT_NE(std::find(codes.begin(), codes.end(), "ENG"), codes.end());
  for (const std::string& code : codes) EXPECT_TRUE(IsLanguageCode(code)) << code;
}

TEST(ShippedLanguagesTest, EachLanguageNamesItselfOnOneLine) {
  std::set<std::string> names;
  for (const std::string& code : LanguageCodes()) {
    SCOPED_TRACE(code);
    const std::string name = Read(kLanguages / code / ("Identity_" + code + ".cfg"));
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(name.find_first_of("\r\n"), std::string::npos);
    EXPECT_TRUE(names.insert(name).second) << "\"" << name << "\" names two languages";
  }
}

// A language's own styles replace the shared ones whole: any code missing
// there would draw nothing.
TEST(ShippedLanguagesTest, EachLanguageHasEveryTextStyle) {
  const std::set<std::string> shared = StyleCodes(Read(fs::path(DVX_DATA_DIR) / "Configs" / "FontStyles.cfg"));
  ASSERT_FALSE(shared.empty());
  for (const std::string& code : LanguageCodes()) {
    SCOPED_TRACE(code);
    const fs::path own = kLanguages / code / ("FontStyles_" + code + ".cfg");
    if (code == "ENG" && !fs::exists(own)) continue;
    EXPECT_EQ(StyleCodes(Read(own)), shared);
  }
}

TEST(ShippedLanguagesTest, EveryEnglishTextIsThereInEachLanguage) {
  const std::vector<std::string> sections = TextSections("ENG");
  ASSERT_FALSE(sections.empty());
  for (const std::string& code : LanguageCodes()) {
    if (code == "ENG") continue;
    for (const std::string& section : sections) {
      SCOPED_TRACE(code + " " + section);
      TStringTableSection translated;
      translated.Parse(Read(kLanguages / code / (section + "_" + code + ".cfg")));
      const auto english = Entries(Read(kLanguages / "ENG" / (section + "_ENG.cfg")));
      ASSERT_FALSE(english.empty());
      for (const auto& [number, text] : english) {
        const std::string other = translated.At(number);
        EXPECT_FALSE(other.empty() || other == kStringTableOutOfRange) << "@" << number;
        EXPECT_EQ(Tokens(other), Tokens(text)) << "@" << number;
      }
      // Nothing more either: a number only the translation has is a text
      // that English lacks.
      EXPECT_EQ(Entries(Read(kLanguages / code / (section + "_" + code + ".cfg"))).size(), english.size());
    }
    EXPECT_EQ(TextSections(code).size(), sections.size()) << code;
  }
}

}  // namespace
