// A named set of the computer's units that one script line commands: a
// group of the mission's "Groups" section, or the one unit a "Deploy" line
// brought in, named by its script id.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TDataStream;

class TAIGroup {
 public:
  explicit TAIGroup(const std::string& name) : name_(name) {}
  // The stream form; null for a group the bytes left cannot hold.
  static std::unique_ptr<TAIGroup> Read(TDataStream& stream);
  void Save(TDataStream& stream) const;

  const std::string& Name() const { return name_; }
  void AddMember(const std::string& scriptId) { members_.push_back(scriptId); }
  int32_t GetMemberCount() const { return static_cast<int32_t>(members_.size()); }
  // Callers stay below the count.
  const std::string& GetMember(int32_t index) const { return members_[static_cast<std::size_t>(index)]; }

 private:
  std::string name_;
  std::vector<std::string> members_;
};
