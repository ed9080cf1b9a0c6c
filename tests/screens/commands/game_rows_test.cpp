// The rows bound to the game object, its current mode and the game record:
// each name builds the command of its kind against the real game and runs
// the operation with the argument read from its line.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/command_line.h"
#include "app/data_stream.h"
#include "app/message_stream.h"
#include "app/string_table.h"
#include "command_probe.h"
#include "platform/net_socket.h"
#include "session/game.h"
#include "session/game_mode.h"
#include "session/server_requests.h"
#include "session/smtp_session.h"
#include "sim/game_record.h"
#include "support/game_folder_test.h"
#include "support/loopback_mail.h"
#include "support/scripted_server.h"
#include "world/sides.h"

namespace {

using namespace command_probe;

// The Interface section's text of the key, the section read first if the
// game has not read it yet.
std::string LoadedInterfaceText(const std::string& text) {
  GetStringTable()->EnsureSection("Interface");
  return GetStringTable()->TranslateIn("Interface", text);
}

// A mode of any number with nothing of its own.
class TNumberedMode : public TGameMode {
 public:
  // Takes any number unchecked, so a test can put the game into a mode without that mode's own
  // set-up.
  explicit TNumberedMode(int number) : number_(number) {}
  void Update() override {}
  void Enter() override {}
  int GetModeNumber() const override { return number_; }

 private:
  int number_;
};

// A view for the message stream to hold, deaf to its refreshes.
class TIdleView : public TMessageView {
 public:
  void Refresh() override {}
};

// One script line with the kind of command and of result it must build. The last member is given
// the built command and has to run it itself, as RunCases() does not.
struct TRowCase {
  std::string line;
  TKind kind;
  TValue value;
  std::function<void(TCommand&)> runAndCheck;
};

// The sides and the message stream are shared by the whole process, so they are reset both before
// and after each test. Tests that compare the stream's whole text depend on it being empty at the
// start.
class GameRowsTest : public GameFolderTest {
 protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    TSides::Free();
    TMessageStream::Instance()->Clear();
  }
  void TearDown() override {
    // The stream outlives the fixture, and a view attached by a test is a member of that fixture.
    // Left attached, the stream would point to a destroyed object.
    TMessageStream::Instance()->DetachView();
    TMessageStream::Instance()->Clear();
    TSides::Free();
    GameFolderTest::TearDown();
  }

  static TGame* Game() { return TGame::Instance(); }
  static TGameRecord& Record() { return *Game()->GetGameRecord(); }
  // Ownership of the mode passes to the game.
  static void Adopt(int number) { Game()->AdoptMode(std::make_unique<TNumberedMode>(number)); }
  // Changes only the player data in memory. Nothing is written to disk until a command saves it.
  static void SetAccount(const std::string& name, const std::string& email, const std::string& password) {
    TPlayerData& player = Game()->GetPlayerData();
    player.playerName = name;
    player.emailAddress = email;
    player.password = password;
  }

  // The cases run in order against one game, so a later case may build on what an earlier one left
  // behind. Each command is made without a session. A failed ASSERT leaves the function and drops
  // the remaining cases.
  static void RunCases(const std::vector<TRowCase>& cases) {
    for (const TRowCase& c : cases) {
      SCOPED_TRACE(c.line);
      std::unique_ptr<TCommand> command = Build(c.line);
      ASSERT_NE(command, nullptr);
      // The names are compared instead of the enum values so that a failure prints words. One side
      // is made a std::string, because two C strings would be compared by address.
      EXPECT_EQ(Name(KindOf(*command)), std::string(Name(c.kind)));
      // This reads the result before the command has run, so a command must show its kind of
      // result without Execute().
      EXPECT_EQ(Name(ResultKindOf(*command)), std::string(Name(c.value)));
      c.runAndCheck(*command);
    }
  }
};

TEST_F(GameRowsTest, AccountTextsComeFromTheGameWithoutAShownSession) {
  SetAccount("Ann Lee", "ann@example.org", "s3cret");
  // With no session in the game and none passed to Build(), the texts can come only from the
  // game's own player data.
  ASSERT_EQ(Game()->GetSession(), nullptr);
  RunCases({
      {"GetPlayerName", TKind::kResult, TValue::kText,
       [](TCommand& c) {
         // The command has to run first: Execute() fetches the text and TextOf() then reads what
         // it fetched.
         c.Execute();
         EXPECT_EQ(TextOf(c), "Ann Lee");
       }},
      {"GetPrimaryEmail", TKind::kResult, TValue::kText,
       [](TCommand& c) {
         c.Execute();
         EXPECT_EQ(TextOf(c), "ann@example.org");
       }},
      {"GetPassword", TKind::kResult, TValue::kText,
       [](TCommand& c) {
         c.Execute();
         EXPECT_EQ(TextOf(c), "s3cret");
       }},
  });
}

