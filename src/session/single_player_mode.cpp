#include "session/single_player_mode.h"

#include <algorithm>
#include <utility>

#include "app/config_parser.h"
#include "app/data_stream.h"
#include "app/game_data.h"
#include "app/files.h"
#include "app/save_failure.h"
#include "app/key_map.h"
#include "app/log.h"
#include "app/message_box.h"
#include "app/mouse.h"
#include "app/string_table.h"
#include "app/text_utils.h"
#include "display/map_view.h"
#include "display/mapview/map_camera.h"
#include "display/mapview/map_view_hooks.h"
#include "session/battle_session.h"
#include "session/difficulty_record.h"
#include "session/failure_notice.h"
#include "session/game.h"
#include "session/player_controller.h"
#include "session/screen_host.h"
#include "session/server_battle.h"
#include "session/turn_files.h"
#include "sim/clock.h"
#include "sim/game_record.h"
#include "sim/scenario.h"
#include "sim/world.h"
#include "world/deploy_tile.h"
#include "world/sides.h"
#include "world/unit_type.h"

namespace {

constexpr const char* kDescription = "Description";
constexpr const char* kDirections = "Directions";
constexpr const char* kBattleScreenName = "Game Screen";
constexpr const char* kSendButton = "SendButton";
// The player's words for a mission that cannot start: its map lacks a
// file, or its first turn was not computed.
constexpr const char* kMissingMapFile = "@3150";
constexpr const char* kMissionNotStarted = "@3151";
// The files of a map a mission's start reads; the vision areas are
// optional.
constexpr const char* kNeededMapFiles[] = {".map", ".ara"};

std::string Translated(const std::string& text) { return TSinglePlayerMode::Translate(text); }

// A value of the set-up text keeps to its line: a break in a translated
// text would start a key of its own.
std::string OneLine(std::string text) {
  std::replace_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return text;
}

std::string Value(TConfigParser& config, const std::string& key) {
  std::string value;
  if (config.SelectSection(kDescription)) config.GetString(key, value);
  return value;
}

// A listed value the set-up will refuse stays as it was listed.
std::string LandedPointsText(const std::string& listed, int32_t difficulty) {
  const int32_t points = StringToInt(listed);
  if (points < 1 || points > TScenario::kMaxForcePoints) return listed;
  return IntToString(TSinglePlayerMode::LandedForcePoints(points, difficulty));
}

// The set-up text of a level from its "Description" at the difficulty;
// empty, with the problem, when the force points list nothing for it.
std::string SetupText(TConfigParser* config, int32_t difficulty, const std::string& playerName,
                      const std::string& aiName, std::string& problem) {
  const auto value = [config](const char* key) { return config != nullptr ? OneLine(Value(*config, key)) : ""; };
  const std::string listed = value("Force Points");
  const std::vector<std::string> points = SplitString(listed, ",");
  if (difficulty < 1 || difficulty > TSinglePlayerMode::kDifficulties) {
    problem = "there is no difficulty " + IntToString(difficulty);
    return std::string();
  }
  if (static_cast<std::size_t>(difficulty) > points.size()) {
    problem = "the force points \"" + listed + "\" list no value for difficulty " + IntToString(difficulty);
    return std::string();
  }
  int32_t perUnit = TSinglePlayerMode::kPointsPerUnit;
  if (config != nullptr && config->SelectSection(kDescription)) config->GetInt("MaxFPPerUnit", perUnit);
  std::string text = "[GameStart]\n";
  text += "scenario = " + value("Scenario") + "\n";
  text += "map = " + value("Map") + "\n";
  text += "player1 = " + OneLine(playerName) + "\n";
  text += "player2 = " + OneLine(aiName) + "\n";
  text += "forcePoints1 = " + LandedPointsText(points[static_cast<std::size_t>(difficulty - 1)], difficulty) + "\n";
  text += "forcePoints2 = " + IntToString(TSinglePlayerMode::kComputerPoints) + "\n";
  text += "maxFPPerUnit1 = " + IntToString(perUnit) + "\n";
  text += "maxFPPerUnit2 = " + IntToString(TSinglePlayerMode::kPointsPerUnit) + "\n";
  text += "turnLimit = " + value("Turn Limit") + "\n";
  const std::string title = value("Title");
  if (!title.empty()) text += "scenarioName = " + OneLine(Translated(title)) + "\n";
  return text;
}

std::string TurnFile(const std::string& gameFolder, int32_t player, int32_t turn) {
  return gameFolder + "results" + IntToString(player) + "_G" + THotSeatMode::kGameId + "_T" + IntToString(turn) +
         ".dvx";
}

}  // namespace

