// A test's way of making every file write of this process fail: the file
// size limit is 0 while the object lives, and the signal it would raise is
// ignored, so each write simply fails.
#pragma once

#include <sys/resource.h>

#include <csignal>

// Files may grow by no byte while this lives: every write fails.
class NoFileGrowth {
 public:
  NoFileGrowth() {
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit none = previous_;
    none.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &none);
  }
  ~NoFileGrowth() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = nullptr;
};
