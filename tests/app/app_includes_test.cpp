// The application layer sits on the platform layer alone: no file of
// src/app includes a header of a folder above it. A lower folder that needs a
// higher one declares a small interface and is handed the implementation
// (the program's entry hands RunProgram the game's application; the running
// game installs the message stream's redraw).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The folders of src that stand above app.
const std::set<std::string> kHigherFolders = {"display", "sound",   "world",   "ui", "units", "sim",
                                              "session", "screens", "ai", "program"};


// The path an include line names ("x/y.h" or <x/y.h>); none for any other line.
std::optional<std::string> IncludedPath(const std::string& line) {
  std::size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line[at] != '#') return std::nullopt;
  at = line.find_first_not_of(" \t", at + 1);
  if (at == std::string::npos || line.compare(at, 7, "include") != 0) return std::nullopt;
  at = line.find_first_not_of(" \t", at + 7);
  if (at == std::string::npos || (line[at] != '"' && line[at] != '<')) return std::nullopt;
  const char close = line[at] == '"' ? '"' : '>';
  const std::size_t end = line.find(close, at + 1);
  if (end == std::string::npos) return std::nullopt;
  return line.substr(at + 1, end - at - 1);
}

// The folder of src an included path reaches ("display" for "display/x.h" and
// for "../display/x.h"); empty for a path of one component.
std::string TopFolder(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  while (path.rfind("./", 0) == 0 || path.rfind("../", 0) == 0) path.erase(0, path.find('/') + 1);
  const std::size_t slash = path.find('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// "file: header" for every include of a higher folder that is not a known
// exception.
std::vector<std::string> UpwardIncludes(const fs::path& file, const std::vector<std::string>& lines) {
  std::vector<std::string> found;
  for (const std::string& line : lines) {
    const std::optional<std::string> included = IncludedPath(line);
    if (!included || kHigherFolders.count(TopFolder(*included)) == 0) continue;
    found.push_back(file.filename().string() + ": " + *included);
  }
  return found;
}

std::vector<std::string> ReadLines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(AppIncludesTest, TheCheckFindsEveryFormOfAnUpwardInclude) {
  struct Case {
    const char* line;
    bool upward;
  };
  const Case cases[] = {
      {"#include \"display/map_view.h\"", true},
      {"  #  include <session/game.h>", true},
      {"#include \"../ui/widget.h\"", true},
      {"#include \"./sound/sound_system.h\"", true},
      {"#include \"program/game_application.h\"", true},
      {"#include \"app/vector3.h\"", false},
      {"#include \"platform/window.h\"", false},
      {"#include <memory>", false},
      {"// #include \"display/map_view.h\"", false},
      {"#include \"displays/x.h\"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UpwardIncludes("x.cpp", {c.line}).size(), c.upward ? 1u : 0u) << c.line;
  }
  EXPECT_EQ(UpwardIncludes("keyboard_accelerator.cpp", {"#include \"ui/commands/command.h\""}).size(), 1u);
}

TEST(AppIncludesTest, NoFileOfAppIncludesAHigherFolder) {
  const fs::path app = fs::path(DVX_DATA_DIR).parent_path() / "src" / "app";
  ASSERT_TRUE(fs::is_directory(app)) << app;
  std::vector<std::string> upward;
  int files = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(app)) {
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
    ++files;
    for (std::string& found : UpwardIncludes(entry.path(), ReadLines(entry.path()))) upward.push_back(found);
  }
  EXPECT_GT(files, 20);
  EXPECT_TRUE(upward.empty()) << ::testing::PrintToString(upward);
}

}  // namespace
