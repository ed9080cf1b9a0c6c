#include "session/hot_seat_mode.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/config_parser.h"
#include "app/data_stream.h"
#include "app/files.h"
#include "app/save_failure.h"
#include "app/log.h"
#include "app/message_box.h"
#include "app/random.h"
#include "app/string_table.h"
#include "app/system_clock.h"
#include "app/text_utils.h"
#include "app/version_info.h"
#include "display/map_view.h"
#include "display/mapview/map_view_hooks.h"
#include "platform/text_encoding.h"
#include "session/battle_session.h"
#include "session/failure_notice.h"
#include "session/game.h"
#include "session/map_choice.h"
#include "session/player_controller.h"
#include "session/screen_host.h"
#include "session/server_battle.h"
#include "session/session_mute.h"
#include "sim/action_resolver.h"
#include "sim/clock.h"
#include "sim/game_record.h"
#include "units/order_list.h"
#include "units/sight_resolver.h"
#include "world/sides.h"

namespace {

constexpr const char* kInterfaceSection = "Interface";

// What the log calls the game of the mode, so that a failure names the mode
// it came from: a lesson and a campaign mission are no hot-seat game.
const char* LogName(int modeNumber) {
  if (modeNumber == kTutorialMode) return "Lesson";
  if (modeNumber == kSinglePlayerMode) return "Campaign mission";
  return "Hot-seat";
}
// The screen between the seats of a hot-seat game.
constexpr const char* kSeatScreen = "Splash Screen";
// The screen a side lands its force on.
constexpr const char* kDeploymentScreen = "Deployment Screen";

int32_t SideCount() { return TSides::Instance()->GetSideCount(); }

// Each battle of the mode builds its scene in a draw layer of its own, so
// that a seat is shown its own battle alone: side n in layer n (side 0 in
// the layer every other screen uses), the computation past them.
uint32_t SideLayer(int32_t side) { return static_cast<uint32_t>(side); }
constexpr uint32_t kServerLayer = 2;

std::string InterfaceText(const char* reference) { return THotSeatMode::InterfaceText(reference); }

// Said in the player's language; the reason is the computation's own.
constexpr const char* kGameNotStarted = "@3152";

TScreenPosition FromScreenCentre(float x, float y) {
  return TScreenPosition(x, y, TScreenPosition::kXModeNames[TScreenPosition::kCentred],
                         TScreenPosition::kYModeNames[TScreenPosition::kCentred]);
}

// The players at the machine learn which of their orders the turn's
// computation left out, instead of finding units missing.
void TellDroppedOrders(const std::vector<std::string>& dropped) {
  if (dropped.empty()) return;
  // A whole force of another race gives one reason per unit: each reason
  // is told once with its count, and the box holds a few lines only.
  constexpr std::size_t kMostLines = 6;
  std::vector<std::pair<std::string, int32_t>> reasons;
  for (const std::string& reason : dropped) {
    auto same =
        std::find_if(reasons.begin(), reasons.end(), [&reason](const auto& told) { return told.first == reason; });
    if (same != reasons.end()) {
      ++same->second;
    } else {
      reasons.emplace_back(reason, 1);
    }
  }
  std::string text = InterfaceText("@1108");
  for (std::size_t i = 0; i < reasons.size() && i < kMostLines; ++i) {
    const auto& [reason, count] = reasons[i];
    text += "\n" + (count > 1 ? IntToString(count) + " x " : std::string()) + reason;
  }
  if (reasons.size() > kMostLines) text += "\n...";
  TGame::Instance()->ShowMessageDialogue(
      text, {FromScreenCentre(-300, -90), FromScreenCentre(300, 90), FromScreenCentre(-280, -80),
             FromScreenCentre(280, 50), FromScreenCentre(0, 50), FromScreenCentre(0, 54)});
}

}  // namespace

std::vector<std::string> NonTutorialMaps(const std::string& configText) {
  std::vector<std::string> maps;
  TConfigParser parser(configText);
  while (parser.NextSection()) {
    const std::string& name = parser.GetSectionName();
    if (!ContainsText(LowerCase(name), "tutorial")) maps.push_back(name);
  }
  return maps;
}

