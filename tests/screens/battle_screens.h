// The screens of a battle through the harness: the server makes a new
// scripted game once per test program, and a test opens one player's
// first-turn file as the received game mode does when the player runs the
// program on it.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>  // mkdtemp
#include <unistd.h>  // getpid

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/application.h"
#include "app/version_info.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/landing_rule.h"
#include "world/game_mode_number.h"
#include "session/server_game.h"
#include "sim/world.h"
#include "support/screen_harness.h"
#include "ui/interface_sounds.h"
#include "ui/text_widgets.h"
#include "ui/widget.h"
#include "world/deploy_tile.h"
#include "world/game_data.h"
#include "world/sides.h"

namespace battle_screens {

namespace fs = std::filesystem;

constexpr const char* kBattle = "infantry";

// The program's session, the side whose turn it is, the force points left to
// spend and the interface's last sound. Here once for the test files, which
// compile together in the unity build and so cannot each define their own.
inline TBattleSession& Seated() { return *TGame::Instance()->GetSession(); }
inline int32_t SeatedSide() { return TSides::Instance()->GetCurrentSide(); }
inline int32_t ForcePoints() { return Seated().GetScenarioForcePoints(); }
inline const std::string& LastSound() { return TInterfaceSounds::Instance()->GetLastPlayed(); }

// The folder of the server's game, removed when the test program ends.
class TServerGameFolder {
 public:
  // With turns, each turn is then computed from the scripted orders; with a
  // turn limit, the game ends there. The game takes the battle's name.
  explicit TServerGameFolder(int32_t turns = 0, int32_t turnLimit = 0, std::string battle = kBattle)
      : battle_(std::move(battle)) {
    std::string pattern = (fs::temp_directory_path() / "dvx-battle-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    path_ = pattern;
    const fs::path previous = fs::current_path();
    fs::copy(DVX_DATA_DIR, path_, fs::copy_options::recursive);
    fs::current_path(path_);
    // The server computes as a process of its own does, from no singleton
    // an earlier test left (a side count, a game data config, a version),
    // and leaves none of its own to the tests after it. The singletons of a
    // program a harness runs are not its to take away: a test makes the game
    // before its harness (in SetUpTestSuite) to have it made from fresh ones.
    const bool programRuns = GetApplication() != nullptr;
    if (!programRuns) ForgetSingletons();
    std::string error;
    made_ = server_game::NewGame(battle_, error, turnLimit);
    for (int32_t turn = 1; made_ && turn <= turns; ++turn) made_ = server_game::PlayTurn(battle_, turn, error);
    error_ = error;
    if (!programRuns) ForgetSingletons();
    fs::current_path(previous);
  }
  // Only by the process that made it: a death test's child that ends by
  // exit() runs the destructors of the statics it inherited, and the games
  // would be gone for every test after it.
  ~TServerGameFolder() {
    std::error_code error;
    if (!path_.empty() && getpid() == owner_) fs::remove_all(path_, error);
  }
  bool IsMade() const { return made_; }
  const std::string& GetError() const { return error_; }
  std::string ResultsFile(int32_t player, int32_t turn = 0) const {
    return (path_ / server_game::FileOf(battle_, "results" + std::to_string(player + 1), turn)).string();
  }
  std::string StatusFile(int32_t turn) const { return (path_ / server_game::FileOf(battle_, "status", turn)).string(); }

 private:
  static void ForgetSingletons() {
    DestroySingletons();
    DestroyVersionInfo();
  }

  std::string battle_;
  pid_t owner_ = getpid();
  fs::path path_;
  bool made_ = false;
  std::string error_;
};

// Made on first use, which must come before the harness is made: the
// harness starts by making every singleton afresh, so the server's leave no
// trace in the game.
inline const TServerGameFolder& ServerGame() {
  static const TServerGameFolder folder;
  return folder;
}

// The server's game played two turns, made on first use as ServerGame is.
inline const TServerGameFolder& TwoTurnGame() {
  static const TServerGameFolder game(2);
  return game;
}

// The server's game ended by its turn limit with its second turn.
inline const TServerGameFolder& FinishedGame() {
  static const TServerGameFolder game(2, 2);
  return game;
}

inline std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The harness on the shipped interface sections and command scripts, with
// the player's first-turn file opened and the first screen of the battle
// on show.
inline testing_screens::HarnessSetup ShippedInterface() {
  testing_screens::HarnessSetup setup;
  const fs::path data(DVX_DATA_DIR);
  setup.interfaceText = ReadText(data / "Configs" / "Interface.cfg");
  setup.commandText = ReadText(data / "Configs" / "Command.cfg");
  return setup;
}

// Opens player p's first-turn file; false when the game could not be made
// or the mode refused the file.
inline bool OpenFirstTurn(testing_screens::ScreenHarness& harness, int32_t player = 0) {
  const TServerGameFolder& game = ServerGame();
  EXPECT_TRUE(game.IsMade()) << game.GetError();
  if (!game.IsMade()) return false;
  harness.Frame();
  if (!TGame::Instance()->SetMode(kReceivedGameMode, game.ResultsFile(player))) return false;
  harness.Frame();
  return TGame::Instance()->GetSession() != nullptr && TGame::Instance()->GetSession()->GetFailure().empty();
}

// The middles of the session player's deploy squares where a grunt may
// land, alternate squares first (units placed this far apart never touch),
// then those between them; in each part the squares nearest the middle of
// the area's side away from the wall come first (the Foundry's walls stand
// close to the north edge of the areas, and the squares at the area's ends
// may lie under the screen's panel).
inline std::vector<TVector3> SpacedDeployPoints(TBattleSession& session) {
  std::vector<TVector3> spaced;
  std::vector<TVector3> between;
  // Rules that know no grunt (a test's short unit table) leave every square.
  const bool judged = session.GetWorld().GetGameData().FindUnitType("Grunt") != nullptr;
  const TDeployTileList& tiles = session.GetWorld().GetDeployTiles();
  for (int32_t i = 0; i < tiles.Count(); ++i) {
    const auto* tile = dynamic_cast<const DeployTile*>(tiles.GetAt(i));
    if (tile == nullptr || tile->GetOwner() != session.GetPlayerNumber()) continue;
    const TVector3 at(tile->Position().x, tile->Position().y, 0.0f);
    if (judged && SessionLandingRefusal(session, "Grunt", at) != TLandingRefusal::kNone) continue;
    bool apart = true;
    for (const TVector3& taken : spaced) apart = apart && taken.DistanceTo(at) >= 1.4f;
    (apart ? spaced : between).push_back(at);
  }
  TVector3 middle;
  session.GetWorld().GetDeployTiles().ZoneCentre(middle, session.GetPlayerNumber());
  // Far beyond the side away from the wall, so that its row comes first.
  middle.y += session.GetPlayerNumber() == 0 ? 10.0f : -10.0f;
  const auto nearer = [&middle](const TVector3& a, const TVector3& b) {
    return a.DistanceTo(middle) < b.DistanceTo(middle);
  };
  std::stable_sort(spaced.begin(), spaced.end(), nearer);
  std::stable_sort(between.begin(), between.end(), nearer);
  spaced.insert(spaced.end(), between.begin(), between.end());
  return spaced;
}

// Player p's game up to the given turn rebuilt from its stored results, as
// the player's machine takes it up: that turn played on the game screen.
// False, with the reason as a test failure, when any step fails.
inline bool OpenPlayedTurn(testing_screens::ScreenHarness& harness, const TServerGameFolder& game, int32_t player,
                           int32_t last) {
  EXPECT_TRUE(game.IsMade()) << game.GetError();
  if (!game.IsMade()) return false;
  harness.Frame();
  const fs::path games = harness.Folder().Path() / "Games";
  fs::create_directories(games);
  for (int32_t turn = 0; turn <= last; ++turn) {
    const fs::path results = game.ResultsFile(player, turn);
    fs::copy_file(results, games / results.filename());
  }
  TGame& program = *TGame::Instance();
  if (!program.SetMode(kReceivedGameMode, std::string("buildgame") + kBattle)) return false;
  EXPECT_EQ(program.GetSession()->GetFailure(), "");
  harness.Frame(2);
  EXPECT_EQ(harness.ScreenName(), "Game Screen");
  return program.GetSession()->GetFailure().empty() && harness.ScreenName() == "Game Screen";
}

// Player 1's game of turn 1 rebuilt: the first played turn on the game screen.
inline bool OpenFirstPlayedTurn(testing_screens::ScreenHarness& harness, const TServerGameFolder& game) {
  return OpenPlayedTurn(harness, game, 0, 1);
}

// Player p's file of the turn opened as the player opens it on his
// machine: the game of the turn before rebuilt from its stored results and
// that turn closed on the game screen (the orders key), then the file of
// the turn opened, which shows on a new game screen. False, with the reason
// as a test failure, when any step fails.
inline bool OpenTurn(testing_screens::ScreenHarness& harness, const TServerGameFolder& game, int32_t player,
                     int32_t turn) {
  if (!OpenPlayedTurn(harness, game, player, turn - 1)) return false;
  TGame& program = *TGame::Instance();
  harness.Press('O');
  harness.Frame();
  EXPECT_TRUE(program.GetSession()->IsTurnCommitted());
  if (!program.SetMode(kReceivedGameMode, game.ResultsFile(player, turn))) return false;
  EXPECT_EQ(program.GetSession()->GetFailure(), "");
  EXPECT_EQ(program.GetSession()->GetTurn(), turn);
  harness.Frame(2);
  return program.GetSession()->GetFailure().empty() && harness.ScreenName() == "Game Screen";
}

// Player 1's file of turn 2 opened on the game of turn 1.
inline bool OpenSecondTurn(testing_screens::ScreenHarness& harness, const TServerGameFolder& game) {
  return OpenTurn(harness, game, 0, 2);
}

// Whether the game screen's last frame offers the playback and nothing that
// leads to orders: Results and Play stand, while the Orders, Test and Send
// buttons are hidden and their labels are not drawn.
inline ::testing::AssertionResult PanelOffersOnlyThePlayback(testing_screens::ScreenHarness& harness) {
  const std::vector<std::string> drawn = harness.DrawnTexts();
  auto drew = [&drawn](const std::string& text) { return std::find(drawn.begin(), drawn.end(), text) != drawn.end(); };
  for (const char* kept : {"Results", "Play"}) {
    const TWidget* button = harness.Screen().FindByName(kept);
    if (button == nullptr || button->IsHidden()) return ::testing::AssertionFailure() << kept << " is not shown";
  }
  const char* const gone[][2] = {
      {"Orders", "OrdersLabel"}, {"TestOrders", "TestOrdersLabel"}, {"SendOrders", "SendOrdersLabel"}};
  for (const auto& pair : gone) {
    const TWidget* button = harness.Screen().FindByName(pair[0]);
    const auto* label = dynamic_cast<const TText*>(harness.Screen().FindByName(pair[1]));
    if (button == nullptr || label == nullptr) return ::testing::AssertionFailure() << "no " << pair[1];
    if (!button->IsHidden()) return ::testing::AssertionFailure() << pair[0] << " is shown";
    if (drew(label->GetText())) return ::testing::AssertionFailure() << "\"" << label->GetText() << "\" still drawn";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace battle_screens
