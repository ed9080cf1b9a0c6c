// One writer at a time in a folder: a lock file inside it held with an
// advisory lock, which the system drops when the holder dies, so a killed
// run never keeps the folder from the next. The file names the holder's
// process, so that a run turned away can say which run has the folder.
#pragma once

#include <string>
#include <string_view>

namespace platform {

class FolderLock {
 public:
  enum class ETake { kTaken, kBusy, kUnavailable };

  FolderLock() = default;
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Takes the folder without waiting: busy when another holder has it,
  // unavailable when the lock file cannot be made or held there (GetProblem
  // says why). A link, a folder or any other thing than a plain file of one
  // name in the lock file's place is never opened through or written.
  ETake TryTake(std::string_view gameFolder, std::string_view lockName);
  // After an unavailable take: why the lock file could not be held, as a
  // clause ("it is a symbolic link ...").
  const std::string& GetProblem() const { return problem_; }
  // After a busy take: the process id the holder wrote in the lock file; 0
  // when it could not be read (the holder had not written it yet).
  long GetHolder() const { return holder_; }
  // Removes the lock file, if its name still leads to the file held, and
  // lets the folder go.
  void Release();
  bool IsHeld() const { return fd_ >= 0; }

 private:
  std::string path_;
  int fd_ = -1;
  long holder_ = 0;
  std::string problem_;
};

// Makes the folder's entries (names created, renamed or removed) durable.
bool SyncFolder(std::string_view gameFolder);
// Renames within one file system; false when the rename failed.
bool RenameFile(std::string_view fromGamePath, std::string_view toGamePath);

}  // namespace platform
