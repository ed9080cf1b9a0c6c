// Files and folders on POSIX for a game that names them Windows-style: "\"
// separators, names in any case. Every function takes game paths.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The desktop's spelling (UTF-8) of a name in the game's: the way back of
// a folder listing's conversion, for a listed name or one the game made.
// Game names are Windows-1252 and the desktop's file names UTF-8; a name
// that already reads as UTF-8 (a path the system gave, such as the home
// folder or a file opened from the command line, or a listed name the code
// page could not spell) stands as it is.
std::string DiskSpelling(std::string_view name);

// "\" becomes "/"; when a component does not exist in the exact case, the
// folder is searched for a case-insensitive match (the first in sorted order).
// Components that match nothing are kept as written.
std::string ResolvePath(std::string_view gamePath);

enum class EntryKind { Missing, File, Directory, Other };
EntryKind GetEntryKind(std::string_view gamePath);
// The kind of the entry under the path's last name itself, a symbolic link
// there not followed: a link, whether it leads to a file, a folder or
// nothing, is Other, and only nothing at all under the name is Missing.
EntryKind GetOwnEntryKind(std::string_view gamePath);

// Opens for binary reading; null when the file cannot be opened.
std::FILE* OpenForReading(std::string_view gamePath);

// errno-style result of a folder listing: 0, ENOENT, ENOTDIR, EFAULT ...
// Names are sorted bytewise; "." and ".." are included, like the native listing.
int ListDirectory(std::string_view gamePath, std::vector<std::string>& names);

// 0 when created or already a folder, else an errno value.
int MakeDirectory(std::string_view gamePath);
bool RemoveFile(std::string_view gamePath);  // regular files only
bool ChangeDirectory(std::string_view gamePath);
std::string GetCurrentDirectory();
// The running program's path (/proc/self/exe), empty when unknown.
std::string GetExecutablePath();
// The folder that holds the running program; empty when unknown.
std::string GetExecutableFolder();
// The size in bytes of the file at the game path; false when there is no
// file whose size can be read.
bool GetFileSize(std::string_view gamePath, std::uintmax_t& size);

// Paths as the user types them on the command line: taken as the system
// writes them ("/" separators, exact case), relative to the working folder.
// The absolute, normalised form; the path unchanged when it has none.
std::string AbsoluteUserPath(const std::string& path);
bool IsUserPathFolder(const std::string& path);

// A file written whole or not at all: bytes go to a temporary file beside the
// target, which is renamed over the target on Commit. Destroying an uncommitted
// writer removes the temporary file and leaves the target untouched.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(std::string_view gamePath);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  bool IsOpen() const { return file_ != nullptr; }
  bool Write(const void* data, std::size_t size);
  // Flushes, syncs and renames; false (target untouched) on any failure.
  bool Commit();
  void Abandon();

 private:
  std::string target_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

// Whether a file of the name (a temporary's name without its tail
// ".tmp<process>.<count>") is one the program saves in the folder. The
// folder is the game path the sweep below was given, then the names on disk
// of the folders it went down through, "/" between ("Games/duel/Orders").
using SavedFileRule = std::function<bool(std::string_view folder, std::string_view name)>;

// Removes what saves of processes no longer running left in the folder, and
// in its subfolders down to `depth` levels: the temporaries
// "<name>.tmp<process>.<count>" their writers never renamed, of a <name> the
// rule takes for a file the program saves there. Those of running
// processes are theirs to finish. Below the folder nothing is followed
// through a symbolic link: a link to a folder is not entered, and a link,
// to a folder or a file, is never removed, nor is what it leads to. The
// count removed.
int32_t RemoveDeadWritersTemporaries(std::string_view gamePath, int32_t depth, const SavedFileRule& isSavedFile);

// Why the last file save of this thread failed (an errno value: the open,
// a write or the commit), 0 when it did not fail. Callers that tell the
// player why a save failed read it right after the failure.
int LastWriteError();
// Whether the error means the file found no room: a full disk, a used-up
// quota or the file size limit of the run.
bool IsNoRoomError(int error);
// A file size limit kills a run that writes past it, unless the signal is
// ignored: then the write fails (EFBIG) and the run says why.
void IgnoreFileSizeSignal();

// Whole-file helpers over the two primitives above.
bool ReadWholeFile(std::string_view gamePath, std::vector<uint8_t>& bytes);
bool WriteWholeFile(std::string_view gamePath, const void* data, std::size_t size);

}  // namespace platform
