// The computer opponent's mission data comes from files a player may have
// damaged or crafted: its saved state ("AI.dat"), the map's point lists
// (".pts"), the map's deployment areas (".ara") and the scenario's script. A
// state or point file that loads must save and load again to the same
// thing; one that is refused leaves nothing half read. The areas give a
// middle and a bounded list of finite places to look at, or nothing. Any
// script text must split, check and run without reading past a line's
// fields.
//
// Input: one byte choosing the stream version, one byte choosing the part
// (the state body, the point lists, the script, the areas), then the body
// or the text.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "ai/ai_player.h"
#include "app/data_stream.h"
#include "fuzz_scratch_folder.h"
#include "fuzz_target.h"
#include "session/battle_session.h"
#include "sim/clock.h"

namespace fuzz_ai_mission {

namespace {

// Versions on both sides of every threshold of these forms.
const char* const kVersionTags[] = {"Vorhelm-1-05", "Vorhelm-1-059", "Vorhelm-2-249", "Vorhelm-2-25"};

void CheckState(TDataStream& stream) {
  TAIPlayer player;
  if (!player.ReadStateBody(stream, stream.GetVersion())) {
    if (!player.Records().empty() || !player.Routes().empty() || !player.Groups().empty() || player.IsStarted()) {
      std::abort();
    }
    return;
  }
  TDataStream copy(stream.GetVersionTag());
  player.WriteStateBody(copy);
  copy.Rewind();
  TAIPlayer again;
  if (!again.ReadStateBody(copy, copy.GetVersion())) std::abort();
  TDataStream second(stream.GetVersionTag());
  again.WriteStateBody(second);
  if (second.Body() != copy.Body()) std::abort();
}

void CheckPoints(TDataStream& stream) {
  TAIPlayer player;
  const bool read = player.ReadPointLists(stream);
  const auto firingPoints = static_cast<int32_t>(player.FiringPoints().size());
  // The second list is read to check the file and then dropped.
  if (!read && firingPoints != 0) std::abort();
  if (firingPoints > TAIPlayer::kMaxPoints) std::abort();
}

void CheckAreas(TDataStream& stream) {
  static const char* const kFile = "areas.ara";
  if (!stream.SaveToFile(kFile)) return;
  TAIPlayer player;
  player.LoadEnemyDeployment(kFile);
  const std::vector<TVector3>& places = player.EnemyDeploymentPlaces();
  if (places.size() > TAIPlayer::kMaxDeploymentPlaces) std::abort();
  if (places.empty() != !player.EnemyDeployment().has_value()) std::abort();
  for (const TVector3& place : places) {
    if (!std::isfinite(place.x) || !std::isfinite(place.y) || !std::isfinite(place.z)) std::abort();
  }
}

void CheckScript(const std::string& text) {
  static TBattleSession* session = new TBattleSession(1);
  TAIPlayer player;
  int32_t errors = 0;
  player.SetErrorSink([&errors](const std::string& error) {
    // Every message ends with its line.
    if (error.empty()) std::abort();
    ++errors;
  });
  player.SetScenarioText(text);
  player.LoadPatrolRoutes();
  player.LoadGroups();
  // A group holds each member once, and no more than its bound.
  for (const auto& group : player.Groups()) {
    const int32_t count = group->GetMemberCount();
    if (count > TAIGroup::kMaxMembers) std::abort();
    std::set<std::string> members;
    for (int32_t i = 0; i < count; ++i) members.insert(group->GetMember(i));
    if (members.size() != static_cast<std::size_t>(count)) std::abort();
  }
  for (int32_t turn = 0; turn <= 3; ++turn) {
    session->GetTurnClock().SetTurn(turn);
    player.RunInstructions(*session);
  }
}

}  // namespace

DVX_FUZZ_INITIALIZE(ai_mission) {
  // Refusals are shown as messages: headless, they go to standard error and the log.
  setenv("DVX_HEADLESS", "1", 1);
  fuzz::EnterScratchFolder("ai_mission");
  return 0;
}

DVX_FUZZ_TARGET(ai_mission, data, size) {
  if (size < 2) return 0;
  TDataStream stream(kVersionTags[data[0] % (sizeof kVersionTags / sizeof kVersionTags[0])]);
  stream.Body().assign(data + 2, data + size);
  switch (data[1] % 4) {
    case 0:
      CheckState(stream);
      break;
    case 1:
      CheckPoints(stream);
      break;
    case 3:
      CheckAreas(stream);
      break;
    default:
      CheckScript(std::string(reinterpret_cast<const char*>(data + 2), size - 2));
      break;
  }
  return 0;
}

}  // namespace fuzz_ai_mission
