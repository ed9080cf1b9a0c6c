// The language choice as a player meets it: the first run asks, the choice
// is stored and the texts and fonts follow it, later runs start in it; and
// the start-up rules when languages are missing or alone.
#include "screens/language_selection_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/config_parser.h"
#include "battle_screens.h"
#include "app/settings_store.h"
#include "app/string_table.h"
#include "display/map_view.h"
#include "display/text/font_manager.h"
#include "program/game_application.h"
#include "screens/commands/game_command_table.h"
#include "session/game.h"
#include "support/fixed_font.h"
#include "support/screen_harness.h"
#include "ui/commands/command.h"
#include "ui/commands/command_interpreter.h"
#include "ui/switches.h"
#include "ui/text_widgets.h"

namespace {

using testing_screens::HarnessSetup;
using testing_screens::ReadFixture;
using testing_screens::ScreenHarness;

constexpr uint32_t kReturn = 0x0D;
constexpr uint32_t kEscape = 0x1B;

// A language folder of the tests: its name, the title text (@614) and a
// font style whose code is only in this language's font-style file.
struct TestLanguage {
  std::string code;
  // Empty: the language has no identity file.
  std::string identity;
  std::string title;
};

std::string MarkerStyle(const std::string& code) { return "^" + code.substr(0, 1); }

// Replaces the shipped languages by these; `extra` entries of "Languages"
// are made as well, folders when they end in "/", else files.
std::function<void(TTempFolder&)> Install(const std::vector<TestLanguage>& languages,
                                          const std::vector<std::string>& extra = {}) {
  return [languages, extra](TTempFolder& folder) {
    std::filesystem::remove_all(folder.Path("Languages"));
    for (const TestLanguage& language : languages) {
      const std::string path = "Languages/" + language.code + "/";
      if (!language.identity.empty()) folder.Write(path + "Identity_" + language.code + ".cfg", language.identity);
      folder.Write(path + "Interface_" + language.code + ".cfg", "# texts\n[614]\n" + language.title + "\n");
      // A language without this file is told as damaged at the start.
      folder.Write(path + "HardCoded_" + language.code + ".cfg", "# texts\n[0]\n\n");
      folder.Write(path + "FontStyles_" + language.code + ".cfg",
                   "# styles\n" + testing_fonts::StyleSection("^1", "Face1", 20, 1.0f) +
                       testing_fonts::StyleSection(MarkerStyle(language.code), "Mark", 16, 1.0f));
    }
    for (const std::string& entry : extra) {
      if (entry.back() == '/') {
        folder.MakeFolder("Languages/" + entry);
      } else {
        folder.Write("Languages/" + entry, "not a language\n");
      }
    }
  };
}

const TestLanguage kEnglish{"ENG", "English", "Language"};
const TestLanguage kGerman{"GER", "Deutsch", "Sprache"};
const TestLanguage kFrench{"FRA", "Fran\xE7" "ais", "Langue"};

std::string Settings(const std::string& language) {
  return "[APP]\n  SMTPServer = NotSet\n  Language = " + language + "\n";
}

HarnessSetup LanguageSetup(const std::vector<TestLanguage>& languages, const std::string& userSettings,
                   const std::vector<std::string>& extra = {}) {
  HarnessSetup setup;
  setup.interfaceText = ReadFixture("screens/language/Interface.cfg");
  setup.commandText = ReadFixture("screens/language/Command.cfg");
  setup.userSettings = userSettings;
  setup.prepare = Install(languages, extra);
  return setup;
}

void Collect(TNode& node, std::vector<TWidget*>& out) {
  for (std::size_t i = 0; i < node.ChildCount(); ++i) {
    TWidget* child = node.ChildAt(i);
    out.push_back(child);
    if (auto* inner = dynamic_cast<TNode*>(child)) Collect(*inner, out);
  }
}

// The radio buttons of the languages, in their order.
std::vector<TSwitch*> LanguageButtons(ScreenHarness& harness) {
  std::vector<TWidget*> widgets;
  Collect(harness.Screen(), widgets);
  std::vector<TSwitch*> buttons;
  for (TWidget* widget : widgets) {
    if (auto* button = dynamic_cast<TSwitch*>(widget)) buttons.push_back(button);
  }
  return buttons;
}

// The labels beside the buttons: the texts made without a name, in order.
std::vector<TText*> LanguageLabels(ScreenHarness& harness) {
  std::vector<TWidget*> widgets;
  Collect(harness.Screen(), widgets);
  std::vector<TText*> labels;
  for (TWidget* widget : widgets) {
    auto* text = dynamic_cast<TText*>(widget);
    if (text != nullptr && text->GetName().empty()) labels.push_back(text);
  }
  return labels;
}

std::string Title(ScreenHarness& harness) {
  auto* title = dynamic_cast<TText*>(harness.Screen().FindByName("Title"));
  return title != nullptr ? title->GetText() : std::string("(no title)");
}

void ClickButton(ScreenHarness& harness, const TSwitch& button) {
  const TVector3& at = button.ScreenPosition();
  harness.Click(static_cast<int32_t>(at.x) + 2, static_cast<int32_t>(at.y) + 2);
}

std::string StoredLanguage() {
  TConfigFile& user = GetGameApplication()->GetSettings()->GetUserFile();
  user.SelectSection("APP");
  std::string language;
  user.GetString("Language", language);
  return language;
}

std::string LanguageOfFile(const std::string& text) {
  TConfigParser file(text);
  std::string language;
  if (file.SelectSection("APP")) file.GetString("Language", language);
  return language;
}

bool HasStyle(const std::string& code) {
  const TFontManager& fonts = *TMapView::Instance()->GetFontManager();
  return &fonts.GetStyle(code) != &fonts.GetDefaultStyle();
}

TEST(LanguageSelectionScreenTest, AFirstRunAsksAndGoesOnInTheChosenLanguage) {
  ScreenHarness harness(LanguageSetup({kEnglish, kGerman}, ""));
  harness.Frame();
  ASSERT_EQ(harness.ScreenName(), "Language Selection");
  EXPECT_TRUE(harness.Drew("English"));
  EXPECT_TRUE(harness.Drew("Deutsch"));
  EXPECT_EQ(Title(harness), "Language");
  std::vector<TSwitch*> buttons = LanguageButtons(harness);
  ASSERT_EQ(buttons.size(), 2u);
  harness.Frame();
  // English starts chosen; a click moves the choice, one button down at a time.
  EXPECT_TRUE(buttons[0]->IsPressed());
  EXPECT_FALSE(buttons[1]->IsPressed());
  ClickButton(harness, *buttons[1]);
  harness.Frame();
  EXPECT_FALSE(buttons[0]->IsPressed());
  EXPECT_TRUE(buttons[1]->IsPressed());
  EXPECT_EQ(static_cast<TLanguageSelectionScreen&>(harness.Screen()).GetChosenLanguage(), "GER");
  EXPECT_FALSE(std::filesystem::exists("Configs/UserData.cfg"));

  harness.Press(kReturn);
  // The choice is on disk at once, not only when the program ends.
  EXPECT_EQ(LanguageOfFile(harness.Folder().Read("Configs/UserData.cfg")), "GER");
  EXPECT_EQ(StoredLanguage(), "GER");
  EXPECT_EQ(GetStringTable()->GetLanguage(), "GER");
  // The fonts are those of the language's own style file, and only those.
  EXPECT_TRUE(HasStyle("^G"));
  EXPECT_FALSE(HasStyle("^E"));
  harness.Frame();
  EXPECT_EQ(harness.ScreenName(), "Intro Screen");
  EXPECT_EQ(Title(harness), "Sprache");
}

struct FirstStartCase {
  std::vector<std::string> arguments;
  const char* screenAfter;
};

// A first run asks the language whatever the command line starts, and the
// start it asked for follows the choice, in the chosen language.
TEST(LanguageSelectionScreenTest, AFirstRunAsksWhateverTheCommandLineStarts) {
  const std::vector<FirstStartCase> cases = {
      {{"hotseat"}, "Scenario Screen"},
      {{"designer"}, "Map Designer Start"},
      // Without an account the game file waits for one.
      {{"/nowhere/turn file.dvx"}, "MissingInfoScreen"},
  };
  for (const FirstStartCase& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    HarnessSetup setup = battle_screens::ShippedInterface();
    setup.userSettings.clear();
    setup.arguments = c.arguments;
    ScreenHarness harness(setup);
    harness.Frame();
    ASSERT_EQ(harness.ScreenName(), "Language Selection");
    ClickButton(harness, *LanguageButtons(harness).at(1));
    harness.Press(kReturn);
    harness.Frame(2);
    EXPECT_EQ(harness.ScreenName(), c.screenAfter);
    EXPECT_EQ(GetStringTable()->GetLanguage(), "DEU");
    EXPECT_EQ(LanguageOfFile(harness.Folder().Read("Configs/UserData.cfg")), "DEU");
  }
}

TEST(LanguageSelectionScreenTest, TheNextStartIsInTheStoredLanguageWithoutAsking) {
  std::string written;
  {
    ScreenHarness harness(LanguageSetup({kEnglish, kGerman}, ""));
    harness.Frame();
    ClickButton(harness, *LanguageButtons(harness).at(1));
    ASSERT_TRUE(harness.ClickElement("Confirm"));
    harness.Frame();
    ASSERT_EQ(harness.ScreenName(), "Intro Screen");
    // What the end of the run writes is read by the next one.
    GetApplication()->Shutdown();
    written = harness.Folder().Read("Configs/UserData.cfg");
  }
  EXPECT_EQ(LanguageOfFile(written), "GER");
  ScreenHarness harness(LanguageSetup({kEnglish, kGerman}, written));
  harness.Frame();
  EXPECT_EQ(harness.ScreenName(), "Intro Screen");
  EXPECT_EQ(GetStringTable()->GetLanguage(), "GER");
  EXPECT_EQ(Title(harness), "Sprache");
}

// Entries that are no language are left out; English comes first whatever
// the listing order; a language without an identity file has an empty label.
TEST(LanguageSelectionScreenTest, TheRowsListEnglishFirstAndOnlyLanguages) {
  const TestLanguage nameless{"ITA", "", "Lingua"};
  ScreenHarness harness(LanguageSetup({kGerman, kEnglish, nameless}, "", {"CVS/", "README.txt", "Old Texts/"}));
  harness.Frame();
  ASSERT_EQ(harness.ScreenName(), "Language Selection");
  const std::vector<TSwitch*> buttons = LanguageButtons(harness);
  const std::vector<TText*> labels = LanguageLabels(harness);
  ASSERT_EQ(buttons.size(), 3u);
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0]->GetText(), "English");
  EXPECT_EQ(labels[1]->GetText(), "Deutsch");
  EXPECT_EQ(labels[2]->GetText(), "");
  // Rows from 140 above the middle, 50 apart; buttons 50 left of it, labels 20.
  const TVector3 middle(1024 / 2.0f, 768 / 2.0f, 0.0f);
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    SCOPED_TRACE(i);
    const float y = middle.y - 140.0f + 50.0f * static_cast<float>(i);
    EXPECT_FLOAT_EQ(buttons[i]->ScreenPosition().x, middle.x - 50.0f);
    EXPECT_FLOAT_EQ(buttons[i]->ScreenPosition().y, y);
    EXPECT_FLOAT_EQ(labels[i]->ScreenPosition().x, middle.x - 20.0f);
    EXPECT_FLOAT_EQ(labels[i]->ScreenPosition().y, y);
  }
  harness.Frame();
  EXPECT_TRUE(buttons[0]->IsPressed());
}

