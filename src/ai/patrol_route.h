// A named list of map points that some of the computer opponent's units walk
// along, with each member's progress. The AI sees a turn's results only
// afterwards, so each member's progress is worked out again at the start of
// every AI turn from the movement it made in the last turn.
//
// A step is 1-based and signed: the member's point is entry |step| - 1; a
// negative step walks a "reverse" route backwards.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/vector3.h"

class TDataStream;
class TEventList;

class TPatrolRoute {
 public:
  // A unit counts as at its point within this distance.
  static constexpr float kArrivalDistance = 1.0f;

  TPatrolRoute(const std::string& name, const std::string& type);

  // The kinds a route may be written with: "reverse" walks back and forth;
  // "circular", "cycle" and "loop" go from the last point to the first;
  // "plain" (or no kind) stops at the last point.
  static bool IsKnownKind(const std::string& type);
  static bool IsLoopKind(const std::string& type);

  // Reads the stream form; null (and the stream failed) for a damaged route:
  // a count the bytes left cannot hold, or member, step and turn-start lists
  // of different lengths.
  static std::unique_ptr<TPatrolRoute> Read(TDataStream& stream);
  void Save(TDataStream& stream) const;

  void AddPoint(const TVector3& point);
  // False (nothing added) on a route without points: there is nowhere to go.
  bool AddUnit(int32_t unitId, const TVector3& unitPosition);
  void RemoveUnit(int32_t unitId);
  bool HasUnit(int32_t unitId) const;
  // The member's point; none for a non-member. A plain route's member past
  // the end stays at the last point.
  std::optional<TVector3> GetCurrentPoint(int32_t unitId) const;
  // The member's new step; none for a non-member.
  std::optional<int32_t> Advance(int32_t unitId);
  // Back to the step at the start of the last turn, then one advance for each
  // of the unit's movement positions (in order) that reached its point.
  void UpdateFromEvents(int32_t unitId, const std::vector<TVector3>& movementPositions);
  // The same with the positions of the unit's "Movement" events in the last
  // played turn of the battle's event list.
  void UpdateFromMovementEvents(int32_t unitId, const TEventList& events);
  // Makes the current steps the start of a new turn.
  void MarkTurnStart();

  const std::string& Name() const { return name_; }
  const std::string& Type() const { return type_; }
  int32_t PointCount() const { return static_cast<int32_t>(points_.size()); }
  const std::vector<int32_t>& Members() const { return members_; }
  // The member's step; none for a non-member.
  std::optional<int32_t> Step(int32_t unitId) const;
  std::optional<int32_t> TurnStartStep(int32_t unitId) const;

 private:
  bool IsReverse() const { return type_ == "reverse"; }
  bool IsCircular() const { return IsLoopKind(type_); }
  // Index of the first member entry of the unit, or -1.
  int32_t MemberIndex(int32_t unitId) const;
  int32_t NearestPoint(const TVector3& position) const;

  std::string name_;
  std::string type_;
  std::vector<std::unique_ptr<TVector3>> points_;
  std::vector<int32_t> members_;
  std::vector<int32_t> steps_;
  std::vector<int32_t> turnStartSteps_;
};

using TPatrolRouteList = std::vector<std::unique_ptr<TPatrolRoute>>;

// The routes of the computer opponent's state file: a count, then each
// route. A damaged list (a count the bytes left cannot hold, a damaged
// route) is dropped whole: false, the list empty and the stream failed.
bool ReadPatrolRoutes(TDataStream& stream, TPatrolRouteList& routes);
void WritePatrolRoutes(TDataStream& stream, const TPatrolRouteList& routes);
