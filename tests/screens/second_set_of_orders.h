// The player of a game by mail who mailed the orders of a turn and comes
// back to give another set: the program run on one turn file after another,
// as the game server mails them, each run on the games folder the one
// before left.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/data_stream.h"
#include "app/message_stream.h"
#include "battle_screens.h"
#include "mail_screen_support.h"
#include "screens/message_dialogue.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/server_requests.h"
#include "support/screen_harness.h"
#include "support/temp_folder.h"

namespace mail_screens {

// Player 1 of a game by mail, run on one turn file after another with the
// games folder the run before left, as the program is run on each file the
// game server mails.
class SecondSetOfOrdersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(battle_screens::ServerGame().IsMade()) << battle_screens::ServerGame().GetError();
    ASSERT_TRUE(battle_screens::TwoTurnGame().IsMade()) << battle_screens::TwoTurnGame().GetError();
  }
  void TearDown() override { harness_.reset(); }

  void Run(const std::string& file, const std::filesystem::path& gamesFrom = std::filesystem::path()) {
    harness_.reset();
    testing_screens::HarnessSetup setup = ShippedScreens();
    if (!settings_.empty()) setup.userSettings = settings_;
    // No file: a plain start on the intro screen.
    if (!file.empty()) setup.arguments = {file};
    if (!gamesFrom.empty()) {
      setup.prepare = [gamesFrom, change = std::exchange(changeGames_, nullptr)](TTempFolder& folder) {
        std::filesystem::copy(gamesFrom, folder.Path() / "Games", std::filesystem::copy_options::recursive);
        if (change) change(folder.Path() / "Games");
      };
    }
    harness_ = std::make_unique<testing_screens::ScreenHarness>(setup);
    harness_->Frame(3);
  }
  // The games folder as the last run left it, kept aside under the name.
  std::filesystem::path KeepGames(const std::string& name) {
    const std::filesystem::path kept = keep_.Path() / name;
    std::filesystem::copy(H().Folder().Path() / "Games", kept, std::filesystem::copy_options::recursive);
    return kept;
  }
  // From the turn's playback on the game screen: Orders ends it, and Send
  // leads to the Send Orders screen.
  void OnToTheOrdersScreen() {
    ASSERT_EQ(H().ScreenName(), "Game Screen");
    H().Press('O');
    H().Frame(3);
    H().Press('S');
    for (int frame = 0; frame < 10 && H().ScreenName() != "Send Orders Screen"; ++frame) H().Frame();
    ASSERT_EQ(H().ScreenName(), "Send Orders Screen");
  }
  // The orders of turn 2 mailed with the message "First", then the turn
  // file of turn 1 opened again, on to the Send Orders screen.
  void MailTheFirstSetAndComeBack() {
    const std::string turnFile = battle_screens::TwoTurnGame().ResultsFile(0, 1);
    Run(battle_screens::ServerGame().ResultsFile(0));
    Run(turnFile, KeepGames("first"));
    ASSERT_NO_FATAL_FAILURE(OnToTheOrdersScreen());
    {
      TLoopbackMail first(H(), "mails", false);
      PointMailAt(first.Port());
      TypeMessage(H(), "First");
      ASSERT_TRUE(H().ClickElement("Send"));
      H().Frame();
      ASSERT_EQ(first.MailCount(), 1);
    }
    Run(turnFile, KeepGames("sent"));
    ASSERT_NO_FATAL_FAILURE(OnToTheOrdersScreen());
  }
  // The message of the orders file of the turn on disk.
  std::string MessageOnDisk() {
    TDataStream saved;
    if (!saved.LoadFromFile(TGame::Instance()->GetSession()->OrdersFileName())) return "(no orders file)";
    return RequestValue(saved.ReadString(), "message");
  }

  // At the notice of a plain start: OK, then Turn Requests, the game's id
  // and Resend Orders, to a server that takes the mail. The mail; empty
  // when none went.
  std::string ResendFromTheNotice() {
    EXPECT_TRUE(H().ClickElement(ChoiceButtonName(0)));
    H().Frame();
    TLoopbackMail taking(H(), "mails", false);
    PointMailAt(taking.Port());
    EXPECT_TRUE(H().ClickElement("GameManager"));
    H().Frame();
    EXPECT_TRUE(H().ClickElement("GameId"));
    H().Type("infantry");
    EXPECT_TRUE(H().ClickElement("DoResend"));
    H().Frame(2);
    EXPECT_EQ(taking.MailCount(), 1) << TMessageStream::Instance()->GetText();
    return taking.MailCount() == 1 ? taking.Mail(1) : std::string();
  }

  testing_screens::ScreenHarness& H() { return *harness_; }

  TTempFolder keep_;
  // The player's settings each run starts with; empty for the harness's.
  std::string settings_;
  // Changes the games folder of the next run once it is copied in, before
  // the program starts (a pipe, say, which no copy takes along).
  std::function<void(const std::filesystem::path& games)> changeGames_;
  std::unique_ptr<testing_screens::ScreenHarness> harness_;
};

}  // namespace mail_screens
