// A shot flown ahead of time: the weapon's projectile, unseen and unheard,
// flown through the world tick by tick and sub-step by sub-step exactly as
// the turn's projectile pass flies it (sim/shot_flight.h), bouncing,
// ricocheting off force fields and going off as the real shot would, but
// touching nothing: no damage is dealt and no event is recorded. Whoever
// wants to know where a shot would go (the computer side choosing its aim,
// the screen previewing a shot) asks the probe, so that they agree with the
// shot itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/vector3.h"
#include "world/trajectory.h"

class TGameObject;
class TWeaponType;
class TWorld;

class TShotProbe {
 public:
  // The step of the turn clock that plays a turn out for real.
  static const float kServerTick;

  // What the shot met.
  struct TContact {
    // Null for the ground below the map's objects.
    TGameObject* object = nullptr;
    TVector3 at;
    float time = 0.0f;
    // The surface's name: the object's material, "normal" for the ground.
    std::string surface;
  };
  // A piece of the flight along one path, between two contacts (or the
  // firing and the flight's end).
  struct TStretch {
    TTrajectory path;
    float from = 0.0f;
    float to = 0.0f;
    TVector3 Start() const { return path.PositionAt(from); }
    TVector3 End() const { return path.PositionAt(to); }
  };

  // The weapon's shot from start along direction, fired at fireTime and
  // flown in the turn clock's ticks of the given length (ticks fall on the
  // whole multiples of it). `absent` (may be null) is passed through as if
  // it were not there: the firer, who will have moved on.
  TShotProbe(TWorld& world, const TWeaponType& weapon, const TVector3& start, const TVector3& direction,
             const TGameObject* absent, float fireTime = 0.0f, float tick = kServerTick);

  // In the order met.
  const std::vector<TContact>& GetContacts() const { return contacts_; }
  // One more than the contacts: each contact ends a stretch and starts the
  // next, and the last runs to the flight's end.
  const std::vector<TStretch>& GetStretches() const { return stretches_; }
  // Null when the shot met nothing.
  const TContact* FirstContact() const { return contacts_.empty() ? nullptr : &contacts_.front(); }
  // Where the shot stood when its flight ended, and when.
  const TVector3& GetEnd() const { return end_; }
  float GetEndTime() const { return endTime_; }
  // Whether it went off (a blast there, for a weapon that has one), rather
  // than flying on past the probe's limit.
  bool WentOff() const { return wentOff_; }
  // The object the shot went off at: the last one it met when it went off
  // there, else null.
  TGameObject* GetFinalObject() const { return finalObject_; }

 private:
  class TRecorder;

  std::vector<TContact> contacts_;
  std::vector<TStretch> stretches_;
  TVector3 end_;
  float endTime_ = 0.0f;
  bool wentOff_ = false;
  TGameObject* finalObject_ = nullptr;
};
