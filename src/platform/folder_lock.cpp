#include "platform/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/file_system.h"

namespace platform {

namespace {

std::string FolderPath(std::string_view gameFolder) {
  std::string folder = ResolvePath(gameFolder);
  if (folder.empty()) folder = ".";
  return folder;
}

// The holder's process id, in decimal, as the only line of its lock file.
void WriteHolder(int fd) {
  const std::string line = std::to_string(static_cast<long>(getpid())) + "\n";
  if (ftruncate(fd, 0) != 0) return;
  // A lock file without the id still locks: the id only names the holder.
  [[maybe_unused]] const ssize_t written = pwrite(fd, line.data(), line.size(), 0);
}

long ReadHolder(int fd) {
  char text[32] = {};
  const ssize_t got = pread(fd, text, sizeof(text) - 1, 0);
  if (got <= 0) return 0;
  long holder = 0;
  for (ssize_t i = 0; i < got && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (holder > 100000000L) return 0;
    holder = holder * 10 + (text[i] - '0');
  }
  return holder;
}

}  // namespace

FolderLock::~FolderLock() { Release(); }

FolderLock::ETake FolderLock::TryTake(std::string_view gameFolder, std::string_view lockName) {
  Release();
  holder_ = 0;
  std::string folder = FolderPath(gameFolder);
  if (folder.back() != '/') folder += '/';
  const std::string path = folder + std::string(lockName);
  // A holder removes the file as it lets go; a file locked after its name was
  // removed (or replaced) locks nothing, so the name is checked again.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return ETake::kUnavailable;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const bool busy = errno == EWOULDBLOCK;
      if (busy) holder_ = ReadHolder(fd);
      close(fd);
      return busy ? ETake::kBusy : ETake::kUnavailable;
    }
    struct stat held {};
    struct stat named {};
    if (fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      fd_ = fd;
      path_ = path;
      WriteHolder(fd);
      return ETake::kTaken;
    }
    close(fd);
  }
  return ETake::kBusy;
}

void FolderLock::Release() {
  if (fd_ < 0) return;
  // Removed while still locked: a run that opens the name now finds a new
  // file or checks the name again.
  unlink(path_.c_str());
  close(fd_);
  fd_ = -1;
  path_.clear();
}

bool SyncFolder(std::string_view gameFolder) {
  const int fd = open(FolderPath(gameFolder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0;
  return close(fd) == 0 && synced;
}

bool RenameFile(std::string_view fromGamePath, std::string_view toGamePath) {
  return std::rename(ResolvePath(fromGamePath).c_str(), ResolvePath(toGamePath).c_str()) == 0;
}

}  // namespace platform
