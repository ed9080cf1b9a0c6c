// Mode 5: a game computed on this machine from game files by the server
// code, the way the game server runs the program. The argument names the
// files, separated by ",".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "session/game_mode.h"

class TServerBattle;

class TServerMode : public TGameMode {
 public:
  explicit TServerMode(std::string argument);
  ~TServerMode() override;

  void Update() override;
  // Runs the server code on the named files.
  void Enter() override;
  int GetModeNumber() const override { return kServerMode; }
  std::string GetFailure() const override { return failure_; }
  TServerBattle& GetBattle() const { return *battle_; }

  // The argument split at "," into trimmed pieces, keeping every piece that
  // holds ".dvx", the last piece, and a first piece naming a new game's
  // set-up ("start_").
  static std::vector<std::string> FileList(const std::string& argument);

 private:
  std::unique_ptr<TServerBattle> battle_;
  std::string argument_;
  std::string failure_;
};

// `dvx --server [--log=FILE] NAME... FOLDER`: every argument is one name
// (joined with "," into the server mode's argument). Runs headless in the
// program's folder, which it only reads; names are taken relative to the
// folder the command was started in. The log goes to the file, else to
// standard error. Ends the process with the exit status: 0 when every file
// was written, else 1 with one message on standard error and no file
// written. The game's singletons are left to the process's end.
[[noreturn]] void RunServerCommand(const std::vector<std::string>& arguments);
// The same run with the rules and maps read from the named folder instead of
// the program's own (none: the current folder), for a host program that is
// not installed beside the data set: returns the exit status, with the
// game's singletons freed for the host's next run.
int RunServerCommandIn(const std::vector<std::string>& arguments, const std::string& programFolder);
// The server entry's usage line.
std::string ServerUsage();
