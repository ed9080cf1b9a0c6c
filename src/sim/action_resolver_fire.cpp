// Shooting: aimed shots, the warp gunner's volley, psychic strikes and
// close-combat blows. Every aimed direction is turned aside by the firer's
// spread, so two identical shots rarely land on the same spot.
#include <cmath>
#include <limits>

#include "app/random.h"
#include "sim/action_resolver.h"
#include "sim/damage_event.h"
#include "sim/unit_events.h"
#include "sim/world.h"
#include "sim/world_events.h"
#include "units/combatant.h"
#include "units/combatant_list.h"
#include "units/reaction_manager.h"
#include "units/sight_resolver.h"
#include "world/map.h"
#include "world/unit_type.h"
#include "world/weapon.h"

namespace {

constexpr float kFullTurn = 6.28318f;

TVector3 Cross(const TVector3& a, const TVector3& b) {
  return TVector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// The coordinate axis along which the direction has the smallest share;
// the earlier axis on a tie.
TVector3 LeastAxis(const TVector3& d) {
  const float ax = std::fabs(d.x);
  const float ay = std::fabs(d.y);
  const float az = std::fabs(d.z);
  if (ax <= ay && ax <= az) return TVector3(1.0f, 0.0f, 0.0f);
  if (ay <= az) return TVector3(0.0f, 1.0f, 0.0f);
  return TVector3(0.0f, 0.0f, 1.0f);
}

TVector3 UnitVectorBetween(const TVector3& from, const TVector3& to) {
  TVector3 d(to.x - from.x, to.y - from.y, to.z - from.z);
  d.Normalise();
  return d;
}

// The two axes square to the direction along which a spread turns it.
void SpreadAxes(const TVector3& direction, TVector3& u, TVector3& v) {
  // The axis with the smallest share is the furthest from parallel, so the cross product keeps a
  // usable length; a fixed axis would give a zero vector for a direction lying along it. Straight
  // up, (0, 0, 1), picks the x axis: u becomes (0, 1, 0) and v (1, 0, 0).
  u = Cross(direction, LeastAxis(direction));
  u.Normalise();
  v = Cross(u, direction);
  v.Normalise();
}

// Every turn aside, drawn or chosen: by the size towards the angle about
// the direction, measured from its first spread axis.
void TurnAside(TVector3& direction, float size, float angle) {
  TVector3 u;
  TVector3 v;
  SpreadAxes(direction, u, v);
  // u and v are square to the direction, so with a direction of unit length the size is the
  // tangent of the angle turned: 0.1 turns it by about 5.7 degrees, and no finite size reaches 90.
  direction.x += size * (std::cos(angle) * u.x + std::sin(angle) * v.x);
  direction.y += size * (std::cos(angle) * u.y + std::sin(angle) * v.y);
  direction.z += size * (std::cos(angle) * u.z + std::sin(angle) * v.z);
  direction.Normalise();
}

}  // namespace

void TActionResolver::DeviateDirection(TVector3& direction, float spread) {
  TRandom& random = *GetRandom();
  // The first draw lies in [0, 1); its complement lies in (0, 1], where the
  // logarithm is always finite.
  const float r1 = 1.0f - random.Float(1.0f);
  const float r2 = random.Float(1.0f);
  // r1 = 0.5 gives exactly the spread, so about half the shots fall inside it and half outside. r1
  // = 1 leaves the direction as it was, and r1 = 1/16 gives twice the spread.
  const float size = spread * std::sqrt(-std::log(r1) / std::log(2.0f));
  TurnAside(direction, size, r2 * kFullTurn);
}

void TActionResolver::TurnSideways(TVector3& direction, float amount) {
  // Level and square to the direction, to its left: up crossed with it.
  TVector3 left(-direction.y, direction.x, 0.0f);
  if (!(left.Length() > 0.0f)) return;
  left.Normalise();
  TVector3 u;
  TVector3 v;
  SpreadAxes(direction, u, v);
  // left is square to the direction and so lies in the plane of u and v; its parts along them give
  // the angle that TurnAside expects. Its z is 0, so the z products drop out.
  float angle = std::atan2(left.x * v.x + left.y * v.y, left.x * u.x + left.y * u.y);
  // A negative amount turns right: -0.2 becomes a size of 0.2 half a turn further round.
  if (amount < 0.0f) angle += 0.5f * kFullTurn;
  TurnAside(direction, std::fabs(amount), angle);
}

// Aims without spread or random draws, from a given position rather than the unit's own. The unit
// must carry a weapon.
TVector3 TActionResolver::AimFrom(TWorld& world, const Combatant& unit, const TVector3& from, const TVector3& target) {
  const TWeapon& weapon = *unit.GetWeapon();
  bool high = false;
  if (weapon.IsAffectedByGravity()) {
    TSightResolver sight(world, nullptr);
    high = sight.TakesHighArc(unit, from, target);
  }
  TVector3 direction;
  weapon.Aim(direction, from, target, unit.GetRadius(), high);
  direction.Normalise();
  return direction;
}

// The unit's accuracy serves as the spread, so a larger value means wilder shots. Each call draws
// anew.
TVector3 TActionResolver::AimedDirection(Combatant& unit, const TVector3& target) const {
  TVector3 direction = AimFrom(*world_, unit, unit.Position(), target);
  DeviateDirection(direction, unit.GetAccuracy());
  return direction;
}

// Expects a weapon. One call charges one shot's ammunition, however many points a volley covers.
void TActionResolver::RecordShot(Combatant& unit, float t) {
  Record(std::make_unique<TAnimationEvent>(t, unit, *world_, std::string("Fire")));
  Record(std::make_unique<TAmmoEvent>(t, unit, *world_, -unit.GetWeapon()->GetAmmoPerShot()));
}

bool TActionResolver::HasShotReady(const Combatant& unit) const { return unit.HasRoundsForAShot(); }

void TActionResolver::FireWeapon(Combatant& unit, const TVector3& target, float t) {
  if (unit.GetWeapon() == nullptr) return;
  if (unit.GetType().IsWarpGunnerType()) {
    unit.FireAt(target, t);
  } else {
    unit.Fire(AimedDirection(unit, target), t, &world_->GetMap());
  }
  RecordShot(unit, t);
}

// points holds the launch point, the target and the further points: one more entry than directions
// and arrivals, which have one entry per leg.
void TActionResolver::FireWarpAttack(Combatant& unit, const TVector3& target, const std::vector<TVector3>& further,
                                     float t, float routeStart) {
  const TWeapon* weapon = unit.GetWeapon();
  if (weapon == nullptr) return;
  std::vector<TVector3> directions;
  directions.reserve(further.size() + 1);
  directions.push_back(AimedDirection(unit, target));
  std::vector<TVector3> points;
  points.reserve(further.size() + 2);
  points.push_back(weapon->LaunchPoint(unit.Position(), directions.front(), unit.GetRadius()));
  points.push_back(target);
  for (const TVector3& point : further) {
    // Each leg starts from the intended point, not from where the previous turned-aside leg would
    // end, so errors do not add up along the route.
    TVector3 direction = UnitVectorBetween(points.back(), point);
    DeviateDirection(direction, unit.GetAccuracy());
    directions.push_back(direction);
    points.push_back(point);
  }
  // A weapon that does not fly reaches every point at once.
  const float speed = weapon->GetSpeed();
  std::vector<float> arrivals;
  arrivals.reserve(directions.size());
  float travelled = 0.0f;
  for (std::size_t k = 1; k < points.size(); ++k) {
    // Arrivals count the whole route so far: legs of 6 and 4 at speed 2 from a routeStart of 1
    // arrive at 4 and 6.
    travelled += points[k].DistanceTo(points[k - 1]);
    arrivals.push_back(speed > 0.0f ? routeStart + travelled / speed : routeStart);
  }
  unit.FireWarpVolley(routeStart, directions, arrivals);
  RecordShot(unit, t);
}

Combatant* TActionResolver::PickPsychicVictim(Combatant& unit, const TVector3& point, bool& struck) const {
  struck = false;
  Combatant* victim = nullptr;
  float nearest = std::numeric_limits<float>::max();
  const TCombatantList& units = world_->GetUnits();
  for (int32_t i = 0; i < units.Count(); ++i) {
    TGameObject* object = units.At(i);
    if (object == nullptr || object->TypeName() != Combatant::kTypeName) continue;
    auto* candidate = static_cast<Combatant*>(object);
    if (candidate->GetOwner() == unit.GetOwner()) continue;
    const float distance = candidate->Position().DistanceTo(point);
    if (distance < nearest) {
      nearest = distance;
      victim = candidate;
    }
  }
  if (victim == nullptr) return nullptr;
  // Certain at the point itself, then 20 less per unit of distance: 50 at 2.5, and negative beyond
  // 5, where the draw cannot succeed. The victim is returned either way, so callers must check
  // struck too.
  const float chance = 100.0f - 20.0f * nearest;
  struck = GetRandom()->Float(100.0f) <= chance;
  return victim;
}

// A strike that misses or finds no enemy still records the shot and its ammunition; without a shot
// ready nothing is recorded.
void TActionResolver::FirePsychic(Combatant& unit, const TVector3& point, float t) {
  if (!HasShotReady(unit)) return;
  bool struck = false;
  Combatant* victim = PickPsychicVictim(unit, point, struck);
  if (victim != nullptr && struck) {
    victim->SetPsychicAttack(true);
    const float share = 1.0f - victim->GetType().GetPsychicResistance();
    const float base = unit.GetWeapon()->GetDamage() * share;
    // A weapon damage of 40 against a resistance of 0.25 makes a base of 30, so the strike does
    // between 15 and 45.
    const float damage = GetRandom()->FloatRange(0.5f * base, 1.5f * base);
    Record(std::make_unique<TPsychicDamageEvent>(t, *victim, *world_, damage));
  }
  RecordShot(unit, t);
}

// Picks its victim and pays for the shot as FirePsychic does, but a hit halts the victim and
// cancels its orders instead of recording damage.
void TActionResolver::FirePsychicAttack(Combatant& unit, const TVector3& point, float t) {
  if (!HasShotReady(unit)) return;
  bool struck = false;
  Combatant* victim = PickPsychicVictim(unit, point, struck);
  if (victim != nullptr && struck) {
    victim->SetPsychicAttack(true);
    StopActions(*victim, t);
    if (reactions_ != nullptr) reactions_->CancelUnitOrders(victim->GetId());
  }
  RecordShot(unit, t);
}

// Records no ammunition use. An attacker without a weapon still records a blow, of 0 damage; a
// weapon damage of 20 gives 10 to 30.
void TActionResolver::CloseCombatHit(Combatant& attacker, TGameObject& target, float t) {
  const TWeapon* weapon = attacker.GetWeapon();
  const float damage = weapon == nullptr ? 0.0f : weapon->GetDamage();
  const float amount = GetRandom()->FloatRange(0.5f * damage, 1.5f * damage);
  Record(std::make_unique<TDamageEvent>(t, target, *world_, amount));
}

void TActionResolver::KillUnit(Combatant& unit, float t) {
  // The extra 1000 makes up for the armour taken off a blow, so the damage still exceeds the
  // endurance for armour below 1000.
  Record(std::make_unique<TDamageEvent>(t, unit, *world_, unit.GetEndurance() + 1000.0f));
}
