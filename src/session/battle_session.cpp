#include "session/battle_session.h"

#include <algorithm>

#include "app/data_stream.h"
#include "app/files.h"
#include "app/log.h"
#include "app/message_box.h"
#include "app/message_stream.h"
#include "app/save_failure.h"
#include "app/text_utils.h"
#include "app/version_info.h"
#include "display/interface_cursor.h"
#include "display/map_view.h"
#include "display/mapview/map_view_hooks.h"
#include "display/visuals/visual.h"
#include "platform/file_system.h"
#include "session/game.h"
#include "session/game_mode.h"
#include "session/mail_message.h"
#include "session/orders_file.h"
#include "session/server_requests.h"
#include "session/session_mute.h"
#include "session/smtp_session.h"
#include "session/turn_files.h"
#include "sim/action_resolver.h"
#include "sim/clock.h"
#include "sim/event_list.h"
#include "sim/explosion.h"
#include "sim/game_record.h"
#include "sim/goo.h"
#include "sim/turn_simulator.h"
#include "sim/world.h"
#include "sim/world_effect.h"
#include "units/combatant_list.h"
#include "units/order.h"
#include "units/order_list.h"
#include "units/reaction_manager.h"
#include "world/ammo_dump.h"
#include "world/egg.h"
#include "world/game_query.h"
#include "world/id_mapper.h"
#include "world/weapon.h"

TBattleSession::TBattleSession(int32_t player)
    : stateStream_(std::make_unique<TDataStream>()), record_(std::make_unique<TGameRecord>()) {
  record_->SetPlayerNumber(player);
  record_->SetFromPlayerData(TGame::Instance()->GetPlayerData());
  // Scores the session computes itself are kept in its own record.
  GetActionResolver().SetGameRecord(record_.get());
  GetSimulator().Start(TTurnSimulator::kPlayback);
  // Only a shown battle has a map to point at.
  if (TMapView::Exists()) {
    cursor_ = std::make_unique<TInterfaceCursor>();
    cursor_->SetPicturePick([this](int32_t x, int32_t y) { return FrontPictureFoot(x, y); });
  }
}

TBattleSession::~TBattleSession() = default;

std::optional<TVector3> TBattleSession::FrontPictureFoot(int32_t x, int32_t y) {
  TWorld& world = GetWorld();
  std::optional<TVector3> foot;
  uint64_t front = 0;
  const auto offer = [&](TObjectList& list) {
    for (int32_t i = 0; i < list.Count(); ++i) {
      const TGameObject* object = list.GetAt(i);
      const TVisual* visual = object != nullptr ? object->GetVisual() : nullptr;
      const uint64_t drawn = visual != nullptr ? visual->DrawnOver(x, y) : 0;
      if (drawn > front) {
        front = drawn;
        foot = object->Position();
      }
    }
  };
  offer(world.GetUnits());
  offer(world.GetAmmoDumps());
  offer(world.GetEggs());
  return foot;
}

void TBattleSession::Update() {}

// --- names and folders ----------------------------------------------------------

int32_t TBattleSession::GetPlayerNumber() const { return record_->GetPlayerNumber(); }

std::string TBattleSession::GameFolder() const { return gamesFolder_ + GetName() + "\\"; }

std::string TBattleSession::OrdersFolder() const { return GameFolder() + "Orders\\"; }

std::string TBattleSession::TurnFileName() const { return TurnFileNameFor(GetTurnClock().GetTurn()); }

std::string TBattleSession::TurnFileNameFor(int32_t turn) const {
  return "_G" + GetName() + "_T" + IntToString(turn) + ".dvx";
}

bool TBattleSession::CreateFolders() const {
  // Each call is tried: a folder that is there already is fine.
  const bool games = CreateFolder(gamesFolder_);
  const bool game = CreateFolder(GameFolder());
  const bool orders = CreateFolder(OrdersFolder());
  return games && game && orders;
}

std::string TBattleSession::PlayerDigitOutsideMail() const {
  return RunningGameMode() == kReceivedGameMode ? std::string() : IntToString(GetPlayerNumber() + 1);
}

