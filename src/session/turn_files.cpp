/*
 * Gathers the rules for the names, messages and writing of game files. A file that does not load
 * is explained by the first cause that fits: it cannot be opened, its version is refused, or its
 * data is damaged. Files written as a set are staged under ".part" names and renamed by Commit in
 * the order they were staged, the last one being the mark that the set is whole. If that is
 * interrupted, RecoverStagedFiles works out from the names alone which sets to finish and which
 * leftovers to delete.
 */
#include "session/turn_files.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "app/data_stream.h"
#include "app/files.h"
#include "app/text_utils.h"
#include "app/version_info.h"
#include "platform/file_system.h"
#include "platform/folder_lock.h"
#include "platform/log_file.h"
#include "platform/text_encoding.h"

// Two dots in a row are refused anywhere, so "a..b" fails as well as "..". The separators and the
// colon are refused so that the name cannot bring in a folder or a drive.
bool IsPlainName(const std::string& name) {
  if (name.empty() || name.find("..") != std::string::npos) return false;
  return name.find_first_of("/\\:") == std::string::npos && platform::IsPrintableText(name);
}

// The letters and digits are compared by range, so the answer does not change with the locale.
bool IsGameFolderName(const std::string& name) {
  if (name.empty() || name.size() > kMaxGameIdLength) return false;
  for (const char c : name) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!plain) return false;
  }
  return true;
}

std::string GameIdRuleText() {
  return "a game id is 1 to " + std::to_string(kMaxGameIdLength) +
         " characters, each a letter A-Z or a-z, a digit 0-9, \"_\" or \"-\"";
}

// An empty result means the name was refused. "Map\TutorialMaps\first" loses "Map\", then the
// tutorial folder, and becomes "TutorialMaps\first" plus the extension. A separator still left
// after that makes IsPlainName fail. The extension is added unchecked.
std::string MapFilePath(const std::string& mapName, const std::string& extension) {
  std::string name = mapName;
  std::string folder = "Map\\";
  for (const char* prefix : {"Map\\", "Map/"}) {
    if (name.compare(0, 4, prefix) == 0) name.erase(0, 4);
  }
  // The tutorials' maps lie in a folder of their own, which the name gives
  // in any case.
  const std::string tutorialFolder = "tutorialmaps";
  // The name must be longer than the folder's, or there would be no next character to look at.
  // Without a separator there, as in "tutorialmaps2", it is an ordinary map name.
  if (LowerCase(name.substr(0, tutorialFolder.size())) == tutorialFolder && name.size() > tutorialFolder.size() &&
      (name[tutorialFolder.size()] == '\\' || name[tutorialFolder.size()] == '/')) {
    name.erase(0, tutorialFolder.size() + 1);
    folder = "TutorialMaps\\";
  }
  return IsPlainName(name) ? folder + name + extension : std::string();
}

std::string FileNamePart(const std::string& path) {
  const std::size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

// Only the last part of the path counts, so a folder with "start_" in its name does not make a new
// game.
bool NamesNewGame(const std::string& firstName) { return ContainsText(FileNamePart(firstName), "start_"); }

std::string FullShownPath(const std::string& gamePath) {
  const std::string shown = ShownPath(gamePath);
  if (!shown.empty() && shown.front() == '/') return shown;
  const std::string folder = platform::GetCurrentDirectory();
  return folder + (!folder.empty() && folder.back() == '/' ? "" : "/") + shown;
}

// Told in the player's own form of the path, never the game's inner one.
std::string UnopenableFileText(const std::string& path) {
  const std::string shown = ShownPath(path);
  if (IsPathAbsent(path)) return "Unable to open file " + shown;
  if (FolderExists(path)) return "The file " + shown + " is not a file: it is a folder.";
  std::uintmax_t size = 0;
  if (platform::GetFileSize(path, size) && size > kMaxDataFileBytes) {
    return "The file " + shown + " is too large to be a game file (more than " +
           IntToString(static_cast<int32_t>(kMaxDataFileBytes >> 20)) + " MiB).";
  }
  return std::string();
}

// Bytes left over after the data give the more exact message; a count of 0 leaves only the general
// one.
std::string DamageText(const TDataStream& refused) {
  const std::size_t after = refused.GetBytesAfterData();
  if (after == 0) return "it does not read as a game file";
  return std::to_string(after) + (after == 1 ? " byte follows" : " bytes follow") + " the end of its data";
}

// Empty when the stream refused no version tag, which sends UnloadableFileText on to the damage
// message.
std::string VersionRefusalText(const TDataStream& refused) {
  const std::string& tag = refused.GetRefusedTag();
  if (tag.empty()) return std::string();
  if (CheckVersionTag(tag) == EVersionCheck::TooNew) {
    return "is from a newer version of the game (" + QuotedGameText(tag) + ") than this program (" +
           CurrentVersionTag() + ")";
  }
  return "is from an old version of the game (" + QuotedGameText(tag) + ") that this program no longer reads (" +
         OldestVersionTag() + " is the oldest it reads)";
}

std::string UnloadableFileText(const std::string& path, const TDataStream& refused) {
  const std::string unopenable = UnopenableFileText(path);
  if (!unopenable.empty()) return unopenable;
  const std::string version = VersionRefusalText(refused);
  if (!version.empty()) {
    // The same check picks the reason in VersionRefusalText, so the advice and the reason agree.
    const bool newer = CheckVersionTag(refused.GetRefusedTag()) == EVersionCheck::TooNew;
    return "The file " + ShownPath(path) + " " + version + ". " +
           (newer ? "Install the newer version of the game to open it."
                  : "Ask for the file again from a game of this version.");
  }
  return "The file " + ShownPath(path) + " is damaged: " + DamageText(refused) + ".";
}

// The prefix takes 8 of the 16 characters, leaving 8 for two numbers and the dash between them.
// "Vorhelm-2-31" has the right form; "Vorhelm-2-" lacks a number and "Vorhelm-2-3-1" has a dash
// too many.
bool IsAcceptedVersionTag(const std::string& tag) {
  static const std::string kPrefix = "Vorhelm-";
  if (tag.size() > 16 || tag.compare(0, kPrefix.size(), kPrefix) != 0) return false;
  const std::string rest = tag.substr(kPrefix.size());
  const std::size_t dash = rest.find('-');
  if (dash == std::string::npos || dash == 0 || dash + 1 == rest.size()) return false;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (i != dash && (rest[i] < '0' || rest[i] > '9')) return false;
  }
  const double version = VersionTextToNumber(tag);
  // Both ends of the range are accepted. The small margin keeps rounding in the conversion from
  // refusing the oldest or the current version itself.
  return version >= VersionTextToNumber(kOldestVersionTag) - 1e-6 && version <= VersionTextToNumber(kVersionTag) + 1e-6;
}

