#include "program/mission_runner.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "ai/ai_player.h"
#include "ai/controller_factory.h"
#include "ai/player_input.h"
#include "ai/scripted_player.h"
#include "app/application.h"
#include "app/command_line.h"
#include "app/config_parser.h"
#include "app/data_stream.h"
#include "app/files.h"
#include "app/mouse.h"
#include "app/random.h"
#include "app/string_table.h"
#include "app/text_utils.h"
#include "platform/clock.h"
#include "platform/log_file.h"
#include "platform/sdl_keys.h"
#include "program/attacking_player.h"
#include "program/game_application.h"
#include "screens/game_screen.h"
#include "screens/play_screen.h"
#include "screens/screen.h"
#include "screens/screen_manager.h"
#include "screens/screen_manager_host.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/hot_seat_mode.h"
#include "session/player_controller.h"
#include "session/screen_host.h"
#include "session/server_battle.h"
#include "sim/clock.h"
#include "sim/game_record.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "world/unit_type.h"
#include "ui/widget.h"
#include "world/sides.h"

namespace {

constexpr const char* kSplashScreen = "Splash Screen";
constexpr const char* kMidDeploySplashScreen = "MidDeploySplash Screen";
constexpr const char* kGameOverScreen = "Game Over Screen";
constexpr const char* kMenuScreen = TPlayScreen::kScreenName;
// A turn of either side takes a few frames; a game that needs this many per
// turn is stuck.
constexpr int32_t kFramesPerTurn = 400;

std::string CurrentScreenName() {
  if (!TScreenManager::Exists() || !TScreenManager::Instance()->HasScreen()) return std::string();
  return TScreenManager::Instance()->GetCurrentScreen().GetScreenName();
}

// Between two seats the splash screen waits for the person at the machine.
bool IsSplashShown() {
  const std::string screen = CurrentScreenName();
  return screen == kSplashScreen || screen == kMidDeploySplashScreen;
}

// A level's briefing waits for its button: the person at the machine reads
// it and presses it, as a click just inside the button. False when no
// briefing is shown.
bool PressShownBriefingButton() {
  if (!TScreenManager::Exists() || !TScreenManager::Instance()->HasScreen()) return false;
  TWidget* button = TScreenManager::Instance()->GetCurrentScreen().FindByName(TSinglePlayerMode::kDialogueElement);
  if (button == nullptr || button->IsOn()) return false;
  const TVector3& at = button->ScreenPosition();
  GetMouse()->SetPosition(static_cast<int32_t>(at.x) + 2, static_cast<int32_t>(at.y) + 2, 0, 0);
  ClickMouse('l');
  return true;
}

TGameScreen* ShownGameScreen() {
  if (!TScreenManager::Exists() || !TScreenManager::Instance()->HasScreen()) return nullptr;
  return dynamic_cast<TGameScreen*>(&TScreenManager::Instance()->GetCurrentScreen());
}

}  // namespace

// The campaign's mode as the runner plays it: drawn or not.
class TMissionMode : public TSinglePlayerMode {
 public:
  explicit TMissionMode(bool drawing) : drawing_(drawing) {}

  void Render() override {
    if (drawing_) TSinglePlayerMode::Render();
  }

 private:
  bool drawing_;
};

