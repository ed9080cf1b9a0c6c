/*
 * Lists the maps a folder offers and finds a given name among them without regard to case. Every
 * lookup builds the list anew, as nothing is kept between calls.
 */
#include "session/map_choice.h"

#include <algorithm>

#include "app/files.h"
#include "app/text_utils.h"

namespace {

constexpr const char* kMapExtension = ".map";

}  // namespace

std::vector<std::string> PlayableMaps(const std::string& folder) {
  std::vector<std::string> listing;
  ListFolder(folder, listing);
  const std::string extension = kMapExtension;
  std::vector<std::string> maps;
  for (const std::string& entry : listing) {
    // An entry no longer than the extension has no name before it, and the subtraction below would
    // wrap around.
    if (entry.size() <= extension.size()) continue;
    const std::string name = entry.substr(0, entry.size() - extension.size());
    if (LowerCase(entry.substr(name.size())) != extension) continue;
    // The folder and the entry are joined as they are, so the folder must end in its separator.
    if (ContainsText(LowerCase(name), "tutorial") || !FileExists(folder + entry)) continue;
    maps.push_back(name);
  }
  const auto byLowerCase = [](const std::string& a, const std::string& b) {
    const std::string lowerA = LowerCase(a);
    const std::string lowerB = LowerCase(b);
    // Names equal but for case fall back to their exact spelling, so the same one always comes
    // first and is the one kept below. Sorting also puts them side by side, as std::unique needs.
    return lowerA != lowerB ? lowerA < lowerB : a < b;
  };
  std::sort(maps.begin(), maps.end(), byLowerCase);
  // Two files whose names differ only in case are one map where names are
  // compared without case.
  maps.erase(std::unique(maps.begin(), maps.end(),
                         [](const std::string& a, const std::string& b) { return LowerCase(a) == LowerCase(b); }),
             maps.end());
  return maps;
}

std::string ShownMapName(const std::string& folder, const std::string& name) {
  const std::string trimmed = TrimText(name);
  for (const std::string& map : PlayableMaps(folder)) {
    if (LowerCase(map) == LowerCase(trimmed)) return map;
  }
  return trimmed;
}