// Without English the first language listed is the one in force from the
// start, and with two of them the first run still asks.
TEST(LanguageSelectionScreenTest, WithoutEnglishTheFirstLanguageIsInForceAndTheChoiceIsAsked) {
  ScreenHarness harness(LanguageSetup({kGerman, kFrench}, ""));
  EXPECT_EQ(GetStringTable()->GetLanguage(), "FRA");
  EXPECT_EQ(StoredLanguage(), "FRA");
  EXPECT_TRUE(HasStyle("^F"));
  harness.Frame();
  ASSERT_EQ(harness.ScreenName(), "Language Selection");
  EXPECT_EQ(Title(harness), "Langue");
  EXPECT_EQ(static_cast<TLanguageSelectionScreen&>(harness.Screen()).GetChosenLanguage(), "FRA");
}

TEST(LanguageSelectionScreenTest, ASingleLanguageIsTakenWithoutAsking) {
  ScreenHarness harness(LanguageSetup({kGerman}, ""));
  harness.Frame();
  EXPECT_EQ(harness.ScreenName(), "Intro Screen");
  EXPECT_EQ(GetStringTable()->GetLanguage(), "GER");
  EXPECT_EQ(StoredLanguage(), "GER");
  EXPECT_EQ(Title(harness), "Sprache");
}

