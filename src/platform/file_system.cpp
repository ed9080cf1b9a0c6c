#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <climits>
#include <filesystem>
#include <system_error>

#include "platform/text_encoding.h"

namespace platform {

namespace {

thread_local int lastWriteError = 0;

void NoteWriteError() { lastWriteError = errno != 0 ? errno : EIO; }

bool Exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return FoldCase(x) == FoldCase(y); });
}

// Reads a folder's entry names, sorted bytewise; errno value on failure.
int ReadFolderNames(const std::string& folder, std::vector<std::string>& names) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) {
    return errno;
  }
  errno = 0;
  while (const dirent* entry = readdir(dir)) {
    names.emplace_back(entry->d_name);
  }
  const int error = errno;
  closedir(dir);
  std::sort(names.begin(), names.end());
  return error;
}

// The on-disk spelling of `name` inside `folder`: the exact name when it
// exists, else the first case-insensitive match in sorted order; empty when
// nothing matches.
std::string FindComponent(const std::string& folder, const std::string& name) {
  if (Exists(folder + name)) {
    return name;
  }
  std::vector<std::string> names;
  ReadFolderNames(folder, names);
  for (const std::string& candidate : names) {
    if (EqualsIgnoringCase(candidate, name)) {
      return candidate;
    }
  }
  return {};
}

// The game's spelling of a name on disk. A name with a character the code
// page lacks, or one not in UTF-8 (written by an older build in the game's
// own bytes), is kept as the disk has it: it resolves to itself again.
std::string GameSpelling(const std::string& name) {
  std::string game;
  return Utf8ToWindows1252Whole(name, game) ? game : name;
}

struct stat StatOrZero(const std::string& path, bool& found) {
  struct stat info {};
  found = stat(path.c_str(), &info) == 0;
  return info;
}

// Beside the target, unique per process and per writer, so that two saves of
// the same file never share a temporary.
std::string MakeTemporaryName(const std::string& target) {
  static unsigned counter = 0;
  return target + ".tmp" + std::to_string(getpid()) + "." + std::to_string(++counter);
}

// The writer's process of a temporary MakeTemporaryName made; 0 for any
// other name.
pid_t TemporaryWriter(const std::string& name) {
  const std::size_t at = name.rfind(".tmp");
  if (at == std::string::npos || at == 0) return 0;
  const std::size_t dot = name.find('.', at + 4);
  if (dot == std::string::npos || dot == at + 4 || dot + 1 == name.size()) return 0;
  const std::string process = name.substr(at + 4, dot - at - 4);
  if (process.size() > 9 || process.find_first_not_of("0123456789") != std::string::npos ||
      name.find_first_not_of("0123456789", dot + 1) != std::string::npos) {
    return 0;
  }
  return static_cast<pid_t>(std::stol(process));
}

bool IsProcessRunning(pid_t process) { return kill(process, 0) == 0 || errno == EPERM; }

}  // namespace

std::string DiskSpelling(std::string_view name) {
  return IsUtf8(name) ? std::string(name) : Windows1252ToUtf8(name);
}

std::string ResolvePath(std::string_view gamePath) {
  std::string path(gamePath);
  std::replace(path.begin(), path.end(), '\\', '/');

  std::string resolved;
  std::size_t pos = 0;
  if (!path.empty() && path[0] == '/') {
    resolved = "/";
    pos = 1;
  }
  // Once one component is missing nothing below it can exist, so the rest is
  // kept as written without searching.
  bool searching = true;
  while (pos <= path.size()) {
    const std::size_t slash = path.find('/', pos);
    const std::size_t end = slash == std::string::npos ? path.size() : slash;
    std::string component = path.substr(pos, end - pos);
    if (!component.empty() && component != "." && component != "..") {
      const std::string onDisk = DiskSpelling(component);
      std::string found = searching ? FindComponent(resolved, onDisk) : std::string();
      // A name saved in the game's own bytes before names went to disk in UTF-8.
      if (searching && found.empty() && onDisk != component) found = FindComponent(resolved, component);
      searching = searching && !found.empty();
      component = found.empty() ? onDisk : found;
    }
    resolved += component;
    if (slash == std::string::npos) {
      break;
    }
    resolved += '/';
    pos = slash + 1;
  }
  return resolved;
}