THotSeatMode::THotSeatMode() : THotSeatMode(kHotSeatMode, kGamesFolder) {}

THotSeatMode::THotSeatMode(int modeNumber, std::string gamesFolder)
    : modeNumber_(modeNumber), gamesFolder_(std::move(gamesFolder)) {
  GetStringTable()->EnsureSection(kInterfaceSection);
  CreateSessions();
}

THotSeatMode::~THotSeatMode() {
  DestroySessions();
  // The screens after the game draw in the first layer again.
  ShowMapLayer(SideLayer(0));
}

std::string THotSeatMode::GetPlayer1Name() const { return InterfaceText("@318"); }

std::string THotSeatMode::GetPlayer2Name() const { return InterfaceText("@319"); }

// --- sessions -------------------------------------------------------------------------

void THotSeatMode::CreateSessions() {
  const bool singlePlayer = modeNumber_ == kSinglePlayerMode;
  for (int32_t side = 0; side < SideCount(); ++side) {
    TMapLayerScope layer(SideLayer(side));
    sessions_.push_back(std::make_unique<TBattleSession>(side));
    // The sides write their orders where the turn exchange looks for them:
    // in the mode's own games folder.
    sessions_.back()->SetGamesFolderName(gamesFolder_);
    sessions_.back()->GetMovementResolver().SetSinglePlayer(singlePlayer);
  }
  TMapLayerScope layer(kServerLayer);
  server_ = std::make_unique<TServerBattle>();
  server_->GetMovementResolver().SetSinglePlayer(singlePlayer);
  server_->SetRevealMode(revealMode_);
}

void THotSeatMode::SetBattlesKeepEvents(bool keep) {
  for (const auto& session : sessions_) session->GetActionResolver().SetKeepEvents(keep);
  server_->GetActionResolver().SetKeepEvents(keep);
}

void THotSeatMode::DestroySessions() {
  server_.reset();
  sessions_.clear();
  // Fresh sessions hold a turn no seat has been told the end of.
  toldOfEnd_.clear();
}

TBattleSession& THotSeatMode::GetSideSession(int32_t side) const { return *sessions_.at(static_cast<std::size_t>(side)); }

TBattleSession& THotSeatMode::GetCurrentSession() const { return GetSideSession(TSides::Instance()->GetCurrentSide()); }

TBattleSession* THotSeatMode::GetSession() const {
  const auto side = static_cast<std::size_t>(TSides::Instance()->GetCurrentSide());
  return side < sessions_.size() ? sessions_[side].get() : nullptr;
}

TBattle& THotSeatMode::GetViewSession() const {
  if (computing_) return *server_;
  return GetCurrentSession();
}

int THotSeatMode::GetLocalPlayer() const {
  if (computing_) return -1;
  return GetCurrentSession().GetGameRecord().GetPlayerNumber();
}

void THotSeatMode::SetGamesFolder(const std::string& folder) {
  gamesFolder_ = folder;
  for (const auto& session : sessions_) session->SetGamesFolderName(folder);
}

void THotSeatMode::SetCurrentSide(int32_t side) {
  TSides::Instance()->SetCurrentSide(side);
  ShowMapLayer(SideLayer(side));
}

uint32_t THotSeatMode::ServerLayer() { return kServerLayer; }

// --- the frame --------------------------------------------------------------------------