// A later run keeps the stored language while its folder is there, with or
// without English; a stored language that is gone gives way to the first
// installed one.
TEST(LanguageSelectionScreenTest, AStoredLanguageStaysWhileInstalled) {
  struct Case {
    std::vector<TestLanguage> installed;
    std::string stored;
    std::string inForce;
    std::string title;
  };
  const std::vector<Case> cases = {
      {{kEnglish, kGerman}, "GER", "GER", "Sprache"},
      {{kFrench, kGerman}, "GER", "GER", "Sprache"},
      {{kEnglish, kGerman}, "ITA", "ENG", "Language"},
      {{kGerman, kFrench}, "ITA", "FRA", "Langue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored + " stored, " + c.inForce + " expected");
    ScreenHarness harness(LanguageSetup(c.installed, Settings(c.stored)));
    harness.Frame();
    EXPECT_EQ(harness.ScreenName(), "Intro Screen");
    EXPECT_EQ(GetStringTable()->GetLanguage(), c.inForce);
    EXPECT_EQ(StoredLanguage(), c.inForce);
    EXPECT_EQ(Title(harness), c.title);
  }
}

// Reached from the intro screen, the choice can be left with escape: the
// language stays as it was.
TEST(LanguageSelectionScreenTest, EscapeLeavesTheLanguageAsItWas) {
  ScreenHarness harness(LanguageSetup({kEnglish, kGerman}, Settings("ENG")));
  harness.Frame();
  ASSERT_TRUE(harness.ClickElement("Language"));
  harness.Frame();
  ASSERT_EQ(harness.ScreenName(), "Language Selection");
  ClickButton(harness, *LanguageButtons(harness).at(1));
  harness.Press(kEscape);
  harness.Frame();
  EXPECT_EQ(harness.ScreenName(), "Intro Screen");
  EXPECT_EQ(GetStringTable()->GetLanguage(), "ENG");
  EXPECT_EQ(StoredLanguage(), "ENG");
  EXPECT_EQ(Title(harness), "Language");
}

// Opened from the intro screen, the language in force is the one chosen:
// confirming at once changes nothing.
TEST(LanguageSelectionScreenTest, TheLanguageInForceStartsChosen) {
  ScreenHarness harness(LanguageSetup({kEnglish, kGerman}, Settings("GER")));
  harness.Frame();
  ASSERT_TRUE(harness.ClickElement("Language"));
  harness.Frame(2);
  ASSERT_EQ(harness.ScreenName(), "Language Selection");
  const std::vector<TSwitch*> buttons = LanguageButtons(harness);
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_FALSE(buttons[0]->IsPressed());
  EXPECT_TRUE(buttons[1]->IsPressed());
  harness.Press(kReturn);
  harness.Frame();
  EXPECT_EQ(harness.ScreenName(), "Intro Screen");
  EXPECT_EQ(GetStringTable()->GetLanguage(), "GER");
  EXPECT_EQ(LanguageOfFile(harness.Folder().Read("Configs/UserData.cfg")), "GER");
  EXPECT_EQ(Title(harness), "Sprache");
}

// Once a language has been chosen the front end goes on even when the
// settings file could not be written: the player is not asked again.
TEST(LanguageSelectionScreenTest, AChoiceThatCouldNotBeWrittenIsNotAskedAgain) {
  ScreenHarness harness(LanguageSetup({kEnglish, kGerman}, ""));
  harness.Frame();
  // A folder where the settings file belongs: the file cannot be written,
  // and it still counts as missing at the next question.
  harness.Folder().MakeFolder("Configs/UserData.cfg");
  ClickButton(harness, *LanguageButtons(harness).at(1));
  harness.Press(kReturn);
  harness.Frame();
  EXPECT_EQ(harness.ScreenName(), "Intro Screen");
  EXPECT_EQ(GetStringTable()->GetLanguage(), "GER");
}

TEST(LanguageSelectionScreenTest, ConfirmSelectionBelongsToTheLanguageScreen) {
  ScreenHarness harness(LanguageSetup({kEnglish, kGerman}, ""));
  harness.Frame();
  auto build = [&](TScreen& screen) {
    TGameCommandInterpreter interpreter(GetGameCommandTable(), &screen, nullptr, "[Script]\nConfirmSelection\n");
    return interpreter.Run("Script");
  };
  EXPECT_FALSE(build(harness.Screen())->IsNull());
  TScreen other("");
  EXPECT_TRUE(build(other)->IsNull());
}

}  // namespace
