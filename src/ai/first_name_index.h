// The position of the first entry of each name in a list of owned entries
// that grows at its end (and is emptied now and then): a script line finds
// its group or unit in constant time however long the script is. The index
// follows the list on each question: entries appended since are filed, a
// list that shrank or whose filed entry no longer bears the name is filed
// anew. An entry replaced in place under a new name is found once the list
// is filed anew (Reset); the opponent never replaces one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

template <typename TEntry>
class TFirstNameIndex {
 public:
  // -1 when no entry bears the name.
  int32_t Find(const std::vector<std::unique_ptr<TEntry>>& entries, const std::string& name) {
    if (entries.size() < filed_) Reset();
    FileFrom(entries);
    const auto found = first_.find(name);
    if (found == first_.end()) return -1;
    if (entries[found->second]->Name() != name) {
      // An entry was replaced in place: the list is filed from the start.
      Reset();
      return Find(entries, name);
    }
    return static_cast<int32_t>(found->second);
  }

  void Reset() {
    first_.clear();
    filed_ = 0;
  }

 private:
  void FileFrom(const std::vector<std::unique_ptr<TEntry>>& entries) {
    for (; filed_ < entries.size(); ++filed_) first_.emplace(entries[filed_]->Name(), filed_);
  }

  std::unordered_map<std::string, std::size_t> first_;
  std::size_t filed_ = 0;
};