void THotSeatMode::Update() {
  if (!stopReason_.empty()) {
    StopGame();
    return;
  }
  ShowMapLayer(computing_ ? kServerLayer : SideLayer(TSides::Instance()->GetCurrentSide()));
  Render();
  if (TScreenHost* host = GetScreenHost()) host->Think();
  TBattle& view = GetViewSession();
  view.GetTurnClock().Advance(pace_.NextStep());
  const bool paused = view.Tick();
  if (concedePending_) {
    CarryOutConcession();
    return;
  }
  TBattleSession& session = GetCurrentSession();
  // The game screen closes a played-back turn; on any other screen the mode
  // does, so that the turn's state is stored and its orders phase opens.
  if (paused && !IsGameScreenShown() && !session.IsTurnCommitted() && !session.GetName().empty() &&
      session.GetFailure().empty()) {
    session.PlayClientTurn();
  }
  if (session.HaveOrdersBeenSent()) OnOrdersSent();
  // The controller plays side 1 through the same screens a person would.
  if (controller_ != nullptr && TSides::Instance()->GetCurrentSide() == 1) {
    ticking_ = true;
    controller_->Tick(GetCurrentSession());
    ticking_ = false;
    retiredController_.reset();
  }
}

void THotSeatMode::SetSideController(std::unique_ptr<TPlayerController> controller) {
  if (ticking_ && retiredController_ == nullptr) retiredController_ = std::move(controller_);
  controller_ = std::move(controller);
}

bool THotSeatMode::CurrentOrdersStored() const {
  const TBattleSession& session = GetCurrentSession();
  return session.HaveOrdersBeenSaved() && FileExists(session.OrdersFileName());
}

bool THotSeatMode::IsSeatPlayedHere() const {
  return TSides::Instance()->GetCurrentSide() == 0 || controller_ == nullptr;
}

void THotSeatMode::OnOrdersSent() {
  // Orders that did not reach the disk cannot be computed: the side keeps
  // the seat until they are stored.
  if (!CurrentOrdersStored()) {
    TellUnstoredOrders();
    return;
  }
  if (TSides::Instance()->GetCurrentSide() == 0) {
    opponentMoving_ = true;
    SetCurrentSide(1);
    RemakeSeatScreen();
  } else {
    TSessionMute mute;
    ExchangeTurn(kGameId);
    // A turn that could not be computed leaves the second side seated.
    opponentMoving_ = TSides::Instance()->GetCurrentSide() != 0;
  }
  AfterTurnChange();
}

void THotSeatMode::RemakeSeatScreen() {
  TScreenHost* host = GetScreenHost();
  if (host == nullptr || host->GetScreenName() != kSeatScreen) return;
  // The screen that hands the seat on was made, and bound to its battle,
  // while the side that finished still had the seat: it must name the side
  // whose seat it is now.
  RequestScreen(kSeatScreen);
  host->ApplyPendingSwitch();
}

void THotSeatMode::AfterTurnChange() {
  SetDrawEnabled(true);
  controllerMute_.reset();
  if (TSides::Instance()->GetCurrentSide() != 1 || !HasSideController() || skipThinkingPanel_) return;
  // The screen keeps the thinking panel, and the sound stays off, until the
  // controller is done.
  SetDrawEnabled(false);
  if (TMapView::Exists()) TMapView::Instance()->SetClearEachFrame(true);
  DrawThinkingFrame(true);
  controllerMute_ = std::make_unique<TSessionMute>();
}

void THotSeatMode::ShowWaitDialog() {
  if (TScreenHost* host = GetScreenHost()) host->ShowWaitDialogue();
  Render();
}

void THotSeatMode::DrawThinkingFrame(bool withPanel) {
  TScreenHost* host = GetScreenHost();
  if (host == nullptr || !TMapView::Exists()) return;
  TMapView& view = *TMapView::Instance();
  view.BeginFrame();
  host->DrawThinking(withPanel, messageLines_);
  view.EndFrame();
}

void THotSeatMode::RequestScreen(const std::string& screen) {
  requestedScreen_ = screen;
  RequestScreenFromHost(screen);
}

void THotSeatMode::OnSessionFailure(const std::string& reason) {
  if (!stopReason_.empty()) return;
  stopReason_ = reason;
  stopNoRoom_ = LastSaveFoundNoRoom();
  WriteLog(std::string(LogName(modeNumber_)) + ": the game stops: " + reason + "\n");
}

