// The battle's menu in a game by e-mail, as the player meets it on a
// received turn's game screen: the concession given from it goes out as
// the orders of the turn after the received one, whether the turn is still
// playing back or has played to its end, and the game server ends the game
// on it; the question of leaving tells which orders are kept.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/message_stream.h"
#include "app/vector3.h"
#include "battle_screens.h"
#include "mail_screen_support.h"
#include "maillib/mail_codecs.h"
#include "platform/sdl_keys.h"
#include "screens/message_dialogue.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/server_requests.h"
#include "support/server_program.h"
#include "support/temp_folder.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/order_list.h"

namespace {

namespace fs = std::filesystem;
using namespace mail_screens;
using testing_screens::HarnessSetup;
using testing_screens::ScreenHarness;

// The folder the server's game of two turns lies in.
fs::path TwoTurnGameFolder() { return fs::path(battle_screens::TwoTurnGame().ResultsFile(0, 1)).parent_path().parent_path(); }

// A player of the game by e-mail, run on the first turn's file and then on
// the file of turn 1 with the games folder the first run left, as the
// program is run on each file the game server mails.
class MailBattleMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(battle_screens::ServerGame().IsMade()) << battle_screens::ServerGame().GetError();
    ASSERT_TRUE(battle_screens::TwoTurnGame().IsMade()) << battle_screens::TwoTurnGame().GetError();
  }
  void TearDown() override { harness_.reset(); }

  // The player's program on the file, in the language, with the games
  // folder copied from `gamesFrom` when one is given.
  void Run(const std::string& file, const char* language, const fs::path& gamesFrom = fs::path()) {
    harness_.reset();
    HarnessSetup setup = ShippedScreens();
    setup.arguments = {file};
    setup.userSettings = std::string("[APP]\n  SMTPServer = NotSet\n  Language = ") + language +
                         "\n  WindowWidth = 1024\n  WindowHeight = 768\n";
    if (!gamesFrom.empty()) {
      setup.prepare = [gamesFrom](TTempFolder& folder) {
        fs::copy(gamesFrom, folder.Path() / "Games", fs::copy_options::recursive);
      };
    }
    harness_ = std::make_unique<ScreenHarness>(setup);
    harness_->Frame(3);
  }

  // Player p's file of turn 1 on the game screen, its playback begun.
  void OpenTurnOne(int32_t player, const char* language = "ENG") {
    Run(battle_screens::ServerGame().ResultsFile(player), language);
    ASSERT_EQ(H().ScreenName(), "Choose Race Screen");
    const fs::path games = keep_.Path() / ("games" + std::to_string(player) + language);
    fs::copy(H().Folder().Path() / "Games", games, fs::copy_options::recursive);
    Run(battle_screens::TwoTurnGame().ResultsFile(player, 1), language, games);
    ASSERT_EQ(H().ScreenName(), "Game Screen");
  }

  ScreenHarness& H() { return *harness_; }

  // The real game server run on the orders of turn 2 the mail carries and
  // the other player's scripted ones; the status text of the turn.
  void ServeTurnTwo(const std::string& mail, int32_t player, std::string& status) {
    const fs::path serverFolder = keep_.Path() / "server";
    fs::create_directories(serverFolder / "T2");
    const fs::path mailed = serverFolder / AttachmentName(mail);
    {
      const std::vector<uint8_t> bytes =
          maillib::MailDecodeBase64(PartAfter(mail, "filename=\"" + AttachmentName(mail) + "\""));
      ASSERT_FALSE(bytes.empty());
      std::ofstream(mailed, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    const fs::path game = TwoTurnGameFolder();
    const fs::path others = game / server_game::OrdersFile(1 - player, 2);
    std::vector<std::string> names = {(game / server_game::FileOf("infantry", "gamestate", 1)).string(), "", "",
                                      (serverFolder / "T2").string()};
    names[static_cast<std::size_t>(player) + 1] = mailed.string();
    names[static_cast<std::size_t>(1 - player) + 1] = others.string();
    const server_program::TServerRun run = server_program::Serve(serverFolder, names);
    ASSERT_EQ(run.status, 0) << run.output;
    status = battle_screens::ReadText(serverFolder / "T2" / "status_Ginfantry_T2.dvx");
  }

  TTempFolder keep_;
  std::unique_ptr<ScreenHarness> harness_;
};

struct TConcession {
  const char* name;
  int32_t player;
  // The playback runs to its end first, else the concession comes while it
  // plays.
  bool watched;
};

void PrintTo(const TConcession& concession, std::ostream* out) { *out << concession.name; }

class MailConcessionTest : public MailBattleMenuTest, public ::testing::WithParamInterface<TConcession> {};

TEST_P(MailConcessionTest, AConcessionOnAReceivedTurnEndsTheGameAtTheServer) {
  const TConcession& concession = GetParam();
  ASSERT_NO_FATAL_FAILURE(OpenTurnOne(concession.player));
  TBattleSession& session = *TGame::Instance()->GetSession();
  if (concession.watched) {
    for (int32_t frame = 0; frame < 900 && !session.IsPlaybackAtItsEnd(); ++frame) H().Frame();
    H().Frame(2);
    ASSERT_TRUE(session.IsPlaybackAtItsEnd());
  }
  ASSERT_FALSE(session.IsOnOrdersTurn());
  TLoopbackMail server(H(), "mails", false);
  ASSERT_TRUE(server.IsRunning());
  PointMailAt(server.Port());

  H().Press(kEscape);
  H().Frame();
  ASSERT_TRUE(H().Drew("Concede"));
  ASSERT_TRUE(H().ClickElement(ChoiceButtonName(1)));
  H().Frame(2);
  ASSERT_TRUE(H().Drew("Concede the battle?")) << H().DrawnJoined() << " / " << H().ScreenName();
  ASSERT_TRUE(H().ClickElement(ChoiceButtonName(0)));
  H().Frame(2);
  ASSERT_EQ(H().ScreenName(), "Send Orders Screen");
  ASSERT_TRUE(H().ClickElement("Send"));
  H().Frame(2);
  // Nothing was sent for turn 2 before: no question stands in the way.
  EXPECT_FALSE(H().Manager().IsQuestionShown()) << H().DrawnJoined();
  ASSERT_EQ(H().ScreenName(), "Sent Orders Ok Screen") << TMessageStream::Instance()->GetText();
  ASSERT_EQ(server.MailCount(), 1);

  const std::string mail = server.Mail(1);
  const std::string seat = std::to_string(concession.player + 1);
  const std::string other = std::to_string(2 - concession.player);
  EXPECT_EQ(AttachmentName(mail), "orders" + seat + "_Ginfantry_T2.dvx");
  EXPECT_EQ(HeaderValue(mail, "Subject"), "Drannoc Vorhelm game infantry, turn 2: orders of player " + seat);
  const std::string request = AttachedRequest(mail);
  EXPECT_EQ(RequestValue(request, "turn"), "2");
  EXPECT_EQ(RequestValue(request, "conceded"), "true");

  // The game server computes turn 2 from the mailed file and the other
  // player's orders, and the game ends with the other player the winner.
  std::string status;
  ASSERT_NO_FATAL_FAILURE(ServeTurnTwo(mail, concession.player, status));
  EXPECT_NE(status.find("gameover = t\n"), std::string::npos) << status;
  EXPECT_NE(status.find("winner = " + other + "\n"), std::string::npos) << status;
}

const TConcession kConcessions[] = {
    {"FirstPlayerWhileTheTurnPlaysBack", 0, false},
    {"FirstPlayerAfterThePlayback", 0, true},
    {"SecondPlayerWhileTheTurnPlaysBack", 1, false},
    {"SecondPlayerAfterThePlayback", 1, true},
};

INSTANTIATE_TEST_SUITE_P(Moments, MailConcessionTest, ::testing::ValuesIn(kConcessions),
                         [](const ::testing::TestParamInfo<TConcession>& info) { return std::string(info.param.name); });

// Cancel on the orders screen the concession led to takes the concession
// back: the screen said the orders give the battle up, and the orders sent
// after a walk was given do not; the game server computes the turn and the
// game goes on.
TEST_F(MailBattleMenuTest, CancelOnTheConcedingOrdersWithdrawsTheConcession) {
  ASSERT_NO_FATAL_FAILURE(OpenTurnOne(0));
  TBattleSession& session = *TGame::Instance()->GetSession();
  TLoopbackMail server(H(), "mails", false);
  ASSERT_TRUE(server.IsRunning());
  PointMailAt(server.Port());

  H().Press(kEscape);
  H().Frame();
  ASSERT_TRUE(H().ClickElement(ChoiceButtonName(1)));
  H().Frame(2);
  ASSERT_TRUE(H().Drew("Concede the battle?"));
  ASSERT_TRUE(H().ClickElement(ChoiceButtonName(0)));
  H().Frame(2);
  ASSERT_EQ(H().ScreenName(), "Send Orders Screen");
  const std::string conceding = "These orders give the battle up: your opponent wins the game.";
  EXPECT_NE(H().DrawnJoined().find(conceding), std::string::npos) << H().DrawnJoined();
  EXPECT_NE(H().DrawnJoined().find("Cancel withdraws the concession"), std::string::npos) << H().DrawnJoined();
  ASSERT_TRUE(H().ClickElement("Cancel"));
  H().Frame(2);
  ASSERT_EQ(H().ScreenName(), "Game Screen");
  // The player turns to the orders, as from any playback.
  H().Press('O');
  H().Frame(2);
  ASSERT_TRUE(session.IsOnOrdersTurn());

  // A walk for the unit Tab selects, a few steps east.
  H().Press(platform::VK_TAB);
  H().Frame();
  const Combatant* walker = session.GetCombatantList().GetSelected();
  ASSERT_NE(walker, nullptr);
  const TVector3 from = walker->Position();
  H().ClickWorld(TVector3(from.x + 2.5f, from.y + 0.5f, 0.0f));
  H().Frame();
  ASSERT_TRUE(session.GetOrderList().HasOrders(walker->GetId()));

  H().Press('S');
  H().Frame(2);
  if (H().Manager().IsQuestionShown()) {
    H().Press(platform::VK_RETURN);
    H().Frame(2);
  }
  ASSERT_EQ(H().ScreenName(), "Send Orders Screen");
  EXPECT_NE(H().DrawnJoined().find("Your orders for this turn are ready."), std::string::npos) << H().DrawnJoined();
  EXPECT_EQ(H().DrawnJoined().find(conceding), std::string::npos) << H().DrawnJoined();
  ASSERT_TRUE(H().ClickElement("Send"));
  H().Frame(2);
  ASSERT_EQ(H().ScreenName(), "Sent Orders Ok Screen") << TMessageStream::Instance()->GetText();
  ASSERT_EQ(server.MailCount(), 1);
  const std::string mail = server.Mail(1);
  EXPECT_EQ(HeaderValue(mail, "Subject"), "Drannoc Vorhelm game infantry, turn 2: orders of player 1");
  EXPECT_EQ(RequestValue(AttachedRequest(mail), "conceded"), "false");

  std::string status;
  ASSERT_NO_FATAL_FAILURE(ServeTurnTwo(mail, 0, status));
  EXPECT_NE(status.find("gameover = f\n"), std::string::npos) << status;
  EXPECT_EQ(status.find("gameover = t\n"), std::string::npos) << status;
}

// Leaving a game by e-mail keeps more than the turn's start: the orders
// written for the turn, mailed or not, and the next start tells those
// whose mail did not go. The question says so in the player's language.
TEST_F(MailBattleMenuTest, TheLeaveQuestionTellsWhichOrdersAreKept) {
  const struct {
    const char* language;
    std::vector<std::string> told;
  } languages[] = {
      {"ENG",
       {"Leave the battle?", "also those whose mail did not go", "the next start tells how to send those",
        "Orders given and neither sent nor saved are not kept."}},
      {"DEU",
       {"Das Gefecht verlassen?", "auch die, deren Mail nicht abging", "der n\xE4" "chste Start sagt",
        "Gegebene, weder gesendete noch gespeicherte Befehle gehen verloren."}},
  };
  for (const auto& language : languages) {
    SCOPED_TRACE(language.language);
    ASSERT_NO_FATAL_FAILURE(OpenTurnOne(0, language.language));
    H().Press(kEscape);
    H().Frame();
    ASSERT_TRUE(H().Manager().IsQuestionShown());
    const std::string shown = H().DrawnJoined();
    for (const std::string& words : language.told) EXPECT_NE(shown.find(words), std::string::npos) << words << "\n" << shown;
    EXPECT_EQ(shown.find("orders not yet sent are not kept"), std::string::npos) << shown;
  }
}

}  // namespace
