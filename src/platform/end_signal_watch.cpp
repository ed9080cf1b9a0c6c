#include "platform/end_signal_watch.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <iterator>

namespace platform {

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Set by the handler alone; 0 while no signal is noted. The handler may run
// on any thread of the program (the sound system's too), and the waits read
// it from theirs.
std::atomic<int> gEndSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch a lock-free atomic");

void NoteEndSignal(int signal) { gEndSignal = signal; }

}  // namespace

EndSignalWatch::EndSignalWatch() {
  static_assert(std::size(kEndSignals) == kSignalCount);
  struct sigaction note {};
  note.sa_handler = NoteEndSignal;
  sigemptyset(&note.sa_mask);
  // Other calls of the program go on as before; the waits that must give up
  // ask the flag.
  note.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    if (sigaction(kEndSignals[i], nullptr, &before_[i]) != 0 || before_[i].sa_handler == SIG_IGN) continue;
    watched_[i] = sigaction(kEndSignals[i], &note, nullptr) == 0;
  }
}

EndSignalWatch::~EndSignalWatch() {
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    if (watched_[i]) sigaction(kEndSignals[i], &before_[i], nullptr);
  }
  // A watch inside another gives the signal to the outer one, which notes
  // it again.
  const int noted = gEndSignal.exchange(0);
  if (noted != 0) raise(noted);
}

bool EndSignalWatch::Ended() const { return EndSignalNoted(); }

pid_t EndSignalWatch::ForkChild() const {
  // Held back across the fork, so that none reaches the child while it
  // still has the watch's handler: one sent meanwhile waits until the
  // child's defaults are in place.
  sigset_t ending;
  sigset_t before;
  sigemptyset(&ending);
  for (const int signal : kEndSignals) sigaddset(&ending, signal);
  pthread_sigmask(SIG_BLOCK, &ending, &before);
  const pid_t child = fork();
  if (child == 0) {
    // Only calls safe in a child of a program of several threads.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    for (std::size_t i = 0; i < kSignalCount; ++i) {
      if (watched_[i]) sigaction(kEndSignals[i], &standard, nullptr);
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return child;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return child;
}

bool EndSignalNoted() { return gEndSignal != 0; }

}  // namespace platform