std::string StatusValue(const std::string& value) { return QuotedGameText(value); }

// Each line gets its own "\n", the last one too, while an empty text stays empty.
std::string StatusFileText(const std::string& text) {
  std::string safe;
  if (text.empty()) return safe;
  safe.reserve(text.size());
  for (const std::string_view line : platform::TextLines(text)) safe += platform::OutgoingLine(line) + "\n";
  return safe;
}

// Control bytes are blanked before trimming, so those at the ends go too. The cut is made while a
// character is still one byte, so it cannot split a UTF-8 sequence; the result may therefore hold
// more bytes than the limit.
std::string StatusMessageValue(const std::string& message) {
  std::string clean = TrimText(BlankControlBytes(message));
  if (clean.size() > kMaxStatusMessageLength) clean = TrimText(clean.substr(0, kMaxStatusMessageLength));
  return platform::Windows1252ToUtf8(clean);
}

// The map keeps its keys sorted, so the list is in order of type: 3 of "tank" and 2 of "gun" give
// "gun;2, tank;3".
std::string UnitCountText(const std::map<std::string, int32_t>& counts) {
  std::string text;
  for (const auto& [type, count] : counts) {
    if (!text.empty()) text += ", ";
    text += type + ";" + IntToString(count);
  }
  return text;
}

// The first "_G" and the last "_T" are taken, so a game id may hold "_T" itself:
// "results2_Gabc_T1_T14.dvx" gives kind "results2", game "abc_T1" and turn 14. On a refusal
// `parsed` is left untouched.
bool ParseTurnFileName(const std::string& name, TTurnFileName& parsed) {
  static const std::string kExtension = ".dvx";
  const std::size_t game = name.find("_G");
  const std::size_t turn = name.rfind("_T");
  // The position test refuses an empty game id, and the length test a name with no room for a turn
  // number.
  if (game == std::string::npos || turn == std::string::npos || turn <= game + 2 ||
      name.size() <= turn + 2 + kExtension.size() ||
      name.compare(name.size() - kExtension.size(), kExtension.size(), kExtension) != 0) {
    return false;
  }
  const std::string kind = name.substr(0, game);
  // "results" is 7 characters long and at least one digit must follow it.
  const bool results = kind.size() > 7 && kind.compare(0, 7, "results") == 0 &&
                       kind.find_first_not_of("0123456789", 7) == std::string::npos;
  if (!results && kind != "gamestate" && kind != "status") return false;
  const std::string digits = name.substr(turn + 2, name.size() - kExtension.size() - turn - 2);
  // Six digits at most keep the number well inside 32 bits.
  if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  parsed.kind = kind;
  parsed.game = name.substr(game + 2, turn - game - 2);
  parsed.turn = StringToInt(digits);
  return true;
}

// Drops a set that was never committed; after a successful Commit the list is empty and nothing is
// removed.
TStagedFiles::~TStagedFiles() { Discard(); }

// The caller writes to the returned name. The file that marks the set as whole has to be staged
// last, as Commit treats the last entry so.
std::string TStagedFiles::Stage(const std::string& finalPath) {
  const std::string temporary = finalPath + ".part";
  files_.emplace_back(temporary, finalPath);
  return temporary;
}

