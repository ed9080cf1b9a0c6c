// A test's way of making file writes of this process fail: the file size
// limit is 0 (or the given bytes) while the object lives, and the signal it
// would raise is ignored, so each write past it simply fails. A limit lets
// small files through and stops large ones, as a disk nearly full does.
#pragma once

#include <sys/resource.h>

#include <csignal>

// Files may grow by no byte (or past `most` bytes) while this lives.
class NoFileGrowth {
 public:
  explicit NoFileGrowth(rlim_t most = 0) {
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit none = previous_;
    none.rlim_cur = most;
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
