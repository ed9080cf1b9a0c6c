// A process id that no process holds: that of a child that has ended and
// been waited for, as a killed run's is by the next start. Its id is taken
// again only once the ids wrap, far beyond any test's run.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_process {

// -1 when no child could be made.
inline pid_t EndedProcessId() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  if (child > 0) waitpid(child, nullptr, 0);
  return child;
}

}  // namespace test_process
