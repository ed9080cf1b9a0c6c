// Runs the real program as a child, headless, for a few frames: from the
// folder, with standard error into a file, the extra environment entries and
// whatever else the caller sets up in the child first. Returns the exit
// status (-1 when the program did not exit by itself).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace test_program {

// The termination signals at their defaults and none blocked, as a program
// started from a desktop has them, whatever the test run was started with:
// under nohup a hang-up is ignored, in a background job of a shell an
// interrupt and a quit, and a run that keeps an ignored signal never ends
// when a test sends it one.
inline void DefaultTerminationSignals() {
  for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) std::signal(signal, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Starts the program as RunHeadless runs it and returns at once with the
// child's process id (-1 when it could not be made). The child's signals are
// as DefaultTerminationSignals leaves them, unless prepareChild sets others.
inline pid_t StartHeadless(const std::string& program, const std::vector<std::string>& arguments,
                           const std::filesystem::path& folder, const std::filesystem::path& errors,
                           const std::vector<std::string>& environment = {},
                           const std::function<void()>& prepareChild = {}) {
  pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    if (std::freopen(errors.c_str(), "w", stderr) == nullptr) _exit(125);
    DefaultTerminationSignals();
    if (prepareChild) prepareChild();
    setenv("DVX_HEADLESS", "1", 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("DVX_QUIT_AFTER_FRAMES", "3", 1);
    for (const std::string& entry : environment) putenv(strdup(entry.c_str()));
    std::string path = program;
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv = {path.data()};
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  return child;
}

// The exit status of a started program once it has ended; -1 when it did
// not exit by itself.
inline int WaitForExit(pid_t child) {
  int status = 0;
  if (child <= 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline int RunHeadless(const std::string& program, const std::vector<std::string>& arguments,
                       const std::filesystem::path& folder, const std::filesystem::path& errors,
                       const std::vector<std::string>& environment = {},
                       const std::function<void()>& prepareChild = {}) {
  return WaitForExit(StartHeadless(program, arguments, folder, errors, environment, prepareChild));
}

}  // namespace test_program