std::string THotSeatMode::StoppedGameText(const std::string& reason, bool noRoom) {
  if (noRoom) {
    return "The disk is full: the game could not be stored. It is kept as it stood before; make room on the "
           "disk, then continue the game.";
  }
  return "The game cannot go on: " + reason + " Its files are kept as they are.";
}

void THotSeatMode::TellNoRoomForTurn(const std::string& problem) {
  WriteLog(std::string(LogName(modeNumber_)) + ": the turn could not be computed: " + problem + "\n");
  const std::string text =
      "The disk is full: the turn could not be computed. The game is kept as it stood; make room on the disk, "
      "then send the orders again.";
  if (TScreenHost* host = GetScreenHost()) {
    host->ShowChoiceDialogue(text, {{"OK", nullptr}});
  } else {
    ShowMessageBox("%s", text.c_str());
  }
}

void THotSeatMode::TellUnstoredOrders() {
  TBattleSession& session = GetCurrentSession();
  const bool noRoom = LastSaveFoundNoRoom();
  const std::string problem = session.GetFailure();
  session.TakeBackUnstoredSend();
  // A file stored and gone since is no send to take back: the side keeps
  // the seat, as before.
  if (session.HaveOrdersBeenSent()) return;
  WriteLog(std::string(LogName(modeNumber_)) + ": the orders could not be stored: " + problem + "\n");
  const std::string text =
      noRoom ? "The disk is full: the orders could not be stored. They are kept; make room on the disk, then send "
               "them again."
             : "The orders could not be stored: " + problem + " They are kept; send them again.";
  // Before the battle's first turn the orders are the landing: the seat
  // stays on it, its units placed as they stand.
  const bool landing = session.GetTurn() == 0;
  RequestScreen(landing ? kDeploymentScreen : TGameMode::ScreenAfterOrders());
  TScreenHost* host = GetScreenHost();
  if (host == nullptr) {
    ShowMessageBox("%s", text.c_str());
    return;
  }
  host->ApplyPendingSwitch();
  if (!landing) host->OpenGameScreenAtOrders();
  host->ShowChoiceDialogue(text, {{"OK", nullptr}});
}

void THotSeatMode::ResetAfterFailure() {
  stopReason_.clear();
  stopNoRoom_ = false;
  computing_ = false;
  opponentMoving_ = false;
  concedePending_ = false;
  // A game stopped while the computer played left its thinking panel up and
  // the drawing off: the player must see why the game stopped, and answer.
  SetDrawEnabled(true);
  controllerMute_.reset();
  DestroySessions();
  CreateSessions();
  SetCurrentSide(0);
}

void THotSeatMode::StopGame() {
  const std::string reason = stopReason_;
  const std::string text = StoppedGameText(reason, stopNoRoom_);
  ResetAfterFailure();
  Fail(reason);
  TGame::Instance()->InitialScreen();
  TScreenHost* host = GetScreenHost();
  if (host == nullptr) return;
  // The screens of the game are bound to its sessions, which are gone.
  host->ApplyPendingSwitch();
  host->ShowChoiceDialogue(text, {{"OK", nullptr}});
}

std::string THotSeatMode::InterfaceText(const char* reference) {
  TStringTable* table = GetStringTable();
  table->EnsureSection(kInterfaceSection);
  return table->TranslateIn(kInterfaceSection, reference);
}

std::string THotSeatMode::StartFailureText(const std::string& reason) const {
  return ReplaceAll(InterfaceText(kGameNotStarted), "%r", reason);
}

bool THotSeatMode::Fail(const std::string& message) {
  failure_ = message;
  WriteLog(std::string(LogName(modeNumber_)) + ": " + message + "\n");
  return false;
}

// --- starting a game -------------------------------------------------------------------------

std::string THotSeatMode::GameFolderPath(const std::string& gameId) const { return gamesFolder_ + gameId + "\\"; }

