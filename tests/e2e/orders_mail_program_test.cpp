// The real program mailing a second set of orders for a turn, run with a
// window on an X server of the test's own and driven by a player's keys and
// clicks, to a loopback server that takes the mail and then never answers.
// A desktop that logs out gives a program a few seconds: a termination
// signal gives the mail up, puts back the set that went, and ends the run as
// a termination does. The test is skipped where there is no Xvfb or xdotool.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/data_stream.h"
#include "platform/file_system.h"
#include "screens/second_set_of_orders.h"
#include "session/mail_sender.h"
#include "session/orders_file.h"
#include "session/server_requests.h"
#include "support/headless_run.h"
#include "support/program_copy.h"
#include "support/scripted_server.h"
#include "support/temp_folder.h"
#include "support/x_server.h"

namespace {

namespace fs = std::filesystem;
using mail_screens::SecondSetOfOrdersTest;
using x_server::Runs;
using x_server::WaitFor;

// A server that takes the whole mail, then answers nothing while the
// connection lasts: the mail hangs on the answer to its end.
std::vector<std::string> SilentAfterTheMail() {
  return {"220 loopback.test ESMTP\r\n", "250 loopback.test\r\n", "250 sender ok\r\n", "250 recipient ok\r\n",
          "354 go on\r\n", "<silent>"};
}

// The mail's own waits are a minute; a run told to end has a few seconds.
// The bound leaves room for a loaded machine to write its settings.
constexpr int kEndLimitMs = 10000;

// The message of the orders file, as the game server reads it.
std::string MessageOf(const fs::path& ordersFile) {
  TDataStream saved;
  if (!saved.LoadFromFile(ordersFile.string())) return "(no orders file)";
  return RequestValue(saved.ReadString(), "message");
}

class OrdersMailProgramTest : public SecondSetOfOrdersTest {
 protected:
  void SetUp() override {
    if (access("/usr/bin/Xvfb", X_OK) != 0 || access("/usr/bin/xdotool", X_OK) != 0) {
      GTEST_SKIP() << "no Xvfb or no xdotool here";
    }
    ASSERT_NO_FATAL_FAILURE(SecondSetOfOrdersTest::SetUp());
    x_ = std::make_unique<x_server::TXServer>();
    ASSERT_FALSE(x_->Display().empty()) << "the X server did not start";
  }

  void TearDown() override {
    if (run_ > 0) {
      if (Runs(run_)) kill(run_, SIGKILL);
      waitpid(run_, nullptr, 0);
    }
    SecondSetOfOrdersTest::TearDown();
  }

  // The games folder of a player who mailed the first set of turn 2 (its
  // message "First") and stands before the second; the orders file's path
  // within it.
  void MailTheFirstSet() {
    ASSERT_NO_FATAL_FAILURE(MailTheFirstSetAndComeBack());
    // The session names it within the games folder of the program's folder.
    ordersInGames_ =
        fs::path(platform::ResolvePath(TGame::Instance()->GetSession()->OrdersFileName())).lexically_relative("Games");
    // As the mail of the first set left it, before the turn was opened again.
    sent_ = keep_.Path() / "sent";
    harness_.reset();
  }

  // The program in the folder with the games folder of the first set, the
  // account, and the mail server given in the settings.
  void PrepareProgram(const TTempFolder& folder, uint16_t mailPort) {
    program_ = test_program::CopyProgramWithData(folder.Path());
    folder.Write("bin/Configs/UserData.cfg", "# the player's settings\n[APP]\n  Language = ENG\n"
                                             "  SMTPServer = 127.0.0.1:" + std::to_string(mailPort) + "\n");
    folder.WriteBytes("bin/player.dat",
                      testing_screens::AccountFile(mail_screens::kPlayerName, mail_screens::kPlayerEmail, "pw"));
    fs::copy(sent_, folder.Path() / "bin" / "Games", fs::copy_options::recursive);
  }

  // The run on the turn file, with a window; a hang-up is ignored from its
  // start, or reaches it as it would a program started from a terminal.
  void Start(const TTempFolder& folder, bool hangUpIgnored) {
    run_ = test_program::StartHeadless(program_.string(), {battle_screens::TwoTurnGame().ResultsFile(0, 1)},
                                       folder.Path(), folder.Path() / "run.txt", x_->ProgramEnvironment(folder.Path()),
                                       [hangUpIgnored] {
                                         if (hangUpIgnored) signal(SIGHUP, SIG_IGN);
                                       });
  }

