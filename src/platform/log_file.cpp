/*
 * Writes log files through raw descriptors and prints single lines on the standard streams. Game
 * paths first go through ResolvePath, and the three file functions then share OpenLog, differing
 * only in the mode they add and in what they do with the descriptor. No descriptor is kept between
 * calls. Printed text passes through OutgoingLine before a newline is added.
 */
#include "platform/log_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/file_system.h"
#include "platform/text_encoding.h"

namespace platform {

namespace {

bool WriteAll(int fd, std::string_view text) {
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      // EINTR here means nothing was written, so the same bytes are tried again.
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

// Logs are opened without following a symbolic link: a link planted in their
// place would otherwise have the program overwrite whatever it points to.
int OpenLog(const std::string& path, int mode) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | mode, 0644);
}

}  // namespace

bool TruncateFile(std::string_view gamePath) {
  const std::string path = ResolvePath(gamePath);
  int fd = OpenLog(path, O_TRUNC);
  if (fd < 0) return false;
  return ::close(fd) == 0;
}

bool AppendToFile(std::string_view gamePath, std::string_view text) {
  const std::string path = ResolvePath(gamePath);
  int fd = OpenLog(path, O_APPEND);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, text);
  // The close comes first in the condition so that it also runs after a failed write.
  return ::close(fd) == 0 && written;
}

bool RedirectStandardError(std::string_view gamePath) {
  const std::string path = ResolvePath(gamePath);
  int fd = OpenLog(path, O_APPEND);
  if (fd < 0) return false;
  // Text still buffered in stderr belongs to the old target, so it goes out before the descriptor
  // changes.
  std::fflush(stderr);
  const bool redirected = ::dup2(fd, STDERR_FILENO) >= 0;
  ::close(fd);
  return redirected;
}

std::string OutgoingText(std::string_view text) {
  const bool ended = !text.empty() && text.back() == '\n';
  if (ended) text.remove_suffix(1);
  return OutgoingLine(text) + (ended ? "\n" : "");
}

std::vector<std::string_view> TextLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  do {
    // The last line may lack a newline: find then gives npos, which min cuts to the text's size.
    // "a\nb\n" yields "a", then "b" with start at 4, the size, which ends the loop.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  } while (start < text.size());
  return lines;
}

namespace {

void PrintTo(std::FILE* stream, std::string_view text) {
  const std::string line = OutgoingLine(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fflush(stream);
}

}  // namespace

void PrintErrorLine(std::string_view text) { PrintTo(stderr, text); }

void PrintLine(std::string_view text) { PrintTo(stdout, text); }

}  // namespace platform
