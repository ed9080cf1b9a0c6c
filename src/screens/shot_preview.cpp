#include "screens/shot_preview.h"

#include <algorithm>

#include "app/text_utils.h"
#include "sim/action_resolver.h"
#include "sim/projectile.h"
#include "sim/shot_probe.h"
#include "units/combatant.h"
#include "units/sight_resolver.h"
#include "world/game_object.h"
#include "world/map.h"
#include "world/terrain_object.h"
#include "sim/world.h"
#include "world/trajectory.h"
#include "world/unit_type.h"
#include "world/weapon.h"

namespace {

// A unit this near the end of its orders fires where it stands.
constexpr float kSamePlace = 0.001f;

TVector3 Along(const TVector3& from, const TVector3& direction, float length) {
  return TVector3(from.x + direction.x * length, from.y + direction.y * length, from.z + direction.z * length);
}

TVector3 UnitVector(const TVector3& from, const TVector3& to) {
  TVector3 d(to.x - from.x, to.y - from.y, to.z - from.z);
  const float length = d.Length();
  if (length > 0.0f) d.Divide(length);
  return d;
}

// What a contact strikes: its object, or the terrain where the shot meets
// the ground.
TGameObject* StruckObject(const TWorld& world, const TShotProbe::TContact& contact) {
  if (contact.object != nullptr) return contact.object;
  return world.GetMap().TopObjectAt(contact.at);
}

}  // namespace

std::vector<TVector3> CourseOf(const TShotPreview& preview) {
  std::vector<TVector3> points;
  for (const TShotPreview::TSegment& piece : preview.GetPieces()) points.push_back(piece.first);
  if (!preview.GetPieces().empty()) points.push_back(preview.GetPieces().back().second);
  return points;
}

TShotPreview::TShotPreview(TWorld& world, const Combatant& unit, const TVector3& endPoint, const TVector3& aim,
                           float warpRoute, float sideways) {
  const TWeapon* weapon = unit.GetWeapon();
  if (weapon == nullptr || !weapon->IsRanged()) return;
  Trace(world, unit, endPoint, aim, warpRoute, sideways);
}

std::vector<std::unique_ptr<TShotPreview>> TShotPreview::SpreadEdges(TWorld& world, const Combatant& unit,
                                                                     const TVector3& endPoint,
                                                                     const TVector3& aim) {
  std::vector<std::unique_ptr<TShotPreview>> edges;
  const TWeapon* weapon = unit.GetWeapon();
  const TUnitType& type = unit.GetType();
  if (weapon == nullptr || !weapon->IsRanged() || !weapon->IsAffectedByGravity() || type.IsWarpGunnerType() ||
      type.IsPsykerType() || !(unit.GetAccuracy() > 0.0f)) {
    return edges;
  }
  for (const float side : {1.0f, -1.0f}) {
    edges.push_back(std::make_unique<TShotPreview>(world, unit, endPoint, aim, 0.0f, side * unit.GetAccuracy()));
  }
  return edges;
}

std::unique_ptr<TShotPreview> TShotPreview::LineOfFire(TWorld& world, const Combatant& unit, const TVector3& endPoint,
                                                      TGameObject& target) {
  std::unique_ptr<TShotPreview> preview(new TShotPreview());
  const TVector3 from = unit.GetFiringPointAt(endPoint);
  TVector3 to;
  target.GetAimPoint(to);
  TSightResolver sight(world, nullptr);
  TGameObject* blocker = sight.LineOfFireBlocker(unit, from, target);
  preview->hit_ = blocker != nullptr ? blocker : &target;
  preview->stretches_.emplace_back(from, to);
  preview->pieces_.emplace_back(from, to);
  return preview;
}

int32_t TShotPreview::CurvePieceCount(const TVector3& from, const TVector3& to) {
  return std::max(kMinCurvePieces, static_cast<int32_t>(from.DistanceTo(to) + 0.5f));
}

void TShotPreview::Trace(TWorld& world, const Combatant& unit, const TVector3& endPoint, const TVector3& aim,
                         float warpRoute, float sideways) {
  const TUnitType& type = unit.GetType();
  // Warp bolts and psychic blows reach their point whatever stands between.
  if (type.IsWarpGunnerType() || type.IsPsykerType()) {
    TraceReach(world, unit, endPoint, aim, warpRoute);
  } else {
    TraceFlight(world, unit, endPoint, aim, sideways);
  }
}