// For two results and a status file, both results are renamed, the folder is synced, and only then
// is the status renamed. The sync covers the mark's folder, so the whole set belongs in that one
// folder.
bool TStagedFiles::Commit() {
  std::size_t done = 0;
  bool ok = true;
  for (; ok && done < files_.size(); ++done) {
    const bool mark = done + 1 == files_.size();
    const std::string folder = files_[done].second.substr(0, files_[done].second.find_last_of("/\\") + 1);
    // Every other name must be on the disk before the mark is.
    if (mark && done > 0) ok = platform::SyncFolder(folder);
    ok = ok && platform::RenameFile(files_[done].first, files_[done].second);
    if (ok && mark) platform::SyncFolder(folder);
    if (!ok) break;
  }
  if (ok) {
    files_.clear();
    return true;
  }
  // A failed step leaves the loop before `done` is raised, so `done` counts just the finished
  // renames, and these final names are taken back.
  for (std::size_t i = 0; i < done; ++i) platform::RemoveFile(files_[i].second);
  Discard();
  return false;
}

void TStagedFiles::Discard() {
  for (const auto& file : files_) platform::RemoveFile(file.first);
  files_.clear();
}

namespace {

constexpr std::string_view kStagedEnd = ".part";
constexpr std::string_view kStatusName = "status";

bool EndsWith(const std::string& text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A writer's temporary beside a staged file: ".part.tmp" then the writer's
// process and count.
bool IsStagedTemporary(const std::string& name) {
  const std::size_t at = name.rfind(".part.tmp");
  if (at == std::string::npos || at == 0) return false;
  // The 9 is the length of ".part.tmp". What follows must be digits, a dot and digits, as in
  // "status_Gabc_T3.dvx.part.tmp812.4".
  const std::string rest = name.substr(at + 9);
  const std::size_t dot = rest.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == rest.size()) return false;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (i != dot && (rest[i] < '0' || rest[i] > '9')) return false;
  }
  return true;
}

// Whether a final name belongs to the set whose status text ends in the
// suffix: a results file of a player or the gamestate.
bool InSet(const std::string& finalName, const std::string& suffix) {
  // With the suffix "_Gabc_T3.dvx", "gamestate_Gabc_T3.dvx" and "results1_Gabc_T3.dvx" belong to
  // the set, but "results_Gabc_T3.dvx" does not, having no player number.
  if (!EndsWith(finalName, suffix)) return false;
  const std::string head = finalName.substr(0, finalName.size() - suffix.size());
  if (head == "gamestate") return true;
  const std::string results = "results";
  if (head.size() <= results.size() || head.compare(0, results.size(), results) != 0) return false;
  for (std::size_t i = results.size(); i < head.size(); ++i) {
    if (head[i] < '0' || head[i] > '9') return false;
  }
  return true;
}

}  // namespace

// The folder must be empty or end in a separator, since names are joined straight onto it.
void RecoverStagedFiles(const std::string& folder) {
  std::vector<std::string> names;
  if (platform::ListDirectory(folder.empty() ? "." : folder, names) != 0) return;
  std::vector<std::string> staged;
  for (const std::string& name : names) {
    if (IsStagedTemporary(name)) {
      platform::RemoveFile(folder + name);
    } else if (EndsWith(name, kStagedEnd) && name.size() > kStagedEnd.size()) {
      staged.push_back(name.substr(0, name.size() - kStagedEnd.size()));
    }
  }
  bool renamed = false;
  for (const std::string& status : staged) {
    // A status still staged is the sign of a set to finish. Staged files without one are not
    // renamed and fall to the removal at the end.
    if (status.size() <= kStatusName.size() || status.compare(0, kStatusName.size(), kStatusName) != 0) continue;
    const std::string suffix = status.substr(kStatusName.size());
    for (const std::string& member : staged) {
      if (InSet(member, suffix)) {
        // The rename stands before the "||", so it is carried out even when `renamed` is already
        // true.
        renamed = platform::RenameFile(folder + member + std::string(kStagedEnd), folder + member) || renamed;
      }
    }
    // Keeps Commit's order: the members' new names reach the disk before the status takes its
    // final name.
    platform::SyncFolder(folder.empty() ? "." : folder);
    renamed = platform::RenameFile(folder + status + std::string(kStagedEnd), folder + status) || renamed;
  }
  // What is left staged never reached its renames.
  for (const std::string& name : staged) platform::RemoveFile(folder + name + std::string(kStagedEnd));
  if (renamed) platform::SyncFolder(folder.empty() ? "." : folder);
}

// The lock is tried once, and if it is not obtained the folder is left alone, because the ".part"
// files may belong to a writer still at work. It is held until the recovery has ended.
void RecoverStagedFilesOfIdleFolder(const std::string& folder) {
  platform::FolderLock lock;
  if (lock.TryTake(folder, kOutputFolderLock) != platform::FolderLock::ETake::kTaken) return;
  RecoverStagedFiles(folder);
}
