// What the computer opponent asks of the battle about its own units: whether
// a unit it knows by id still stands.
#pragma once

#include <cstdint>

class TBattle;
class TGameObject;

// The object of the id while it stands in the battle's world; null once it
// is gone or destroyed.
const TGameObject* FindStandingObject(const TBattle& battle, int32_t id);