void TShotPreview::TraceReach(TWorld& world, const Combatant& unit, const TVector3& endPoint, const TVector3& aim,
                              float warpRoute) {
  const TWeapon& weapon = *unit.GetWeapon();
  const float range = weapon.GetRange();
  TVector3 direction;
  weapon.Aim(direction, endPoint, aim, unit.GetRadius(), false);
  const TVector3 start = weapon.LaunchPoint(endPoint, direction, unit.GetRadius());
  // The line is cut at the weapon's reach, less what the warp route has
  // used of it.
  const float length = start.DistanceTo(aim);
  const float reach = std::min(length, std::max(0.0f, range - warpRoute));
  const TVector3 end = length + warpRoute > range ? Along(start, UnitVector(start, aim), reach) : aim;
  TSightResolver resolver(world, nullptr);
  TVector3 impact;
  hit_ = resolver.FirstHit(&unit, start, end, impact);
  stretches_.emplace_back(start, end);
  pieces_.emplace_back(start, end);
}

void TShotPreview::TraceFlight(TWorld& world, const Combatant& unit, const TVector3& endPoint, const TVector3& aim,
                               float sideways) {
  const TWeapon& weapon = *unit.GetWeapon();
  // Aimed and turned aside as the turn aims and turns its shots.
  TVector3 direction = TActionResolver::AimFrom(world, unit, endPoint, aim);
  if (sideways != 0.0f) TActionResolver::TurnSideways(direction, sideways);
  const TVector3 firing = weapon.LaunchPoint(endPoint, direction, unit.GetRadius());
  // A unit that fires where it stands is in the way of its own round when
  // it comes back; one that walks first has left its place by then.
  const bool staysPut = unit.Position().DistanceTo(endPoint) < kSamePlace;
  const TShotProbe probe(world, weapon.GetType(), firing, direction, staysPut ? nullptr : &unit);
  end_ = probe.GetEnd();
  const bool lobbed = weapon.IsAffectedByGravity();
  const std::vector<TShotProbe::TContact>& contacts = probe.GetContacts();
  const std::vector<TShotProbe::TStretch>& stretches = probe.GetStretches();
  for (std::size_t i = 0; i < stretches.size() && stretches_.size() < kMaxStretches; ++i) {
    const TShotProbe::TStretch& stretch = stretches[i];
    // A shot stopped where it struck, or come to rest, has nothing more to
    // show.
    if (!(stretch.to > stretch.from) || !(stretch.path.GetSpeed() > 0.0f)) continue;
    stretches_.emplace_back(stretch.Start(), stretch.End());
    hit_ = i < contacts.size() ? StruckObject(world, contacts[i]) : nullptr;
    AddPieces(stretch, lobbed);
  }
  if (lobbed) NoteFirstContact(world, contacts);
  // Struck as it leaves the muzzle, a grenade goes off in the thrower's
  // hands.
  if (weapon.GetType().IsGrenade() && !contacts.empty() && contacts.front().time - probe.GetStretches().front().from <
                                                               Projectile::kFiringInstant) {
    inHands_ = true;
    end_ = TVector3(endPoint.x, endPoint.y, weapon.GetFiringHeight());
  }
  // A guardian's blow reaches no farther than its weapon.
  if (unit.GetType().IsGuardianType() && firing.DistanceTo(aim) > weapon.GetRange()) hit_ = nullptr;
}

void TShotPreview::NoteFirstContact(const TWorld& world, const std::vector<TShotProbe::TContact>& contacts) {
  hit_ = nullptr;
  if (contacts.empty()) return;
  const TShotProbe::TContact& first = contacts.front();
  firstContact_ = TFirstContact{first.at, StruckObject(world, first)};
  // Only the ground sends a round on the way it came down; anything else
  // struck first throws it back.
  const auto* tile = dynamic_cast<const TTerrainObject*>(firstContact_->object);
  const bool ground = first.object == nullptr || (tile != nullptr && tile->IsGround());
  if (!ground) {
    hit_ = firstContact_->object;
    fallsBack_ = true;
  }
}

void TShotPreview::AddPieces(const TShotProbe::TStretch& stretch, bool curved) {
  const TVector3 start = stretch.Start();
  const TVector3 end = stretch.End();
  if (!curved) {
    pieces_.emplace_back(start, end);
    return;
  }
  const int32_t n = CurvePieceCount(start, end);
  const float duration = stretch.to - stretch.from;
  auto at = [&](int32_t k) {
    return stretch.path.PositionAt(stretch.from + duration * static_cast<float>(k) / static_cast<float>(n));
  };
  for (int32_t k = 0; k < n; ++k) pieces_.emplace_back(at(k), at(k + 1));
}

std::string HitChanceText(float endurance, float damage) {
  float chance = damage > 0.0f ? (damage * 1.5f - endurance) / damage * 100.0f : 0.0f;
  if (!(chance > 0.0f)) chance = 0.0f;
  if (chance > 100.0f) chance = 100.0f;
  return FloatToString(endurance, 0) + "(" + FloatToString(chance, 0) + "%)";
}
