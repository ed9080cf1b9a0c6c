/*
 * Keeps a group's ids unique, capped and in order, and streams them as name, count, then ids.
 */
#include "ai/ai_group.h"

#include "ai/ai_stream.h"
#include "app/data_stream.h"

namespace {

// A member id is at least its length.
constexpr std::size_t kLeastMemberBytes = 4;

}  // namespace

bool TAIGroup::AddMember(const std::string& scriptId) {
  // Size is tested first, so a full group never puts an id in the set that the vector lacks.
  if (members_.size() >= static_cast<std::size_t>(kMaxMembers) || !memberSet_.insert(scriptId).second) return false;
  members_.push_back(scriptId);
  return true;
}

std::unique_ptr<TAIGroup> TAIGroup::Read(TDataStream& stream) {
  auto group = std::make_unique<TAIGroup>(stream.ReadString());
  int32_t count = 0;
  if (stream.HasFailed() || !ReadAICount(stream, kLeastMemberBytes, count)) return nullptr;
  // A refused id is still consumed, so later reads stay aligned: A, B, A loads as two members.
  for (int32_t i = 0; i < count && !stream.HasFailed(); ++i) group->AddMember(stream.ReadString());
  return stream.HasFailed() ? nullptr : std::move(group);
}

void TAIGroup::Save(TDataStream& stream) const {
  stream.WriteString(name_);
  stream.WriteInt(static_cast<uint32_t>(members_.size()));
  // Written from the vector, not the set, so Read restores the same order.
  for (const std::string& member : members_) stream.WriteString(member);
}