EntryKind GetEntryKind(std::string_view gamePath) {
  if (gamePath.empty()) {
    return EntryKind::Missing;
  }
  bool found = false;
  const struct stat info = StatOrZero(ResolvePath(gamePath), found);
  if (!found) {
    return EntryKind::Missing;
  }
  if (S_ISREG(info.st_mode)) {
    return EntryKind::File;
  }
  return S_ISDIR(info.st_mode) ? EntryKind::Directory : EntryKind::Other;
}

EntryKind GetOwnEntryKind(std::string_view gamePath) {
  struct stat info {};
  if (gamePath.empty() || lstat(ResolvePath(gamePath).c_str(), &info) != 0) {
    return EntryKind::Missing;
  }
  if (S_ISREG(info.st_mode)) {
    return EntryKind::File;
  }
  return S_ISDIR(info.st_mode) ? EntryKind::Directory : EntryKind::Other;
}

std::FILE* OpenForReading(std::string_view gamePath) {
  // A folder opens under glibc but every read fails; refuse it up front.
  if (GetEntryKind(gamePath) != EntryKind::File) {
    return nullptr;
  }
  return std::fopen(ResolvePath(gamePath).c_str(), "rb");
}

int ListDirectory(std::string_view gamePath, std::vector<std::string>& names) {
  if (gamePath.empty()) {
    return ENOTDIR;
  }
  const std::string path = ResolvePath(gamePath);
  bool found = false;
  const struct stat info = StatOrZero(path, found);
  if (!found) {
    return errno == ENOTDIR ? ENOTDIR : ENOENT;
  }
  if (!S_ISDIR(info.st_mode)) {
    return ENOTDIR;
  }
  std::vector<std::string> listed;
  const int error = ReadFolderNames(path, listed);
  if (error != 0) {
    return error;
  }
  for (std::string& name : listed) name = GameSpelling(name);
  std::sort(listed.begin(), listed.end());
  names = std::move(listed);
  return 0;
}

int MakeDirectory(std::string_view gamePath) {
  if (gamePath.empty()) {
    return ENOENT;
  }
  const std::string path = ResolvePath(gamePath);
  if (mkdir(path.c_str(), 0755) == 0) {
    return 0;
  }
  const int error = errno;
  if (error == EEXIST && GetEntryKind(gamePath) == EntryKind::Directory) {
    return 0;
  }
  return error;
}

bool RemoveFile(std::string_view gamePath) {
  if (gamePath.empty()) {
    return false;
  }
  const std::string path = ResolvePath(gamePath);
  struct stat info {};
  // lstat: a link is not a regular file and is left alone, as is its target.
  if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return false;
  }
  return unlink(path.c_str()) == 0;
}

bool ChangeDirectory(std::string_view gamePath) {
  return !gamePath.empty() && chdir(ResolvePath(gamePath).c_str()) == 0;
}

std::string GetCurrentDirectory() {
  std::string buffer(256, '\0');
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) {
      return {};
    }
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(buffer.find('\0'));
  return buffer;
}

std::string GetExecutablePath() {
  std::string buffer(PATH_MAX, '\0');
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) {
    return {};
  }
  buffer.resize(static_cast<std::size_t>(length));
  return buffer;
}

std::string GetExecutableFolder() {
  const std::filesystem::path program = GetExecutablePath();
  return program.has_parent_path() ? program.parent_path().string() : std::string();
}

bool GetFileSize(std::string_view gamePath, std::uintmax_t& size) {
  std::error_code error;
  const std::uintmax_t bytes = std::filesystem::file_size(ResolvePath(gamePath), error);
  if (error) return false;
  size = bytes;
  return true;
}

std::string AbsoluteUserPath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path), error);
  return error ? path : absolute.lexically_normal().string();
}

bool IsUserPathFolder(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

// --- AtomicFileWriter ---------------------------------------------------------

AtomicFileWriter::AtomicFileWriter(std::string_view gamePath) {
  if (gamePath.empty()) {
    return;
  }
  target_ = ResolvePath(gamePath);
  temporary_ = MakeTemporaryName(target_);
  // The error of an earlier save is no reason of this one's.
  lastWriteError = 0;
  const int fd = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    NoteWriteError();
    temporary_.clear();
    return;
  }
  // A replaced file keeps the permissions it had.
  bool found = false;
  const struct stat info = StatOrZero(target_, found);
  if (found && S_ISREG(info.st_mode)) {
    fchmod(fd, info.st_mode & 07777);
  }
  file_ = fdopen(fd, "wb");
  if (file_ == nullptr) {
    close(fd);
    unlink(temporary_.c_str());
    temporary_.clear();
  }
}

