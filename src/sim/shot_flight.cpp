#include "sim/shot_flight.h"

#include <algorithm>
#include <vector>

#include "sim/projectile.h"
#include "sim/shield.h"
#include "display/bounding_box.h"
#include "world/terrain_object.h"
#include "sim/world.h"

namespace shot_flight {
namespace {

// Surface name of a bounce off the ground or off an object without one.
const std::string kNormalSurface = "normal";

// The shot placed where its path is at the time, without anything else of
// its update (no path re-aim, no range check).
void PlaceAt(Projectile& shot, float time) {
  TVector3 where;
  shot.PositionAt(where, time);
  shot.SetPosition(where);
}

bool IsGroundTile(const TGameObject& object) {
  return object.TypeName() == TTerrainObject::kTypeName && static_cast<const TTerrainObject&>(object).IsGround();
}

// The box the shot sweeps between two points, grown by its size.
TBoundingBox SweptBox(const TVector3& from, const TVector3& to, float radius) {
  const TVector3 low(std::min(from.x, to.x) - radius, std::min(from.y, to.y) - radius,
                     std::min(from.z, to.z) - radius);
  const TVector3 high(std::max(from.x, to.x) + radius, std::max(from.y, to.y) + radius,
                      std::max(from.z, to.z) + radius);
  return TBoundingBox(low, high);
}

bool MayStrike(const Projectile& shot, const TGameObject& candidate) {
  if (&candidate == &shot) return false;
  const std::string_view type = candidate.TypeName();
  if (type == Projectile::kTypeName) return false;
  if (type != Shield::kTypeName) return true;
  // A shot fired from inside a shield leaves through it.
  TVector3 origin;
  shot.PositionAt(origin, shot.GetTrajectory().GetStartTime());
  return candidate.GetRadius() < candidate.Position().DistanceTo(origin);
}

// The first moment within (t0, t1] at which the shot overlaps the object.
float ContactTime(Projectile& shot, TGameObject& candidate, float t0, float t1) {
  float clear = t0;
  float touching = t1;
  for (int i = 0; i < kMaxHalvings && touching - clear >= kContactPrecision; ++i) {
    const float middle = (clear + touching) / 2.0f;
    PlaceAt(shot, middle);
    if (shot.GetLofVolume().AnyIntersects(candidate.GetLofVolume())) {
      touching = middle;
    } else {
      clear = middle;
    }
  }
  return touching;
}

// The direction of the surface the shot touches at the contact.
TVector3 ContactNormal(Projectile& shot, TGameObject& candidate, float contact) {
  TVector3 normal(0.0f, 0.0f, 1.0f);
  if (IsGroundTile(candidate)) return normal;
  // The contact found last by the search may be a miss: touch again at the
  // contact so the surface is taken from there.
  PlaceAt(shot, contact);
  shot.GetLofVolume().AnyIntersects(candidate.GetLofVolume());
  shot.GetLofVolume().HitNormal(candidate.GetLofVolume(), normal);
  return normal;
}

void Bounce(Projectile& shot, TGameObject* object, float contact, float t1, const TVector3& normal,
            const std::string& surface, TContactHandler& handler) {
  PlaceAt(shot, contact);
  handler.Bounced(shot, object, contact, normal, surface);
  PlaceAt(shot, t1);
}

// At most one contact between the sub-step times, the shot standing where
// its path is at t1.
void TestHits(TWorld& world, Projectile& shot, float t0, float t1, TContactHandler& handler,
              const TGameObject* absent) {
  if (shot.IsDestroyed()) return;
  TVector3 start;
  shot.PositionAt(start, t0);
  const TVector3 end = shot.Position();
  std::vector<TGameObject*> candidates;
  world.CollectInArea(candidates, SweptBox(start, end, shot.GetRadius()));
  std::stable_sort(candidates.begin(), candidates.end(), [&start](const TGameObject* a, const TGameObject* b) {
    return a->Position().DistanceTo(start) < b->Position().DistanceTo(start);
  });
  for (TGameObject* candidate : candidates) {
    if (candidate == absent || !MayStrike(shot, *candidate)) continue;
    if (!shot.GetLofVolume().AnyIntersects(candidate->GetLofVolume())) continue;
    const float contact = ContactTime(shot, *candidate, t0, t1);
    handler.Struck(shot, *candidate, contact);
    const TVector3 normal = ContactNormal(shot, *candidate, contact);
    Bounce(shot, candidate, contact, t1, normal, candidate->ActionName(), handler);
    return;
  }
  if (shot.Position().z < shot.GetRadius()) {
    Bounce(shot, nullptr, t1, t1, TVector3(0.0f, 0.0f, 1.0f), kNormalSurface, handler);
  }
}

}  // namespace

TSubSteps SubStepsOf(float from, float t, float speed) {
  TSubSteps steps;
  // Weapons without speed are refused when the rules load; a shot of one
  // could not move anyway.
  if (!(speed > 0.0f)) return steps;
  steps.step = kSubStepDistance / speed;
  steps.first = static_cast<int64_t>((from + steps.step / 2.0f) / steps.step);
  steps.last = static_cast<int64_t>((t + steps.step / 2.0f) / steps.step);
  return steps;
}

void Fly(TWorld& world, Projectile& shot, float from, float t, TContactHandler& handler,
         const TGameObject* absent) {
  const TSubSteps steps = SubStepsOf(from, t, shot.GetWeaponSpeed());
  float previous = from;
  for (int64_t k = steps.first + 1; k <= steps.last; ++k) {
    if (shot.IsDestroyed()) break;
    const float now = k == steps.last ? t : static_cast<float>(k) * steps.step;
    if (shot.IsOutOfRange(now)) break;
    shot.Update(now);
    TestHits(world, shot, previous, now, handler, absent);
    previous = now;
  }
  shot.Update(t);
}

}  // namespace shot_flight
