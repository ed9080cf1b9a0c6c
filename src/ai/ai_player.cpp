#include "ai/ai_player.h"

#include "ai/node_graph.h"
#include "ai/patrol_route.h"
#include "ai/player_input.h"
#include "ai/sighting_memory.h"
#include "app/application.h"
#include "app/config_parser.h"
#include "app/log.h"
#include "app/random.h"
#include "app/string_table.h"
#include "app/text_utils.h"
#include "display/map_view.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/game_mode.h"
#include "session/screen_host.h"
#include "sim/clock.h"
#include "sim/game_record.h"
#include "sim/scenario.h"
#include "sim/turn_simulator.h"
#include "ui/progress_bar.h"
#include "ui/screen_position.h"
#include "ui/text_widgets.h"

namespace {

constexpr const char* kDescriptionSection = "Description";
constexpr const char* kRaceKey = "AI Race";
constexpr const char* kDeploymentScreen = "Deployment Screen";
constexpr const char* kInterfaceSection = "Interface";
constexpr const char* kProgressTextReference = "@328";
constexpr const char* kProgressStyle = "^1";
constexpr const char* kProgressBarName = "ProgressBar";
constexpr const char* kProgressTextName = "ProgressText";
// The bar's ends, from the middle of the display.
constexpr float kBarHalfWidth = 200.0f;
constexpr float kBarDrop = 25.0f;

class TGameRandomSource : public TAIRandomSource {
 public:
  int32_t Int(int32_t n) override { return RandomInt(n); }
  float Float(float f) override { return RandomFloat(f); }
  // Nothing but the computer draws from the game's generator while its turn
  // runs, and the server seeds it again for the turn's computation.
  void StartTurn(int32_t turn) override { GetRandom()->Seed(kTurnSeed + static_cast<uint32_t>(turn) * kTurnStride); }

 private:
  static constexpr uint32_t kTurnSeed = 0x5EED0001u;
  static constexpr uint32_t kTurnStride = 2654435761u;
};

TGameMode* CurrentGameMode() { return TGame::Instance()->GetCurrentMode(); }

TScreenPosition Centred(float x, float y) { return TScreenPosition(x, y, "CentrePosX", "CentrePosY"); }

// The battle screen still plays the received turn back: the computer's
// orders must wait until it has turned to the orders.
bool IsGameScreenPlayingBack() {
  const TScreenHost* host = GetScreenHost();
  return host != nullptr && host->IsGameScreenPlayingBack();
}

}  // namespace

std::unique_ptr<TAIRandomSource> MakeGameRandomSource() { return std::make_unique<TGameRandomSource>(); }

TAIPlayer::TAIPlayer()
    : nodeGraph_(std::make_unique<TNodeGraph>()),
      sightingMemory_(std::make_unique<TSightingMemory>()),
      random_(MakeGameRandomSource()) {}

TAIPlayer::~TAIPlayer() = default;

// --- the turn --------------------------------------------------------------------------

const TBattle& TAIPlayer::GameBattle(const TBattle& battle) const {
  if (gameBattle_ != nullptr) return *gameBattle_;
  const TGameMode* mode = CurrentGameMode();
  const TBattle* game = mode != nullptr ? mode->GetGameBattle() : nullptr;
  return game != nullptr ? *game : battle;
}

void TAIPlayer::TakeTurn(TBattleSession& battle) {
  SetProgress(0.0f);
  if (started_ == 0) StartMission(battle);
  // The turn is taken once the playback of the received turn is over.
  if (IsGameModeBusy() && IsGameScreenPlayingBack()) return;
  if (setUpPending_ != 0) {
    RunScreenFrame();
    PressKey('O');
    RunScreenFrame();
    SetProgress(20.0f);
    // After the screen's frames, which may draw for their effects.
    random_->StartTurn(battle.GetTurnClock().GetTurn());
    ResetCommandedUnits();
    ScanDoorsAndFields(battle);
    SetProgress(33.0f);
    const TBattle& game = GameBattle(battle);
    CheckEndGame(battle, game, endGame_, records_);
    CheckClosingIn(battle, game);
    sightingMemory_->Update(battle, game, endGame_);
    SetProgress(35.0f);
    setUpPending_ = 0;
  }
  UpdateUnitRecords(battle);
  RunInstructions(battle);
  SetProgress(40.0f);
  if (battle.GetTurnClock().GetTurn() <= 1) {
    // No force points left: the computer's deployment is over.
    if (TScenario* scenario = battle.GetSimulator().GetScenario()) scenario->ClearSharedForcePoints();
  } else {
    FindStuckUnits(battle);
    PlanUnits(battle);
    SetProgress(70.0f);
    FollowPatrolRoutes(battle);
    SetProgress(80.0f);
    ContinueObjectiveMoves(battle);
    SetProgress(90.0f);
    AssignOrders(battle);
  }
  SetProgress(100.0f);
  EndTurn();
}