AtomicFileWriter::~AtomicFileWriter() { Abandon(); }

bool AtomicFileWriter::Write(const void* data, std::size_t size) {
  if (file_ == nullptr || failed_) {
    return false;
  }
  if (size > 0 && std::fwrite(data, 1, size, file_) != size) {
    NoteWriteError();
    failed_ = true;
  }
  return !failed_;
}

bool AtomicFileWriter::Commit() {
  if (file_ == nullptr) {
    return false;
  }
  bool ok = !failed_ && std::fflush(file_) == 0 && fsync(fileno(file_)) == 0;
  if (!ok && !failed_) NoteWriteError();
  const bool closed = std::fclose(file_) == 0;
  if (!closed && ok) NoteWriteError();
  ok = closed && ok;
  file_ = nullptr;
  if (ok) {
    ok = std::rename(temporary_.c_str(), target_.c_str()) == 0;
    if (!ok) NoteWriteError();
  }
  if (!ok) {
    unlink(temporary_.c_str());
    temporary_.clear();
    return false;
  }
  temporary_.clear();
  // Make the rename itself durable; a failure here leaves the new file in place.
  const std::size_t slash = target_.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : target_.substr(0, slash + 1);
  const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
  return true;
}

int LastWriteError() { return lastWriteError; }

bool IsNoRoomError(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

void AtomicFileWriter::Abandon() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!temporary_.empty()) {
    unlink(temporary_.c_str());
    temporary_.clear();
  }
  failed_ = true;
}

bool ReadWholeFile(std::string_view gamePath, std::vector<uint8_t>& bytes) {
  std::FILE* file = OpenForReading(gamePath);
  if (file == nullptr) {
    return false;
  }
  std::vector<uint8_t> content;
  uint8_t buffer[16384];
  std::size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
    content.insert(content.end(), buffer, buffer + count);
  }
  const bool ok = std::ferror(file) == 0;
  std::fclose(file);
  if (ok) {
    bytes = std::move(content);
  }
  return ok;
}

bool WriteWholeFile(std::string_view gamePath, const void* data, std::size_t size) {
  AtomicFileWriter writer(gamePath);
  return writer.IsOpen() && writer.Write(data, size) && writer.Commit();
}

namespace {

// The folder open as `folderFd` (taken, closed here), named `folder` for the
// rule. Every entry is looked at without following a link, and a subfolder
// is opened refusing a link, so that nothing a link leads to is reached.
int32_t RemoveDeadTemporariesIn(int folderFd, const std::string& folder, int32_t depth,
                                const SavedFileRule& isSavedFile) {
  DIR* dir = fdopendir(folderFd);
  if (dir == nullptr) {
    close(folderFd);
    return 0;
  }
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
  std::sort(names.begin(), names.end());
  const int fd = dirfd(dir);
  int32_t removed = 0;
  for (const std::string& name : names) {
    if (name == "." || name == "..") continue;
    struct stat info {};
    if (fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      if (depth <= 0) continue;
      const int below = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (below >= 0) removed += RemoveDeadTemporariesIn(below, folder + "/" + name, depth - 1, isSavedFile);
      continue;
    }
    if (!S_ISREG(info.st_mode)) continue;
    const pid_t writer = TemporaryWriter(name);
    if (writer <= 0 || IsProcessRunning(writer)) continue;
    if (!isSavedFile(folder, std::string_view(name).substr(0, name.rfind(".tmp")))) continue;
    if (unlinkat(fd, name.c_str(), 0) == 0) ++removed;
  }
  closedir(dir);
  return removed;
}

}  // namespace

int32_t RemoveDeadWritersTemporaries(std::string_view gamePath, int32_t depth, const SavedFileRule& isSavedFile) {
  // The folder itself is the one the program saves in, found as its saves
  // find it; only below it are links left alone.
  const int fd = open(ResolvePath(gamePath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  return RemoveDeadTemporariesIn(fd, std::string(gamePath), depth, isSavedFile);
}

}  // namespace platform