// --- the scenario files ------------------------------------------------------------------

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
  TConfigParser config(configText);
  const std::string playerName = Translated(Value(config, "Player Name"));
  const std::string aiName = Translated(Value(config, "AI Name"));
  std::string problem;
  return SetupText(&config, level, playerName, aiName, problem);
}

int32_t TSinglePlayerMode::LandedForcePoints(int32_t listed, int32_t difficulty) {
  constexpr int32_t kNormal = 2;
  constexpr int32_t kFifths = 4;
  if (difficulty != kNormal) return listed;
  return std::max<int32_t>(1, (listed * kFifths + 2) / 5);
}

std::string TSinglePlayerMode::Translate(const std::string& text) {
  TStringTable* table = GetStringTable();
  table->EnsureSection(kTextsSection);
  return table->TranslateIn(kTextsSection, text);
}

// --- the mode ------------------------------------------------------------------------------

TSinglePlayerMode::TSinglePlayerMode() : THotSeatMode(kSinglePlayerMode, kGamesFolder) {}

TSinglePlayerMode::~TSinglePlayerMode() = default;

void TSinglePlayerMode::Enter() {
  difficulty_ = difficulty_record::Stored(kDifficulties, TGame::Instance()->GetCampaignDifficulty());
  TGame::Instance()->SetCampaignDifficulty(difficulty_);
  SetSideController(MakeComputerPlayer());
}

void TSinglePlayerMode::SetDifficulty(int32_t difficulty) {
  difficulty_ = difficulty;
  TGame::Instance()->SetCampaignDifficulty(difficulty);
}

void TSinglePlayerMode::ChooseDifficulty(int32_t difficulty) {
  SetDifficulty(difficulty);
  difficulty_record::Store(difficulty);
}

void TSinglePlayerMode::Update() {
  THotSeatMode::Update();
  SkipComputerPlayback();
  DeploymentDialogue();
}

// The computer takes its turn on the orders of its game screen. Behind the
// thinking panel nobody watches the turn it received played back, so the
// screen turns straight to the orders (the playback is run to its end on
// the way); with the debug switch a developer watches the playback and
// sends it on with "S".
void TSinglePlayerMode::SkipComputerPlayback() {
  if (skipThinkingPanel_ || TSides::Instance()->GetCurrentSide() != 1 || GetSideController() == nullptr) return;
  TScreenHost* host = GetScreenHost();
  if (host == nullptr || host->GetScreenName() != kBattleScreenName || host->IsGameScreenGivingOrders()) return;
  host->TurnGameScreenToOrders();
}

bool TSinglePlayerMode::IsDebugComputerTurn() const {
  const TScreenHost* host = GetScreenHost();
  return skipThinkingPanel_ && TSides::Instance()->GetCurrentSide() == 1 && host != nullptr &&
         host->GetScreenName() == kBattleScreenName;
}

// A key or a click may leave the mode at once (a button back to the menu):
// the mode is then deleted, and its directions must not run.
void TSinglePlayerMode::OnKeyEvent() {
  if (IsDebugComputerTurn() && GetKeyMap()->IsKeyReleased(TKey("S", false))) {
    TScreenHost* host = GetScreenHost();
    if (!host->IsGameScreenGivingOrders()) {
      host->TurnGameScreenToOrders();
      return;
    }
  }
  const uint64_t serial = TGame::Instance()->GetModeSerial();
  THotSeatMode::OnKeyEvent();
  if (TGame::Instance()->GetModeSerial() != serial) return;
  DeploymentDialogue();
}

void TSinglePlayerMode::OnMouseEvent() {
  if (IsDebugComputerTurn()) {
    const int32_t event = GetMouse()->GetEventCode();
    TScreenHost* host = GetScreenHost();
    if ((event == TMouse::kLeftReleased || event == TMouse::kRightReleased) && !host->IsGameScreenGivingOrders() &&
        host->IsMouseOverElement(kSendButton)) {
      host->TurnGameScreenToOrders();
      return;
    }
  }
  const uint64_t serial = TGame::Instance()->GetModeSerial();
  THotSeatMode::OnMouseEvent();
  if (TGame::Instance()->GetModeSerial() != serial) return;
  DeploymentDialogue();
}

// --- names and configuration ---------------------------------------------------------------

std::string TSinglePlayerMode::DescriptionValue(const std::string& key) const {
  return levelConfig_ != nullptr ? Value(*levelConfig_, key) : std::string();
}