void TAIPlayer::StartMission(TBattleSession& battle) {
  std::string race;
  if (config_ != nullptr && config_->SelectSection(kDescriptionSection)) config_->GetString(kRaceKey, race);
  battle.GetGameRecord().SetRace(race);
  RequestScreenFromHost(kDeploymentScreen);
  if (TScreenHost* host = GetScreenHost()) host->ApplyPendingSwitch();
  started_ = 1;
}

void TAIPlayer::EndTurn() {
  PressKey('D');
  PressKey('S');
  setUpPending_ = 1;
  SaveState();
}

// --- the progress display --------------------------------------------------------------

// The mode is busy for the whole of the computer's turn, so the panel is
// drawn whatever the mode says; only a window put away (inactive, while the
// turn runs on) is not drawn in.
void TAIPlayer::SetProgress(float percent) {
  if (!TMapView::Exists()) return;
  if (const TApplication* application = GetApplication(); application != nullptr && application->IsInactive()) return;
  TMapView& view = *TMapView::Instance();
  if (progressBar_ == nullptr) {
    progressBar_ = std::make_unique<TProgressBar>(kProgressBarName, Centred(-kBarHalfWidth, kBarDrop),
                                                  Centred(kBarHalfWidth, kBarDrop), kProgressBarName);
  }
  if (progressText_ == nullptr) {
    progressText_ = std::make_unique<TText>(kProgressTextName, Centred(0.0f, 0.0f), std::string(), true, kProgressStyle);
    TStringTable* table = GetStringTable();
    table->EnsureSection(kInterfaceSection);
    progressText_->SetText(table->TranslateIn(kInterfaceSection, kProgressTextReference));
  }
  // The frame shows the progress over what the last frame left.
  const bool clearing = view.GetClearEachFrame();
  view.SetClearEachFrame(false);
  view.BeginFrame();
  progressText_->Relayout();
  progressText_->Draw();
  progressBar_->Relayout();
  progressBar_->SetProgress(percent);
  progressBar_->Draw();
  view.EndFrame();
  view.SetClearEachFrame(clearing);
}

bool TAIPlayer::IsGameModeBusy() const {
  const TGameMode* mode = CurrentGameMode();
  return mode != nullptr && mode->IsBusy();
}

int32_t TAIPlayer::GetDifficulty() const {
  const TGameMode* mode = CurrentGameMode();
  return mode != nullptr ? mode->GetCurrentModeData() : 1;
}

// --- lookups ---------------------------------------------------------------------------

int32_t TAIPlayer::FindGroup(const std::string& name) const { return groupIndex_.Find(groups_, name); }

int32_t TAIPlayer::FindUnitById(const std::string& scriptId) const { return recordIndex_.Find(records_, scriptId); }

int32_t TAIPlayer::FindUnitRecord(int32_t objectId) const {
  for (std::size_t i = 0; i < records_.size(); ++i) {
    if (records_[i]->UnitId() == objectId) return static_cast<int32_t>(i);
  }
  return -1;
}

// --- the configuration -----------------------------------------------------------------

const std::vector<std::vector<std::string>>& TAIPlayer::SectionLines(const std::string& section) const {
  const auto cached = sectionLines_.find(section);
  if (cached != sectionLines_.end()) return cached->second;
  std::vector<std::vector<std::string>>& lines = sectionLines_[section];
  if (config_ == nullptr || !config_->SelectSection(section)) return lines;
  for (const std::string& line : SplitString(config_->GetSectionBody(), "\n")) {
    std::vector<std::string> fields = SplitString(line, "|");
    // A line of separators alone has no keyword to read.
    if (fields.empty()) continue;
    if (lines.size() == static_cast<std::size_t>(kMaxSectionLines)) {
      WriteLog("AI: the section \"" + section + "\" of the scenario has more than " +
               IntToString(kMaxSectionLines) + " lines; the rest are not read.\n");
      break;
    }
    lines.push_back(std::move(fields));
  }
  return lines;
}

std::string TAIPlayer::MissionMap() const {
  std::string map;
  if (config_ != nullptr && config_->SelectSection(kDescriptionSection)) config_->GetString("Map", map);
  return map;
}
