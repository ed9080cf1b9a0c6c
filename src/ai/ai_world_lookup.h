// What the computer opponent asks of the battle about its own units: whether
// a unit it knows by id still stands.
#pragma once

#include <cstdint>
#include <string>

class TBattle;
class TGameObject;

// The object of the id while it stands in the battle's world; null once it
// is gone or destroyed.
const TGameObject* FindStandingObject(const TBattle& battle, int32_t id);

// The value of a script field "key = value": the key's first occurrence and
// then the first "=" taken out of a copy, the rest trimmed on the left.
std::string KeyedValue(const std::string& field, const std::string& key);