std::string THotSeatMode::GameStartText(const std::string& map) const {
  const TGameRecord& record = GetCurrentSession().GetGameRecord();
  const std::string forcePoints = IntToString(record.GetForcePoints());
  const std::string perUnit = IntToString(record.GetMaxFPPerUnit());
  std::string text = "[GameStart]\n";
  text += "scenario = " + record.GetScenarioTypeName() + "\n";
  text += "map = " + map + "\n";
  text += "player1 = " + GetPlayer1Name() + "\n";
  text += "player2 = " + GetPlayer2Name() + "\n";
  text += "forcePoints1 = " + forcePoints + "\n";
  text += "forcePoints2 = " + forcePoints + "\n";
  text += "maxFPPerUnit1 = " + perUnit + "\n";
  text += "maxFPPerUnit2 = " + perUnit + "\n";
  text += "turnLimit = " + IntToString(record.GetTurnLimit()) + "\n";
  return text;
}

bool THotSeatMode::WriteGameStart() {
  failure_.clear();
  const std::string map = ChooseMap();
  if (map.empty()) return false;
  if (!StartLocalGame(kGameId, GameStartText(map))) return false;
  // The time spent computing is not the first frame's.
  TClockRegistry::Instance()->Reset();
  pace_.Restart();
  return true;
}

std::string THotSeatMode::ChooseMap() {
  TTextBuffer config;
  config.Load(kMapsConfig);
  const std::string name = GetCurrentSession().GetGameRecord().GetMap();
  TConfigParser parser(config.Text());
  if (!name.empty() && parser.SelectSection(LowerCase(name))) {
    return (ContainsText(name, "Tutorial") ? "tutorialMaps\\" : "Map\\") + name;
  }
  if (name != TGameRecord::kRandomMap) {
    const bool path = name.find_first_of("\\/") != std::string::npos;
    const std::string chosen = path ? name : "Map\\" + name;
    if (!name.empty() && FileExists(chosen + ".map")) return chosen;
  }
  // Random draws among the maps the set-up screen lists; a data set without
  // a map folder falls back on the maps config's.
  std::vector<std::string> maps = PlayableMaps(GetMapPath());
  if (maps.empty()) maps = NonTutorialMaps(config.Text());
  if (maps.empty()) {
    const std::string folder = ShownPath(GetMapPath());
    const std::string list = ShownPath(kMapsConfig);
    ShowMessageBox("%s", ("There is no map to play on: neither " + folder + " nor " + list + " holds one.").c_str());
    Fail("no map to pick from " + folder + " or " + list);
    return std::string();
  }
  TRandom* random = GetRandom();
  random->Seed(static_cast<uint32_t>(TSystemClock::Instance()->GetSeconds()));
  const int32_t index = random->Int(static_cast<int32_t>(maps.size()) - 1);
  return "Map\\" + maps[static_cast<std::size_t>(index)];
}

bool THotSeatMode::PrepareGameFolder(const std::string& folder) {
  if (!CreateFolder(gamesFolder_) || !CreateFolder(folder)) return false;
  // A new game must not find the files of the game played here before.
  DeleteFolderFiles(folder);
  DeleteFolderFiles(folder + "Orders\\");
  return true;
}

bool THotSeatMode::StartLocalGame(const std::string& gameId, const std::string& setup) {
  failure_.clear();
  ShowWaitDialog();
  const bool started = [&] {
    const std::string folder = GameFolderPath(gameId);
    if (!PrepareGameFolder(folder)) return Fail("Couldn't create directory " + ShownPath(folder));
    // With the game's own files: the program's folder may not be the
    // player's to write in, and holds no game's files.
    const std::string setupFile = folder + "start_" + gameId + ".dvx";
    // Written as UTF-8, as the computation reads a set-up that is: a name
    // whose Windows-1252 bytes happened to form UTF-8 would read otherwise.
    TTextBuffer text;
    text.Append(platform::Windows1252ToUtf8(setup));
    if (!text.Save(setupFile)) return Fail("Could not save " + ShownPath(setupFile));
    // A game that starts again begins from fresh battles.
    DestroySessions();
    CreateSessions();
    return Compute({setupFile, folder}) && LoadResults(folder, server_->TurnFileSuffix());
  }();
  // A start that fails leaves the player on the screen he was on, told why,
  // not behind a dialogue that has nothing more to wait for.
  if (TScreenHost* host = GetScreenHost()) host->HideWaitDialogue();
  if (!started) {
    TellFailureOnScreen(StartFailureText(failure_));
    return false;
  }
  SetCurrentSide(0);
  opponentMoving_ = false;
  RequestScreen("Choose Race Screen");
  return true;
}