TEST_F(GameRowsTest, ModeSwitchesComeWithTheirFirstScreen) {
  // The mode number is read straight after Execute(), with no Update() between, so these switches
  // must happen at once.
  RunCases({
      {"HotseatGame", TKind::kCallback, TValue::kNone,
       [](TCommand& c) {
         c.Execute();
         EXPECT_EQ(Game()->GetModeNumber(), 1);
         EXPECT_EQ(Game()->GetRequestedScreen(), "Scenario Screen");
       }},
      {"StartMapDesigner", TKind::kCallback, TValue::kNone,
       [](TCommand& c) {
         c.Execute();
         EXPECT_EQ(Game()->GetModeNumber(), 3);
         EXPECT_EQ(Game()->GetRequestedScreen(), "Map Designer Start");
       }},
      {"ExitDesigner", TKind::kCallback, TValue::kNone,
       [](TCommand& c) {
         // The case before left the game in mode 3, so arriving at 0 here is a real change and not
         // the starting state.
         c.Execute();
         EXPECT_EQ(Game()->GetModeNumber(), 0);
         EXPECT_EQ(Game()->GetRequestedScreen(), "Intro Screen");
       }},
      {"TutorialMenu", TKind::kCallback, TValue::kNone,
       [](TCommand& c) {
         c.Execute();
         EXPECT_EQ(Game()->GetModeNumber(), 4);
         EXPECT_EQ(Game()->GetRequestedScreen(), "Tutorial Menu");
       }},
      {"PlayMenu", TKind::kCallback, TValue::kNone,
       [](TCommand& c) {
         c.Execute();
         EXPECT_EQ(Game()->GetModeNumber(), 6);
         EXPECT_EQ(Game()->GetRequestedScreen(), "Play");
       }},
  });
}

TEST_F(GameRowsTest, RebuildGamesSwitchesAfterTheFrame) {
  std::unique_ptr<TCommand> command = Build("RebuildGamesScreen");
  ASSERT_EQ(KindOf(*command), TKind::kCallback);
  command->Execute();
  EXPECT_EQ(Game()->GetRequestedScreen(), "Rebuild Games");
  EXPECT_EQ(Game()->GetModeNumber(), 0);
  // The command only asks for the switch: the screen is requested at once, but the mode stays 0
  // until this update makes it 2.
  Game()->Update();
  EXPECT_EQ(Game()->GetModeNumber(), 2);
}

TEST_F(GameRowsTest, InitialScreenIsTheHomeScreenOfTheMode) {
  struct TCase {
    int mode;
    const char* screen;
    int modeAfterFrame;
  };
  // Modes 0, 4 and 6 have a home screen of their own and are kept. Modes 2 and 1 have none here,
  // so the game requests "Intro Screen" and is back in mode 0 after the update.
  const TCase cases[] = {{0, "Intro Screen", 0}, {4, "Tutorial Menu", 4}, {6, "Play", 6},
                         {2, "Intro Screen", 0}, {1, "Intro Screen", 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.mode);
    Adopt(c.mode);
    std::unique_ptr<TCommand> command = Build("InitialScreen");
    ASSERT_EQ(KindOf(*command), TKind::kCallback);
    command->Execute();
    EXPECT_EQ(Game()->GetRequestedScreen(), c.screen);
    // The fall back to mode 0 is seen only after this update, while the screen is requested before
    // it.
    Game()->Update();
    EXPECT_EQ(Game()->GetModeNumber(), c.modeAfterFrame);
  }
}

