#include "sim/projectile_system.h"

#include <algorithm>

#include "display/bounding_box.h"
#include "sim/damage_event.h"
#include "sim/event_list.h"
#include "sim/projectile.h"
#include "sim/projectile_events.h"
#include "sim/world.h"
#include "sim/shield.h"
#include "world/terrain_object.h"

namespace {

bool gPassRunning = false;

// Keeps the projectile-pass flag and the projectiles' quiet flag set for
// the pass, whatever way it is left.
class TPassScope {
 public:
  TPassScope() {
    gPassRunning = true;
    Projectile::SetQuiet(true);
  }
  ~TPassScope() {
    Projectile::SetQuiet(false);
    gPassRunning = false;
  }
  TPassScope(const TPassScope&) = delete;
  TPassScope& operator=(const TPassScope&) = delete;
};

}  // namespace

// A contact becomes events of the turn: the damage of a strike (when the
// object can take it and the shot deals it), then the bounce.
class TProjectileSystem::TEventRecorder : public shot_flight::TContactHandler {
 public:
  explicit TEventRecorder(TProjectileSystem& system) : system_(&system) {}

  void Struck(Projectile& shot, TGameObject& object, float contact) override {
    if (object.IsDestroyed() || !(shot.HitDamage() > 0.0f)) return;
    system_->Record(std::make_unique<TDamageEvent>(std::max(contact, system_->lastTime_), object, *system_->world_,
                                                   shot.RollDamage()));
  }
  void Bounced(Projectile& shot, TGameObject* /*object*/, float contact, const TVector3& normal,
               const std::string& surface) override {
    system_->Record(
        std::make_unique<TBounceEvent>(contact, shot, &system_->world_->GetProjectiles(), normal, surface));
  }

 private:
  TProjectileSystem* system_;
};

TProjectileSystem::TProjectileSystem(TWorld& world, TEventList& events) : world_(&world), events_(&events) {}

bool TProjectileSystem::IsRunning() { return gPassRunning; }

void TProjectileSystem::Reset(float t) {
  started_ = true;
  prevTime_ = t;
  lastTime_ = t;
}

void TProjectileSystem::Update(float t) {
  if (!started_) {
    lastTime_ = t;
    prevTime_ = t;
  }
  {
    const TPassScope pass;
    TEventRecorder recorder(*this);
    TObjectList& shots = world_->GetProjectiles();
    // Shots made during the pass (none are: fragments come with the new
    // objects of the step) would be flown from their firing time next time.
    const int32_t count = shots.Count();
    for (int32_t i = 0; i < count; ++i) {
      TGameObject* object = shots.GetAt(i);
      if (object == nullptr || object->TypeName() != Projectile::kTypeName) continue;
      auto& shot = static_cast<Projectile&>(*object);
      if (shot.IsDestroyed() || !shot.GetCollisionFlag()) continue;
      shot_flight::Fly(*world_, shot, FlightStart(shot), t, recorder);
    }
  }
  prevTime_ = lastTime_;
  lastTime_ = t;
  started_ = true;
}

float TProjectileSystem::FlightStart(const Projectile& shot) const {
  const float launch = shot.GetFireTime();
  if (launch > lastTime_) return launch;
  const float own = shot.GetCreationTime();
  // Flown up to the last update already, unless it was fired during the
  // previous tick after that tick's pass.
  if (own <= prevTime_ || own >= lastTime_) return lastTime_;
  return launch;
}

void TProjectileSystem::Record(std::unique_ptr<TEvent> event) { events_->Add(std::move(event)); }
