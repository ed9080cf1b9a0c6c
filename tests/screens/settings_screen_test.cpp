// The settings screen as a player meets it: reached from the main menu,
// sound switched at once, the display's mode applied by a press and its type
// at the next start, the mail server typed in; every choice on disk when the
// player leaves, and read again by the next run.
#include "screens/settings_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "app/config_parser.h"
#include "display/display.h"
#include "display/map_view.h"
#include "platform/text_encoding.h"
#include "platform/window.h"
#include "screens/intro_screen.h"
#include "sound/sound_system.h"
#include "support/screen_harness.h"
#include "ui/box_text.h"
#include "ui/button.h"
#include "ui/interface_sounds.h"

namespace {

using testing_screens::HarnessSetup;
using testing_screens::ScreenHarness;

constexpr uint32_t kEscape = 0x1B;
constexpr uint32_t kBackspace = 0x08;

std::string Shipped(const std::string& relative) {
  std::ifstream in(std::filesystem::path(DVX_DATA_DIR) / relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The shipped screens, for a player whose sound is on and who has chosen no
// mail server; `userSettings` replaces those settings when given.
HarnessSetup ShippedSetup(const std::string& userSettings = std::string()) {
  HarnessSetup setup;
  setup.interfaceText = Shipped("Configs/Interface.cfg");
  setup.commandText = Shipped("Configs/Command.cfg");
  setup.interfaceTexts.clear();
  setup.userSettings =
      userSettings.empty() ? "[APP]\n  SMTPServer = NotSet\n  Language = ENG\n  SoundOn = Yes\n" : userSettings;
  return setup;
}

std::string SettingOf(const std::string& fileText, const std::string& key) {
  TConfigParser file(fileText);
  std::string value;
  if (file.SelectSection("APP")) file.GetString(key, value);
  return value;
}

class SettingsScreenTest : public ::testing::Test {
 protected:
  explicit SettingsScreenTest(const std::string& userSettings = std::string()) : harness_(ShippedSetup(userSettings)) {
    harness_.Frame();
  }

  void Click(const std::string& element) {
    ASSERT_TRUE(harness_.ClickElement(element)) << element << " on " << harness_.ScreenName();
    harness_.Frame();
  }
  void OpenSettings() {
    ASSERT_EQ(harness_.ScreenName(), TIntroScreen::kScreenName);
    Click("Settings");
    ASSERT_EQ(harness_.ScreenName(), TSettingsScreen::kScreenName);
  }
  bool IsChosen(const std::string& element) {
    auto* button = dynamic_cast<TButton*>(harness_.Screen().FindByName(element));
    EXPECT_NE(button, nullptr) << element;
    return button != nullptr && button->IsPressed();
  }
  // Clicks into the mail server box, clears what it holds and types the text;
  // the next click elsewhere hands it on.
  void TypeMailServer(const std::string& text) {
    Click(TSettingsScreen::kMailServerBox);
    // One key a frame, as a player's presses come.
    for (int i = 0; i < 20; ++i) {
      harness_.Press(kBackspace);
      harness_.Frame();
    }
    harness_.Type(text);
  }
  // The pointer over the element, as the help line follows it.
  void HoverOver(const std::string& element) {
    TWidget* widget = harness_.Screen().FindByName(element);
    ASSERT_NE(widget, nullptr) << element;
    harness_.MoveMouse(static_cast<int32_t>(widget->ScreenPosition().x) + 2,
                       static_cast<int32_t>(widget->ScreenPosition().y) + 8);
    harness_.Frame();
  }
  std::string UserFile() { return harness_.Folder().Read("Configs/UserData.cfg"); }
  TDisplay& Display() { return *TMapView::Instance()->GetDisplay(); }

  ScreenHarness harness_;
};

TEST_F(SettingsScreenTest, TheMainMenuLeadsThereAndBackByButtonAndEscape) {
  OpenSettings();
  EXPECT_EQ(harness_.Screen().GetTypeName(), TSettingsScreen::kTypeName);
  for (const char* text : {"Settings", "Sound", "Mail server", "Apply", "Back", "Full screen", "1024 x 768"}) {
    EXPECT_TRUE(harness_.Drew(text)) << text;
  }
  Click("Back");
  EXPECT_EQ(harness_.ScreenName(), TIntroScreen::kScreenName);
  OpenSettings();
  harness_.Press(kEscape);
  harness_.Frame();
  EXPECT_EQ(harness_.ScreenName(), TIntroScreen::kScreenName);
}

// The switches start on what runs now: sound on, the 2D display in a window,
// the shipped low textures, and no mail server (an empty box, not a
// placeholder).
TEST_F(SettingsScreenTest, TheSwitchesStartOnWhatRunsNow) {
  OpenSettings();
  harness_.Frame();
  const std::pair<const char*, bool> expected[] = {
      {"SoundOn", true},       {"SoundOff", false},   {"Display2D", true}, {"Display3D", false},
      {"Windowed", true},      {"FullScreen", false}, {"HighTextures", false}, {"LowTextures", true},
  };
  for (const auto& [element, chosen] : expected) EXPECT_EQ(IsChosen(element), chosen) << element;
  EXPECT_FALSE(harness_.Drew("NotSet"));
}

TEST_F(SettingsScreenTest, SoundGoesOffAndOnAtOnceAndTheChoiceIsOnDiskOnLeaving) {
  ASSERT_TRUE(tSoundSystem::Instance()->IsSoundOn());
  OpenSettings();
  Click("SoundOff");
  EXPECT_FALSE(tSoundSystem::Instance()->IsSoundOn());
  EXPECT_TRUE(IsChosen("SoundOff"));
  EXPECT_FALSE(IsChosen("SoundOn"));
  Click("Back");
  EXPECT_EQ(SettingOf(UserFile(), "SoundOn"), "No");
  OpenSettings();
  Click("SoundOn");
  EXPECT_TRUE(tSoundSystem::Instance()->IsSoundOn());
  harness_.Press(kEscape);
  harness_.Frame();
  EXPECT_EQ(SettingOf(UserFile(), "SoundOn"), "Yes");
}

// Apply changes the running display's mode and size; the size counts only
// for full screen, a window keeps its own.
TEST_F(SettingsScreenTest, ApplySwitchesToFullScreenAtTheChosenSizeAndBackToAWindow) {
  OpenSettings();
  ASSERT_FALSE(Display().IsFullScreen());
  Click("FullScreen");
  Click("Size800");
  EXPECT_FALSE(Display().IsFullScreen()) << "nothing changes before Apply";
  Click("Apply");
  EXPECT_TRUE(Display().IsFullScreen());
  EXPECT_EQ(Display().GetWidth(), 800);
  EXPECT_EQ(Display().GetHeight(), 600);
  EXPECT_TRUE(IsChosen("Size800"));
  EXPECT_FALSE(IsChosen("Size640"));
  Click("Back");
  EXPECT_EQ(SettingOf(UserFile(), "FullScreen"), "true");
  EXPECT_EQ(SettingOf(UserFile(), "ScreenWidth"), "800");
  EXPECT_EQ(SettingOf(UserFile(), "ScreenHeight"), "600");

  OpenSettings();
  Click("Windowed");
  Click("Apply");
  EXPECT_FALSE(Display().IsFullScreen());
  ASSERT_FALSE(TMapView::Instance()->GetTextureResolutionFlag());
  Click("HighTextures");
  EXPECT_TRUE(TMapView::Instance()->GetTextureResolutionFlag());
  Click("Apply");
  Click("Back");
  EXPECT_EQ(SettingOf(UserFile(), "FullScreen"), "false");
  EXPECT_EQ(SettingOf(UserFile(), "HighTextureResolution"), "true");
}

// The display type is a choice for the next start: this run goes on with
// its display, the next one starts on the type chosen, and the choice back
// is kept the same way.
TEST_F(SettingsScreenTest, TheDisplayTypeChangesAtTheNextStartAndBack) {
  OpenSettings();
  ASSERT_EQ(Display().GetTypeName(), kDirectDrawTypeName);
  Click("Display3D");
  Click("Apply");
  EXPECT_EQ(Display().GetTypeName(), kDirectDrawTypeName);
  EXPECT_TRUE(IsChosen("Display3D"));
  Click("Back");
  const std::string written = UserFile();
  EXPECT_EQ(SettingOf(written, "DisplayType"), kDirect3DTypeName);

  {
    ScreenHarness next(ShippedSetup(written));
    next.Frame();
    EXPECT_EQ(TMapView::Instance()->GetDisplay()->GetTypeName(), kDirect3DTypeName)
        << written << next.Folder().Read("VorhelmDocs/DVX.log");
    ASSERT_TRUE(next.ClickElement("Settings"));
    next.Frame();
    ASSERT_EQ(next.ScreenName(), TSettingsScreen::kScreenName);
    auto* chosen3D = dynamic_cast<TButton*>(next.Screen().FindByName("Display3D"));
    ASSERT_NE(chosen3D, nullptr);
    next.Frame();
    EXPECT_TRUE(chosen3D->IsPressed());
    ASSERT_TRUE(next.ClickElement("Display2D"));
    next.Frame();
    ASSERT_TRUE(next.ClickElement("Back"));
    next.Frame();
    EXPECT_EQ(SettingOf(next.Folder().Read("Configs/UserData.cfg"), "DisplayType"), kDirectDrawTypeName);
  }
}

// What is typed is handed on when the player clicks elsewhere or leaves by
// escape while still typing; a blank box means no server.
TEST_F(SettingsScreenTest, TheMailServerTypedIsKeptAndABlankOneIsNone) {
  OpenSettings();
  TypeMailServer("127.0.0.1:2525");
  Click("Back");
  EXPECT_EQ(SettingOf(UserFile(), "SMTPServer"), "127.0.0.1:2525");

  OpenSettings();
  harness_.Frame();
  EXPECT_TRUE(harness_.Drew("127.0.0.1:2525"));
  TypeMailServer("[::1]:587");
  harness_.Press(kEscape);
  harness_.Frame();
  EXPECT_EQ(harness_.ScreenName(), TIntroScreen::kScreenName);
  // The settings file cannot hold a bracket: the address and its port are
  // kept apart there, and shown in the form typed.
  EXPECT_EQ(SettingOf(UserFile(), "SMTPServer"), "::1 587");
  OpenSettings();
  harness_.Frame();
  EXPECT_TRUE(harness_.Drew("[::1]:587"));
  Click("Back");

  OpenSettings();
  TypeMailServer("   ");
  Click("Back");
  EXPECT_EQ(SettingOf(UserFile(), "SMTPServer"), "NotSet");
}

// Apply's help line names what it does, and it does it: the display's
// choices switched, and every setting saved at once, sound and the mail
// server among them, before the player leaves the screen.
TEST_F(SettingsScreenTest, ApplySavesEverySettingAsItsHelpLineSays) {
  OpenSettings();
  HoverOver("Apply");
  // Both read whole, from their first words.
  for (const char* text : {"Switch the display; save it with sound and mail server",
                           "Sound and mail server change at once. Apply switches to the chosen screen, size and "
                           "textures and saves all settings; the display type changes at the next start."}) {
    EXPECT_NE(harness_.DrawnJoined().find(text), std::string::npos) << text << " in " << harness_.DrawnJoined();
  }
  Click("SoundOff");
  TypeMailServer("mail.example.net");
  Click("Apply");
  EXPECT_EQ(harness_.ScreenName(), TSettingsScreen::kScreenName);
  const std::string written = UserFile();
  EXPECT_EQ(SettingOf(written, "SoundOn"), "No") << written;
  EXPECT_EQ(SettingOf(written, "SMTPServer"), "mail.example.net") << written;
}

class GermanSettingsScreenTest : public SettingsScreenTest {
 protected:
  GermanSettingsScreenTest() : SettingsScreenTest("[APP]\n  SMTPServer = NotSet\n  Language = DEU\n  SoundOn = Yes\n") {}
};

TEST_F(GermanSettingsScreenTest, ApplysHelpLineNamesSoundAndTheMailServer) {
  OpenSettings();
  HoverOver("Apply");
  for (const char* text :
       {"Anzeige umstellen, mit Ton und Mailserver speichern",
        "Ton und Mailserver \xe4ndern sich sofort. \xdc" "bernehmen stellt Bildschirm, Gr\xf6\xdf" "e und Texturen um und "
        "speichert alles; die Anzeigeart gilt ab dem n\xe4" "chsten Start."}) {
    EXPECT_NE(harness_.DrawnJoined().find(text), std::string::npos) << text << " in " << harness_.DrawnJoined();
  }
}

// A run whose screen offers only its own 1024 x 768, as a bare X server
// does; the run after it gets every mode again.
class OnlyTheScreensOwnMode {
 public:
  OnlyTheScreensOwnMode() { platform::SetHeadlessScreenModes({{1024, 768}}); }
  ~OnlyTheScreensOwnMode() { platform::SetHeadlessScreenModes({}); }
  OnlyTheScreensOwnMode(const OnlyTheScreensOwnMode&) = delete;
  OnlyTheScreensOwnMode& operator=(const OnlyTheScreensOwnMode&) = delete;
};

// A player in a window whose full-screen size is 1024 x 768.
std::string WindowedPlayer(const std::string& language) {
  return "[APP]\n  FullScreen = false\n  ScreenWidth = 1024\n  ScreenHeight = 768\n  SMTPServer = NotSet\n"
         "  Language = " +
         language + "\n  SoundOn = Yes\n";
}

bool IsChosenOn(ScreenHarness& harness, const std::string& element) {
  auto* button = dynamic_cast<TButton*>(harness.Screen().FindByName(element));
  EXPECT_NE(button, nullptr) << element;
  return button != nullptr && button->IsPressed();
}

void ClickOn(ScreenHarness& harness, const std::string& element) {
  ASSERT_TRUE(harness.ClickElement(element)) << element << " on " << harness.ScreenName();
  harness.Frame();
}

// A full-screen size the screen does not have is told where Apply was
// pressed, with the error sound and the sizes the screen has; the window
// runs on, and the switches and the saved file say so.
TEST(SettingsScreenRefusalTest, AFullScreenSizeTheScreenLacksIsToldAndTheWindowRunsOn) {
  struct Case {
    const char* language;
    const char* size;
    const char* told;
  };
  const Case cases[] = {
      {"ENG", "Size800",
       "Full screen at 800 x 600 cannot be set: the screen has no such mode (it offers 1024 x 768). "
       "The display stays as it was."},
      {"ENG", "Size640", "Full screen at 640 x 480 cannot be set: the screen has no such mode (it offers 1024 x 768)."},
      {"DEU", "Size800",
       "Vollbild mit 800 x 600 ist nicht m\xf6glich: der Bildschirm hat diesen Modus nicht (er bietet 1024 x 768)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.size);
    const OnlyTheScreensOwnMode screen;
    ScreenHarness harness(ShippedSetup(WindowedPlayer(c.language)));
    harness.Frame();
    ClickOn(harness, "Settings");
    ASSERT_EQ(harness.ScreenName(), TSettingsScreen::kScreenName);
    const TDisplay& display = *TMapView::Instance()->GetDisplay();
    const int32_t windowWidth = display.GetWidth();
    ClickOn(harness, "FullScreen");
    ClickOn(harness, c.size);
    ClickOn(harness, "Apply");
    harness.Frame();
    EXPECT_NE(harness.DrawnJoined().find(c.told), std::string::npos) << harness.DrawnJoined();
    EXPECT_EQ(TInterfaceSounds::Instance()->GetLastPlayed(), "Error");
    ClickOn(harness, "Choice1");
    EXPECT_FALSE(TMapView::Instance()->GetDisplay()->IsFullScreen());
    EXPECT_EQ(TMapView::Instance()->GetDisplay()->GetWidth(), windowWidth);
    EXPECT_TRUE(IsChosenOn(harness, "Windowed"));
    EXPECT_FALSE(IsChosenOn(harness, "FullScreen"));
    EXPECT_FALSE(IsChosenOn(harness, c.size));
    EXPECT_TRUE(IsChosenOn(harness, "Size1024"));
    // The log is UTF-8: the German words reach it converted.
    EXPECT_NE(harness.Folder().Read("VorhelmDocs/DVX.log").find(platform::Windows1252ToUtf8(c.told)), std::string::npos);
    ClickOn(harness, "Back");
    const std::string written = harness.Folder().Read("Configs/UserData.cfg");
    EXPECT_EQ(SettingOf(written, "FullScreen"), "false");
    EXPECT_EQ(SettingOf(written, "ScreenWidth"), "1024");
    EXPECT_EQ(SettingOf(written, "ScreenHeight"), "768");
  }
}

// Each Apply says where it was pressed what it set, in place of what the
// Apply before it said: a full screen that goes after a refused one leaves
// no refusal standing, and a display type waits for the next start.
TEST(SettingsScreenRefusalTest, AnApplyThatGoesSaysWhatWasSetInPlaceOfAnEarlierRefusal) {
  struct Case {
    const char* language;
    const char* refused;
    const char* fullScreen;
    const char* window;
    const char* nextStart;
  };
  const Case cases[] = {
      {"ENG", "Full screen at 800 x 600 cannot be set", "Set: full screen at 1024 x 768, low textures.",
       "Set: a window, high textures; full screen at 1024 x 768 when chosen.",
       "Set for the next start: the 3D display, a window, high textures; full screen at 1024 x 768 when chosen."},
      {"DEU", "Vollbild mit 800 x 600 ist nicht m\xf6glich", "Eingestellt: Vollbild mit 1024 x 768, niedrige Texturen.",
       "Eingestellt: Fenster, hohe Texturen; Vollbild mit 1024 x 768, wenn gew\xe4hlt.",
       "Eingestellt f\xfcr den n\xe4" "chsten Start: 3D-Anzeige, Fenster, hohe Texturen; Vollbild mit 1024 x 768, "
       "wenn gew\xe4hlt."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    const OnlyTheScreensOwnMode screen;
    ScreenHarness harness(ShippedSetup(WindowedPlayer(c.language)));
    harness.Frame();
    ClickOn(harness, "Settings");
    ASSERT_EQ(harness.ScreenName(), TSettingsScreen::kScreenName);
    ClickOn(harness, "FullScreen");
    ClickOn(harness, "Size800");
    ClickOn(harness, "Apply");
    harness.Frame();
    ASSERT_NE(harness.DrawnJoined().find(c.refused), std::string::npos) << harness.DrawnJoined();
    ClickOn(harness, "Choice1");
    ASSERT_FALSE(TMapView::Instance()->GetDisplay()->IsFullScreen());

    const std::pair<const char*, const char*> presses[] = {
        {"FullScreen", c.fullScreen}, {"Windowed", c.window}, {"Display3D", c.nextStart}};
    for (const auto& [choice, told] : presses) {
      SCOPED_TRACE(choice);
      ClickOn(harness, choice);
      if (std::string(choice) == "Windowed") ClickOn(harness, "HighTextures");
      ClickOn(harness, "Apply");
      harness.Frame();
      // The screen's messages hold the word of this Apply alone (the test's
      // fonts are wider than the player's: the box's text is read whole).
      const auto* messages = dynamic_cast<const TBoxText*>(harness.Screen().FindByName("MessageBox"));
      ASSERT_NE(messages, nullptr);
      EXPECT_EQ(messages->ShownText(), std::string(told) + "\n");
      const std::string drawn = harness.DrawnJoined();
      EXPECT_EQ(drawn.find(c.refused), std::string::npos) << "the refusal still stands: " << drawn;
      EXPECT_NE(harness.Folder().Read("VorhelmDocs/DVX.log").find(platform::Windows1252ToUtf8(told)), std::string::npos);
    }
    EXPECT_FALSE(TMapView::Instance()->GetDisplay()->IsFullScreen());
    ClickOn(harness, "Back");
  }
}

// Settings that start the game in a full-screen size the screen lacks:
// the game runs in a window, says so on its first screen, and the settings
// screen and the file say what runs.
TEST(SettingsScreenRefusalTest, AStartInAFullScreenSizeTheScreenLacksRunsInAWindowAndSaysSo) {
  const OnlyTheScreensOwnMode screen;
  ScreenHarness harness(ShippedSetup(
      "[APP]\n  FullScreen = true\n  ScreenWidth = 800\n  ScreenHeight = 600\n  WindowWidth = 900\n"
      "  WindowHeight = 700\n  WindowXPos = 10\n  WindowYPos = 20\n  SMTPServer = NotSet\n  Language = ENG\n"
      "  SoundOn = Yes\n"));
  harness.Frame();
  harness.Frame();
  ASSERT_EQ(harness.ScreenName(), TIntroScreen::kScreenName);
  EXPECT_NE(harness.DrawnJoined().find("Full screen at 800 x 600 cannot be set: the screen has no such mode (it "
                                       "offers 1024 x 768). The game runs in a window instead."),
            std::string::npos)
      << harness.DrawnJoined();
  EXPECT_FALSE(TMapView::Instance()->GetDisplay()->IsFullScreen());
  ClickOn(harness, "Choice1");
  ClickOn(harness, "Settings");
  harness.Frame();
  EXPECT_TRUE(IsChosenOn(harness, "Windowed"));
  EXPECT_FALSE(IsChosenOn(harness, "FullScreen"));
  ClickOn(harness, "Back");
  EXPECT_EQ(SettingOf(harness.Folder().Read("Configs/UserData.cfg"), "FullScreen"), "false");
}

// In a window the full-screen size applied is kept for the next full
// screen: the file holds the size the switches show.
TEST(SettingsScreenRefusalTest, TheFullScreenSizeAppliedInAWindowIsSaved) {
  ScreenHarness harness(ShippedSetup(WindowedPlayer("ENG")));
  harness.Frame();
  ClickOn(harness, "Settings");
  ClickOn(harness, "Size640");
  ClickOn(harness, "Apply");
  ClickOn(harness, "Back");
  const std::string written = harness.Folder().Read("Configs/UserData.cfg");
  EXPECT_EQ(SettingOf(written, "FullScreen"), "false");
  EXPECT_EQ(SettingOf(written, "ScreenWidth"), "640");
  EXPECT_EQ(SettingOf(written, "ScreenHeight"), "480");
  ClickOn(harness, "Settings");
  harness.Frame();
  EXPECT_TRUE(IsChosenOn(harness, "Size640"));
}

// A full screen chosen but not applied is not what runs: leaving drops it,
// so the file and the switches on the next visit show the window in use.
TEST(SettingsScreenRefusalTest, AModeChosenButNotAppliedIsNeitherSavedNorShownAgain) {
  ScreenHarness harness(ShippedSetup(WindowedPlayer("ENG")));
  harness.Frame();
  ClickOn(harness, "Settings");
  ClickOn(harness, "FullScreen");
  ClickOn(harness, "Size800");
  ClickOn(harness, "Back");
  const std::string written = harness.Folder().Read("Configs/UserData.cfg");
  EXPECT_EQ(SettingOf(written, "FullScreen"), "false");
  EXPECT_EQ(SettingOf(written, "ScreenWidth"), "1024");
  ClickOn(harness, "Settings");
  harness.Frame();
  EXPECT_TRUE(IsChosenOn(harness, "Windowed"));
  EXPECT_FALSE(IsChosenOn(harness, "FullScreen"));
  EXPECT_TRUE(IsChosenOn(harness, "Size1024"));
  EXPECT_FALSE(IsChosenOn(harness, "Size800"));
}

}  // namespace