TEST_F(GameRowsTest, SinglePlayerButtonNeedsItsFolder) {
  // The data set ships its missions; a copy without them has no button.
  std::filesystem::remove_all(folder_.Path("SinglePlayer"));
  std::unique_ptr<TCommand> can = Build("CanPlay");
  std::unique_ptr<TCommand> text = Build("PlayText");
  EXPECT_EQ(ResultKindOf(*can), TValue::kBool);
  EXPECT_EQ(ResultKindOf(*text), TValue::kText);
  can->Execute();
  text->Execute();
  EXPECT_FALSE(BoolOf(*can));
  EXPECT_EQ(TextOf(*text), "");
  // The same two commands run again after the folder appears, so they must look for it on every
  // run and not just when they are built.
  folder_.MakeFolder("SinglePlayer");
  can->Execute();
  text->Execute();
  // The button also waits for a build that plays the missions.
  if (!IsGameModeAvailable(6)) {
    EXPECT_FALSE(BoolOf(*can));
    EXPECT_EQ(TextOf(*text), "");
    return;
  }
  EXPECT_TRUE(BoolOf(*can));
  EXPECT_EQ(TextOf(*text), LoadedInterfaceText("@329"));
  // The comparison above would also hold if both texts were empty, so this makes sure that the
  // button has a label.
  EXPECT_NE(TextOf(*text), "");
}

TEST_F(GameRowsTest, FreeChallengeAsksForTheAddressFirst) {
  std::unique_ptr<TCommand> command = Build("FreeChallenge");
  ASSERT_EQ(KindOf(*command), TKind::kCallback);
  SetAccount("Ann", "", "pw");
  command->Execute();
  // Without an address no screen may be requested, only the dialogue shown.
  EXPECT_EQ(Game()->GetRequestedScreen(), "");
  EXPECT_EQ(Game()->GetDialogueText(), LoadedInterfaceText("@348"));
  SetAccount("Ann", "ann@example.org", "pw");
  // The command built before the address was set now goes through, so it has to read the account
  // on each run.
  command->Execute();
  EXPECT_EQ(Game()->GetRequestedScreen(), "Send Free Challenge");
}

TEST_F(GameRowsTest, SaveFreeWritesTheRequestOfTheAccount) {
  SetAccount("Ann Lee", "ann@example.org", "pw");
  std::unique_ptr<TCommand> command = Build("SaveFree");
  ASSERT_EQ(KindOf(*command), TKind::kCallback);
  command->Execute();
  // The command copies the account into the game record before it builds the request, which is why
  // the expected text below can be made from the record.
  EXPECT_EQ(Record().GetPlayerName(), "Ann Lee");
  EXPECT_EQ(Record().GetPlayerEmail(), "ann@example.org");
  TDataStream stream;
  ASSERT_TRUE(stream.LoadFromFile("Games\\DVX Game Request.dvx"));
  // The file holds the request as one stored string, so it is read back with ReadString() and not
  // as raw text.
  EXPECT_EQ(stream.ReadString(), BuildFreeStartRequest(Record()));
  // The whole text is compared, so the command must add this one message and nothing else.
  EXPECT_EQ(TMessageStream::Instance()->GetText(),
            "Challenge saved as \"Games/DVX Game Request.dvx\"\n    for manual attachment and sending.\n");
}

TEST_F(GameRowsTest, SaveFreeThatCannotWriteSaysSo) {
  // A file where the games folder should be: nothing can be saved there.
  std::filesystem::remove_all(folder_.Path("Games"));
  folder_.Write("Games", "not a folder");
  SetAccount("Ann", "ann@example.org", "pw");
  Build("SaveFree")->Execute();
  const std::string text = TMessageStream::Instance()->GetText();
  EXPECT_NE(text.find("Could not save"), std::string::npos) << text;
  // Both messages are looked for, as a failed save must not report success as well.
  EXPECT_EQ(text.find("Challenge saved"), std::string::npos) << text;
}

TEST_F(GameRowsTest, WebInterfaceSavesTheAccountAndQuits) {
  // The ampersand separates fields in web addresses, so it shows whether the password is stored
  // exactly as typed.
  SetAccount("Ann Lee", "ann@example.org", "p&w");
  std::unique_ptr<TCommand> command = Build("WebInterface");
  ASSERT_EQ(KindOf(*command), TKind::kCallback);
  command->Execute();
  EXPECT_TRUE(Game()->IsQuitting());
  TDataStream stream;
  ASSERT_TRUE(stream.LoadFromFile("player.dat"));
  // Loaded into a separate object, so the check sees what is in the file and not what the game
  // still holds in memory.
  TPlayerData saved;
  ASSERT_TRUE(saved.Load(stream));
  EXPECT_EQ(saved.playerName, "Ann Lee");
  EXPECT_EQ(saved.password, "p&w");
  // The game made afresh reads the same account back.
  TGame::DestroyInstance();
  EXPECT_EQ(Game()->GetPlayerName(), "Ann Lee");
  EXPECT_EQ(Game()->GetPrimaryEmail(), "ann@example.org");
}

