// A named set of the computer's units that one script line commands: a
// group of the mission's "Groups" section, or the one unit a "Deploy" line
// brought in, named by its script id.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class TDataStream;

class TAIGroup {
 public:
  explicit TAIGroup(const std::string& name) : name_(name) {}
  // The stream form; null for a group the bytes left cannot hold.
  static std::unique_ptr<TAIGroup> Read(TDataStream& stream);
  void Save(TDataStream& stream) const;

  // More than a side ever fields: a script line commands each member, so
  // the members bound the work of every line that names the group.
  static constexpr int32_t kMaxMembers = 256;

  const std::string& Name() const { return name_; }
  // Appends the id unless it is a member already or the group is full;
  // false when it was not added.
  bool AddMember(const std::string& scriptId);
  int32_t GetMemberCount() const { return static_cast<int32_t>(members_.size()); }
  // Callers stay below the count.
  const std::string& GetMember(int32_t index) const { return members_[static_cast<std::size_t>(index)]; }

 private:
  std::string name_;
  std::vector<std::string> members_;
  // The members again, for the question whether an id is one.
  std::unordered_set<std::string> memberSet_;
};
