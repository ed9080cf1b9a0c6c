#include "program/mission_runner.h"

#include <stdlib.h>  // setenv

#include <algorithm>
#include <utility>

#include "ai/ai_player.h"
#include "ai/controller_factory.h"
#include "ai/player_input.h"
#include "ai/scripted_player.h"
#include "app/application.h"
#include "app/command_line.h"
#include "app/config_parser.h"
#include "app/data_stream.h"
#include "app/files.h"
#include "app/random.h"
#include "app/string_table.h"
#include "app/text_utils.h"
#include "platform/sdl_keys.h"
#include "platform/window.h"
#include "program/game_application.h"
#include "screens/game_screen.h"
#include "screens/screen.h"
#include "screens/screen_manager.h"
#include "screens/screen_manager_host.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/game_record.h"
#include "session/hot_seat_mode.h"
#include "session/player_controller.h"
#include "session/screen_host.h"
#include "session/server_battle.h"
#include "session/sides.h"
#include "sim/clock.h"

namespace {

constexpr const char* kDescription = "Description";
// The section of the language texts the missions' names and titles are in.
constexpr const char* kTextsSection = "SinglePlayer";
constexpr const char* kSplashScreen = "Splash Screen";
constexpr const char* kMidDeploySplashScreen = "MidDeploySplash Screen";
constexpr const char* kDeploymentScreen = "Deployment Screen";
// The computer buys what its script deploys: its points never run short.
constexpr int32_t kComputerPoints = 1000;
constexpr int32_t kPointsPerUnit = 4;
// A turn of either side takes a few frames; a game that needs this many per
// turn is stuck.
constexpr int32_t kFramesPerTurn = 400;

std::string Translated(const std::string& text) {
  TStringTable* table = GetStringTable();
  table->EnsureSection(kTextsSection);
  return table->TranslateIn(kTextsSection, text);
}

std::string DescriptionValue(const std::string& configText, const std::string& key) {
  TConfigParser config(configText);
  std::string value;
  if (config.SelectSection(kDescription)) config.GetString(key, value);
  return value;
}

// A value of the set-up text keeps to its line: a break in a translated
// text would start a key of its own.
std::string OneLine(std::string text) {
  std::replace_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return text;
}

std::string CurrentScreenName() {
  if (!TScreenManager::Exists() || !TScreenManager::Instance()->HasScreen()) return std::string();
  return TScreenManager::Instance()->GetCurrentScreen().GetScreenName();
}

// Between two seats the splash screen waits for the person at the machine.
bool IsSplashShown() {
  const std::string screen = CurrentScreenName();
  return screen == kSplashScreen || screen == kMidDeploySplashScreen;
}

// The battle screen of the seated side still shows the received turn.
bool IsPlayingBack() {
  if (!TScreenManager::Exists() || !TScreenManager::Instance()->HasScreen()) return false;
  const auto* screen = dynamic_cast<const TGameScreen*>(&TScreenManager::Instance()->GetCurrentScreen());
  return screen != nullptr && screen->GetMode() == TGameScreen::kResults;
}

// A local game of two seats in the level's folder, at the level, with the
// mission's names for the two sides.
class TMissionMode : public THotSeatMode {
 public:
  TMissionMode(const std::string& levelFolder, int32_t level, std::string playerName, std::string computerName,
               bool drawing)
      : THotSeatMode(1, levelFolder),
        level_(level),
        playerName_(std::move(playerName)),
        computerName_(std::move(computerName)),
        drawing_(drawing) {
    skipThinkingPanel_ = !drawing;
  }

  int32_t GetCurrentModeData() const override { return level_; }
  std::string GetPlayer1Name() const override { return playerName_; }
  std::string GetPlayer2Name() const override { return computerName_; }
  void Render() override {
    if (drawing_) THotSeatMode::Render();
  }
  // A busy mode's playback holds the computer's turn back until the screen
  // turns to the orders. Nobody watches the computer's seat here: its
  // playback is no reason to wait, and the opponent turns the screen to its
  // orders at once. While drawing, the computer's progress is shown.
  bool IsBusy() const override {
    if (!THotSeatMode::IsBusy() || drawing_) return false;
    return !(TSides::Instance()->GetCurrentSide() == 1 && IsPlayingBack());
  }

 private:
  int32_t level_;
  std::string playerName_;
  std::string computerName_;
  bool drawing_;
};

// The computer's seat: it plays once the splash screen between the seats is
// passed.
class TSeatedController : public TPlayerController {
 public:
  explicit TSeatedController(std::unique_ptr<TPlayerController> player) : player_(std::move(player)) {}
  bool IsIdle(TBattleSession& battle) override { return IsSplashShown() || player_->IsIdle(battle); }
  void Update(TBattleSession& battle) override { player_->Update(battle); }
  void LoadMission(const std::string& scenarioFile, const std::string& folder) override {
    player_->LoadMission(scenarioFile, folder);
  }
  bool LoadState() override { return player_->LoadState(); }

