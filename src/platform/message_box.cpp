#include "platform/message_box.h"

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/end_signal_watch.h"
#include "platform/log_file.h"
#include "platform/text_encoding.h"
#include "platform/window.h"

namespace platform {

namespace {

// A box of several lines stays several lines, each as safe as any other
// line the program prints.
void WriteToStandardError(const std::string& title, const std::string& text) {
  const std::vector<std::string_view> lines = TextLines(text);
  PrintErrorLine(title + ": " + std::string(lines.front()));
  for (std::size_t i = 1; i < lines.size(); ++i) PrintErrorLine(lines[i]);
}

// The text broken at blanks into lines of at most the width: the stand-in
// box below shows each line as it is given, however long.
std::string WrapLines(const std::string& text, std::size_t width) {
  std::string wrapped;
  std::size_t lineStart = 0;
  std::size_t lastBlank = std::string::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    wrapped += c;
    if (c == '\n') {
      lineStart = wrapped.size();
      lastBlank = std::string::npos;
      continue;
    }
    if (c == ' ') lastBlank = wrapped.size() - 1;
    if (wrapped.size() - lineStart > width && lastBlank != std::string::npos) {
      wrapped[lastBlank] = '\n';
      lineStart = lastBlank + 1;
      lastBlank = std::string::npos;
    }
  }
  return wrapped;
}

// Waits for the box's program to end, keeping the game's windows drawn
// meanwhile; a signal that ends the run closes the box first, and so does
// the player's answer through the game's windows. Whether the player
// answered it.
bool AwaitBox(pid_t child, const EndSignalWatch& watch) {
  constexpr useconds_t kPollMicroseconds = 50000;
  int status = 0;
  for (;;) {
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (ended < 0 && errno != EINTR) return false;
    if (watch.Ended() || KeepWindowsUnderBox()) {
      kill(child, SIGTERM);
      while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      return true;
    }
    usleep(kPollMicroseconds);
  }
}

void WriteAll(int fd, const std::string& text) {
  std::size_t sent = 0;
  while (sent < text.size()) {
    const ssize_t wrote = write(fd, text.data() + sent, text.size() - sent);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return;
    sent += static_cast<std::size_t>(wrote);
  }
}

// SDL's own box needs core X fonts that an X server may not have (a bare
// Xvfb, some Wayland desktops): the X toolkit's message program stands in,
// with the text on its standard input as the game's window draws it (its
// fixed font reads Latin-1, nearly all of Windows-1252). Waits until the
// player closes it; false when it could not be shown.
bool ShowWithMessageProgram(const std::string& title, const std::string& text) {
  // Watched from before the box exists: a signal between its start and the
  // wait would end the run at once and leave the box open on the desktop.
  EndSignalWatch watch;
  int input[2];
  if (pipe2(input, O_CLOEXEC) != 0) return false;
  std::vector<std::string> words = {"xmessage", "-title", title, "-center", "-buttons", "OK:0",
                                    "-default", "OK", "-file", "-"};
  std::vector<char*> arguments;
  for (std::string& word : words) arguments.push_back(word.data());
  arguments.push_back(nullptr);
  const pid_t child = watch.ForkChild();
  if (child < 0) {
    close(input[0]);
    close(input[1]);
    return false;
  }
  if (child == 0) {
    // Its warnings about fonts are no concern of the game's.
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nowhere >= 0) dup2(nowhere, STDERR_FILENO);
    dup2(input[0], STDIN_FILENO);
    execvp(arguments[0], arguments.data());
    _exit(127);
  }
  close(input[0]);
  // A program that ends without reading must not end this one.
  struct sigaction ignore {};
  struct sigaction before {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &before);
  WriteAll(input[1], WrapLines(WindowText(text), 72) + "\n");
  close(input[1]);
  sigaction(SIGPIPE, &before, nullptr);
  return AwaitBox(child, watch);
}

}  // namespace

void ShowMessageBox(const std::string& title, const std::string& text) {
  // A run without a screen (tests, servers) must never wait for a click.
  if (IsHeadless()) {
    WriteToStandardError(title, text);
    return;
  }
  ReleaseInputForBox();
  // The game's own text holds names of the desktop, in UTF-8 already.
  const std::string utf8Title = DesktopBoxText(title);
  const std::string utf8Text = DesktopBoxText(text);
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, utf8Title.c_str(), utf8Text.c_str(),
                               nullptr) == 0) {
    return;
  }
  if (!ShowWithMessageProgram(title, text)) WriteToStandardError(title, text);
}

}  // namespace platform
