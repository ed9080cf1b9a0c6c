// Tries out what a player could do next without doing it: the question
// runs in a child process (fork), which goes on from the program's state as
// it stands, in a copy of the working folder, and answers by its exit
// status. The parent stays as it was, files included, so a walk of the
// screens can ask "is there a way home from here?" at any step and carry on.
//
// Only what a headless program holds is carried over safely: the process
// must run no other thread that takes locks the child needs (the walker
// plays sound through the headless back-end, which runs none).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace forked_probe {

enum class EOutcome { kYes, kNo, kCrashed, kTimedOut };

struct TResult {
  EOutcome outcome = EOutcome::kNo;
  // How a child that did not answer ended: its signal or exit status.
  std::string detail;
  // The exit status of a child that ended neither with an answer nor by a
  // signal; -1 otherwise.
  int status = -1;
};

// Runs the question in a child working in a copy of the current folder
// (the read-only art and sounds linked, not copied); a child still running
// after the time-out is killed. Probes nest: a child may ask its own.
TResult Ask(const std::function<bool()>& question, int32_t timeoutSeconds);

// Whether the code runs in a probe's child.
bool InChild();

// The descriptor that reaches the test's own standard error, whatever the
// program has redirected it to (a battle sends it into its log); -1 before
// KeepStandardError.
int StandardError();
// Keeps a copy of the standard error as it is now, once per process; the
// sanitizers report to it from then on.
void KeepStandardError();

}  // namespace forked_probe
