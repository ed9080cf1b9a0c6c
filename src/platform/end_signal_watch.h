// The signals that end a run (a termination, an interrupt, a hang-up) held
// back while the program waits on something that must not outlast the run:
// a box of another program, a mail on its way. The wait asks whether one
// came and gives up; when the watch ends the signal is given again to what
// took it before (the window system, which ends the run as a termination
// does, or the system's default end).
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstddef>

namespace platform {

class EndSignalWatch {
 public:
  // SIGTERM, SIGINT and SIGHUP, each only noted from now on; a signal that
  // is ignored (a hang-up under nohup) stays ignored.
  EndSignalWatch();
  // The handlers before the watch are back, and a signal noted meanwhile is
  // raised again for them.
  ~EndSignalWatch();
  EndSignalWatch(const EndSignalWatch&) = delete;
  EndSignalWatch& operator=(const EndSignalWatch&) = delete;

  bool Ended() const;
  // fork() for a child that runs another program: in the child the end
  // signals are at their defaults from the start (an ignored one stays
  // ignored), so that a signal the run sends it before its program starts
  // ends it rather than being noted by the watch's handler there and lost.
  pid_t ForkChild() const;

 private:
  static constexpr std::size_t kSignalCount = 3;
  struct sigaction before_[kSignalCount] {};
  bool watched_[kSignalCount] = {};
};

// Whether a watch that is alive has noted a signal that ends the run; false
// while none is alive. Waits poll it: only the signal sets it.
bool EndSignalNoted();

}  // namespace platform
