// The answer a real turn gives: a projectile put into the world and played
// by the turn's projectile pass, tick by tick, until it goes off. What it
// bounced off and struck is read back from the events the pass recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/damage_event.h"
#include "sim/event_list.h"
#include "sim/projectile.h"
#include "sim/projectile_events.h"
#include "sim/projectile_system.h"
#include "world/weapon.h"
#include "sim/world.h"

namespace shot_oracle {

struct TBounce {
  float time = 0.0f;
  std::string surface;
  // Where the shot bounced, known when it was the only bounce of its tick
  // and the shot flew on: its new course starts there.
  bool placed = false;
  TVector3 at;
};

struct TSimulatedShot {
  std::vector<TBounce> bounces;
  // The objects struck for damage, in order (shots without damage strike
  // none).
  std::vector<int32_t> struckIds;
  TVector3 end;
  bool wentOff = false;
};

// The weapon's shot from start along direction, fired at time 0 and played
// in ticks that end at the whole multiples of `tick`, for at most `limit`
// time. The spent shot stays in the world's projectile list.
inline TSimulatedShot Simulate(TWorld& world, const TWeaponType& weapon, const TVector3& start,
                               const TVector3& direction, float tick, float limit = 20.0f) {
  world.Add(std::make_unique<Projectile>(weapon, start, direction, 0.0f));
  TObjectList& shots = world.GetProjectiles();
  auto& shot = static_cast<Projectile&>(*shots.GetAt(shots.Count() - 1));
  TEventList events;
  TProjectileSystem system(world, events);
  system.Reset(0.0f);
  TSimulatedShot result;
  int32_t read = 0;
  for (int64_t k = 1; !shot.IsDestroyed() && static_cast<float>(k) * tick <= limit; ++k) {
    system.Update(static_cast<float>(k) * tick);
    const std::size_t before = result.bounces.size();
    for (; read < events.GetEventCount(); ++read) {
      const TEvent* event = events.GetEvent(read);
      if (event->TypeName() == TBounceEvent::kTypeName) {
        const auto* bounce = static_cast<const TBounceEvent*>(event);
        result.bounces.push_back({bounce->GetTime(), bounce->GetName(), false, TVector3()});
      } else if (event->TypeName() == TDamageEvent::kTypeName) {
        result.struckIds.push_back(static_cast<const TDamageEvent*>(event)->GetTargetId());
      }
    }
    if (result.bounces.size() == before + 1 && !shot.IsDestroyed() &&
        shot.GetTrajectory().GetStartTime() == result.bounces.back().time) {
      result.bounces.back().placed = true;
      result.bounces.back().at = shot.GetTrajectory().GetStart();
    }
  }
  result.end = shot.Position();
  result.wentOff = shot.IsDestroyed();
  return result;
}

}  // namespace shot_oracle