// The command is built but not run, so this covers only its kind and not what it does.
TEST_F(GameRowsTest, WebsiteIsACallback) { EXPECT_EQ(KindOf(*Build("Website")), TKind::kCallback); }

// The game's mail goes to servers on loopback: the game server's to the
// port given, the ones guessed from the player's address to a closed one.
class SendFreeTest : public GameRowsTest {
 protected:
  void PointMailAt(uint16_t gameServerPort) {
    PointGameMailAt(*Game()->GetMailSender(), "game.test", gameServerPort, "example.org");
  }
  // Must stay alive while it is attached, which holds because TearDown() detaches it before the
  // fixture is destroyed.
  TIdleView view_;
};

TEST_F(SendFreeTest, ASentChallengeLeadsToTheSentScreen) {
  // One reply for each step of an SMTP exchange: the greeting, then the answers to HELO, MAIL
  // FROM, RCPT TO, DATA and the end of the message. The 354 has to stand in fifth place, where the
  // client waits for leave to send the text.
  TScriptedServer server({"220 ready\r\n", "250 ok\r\n", "250 ok\r\n", "250 ok\r\n", "354 go\r\n", "250 ok\r\n"});
  PointMailAt(server.Port());
  SetAccount("Ann", "ann@example.org", "pw");
  // Attached so that the check below can tell that a successful send detaches the view.
  TMessageStream::Instance()->AttachView(&view_);
  std::unique_ptr<TCommand> command = Build("SendFree");
  ASSERT_EQ(KindOf(*command), TKind::kCallback);
  command->Execute();
  EXPECT_EQ(Game()->GetRequestedScreen(), "Sent Ok Screen") << TMessageStream::Instance()->GetText();
  EXPECT_EQ(TMessageStream::Instance()->GetView(), nullptr);
  EXPECT_EQ(Record().GetPlayerEmail(), "ann@example.org");
  std::string received;
  // The server may still be reading when the command returns, so its text is polled until QUIT
  // arrives, at most 100 times with 20 ms between, about two seconds.
  for (int i = 0; i < 100 && received.find("QUIT\r\n") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    received = server.Received();
  }
  // rfind() with position 0 can match only at the very start, so this tests a prefix: the greeting
  // and the sender must be the first two lines.
  EXPECT_EQ(received.rfind("HELO drannocvorhelm\r\nMAIL FROM:<ann@example.org>\r\n", 0), 0u) << received;
  // The attachment is kept under its name in the games folder; the
  // program's own folder is left as it was.
  EXPECT_FALSE(std::filesystem::exists("DVX Game Request.dvx"));
  TDataStream stream;
  ASSERT_TRUE(stream.LoadFromFile("Games\\Mailed\\DVX Game Request.dvx"));
  EXPECT_EQ(stream.ReadString(), BuildFreeStartRequest(Record()));
}

TEST_F(SendFreeTest, AChallengeThatCouldNotBeSentStaysOnTheScreen) {
  // No server can be reached on port 0, so the attempt to send has to fail.
  PointMailAt(0);
  SetAccount("Ann", "ann@example.org", "pw");
  TMessageStream::Instance()->AttachView(&view_);
  Build("SendFree")->Execute();
  EXPECT_EQ(Game()->GetRequestedScreen(), "");
  // Unlike after a successful send, the view stays attached, since the player remains on the
  // screen that shows the messages.
  EXPECT_EQ(TMessageStream::Instance()->GetView(), &view_);
  EXPECT_NE(TMessageStream::Instance()->GetText(), "");
}

TEST_F(GameRowsTest, ScenarioCommandsRunTheCurrentModesOperation) {
  std::unique_ptr<TCommand> process = Build("ProcessScenarioConfig");
  std::unique_ptr<TCommand> exit = Build("ExitScenario");
  ASSERT_EQ(KindOf(*process), TKind::kCallback);
  ASSERT_EQ(KindOf(*exit), TKind::kCallback);
  // Neither command is given a mode: both act on the one the game is in, and each replaces the
  // screen requested before it.
  process->Execute();
  EXPECT_EQ(Game()->GetRequestedScreen(), "Send Screen");
  exit->Execute();
  EXPECT_EQ(Game()->GetRequestedScreen(), "Start Screen");
}

