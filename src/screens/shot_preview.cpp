#include "screens/shot_preview.h"

#include <algorithm>
#include <cmath>

#include "app/text_utils.h"
#include "units/combatant.h"
#include "units/sight_resolver.h"
#include "world/game_object.h"
#include "world/trajectory.h"
#include "world/unit_type.h"
#include "world/weapon.h"

namespace {

// A curve is searched for its first hit in steps of about this length.
constexpr float kCurveStep = 0.25f;
// And never in more steps than these, whatever the weapon's numbers.
constexpr int32_t kMaxCurveSteps = 400;

TVector3 Along(const TVector3& from, const TVector3& direction, float length) {
  return TVector3(from.x + direction.x * length, from.y + direction.y * length, from.z + direction.z * length);
}

TVector3 UnitVector(const TVector3& from, const TVector3& to) {
  TVector3 d(to.x - from.x, to.y - from.y, to.z - from.z);
  const float length = d.Length();
  if (length > 0.0f) d.Divide(length);
  return d;
}

float FlatDistance(const TVector3& a, const TVector3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The first object on the curve of the path (restarted at time 0 at the
// stretch's start) before it has covered the flat distance to the target
// or fallen through the floor; end becomes where it meets it, or where the
// search stopped.
TGameObject* FirstHitOnCurve(TSightResolver& resolver, const TGameObject* excluded, const TTrajectory& path,
                             const TVector3& target, TVector3& end) {
  const float speed = path.GetHorizontalSpeed();
  end = path.GetStart();
  if (!(speed > 0.0f)) return nullptr;
  const float duration = FlatDistance(path.GetStart(), target) / speed;
  const float step = std::max(kCurveStep / path.GetSpeed(), duration / kMaxCurveSteps);
  TVector3 previous = path.GetStart();
  for (int32_t i = 1; i <= kMaxCurveSteps; ++i) {
    const float t = std::min(step * static_cast<float>(i), duration);
    const TVector3 sample = path.PositionAt(t);
    TVector3 impact;
    if (TGameObject* hit = resolver.FirstHit(excluded, previous, sample, impact)) {
      end = impact;
      return hit;
    }
    end = sample;
    if (sample.z < 0.0f || !(t < duration)) break;
    previous = sample;
  }
  return nullptr;
}

}  // namespace

TShotPreview::TShotPreview(TWorld& world, const Combatant& unit, const TVector3& endPoint, const TVector3& aim,
                           float warpRoute) {
  const TWeapon* weapon = unit.GetWeapon();
  if (weapon == nullptr || !weapon->IsRanged()) return;
  Trace(world, unit, endPoint, aim, warpRoute);
}

int32_t TShotPreview::CurvePieceCount(const TVector3& from, const TVector3& to) {
  return std::max(kMinCurvePieces, static_cast<int32_t>(from.DistanceTo(to) + 0.5f));
}

void TShotPreview::Trace(TWorld& world, const Combatant& unit, const TVector3& endPoint, const TVector3& aim,
                         float warpRoute) {
  const TWeapon& weapon = *unit.GetWeapon();
  const TUnitType& type = unit.GetType();
  const bool lobbed = weapon.IsAffectedByGravity();
  // Warp bolts and psychic blows reach their point whatever stands between.
  const bool reaching = type.IsWarpGunnerType() || type.IsPsykerType();
  const float range = weapon.GetRange();

  TVector3 direction;
  weapon.Aim(direction, endPoint, aim, unit.GetRadius(), false);
  const TVector3 firing = weapon.LaunchPoint(endPoint, direction, unit.GetRadius());
  TVector3 target = lobbed ? Along(firing, direction, kReachAhead) : aim;
  TTrajectory path(weapon.GetSpeed(), direction, firing, 0.0f, lobbed);
  const float flightTime = weapon.GetSpeed() > 0.0f ? range / weapon.GetSpeed() : 0.0f;

  TSightResolver resolver(world, nullptr);
  TVector3 start = firing;
  const TGameObject* excluded = &unit;
  float elapsed = 0.0f;
  for (int32_t round = 0; round < kMaxStretches; ++round) {
    TVector3 end;
    TGameObject* hit = nullptr;
    if (reaching) {
      // The line is cut at the weapon's reach, less what the warp route has
      // used of it.
      const float length = start.DistanceTo(target);
      const float reach = std::min(length, std::max(0.0f, range - warpRoute));
      end = length + warpRoute > range ? Along(start, UnitVector(start, target), reach) : target;
      TVector3 impact;
      hit = resolver.FirstHit(excluded, start, end, impact);
    } else if (lobbed) {
      hit = FirstHitOnCurve(resolver, excluded, path, target, end);
    } else {
      hit = resolver.FirstHit(excluded, start, target, end);
    }
    hit_ = hit;
    // A guardian's blow reaches no farther than its weapon.
    if (type.IsGuardianType() && start.DistanceTo(target) > range) hit_ = nullptr;
    stretches_.emplace_back(start, end);
    if (lobbed) {
      const int32_t n = CurvePieceCount(start, end);
      const float speed = path.GetHorizontalSpeed();
      const float duration = speed > 0.0f ? start.DistanceTo(end) / speed : 0.0f;
      for (int32_t k = 0; k < n; ++k) {
        pieces_.emplace_back(path.PositionAt(duration * static_cast<float>(k) / static_cast<float>(n)),
                             path.PositionAt(duration * static_cast<float>(k + 1) / static_cast<float>(n)));
      }
    } else {
      pieces_.emplace_back(start, end);
    }
    if (hit == nullptr || !weapon.IsTypeKind(hit->ActionName())) break;
    const float speed = path.GetHorizontalSpeed();
    if (!(speed > 0.0f)) break;
    elapsed += start.DistanceTo(end) / speed;
    if (flightTime < elapsed) break;
    const TVector3 onward = lobbed ? path.GetDirection() : UnitVector(start, end);
    // A shot that made no way at all cannot go on from where it stands.
    if (onward.Length() <= 0.0f) break;
    start = end;
    target = Along(start, onward, kReachAhead);
    excluded = hit;
    if (lobbed) path.Set(path.GetDirection(), start, 0.0f);
  }
}

std::string HitChanceText(float endurance, float damage) {
  float chance = damage > 0.0f ? (damage * 1.5f - endurance) / damage * 100.0f : 0.0f;
  if (!(chance > 0.0f)) chance = 0.0f;
  if (chance > 100.0f) chance = 100.0f;
  return FloatToString(endurance, 0) + "(" + FloatToString(chance, 0) + "%)";
}
