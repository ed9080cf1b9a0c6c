// The commands of the game screen: the playback of turns, the screen's mode,
// the orders that need no place on the map, the fire mode, vision checking,
// the warp switch and the ways out of the battle.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/version_info.h"
#include "display/colour.h"
#include "screens/game_screen.h"
#include "screens/leave_questions.h"
#include "screens/object_highlight.h"
#include "screens/screen_manager.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/game_mode.h"
#include "session/player_act.h"
#include "world/game_mode_number.h"
#include "session/tutorial_mode.h"
#include "sim/game_record.h"
#include "session/hot_seat_mode.h"
#include "session/screen_host.h"
#include "session/tutorial_mode.h"
#include "sim/clock.h"
#include "sim/game_record.h"
#include "sim/turn_simulator.h"
#include "sim/world.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/order_list.h"
#include "units/sight_resolver.h"
#include "world/object_ref.h"
#include "world/sides.h"
#include "world/unit_type.h"

namespace {

// Rates within this much of one another are one rate.
constexpr float kRateTolerance = 0.001f;
// Warp mode came with the records of this version.
constexpr double kWarpVersion = 3.0499;

const char* const kFireModeNames[] = {"Direct", "Terrain", "Op"};
// The interface names each fire mode's switch by its mode: "FireTerrain".
constexpr const char* kFireModeElementPrefix = "Fire";

// The value of the named fire mode; -1 for any other text.
int32_t FireModeOf(const std::string& name) {
  for (int32_t value = 0; value < 3; ++value) {
    if (name == kFireModeNames[value]) return value;
  }
  return -1;
}

bool Near(float rate, float target) { return target - kRateTolerance < rate && rate < target + kRateTolerance; }

void Highlight(const TObjectRef& ref, const TColour* colour, float amount) {
  HighlightObject(ref.Resolve(), colour, amount);
}

}  // namespace

// --- playback ------------------------------------------------------------------------

void TGameScreen::FirstTurn() {
  if (TBattleSession* session = GetShownSession()) session->ReplayTurn(0);
}

void TGameScreen::LastTurn() {
  TBattleSession* session = GetShownSession();
  if (session == nullptr) return;
  if (mode_ == kTestOrders) {
    session->PrepareNextTurn();
  } else {
    session->ReplayTurn(session->GetTurn());
  }
}

int32_t TGameScreen::AdjustTurn(int32_t delta) {
  TBattleSession* session = GetShownSession();
  if (session == nullptr) return 0;
  const TTurnClock& clock = session->GetTurnClock();
  const int32_t turn = clock.GetTurn();
  if (mode_ == kTestOrders) {
    // The tested turn is the only one a test has: back goes to its start,
    // at the pace it was played; forward has nothing to show.
    if (delta < 0) RestartTest(*session);
    return 0;
  }
  // Back from the middle of a turn goes to that turn's start first.
  if (delta < 0 && !clock.IsAtTurnStart()) {
    session->ReplayTurn(turn);
  } else {
    session->ReplayTurn(turn + delta);
  }
  return 0;
}

void TGameScreen::RestartTest(TBattleSession& session) {
  const float rate = session.GetTurnClock().GetRate();
  session.PrepareNextTurn();
  session.GetTurnClock().SetRate(rate);
}

void TGameScreen::SetPaused() {
  TBattleSession* session = GetShownSession();
  if (session == nullptr) return;
  session->GetTurnClock().Stop();
  session->GetSimulator().NotifyTurnEnd();
}

bool TGameScreen::GetPaused() const {
  const TBattleSession* session = GetShownSession();
  return session != nullptr && Near(session->GetTurnClock().GetRate(), 0.0f);
}

void TGameScreen::SetPlay() {
  if (TBattleSession* session = GetShownSession()) session->GetTurnClock().Start();
}

bool TGameScreen::GetPlay() const {
  const TBattleSession* session = GetShownSession();
  if (session == nullptr) return false;
  const TTurnClock& clock = session->GetTurnClock();
  return Near(clock.GetRate(), clock.GetSpeed());
}

void TGameScreen::SetHalfPlay() {
  if (TBattleSession* session = GetShownSession()) {
    session->GetTurnClock().SetRate(session->GetTurnClock().GetSpeed() * 0.5f);
  }
}

bool TGameScreen::GetHalfPlay() const {
  const TBattleSession* session = GetShownSession();
  if (session == nullptr) return false;
  const TTurnClock& clock = session->GetTurnClock();
  return Near(clock.GetRate(), clock.GetSpeed() * 0.5f);
}

