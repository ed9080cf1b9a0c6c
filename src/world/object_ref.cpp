/*
 * Turns a reference into an object by one of two ways: a direct pointer in cache_, which wins when
 * set, or the stored id looked up in owner_. The last lookup is kept in found_ and reused while
 * the owner's removal count stands still.
 */
#include "world/object_ref.h"

#include <string_view>

#include "world/game_object.h"
#include "world/object_list.h"

namespace {

TGameObject* OfType(TGameObject* object, std::string_view typeName) {
  return object != nullptr && object->TypeName() == typeName ? object : nullptr;
}

}  // namespace

TObjectRef::TObjectRef() = default;

// Without an owner, Resolve returns this pointer unchecked, so the object must outlive the
// reference or SetOwner must be called first.
TObjectRef::TObjectRef(TGameObject* object)
    : TIdHolder(object != nullptr ? object->GetId() : -1), cache_(object) {}

TObjectRef::TObjectRef(int32_t id, TObjectList* owner) : TIdHolder(id), owner_(owner) {}

TObjectRef::TObjectRef(const TObjectRef& other) : TIdHolder(other), cache_(other.cache_), owner_(other.owner_) {}

TObjectRef& TObjectRef::operator=(const TObjectRef& other) {
  Assign(other);
  return *this;
}

TObjectRef::~TObjectRef() = default;

bool TObjectRef::IsValid() const { return Resolve() != nullptr; }

void TObjectRef::Reset() {
  SetStoredId(-1);
  cache_ = nullptr;
  found_ = nullptr;
}

int32_t TObjectRef::GetId() const { return cache_ != nullptr ? cache_->GetId() : StoredId(); }

void TObjectRef::Assign(const TObjectRef& other) {
  if (this == &other) return;
  SetStoredId(other.StoredId());
  owner_ = other.owner_;
  cache_ = other.cache_;
  found_ = nullptr;
}

void TObjectRef::SetOwner(TObjectList* owner) {
  // The object may have got its id after the reference was made (objects
  // made during a tick are numbered when the world adds them).
  if (cache_ != nullptr) SetStoredId(cache_->GetId());
  owner_ = owner;
  cache_ = nullptr;
  found_ = nullptr;
}

TGameObject* TObjectRef::Resolve() const {
  if (cache_ != nullptr) return cache_;
  if (StoredId() == -1 || owner_ == nullptr) return nullptr;
  const uint64_t removals = owner_->RemovalCount();
  // The count is compared before found_ is dereferenced, because a moved count may mean the object
  // is gone. A null answer is not reused, so an object added later is found.
  if (found_ != nullptr && foundAtRemovals_ == removals && found_->GetId() == StoredId()) return found_;
  found_ = owner_->FindById(StoredId());
  foundAtRemovals_ = removals;
  return found_;
}

TGameObject* TObjectRef::ResolveCombatant() const { return OfType(Resolve(), "Combatant"); }

TGameObject* TObjectRef::ResolveProjectile() const { return OfType(Resolve(), "Projectile"); }