namespace {

// A player who lands a random force (as the scripted opponent does) and
// then gives no orders: each turn only turns to the orders and sends them.
class TPassivePlayer : public TPlayerController {
 public:
  bool IsIdle(TBattleSession& /*battle*/) override { return false; }
  void Update(TBattleSession& battle) override {
    // A level taken up from its files is past the deployment.
    if (!lander_.IsDeployed() && battle.GetTurnClock().GetTurn() <= 1) {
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

// --- the run --------------------------------------------------------------------------------

TMissionRunner::TMissionRunner(TMissionSetup setup) : setup_(std::move(setup)) {}

TMissionRunner::~TMissionRunner() {
  if (programStarted_) CloseHostedProgram();
  if (ownsClock_) platform::SetTickSource({});
}

void TMissionRunner::RunProgramFrame() {
  ++frames_;
  application_->Frame();
}

bool TMissionRunner::Fail(const std::string& why) {
  if (failure_.empty()) failure_ = why;
  return false;
}

TSinglePlayerMode& TMissionRunner::Mode() const { return *mode_; }

void TMissionRunner::StartProgram() {
  if (!platform::IsTickSourceReplaced()) {
    // Well past zero: nothing takes a reading of 0 for "never".
    constexpr uint64_t kFirstTick = 1000000;
    platform::SetTickSource([this] { return kFirstTick + frames_ * 1000 / kFramesPerSecond; });
    ownsClock_ = true;
  }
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
  RunProgramFrame();
}

bool TMissionRunner::Start() {
  scenarioFile_ = FindScenarioFile(setup_.scenarioFolder);
  if (scenarioFile_.empty()) return Fail("the folder " + ShownPath(setup_.scenarioFolder) + " holds no scenario file");
  TConfigParser config(ReadScenarioText(scenarioFile_));
  if (!config.SelectSection("Description")) return Fail("the scenario file " + ShownPath(scenarioFile_) + " does not read");
  if (setup_.level < 1 || setup_.level > 3) return Fail("the level must be 1, 2 or 3");
  std::string turnLimit;
  config.GetString("Turn Limit", turnLimit);
  turnLimit_ = static_cast<int32_t>(StringToFloat(turnLimit));
  levelFolder_ = setup_.scenarioFolder + "\\Level" + IntToString(setup_.level) + "\\";
  gameFolder_ = levelFolder_ + THotSeatMode::kGameId + "\\";

  StartProgram();
  if (!failure_.empty()) return false;
  auto mode = std::make_unique<TMissionMode>(setup_.drawing);
  mode_ = mode.get();
  mode_->SetDifficulty(setup_.level);
  // Entering the mode seats the computer opponent of the controllers.
  TGame::Instance()->AdoptMode(std::move(mode));
  computer_ = dynamic_cast<TAIPlayer*>(mode_->GetSideController());
  if (computer_ == nullptr) return Fail("the controllers make no computer opponent");
  const bool started =
      setup_.continueLevel ? mode_->ContinueLevel(setup_.scenarioFolder) : mode_->LoadLevel(setup_.scenarioFolder);
  if (!started) return Fail("the game does not start: " + mode_->GetFailure());
  GetRandom()->Seed(setup_.seed);

  if (setup_.sideZero == TMissionSetup::ESideZero::kAttacking) {
    sideZero_ = std::make_unique<TAttackingPlayer>();
  } else if (setup_.sideZero == TMissionSetup::ESideZero::kScripted) {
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
  std::unique_ptr<TPlayerController> computer = MakeComputerPlayer();
  computer_ = dynamic_cast<TAIPlayer*>(computer.get());
  if (computer_ == nullptr) return Fail("the controllers make no computer opponent");
  computer->LoadMission(scenarioFile_, gameFolder_);
  if (!computer->LoadState()) return Fail("the computer's files in " + ShownPath(gameFolder_) + " do not read");
  mode_->SetSideController(std::move(computer));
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
  RunProgramFrame();
  if (IsOver() || mode_->IsComputing()) return;
  if (IsSplashShown()) {
    PressKey(platform::VK_RETURN);
    return;
  }
  // The player is asked whether the turn is done; the person says yes. The
  // question holds every click, so it is answered before a briefing that
  // opened behind it can be pressed.
  TGameScreen* screen = ShownGameScreen();
  if (SeatedSide() == 0 && screen != nullptr && screen->IsConfirmationShown()) {
    screen->ConfirmFinish();
    return;
  }
  if (SeatedSide() == 0 && PressShownBriefingButton()) return;
  if (SeatedSide() == 0 && sideZero_ != nullptr) sideZero_->Tick(mode_->GetCurrentSession());
}

std::vector<const Combatant*> TMissionRunner::LivingUnits() const {
  std::vector<const Combatant*> living;
  const TCombatantList& units = mode_->GetServerBattle().GetCombatantList();
  for (int32_t i = 0; i < units.Count(); ++i) {
    const Combatant* unit = units.UnitAt(i);
    if (unit != nullptr && !unit->IsDestroyed()) living.push_back(unit);
  }
  return living;
}

void TMissionRunner::TakeStandings(TMissionOutcome& outcome) const {
  const TGameRecord& record = mode_->GetSideSession(0).GetGameRecord();
  for (int32_t side = 0; side < 2; ++side) {
    outcome.scores[side] = record.GetScore(side);
    outcome.livingUnits[side] = 0;
  }
  for (const Combatant* unit : LivingUnits()) {
    const int32_t owner = unit->GetOwner();
    if (owner == 0 || owner == 1) ++outcome.livingUnits[owner];
  }
}

void TMissionRunner::PrintUnits() const {
  std::string line = "turn " + std::to_string(Turn()) + ":";
  for (const Combatant* unit : LivingUnits()) {
    const TVector3& at = unit->Position();
    char position[64];
    std::snprintf(position, sizeof position, "(%.1f,%.1f)", at.x, at.y);
    line += " " + std::to_string(unit->GetOwner()) + ":" + unit->GetType().GetName() + position;
  }
  platform::PrintLine(line);
}

TMissionOutcome TMissionRunner::Run(int32_t stopAtComputerTurn) {
  TMissionOutcome outcome;
  int32_t tracedTurn = -1;
  const int32_t frameLimit = kFramesPerTurn * (std::max(turnLimit_, 1) + 2);
  for (int32_t frame = 0; failure_.empty(); ++frame) {
    outcome.turns = Turn();
    if (setup_.trace && Turn() != tracedTurn) {
      tracedTurn = Turn();
      PrintUnits();
    }
    if (!mode_->GetFailure().empty()) {
      Fail(mode_->GetFailure());
      break;
    }
    if (IsOver()) {
      outcome.over = true;
      outcome.winner = mode_->GetSideSession(0).GetGameRecord().GetWinner();
      // The results loaded are of the turn that ended the game.
      outcome.turns = Turn() - 1;
      TakeStandings(outcome);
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

void TMissionRunner::ProgramFrame() { RunProgramFrame(); }

bool TMissionRunner::ReturnToMenu() {
  if (!IsOver()) return Fail("the game is not over");
  // The last turn plays back by itself (ten seconds of it) and stands a
  // moment at its end before the game-over screen.
  constexpr int32_t kFrames = 30 * static_cast<int32_t>(kFramesPerSecond);
  bool passed = false;
  for (int32_t frame = 0; frame < kFrames; ++frame) {
    RunProgramFrame();
    const std::string screen = CurrentScreenName();
    if (screen == kMenuScreen) return true;
    if (screen == kGameOverScreen && !passed) {
      PressKey(platform::VK_RETURN);
      passed = true;
    }
  }
  return Fail("the campaign menu did not come up after the game's end");
}
