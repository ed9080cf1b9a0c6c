#include "session/map_file_set.h"

#include <algorithm>
#include <utility>

#include "app/files.h"
#include "app/text_utils.h"
#include "platform/file_system.h"
#include "platform/folder_lock.h"

namespace {

constexpr const char* kListExtension = ".saving";
constexpr const char* kPartEnd = ".part";
// The files a designed map may have; a list naming anything else is no
// list this program wrote.
constexpr const char* kMapExtensions[] = {".map", ".ara", ".pts", ".vsn", ".nde"};

bool IsMapExtension(const std::string& extension) {
  return std::any_of(std::begin(kMapExtensions), std::end(kMapExtensions),
                     [&extension](const char* known) { return extension == known; });
}

std::string FolderOf(const std::string& path) {
  const std::size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? std::string(".") : path.substr(0, separator + 1);
}

std::string NameOf(const std::string& path) {
  const std::size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

// The list's text: a line per file, what becomes of it and its extension.
std::string ListText(const std::vector<std::string>& staged, const std::vector<std::string>& removed) {
  std::string text = "# the files of a map being saved\n";
  for (const std::string& extension : staged) text += "named " + extension + "\n";
  for (const std::string& extension : removed) text += "removed " + extension + "\n";
  return text;
}

// The list read back; false when it holds anything this program does not
// write there (a list cut short is none: it is written whole or not at all).
bool ReadList(const std::string& text, std::vector<std::string>& named, std::vector<std::string>& removed) {
  for (const std::string& line : SplitString(text, "\n")) {
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos || !IsMapExtension(line.substr(blank + 1))) return false;
    const std::string what = line.substr(0, blank);
    if (what == "named") {
      named.push_back(line.substr(blank + 1));
    } else if (what == "removed") {
      removed.push_back(line.substr(blank + 1));
    } else {
      return false;
    }
  }
  return true;
}

// What a part whose writer was cut short leaves: the part's own temporary.
bool IsPartOf(const std::string& name, const std::string& mapName) {
  for (const char* extension : kMapExtensions) {
    const std::string part = mapName + extension + kPartEnd;
    if (name.compare(0, part.size(), part) == 0) return true;
  }
  return false;
}

}  // namespace

TMapFileSet::TMapFileSet(std::string mapBase) : base_(std::move(mapBase)) {}

TMapFileSet::~TMapFileSet() { Discard(); }

std::string TMapFileSet::Stage(const std::string& extension) {
  staged_.push_back(extension);
  return base_ + extension + kPartEnd;
}

void TMapFileSet::Remove(const std::string& extension) { removed_.push_back(extension); }

bool TMapFileSet::Commit(std::vector<std::string>& problems) {
  const std::string folder = FolderOf(base_);
  TTextBuffer list;
  list.Append(ListText(staged_, removed_));
  // Every part must be on the disk before the list that makes them the set.
  platform::SyncFolder(folder);
  if (!list.Save(base_ + kListExtension)) {
    problems.push_back("The list of the map's files " + ShownPath(base_ + kListExtension) + " could not be written.");
    Discard();
    return false;
  }
  for (const std::string& extension : staged_) {
    if (!platform::RenameFile(base_ + extension + kPartEnd, base_ + extension)) {
      problems.push_back("The map file " + ShownPath(base_ + extension) + " could not take its name.");
    }
  }
  for (const std::string& extension : removed_) {
    if (!IsPathAbsent(base_ + extension) && !RemoveFile(base_ + extension)) {
      problems.push_back("The emptied map file " + ShownPath(base_ + extension) + " could not be removed.");
    }
  }
  staged_.clear();
  removed_.clear();
  platform::SyncFolder(folder);
  // A list left behind is finished again at the next open, which does no
  // harm to a set already whole.
  if (problems.empty()) RemoveFile(base_ + kListExtension);
  return problems.empty();
}

void TMapFileSet::Discard() {
  for (const std::string& extension : staged_) RemoveFile(base_ + extension + kPartEnd);
  staged_.clear();
  removed_.clear();
}

void TMapFileSet::Recover(const std::string& mapBase) {
  const std::string listPath = mapBase + kListExtension;
  TTextBuffer list;
  std::vector<std::string> named;
  std::vector<std::string> removed;
  if (FileExists(listPath) && list.Load(listPath) && ReadList(list.Text(), named, removed)) {
    for (const std::string& extension : named) {
      const std::string part = mapBase + extension + kPartEnd;
      if (FileExists(part)) platform::RenameFile(part, mapBase + extension);
    }
    for (const std::string& extension : removed) RemoveFile(mapBase + extension);
  }
  // What is left of parts never reached the list: the old files stand.
  const std::string folder = FolderOf(mapBase);
  const std::string mapName = NameOf(mapBase);
  std::vector<std::string> names;
  ListFolder(folder, names);
  for (const std::string& name : names) {
    if (IsPartOf(name, mapName)) RemoveFile(folder + name);
  }
  platform::SyncFolder(folder);
  if (!IsPathAbsent(listPath)) RemoveFile(listPath);
}