// --- selection ---------------------------------------------------------------------

Combatant* TBattleSession::Selected() const { return GetCombatantList().GetSelected(); }

int32_t TBattleSession::SelectedId() const {
  const Combatant* unit = Selected();
  return unit == nullptr ? -1 : unit->GetId();
}

bool TBattleSession::HasSelectedUnit() const { return Selected() != nullptr; }

bool TBattleSession::SelectedUnitHasCloseCombatWeapon() const {
  const Combatant* unit = Selected();
  return unit != nullptr && unit->GetWeapon() != nullptr && unit->GetWeapon()->IsCloseCombatOnly();
}

bool TBattleSession::SelectById(int32_t id) {
  TWorld& world = GetWorld();
  const int32_t player = GetPlayerNumber();
  Combatant* unit = AsCombatant(world.GetUnits().FindById(id));
  if (unit != nullptr && unit->GetOwner() == player) {
    world.GetUnits().Select(unit);
    world.GetAmmoDumps().Deselect();
    world.GetEggs().Deselect();
    return true;
  }
  if (world.GetAmmoDumps().SelectById(id, player)) {
    world.GetUnits().ClearSelection();
    world.GetEggs().Deselect();
    return true;
  }
  if (world.GetEggs().SelectById(id, player)) {
    world.GetUnits().ClearSelection();
    world.GetAmmoDumps().Deselect();
    return true;
  }
  return false;
}

bool TBattleSession::SelectAtPoint(const TVector3& point) {
  TWorld& world = GetWorld();
  const int32_t player = GetPlayerNumber();
  if (const Combatant* unit = world.GetUnits().FindLivingAtPoint(point);
      unit != nullptr && unit->GetOwner() == player) {
    return SelectById(unit->GetId());
  }
  if (const AmmoDump* dump = world.GetAmmoDumps().FindAtPoint(point); dump != nullptr && dump->GetOwner() == player) {
    return SelectById(dump->GetId());
  }
  if (const Egg* egg = world.GetEggs().FindAtPoint(point); egg != nullptr && egg->GetOwner() == player) {
    return SelectById(egg->GetId());
  }
  return false;
}

void TBattleSession::ClearSelection() {
  TWorld& world = GetWorld();
  world.GetAmmoDumps().Deselect();
  world.GetUnits().ClearSelection();
  world.GetEggs().Deselect();
}

void TBattleSession::RefreshObjectVisuals() {
  TWorld& world = GetWorld();
  world.GetUnits().RefreshVisuals();
  world.GetAmmoDumps().RefreshVisuals();
  world.GetEggs().RefreshVisuals();
}

bool TBattleSession::PassesOrderFilter(const TOrder& order) const {
  if (orderFilter_.empty()) return true;
  return order.IsSameOrder(orderFilter_) && (!orderCheck_ || orderCheck_(order));
}

// --- playback ------------------------------------------------------------------------

void TBattleSession::ReplayTurn(int32_t turn) {
  turn = std::min(std::max(turn, 1), turn_);
  TTurnClock& clock = GetTurnClock();
  clock.SetTurn(turn);
  GetSpecialEffects().DeleteAll();
  if (loadedGameStateTurn_ != turn) {
    // The ground is stamped again as the loaded world builds its tiles.
    RecomputeMapLighting();
    LoadGameState(turn);
  }
  loadedGameStateTurn_ = -1;
  GetEventList().RewindToTurn(turn);
  GetReactionManager().RefreshMarkers();
}

void TBattleSession::ReplayLatestTurn() {
  TSessionMute mute;
  ReplayTurn(turn_);
  TTurnClock& clock = GetTurnClock();
  clock.SetHighestTurn(turn_);
  clock.Reset();
  GetSimulator().Start(TTurnSimulator::kPlayback);
}