bool THotSeatMode::Compute(const std::vector<std::string>& names) {
  computing_ = true;
  SetBattlesKeepEvents(true);
  bool computed = false;
  {
    TMapLayerScope layer(kServerLayer);
    computed = RunServerCode(names);
  }
  computing_ = false;
  SetBattlesKeepEvents(false);
  if (!computed) return Fail(server_->GetError());
  return true;
}

const TBattle* THotSeatMode::GetGameBattle() const { return server_.get(); }

bool THotSeatMode::RunServerCode(const std::vector<std::string>& names) { return server_->ProcessFile(names); }

// --- a turn ------------------------------------------------------------------------------------

bool THotSeatMode::LoadSideResults(int32_t side, const std::string& file, const std::string& playerName) {
  SetCurrentSide(side);
  TBattleSession& session = GetSideSession(side);
  session.LoadTurnFile(file);
  session.GetGameRecord().SetPlayerName(playerName);
  if (!session.GetFailure().empty()) return Fail("side " + IntToString(side + 1) + ": " + session.GetFailure());
  return true;
}

bool THotSeatMode::LoadResults(const std::string& folder, const std::string& suffix) {
  // A side whose file does not load does not keep the other from loading.
  const bool first = LoadSideResults(0, folder + "results1" + suffix, GetPlayer1Name());
  const bool second = LoadSideResults(1, folder + "results2" + suffix, GetPlayer2Name());
  return first && second;
}

bool THotSeatMode::ExchangeTurn(const std::string& gameId, int32_t conceding) {
  failure_.clear();
  const std::string folder = GameFolderPath(gameId);
  const int32_t turn = server_->GetTurnClock().GetTurn();
  const std::string turnName = GetCurrentSession().TurnFileName();
  const std::string orders1 = folder + "Orders\\orders1" + turnName;
  const std::string orders2 = folder + "Orders\\orders2" + turnName;
  // The seat whose send (or concession) asked for the turn, and its orders
  // as it gave them: a turn that cannot be computed leaves that seat at
  // its orders, not the other seat at theirs.
  const int32_t sender = conceding >= 0 ? conceding : TSides::Instance()->GetCurrentSide();
  auto given = std::make_unique<TDataStream>(kVersionTag);
  GetSideSession(sender).GetOrderList().WriteOrders(*given);
  DestroySessions();
  CreateSessions();
  server_->SetName(gameId);
  server_->GetTurnClock().SetTurn(turn);
  const std::string lastSuffix = server_->TurnFileSuffix();
  // The screen shows the turn being worked out; the map is not drawn under it.
  if (TMapView::Exists()) {
    TMapView& view = *TMapView::Instance();
    const bool clearing = view.GetClearEachFrame();
    view.SetClearEachFrame(true);
    for (int32_t frame = 0; frame < 2; ++frame) DrawThinkingFrame(false);
    view.SetClearEachFrame(clearing);
  }
  const bool computed = Compute({folder + "gamestate" + lastSuffix, orders1, orders2, folder});
  const bool noRoom = !computed && LastSaveFoundNoRoom();
  // A computation that failed midway left the server battle past the last
  // whole turn; the next try computes from that turn again.
  if (!computed) server_->GetTurnClock().SetTurn(turn);
  // When the turn could not be computed both sides take up the last turn
  // again, so that their orders can be given anew.
  const std::string suffix = computed ? server_->TurnFileSuffix() : lastSuffix;
  const std::string problem = failure_;
  const bool loaded = LoadResults(folder, suffix);
  SetCurrentSide(0);
  if (!stopReason_.empty()) {
    StopGame();
    return false;
  }
  if (!computed) failure_ = problem;
  // Two people at one machine. A turn that found no room on the disk is
  // computed from the same orders once there is room: the seat that sent
  // keeps the game at its orders, and the other seat's stored orders stay
  // as they are. A turn that failed otherwise takes both sides' orders
  // anew, the first side's first; a seat is never left on the other's.
  const bool twoSeats = !computed && modeNumber_ == kHotSeatMode;
  const bool seatKept = twoSeats && noRoom;
  const bool handedBack = twoSeats && !noRoom && sender != 0 && GetSideSession(0).GetTurn() > 0;
  // Without a new turn there is no seat to hand on: the game screen takes
  // the orders anew. A concession hands no seat on and plays nothing back:
  // the side that gave up learns at once that the other won.
  if (computed && conceding >= 0) {
    SetCurrentSide(conceding);
    RequestScreen(TScreenHost::kGameOverScreen);
  } else if (seatKept) {
    KeepSeatAfterFailedTurn(sender, std::move(given));
  } else {
    RequestScreen(computed || handedBack ? ScreenAfterOrders() : TGameMode::ScreenAfterOrders());
  }
  // The sessions the old screen showed are gone, whether the turn was
  // computed or not: it must not see another frame.
  if (TScreenHost* host = GetScreenHost()) {
    host->ApplyPendingSwitch();
    if (seatKept) host->OpenGameScreenAtOrders();
  }
  // Told over the screen the orders are given again on.
  if (!computed && !noRoom) TellFailureOnScreen("The turn could not be computed: " + problem);
  // Over the screen the turn opens on: a dialogue shown before the switch
  // would hold the old screen, whose sessions are gone.
  if (computed && modeNumber_ == kHotSeatMode) TellDroppedOrders(server_->GetDroppedOrders());
  if (noRoom) TellNoRoomForTurn(problem);
  // The time spent computing is not the playback's.
  pace_.Restart();
  return computed && loaded;
}