std::string TSinglePlayerMode::DirectionsText() const {
  if (levelConfig_ == nullptr || !levelConfig_->SelectSection(kDirections)) return std::string();
  return levelConfig_->GetSectionBody();
}

bool TSinglePlayerMode::DescriptionBool(const std::string& key) const {
  bool value = false;
  if (levelConfig_ != nullptr && levelConfig_->SelectSection(kDescription)) levelConfig_->GetBool(key, value);
  return value;
}

std::string TSinglePlayerMode::NameOr(const std::string& key, std::string fallback) const {
  std::string name;
  if (levelConfig_ == nullptr || !levelConfig_->SelectSection(kDescription) || !levelConfig_->GetString(key, name)) {
    return fallback;
  }
  return Translated(name);
}

std::string TSinglePlayerMode::GetPlayerName() const { return NameOr("Player Name", THotSeatMode::GetPlayer1Name()); }

std::string TSinglePlayerMode::GetAIName() const { return NameOr("AI Name", THotSeatMode::GetPlayer2Name()); }

void TSinglePlayerMode::LoadScenarioConfig(const std::string& path) {
  levelConfig_.reset();
  const std::string lower = LowerCase(path);
  if (ContainsText(lower, ".cfg")) {
    // A file that does not read leaves a level without settings, not none.
    TTextBuffer text;
    text.Load(path);
    levelConfig_ = std::make_unique<TConfigParser>(text.Text());
  } else if (ContainsText(lower, ".dat")) {
    TDataStream stream;
    if (!stream.LoadFromFile(path)) return;
    const std::string text = stream.ReadString();
    if (!stream.HasFailed()) levelConfig_ = std::make_unique<TConfigParser>(text);
  }
}

std::string TSinglePlayerMode::BuildSetupText(std::string& problem) const {
  return SetupText(levelConfig_.get(), difficulty_, GetPlayerName(), GetAIName(), problem);
}

void TSinglePlayerMode::SetDirections(const std::string& sectionBody) {
  directionIndex_ = 0;
  directions_.clear();
  // Blank lines are no directions: they would hold back every later line.
  for (const std::string& line : SplitString(sectionBody, "\n")) directions_.push_back(TrimText(line));
}

// --- starting and continuing a level -----------------------------------------------------------

std::string TSinglePlayerMode::LevelFolder(const std::string& scenarioFolder) const {
  return scenarioFolder + "\\Level" + IntToString(difficulty_) + "\\";
}

void TSinglePlayerMode::PrepareLevel(const std::string& scenarioFolder) {
  scenarioFolder_ = scenarioFolder;
  SetGamesFolder(LevelFolder(scenarioFolder));
  const std::string scenarioFile = FindScenarioFile(scenarioFolder);
  if (TPlayerController* computer = GetSideController()) computer->LoadMission(scenarioFile, GameFolderPath(kGameId));
  LoadScenarioConfig(scenarioFile);
  skipThinkingPanel_ = DescriptionBool("Debug Mode");
  // A level continued in a fresh program computes its turns as the one
  // that started it did.
  revealMode_ = DescriptionBool("Hidden Map") ? TServerBattle::kRevealSecondSide : TServerBattle::kRevealAll;
}

bool TSinglePlayerMode::HasUnitsOfRace(const std::string& race) {
  // The game's data as every game of the program reads it, before any
  // battle of the level is made.
  const TUnitTypeList types(GetGameDataConfig().Text());
  for (int32_t i = 0; i < types.Count(); ++i) {
    const TUnitType* type = types.At(i);
    if (type != nullptr && type->GetRace() == race) return true;
  }
  return false;
}

bool TSinglePlayerMode::Refuse(const std::string& why) {
  ShowMessageBox("This level cannot be played: %s.", why.c_str());
  return Fail("single-player level refused: " + why);
}

std::string TSinglePlayerMode::MissionName() const { return NameOr("Title", ShownPath(scenarioFolder_)); }

bool TSinglePlayerMode::RefuseMissingMapFile(const std::string& path) {
  // The mission's name first: a path may hold anything, a title not.
  const std::string text =
      ReplaceAll(ReplaceAll(InterfaceText(kMissingMapFile), "%m", MissionName()), "%f", FullShownPath(path));
  TellFailureOnScreen(text);
  return Fail("the map file " + ShownPath(path) + " of the mission is missing");
}