void TBattleSession::RewindToNextTurn() {
  TTurnClock& clock = GetTurnClock();
  clock.SetTurn(turn_ + 1);
  GetSpecialEffects().DeleteAll();
  RecomputeMapLighting();
  TWorld& world = GetWorld();
  world.RestoreSnapshot();
  world.Update(clock.GetTime());
  GetSpecialEffects().RestoreSnapshot(world.GetGameData());
  // Every unit takes up the reaction settings it had at the turn's start.
  GetReactionManager().RestoreSaved();
  GetEventList().RewindToTurn(turn_ + 1);
  for (std::size_t side = 0; side < turnEndScores_.size(); ++side) {
    record_->SetSideValue(turnEndScores_[side], static_cast<int32_t>(side));
  }
}

void TBattleSession::PrepareNextTurn() {
  TSessionMute mute;
  RewindToNextTurn();
  GetTurnClock().Reset();
  GetSimulator().Start(TTurnSimulator::kSimulate);
}

void TBattleSession::PlayClientTurn() {
  if (!turnCommitted_) RunTurnToItsEnd();
  PrepareNextTurn();
}

void TBattleSession::StoreTurnEnd() {
  if (turnCommitted_) return;
  RunTurnToItsEnd();
  // The playback stays where it ended, as the player watches it: the next
  // turn's orders phase opens only when he turns to the orders.
  TTurnClock& clock = GetTurnClock();
  clock.SetTurn(turn_);
  clock.SetHighestTurn(turn_);
  clock.SetTime(clock.GetTurnEndTime());
  clock.Stop();
}

bool TBattleSession::IsPlaybackAtItsEnd() const {
  const TTurnClock& clock = GetTurnClock();
  return clock.IsPaused() && clock.GetHighestTurn() == turn_ && clock.GetTime() >= clock.GetTimeLimit();
}

void TBattleSession::RunTurnToItsEnd() {
  TTurnClock& clock = GetTurnClock();
  TWorld& world = GetWorld();
  {
    TSessionMute mute;
    clock.Start();
    Tick();
    while (!clock.IsPaused()) {
      clock.Advance(TTurnSimulator::kClientStep);
      Tick();
    }
    clock.NextTurn();
    world.ForEachListHook();
  }
  world.GetExplosions().DropDueHits(clock.GetTime());
  world.GetGooExplosions().DropDueHits(clock.GetTime());
  world.TakeSnapshot();
  turnEndScores_ = record_->GetScores();
  GetReactionManager().SaveCopy();
  GetSpecialEffects().TakeSnapshot();
  SaveGameState();
  SaveTurnEvents();
  turnCommitted_ = true;
  GiveOrdersAgain();
}

void TBattleSession::GiveAgainAfterTurn(std::unique_ptr<TDataStream> orders) {
  ordersToGiveAgain_ = std::move(orders);
}

void TBattleSession::GiveOrdersAgain() {
  if (ordersToGiveAgain_ == nullptr) return;
  const std::unique_ptr<TDataStream> given = std::move(ordersToGiveAgain_);
  given->Rewind();
  TOrderVector orders;
  // The ids are this side's own, as the world it is rebuilt in numbers them.
  TRawIdMapper ids;
  if (!TOrderList::ReadOrders(orders, GetActionResolver(), ids, *given)) {
    WriteLog("The orders given before the turn could not be computed do not read again: they are given anew\n");
    return;
  }
  GetOrderList().AddOrders(std::move(orders));
}

// --- the orders file -------------------------------------------------------------

std::string TBattleSession::OrdersFileName() const {
  return OrdersFolder() + "orders" + IntToString(GetPlayerNumber() + 1) + TurnFileName();
}

bool TBattleSession::WriteOrders(TDataStream& stream, TRequestRefusal* refusal) const {
  return WriteOrdersBody(stream, *record_, GetOrderList(), GetTurnClock().GetTurn(), refusal);
}

bool TBattleSession::IsOnOrdersTurn() const {
  return turnCommitted_ && GetTurnClock().GetTurn() == turn_ + 1;
}

void TBattleSession::StandOnOrdersTurn() {
  if (!IsOnOrdersTurn()) PlayClientTurn();
}

bool TBattleSession::FinishOrders(bool send) {
  // A received turn's orders are those of the turn after it, wherever on
  // its screen they are sent from.
  if (RunningGameMode() == kReceivedGameMode) StandOnOrdersTurn();
  GetTurnClock().Stop();
  GetSimulator().NotifyTurnEnd();
  return send ? SendOrders() : SaveOrders();
}