TEST_F(GameRowsTest, ModeAndRecordCommandsDoNothingOnceTheirModeIsGone) {
  std::unique_ptr<TCommand> exit = Build("ExitScenario");
  std::unique_ptr<TCommand> setFP = Build("SetFP|7");
  std::unique_ptr<TCommand> getFP = Build("GetFP|20");
  getFP->Execute();
  // Must be true first, so that the false at the end cannot be just a value that was never set.
  EXPECT_TRUE(BoolOf(*getFP));
  // A new front end: its own record, and a mode that may sit where the
  // old one did.
  ASSERT_TRUE(Game()->SetMode(0));
  // Clears any request left by the switch, so that an empty name below proves that the old exit
  // command did nothing.
  Game()->RequestScreen("");
  exit->Execute();
  setFP->Execute();
  getFP->Execute();
  EXPECT_EQ(Game()->GetRequestedScreen(), "");
  // The old command's 7 must not reach the new record.
  EXPECT_EQ(Record().GetForcePoints(), TGameRecord::kDefaultForcePoints);
  // The new record holds the default points again, for which "GetFP|20" was true before. False
  // therefore shows that the command did not read the new record.
  EXPECT_FALSE(BoolOf(*getFP));
}

TEST_F(GameRowsTest, GameRecordRowsReadTheirArgumentByKind) {
  // The reference stays good for the whole test because no case here changes the mode or the game.
  TGameRecord& record = Record();
  // The cases form a chain: most getters check what a setter before them stored, so moving or
  // removing one can break those after it.
  RunCases({
      {"SetMapName|NotRead", TKind::kArgument, TValue::kInt,
       [&](TCommand& c) {
         // The widget's text, not the line's.
         c.Execute();
         // Run without a widget's text, the command stores an empty name and ignores the "NotRead"
         // on its line.
         EXPECT_EQ(record.GetMap(), "");
         RunWithText(c, "Hills");
         EXPECT_EQ(record.GetMap(), "Hills");
         EXPECT_EQ(IntOf(c), 0);
       }},
      {"SetScenarioMapName", TKind::kArgument, TValue::kInt,
       [&](TCommand& c) {
         RunWithText(c, "Valley");
         EXPECT_EQ(record.GetMap(), "Valley");
       }},
      {"GetScenarioMapName", TKind::kResult, TValue::kText,
       [&](TCommand& c) {
         c.Execute();
         EXPECT_EQ(TextOf(c), "Valley");
       }},
      {"SetScenarioType|HQ", TKind::kArgument, TValue::kInt,
       [&](TCommand& c) {
         c.Execute();
         EXPECT_EQ(record.GetScenarioTypeName(), "HQ");
       }},
      {"GetScenarioType | HQ", TKind::kArgument, TValue::kBool,
       [&](TCommand& c) {
         c.Execute();
         // The blanks around the bar are no part of the name or the argument, so this line reads
         // the same as "GetScenarioType|HQ".
         EXPECT_TRUE(BoolOf(c));
       }},
      {"GetScenarioType|WipeOut", TKind::kArgument, TValue::kBool,
       [&](TCommand& c) {
         c.Execute();
         EXPECT_FALSE(BoolOf(c));
       }},
      {"SetFP|2.9", TKind::kArgument, TValue::kInt,
       [&](TCommand& c) {
         c.Execute();
         // The fraction is cut off, not rounded: 2.9 becomes 2.
         EXPECT_EQ(record.GetForcePoints(), 2);
       }},
      {"SetFP|-1.5", TKind::kArgument, TValue::kInt,
       [&](TCommand& c) {
         c.Execute();
         // The cut goes towards zero, so -1.5 becomes -1, where rounding down would give -2.
         EXPECT_EQ(record.GetForcePoints(), -1);
       }},
      {"GetFP|-1", TKind::kArgument, TValue::kBool,
       [&](TCommand& c) {
         c.Execute();
         // Compares its argument with the -1 left by the case before.
         EXPECT_TRUE(BoolOf(c));
       }},
      {"SetMaxCost|55", TKind::kArgument, TValue::kInt,
       [&](TCommand& c) {
         c.Execute();
         EXPECT_EQ(record.GetMaxFPPerUnit(), 55);
       }},
      {"GetMaxCost|55", TKind::kArgument, TValue::kBool,
       [&](TCommand& c) {
         c.Execute();
         EXPECT_TRUE(BoolOf(c));
       }},
      {"SetTurns|12", TKind::kArgument, TValue::kInt,
       [&](TCommand& c) {
         c.Execute();
         EXPECT_EQ(record.GetTurnLimit(), 12);
       }},
      {"GetTurns|13", TKind::kArgument, TValue::kBool,
       [&](TCommand& c) {
         c.Execute();
         // The limit stored just before is 12, so asking for 13 must answer false.
         EXPECT_FALSE(BoolOf(c));
       }},
      {"SetClock|9", TKind::kArgument, TValue::kInt,
       [&](TCommand& c) {
         c.Execute();
         EXPECT_EQ(record.GetTimeLimit(), 9);
       }},
      {"GetClock|9", TKind::kArgument, TValue::kBool,
       [&](TCommand& c) {
         c.Execute();
         EXPECT_TRUE(BoolOf(c));
       }},
      // A line without its argument reads 0 and the empty word.
      {"SetClock", TKind::kArgument, TValue::kInt,
       [&](TCommand& c) {
         c.Execute();
         // The limit was 9 until now, so the 0 was really stored by this run.
         EXPECT_EQ(record.GetTimeLimit(), 0);
       }},
      {"GetScenarioType|", TKind::kArgument, TValue::kBool,
       [&](TCommand& c) {
         c.Execute();
         // The type is still "HQ", and the empty word does not match it.
         EXPECT_FALSE(BoolOf(c));
       }},
      {"SetBasicMap|Desert", TKind::kArgument, TValue::kInt,
       [&](TCommand& c) {
         c.Execute();
         // Stored in the same field as the names set by the map name commands, so whichever runs
         // last decides the map.
         EXPECT_EQ(record.GetMap(), "Desert");
       }},
      {"GetBasicMap|Desert", TKind::kArgument, TValue::kBool,
       [&](TCommand& c) {
         c.Execute();
         EXPECT_TRUE(BoolOf(c));
       }},
  });
  // The texts are the record's own.
  const std::vector<std::pair<std::string, std::string>> texts = {
      {"ScenarioTypeText", record.ScenarioTypeText()}, {"InitialForceText", record.InitialForceText()},
      {"MaxFPsPerUnitText", record.MaxFPsPerUnitText()}, {"TurnLimitText", record.TurnLimitText()},
      {"TimeLimitText", record.TimeLimitText()}};
  // The expected texts were taken after the cases had run, so they carry the changed values and
  // not the defaults.
  for (const auto& [line, text] : texts) {
    SCOPED_TRACE(line);
    std::unique_ptr<TCommand> command = Build(line);
    EXPECT_EQ(ResultKindOf(*command), TValue::kText);
    command->Execute();
    EXPECT_EQ(TextOf(*command), text);
  }
  // The line without its argument left the time limit at 0.
  EXPECT_EQ(record.TimeLimitText(), " 0 Days");
}

