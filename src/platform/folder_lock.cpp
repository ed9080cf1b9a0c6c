#include "platform/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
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

// Why the lock file could not be opened, from the error of its open.
std::string OpenProblem(int error) {
  switch (error) {
    case ELOOP:
      return "it is a symbolic link, which is not followed";
    case EISDIR:
      return "a folder stands in its place";
    case EACCES:
    case EPERM:
    case EROFS:
      return "it cannot be opened for writing (" + std::string(std::strerror(error)) + ")";
    default:
      return "it cannot be opened (" + std::string(std::strerror(error)) + ")";
  }
}

// Empty when the opened file may be written as the lock: a plain file of
// this one name. Writing the holder's id into a device or into a file that
// has another name too would change what is not the lock's.
std::string HeldFileProblem(const struct stat& held) {
  if (!S_ISREG(held.st_mode)) return "it is not a plain file";
  if (held.st_nlink > 1) return "it is another file's second name (a hard link), which is not written over";
  return std::string();
}

// Whether the name leads to the open file itself (not to one made in its
// place).
bool NamesHeldFile(const std::string& path, int fd) {
  struct stat held {};
  struct stat named {};
  return fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

}  // namespace

FolderLock::~FolderLock() { Release(); }

FolderLock::ETake FolderLock::TryTake(std::string_view gameFolder, std::string_view lockName) {
  Release();
  holder_ = 0;
  problem_.clear();
  std::string folder = FolderPath(gameFolder);
  if (folder.back() != '/') folder += '/';
  const std::string path = folder + std::string(lockName);
  // A holder removes the file as it lets go; a file locked after its name was
  // removed (or replaced) locks nothing, so the name is checked again.
  for (int attempt = 0; attempt < 8; ++attempt) {
    // Not blocking: a pipe in the lock file's place must not hold the run.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0644);
    if (fd < 0) {
      problem_ = OpenProblem(errno);
      return ETake::kUnavailable;
    }
    struct stat held {};
    if (fstat(fd, &held) != 0) {
      problem_ = "it cannot be examined (" + std::string(std::strerror(errno)) + ")";
      close(fd);
      return ETake::kUnavailable;
    }
    problem_ = HeldFileProblem(held);
    if (!problem_.empty()) {
      close(fd);
      return ETake::kUnavailable;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      const bool busy = error == EWOULDBLOCK;
      if (busy) holder_ = ReadHolder(fd);
      if (!busy) problem_ = "it cannot be locked (" + std::string(std::strerror(error)) + ")";
      close(fd);
      return busy ? ETake::kBusy : ETake::kUnavailable;
    }
    if (NamesHeldFile(path, fd)) {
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
  // file or checks the name again. A name that no longer leads to the file
  // held (removed by hand, then taken by another run) is that run's lock.
  if (NamesHeldFile(path_, fd_)) unlink(path_.c_str());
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