bool TBattleSession::SendOrders() {
  TDataStream stream(kVersionTag);
  TRequestRefusal refusal;
  const bool written = WriteOrders(stream, &refusal);
  ordersSent_ = true;
  ordersSaved_ = false;
  mailedUnmarked_ = false;
  if (!written) {
    TMessageStream::Instance()->Write("The orders could not be written: " + RequestRefusalText(refusal) + "\n");
    return Fail("The orders could not be written.", false);
  }
  const std::string fileName = OrdersFileName();
  if (RunningGameMode() != kReceivedGameMode) {
    if (!stream.SaveToFile(fileName)) return Fail("Could not save " + ShownPath(fileName), false);
    ordersSaved_ = true;
    return true;
  }
  TGame* game = TGame::Instance();
  TSmtpSession* mail = game->GetMailSender();
  // Read before the file is written over: a second set for the turn says
  // in its subject that it replaces the first, whichever window sent that.
  const std::optional<TOrdersSentMark> sentBefore = ReadOrdersSentMark(fileName);
  const bool replacing = sentBefore.has_value();
  // The file of the set that went, put back should the second set's mail
  // fail, so that the file is again the set its mark names. A set saved in
  // its place and never mailed is not kept.
  std::vector<uint8_t> mailedBytes;
  if (replacing && sentBefore->fileMailed) {
    if (!MayWriteOverMailedOrders(fileName)) return false;
    TFile mailed(fileName, "in");
    if (!mailed.Open() || !mailed.ReadAll(mailedBytes)) mailedBytes.clear();
  }
  if (!mail->AttachStream(stream, fileName)) return FailToAttach(fileName);
  ordersSaved_ = true;
  // The player's word to the opponent is read in the mail itself, not only
  // by the server from the file.
  mail->SetBody(record_->GetMessage());
  mail->SetSubject(mail::OrdersSubject(GetName(), GetTurnClock().GetTurn(), GetPlayerNumber() + 1, replacing));
  if (!mail->SendGameMail(game->GetPlayerData().emailAddress)) {
    // Where the set that went cannot be put back, the file holds the one
    // that did not go; the mark names the other, so every start tells the
    // file as unsent and as replacing it. Nothing more is written, and the
    // player is told, not only the log.
    if (!mailedBytes.empty() && !PutBackMailedOrders(fileName, mailedBytes)) {
      game->TellMailedOrdersNotPutBack(GetName(), fileName);
    }
    return false;
  }
  if (!MarkOrdersSent(fileName, mail::WithoutAngleBrackets(mail->GetOrdersMailbox()))) {
    WriteLog("The orders went, but their mark " + ShownPath(OrdersSentMarkName(fileName)) + " could not be written" +
             (replacing ? ": it still names the orders mailed before, so the file is told as not sent\n" : "\n"));
    mailedUnmarked_ = true;
    game->TellOrdersMarkUnwritten(GetName(), fileName);
  }
  return true;
}

bool TBattleSession::PutBackMailedOrders(const std::string& fileName, const std::vector<uint8_t>& bytes) {
  TFile file(fileName, "out");
  if (file.Open() && file.WriteBytes(bytes) && file.Close()) return true;
  WriteLog("The orders mailed before could not be put back in " + ShownPath(fileName) + LastSaveNoRoomReason() +
           ": it holds the orders whose mail failed, told as not sent\n");
  return false;
}

bool TBattleSession::MayWriteOverMailedOrders(const std::string& fileName) {
  if (NameMailedOrdersInMark(fileName)) return true;
  // An older mark tells whatever file is beside it as mailed: written over
  // while it cannot name the set that went, it would tell the new set so.
  const std::string mark = ShownPath(OrdersSentMarkName(fileName));
  WriteLog("The mark " + mark + " of the orders mailed before could not be written" + LastSaveNoRoomReason() +
           "; the orders file was left as it was\n");
  TMessageStream::Instance()->Write("The orders were not written: the mark " + mark +
                                    " of the orders mailed before could not be written" + LastSaveNoRoomReason() +
                                    ". Make room or allow writing there, and try again.\n");
  return Fail("Could not write " + mark, false);
}

