/*
 * Holds a retreating unit in place for its type's Reaction Time, then passes updates on to the
 * base class's route walking until the unit stands at its current point. Update steers this with
 * reactionStart_ and moving_, and asks Destination where the unit is headed. The stream
 * constructor and Write form a pair that must keep the same field order. The progress of the wait
 * is not written, so an order read back begins its wait anew.
 */
#include "units/retreat_order.h"

#include <string>
#include <utility>

#include "app/data_stream.h"
#include "sim/action_resolver.h"
#include "sim/world.h"
#include "units/combatant.h"
#include "units/order_factory.h"
#include "units/sight_resolver.h"
#include "world/finite_values.h"
#include "world/id_mapper.h"
#include "world/unit_type.h"

namespace {

// Streams below this version carry a component count before each point.
constexpr float kCountedPointsBelow = 1.059f;
constexpr std::size_t kPointBytes = 3 * sizeof(float);
constexpr std::size_t kCountedPointBytes = sizeof(int32_t) + kPointBytes;

// A count read from the stream, or 0 (with the stream failed) when the rest
// of the stream cannot hold that many items of the size.
std::size_t ReadCount(TDataStream& stream, std::size_t itemBytes) {
  const auto count = static_cast<int32_t>(stream.ReadInt());
  // Dividing the bytes left, rather than multiplying the count, keeps a huge count from
  // overflowing. With 30 bytes left and 12-byte points, 30 / 12 gives 2, so a count of 3 fails the
  // stream.
  if (count < 0 || static_cast<std::size_t>(count) > stream.Remaining() / itemBytes) {
    if (count != 0) stream.SetFailed();
    return 0;
  }
  return static_cast<std::size_t>(count);
}

}  // namespace

TRetreatOrder::TRetreatOrder(int32_t unitId, TActionResolver& resolver, std::vector<TVector3> points,
                             std::vector<int32_t> knownIds, TWorld& world)
    : TRouteOrder(unitId, resolver, kMovementKind),
      points_(std::move(points)),
      knownIds_(std::move(knownIds)),
      sight_(std::make_unique<TSightResolver>(world, &resolver)) {}

TRetreatOrder::TRetreatOrder(TDataStream& stream, TActionResolver& resolver, TIdMapper& ids)
    : TRouteOrder(stream, resolver, ids, kMovementKind),
      sight_(std::make_unique<TSightResolver>(resolver.GetWorld(), &resolver)) {
  ReadPoints(stream);
  ReadKnownIds(stream, ids);
}

// Defined here because the unique_ptr needs the complete TSightResolver to delete it, and the
// header only forward-declares that class.
TRetreatOrder::~TRetreatOrder() = default;

void TRetreatOrder::ReadPoints(TDataStream& stream) {
  const bool counted = stream.GetVersion() < kCountedPointsBelow;
  // The older layout changes only the size check here, 16 bytes a point instead of 12; the extra
  // count itself is left to point.Read.
  const std::size_t count = ReadCount(stream, counted ? kCountedPointBytes : kPointBytes);
  points_.resize(count);
  for (TVector3& point : points_) {
    point.Read(stream);
    RequireFinite(stream, point);
  }
}

void TRetreatOrder::ReadKnownIds(TDataStream& stream, TIdMapper& ids) {
  const std::size_t count = ReadCount(stream, sizeof(int32_t));
  knownIds_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) knownIds_.push_back(ids.ReadId(stream, GetResolver()->GetWorld()));
}

void TRetreatOrder::Write(TDataStream& stream) const {
  stream.WriteString(std::string(kName));
  TOrder::Write(stream);
  stream.WriteInt(static_cast<uint32_t>(points_.size()));
  for (const TVector3& point : points_) point.Write(stream);
  stream.WriteInt(static_cast<uint32_t>(knownIds_.size()));
  for (int32_t id : knownIds_) stream.WriteInt(static_cast<uint32_t>(id));
}

// The index is checked before use, so an empty list gives nullopt and Update ends the order
// instead of reading outside the vector.
std::optional<TVector3> TRetreatOrder::Destination() const {
  if (pointIndex_ < 0 || static_cast<std::size_t>(pointIndex_) >= points_.size()) return std::nullopt;
  return points_[static_cast<std::size_t>(pointIndex_)];
}

bool TRetreatOrder::Update(float now) {
  Combatant* unit = GetUnit();
  if (unit == nullptr) {
    IdleRest(now);
    return true;
  }
  if (!IsActive()) {
    reactionStart_ = now;
    StartOrder(*unit);
  } else {
    ClearFirstStep();
  }
  // With a start at 2.0 and a Reaction Time of 1.5, updates return false until now reaches 3.5
  // plus kTolerance. The update that ends the wait goes straight on to the walk.
  if (!moving_) {
    // The unit takes its Reaction Time to turn away.
    if (now < reactionStart_ + unit->GetType().GetReactionTime() + kTolerance) return false;
    moving_ = true;
    unit->SetStartTime(now);
  }
  const std::optional<TVector3> destination = Destination();
  // An order without a point has nowhere to lead: it ends as if arrived.
  if (!destination || unit->Position().IsWithin(*destination, kTolerance)) {
    IdleRest(now);
    return true;
  }
  return TRouteOrder::Update(now);
}

void RegisterRetreatOrderReaders() { RegisterOrderClass<TRetreatOrder>(TRetreatOrder::kName); }