void TGameScreen::SetQuarterPlay() {
  if (TBattleSession* session = GetShownSession()) {
    session->GetTurnClock().SetRate(session->GetTurnClock().GetSpeed() * 0.25f);
  }
}

bool TGameScreen::GetQuarterPlay() const {
  const TBattleSession* session = GetShownSession();
  if (session == nullptr) return false;
  const TTurnClock& clock = session->GetTurnClock();
  return Near(clock.GetRate(), clock.GetSpeed() * 0.25f);
}

// --- the screen's mode -------------------------------------------------------------------

void TGameScreen::RequestMode(int32_t mode, bool refusedWhenOver) {
  if (modeChangePending_) return;
  if (refusedWhenOver && IsGameOver()) {
    gameOverPending_ = true;
    return;
  }
  mode_ = mode;
  modeChangePending_ = true;
}

void TGameScreen::SetResults() { RequestMode(kResults, false); }
void TGameScreen::SetOrders() { RequestMode(kOrders, true); }

void TGameScreen::OpenAtOrders() {
  if (thought_) {
    SetOrders();
    return;
  }
  // The change the screen starts with is still to come: it takes the
  // orders in place of the playback.
  if (!IsGameOver()) mode_ = kOrders;
}
void TGameScreen::SetTestOrders() { RequestMode(kTestOrders, true); }

void TGameScreen::SendOrders() {
  if (modeChangePending_) return;
  if (IsGameOver()) {
    gameOverPending_ = true;
    return;
  }
  if (SeatAsksBeforeFinishing()) {
    ShowFinishConfirmation();
    return;
  }
  finishPending_ = true;
}

bool TGameScreen::SeatAsksBeforeFinishing() {
  // A person at this machine (against the computer, or one of two at one
  // machine) is asked first: a stray key would end the turn, and a turn
  // finished cannot be taken back. A side the computer or a lesson plays
  // finishes without asking.
  TGame* game = TGame::Instance();
  const int32_t mode = game->GetModeNumber();
  if (mode != kSinglePlayerMode && mode != kHotSeatMode) return false;
  const auto* local = dynamic_cast<const THotSeatMode*>(game->GetCurrentMode());
  return local != nullptr && local->IsSeatPlayedHere();
}

// --- orders --------------------------------------------------------------------------------

template <class Give>
void TGameScreen::GiveOrder(Give give) {
  TBattleSession* session = GetShownSession();
  if (session == nullptr) return;
  if (mode_ == kOrders) {
    refusalNotice_.clear();
    if (give(*session)) return;
    // A key or a button past the orders the unit takes in a turn is told
    // why, as a click is; other refusals are the lesson's or the unit's own.
    const Combatant* unit = session->GetCombatantList().GetSelected();
    if (unit == nullptr) return;
    const std::string full = OrderLimitReason(session->GetOrderList(), unit->GetId());
    if (!full.empty()) TellNoOrder(unit->GetId(), full);
  } else if (HasSelectedUnit()) {
    // The first press during playback only leads to the orders.
    SetOrders();
  }
}

void TGameScreen::OrderCommand(bool (TBattleSession::*give)()) {
  GiveOrder([give](TBattleSession& session) { return (session.*give)(); });
}

void TGameScreen::Hold() { OrderCommand(&TBattleSession::GiveHoldOrder); }
void TGameScreen::LayEgg() { OrderCommand(&TBattleSession::GiveLayEggOrder); }
void TGameScreen::CommitSuicide() { OrderCommand(&TBattleSession::GiveCommitSuicideOrder); }
void TGameScreen::Eat() { OrderCommand(&TBattleSession::GiveEatOrder); }
void TGameScreen::Undo() { OrderCommand(&TBattleSession::CancelSelectedOrders); }

int32_t TGameScreen::Shield(const std::string& onOff) {
  const bool on = onOff == "On";
  GiveOrder([on](TBattleSession& session) { return session.GiveToggleShieldOrder(on); });
  return 0;
}

int32_t TGameScreen::WarpMode(const std::string& onOff) {
  if (mode_ != kOrders) {
    GiveOrder([](TBattleSession&) { return true; });
    return 0;
  }
  if (onOff == "On") warpMode_ = true;
  if (onOff == "Off") warpMode_ = false;
  return 0;
}

int32_t TGameScreen::SetSightingReaction(const std::string& code) {
  GiveOrder([&code](TBattleSession& session) { return session.GiveSightingRulesOrder(code); });
  return 0;
}

int32_t TGameScreen::SetCombatReaction(const std::string& policy) {
  GiveOrder([&policy](TBattleSession& session) { return session.GiveCombatRulesOrder(policy); });
  return 0;
}

// --- fire mode and warp --------------------------------------------------------------------