 private:
  std::unique_ptr<TPlayerController> player_;
};

// A player who lands a random force (as the scripted opponent does) and
// then gives no orders: each turn only turns to the orders and sends them.
class TPassivePlayer : public TPlayerController {
 public:
  bool IsIdle(TBattleSession& /*battle*/) override { return false; }
  void Update(TBattleSession& battle) override {
    if (!lander_.IsDeployed()) {
      lander_.Update(battle);
      return;
    }
    if (CurrentScreenName() != TGameScreen::kScreenName) return;
    RunScreenFrame();
    PressKey('O');
    RunScreenFrame();
    PressKey('S');
  }

 private:
  TScriptedPlayer lander_;
};

}  // namespace

// --- the mission's files -------------------------------------------------------------------

std::string FindScenarioFile(const std::string& folder) {
  std::vector<std::string> names;
  ListFolder(folder, names);
  for (const std::string& name : names) {
    const std::string lower = LowerCase(name);
    if (lower.rfind("scenario", 0) != 0) continue;
    if (ContainsText(lower, ".cfg") || ContainsText(lower, ".dat")) return folder + "\\" + name;
  }
  return std::string();
}

std::string ReadScenarioText(const std::string& scenarioFile) {
  const std::string lower = LowerCase(scenarioFile);
  if (ContainsText(lower, ".cfg")) {
    TTextBuffer text;
    return text.Load(scenarioFile) ? text.Text() : std::string();
  }
  if (ContainsText(lower, ".dat")) {
    TDataStream stream;
    if (!stream.LoadFromFile(scenarioFile)) return std::string();
    std::string text = stream.ReadString();
    return stream.HasFailed() ? std::string() : text;
  }
  return std::string();
}

std::string MissionGameStartText(const std::string& configText, int32_t level) {
  const auto value = [&configText](const char* key) { return OneLine(DescriptionValue(configText, key)); };
  const std::vector<std::string> points = SplitString(value("Force Points"), ",");
  std::string levelPoints;
  if (!points.empty()) {
    const auto index = static_cast<std::size_t>(std::clamp<int32_t>(level, 1, 3) - 1);
    levelPoints = points[std::min(index, points.size() - 1)];
  }
  const std::string perUnit = value("MaxFPPerUnit");
  std::string text = "[GameStart]\n";
  text += "scenario = " + value("Scenario") + "\n";
  text += "map = " + value("Map") + "\n";
  text += "player1 = " + OneLine(Translated(value("Player Name"))) + "\n";
  text += "player2 = " + OneLine(Translated(value("AI Name"))) + "\n";
  text += "forcePoints1 = " + levelPoints + "\n";
  text += "forcePoints2 = " + IntToString(kComputerPoints) + "\n";
  text += "maxFPPerUnit1 = " + (perUnit.empty() ? IntToString(kPointsPerUnit) : perUnit) + "\n";
  text += "maxFPPerUnit2 = " + IntToString(kPointsPerUnit) + "\n";
  text += "turnLimit = " + value("Turn Limit") + "\n";
  const std::string title = value("Title");
  if (!title.empty()) text += "scenarioName = " + OneLine(Translated(title)) + "\n";
  return text;
}

// --- the run --------------------------------------------------------------------------------

TMissionRunner::TMissionRunner(TMissionSetup setup) : setup_(std::move(setup)) {}

TMissionRunner::~TMissionRunner() {
  if (!programStarted_) return;
  GetApplication()->Shutdown();
  DestroyApplication();
  platform::ShutdownWindowSystem();
  DestroyCommandLine();
  InstallPlayerControllerFactory(nullptr);
  InstallScreenHost(nullptr);
}

bool TMissionRunner::Fail(const std::string& why) {
  if (failure_.empty()) failure_ = why;
  return false;
}

THotSeatMode& TMissionRunner::Mode() const { return *mode_; }

void TMissionRunner::StartProgram() {
  // Without a window: the headless display, no sound device.
  setenv("DVX_HEADLESS", "1", 0);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  DestroySingletons();
  InstallScreenHost(MakeScreenManagerHost());
  InstallPlayerControllerFactory(MakeControllerFactory());
  const char* const arguments[] = {"dvx", "noworkingdirectory"};
  SetCommandLine(TCommandLine::FromArguments(2, arguments));
  SetApplication(std::make_unique<TGameApplication>());
  programStarted_ = true;
  if (!CreateMainWindow()) {
    Fail("the program's window cannot be made");
    return;
  }
  application_ = GetGameApplication();
  if (application_ == nullptr || !application_->Init()) {
    Fail("the program does not start");
    return;
  }
  // The first screen.
  application_->Frame();
}

