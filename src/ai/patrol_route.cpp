/*
 * Tracks how far each unit has walked along a list of map points. Three parallel vectors share one
 * index per member: its id, its current step and its step at the start of the turn. Adding a unit
 * starts it at the nearest point; an update goes back to the saved step and replays the turn's
 * movement positions. The turn start must be marked once between the updates of two turns.
 */
#include "ai/patrol_route.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "ai/ai_stream.h"
#include "ai/sighting_memory.h"
#include "app/data_stream.h"
#include "sim/event_list.h"
#include "sim/unit_events.h"

namespace {

// The least a route takes in a stream: its name and type lengths and its
// four counts.
constexpr std::size_t kLeastRouteBytes = 6 * 4;

bool ReadIntList(TDataStream& stream, std::vector<int32_t>& values) {
  int32_t count = 0;
  if (!ReadAICount(stream, 4, count)) return false;
  values.reserve(static_cast<std::size_t>(count));
  for (int32_t i = 0; i < count; ++i) values.push_back(static_cast<int32_t>(stream.ReadInt()));
  return !stream.HasFailed();
}

void WriteIntList(TDataStream& stream, const std::vector<int32_t>& values) {
  stream.WriteInt(static_cast<uint32_t>(values.size()));
  for (const int32_t value : values) stream.WriteInt(static_cast<uint32_t>(value));
}

}  // namespace

TPatrolRoute::TPatrolRoute(const std::string& name, const std::string& type) : name_(name), type_(type) {}

bool TPatrolRoute::IsLoopKind(const std::string& type) {
  return type == "circular" || type == "cycle" || type == "loop";
}

// The match is exact, case included. Advance tests only for the reverse and loop kinds, so any
// other type walks like a plain one.
bool TPatrolRoute::IsKnownKind(const std::string& type) {
  return type.empty() || type == "plain" || type == "reverse" || IsLoopKind(type);
}

std::unique_ptr<TPatrolRoute> TPatrolRoute::Read(TDataStream& stream) {
  const std::string name = stream.ReadString();
  const std::string type = stream.ReadString();
  auto route = std::make_unique<TPatrolRoute>(name, type);
  int32_t pointCount = 0;
  if (stream.HasFailed() || !ReadAICount(stream, AIPointBytes(stream), pointCount)) return nullptr;
  for (int32_t i = 0; i < pointCount; ++i) route->AddPoint(TVector3(stream));
  // The lists come in the order Save writes them, and the first one that fails stops the reading
  // of the rest.
  const bool whole = ReadIntList(stream, route->members_) && ReadIntList(stream, route->steps_) &&
                     ReadIntList(stream, route->turnStartSteps_);
  // Every member needs its step and its turn-start step.
  if (!whole || route->steps_.size() != route->members_.size() ||
      route->turnStartSteps_.size() != route->members_.size()) {
    stream.SetFailed();
    return nullptr;
  }
  return route;
}

void TPatrolRoute::Save(TDataStream& stream) const {
  stream.WriteString(name_);
  stream.WriteString(type_);
  stream.WriteInt(static_cast<uint32_t>(points_.size()));
  for (const auto& point : points_) point->Write(stream);
  WriteIntList(stream, members_);
  WriteIntList(stream, steps_);
  WriteIntList(stream, turnStartSteps_);
}

void TPatrolRoute::AddPoint(const TVector3& point) { points_.push_back(std::make_unique<TVector3>(point)); }

int32_t TPatrolRoute::NearestPoint(const TVector3& position) const {
  int32_t nearest = 0;
  float best = 0.0f;
  for (int32_t i = 0; i < PointCount(); ++i) {
    const float distance = points_[static_cast<std::size_t>(i)]->DistanceTo(position);
    // The strict comparison keeps the earliest of equally near points. A route without points
    // would give 0, which is no valid index, so AddUnit checks for that first.
    if (i == 0 || distance < best) {
      nearest = i;
      best = distance;
    }
  }
  return nearest;
}

bool TPatrolRoute::AddUnit(int32_t unitId, const TVector3& unitPosition) {
  if (points_.empty()) return false;
  // Entries count from 0, steps from 1. On a reverse route of four points, a unit nearest entry 3
  // gets step 4, turned into -4: the same point, but the next advance gives -3.
  int32_t step = NearestPoint(unitPosition) + 1;
  // Next to the far end of a route walked both ways: walk back. A single
  // point has no way back and stays at step 1.
  if (IsReverse() && step == PointCount() && PointCount() > 1) step = -step;
  members_.push_back(unitId);
  steps_.push_back(step);
  turnStartSteps_.push_back(step);
  return true;
}

