#include "sim/shot_probe.h"

#include <cmath>
#include <cstdint>

#include "sim/projectile.h"
#include "sim/shot_flight.h"
#include "sim/turn_simulator.h"
#include "world/weapon.h"

const float TShotProbe::kServerTick = TTurnSimulator::kServerStep;

namespace {

// A flight is given up after this many ticks, whatever the weapon's numbers.
constexpr int64_t kMaxTicks = 100000;

// Keeps projectiles quiet while the probe flies its shot, and gives the
// projectile pass's setting back afterwards.
class TQuietScope {
 public:
  TQuietScope() : before_(Projectile::IsQuiet()) { Projectile::SetQuiet(true); }
  ~TQuietScope() { Projectile::SetQuiet(before_); }
  TQuietScope(const TQuietScope&) = delete;
  TQuietScope& operator=(const TQuietScope&) = delete;

 private:
  bool before_;
};

}  // namespace

// Each contact is noted and the shot reacts to it as the bounce event of
// the turn makes it react; nothing in the world is touched.
class TShotProbe::TRecorder : public shot_flight::TContactHandler {
 public:
  explicit TRecorder(TShotProbe& probe) : probe_(&probe) {}

  void Struck(Projectile& /*shot*/, TGameObject& /*object*/, float /*contact*/) override {}

  void Bounced(Projectile& shot, TGameObject* object, float contact, const TVector3& normal,
               const std::string& surface) override {
    probe_->contacts_.push_back({object, shot.Position(), contact, surface});
    probe_->stretches_.back().to = contact;
    shot.Bounce(contact, normal, surface);
    probe_->stretches_.push_back({shot.GetTrajectory(), contact, contact});
    if (shot.IsDestroyed()) probe_->finalObject_ = object;
  }

 private:
  TShotProbe* probe_;
};

TShotProbe::TShotProbe(TWorld& world, const TWeaponType& weapon, const TVector3& start, const TVector3& direction,
                       const TGameObject* absent, float fireTime, float tick) {
  const TQuietScope quiet;
  Projectile shot(weapon, start, direction, fireTime, Projectile::TUnseen{});
  stretches_.push_back({shot.GetTrajectory(), fireTime, fireTime});
  end_ = start;
  endTime_ = fireTime;
  if (!(tick > 0.0f)) return;
  TRecorder recorder(*this);
  // The first tick that ends at or after the firing, as the turn clock
  // counts them.
  auto k = static_cast<int64_t>(std::ceil(fireTime / tick));
  float from = fireTime;
  for (int64_t ticks = 0; ticks < kMaxTicks && !shot.IsDestroyed(); ++ticks, ++k) {
    const float t = static_cast<float>(k) * tick;
    shot_flight::Fly(world, shot, from, t, recorder, absent);
    from = t;
  }
  wentOff_ = shot.IsDestroyed();
  end_ = shot.Position();
  endTime_ = from;
  stretches_.back().to = from;
}
