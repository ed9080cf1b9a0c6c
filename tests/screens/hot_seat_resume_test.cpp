// A hot-seat game taken up again after the program was closed, and the ways
// out of a battle, played as two people at one machine play them: clicks
// and keys through the screens only. A game continued from the front end
// leaves the game folder byte for byte as the same game played on without a
// break; the folder of a game in progress is emptied only on the players'
// yes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/data_stream.h"
#include "app/message_stream.h"
#include "battle_screens.h"
#include "hot_seat_screens.h"
#include "platform/sdl_keys.h"
#include "screens/deployment_screen.h"
#include "screens/game_screen.h"
#include "screens/message_dialogue.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "sim/game_record.h"
#include "sim/world.h"
#include "support/local_game_files.h"
#include "support/no_file_growth.h"
#include "support/screen_harness.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/order_list.h"
#include "world/sides.h"

namespace {

using local_game::ReadGameFolder;
using local_game::TFolderFiles;
using testing_screens::HarnessSetup;
using testing_screens::ScreenHarness;

using hot_seat_screens::Seated;
using battle_screens::SeatedSide;

// The game folder as it stood at points of one game played without a break.
struct TPlayedGame {
  // The first seat has landed its force; the second is to choose its race.
  TFolderFiles midDeployment;
  // Both have landed: the first turn is computed.
  TFolderFiles afterDeployment;
  // On the splash screen after the second turn was computed.
  TFolderFiles afterSecondTurn;
  // Closed in the frame that computed the second turn: the program ends
  // once the turn is computed and stored, before the splash screen shows.
  TFolderFiles closedInComputation;
  // The first seat has sent its orders of the third turn; the second is to move.
  TFolderFiles midThirdTurn;
  // On the splash screen after the third turn was computed.
  TFolderFiles afterThirdTurn;
  bool played = false;
};

HarnessSetup WithGameFolder(const TFolderFiles& files, std::vector<std::string> arguments = {}) {
  HarnessSetup setup = battle_screens::ShippedInterface();
  setup.arguments = std::move(arguments);
  setup.prepare = [files](TTempFolder& folder) {
    for (const auto& [name, bytes] : files) {
      folder.WriteBytes(std::string(local_game::kGameFolder) + "/" + name,
                        std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
  };
  return setup;
}

class HotSeatResumeTest : public ::testing::Test {
 protected:
  std::unique_ptr<ScreenHarness> harness_;

  ScreenHarness& H() { return *harness_; }

  void Start(const HarnessSetup& setup) {
    harness_.reset();
    harness_ = std::make_unique<ScreenHarness>(setup);
    H().Frame();
  }

  bool QuestionShown() { return H().Manager().IsQuestionShown(); }
  void Answer(std::size_t choice) { hot_seat_screens::TSeats(H()).Answer(choice); }
  void StartNewGame() { hot_seat_screens::TSeats(H()).StartNewGame(); }
  void OpenOrders() { hot_seat_screens::TSeats(H()).OpenOrders(); }

  // The seated side's orders of a turn: the first own unit holds, the
  // second moves towards the other side; then the orders are sent. The
  // folder as the frame after the send leaves it goes to sentFrame.
  void GiveTurnOrders(TFolderFiles* sentFrame = nullptr) {
    ASSERT_NO_FATAL_FAILURE(OpenOrders());
    GiveShownOrders(sentFrame);
  }

  // The same on the game screen in orders mode.
  void GiveShownOrders(TFolderFiles* sentFrame = nullptr) {
    ASSERT_NO_FATAL_FAILURE(OrderShownUnits());
    H().PressSendAndConfirm();
    H().Frame();
    if (sentFrame != nullptr) *sentFrame = ReadGameFolder();
    H().Frame();
  }

  // The orders alone, not sent.
  void OrderShownUnits() {
    for (int32_t i = 0; i < 2; ++i) {
      H().Press(platform::VK_TAB);
      H().Frame();
      const Combatant* unit = Seated().GetWorld().GetUnits().GetSelected();
      if (unit == nullptr) continue;
      if (i == 0) {
        H().Press('H');
        H().Frame();
        continue;
      }
      const float step = SeatedSide() == 0 ? 2.5f : -2.5f;
      H().ClickWorld(TVector3(unit->Position().x + 0.1f, unit->Position().y + step + 0.1f, 0.0f));
      H().Frame();
    }
  }

  // One game played on without a break, once for every test.
  static const TPlayedGame& PlayedGame() {
    static TPlayedGame game;
    if (!game.played) {
      struct TPlayer final : HotSeatResumeTest {
        void TestBody() override {}
      } player;
      player.PlayOn(game);
    }
    return game;
  }

  void PlayOn(TPlayedGame& game) {
    Start(battle_screens::ShippedInterface());
    ASSERT_NO_FATAL_FAILURE(StartNewGame());
    hot_seat_screens::TSeats seats(H());
    ASSERT_NO_FATAL_FAILURE(seats.DeployFirst());
    game.midDeployment = ReadGameFolder();
    ASSERT_NO_FATAL_FAILURE(seats.DeploySecond());
    game.afterDeployment = ReadGameFolder();
    for (int32_t turn = 1; turn <= 3; ++turn) {
      for (int32_t side = 0; side < 2; ++side) {
        SCOPED_TRACE("turn " + std::to_string(turn) + " side " + std::to_string(side + 1));
        ASSERT_EQ(SeatedSide(), side);
        const bool computes = turn == 2 && side == 1;
        ASSERT_NO_FATAL_FAILURE(GiveTurnOrders(computes ? &game.closedInComputation : nullptr));
        if (turn == 3 && side == 0) game.midThirdTurn = ReadGameFolder();
      }
      ASSERT_EQ(TGame::Instance()->GetModeFailure(), "");
      ASSERT_EQ(H().ScreenName(), "Splash Screen");
      if (turn == 2) game.afterSecondTurn = ReadGameFolder();
    }
    game.afterThirdTurn = ReadGameFolder();
    harness_.reset();
    game.played = true;
  }

  // Intro screen, "Hot Seat", and the first answer: continue.
  void ContinueFromFrontEnd() {
    ASSERT_EQ(H().ScreenName(), "Intro Screen");
    ASSERT_TRUE(H().ClickElement("HotseatGame"));
    H().Frame(2);
    ASSERT_TRUE(QuestionShown()) << H().ScreenName();
    ASSERT_TRUE(H().Drew("Continue the saved game"));
    ASSERT_NO_FATAL_FAILURE(Answer(0));
    ASSERT_EQ(TGame::Instance()->GetModeNumber(), 1);
  }

  // Every file of the folder is there as it was; the sessions may have
  // stored their own files of the turn besides.
  static void ExpectKeeps(const TFolderFiles& actual, const TFolderFiles& expected) {
    for (const auto& [name, bytes] : expected) {
      const auto found = actual.find(name);
      ASSERT_NE(found, actual.end()) << name << " is gone";
      EXPECT_TRUE(found->second == bytes) << name << " differs";
    }
  }

  static void ExpectSameFolder(const TFolderFiles& actual, const TFolderFiles& expected) {
    std::vector<std::string> actualNames;
    std::vector<std::string> expectedNames;
    for (const auto& [name, bytes] : actual) actualNames.push_back(name);
    for (const auto& [name, bytes] : expected) expectedNames.push_back(name);
    ASSERT_EQ(actualNames, expectedNames);
    for (const auto& [name, bytes] : actual) EXPECT_TRUE(bytes == expected.at(name)) << name << " differs";
  }
};

TEST_F(HotSeatResumeTest, AGameContinuedFromTheFrontEndLeavesTheFolderOfTheGamePlayedOn) {
  const TPlayedGame& played = PlayedGame();
  ASSERT_TRUE(played.played);
  ASSERT_FALSE(played.afterSecondTurn.empty());
  ASSERT_NE(played.afterSecondTurn, played.afterThirdTurn);

  {
    SCOPED_TRACE("closed after the second turn");
    Start(WithGameFolder(played.afterSecondTurn));
    ASSERT_NO_FATAL_FAILURE(ContinueFromFrontEnd());
    ASSERT_EQ(H().ScreenName(), "Splash Screen");
    for (int32_t side = 0; side < 2; ++side) {
      ASSERT_EQ(SeatedSide(), side);
      ASSERT_NO_FATAL_FAILURE(GiveTurnOrders());
    }
    ASSERT_EQ(H().ScreenName(), "Splash Screen");
    ExpectSameFolder(ReadGameFolder(), played.afterThirdTurn);
  }
  {
    SCOPED_TRACE("closed while the second turn was computed");
    ASSERT_NE(played.closedInComputation, played.afterSecondTurn) << "the splash screen's frames store files";
    ASSERT_EQ(played.closedInComputation.count("results1_G00000001_T3.dvx"), 1U) << "the turn was computed";
    Start(WithGameFolder(played.closedInComputation));
    ASSERT_NO_FATAL_FAILURE(ContinueFromFrontEnd());
    ASSERT_EQ(H().ScreenName(), "Splash Screen");
    for (int32_t side = 0; side < 2; ++side) {
      ASSERT_EQ(SeatedSide(), side);
      ASSERT_NO_FATAL_FAILURE(GiveTurnOrders());
    }
    ExpectSameFolder(ReadGameFolder(), played.afterThirdTurn);
  }
  {
    SCOPED_TRACE("closed with the second seat to move");
    Start(WithGameFolder(played.midThirdTurn));
    ASSERT_NO_FATAL_FAILURE(ContinueFromFrontEnd());
    ASSERT_EQ(H().ScreenName(), "Splash Screen");
    ASSERT_EQ(SeatedSide(), 1);
    ASSERT_NO_FATAL_FAILURE(GiveTurnOrders());
    ASSERT_EQ(H().ScreenName(), "Splash Screen");
    ExpectSameFolder(ReadGameFolder(), played.afterThirdTurn);
  }
}

TEST_F(HotSeatResumeTest, TheSavedGameIsDeletedOnlyAfterThePlayersChooseANewGame) {
  const TPlayedGame& played = PlayedGame();
  ASSERT_TRUE(played.played);
  Start(WithGameFolder(played.afterSecondTurn));
  ASSERT_TRUE(H().ClickElement("HotseatGame"));
  H().Frame(2);
  ASSERT_TRUE(QuestionShown());
  // Escape is the last answer: back, and nothing changes.
  H().Press(platform::VK_ESCAPE);
  H().Frame(2);
  EXPECT_FALSE(QuestionShown());
  EXPECT_EQ(H().ScreenName(), "Intro Screen");
  EXPECT_EQ(TGame::Instance()->GetModeNumber(), 0);
  ExpectSameFolder(ReadGameFolder(), played.afterSecondTurn);

  // "New game" leads to the set-up; the folder is emptied only when the
  // new game starts.
  ASSERT_TRUE(H().ClickElement("HotseatGame"));
  H().Frame(2);
  ASSERT_NO_FATAL_FAILURE(Answer(1));
  ASSERT_EQ(H().ScreenName(), "Scenario Screen");
  ExpectSameFolder(ReadGameFolder(), played.afterSecondTurn);
  ASSERT_TRUE(H().ClickElement("Continue"));
  H().Frame(2);
  EXPECT_EQ(H().ScreenName(), "Choose Race Screen");
  const TFolderFiles fresh = ReadGameFolder();
  EXPECT_EQ(fresh.count("results1_G00000001_T0.dvx"), 1U);
  EXPECT_EQ(fresh.count("results1_G00000001_T2.dvx"), 0U);
}

TEST_F(HotSeatResumeTest, ASavedGameThatCannotBeOpenedIsReportedAndKept) {
  const TPlayedGame& played = PlayedGame();
  ASSERT_TRUE(played.played);
  TFolderFiles damaged = played.afterSecondTurn;
  const std::string results = "results2_G00000001_T3.dvx";
  ASSERT_EQ(damaged.count(results), 1U);
  damaged[results] = damaged[results].substr(0, 40);
  Start(WithGameFolder(damaged));
  ASSERT_TRUE(H().ClickElement("HotseatGame"));
  H().Frame(2);
  ASSERT_NO_FATAL_FAILURE(Answer(0));
  EXPECT_EQ(H().ScreenName(), "Intro Screen");
  EXPECT_EQ(TGame::Instance()->GetModeNumber(), 0);
  ASSERT_TRUE(QuestionShown());
  EXPECT_TRUE(H().Drew("could not be opened"));
  ASSERT_NO_FATAL_FAILURE(Answer(0));
  EXPECT_FALSE(QuestionShown());
  ExpectSameFolder(ReadGameFolder(), damaged);
}

TEST_F(HotSeatResumeTest, TheHotSeatOptionOpensTheSetUpOrTheOfferOfTheGameInProgress) {
  Start(WithGameFolder(TFolderFiles(), {"hotseat"}));
  H().Frame(2);
  EXPECT_EQ(H().ScreenName(), "Scenario Screen");
  EXPECT_EQ(TGame::Instance()->GetModeNumber(), 1);
  // Its buttons answer: Back leads to the front end.
  ASSERT_TRUE(H().ClickElement("Back"));
  H().Frame(3);
  EXPECT_EQ(H().ScreenName(), "Intro Screen");

  const TPlayedGame& played = PlayedGame();
  ASSERT_TRUE(played.played);
  Start(WithGameFolder(played.afterSecondTurn, {"hotseat"}));
  H().Frame(2);
  EXPECT_EQ(H().ScreenName(), "Intro Screen");
  ASSERT_TRUE(QuestionShown());
  ASSERT_NO_FATAL_FAILURE(Answer(0));
  EXPECT_EQ(H().ScreenName(), "Splash Screen");
  EXPECT_EQ(SeatedSide(), 0);
}

TEST_F(HotSeatResumeTest, EscapeOnTheBattleOffersToLeaveTheGameForLaterOrToConcedeIt) {
  const TPlayedGame& played = PlayedGame();
  ASSERT_TRUE(played.played);
  Start(WithGameFolder(played.afterSecondTurn));
  ASSERT_NO_FATAL_FAILURE(ContinueFromFrontEnd());
  ASSERT_NO_FATAL_FAILURE(OpenOrders());
  // Escape asks; the last answer goes back to the battle.
  H().Press(platform::VK_ESCAPE);
  H().Frame();
  ASSERT_TRUE(QuestionShown());
  EXPECT_TRUE(H().Drew("Leave the battle?"));
  ASSERT_NO_FATAL_FAILURE(Answer(2));
  EXPECT_FALSE(QuestionShown());
  EXPECT_EQ(H().ScreenName(), TGameScreen::kScreenName);

  // The panel's menu button asks the same; leaving returns to the front end
  // with the game kept.
  ASSERT_TRUE(H().ClickElement("GameMenu"));
  H().Frame();
  ASSERT_TRUE(QuestionShown());
  ASSERT_NO_FATAL_FAILURE(Answer(0));
  H().Frame(2);
  EXPECT_EQ(H().ScreenName(), "Intro Screen");
  EXPECT_EQ(TGame::Instance()->GetModeNumber(), 0);
  ExpectKeeps(ReadGameFolder(), played.afterSecondTurn);

  // Taken up again, the first seat concedes: asked twice, the turn is
  // computed and the second seat has won.
  ASSERT_NO_FATAL_FAILURE(ContinueFromFrontEnd());
  ASSERT_NO_FATAL_FAILURE(OpenOrders());
  H().Press(platform::VK_ESCAPE);
  H().Frame();
  ASSERT_NO_FATAL_FAILURE(Answer(1));
  ASSERT_TRUE(QuestionShown());
  EXPECT_TRUE(H().Drew("Concede the battle?"));
  ASSERT_NO_FATAL_FAILURE(Answer(0));
  H().Frame(2);
  EXPECT_EQ(TGame::Instance()->GetModeFailure(), "");
  const TGameRecord* record = TGame::Instance()->GetGameRecord();
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(record->IsGameOver());
  EXPECT_EQ(record->GetWinner(), 1);
  const TFolderFiles files = ReadGameFolder();
  std::string status;
  // The status of the turn the concession was sent with: the only new one.
  for (const auto& [name, bytes] : files) {
    if (name.rfind("status", 0) == 0 && played.afterSecondTurn.count(name) == 0) status = bytes;
  }
  EXPECT_NE(status.find("gameover = t\n"), std::string::npos) << status;
  EXPECT_NE(status.find("winner = 2\n"), std::string::npos) << status;
  EXPECT_NE(status.find("reason1 = 15\n"), std::string::npos) << status;
  EXPECT_NE(status.find("reason2 = 14\n"), std::string::npos) << status;
  // The conceding seat is told at once; it hands the seat on, and the
  // other seat is told as it comes to the screen.
  ASSERT_EQ(H().ScreenName(), "Game Over Screen");
  ASSERT_TRUE(H().ClickElement("MainMenu"));
  H().Frame(3);
  ASSERT_EQ(H().ScreenName(), "Splash Screen");
  ASSERT_TRUE(H().ClickElement("Continue"));
  H().Frame(3);
  EXPECT_EQ(H().ScreenName(), "Game Over Screen");
  // And the front end has no game to offer any more.
  ASSERT_TRUE(H().ClickElement("MainMenu"));
  H().Frame(3);
  ASSERT_EQ(H().ScreenName(), "Intro Screen");
  ASSERT_TRUE(H().ClickElement("HotseatGame"));
  H().Frame(2);
  EXPECT_FALSE(QuestionShown());
  EXPECT_EQ(H().ScreenName(), "Scenario Screen");
}

TEST_F(HotSeatResumeTest, EscapeOnTheIntroScreenAsksBeforeTheProgramEnds) {
  Start(battle_screens::ShippedInterface());
  ASSERT_EQ(H().ScreenName(), "Intro Screen");
  H().Press(platform::VK_ESCAPE);
  H().Frame();
  EXPECT_FALSE(TGame::Instance()->IsQuitting());
  ASSERT_TRUE(QuestionShown());
  EXPECT_TRUE(H().Drew("Quit Drannoc: Vorhelm?"));
  // Escape again: the question goes and the program runs on.
  H().Press(platform::VK_ESCAPE);
  H().Frame(2);
  EXPECT_FALSE(QuestionShown());
  EXPECT_FALSE(TGame::Instance()->IsQuitting());
  // Return takes the first answer: quit.
  H().Press(platform::VK_ESCAPE);
  H().Frame();
  ASSERT_TRUE(QuestionShown());
  H().Press(platform::VK_RETURN);
  EXPECT_TRUE(TGame::Instance()->IsQuitting());
}

// Damaged saved games keep the players in the program: "Continue" leaves
// them on the home screen with the reason, offers a new game, and keeps the
// files as they are.
TEST_F(HotSeatResumeTest, ADamagedSavedGameKeepsThePlayersInTheMenuWithTheReason) {
  const TPlayedGame& played = PlayedGame();
  ASSERT_TRUE(played.played);
  struct Case {
    std::string name;
    std::function<void(TFolderFiles&)> damage;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"half of the second side's events",
       [](TFolderFiles& files) {
         std::string& events = files.at("events2_G00000001");
         events = events.substr(0, events.size() / 2);
       },
       "events2_G00000001"},
      {"the orders folder replaced by a file",
       [](TFolderFiles& files) {
         for (auto at = files.begin(); at != files.end();) {
           at = at->first.rfind("Orders/", 0) == 0 ? files.erase(at) : std::next(at);
         }
         files["Orders"] = "not a folder";
       },
       "folders"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFolderFiles damaged = played.afterSecondTurn;
    ASSERT_NO_FATAL_FAILURE(c.damage(damaged));
    Start(WithGameFolder(damaged));
    ASSERT_TRUE(H().ClickElement("HotseatGame"));
    H().Frame(2);
    ASSERT_NO_FATAL_FAILURE(Answer(0));
    EXPECT_FALSE(TGame::Instance()->IsQuitting());
    EXPECT_EQ(H().ScreenName(), "Intro Screen");
    ASSERT_TRUE(QuestionShown());
    EXPECT_TRUE(H().Drew("could not be opened"));
    EXPECT_NE(TMessageStream::Instance()->GetText().find(c.reason), std::string::npos)
        << TMessageStream::Instance()->GetText();
    ExpectSameFolder(ReadGameFolder(), damaged);
    // The offer of a new game leads to its set-up; the files stay until it
    // starts.
    ASSERT_TRUE(H().Drew("New game"));
    ASSERT_NO_FATAL_FAILURE(Answer(0));
    EXPECT_FALSE(TGame::Instance()->IsQuitting());
    EXPECT_EQ(H().ScreenName(), "Scenario Screen");
    ExpectSameFolder(ReadGameFolder(), damaged);
  }
}

// A turn whose last rename was cut short (the status text of the second
// turn left under its temporary name) is finished by the next start.
TEST_F(HotSeatResumeTest, ATurnCutShortBeforeItsLastRenameIsFinishedAtTheNextStart) {
  const TPlayedGame& played = PlayedGame();
  ASSERT_TRUE(played.played);
  const std::string status = "status_G00000001_T2.dvx";
  TFolderFiles cut = played.afterSecondTurn;
  ASSERT_EQ(cut.count(status), 1U);
  cut[status + ".part"] = cut.at(status);
  cut.erase(status);
  Start(WithGameFolder(cut));
  ASSERT_NO_FATAL_FAILURE(ContinueFromFrontEnd());
  EXPECT_EQ(H().ScreenName(), "Splash Screen");
  const TFolderFiles after = ReadGameFolder();
  EXPECT_EQ(after.count(status + ".part"), 0U);
  ASSERT_EQ(after.count(status), 1U);
  EXPECT_TRUE(after.at(status) == played.afterSecondTurn.at(status));
}

// A full disk when the second seat sends its orders and the turn is to be
// computed: the players are told that the disk is full, the program goes
// on, the game's files stay as the last whole turn left them, and once
// there is room the orders are given again and the turn is computed.
TEST_F(HotSeatResumeTest, AFullDiskDuringATurnIsToldAndTheTurnIsPlayedOnceThereIsRoom) {
  const TPlayedGame& played = PlayedGame();
  ASSERT_TRUE(played.played);
  Start(WithGameFolder(played.midThirdTurn));
  ASSERT_NO_FATAL_FAILURE(ContinueFromFrontEnd());
  ASSERT_EQ(SeatedSide(), 1);
  ASSERT_NO_FATAL_FAILURE(OpenOrders());
  const TFolderFiles before = ReadGameFolder();
  {
    NoFileGrowth full;
    ASSERT_NO_FATAL_FAILURE(GiveShownOrders());
    H().Frame(2);
  }
  EXPECT_FALSE(TGame::Instance()->IsQuitting());
  EXPECT_EQ(TGame::Instance()->GetExitStatus(), 0);
  ASSERT_TRUE(QuestionShown()) << H().ScreenName();
  EXPECT_TRUE(H().Drew("The disk is full")) << TMessageStream::Instance()->GetText();
  ExpectKeeps(ReadGameFolder(), before);
  ASSERT_NO_FATAL_FAILURE(Answer(0));
  EXPECT_FALSE(QuestionShown());

  // The orders are kept, on the seat's own orders screen: with room again
  // they are sent as they stood, and the turn is the one the game played
  // without a break computed.
  ASSERT_EQ(H().ScreenName(), TGameScreen::kScreenName);
  EXPECT_EQ(SeatedSide(), 1);
  const auto* screen = dynamic_cast<const TGameScreen*>(&H().Screen());
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(screen->GetOrders());
  H().PressSendAndConfirm();
  H().Frame(2);
  EXPECT_EQ(TGame::Instance()->GetModeFailure(), "");
  EXPECT_EQ(H().ScreenName(), "Splash Screen");
  ExpectSameFolder(ReadGameFolder(), played.afterThirdTurn);
}

// A disk that has room for the orders but not for the turn's files: the
// players are told that the disk is full and the game stays at the last
// whole turn. The second seat, which sent, keeps the game: on its own
// orders, as it gave them; the first seat's stored orders stay untouched.
// Once there is room the orders are sent again, and the turn is the one
// the game played without a break computed.
TEST_F(HotSeatResumeTest, AFullDiskMetByTheTurnLeavesTheSeatThatSentAtItsOwnOrders) {
  const TPlayedGame& played = PlayedGame();
  ASSERT_TRUE(played.played);
  // The turn's files end as the second seat's orders of the turn do.
  const std::string secondOrders = "Orders/orders2_";
  std::string turnSuffix;
  for (const auto& [name, bytes] : played.afterThirdTurn) {
    if (name.rfind(secondOrders, 0) == 0 && played.midThirdTurn.count(name) == 0) {
      turnSuffix = name.substr(secondOrders.size());
    }
  }
  ASSERT_FALSE(turnSuffix.empty());
  const std::string firstOrders = "Orders/orders1_" + turnSuffix;
  ASSERT_EQ(played.midThirdTurn.count(firstOrders), 1U);
  // Room for the largest orders file, none for the smallest results or
  // gamestate file of the computed turn.
  std::size_t orders = 0;
  std::size_t turnFiles = SIZE_MAX;
  for (const auto& [name, bytes] : played.afterThirdTurn) {
    if (name.rfind("Orders/", 0) == 0) orders = std::max(orders, bytes.size());
    for (const char* kind : {"results1_", "results2_", "gamestate_"}) {
      if (name == kind + turnSuffix) turnFiles = std::min(turnFiles, bytes.size());
    }
  }
  ASSERT_LT(orders, turnFiles);
  Start(WithGameFolder(played.midThirdTurn));
  ASSERT_NO_FATAL_FAILURE(ContinueFromFrontEnd());
  ASSERT_EQ(SeatedSide(), 1);
  ASSERT_NO_FATAL_FAILURE(OpenOrders());
  ASSERT_NO_FATAL_FAILURE(OrderShownUnits());
  TDataStream given;
  Seated().GetOrderList().WriteOrders(given);
  ASSERT_GT(Seated().GetOrderList().GetChainCount(), 0);
  const TFolderFiles before = ReadGameFolder();
  // The disk is still full when the seat, told so, sends again at once:
  // it is told again and keeps its orders again.
  for (const int32_t attempt : {1, 2}) {
    SCOPED_TRACE("send " + std::to_string(attempt));
    {
      // Full from the send to the answer, and the frames after it.
      NoFileGrowth nearlyFull(orders);
      H().PressSendAndConfirm();
      H().Frame(3);
      EXPECT_FALSE(TGame::Instance()->IsQuitting());
      ASSERT_TRUE(QuestionShown()) << H().ScreenName();
      EXPECT_TRUE(H().Drew("The disk is full")) << H().DrawnJoined();
      const TFolderFiles stopped = ReadGameFolder();
      ExpectKeeps(stopped, before);
      EXPECT_EQ(stopped.count("results1_" + turnSuffix), 0U);
      EXPECT_EQ(stopped.count(secondOrders + turnSuffix), 1U) << "the orders were stored";
      ASSERT_NO_FATAL_FAILURE(Answer(0));
      EXPECT_FALSE(QuestionShown());
      H().Frame(3);
    }
    // Behind the answer stands the second seat's own orders screen, with
    // the orders it gave; not the first seat's.
    ASSERT_EQ(H().ScreenName(), TGameScreen::kScreenName);
    EXPECT_EQ(SeatedSide(), 1);
    const auto* screen = dynamic_cast<const TGameScreen*>(&H().Screen());
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->GetOrders());
    TDataStream kept;
    Seated().GetOrderList().WriteOrders(kept);
    EXPECT_TRUE(kept.Body() == given.Body()) << "the orders given are not those the seat sent";
  }
  // Sent again with room on the disk, they compute the turn; the first
  // seat's orders file was never written meanwhile.
  H().PressSendAndConfirm();
  H().Frame(2);
  EXPECT_EQ(TGame::Instance()->GetModeFailure(), "");
  EXPECT_EQ(H().ScreenName(), "Splash Screen");
  EXPECT_EQ(SeatedSide(), 0);
  ExpectSameFolder(ReadGameFolder(), played.afterThirdTurn);
}

// Escape on the screens that hand the game from one seat to the other
// (Next Player, Deployment Complete) asks: Escape again or Stay keeps the
// screen; Leave goes to the front end with the game kept, and "Hot Seat"
// continues it at the same seat.
TEST_F(HotSeatResumeTest, EscapeBetweenTheSeatsOffersToLeaveTheGameKeptOrToStay) {
  const TPlayedGame& played = PlayedGame();
  ASSERT_TRUE(played.played);
  struct Case {
    const char* name;
    const TFolderFiles* folder;
    const char* screen;
  };
  for (const Case& c : {Case{"Next Player", &played.midThirdTurn, "Splash Screen"},
                        Case{"Deployment Complete", &played.midDeployment, "MidDeploySplash Screen"}}) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.folder->empty());
    Start(WithGameFolder(*c.folder));
    ASSERT_NO_FATAL_FAILURE(ContinueFromFrontEnd());
    ASSERT_EQ(H().ScreenName(), c.screen);
    ASSERT_EQ(SeatedSide(), 1);
    for (const bool byEscape : {true, false}) {
      SCOPED_TRACE(byEscape ? "Escape" : "Stay");
      H().Press(platform::VK_ESCAPE);
      H().Frame();
      ASSERT_TRUE(QuestionShown());
      EXPECT_TRUE(H().Drew("Leave the game?"));
      if (byEscape) {
        H().Press(platform::VK_ESCAPE);
        H().Frame(2);
      } else {
        ASSERT_NO_FATAL_FAILURE(Answer(1));
      }
      EXPECT_FALSE(QuestionShown());
      EXPECT_EQ(H().ScreenName(), c.screen);
      EXPECT_EQ(TGame::Instance()->GetModeNumber(), 1);
      EXPECT_EQ(SeatedSide(), 1);
    }
    H().Press(platform::VK_ESCAPE);
    H().Frame();
    ASSERT_NO_FATAL_FAILURE(Answer(0));
    H().Frame(2);
    EXPECT_EQ(H().ScreenName(), "Intro Screen");
    EXPECT_EQ(TGame::Instance()->GetModeNumber(), 0);
    ExpectSameFolder(ReadGameFolder(), *c.folder);
    ASSERT_NO_FATAL_FAILURE(ContinueFromFrontEnd());
    EXPECT_EQ(H().ScreenName(), c.screen);
    EXPECT_EQ(SeatedSide(), 1);
  }
}

}  // namespace
