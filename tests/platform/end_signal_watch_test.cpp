#include "platform/end_signal_watch.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

void TakeNothing(int) {}

// The handler the program had for one signal before a test, put back after.
class TSignalDisposition {
 public:
  TSignalDisposition(int signal, void (*handler)(int)) : signal_(signal) {
    struct sigaction now {};
    now.sa_handler = handler;
    sigemptyset(&now.sa_mask);
    sigaction(signal_, &now, &before_);
  }
  ~TSignalDisposition() { sigaction(signal_, &before_, nullptr); }
  TSignalDisposition(const TSignalDisposition&) = delete;
  TSignalDisposition& operator=(const TSignalDisposition&) = delete;

 private:
  int signal_;
  struct sigaction before_ {};
};

// A child started under a watch to run another program (the desktop box)
// is ended by a signal the run sends it at once, before that program has
// started; only a signal the run ignores (a hang-up under nohup) stays
// ignored there. Under the watch's own handler the child would note the
// signal, lose it at its program's start, and the run would wait on it.
TEST(EndSignalWatch, AChildForkedUnderTheWatchIsEndedByAnEndSignalAtOnce) {
  constexpr int kOutlived = 7;
  const struct {
    const char* name;
    int signal;
    bool ignored;
  } rows[] = {
      {"termination", SIGTERM, false},
      {"interrupt", SIGINT, false},
      {"hang-up", SIGHUP, false},
      {"hang-up under nohup", SIGHUP, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const TSignalDisposition disposition(row.signal, row.ignored ? SIG_IGN : TakeNothing);
    const EndSignalWatch watch;
    const pid_t child = watch.ForkChild();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0; i < 20; ++i) usleep(25000);
      _exit(kOutlived);
    }
    ASSERT_EQ(kill(child, row.signal), 0);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    if (row.ignored) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kOutlived) << "status " << status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(status)) << "the child outlived the signal, status " << status;
      if (WIFSIGNALED(status)) {
        EXPECT_EQ(WTERMSIG(status), row.signal);
      }
    }
    EXPECT_FALSE(watch.Ended()) << "the child's signal was noted for the run";
  }
}

}  // namespace
}  // namespace platform
