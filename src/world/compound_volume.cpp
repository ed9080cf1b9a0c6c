/*
 * Treats a list of owned volumes as one shape, for collision tests, ground radii, distances and a
 * key that describes the shape. AnyIntersects leaves the touching pair marked, and HitNormal reads
 * those marks, so it has to follow the test before another one changes them. The largest ground
 * radius is kept between calls, and whatever changes the members has to drop it.
 */
#include <algorithm>
#include <bit>
#include <cstdint>

#include "world/volume.h"

namespace {

enum EShapeTag : uint32_t { kBoxTag = 2, kSphereTag = 3, kSegmentTag = 4 };

// The exact bit patterns go into the key, so 0.0 and -0.0 give different keys although they
// compare equal.
void PushPoint(std::vector<uint32_t>& key, const TVector3& point) {
  key.push_back(std::bit_cast<uint32_t>(point.x));
  key.push_back(std::bit_cast<uint32_t>(point.y));
  key.push_back(std::bit_cast<uint32_t>(point.z));
}

const TVolume* FirstMarked(const std::vector<std::unique_ptr<TVolume>>& members) {
  for (const auto& member : members) {
    if (member->IsHit()) return member.get();
  }
  return nullptr;
}

}  // namespace

TCompoundVolume::TCompoundVolume(const TCompoundVolume& other, const TVector3* positionRef) {
  Clone(other, positionRef);
}

TCompoundVolume::TCompoundVolume(TCompoundVolume&& other) noexcept : members_(std::move(other.members_)) {
  other.members_.clear();
  // A radius still marked as kept would be returned by MaxGroundRadius even though the source has
  // no members left.
  other.maxGroundRadiusKept_ = false;
}

TCompoundVolume& TCompoundVolume::operator=(TCompoundVolume&& other) noexcept {
  if (&other == this) return *this;
  members_ = std::move(other.members_);
  other.members_.clear();
  maxGroundRadiusKept_ = false;
  other.maxGroundRadiusKept_ = false;
  return *this;
}

// Null is ignored. A new member may be the widest, so the kept radius is dropped.
void TCompoundVolume::Add(std::unique_ptr<TVolume> volume) {
  if (volume == nullptr) return;
  members_.push_back(std::move(volume));
  maxGroundRadiusKept_ = false;
}

void TCompoundVolume::DeleteAll() {
  members_.clear();
  maxGroundRadiusKept_ = false;
}

void TCompoundVolume::Clone(const TCompoundVolume& other, const TVector3* positionRef) {
  if (&other == this) {
    // Cloning onto itself must not delete what it is about to copy.
    SetPositionRef(positionRef);
    return;
  }
  // Also drops the kept radius, which is needed because the copies below are pushed directly and
  // not through Add.
  DeleteAll();
  members_.reserve(other.members_.size());
  for (const auto& member : other.members_) members_.push_back(member->Clone(positionRef));
}

void TCompoundVolume::SetPositionRef(const TVector3* positionRef) {
  for (auto& member : members_) member->SetPositionRef(positionRef);
}

const TVector3* TCompoundVolume::PositionRef() const {
  // The first member answers for all of them, as it does in Centre.
  return members_.empty() ? nullptr : members_.front()->PositionRef();
}

void TCompoundVolume::Centre(TVector3& out) const {
  if (members_.empty()) {
    out = TVector3();
    return;
  }
  members_.front()->GetCentre(out);
}

bool TCompoundVolume::IntersectsVolume(TVolume& volume) {
  for (auto& member : members_) {
    if (volume.Intersects(*member)) return true;
  }
  return false;
}

bool TCompoundVolume::AnyIntersects(TCompoundVolume& other) {
  // Each test clears both flags first, so everything looked at before the hit
  // is unmarked and the hit pair is the first marked member on either side.
  for (auto& member : members_) {
    if (other.IntersectsVolume(*member)) return true;
  }
  return false;
}

void TCompoundVolume::HitNormal(const TCompoundVolume& other, TVector3& out) const {
  const TVolume* mine = FirstMarked(members_);
  const TVolume* theirs = FirstMarked(other.members_);
  if (mine == nullptr || theirs == nullptr) {
    // No contact to take a surface from: straight up.
    out = TVector3(0.0f, 0.0f, 1.0f);
    return;
  }
  TVector3 centre;
  mine->GetCentre(centre);
  // The normal belongs to the other side's member and is taken towards the centre of this side's
  // member.
  theirs->NormalTowards(centre, out);
}

float TCompoundVolume::MaxGroundRadius() const {
  if (maxGroundRadiusKept_) return maxGroundRadius_;
  if (members_.empty()) return 0.0f;
  float largest = members_.front()->GroundRadius();
  bool fixed = true;
  for (const auto& member : members_) {
    largest = std::max(largest, member->GroundRadius());
    // One member without fixed measures is enough to have the radius worked out anew on each call.
    // With radii 2, 5 and 3 the result is 5, and it is kept only if all three are fixed.
    fixed = fixed && member->HasFixedMeasures();
  }
  maxGroundRadius_ = largest;
  maxGroundRadiusKept_ = fixed;
  return largest;
}

float TCompoundVolume::MinGroundRadius() const {
  if (members_.empty()) return 0.0f;
  float smallest = members_.front()->GroundRadius();
  for (const auto& member : members_) smallest = std::min(smallest, member->GroundRadius());
  return smallest;
}

float TCompoundVolume::MinDistanceTo(const TVector3& point) const {
  // An empty compound answers 0, which a caller cannot tell from a real distance of 0.
  if (members_.empty()) return 0.0f;
  float smallest = members_.front()->DistanceTo(point);
  for (const auto& member : members_) smallest = std::min(smallest, member->DistanceTo(point));
  return smallest;
}

// Appends to the key without clearing it. Each member adds its tag and then its measures: 7 words
// for a box or a segment, 5 for a sphere. Member order matters, so the same shapes added in
// another order give another key.
bool AppendShapeKey(const TCompoundVolume& volume, std::vector<uint32_t>& key) {
  for (std::size_t i = 0; i < volume.Count(); ++i) {
    const TVolume* member = volume.At(i);
    if (const auto* box = dynamic_cast<const TBoxVolume*>(member)) {
      key.push_back(kBoxTag);
      PushPoint(key, box->LocalCorners().Min());
      PushPoint(key, box->LocalCorners().Max());
    } else if (const auto* sphere = dynamic_cast<const TSphereVolume*>(member)) {
      key.push_back(kSphereTag);
      PushPoint(key, sphere->CentreOffset());
      key.push_back(std::bit_cast<uint32_t>(sphere->Radius()));
    } else if (const auto* segment = dynamic_cast<const TSegmentVolume*>(member)) {
      key.push_back(kSegmentTag);
      PushPoint(key, segment->EndA());
      PushPoint(key, segment->EndB());
    } else {
      // Other kinds of volume have no key form. The words of the members before this one stay in
      // the key, so it must not be used after a false result.
      return false;
    }
  }
  return true;
}