int32_t TGameScreen::SetFireMode(const std::string& name) {
  const int32_t value = FireModeOf(name);
  if (value < 0) return 0;
  // A lesson may be asking for another switch of the panel just now.
  const std::string element = kFireModeElementPrefix + name;
  const TPlayerAct act{TPlayerAct::TKind::kFireMode, element, GetElementLabel(element)};
  if (!TGame::Instance()->GetCurrentMode()->Allows(act)) return 0;
  fireMode_ = value;
  return 0;
}

bool TGameScreen::GetFireMode(const std::string& name) const {
  const int32_t value = FireModeOf(name);
  return value >= 0 && value == fireMode_;
}

bool TGameScreen::WarpAllowed() const {
  const TGameRecord* record = TGame::Instance()->GetGameRecord();
  return record != nullptr && VersionTextToNumber(record->GetVersionText()) > kWarpVersion;
}

bool TGameScreen::CanTurnWarpOn() const { return WarpAllowed() && !warpMode_ && SelectedIsWarpGunner(); }

bool TGameScreen::CanTurnWarpOff() const { return WarpAllowed() && warpMode_ && SelectedIsWarpGunner(); }

// --- vision checking ----------------------------------------------------------------------

void TGameScreen::ResetVisionHighlights() {
  if (shownHighlights_.empty()) return;
  for (const auto& ref : shownHighlights_) Highlight(*ref, nullptr, 0.0f);
  shownHighlights_.clear();
  pendingHighlights_.clear();
  visionStep_ = 0;
}

void TGameScreen::StepVisionHighlights() {
  TBattleSession& session = *GetShownSession();
  Combatant* unit = session.GetCombatantList().GetSelected();
  if (!visionChecking_ || unit == nullptr) {
    ResetVisionHighlights();
    visionSetUnit_ = -1;
    return;
  }
  if (visionStep_ == 0) pendingHighlights_.clear();
  {
    // One fifth of each list a frame.
    TSightResolver resolver(session.GetWorld(), nullptr);
    const float from = static_cast<float>(visionStep_) / kVisionSteps;
    const float to = static_cast<float>(visionStep_ + 1) / kVisionSteps;
    resolver.CollectVisible(*unit, pendingHighlights_, from, to);
  }
  if (++visionStep_ < kVisionSteps) return;
  visionStep_ = 0;
  visionSetUnit_ = unit->GetId();
  for (const auto& ref : shownHighlights_) Highlight(*ref, nullptr, 0.0f);
  shownHighlights_.clear();
  for (const auto& ref : pendingHighlights_) shownHighlights_.push_back(std::make_unique<TObjectRef>(*ref));
  static const TColour kSeen(0.0f, 1.0f, 1.0f, 1.0f);
  for (const auto& ref : shownHighlights_) Highlight(*ref, &kSeen, -0.5f);
}

// --- leaving the battle ----------------------------------------------------------------------

void TGameScreen::GameMenu() {
  if (TScreenManager::Instance()->IsQuestionShown() || GetShownSession() == nullptr) return;
  // A lesson is left for the tutorial menu; there is no one to concede to.
  if (auto* tutorial = dynamic_cast<TTutorialMode*>(TGame::Instance()->GetCurrentMode())) {
    tutorial->AskToLeave();
    return;
  }
  ClearPreview();
  rightHeld_ = false;
  std::vector<TScreenHost::TChoice> choices = {{"@386", [] { TGame::Instance()->InitialScreen(); }}};
  // A battle that is over is no more to be given up.
  if (!IsGameOver()) choices.push_back({"@387", [this] { AskConcession(); }});
  choices.push_back({"@388", std::function<void()>()});
  TScreenManager::Instance()->ShowChoiceDialogue(InterfaceQuestion(BattleLeaveQuestion()), choices);
}

void TGameScreen::AskConcession() {
  TScreenManager::Instance()->ShowChoiceDialogue(
      InterfaceQuestion("@389"), {{"@387", [] { Concede(); }}, {"@388", std::function<void()>()}});
}

void TGameScreen::Concede() {
  TGame* game = TGame::Instance();
  // At one machine, against a player or the computer, the concession goes
  // to the turn's computation, which ends the game with the opponent the
  // winner; elsewhere it travels as the session sends it.
  const int mode = game->GetModeNumber();
  if (auto* hotSeat = dynamic_cast<THotSeatMode*>(game->GetCurrentMode());
      hotSeat != nullptr && (mode == kHotSeatMode || mode == kSinglePlayerMode)) {
    hotSeat->Concede();
    return;
  }
  if (TBattleSession* session = game->GetSession()) session->Concede(true);
}
