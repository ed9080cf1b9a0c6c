// How a shot flies through the world over one stretch of time, and what it
// meets: the one flight that both the turn's projectile pass and a
// prediction of a shot (the aim of the computer side, the preview of a shot
// on the screen) follow. The flight is cut into sub-steps in which the shot
// covers 0.05 distance units, short enough that it cannot pass through an
// object between two tests; at a sub-step's end the first object the shot
// overlaps is struck (at the first overlapping moment, found by halving the
// sub-step), or the ground below its size is bounced off.
#pragma once

#include <cstdint>
#include <string>

#include "app/vector3.h"

class Projectile;
class TGameObject;
class TWorld;

namespace shot_flight {

// Distance a shot covers in one sub-step.
inline constexpr float kSubStepDistance = 0.05f;
// The contact search halves the sub-step at most this often, and stops once
// the interval is shorter than kContactPrecision.
inline constexpr int kMaxHalvings = 10;
inline constexpr float kContactPrecision = 0.0002f;

// The sub-steps of a flight from `from` to t: steps first+1 .. last, each at
// k * step except the last, which is t.
struct TSubSteps {
  int64_t first = 0;
  int64_t last = 0;
  float step = 0.0f;
};
// None for a speed that is not positive.
TSubSteps SubStepsOf(float from, float t, float speed);

// What is done with what the shot meets. The flight places the shot at the
// contact before the bounce and at the sub-step's end after it.
class TContactHandler {
 public:
  virtual ~TContactHandler() = default;
  // The shot struck the object at the contact time, before the surface
  // there is taken.
  virtual void Struck(Projectile& shot, TGameObject& object, float contact) = 0;
  // The shot glances off the surface (the object, or null for the ground)
  // at the contact time; surface is what it met ("normal" for the ground).
  virtual void Bounced(Projectile& shot, TGameObject* object, float contact, const TVector3& normal,
                       const std::string& surface) = 0;
};

// Flies the shot from `from` to t in sub-steps, handing each contact to the
// handler; a shot out of range stops being flown. The shot is moved to t
// at the end. `absent` (may be null) is an object the shot passes as if it
// were not there: the firer of a predicted shot, who will have moved away.
void Fly(TWorld& world, Projectile& shot, float from, float t, TContactHandler& handler,
         const TGameObject* absent = nullptr);

}  // namespace shot_flight