bool TBattleSession::SaveOrders() {
  TDataStream stream(kVersionTag);
  const std::string fileName = OrdersFileName();
  // Saved over a set that was mailed, the file is one that waits: the mark
  // must name the set that went before the file changes.
  if (RunningGameMode() == kReceivedGameMode && WereOrdersSent(fileName) && !MayWriteOverMailedOrders(fileName)) {
    return false;
  }
  // A failed save is told to the player, never reported as saved.
  if (!WriteOrders(stream) || !stream.SaveToFile(fileName)) {
    TMessageStream::Instance()->Write("Could not save the orders as: " + ShownPath(fileName) + "\n");
    return Fail("Could not save " + ShownPath(fileName), false);
  }
  TMessageStream::Instance()->Write("Orders saved as: " + FullShownPath(fileName) + "\n");
  if (RunningGameMode() == kReceivedGameMode) {
    std::string address = TGame::Instance()->GetMailSender()->GetOrdersMailbox();
    if (address.size() > 2 && address.front() == '<' && address.back() == '>') {
      address = address.substr(1, address.size() - 2);
    }
    TMessageStream::Instance()->Write("Mail this file as an attachment to " + address + ".\n");
  }
  return true;
}

bool TBattleSession::ChallengeSend(const TGameRecord& record) {
  TRequestRefusal refusal;
  const std::string request = BuildStartRequest(record, &refusal);
  if (request.empty()) return RefuseChallenge(refusal);
  TDataStream stream(kVersionTag);
  stream.WriteString(request);
  TGame* game = TGame::Instance();
  TSmtpSession* mail = game->GetMailSender();
  if (!mail->AttachStream(stream, kChallengeFile)) return FailToAttach(kChallengeFile);
  return mail->SendGameMail(game->GetPlayerData().emailAddress);
}

bool TBattleSession::ChallengeSave(const TGameRecord& record) {
  TRequestRefusal refusal;
  const std::string request = BuildStartRequest(record, &refusal);
  if (request.empty()) return RefuseChallenge(refusal);
  TDataStream stream(kVersionTag);
  stream.WriteString(request);
  const std::string fileName = gamesFolder_ + kChallengeFile;
  CreateFolder(gamesFolder_);
  if (!stream.SaveToFile(fileName)) {
    TMessageStream::Instance()->Write("Could not save the challenge as \"" + ShownPath(fileName) + "\"\n");
    return Fail("Could not save " + ShownPath(fileName), false);
  }
  TMessageStream::Instance()->Write("Challenge saved as \"" + ShownPath(fileName) +
                                    "\"\n    for manual attachment and sending.\n");
  return true;
}

// An empty request would reach the server as a challenge of nothing, and be
// taken for sent: the player hears why it is refused instead.
bool TBattleSession::RefuseChallenge(const TRequestRefusal& refusal) {
  TMessageStream::Instance()->Write("The challenge was not sent: " + RequestRefusalText(refusal) + "\n");
  return Fail("The challenge request could not be built.", false);
}

// The file a mail attaches is written first; without it nothing is mailed.
bool TBattleSession::FailToAttach(const std::string& fileName) {
  TMessageStream::Instance()->Write("Could not save \"" + ShownPath(fileName) + "\" to send it.\n");
  return Fail("Could not save " + ShownPath(fileName), false);
}

bool TBattleSession::Fail(const std::string& message, bool fatal) {
  failure_ = message;
  failureShown_ = false;
  if (!fatal) return false;
  TGame* game = TGame::Instance();
  if (TGameMode* mode = game->GetCurrentMode()) {
    mode->OnSessionFailure(message);
  } else {
    game->RequestQuit(1);
  }
  return false;
}

bool TBattleSession::FailShown(const std::string& message) {
  Fail(message, true);
  const TGameMode* mode = TGame::Instance()->GetCurrentMode();
  if (mode == nullptr || !mode->TellsSessionFailures()) ShowMessageText(message);
  failureShown_ = true;
  return false;
}