std::unique_ptr<TPlayerController> TMissionRunner::MakeComputer() {
  std::unique_ptr<TPlayerController> player = MakeComputerPlayer();
  computer_ = dynamic_cast<TAIPlayer*>(player.get());
  if (player != nullptr) player->LoadMission(scenarioFile_, gameFolder_);
  return player;
}

bool TMissionRunner::Start() {
  scenarioFile_ = FindScenarioFile(setup_.scenarioFolder);
  if (scenarioFile_.empty()) return Fail("the folder " + setup_.scenarioFolder + " holds no scenario file");
  configText_ = ReadScenarioText(scenarioFile_);
  if (configText_.empty()) return Fail("the scenario file " + scenarioFile_ + " does not read");
  if (setup_.level < 1 || setup_.level > 3) return Fail("the level must be 1, 2 or 3");
  turnLimit_ = static_cast<int32_t>(StringToFloat(DescriptionValue(configText_, "Turn Limit")));
  levelFolder_ = setup_.scenarioFolder + "\\Level" + IntToString(setup_.level) + "\\";
  gameFolder_ = levelFolder_ + THotSeatMode::kGameId + "\\";

  StartProgram();
  if (!failure_.empty()) return false;
  auto mode = std::make_unique<TMissionMode>(levelFolder_, setup_.level,
                                             Translated(DescriptionValue(configText_, "Player Name")),
                                             Translated(DescriptionValue(configText_, "AI Name")), setup_.drawing);
  mode_ = mode.get();
  TGame::Instance()->AdoptMode(std::move(mode));

  std::unique_ptr<TPlayerController> computer = MakeComputer();
  if (computer_ == nullptr) return Fail("the controllers make no computer opponent");
  mode_->SetSideController(std::make_unique<TSeatedController>(std::move(computer)));
  if (!mode_->StartLocalGame(THotSeatMode::kGameId, MissionGameStartText(configText_, setup_.level))) {
    return Fail("the game does not start: " + mode_->GetFailure());
  }
  // The player's race is the mission's; the landing comes next.
  mode_->GetSideSession(0).GetGameRecord().SetRace(DescriptionValue(configText_, "Player Race"));
  RequestScreenFromHost(kDeploymentScreen);
  GetRandom()->Seed(setup_.seed);

  if (setup_.sideZero == TMissionSetup::ESideZero::kScripted) {
    auto scripted = std::make_unique<TScriptedPlayer>();
    // No phase lines: the play is random from the start.
    scripted->SetInstructionsText(std::string());
    sideZero_ = std::move(scripted);
  } else {
    sideZero_ = std::make_unique<TPassivePlayer>();
  }
  return true;
}

bool TMissionRunner::ContinueComputerFromFiles() {
  std::unique_ptr<TPlayerController> computer = MakeComputer();
  if (computer_ == nullptr) return Fail("the controllers make no computer opponent");
  if (!computer->LoadState()) return Fail("the computer's files in " + gameFolder_ + " do not read");
  mode_->SetSideController(std::make_unique<TSeatedController>(std::move(computer)));
  return true;
}

int32_t TMissionRunner::Turn() const {
  return mode_ != nullptr ? mode_->GetServerBattle().GetTurnClock().GetTurn() : 0;
}

int32_t TMissionRunner::SeatedSide() const { return TSides::Instance()->GetCurrentSide(); }

bool TMissionRunner::IsOver() const {
  return mode_ != nullptr && mode_->GetSideSession(0).GetGameRecord().IsGameOver();
}

void TMissionRunner::Frame() {
  application_->Frame();
  if (IsOver() || mode_->IsComputing()) return;
  if (IsSplashShown()) {
    PressKey(platform::VK_RETURN);
    return;
  }
  if (SeatedSide() == 0 && sideZero_ != nullptr) sideZero_->Tick(mode_->GetCurrentSession());
}

TMissionOutcome TMissionRunner::Run(int32_t stopAtComputerTurn) {
  TMissionOutcome outcome;
  const int32_t frameLimit = kFramesPerTurn * (std::max(turnLimit_, 1) + 2);
  for (int32_t frame = 0; failure_.empty(); ++frame) {
    outcome.turns = Turn();
    if (!mode_->GetFailure().empty()) {
      Fail(mode_->GetFailure());
      break;
    }
    if (IsOver()) {
      outcome.over = true;
      outcome.winner = mode_->GetSideSession(0).GetGameRecord().GetWinner();
      // The results loaded are of the turn that ended the game.
      outcome.turns = Turn() - 1;
      return outcome;
    }
    if (turnLimit_ > 0 && Turn() > turnLimit_ + 1) {
      Fail("the turn limit passed without the game's end");
      break;
    }
    if (stopAtComputerTurn > 0 && Turn() == stopAtComputerTurn && SeatedSide() == 1) return outcome;
    if (frame >= frameLimit) {
      Fail("no end after " + IntToString(frame) + " frames");
      break;
    }
    Frame();
  }
  outcome.failure = failure_;
  return outcome;
}
