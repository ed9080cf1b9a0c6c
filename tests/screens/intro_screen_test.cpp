// The intro screen: the account typed into its edit boxes, the gate on
// the ways out, "player.dat", and tab between the edit boxes.
#include "screens/intro_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/data_stream.h"
#include "app/game_data.h"
#include "app/message_stream.h"
#include "app/version_info.h"
#include "battle_screens.h"
#include "screens/message_dialogue.h"
#include "screens/screen_manager.h"
#include "session/game.h"
#include "support/no_file_growth.h"
#include "support/screen_harness.h"
#include "support/temp_folder.h"
#include "ui/edit_box.h"
#include "ui/interface_sounds.h"

namespace {

using testing_screens::HarnessSetup;
using testing_screens::ScreenHarness;

constexpr uint32_t kTab = 0x09;

struct Account {
  std::string name;
  std::string email;
  std::string password;
};

TPlayerData ReadAccountFile(const std::string& path) {
  TDataStream stream;
  TPlayerData account;
  EXPECT_TRUE(stream.LoadFromFile(path)) << path;
  EXPECT_TRUE(account.Load(stream));
  return account;
}

TEditBox& Box(ScreenHarness& harness, const std::string& name) {
  TWidget* widget = harness.Screen().FindByName(name);
  EXPECT_NE(widget, nullptr) << name;
  EXPECT_TRUE(widget != nullptr && widget->IsEditBox()) << name;
  return *static_cast<TEditBox*>(widget);
}

// Types each field into the box clicked into and the next two, tab moving on.
void TypeFields(ScreenHarness& harness, const Account& account) {
  harness.Type(account.name);
  harness.Press(kTab);
  harness.Type(account.email);
  harness.Press(kTab);
  harness.Type(account.password);
  harness.Press(kTab);
}

// Clicks into the first box and types each field, tab moving on.
void TypeAccount(ScreenHarness& harness, const Account& account) {
  ASSERT_TRUE(harness.ClickElement("NameBox"));
  TypeFields(harness, account);
}

TEST(IntroScreenTest, AnAccountTypedInLeadsOnAndIsWrittenWhenTheScreenGoes) {
  ScreenHarness harness;
  harness.Frame();
  TypeAccount(harness, {"Ann Lee", "ann@example.net", "s3cret"});
  harness.Frame();
  const TPlayerData& memory = TGame::Instance()->GetPlayerData();
  EXPECT_EQ(memory.playerName, "Ann Lee");
  EXPECT_EQ(memory.emailAddress, "ann@example.net");
  EXPECT_EQ(memory.password, "s3cret");
  EXPECT_FALSE(std::filesystem::exists("player.dat"));
  ASSERT_TRUE(harness.ClickElement("Challenge"));
  EXPECT_FALSE(harness.Manager().IsDialogueShown());
  harness.Frame();
  EXPECT_EQ(harness.ScreenName(), "Start Screen");
  const TPlayerData saved = ReadAccountFile("player.dat");
  EXPECT_EQ(saved.playerName, "Ann Lee");
  EXPECT_EQ(saved.emailAddress, "ann@example.net");
  EXPECT_EQ(saved.password, "s3cret");
}

// The name box keeps only letters of the game's character set and no more
// than the account keeps; each refused letter sounds the error and the
// messages say why, once for a held run of them.
TEST(IntroScreenTest, ALetterTheGameCannotKeepAndAFullNameAreRefusedInWords) {
  const std::string unkept = "That letter is not in the game's character set and cannot be kept; it was left out.\n";
  const std::string full = "This box is full: it keeps at most 20 characters.\n";
  ScreenHarness harness(battle_screens::ShippedInterface());
  harness.Frame();
  TMessageStream::Instance()->Clear();
  ASSERT_TRUE(harness.ClickElement("PlayerName"));
  harness.TypeUtf8("J\u00fcrgen \u0141");
  EXPECT_EQ(TInterfaceSounds::Instance()->GetLastPlayed(), "Error");
  EXPECT_EQ(TMessageStream::Instance()->GetText(), unkept);
  harness.TypeUtf8("ukasz abcdefgh");
  EXPECT_EQ(Box(harness, "PlayerName").GetEditedText(), "J\xfcrgen ukasz abcdefg");
  EXPECT_EQ(TMessageStream::Instance()->GetText(), unkept + full);
  harness.TypeUtf8("ijk");
  EXPECT_EQ(TMessageStream::Instance()->GetText(), unkept + full);
  harness.Press(kTab);
  EXPECT_EQ(TGame::Instance()->GetPlayerData().playerName, "J\xfcrgen ukasz abcdefg");
}

// The pointer rests on a button while it is pressed: its tip gives way to
// what the press answers, so "saved" does not stand over "save now".
TEST(IntroScreenTest, APressedButtonsTipGivesWayToItsAnswer) {
  ScreenHarness harness(battle_screens::ShippedInterface());
  harness.Frame();
  ASSERT_TRUE(harness.ClickElement("PlayerName"));
  TypeFields(harness, {"Ann", "ann@example.net", "pw"});
  TMessageStream::Instance()->Clear();
  TWidget* save = harness.Screen().FindByName("SavePlayerInfo");
  ASSERT_NE(save, nullptr);
  harness.MoveMouse(static_cast<int32_t>(save->ScreenPosition().x) + 2,
                    static_cast<int32_t>(save->ScreenPosition().y) + 2);
  harness.Frame();
  EXPECT_EQ(TMessageStream::Instance()->GetText(), "Save your account details now.");
  ASSERT_TRUE(harness.ClickElement("SavePlayerInfo"));
  harness.Frame();
  EXPECT_EQ(TMessageStream::Instance()->GetText(), "Your account has been saved.\n");
  // A pointer that comes onto the button and clicks within one frame: the
  // answer stands alone as well, as long as the pointer rests there.
  harness.MoveMouse(1, 1);
  harness.Frame();
  TMessageStream::Instance()->Clear();
  ASSERT_TRUE(harness.ClickElement("SavePlayerInfo"));
  harness.Frame(3);
  EXPECT_EQ(TMessageStream::Instance()->GetText(), "Your account has been saved.\n");
  // Off the button and back, the tip is there again.
  harness.MoveMouse(1, 1);
  harness.Frame();
  harness.MoveMouse(static_cast<int32_t>(save->ScreenPosition().x) + 2,
                    static_cast<int32_t>(save->ScreenPosition().y) + 2);
  harness.Frame();
  EXPECT_EQ(TMessageStream::Instance()->GetText(), "Your account has been saved.\nSave your account details now.");
}

// Save keeps only an address the game server's mail can reach: one without
// "@", or with nothing on either side of it, is refused in the player's
// language with the reason, and no account file is written.
TEST(IntroScreenTest, SaveRefusesAnAddressTheServersMailCannotReach) {
  struct Case {
    const char* language;
    const char* email;
    const char* answer;
    bool saved;
  };
  const std::string refusedENG =
      "Your account was not saved: the e-mail address needs an \"@\" and a domain after it, as in "
      "name@example.net. The game server's mail cannot reach an address without them.\n";
  const std::string refusedDEU =
      "Dein Konto wurde nicht gespeichert: Die E-Mail-Adresse braucht ein \"@\" und danach eine Domain, wie in "
      "name@example.net. Die Post des Spielservers kann eine Adresse ohne sie nicht erreichen.\n";
  const Case cases[] = {
      {"ENG", "not-an-address", refusedENG.c_str(), false},
      {"ENG", "ann@", refusedENG.c_str(), false},
      {"ENG", "@example.net", refusedENG.c_str(), false},
      {"ENG", "ann lee@example.net", refusedENG.c_str(), false},
      {"ENG", "ann@example.net", "Your account has been saved.\n", true},
      {"DEU", "not-an-address", refusedDEU.c_str(), false},
      {"DEU", "ann@example.net", "Dein Konto wurde gespeichert.\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.email);
    HarnessSetup setup = battle_screens::ShippedInterface();
    setup.userSettings = std::string("[APP]\n  SMTPServer = NotSet\n  Language = ") + c.language + "\n";
    ScreenHarness harness(setup);
    harness.Frame();
    ASSERT_TRUE(harness.ClickElement("PlayerName"));
    TypeFields(harness, {"Ann", c.email, "pw"});
    TMessageStream::Instance()->Clear();
    ASSERT_TRUE(harness.ClickElement("SavePlayerInfo"));
    harness.Frame();
    EXPECT_EQ(TMessageStream::Instance()->GetText(), c.answer);
    EXPECT_EQ(std::filesystem::exists("player.dat"), c.saved);
  }
}

// Any of the three empty refuses both ways out with the message; an
// address without "@" is accepted.
TEST(IntroScreenTest, AnIncompleteAccountIsRefusedWithTheMessage) {
  const std::vector<Account> cases = {
      {"", "a@b", "p"}, {"Ann", "", "p"}, {"Ann", "a@b", ""}, {"Ann", "no-at-sign", "p"}};
  for (const Account& c : cases) {
    for (const std::string button : {"Challenge", "Bounty"}) {
      SCOPED_TRACE(c.name + "/" + c.email + "/" + c.password + " " + button);
      ScreenHarness harness;
      harness.Frame();
      TypeAccount(harness, c);
      ASSERT_TRUE(harness.ClickElement(button));
      const bool complete = !c.name.empty() && !c.email.empty() && !c.password.empty();
      EXPECT_EQ(harness.Manager().IsDialogueShown(), !complete);
      harness.Frame();
      EXPECT_EQ(harness.ScreenName(), complete ? (button == "Challenge" ? "Start Screen" : "Bounty Screen")
                                               : "Intro Screen");
    }
  }
}

// Name and e-mail given, password missing: refused; once the password is
// typed the same button leads on.
TEST(IntroScreenTest, ThePasswordTypedAfterARefusalOpensTheWay) {
  ScreenHarness harness;
  harness.Frame();
  TypeAccount(harness, {"Ann", "ann@example.net", ""});
  ASSERT_TRUE(harness.ClickElement("Challenge"));
  ASSERT_TRUE(harness.ClickElement("Dialogue"));
  harness.Frame();
  EXPECT_EQ(harness.ScreenName(), "Intro Screen");
  ASSERT_TRUE(harness.ClickElement("PasswordBox"));
  harness.Type("pw");
  harness.Press(kTab);
  ASSERT_TRUE(harness.ClickElement("Challenge"));
  harness.Frame();
  EXPECT_EQ(harness.ScreenName(), "Start Screen");
}

TEST(IntroScreenTest, ValidateLeaveIntroDoesNothingWithACompleteAccount) {
  ScreenHarness harness;
  harness.Frame();
  TypeAccount(harness, {"Ann", "ann@example.net", "pw"});
  TScreen* intro = &harness.Screen();
  ASSERT_TRUE(harness.ClickElement("Validate"));
  EXPECT_FALSE(harness.Manager().IsDialogueShown());
  EXPECT_FALSE(harness.Manager().IsSwitchPending());
  harness.Frame();
  EXPECT_EQ(&harness.Screen(), intro);
}

// Leaving writes the file even when nothing changed.
TEST(IntroScreenTest, LeavingWritesTheAccountEvenUnchanged) {
  ScreenHarness harness;
  harness.Frame();
  TypeAccount(harness, {"Ann", "ann@example.net", "pw"});
  ASSERT_TRUE(harness.ClickElement("Save"));
  ASSERT_TRUE(std::filesystem::exists("player.dat"));
  std::filesystem::remove("player.dat");
  harness.Manager().RequestScreen("Tutorial Menu");
  harness.Frame();
  EXPECT_EQ(ReadAccountFile("player.dat").playerName, "Ann");
}

// The account written is read back by the next start of the program.
TEST(IntroScreenTest, TheNextStartReadsTheAccountBack) {
  std::vector<uint8_t> written;
  {
    ScreenHarness harness;
    harness.Frame();
    TypeAccount(harness, {"Bo", "bo@example.net", "pw"});
    ASSERT_TRUE(harness.ClickElement("Save"));
    written = harness.Folder().ReadBytes("player.dat");
  }
  HarnessSetup setup;
  setup.playerFile = written;
  ScreenHarness again(setup);
  EXPECT_EQ(TGame::Instance()->GetPlayerData().playerName, "Bo");
  EXPECT_EQ(TGame::Instance()->GetPlayerData().emailAddress, "bo@example.net");
}

// A file that cannot be written is told to the player, and the file
// written before stays whole.
TEST(IntroScreenTest, AnAccountThatCannotBeWrittenIsToldAndTheOldFileStays) {
  ScreenHarness harness;
  harness.Frame();
  TypeAccount(harness, {"Old", "old@example.net", "pw"});
  ASSERT_TRUE(harness.ClickElement("Save"));
  const std::vector<uint8_t> before = harness.Folder().ReadBytes("player.dat");
  ASSERT_FALSE(before.empty());
  TMessageStream::Instance()->Clear();
  TGame::Instance()->GetPlayerData().SetName("New");
  {
    NoFileGrowth limit;
    ASSERT_TRUE(harness.ClickElement("Save"));
  }
  EXPECT_NE(TMessageStream::Instance()->GetText().find("could not be saved to player.dat"), std::string::npos);
  EXPECT_EQ(harness.Folder().ReadBytes("player.dat"), before);
  EXPECT_EQ(ReadAccountFile("player.dat").playerName, "Old");
}

// Leaving the screen when the file cannot be written: told, the old file
// whole, and the next screen on show.
TEST(IntroScreenTest, LeavingWhenTheAccountCannotBeWrittenIsToldAndGoesOn) {
  ScreenHarness harness;
  harness.Frame();
  TypeAccount(harness, {"Old", "old@example.net", "pw"});
  ASSERT_TRUE(harness.ClickElement("Save"));
  const std::vector<uint8_t> before = harness.Folder().ReadBytes("player.dat");
  TMessageStream::Instance()->Clear();
  ASSERT_TRUE(harness.ClickElement("Challenge"));
  {
    NoFileGrowth limit;
    harness.Frame();
  }
  EXPECT_EQ(harness.ScreenName(), "Start Screen");
  EXPECT_NE(TMessageStream::Instance()->GetText().find("could not be saved to player.dat"), std::string::npos);
  EXPECT_EQ(harness.Folder().ReadBytes("player.dat"), before);
}

// A whole account file as the game writes it (a stream file, its body
// packed).
std::vector<uint8_t> WrittenAccount(const std::string& tag, const Account& account) {
  TPlayerData player;
  player.playerName = account.name;
  player.emailAddress = account.email;
  player.password = account.password;
  TDataStream stream(tag);
  EXPECT_TRUE(player.Save(stream));
  TTempFolder scratch;
  EXPECT_TRUE(stream.SaveToFile(scratch.Path("player.dat").string()));
  return scratch.ReadBytes("player.dat");
}

// An account as older versions wrote it: the three fields and no header.
std::vector<uint8_t> RawAccount(const Account& account, uint32_t passwordLength, std::size_t junk) {
  TDataStream stream;
  stream.WriteString(account.name);
  stream.WriteString(account.email);
  stream.WriteInt(passwordLength);
  stream.WriteBytes(account.password.data(), account.password.size());
  const std::vector<uint8_t> more(junk, 0x2A);
  stream.WriteBytes(more.data(), more.size());
  return stream.Body();
}

// Files the game cannot read whole are kept byte for byte through a visit to
// the intro screen and a save, the player is told on the screen and in the
// log, and what could be read stays in the account.
TEST(IntroScreenTest, AnAccountFileThatDoesNotReadIsNeverWrittenOver) {
  const Account ann{"Ann", "ann@example.net", "s3cret"};
  const std::vector<uint8_t> good = WrittenAccount(kVersionTag, ann);
  struct Case {
    std::string name;
    std::vector<uint8_t> bytes;
    std::string keptName;
    std::string keptEmail;
  };
  std::vector<Case> cases;
  cases.push_back({"one byte short", {good.begin(), good.end() - 1}, "", ""});
  std::vector<uint8_t> flipped = good;
  flipped.back() ^= 0x01;  // the packed body's checksum
  cases.push_back({"one bit flipped", flipped, "", ""});
  cases.push_back({"a newer version", WrittenAccount("Vorhelm-9-99", ann), "", ""});
  cases.push_back({"a field past the end", RawAccount(ann, 4102, 0), "Ann", "ann@example.net"});
  cases.push_back({"bytes after the account", RawAccount(ann, 6, 100), "Ann", "ann@example.net"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HarnessSetup setup;
    setup.playerFile = c.bytes;
    ScreenHarness harness(setup);
    harness.Frame();
    EXPECT_EQ(harness.ScreenName(), "Intro Screen");
    EXPECT_NE(TMessageStream::Instance()->GetText().find("could not be read"), std::string::npos);
    const TPlayerData& memory = TGame::Instance()->GetPlayerData();
    EXPECT_EQ(memory.playerName, c.keptName);
    EXPECT_EQ(memory.emailAddress, c.keptEmail);
    TypeAccount(harness, {"Bo", "bo@example.net", "pw"});
    ASSERT_TRUE(harness.ClickElement("Save"));
    EXPECT_NE(TMessageStream::Instance()->GetText().find("were not saved"), std::string::npos);
    ASSERT_TRUE(harness.ClickElement("Challenge"));
    harness.Frame();
    EXPECT_EQ(harness.ScreenName(), "Start Screen");
    EXPECT_EQ(harness.Folder().ReadBytes("player.dat"), c.bytes);
    const std::string log = harness.Folder().Read("VorhelmDocs/DVX.log");
    EXPECT_NE(log.find("The account file player.dat could not be read"), std::string::npos) << log;
  }
}

// A field of the account file that is no printable text (a line break, an
// OSC that would retitle a terminal, a right-to-left override) is not taken
// into the account: its box on the intro screen stays empty, the box on
// show at the start names the field in the language of the run and says
// what to do, and the other fields are kept. Each such field is told.
TEST(IntroScreenTest, AnAccountFieldThatIsNoPrintableTextIsLeftEmptyAndTold) {
  const std::string osc = "\x1b]0;owned\x07";
  const std::string rlo = "\xE2\x80\xAE";
  struct Case {
    Account file;
    Account kept;
    std::vector<std::string> told;  // the field's label, each in a box of its own
  };
  const std::vector<Case> cases = {
      {{"Ann\nApplication Fini", "ann@example.net", "s3cret"}, {"", "ann@example.net", "s3cret"}, {"Name"}},
      {{"Ann" + osc, "ann@example.net", "s3cret"}, {"", "ann@example.net", "s3cret"}, {"Name"}},
      {{"nnA" + rlo, "ann@example.net", "s3cret"}, {"", "ann@example.net", "s3cret"}, {"Name"}},
      {{"Ann", "ann" + osc + "@example.net", "s3\ncret"}, {"Ann", "", ""}, {"E-mail", "Password"}},
  };
  for (const char* language : {"ENG", "DEU"}) {
    const bool german = std::string(language) == "DEU";
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(language) + " " + c.file.name + " " + c.file.email);
      HarnessSetup setup = battle_screens::ShippedInterface();
      setup.playerFile = WrittenAccount(kVersionTag, c.file);
      setup.userSettings = std::string("[APP]\n  SMTPServer = NotSet\n  Language = ") + language + "\n";
      ScreenHarness harness(setup);
      for (const std::string& label : c.told) {
        harness.Frame(2);
        ASSERT_EQ(harness.ScreenName(), "Intro Screen");
        ASSERT_TRUE(harness.Manager().IsQuestionShown());
        const std::string shown = harness.DrawnJoined();
        const std::string germanLabel = label == "Password" ? "Passwort" : label == "E-mail" ? "E-Mail" : label;
        const std::string told =
            german ? "Das Feld \"" + germanLabel + "\" deiner Kontodatei player.dat ist nicht verwendbar"
                   : "The field \"" + label + "\" of your account file player.dat cannot be used: it holds a line "
                     "break, a control character or a character that turns the writing direction. It was left "
                     "empty, and the rest of the account is kept: type it again in the box \"" + label +
                     "\" on this screen and press Save.";
        EXPECT_NE(shown.find(told), std::string::npos) << shown;
        ASSERT_TRUE(harness.ClickElement(ChoiceButtonName(0)));
      }
      harness.Frame(2);
      EXPECT_FALSE(harness.Manager().IsQuestionShown()) << harness.DrawnJoined();
      const TPlayerData& memory = TGame::Instance()->GetPlayerData();
      EXPECT_EQ(memory.playerName, c.kept.name);
      EXPECT_EQ(memory.emailAddress, c.kept.email);
      EXPECT_EQ(memory.password, c.kept.password);
      EXPECT_EQ(Box(harness, "PlayerName").GetEditedText(), c.kept.name);
      EXPECT_EQ(Box(harness, "PrimaryEmail").GetEditedText(), c.kept.email);
    }
  }
}

// Tab moves the editing to the next box and from the last to the first; with
// no box editing it does nothing.
TEST(IntroScreenTest, TabMovesTheEditingAroundTheBoxes) {
  ScreenHarness harness;
  harness.Frame();
  harness.Press(kTab);
  for (const char* name : {"NameBox", "EmailBox", "PasswordBox"}) EXPECT_FALSE(Box(harness, name).IsActivated());
  ASSERT_TRUE(harness.ClickElement("EmailBox"));
  EXPECT_TRUE(Box(harness, "EmailBox").IsActivated());
  harness.Press(kTab);
  EXPECT_FALSE(Box(harness, "EmailBox").IsActivated());
  EXPECT_TRUE(Box(harness, "PasswordBox").IsActivated());
  harness.Press(kTab);
  EXPECT_TRUE(Box(harness, "NameBox").IsActivated());
  EXPECT_FALSE(Box(harness, "PasswordBox").IsActivated());
}

TEST(IntroScreenTest, TabWithASingleBoxEndsItsEditing) {
  HarnessSetup setup;
  setup.interfaceText =
      "# one box\n[Intro Screen]\nEdit Box | CentrePosX = -100, RelPosY = 80 | x | x | x | x | CentrePosX = 100, "
      "RelPosY = 110 | Text = | ID = NameBox | Centred = NO | Style = ^2 | Command0 = Null | Command1 = "
      "SetPlayerName\n";
  ScreenHarness harness(setup);
  harness.Frame();
  ASSERT_TRUE(harness.ClickElement("NameBox"));
  harness.Type("Cy");
  harness.Press(kTab);
  EXPECT_FALSE(Box(harness, "NameBox").IsActivated());
  EXPECT_EQ(TGame::Instance()->GetPlayerData().playerName, "Cy");
}

TEST(IntroScreenTest, TheQuitButtonEndsTheProgram) {
  ScreenHarness harness;
  harness.Frame();
  ASSERT_TRUE(harness.ClickElement("Quit"));
  EXPECT_TRUE(TGame::Instance()->IsQuitting());
}

}  // namespace
