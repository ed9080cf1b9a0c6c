// The players' orders as the server takes them: each orders file must come
// from the player of its place, and only what that player may order reaches
// the simulation.
#include <algorithm>
#include <string>

#include "app/data_stream.h"
#include "app/files.h"
#include "app/game_data.h"
#include "app/log.h"
#include "app/text_utils.h"
#include "display/bounding_box.h"
#include "platform/text_encoding.h"
#include "session/landing_rule.h"
#include "session/server_battle.h"
#include "session/turn_files.h"
#include "sim/action_resolver.h"
#include "sim/clock.h"
#include "sim/game_record.h"
#include "sim/scenario.h"
#include "sim/turn_simulator.h"
#include "sim/world.h"
#include "sim/world_events.h"
#include "units/combatant.h"
#include "units/deploy_orders.h"
#include "units/reaction_manager.h"
#include "world/deploy_tile.h"
#include "world/game_data.h"
#include "world/game_query.h"
#include "world/id_mapper.h"
#include "world/sides.h"
#include "world/unit_type.h"

namespace {

// Orders files older than this carry the player's reaction settings after
// the orders.
constexpr float kReactionsInOrdersBelow = 2.089f;

bool IsDeploy(const TOrder& order) { return order.Name() == TDeployOrder::kName; }

// Why a name a player signs his orders with does not name his seat: empty
// when it is printable text by the rule a set-up's player names follow
// (platform::IsPrintableText: the other seat's program shows it), no longer
// than an account keeps.
std::string SignatureRefusal(const std::string& name) {
  if (name.size() > TPlayerData::kMaxNameLength) {
    return "it is longer than an account keeps (" + IntToString(TPlayerData::kMaxNameLength) + " characters)";
  }
  if (!platform::IsPrintableText(name)) {
    return "it is no printable text (it holds a control character or one that reorders a line)";
  }
  return std::string();
}

}  // namespace

bool TServerBattle::ApplyOrders(TDataStream& stream, int32_t place) {
  TTurnSimulator& sim = GetSimulator();
  const std::string who = "player " + IntToString(place + 1);
  TGameRecord sent;
  if (!sent.Load(stream)) return Fail("the orders file of " + who + " is damaged (game record)");
  const int32_t player = sent.GetPlayerNumber();
  if (player != place || player < 0 || player >= static_cast<int32_t>(records_.size())) {
    return Fail("the orders file in the place of " + who + " is from player " + IntToString(int64_t{player} + 1));
  }
  if (sent.GetGameId() != GetName()) {
    return Fail("the orders file of " + who + " is for the game \"" + StatusValue(sent.GetGameId()) + "\", not \"" +
                QuotedGameText(GetName()) + "\"");
  }
  if (!IsAcceptedVersionTag(sent.GetVersionText())) {
    return Fail("the orders file of " + who + " names a version this server does not write");
  }
  TGameRecord& record = *records_[static_cast<std::size_t>(player)];
  record.SetRace(RaceOfSeat(record, sent.GetRace(), player));
  record.SetVersionText(sent.GetVersionText());
  record.SetPlatformText(sent.GetPlatformText());
  record.SetLanguageText(sent.GetLanguageText());
  record.SetConceded(sent.IsConceded());
  // A set-up may name the players by their races only: the name a player
  // signs his orders with is the one his opponent reads from then on. An
  // unsigned file leaves the seat's name, unremarked.
  const std::string& signature = sent.GetPlayerName();
  TScenarioValues* seat = sim.GetScenario()->GetPlayer(player);
  if (!signature.empty() && seat != nullptr) {
    const std::string refusal = SignatureRefusal(signature);
    if (refusal.empty()) {
      seat->name = signature;
    } else {
      constexpr std::size_t kMostShown = 64;
      WriteLog("The orders of " + who + " are signed \"" + platform::ShownGameText(signature, kMostShown) +
               "\", which does not name the seat: " + refusal + "; the seat keeps the name \"" +
               platform::ShownGameText(seat->name, kMostShown) + "\"\n");
    }
  }

  orders_.clear();
  std::string overLimit;
  if (!TOrderList::ReadOrders(orders_, sim.GetResolver(), mappers_->GetMapper(player), stream, &overLimit)) {
    if (!overLimit.empty()) return Fail("the orders of " + who + " are refused: " + overLimit);
    return Fail("the orders of " + who + " are damaged");
  }
  CheckOwnership(player);
  if (sim.GetClock().GetTurn() == 1) CheckDeployment(player);
  sim.GetOrders().AddOrders(std::move(orders_));
  orders_.clear();
  if (stream.GetVersion() < kReactionsInOrdersBelow &&
      !sim.GetReactions().Read(stream, mappers_->GetMapper(player))) {
    return Fail("the reaction settings of " + who + " are damaged");
  }
  // As with maps: what follows the orders is no part of them.
  if (stream.Remaining() > 0) return Fail("the orders file of " + who + " holds bytes after its orders");
  return true;
}

