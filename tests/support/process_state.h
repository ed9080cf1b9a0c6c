// What the tests of one process share besides the game's singletons: the
// working folder, where the log goes and the environment. A test that
// changes any of it (the server's entry, run inside the test process,
// chooses a log, enters the program's folder and sets the headless switch)
// keeps a TProcessStateGuard, so that the next test, in any order, starts as
// the first one did. The test program's main checks after every test that
// the state is back and fails the test that left it changed.
#pragma once

#include <stdlib.h>  // setenv, unsetenv
#include <unistd.h>  // environ

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/log.h"

struct TProcessState {
  std::filesystem::path folder;
  std::optional<std::string> logDestination;
  // "NAME=value", sorted.
  std::vector<std::string> environment;

  static TProcessState Now() {
    TProcessState state;
    std::error_code error;
    state.folder = std::filesystem::current_path(error);
    state.logDestination = GetLogDestination();
    for (char** entry = environ; *entry != nullptr; ++entry) state.environment.emplace_back(*entry);
    std::sort(state.environment.begin(), state.environment.end());
    return state;
  }

  // A line for each part that differs from `before`; none when it is back.
  std::vector<std::string> ChangesSince(const TProcessState& before) const {
    std::vector<std::string> changes;
    if (folder != before.folder) {
      changes.push_back("the working folder is " + folder.string() + ", was " + before.folder.string());
    }
    if (logDestination != before.logDestination) {
      changes.push_back("the log goes to " + Shown(logDestination) + ", went to " + Shown(before.logDestination));
    }
    for (const std::string& entry : environment) {
      if (!std::binary_search(before.environment.begin(), before.environment.end(), entry)) {
        changes.push_back("the environment holds " + entry + ", which it did not");
      }
    }
    for (const std::string& entry : before.environment) {
      if (!std::binary_search(environment.begin(), environment.end(), entry)) {
        changes.push_back("the environment lost " + entry);
      }
    }
    return changes;
  }

  void Restore() const {
    std::error_code error;
    std::filesystem::current_path(folder, error);
    if (logDestination) {
      SetLogDestination(*logDestination);
    } else {
      ClearLogDestination();
    }
    for (const std::string& entry : Now().environment) {
      const std::string name = Name(entry);
      const bool kept = std::any_of(environment.begin(), environment.end(),
                                    [&name](const std::string& saved) { return Name(saved) == name; });
      if (!kept) unsetenv(name.c_str());
    }
    for (const std::string& entry : environment) setenv(Name(entry).c_str(), Value(entry).c_str(), 1);
  }

 private:
  static std::string Name(const std::string& entry) { return entry.substr(0, entry.find('=')); }
  static std::string Value(const std::string& entry) {
    const std::size_t equals = entry.find('=');
    return equals == std::string::npos ? std::string() : entry.substr(equals + 1);
  }
  static std::string Shown(const std::optional<std::string>& destination) {
    if (!destination) return "the documents folder";
    return destination->empty() ? "standard error" : *destination;
  }
};

// Puts the process state back as it was when the guard was made.
class TProcessStateGuard {
 public:
  TProcessStateGuard() : kept_(TProcessState::Now()) {}
  ~TProcessStateGuard() { kept_.Restore(); }
  TProcessStateGuard(const TProcessStateGuard&) = delete;
  TProcessStateGuard& operator=(const TProcessStateGuard&) = delete;

 private:
  TProcessState kept_;
};