  // As a player: from the turn's playback Orders, then Send; on the Send
  // Orders screen (1024 x 768, its places as the interface file gives them
  // about the middle) the message "Second" typed, Send clicked, and the
  // question whether these orders replace those sent answered by Return,
  // until the mail server is reached.
  void SendTheSecondSet(const TTempFolder& folder, const TScriptedServer& server) {
    const auto logHas = [&](const std::string& text) {
      return folder.Read("bin/VorhelmDocs/DVX.log").find(text) != std::string::npos;
    };
    ASSERT_TRUE(WaitFor([&] { return logHas("First loop completed"); })) << folder.Read("run.txt");
    std::string window;
    ASSERT_TRUE(WaitFor([&] { return !(window = x_->WindowNamed("Drannoc: Vorhelm")).empty(); }));
    // On a loaded machine keys sent as the window first shows may reach it
    // before it takes input: a player whose key did nothing presses again.
    const auto sendShown = [&] { return logHas("Screen shown: Send Orders Screen"); };
    for (int tries = 0; tries < 3 && !sendShown(); ++tries) {
      x_->OnX("xdotool mousemove --window " + window + " 512 384 sleep 0.2 key o sleep 0.5 key s");
      WaitFor(sendShown, 8000);
    }
    ASSERT_TRUE(sendShown()) << folder.Read("bin/VorhelmDocs/DVX.log");
    x_->OnX("xdotool mousemove --window " + window + " 512 341 sleep 0.2 click 1 sleep 0.2 type Second");
    x_->OnX("xdotool mousemove --window " + window + " 372 516 sleep 0.2 click 1");
    for (int tries = 0; tries < 10 && server.Connections() == 0; ++tries) {
      x_->OnX("xdotool key Return");
      WaitFor([&] { return server.Connections() > 0; }, 1000);
    }
    ASSERT_EQ(server.Connections(), 1) << folder.Read("bin/VorhelmDocs/DVX.log");
    ASSERT_TRUE(WaitFor([&] { return server.Received().find("\r\n.\r\n") != std::string::npos; }))
        << server.Received();
  }

  std::unique_ptr<x_server::TXServer> x_;
  fs::path sent_;
  fs::path ordersInGames_;
  fs::path program_;
  pid_t run_ = 0;
};

// The second set's mail hangs on a server that took it and never answers;
// the signal comes while it waits. The run ends within a few seconds, as a
// termination ends it (status 0, the settings written, the folder's lock
// given back, the log closed); the file is the set that went again, and its
// mark still names it. A hang-up ignored from the start stays ignored, also
// during the mail.
TEST_F(OrdersMailProgramTest, ASignalThatEndsTheRunGivesUpAHangingMail) {
  ASSERT_NO_FATAL_FAILURE(MailTheFirstSet());
  const std::optional<TOrdersSentMark> first = ReadOrdersSentMark((sent_ / ordersInGames_).string());
  ASSERT_TRUE(first.has_value() && first->when.has_value() && first->fileMailed);

  const struct {
    const char* name;
    int signal;
    bool hangUpIgnored;
  } rows[] = {
      {"termination", SIGTERM, false},
      {"interrupt", SIGINT, false},
      {"hang-up", SIGHUP, false},
      {"termination after a hang-up ignored from the start", SIGTERM, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TTempFolder folder;
    TScriptedServer server(SilentAfterTheMail());
    PrepareProgram(folder, server.Port());
    Start(folder, row.hangUpIgnored);
    ASSERT_GT(run_, 0);
    ASSERT_NO_FATAL_FAILURE(SendTheSecondSet(folder, server));
    const fs::path orders = folder.Path() / "bin" / "Games" / ordersInGames_;
    ASSERT_EQ(MessageOf(orders), "Second") << "the mailed set is not what the file holds while the mail hangs";
    const std::string log = "bin/VorhelmDocs/DVX.log";

    if (row.hangUpIgnored) {
      ASSERT_EQ(kill(run_, SIGHUP), 0);
      // Time enough for a mail given up to fail and the run to end.
      usleep(1500000);
      ASSERT_TRUE(Runs(run_)) << folder.Read(log);
      EXPECT_EQ(folder.Read(log).find("the run was told to end"), std::string::npos) << folder.Read(log);
      EXPECT_EQ(MessageOf(orders), "Second");
    }
    ASSERT_EQ(kill(run_, row.signal), 0);
    const bool ended = WaitFor([&] { return !Runs(run_); }, kEndLimitMs);
    ASSERT_TRUE(ended) << "the run waits for its mail\n" << folder.Read(log);
    EXPECT_EQ(test_program::WaitForExit(run_), 0) << folder.Read("run.txt");
    run_ = 0;

    EXPECT_EQ(MessageOf(orders), "First");
    const std::optional<TOrdersSentMark> mark = ReadOrdersSentMark(orders.string());
    ASSERT_TRUE(mark.has_value());
    EXPECT_EQ(mark->when, first->when);
    EXPECT_TRUE(mark->fileMailed);
    const std::string finished = folder.Read(log);
    EXPECT_NE(finished.find("the run was told to end"), std::string::npos) << finished;
    EXPECT_EQ(finished.find("could not be put back"), std::string::npos) << finished;
    // The attempts are in the log: the servers after the player's own are not tried.
    EXPECT_EQ(finished.find(TMailSender::kDefaultGameServerHost), std::string::npos) << finished;
    EXPECT_NE(finished.find("Application Finished"), std::string::npos) << finished;
    EXPECT_FALSE(fs::exists(folder.Path() / "bin" / kProgramFolderLock));
    EXPECT_NE(folder.Read("bin/Configs/UserData.cfg").find("ScreenWidth"), std::string::npos)
        << "the settings were not written";
  }
}

}  // namespace