// A seat's race is the one it lands with on the first turn, for the whole
// game. Each results file hands the seat's record back to the player's
// program, whose next orders carry that record's race: a later orders file
// naming another race would otherwise become the seat's race from then on,
// though its units stay of the race they landed as.
std::string TServerBattle::RaceOfSeat(const TGameRecord& record, const std::string& sent, int32_t player) {
  const std::string who = "player " + IntToString(int64_t{player} + 1);
  const std::string& landed = record.GetRace();
  if (GetSimulator().GetClock().GetTurn() > 1 && !landed.empty()) {
    if (sent != landed) {
      WriteLog("The orders of " + who + " name the race \"" + StatusValue(sent) + "\"; the seat keeps the race \"" +
               StatusValue(landed) + "\" it landed with\n");
    }
    return landed;
  }
  const std::string required = GetSimulator().GetScenario()->GetRace(player);
  if (!required.empty() && required != TScenario::kAnyRace && sent != required) {
    dropped_.push_back(who + " chose the race \"" + StatusValue(sent) + "\" where the game sets \"" + StatusValue(required) + "\"");
    return required;
  }
  return sent;
}

void TServerBattle::EraseOrder(std::size_t index, const std::string& reason) {
  dropped_.push_back(reason);
  orders_.erase(orders_.begin() + static_cast<std::ptrdiff_t>(index));
}

bool TServerBattle::LoadDeploySquares() {
  deploySquares_.clear();
  std::vector<std::unique_ptr<TAreaList>> areas;
  if (!LoadAreaLists(areas)) return Fail("the deployment areas " + ShownPath(MapPath(".ara")) + " do not read");
  std::vector<TVector3> points;
  for (const auto& list : areas) {
    deploySquares_.emplace_back();
    for (std::size_t i = 0; i < list->Count(); ++i) {
      if (!TDeploymentEvent::AreaPoints(*list->At(i), points)) continue;
      for (const TVector3& point : points) deploySquares_.back().push_back(RoundVector(point));
    }
  }
  return true;
}

void TServerBattle::CheckOwnership(int32_t player) {
  TTurnSimulator& sim = GetSimulator();
  const bool firstTurn = sim.GetClock().GetTurn() == 1 || RunningGameMode() == kSinglePlayerMode;
  const std::string who = "player " + IntToString(player + 1);
  const std::unique_ptr<TLandingField> field = MakeLandingField(player);
  for (std::size_t i = 0; i < orders_.size();) {
    TOrder& order = *orders_[i];
    std::string reason;
    if (IsDeploy(order)) {
      reason = CheckLanding(static_cast<const TDeployOrder&>(order), player, firstTurn, *field);
    } else {
      const Combatant* unit = order.GetUnit();
      if (unit == nullptr || unit->GetOwner() != player) reason = who + " orders a unit it does not own";
    }
    if (reason.empty()) {
      ++i;
    } else {
      EraseOrder(i, reason);
    }
  }
}

std::unique_ptr<TLandingField> TServerBattle::MakeLandingField(int32_t player) const {
  std::vector<TVector3> squares;
  if (player >= 0 && static_cast<std::size_t>(player) < deploySquares_.size()) {
    squares = deploySquares_[static_cast<std::size_t>(player)];
  }
  return std::make_unique<TLandingField>(GetSimulator().GetWorld(), player, std::move(squares));
}

std::string TServerBattle::CheckLanding(const TDeployOrder& deploy, int32_t player, bool firstTurn,
                                        TLandingField& field) {
  const std::string who = "player " + IntToString(player + 1);
  if (deploy.GetPlayer() != player) return who + " deploys for another player";
  if (!firstTurn) return who + " deploys after the first turn";
  const std::string& typeName = deploy.GetTypeName();
  TWorld& world = GetSimulator().GetWorld();
  const TUnitType* type = world.GetGameData().FindUnitType(typeName);
  // Types the rules do not know, and scenery, are the deployment check's.
  if (type == nullptr || ContainsText(typeName, "Corpse")) return std::string();
  std::unique_ptr<TGameObject> piece = TLandingField::MakePiece(world, *type, player, deploy.GetPosition());
  const TLandingRefusal refusal = field.Check(*piece);
  if (refusal != TLandingRefusal::kNone) return who + " " + LandingRefusalText(refusal);
  field.Take(std::move(piece));
  return std::string();
}

void TServerBattle::CheckDeployment(int32_t player) {
  if (RunningGameMode() == kSinglePlayerMode) return;
  TTurnSimulator& sim = GetSimulator();
  const TGameRecord& record = *records_.at(static_cast<std::size_t>(player));
  const TGameData& data = sim.GetWorld().GetGameData();
  const std::string who = "player " + IntToString(player + 1);
  float spent = 0.0f;
  int32_t deployed = 0;
  for (std::size_t i = 0; i < orders_.size();) {
    if (!IsDeploy(*orders_[i])) {
      ++i;
      continue;
    }
    const auto& deploy = static_cast<const TDeployOrder&>(*orders_[i]);
    const std::string& typeName = deploy.GetTypeName();
    if (ContainsText(typeName, "Corpse")) {
      ++i;
      continue;
    }
    const TUnitType* type = data.FindUnitType(typeName);
    const float cost = sim.GetResolver().GetUnitTypeCost(typeName);
    if (type == nullptr) {
      EraseOrder(i, who + " deploys an unknown unit type");
    } else if (type->GetRace() != record.GetRace()) {
      EraseOrder(i, who + " deploys a " + QuotedGameText(typeName) + " of another race");
    } else if (!(spent + cost < static_cast<float>(record.GetForcePoints()) + 0.01f)) {
      EraseOrder(i, who + " deploys beyond its force points");
    } else if (deployed >= kMaxDeployedUnits) {
      EraseOrder(i, who + " deploys more than " + IntToString(kMaxDeployedUnits) + " units");
    } else {
      spent += cost;
      ++deployed;
      ++unitCounts_[player][typeName];
      ++i;
    }
  }
}