void THotSeatMode::KeepSeatAfterFailedTurn(int32_t sender, std::unique_ptr<TDataStream> given) {
  SetCurrentSide(sender);
  // Before the battle's first turn the orders are the race and the
  // landing: the seat makes its choice and lands its force again.
  if (GetSideSession(sender).GetTurn() == 0) {
    RequestScreen("Choose Race Screen");
    return;
  }
  GetSideSession(sender).GiveAgainAfterTurn(std::move(given));
  RequestScreen(TGameMode::ScreenAfterOrders());
}

std::string THotSeatMode::ScreenAfterDeployment() const {
  return modeNumber_ == kHotSeatMode ? "MidDeploySplash Screen" : TGameMode::ScreenAfterDeployment();
}

std::string THotSeatMode::ScreenAfterOrders() const {
  return modeNumber_ == kHotSeatMode ? kSeatScreen : TGameMode::ScreenAfterOrders();
}

int32_t THotSeatMode::SeatToTellOfEnd() const {
  if (modeNumber_ != kHotSeatMode || HasSideController()) return -1;
  const int32_t seated = TSides::Instance()->GetCurrentSide();
  for (int32_t side = 0; side < GetSessionCount(); ++side) {
    const bool told = static_cast<std::size_t>(side) < toldOfEnd_.size() && toldOfEnd_[static_cast<std::size_t>(side)];
    if (side != seated && !told) return side;
  }
  return -1;
}

bool THotSeatMode::SeatNextForGameEnd() {
  const int32_t next = SeatToTellOfEnd();
  if (next < 0) return false;
  toldOfEnd_.resize(static_cast<std::size_t>(GetSessionCount()), false);
  toldOfEnd_.at(static_cast<std::size_t>(TSides::Instance()->GetCurrentSide())) = true;
  SetCurrentSide(next);
  AfterTurnChange();
  RequestScreen(kSeatScreen);
  return true;
}

void THotSeatMode::ExitScenario() {
  RequestScreen("Intro Screen");
  TGame::Instance()->SwitchMode(kFrontEndMode);
}
