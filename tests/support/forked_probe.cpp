/*
 * Runs a question in a forked child and turns the way that child ends into a result. The parent
 * makes a temporary folder, forks, and polls until the child exits or the deadline passes; the
 * child fills the folder with a copy of the working folder, moves into it and calls the question.
 * Only the exit status comes back, so whatever the question changes in memory is lost with the
 * child. The parent deletes the folder on each path after the fork.
 */
#include "support/forked_probe.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>  // mkdtemp
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>

#include "support/sanitizers.h"

#ifdef DVX_UNDER_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace forked_probe {

namespace fs = std::filesystem;

namespace {

// Exit statuses of an answer; the sanitizers end a process with 1.
constexpr int kAnsweredYes = 42;
constexpr int kAnsweredNo = 43;

// Set once in the child and inherited by its own forks, so a nested probe also counts as a child.
bool& Child() {
  static bool child = false;
  return child;
}

int& KeptStandardError() {
  static int fd = -1;
  return fd;
}

// Folders whose files the program only reads: the copy links to them.
bool IsReadOnlyData(const fs::path& name) { return name == "Art" || name == "Sounds"; }

// Links are tested first because is_directory follows them: in a nested probe the art folder is
// already a link and is copied as one.
bool CopyFolder(const fs::path& from, const fs::path& to) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(from, error)) {
    const fs::path target = to / entry.path().filename();
    if (entry.is_symlink(error)) {
      fs::copy_symlink(entry.path(), target, error);
    } else if (entry.is_directory(error) && IsReadOnlyData(entry.path().filename())) {
      fs::create_directory_symlink(fs::canonical(entry.path(), error), target, error);
    } else {
      fs::copy(entry.path(), target, fs::copy_options::recursive, error);
    }
    if (error) return false;
  }
  // A folder that cannot be opened gives an empty loop, so its error shows only here.
  return !error;
}

// The child: the copy becomes its folder; the answer is its exit status.
[[noreturn]] void RunChild(const fs::path& folder, const std::function<bool()>& question) {
  Child() = true;
  // A crash here is the parent's to tell, with the walk that led to it.
  for (const int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) ::signal(signal, SIG_DFL);
#ifdef DVX_UNDER_ASAN
  __sanitizer_set_death_callback(nullptr);
#endif
  std::error_code error;
  const fs::path from = fs::current_path(error);
  // Status 3 is neither answer, so the parent reports a failed set-up as kCrashed with status 3.
  if (error || !CopyFolder(from, folder)) _exit(3);
  fs::current_path(folder, error);
  if (error) _exit(3);
  const bool yes = question();
  // _exit skips the stdio flush as well as the exit handlers and static destructors inherited from
  // the parent.
  std::fflush(nullptr);
  _exit(yes ? kAnsweredYes : kAnsweredNo);
}

std::string Ended(int status) {
  if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
  if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
  return "ended";
}

}  // namespace

TResult Ask(const std::function<bool()>& question, int32_t timeoutSeconds) {
  std::string pattern = (fs::temp_directory_path() / "dvx-probe-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return {EOutcome::kCrashed, "no folder for the probe"};
  const fs::path folder = pattern;
  // Output still buffered at the fork would otherwise be written by both processes.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) RunChild(folder, question);
  TResult result;
  if (pid < 0) {
    result = {EOutcome::kCrashed, "fork failed"};
  } else {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    pid_t done = 0;
    auto pause = std::chrono::microseconds(200);
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(pause);
      // The pause doubles from 200 microseconds and settles at 25.6 ms, the first step past 20 ms,
      // so quick answers return quickly.
      if (pause < std::chrono::milliseconds(20)) pause *= 2;
    }
    if (done == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      result = {EOutcome::kTimedOut, "still running after " + std::to_string(timeoutSeconds) + " s"};
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == kAnsweredYes) {
      result = {EOutcome::kYes, std::string()};
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == kAnsweredNo) {
      result = {EOutcome::kNo, std::string()};
    } else {
      result = {EOutcome::kCrashed, Ended(status), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
    }
  }
  std::error_code error;
  // Links are removed without following them, so the original art and sounds stay.
  fs::remove_all(folder, error);
  return result;
}

bool InChild() { return Child(); }

int StandardError() { return KeptStandardError(); }

void KeepStandardError() {
  if (KeptStandardError() >= 0) return;
  // The copy gets the lowest free descriptor from 3 up, clear of the standard three, and closes on
  // exec.
  KeptStandardError() = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
#ifdef DVX_UNDER_ASAN
  if (KeptStandardError() >= 0) {
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(KeptStandardError())));
  }
#endif
}

}  // namespace forked_probe