void TPatrolRoute::RemoveUnit(int32_t unitId) {
  // Goes from the back so that an erase does not shift entries still to be visited, and goes on
  // after a match because AddUnit accepts a unit that is already listed.
  for (std::size_t i = members_.size(); i-- > 0;) {
    if (members_[i] != unitId) continue;
    members_.erase(members_.begin() + static_cast<std::ptrdiff_t>(i));
    steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(i));
    turnStartSteps_.erase(turnStartSteps_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

int32_t TPatrolRoute::MemberIndex(int32_t unitId) const {
  for (std::size_t i = 0; i < members_.size(); ++i) {
    if (members_[i] == unitId) return static_cast<int32_t>(i);
  }
  return -1;
}

bool TPatrolRoute::HasUnit(int32_t unitId) const { return MemberIndex(unitId) >= 0; }

std::optional<int32_t> TPatrolRoute::Step(int32_t unitId) const {
  const int32_t index = MemberIndex(unitId);
  if (index < 0) return std::nullopt;
  return steps_[static_cast<std::size_t>(index)];
}

std::optional<int32_t> TPatrolRoute::TurnStartStep(int32_t unitId) const {
  const int32_t index = MemberIndex(unitId);
  if (index < 0) return std::nullopt;
  return turnStartSteps_[static_cast<std::size_t>(index)];
}

std::optional<TVector3> TPatrolRoute::GetCurrentPoint(int32_t unitId) const {
  const std::optional<int32_t> step = Step(unitId);
  if (!step || points_.empty()) return std::nullopt;
  // Steps from a saved file may be anything; keep them within the points.
  const int64_t magnitude = std::llabs(static_cast<int64_t>(*step));
  // With three points, step -3 gives entry 2, step 7 of a plain route also entry 2, and step 0
  // entry 0.
  const int64_t entry = std::clamp<int64_t>(magnitude - 1, 0, PointCount() - 1);
  return *points_[static_cast<std::size_t>(entry)];
}

std::optional<int32_t> TPatrolRoute::Advance(int32_t unitId) {
  const int32_t index = MemberIndex(unitId);
  if (index < 0) return std::nullopt;
  int32_t& step = steps_[static_cast<std::size_t>(index)];
  const int32_t count = PointCount();
  if (IsReverse() && count <= 1) return step = 1;
  // A plain route's step grows without bound; stop it short of overflow.
  if (step < INT32_MAX) ++step;
  if (IsCircular() && step > count) step = 1;
  // The sign changes as soon as an end becomes the target, so each end is visited once per pass.
  // With three points the steps run 1, 2, -3, -2, 1: the 3 is stored as -3 and the -1 as 1.
  if (IsReverse() && (step == count || step == -1)) step = -step;
  return step;
}

void TPatrolRoute::UpdateFromEvents(int32_t unitId, const std::vector<TVector3>& movementPositions) {
  const int32_t index = MemberIndex(unitId);
  if (index < 0) return;
  // Starting from the saved step makes the update repeatable: a second call with the same
  // positions gives the same step instead of counting them twice.
  steps_[static_cast<std::size_t>(index)] = turnStartSteps_[static_cast<std::size_t>(index)];
  for (const TVector3& position : movementPositions) {
    // Fetched anew for each position because an advance changes the point. One position gives at
    // most one advance, even when the next point is also within reach.
    const std::optional<TVector3> point = GetCurrentPoint(unitId);
    if (point && position.DistanceTo(*point) <= kArrivalDistance) Advance(unitId);
  }
}

// Without this between two turns, the next update would fall back to the older start and lose the
// progress made since. An update with the same events after it would count them twice.
void TPatrolRoute::MarkTurnStart() { turnStartSteps_ = steps_; }

void TPatrolRoute::UpdateFromMovementEvents(int32_t unitId, const TEventList& events) {
  std::vector<TVector3> positions;
  for (auto i = static_cast<int32_t>(LastTurnFirstEvent(events)); i < events.GetEventCount(); ++i) {
    // The cast gives null for events of other classes. List order is kept, since the replay
    // depends on it.
    const auto* movement = dynamic_cast<const TMovementEvent*>(events.GetEvent(i));
    if (movement != nullptr && movement->SubjectId() == unitId) positions.push_back(movement->GetPosition());
  }
  UpdateFromEvents(unitId, positions);
}

bool ReadPatrolRoutes(TDataStream& stream, TPatrolRouteList& routes) {
  return ReadAIList(stream, kLeastRouteBytes, routes, TPatrolRoute::Read, "patrol routes");
}

void WritePatrolRoutes(TDataStream& stream, const TPatrolRouteList& routes) {
  stream.WriteInt(static_cast<uint32_t>(routes.size()));
  for (const auto& route : routes) route->Save(stream);
}