std::string TSinglePlayerMode::StartFailureText(const std::string& reason) const {
  return ReplaceAll(ReplaceAll(InterfaceText(kMissionNotStarted), "%m", MissionName()), "%r", reason);
}

bool TSinglePlayerMode::LoadLevel(const std::string& scenarioFolder) {
  PrepareLevel(scenarioFolder);
  // The set-up is checked before anything of the last game is deleted.
  std::string problem;
  const std::string setup = BuildSetupText(problem);
  if (setup.empty()) return Refuse(problem);
  // A race no unit belongs to would leave its side nothing to land: the
  // player's mission lost at once, or a computer without a force.
  for (const auto& [key, whose] : {std::pair{"Player Race", "the player's"}, std::pair{"AI Race", "the computer's"}}) {
    const std::string race = DescriptionValue(key);
    if (!race.empty() && !HasUnitsOfRace(race)) {
      return Refuse(std::string(whose) + " race \"" + race + "\" has no units in the game's data");
    }
  }
  // A file taken out of the installation is named to the player, with the
  // mission, before the last game is deleted; a map name that is no plain
  // name is the computation's to refuse.
  for (const char* extension : kNeededMapFiles) {
    const std::string path = MapFilePath(DescriptionValue("Map"), extension);
    if (!path.empty() && !FileExists(path)) return RefuseMissingMapFile(path);
  }
  const std::string gameFolder = GameFolderPath(kGameId);
  DeleteFolderFiles(gameFolder);
  setupText_ = setup;
  if (!StartLocalGame(kGameId, setupText_)) return false;
  if (TGameRecord* record = GetGameRecord()) record->SetRace(DescriptionValue("Player Race"));
  if (TMapView::Exists()) {
    TVector3 centre;
    GetSideSession(0).GetWorld().GetDeployTiles().ZoneCentre(centre, 0);
    TMapView::Instance()->GetCamera().CentreOn(centre);
  }
  RequestScreen("Deployment Screen");
  SetDirections(DirectionsText());
  return true;
}

bool TSinglePlayerMode::ContinueLevel(const std::string& scenarioFolder) {
  ClearFailure();
  PrepareLevel(scenarioFolder);
  SetDirections(DirectionsText());
  const std::string gameFolder = GameFolderPath(kGameId);
  RecoverStagedFilesOfIdleFolder(gameFolder);
  int32_t played = 0;
  while (FileExists(TurnFile(gameFolder, 1, played + 1))) ++played;
  SkipDirections(played);
  // The game goes on in fresh battles, as after every computed turn.
  DestroySessions();
  CreateSessions();
  // The computer counts the enemy in the whole game's battle, which after a
  // computed turn holds that turn's end; a fresh program reads it back from
  // the turn's gamestate.
  const std::string gameState = gameFolder + "gamestate_G" + kGameId + "_T" + IntToString(played) + ".dvx";
  bool serverLoaded = true;
  if (played > 0) {
    TMapLayerScope layer(ServerLayer());
    serverLoaded = GetServerBattle().LoadGameState(gameState);
  }
  if (!serverLoaded) {
    WriteLog("The level's last gamestate does not load (" + GetServerBattle().GetError() +
             "); the computer sees only its own side's view\n");
  }
  if (TPlayerController* computer = GetSideController()) computer->LoadState();
  GetServerBattle().GetTurnClock().SetTurn(played + 1);
  const bool first = LoadSideResults(0, TurnFile(gameFolder, 1, played), GetPlayerName());
  const bool second = LoadSideResults(1, TurnFile(gameFolder, 2, played), GetAIName());
  SetCurrentSide(0);
  if (!first || !second) return RefuseContinue(scenarioFolder);
  RequestScreen(kBattleScreenName);
  return true;
}

bool TSinglePlayerMode::RefuseContinue(const std::string& scenarioFolder) {
  // The player stays in the menu, told why; the level's files stay as they
  // are until he starts it again.
  const std::string reason = GetFailure();
  ResetAfterFailure();
  TScreenHost* host = GetScreenHost();
  if (host == nullptr) return false;
  const std::string text = LastSaveFoundNoRoom() ? StoppedGameText(reason, true)
                                                 : "This mission could not be continued: " + reason +
                                                       " Its files are kept as they are.";
  host->ShowChoiceDialogue(text, {{"@339", [this, scenarioFolder] { LoadLevel(scenarioFolder); }}, {"@340", nullptr}});
  return false;
}

void TSinglePlayerMode::Reset() {
  directions_.clear();
  directionIndex_ = 0;
  setupText_.clear();
  DestroySessions();
  CreateSessions();
}
