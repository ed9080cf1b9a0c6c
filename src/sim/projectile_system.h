// Flies every projectile of the world during a simulated tick and turns what
// the shots meet into events: Damage when a shot strikes an object, Bounce
// when it glances off (or off the ground). How a shot flies and what it
// meets is the shot flight's (sim/shot_flight.h).
#pragma once

#include <cstdint>
#include <memory>

#include "sim/shot_flight.h"

class Projectile;
class TEvent;
class TEventList;
class TWorld;

class TProjectileSystem {
 public:
  static constexpr float kSubStepDistance = shot_flight::kSubStepDistance;
  static constexpr int kMaxHalvings = shot_flight::kMaxHalvings;
  static constexpr float kContactPrecision = shot_flight::kContactPrecision;

  // Times 0, not started. Neither is owned.
  TProjectileSystem(TWorld& world, TEventList& events);
  TProjectileSystem(const TProjectileSystem&) = delete;
  TProjectileSystem& operator=(const TProjectileSystem&) = delete;

  // A turn begins at t: both times are t.
  void Reset(float t);
  // Flies every shot in flight up to t, recording its hits; the first update
  // without a reset starts at t.
  void Update(float t);

  using TSubSteps = shot_flight::TSubSteps;
  static TSubSteps SubStepsOf(float from, float t, float speed) { return shot_flight::SubStepsOf(from, t, speed); }

  // Whether a projectile pass is running now.
  static bool IsRunning();

  float GetLastTime() const { return lastTime_; }
  float GetPrevTime() const { return prevTime_; }
  bool IsStarted() const { return started_; }

 private:
  class TEventRecorder;

  // The time from which the shot still has to be flown.
  float FlightStart(const Projectile& shot) const;
  // Recording applies the event at once.
  void Record(std::unique_ptr<TEvent> event);

  TWorld* world_;
  TEventList* events_;
  float lastTime_ = 0.0f;
  float prevTime_ = 0.0f;
  bool started_ = false;
};
