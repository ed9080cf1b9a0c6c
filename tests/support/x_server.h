// The real program run with a window, on an X server of the test's own (an
// Xvfb on the display it picks), and the X clients (xdotool) that give it a
// player's clicks and keys; with the waits for the run that such tests share.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace x_server {

// Whether the process has not ended (a zombie has).
inline bool Runs(pid_t process) {
  std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const std::size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// Waits up to the limit for the condition; whether it came.
template <typename Condition>
bool WaitFor(Condition condition, int limitMs = 15000) {
  for (int waited = 0; waited < limitMs; waited += 25) {
    if (condition()) return true;
    usleep(25000);
  }
  return condition();
}

class TXServer {
 public:
  TXServer() {
    int told[2];
    if (pipe(told) != 0) return;
    server_ = fork();
    if (server_ == 0) {
      close(told[0]);
      const int nowhere = open("/dev/null", O_WRONLY);
      dup2(nowhere, STDERR_FILENO);
      dup2(nowhere, STDOUT_FILENO);
      const std::string fd = std::to_string(told[1]);
      execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1024x768x24",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(told[1]);
    std::string number;
    char c = 0;
    while (read(told[0], &c, 1) == 1 && c != '\n') number += c;
    close(told[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~TXServer() {
    if (server_ <= 0) return;
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
  }
  TXServer(const TXServer&) = delete;
  TXServer& operator=(const TXServer&) = delete;

  // Empty when the server did not start.
  const std::string& Display() const { return display_; }

  // The environment of the program run windowed on this server. The X client
  // libraries keep a buffer of the session bus to the end of the run: under
  // the leak checker that alone would end a sound run with a failure status,
  // so it is named in a suppressions file written into the folder. The
  // game's own leaks are still told.
  std::vector<std::string> ProgramEnvironment(const std::filesystem::path& folder) const {
    const std::filesystem::path suppressions = folder / "x-libraries.supp";
    std::ofstream(suppressions) << "leak:libdbus-1.so\n";
    return {"DVX_HEADLESS=0", "SDL_VIDEODRIVER=x11", "DISPLAY=" + display_, "DVX_QUIT_AFTER_FRAMES=0",
            "LSAN_OPTIONS=suppressions=" + suppressions.string()};
  }

  // What an X client (xdotool) prints when run on this server.
  std::string OnX(const std::string& command) const {
    const std::string line = "DISPLAY=" + display_ + " " + command + " 2>/dev/null";
    FILE* output = popen(line.c_str(), "r");
    if (output == nullptr) return "";
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, output) != nullptr) text += buffer;
    pclose(output);
    return text;
  }

  // The first visible window of the title; empty when none is shown.
  std::string WindowNamed(const std::string& title) const {
    const std::string found = OnX("xdotool search --onlyvisible --name '^" + title + "$'");
    return found.substr(0, found.find('\n'));
  }

 private:
  pid_t server_ = 0;
  std::string display_;
};

}  // namespace x_server