TEST_F(GameRowsTest, StartUpShowsTheLanguageChoiceOnlyOnTheFirstRun) {
  // The null pointer stands for a start without a command line. No settings file has been written
  // by this test yet, which is what makes it a first run.
  Game()->Init(nullptr);
  EXPECT_EQ(Game()->GetRequestedScreen(), "Language Selection");
  folder_.Write("Configs/UserData.cfg", "# the player's settings\n[APP]\n  Language = ENG\n");
  // The settings have to be on disk before the next Game() call makes a new game, as the old one
  // has already been through its first run.
  TGame::DestroyInstance();
  Game()->Init(nullptr);
  EXPECT_EQ(Game()->GetRequestedScreen(), "Intro Screen");
}

TEST_F(GameRowsTest, AGameFileWaitsForACompleteAccount) {
  // Not the first run, which asks the language first.
  folder_.Write("Configs/UserData.cfg", "# the player's settings\n[APP]\n  Language = ENG\n");
  const char* argv[] = {"dvx", "orders.dvx"};
  // The first argument is the program's own name, as in main(), so the game file is the second and
  // the count is 2.
  const TCommandLine commandLine = TCommandLine::FromArguments(2, argv);
  Game()->Init(&commandLine);
  // This test sets no account, so the game asks for the missing details instead of opening the
  // file, and the mode stays 0.
  EXPECT_EQ(Game()->GetRequestedScreen(), "MissingInfoScreen");
  EXPECT_EQ(Game()->GetModeNumber(), 0);
}

}  // namespace
