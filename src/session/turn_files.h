// Helpers of the files the server writes: the checks on names and version
// tags that come from players, the status text's values, and the staging of
// a computation's output under temporary names that become the real names
// only when every file of the computation is complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class TDataStream;

// A plain file name part: not empty, no "/", "\", ":" or "..", and
// printable text (platform::IsPrintableText). Battle names, map names and
// game ids from input must be such names, so that no file the server writes
// leaves its output folder and none is named with a character that steers a
// terminal.
bool IsPlainName(const std::string& name);

// A valid game id: the one rule for the game server that makes a game and
// the player's program that opens it. Every player's program keeps a game in
// a folder named by its id, and the id travels in file names and mail
// subjects, so only short names of letters A-Z and a-z, digits, "_" and "-"
// make a game: 1 to kMaxGameIdLength of them.
inline constexpr std::size_t kMaxGameIdLength = 32;
bool IsGameFolderName(const std::string& name);
// The rule in words, for a refusal to state.
std::string GameIdRuleText();

// The path of a map's file from the map name a set-up or a mission names
// ("Map\Name" or "Name"; "TutorialMaps\Name" for the tutorials' maps) and
// the file's extension; empty when the name is no plain name once its
// folder is taken off, so that no map file is read from elsewhere.
std::string MapFilePath(const std::string& mapName, const std::string& extension);

// The last part of a path: what follows the last "/" or "\".
std::string FileNamePart(const std::string& path);

// A game path as the player finds it from the root of the file system, for
// a player who looks for the file outside the program.
std::string FullShownPath(const std::string& gamePath);

// Whether the list's first name is a new game's set-up ("start_" in its
// file name; the folders it lies in do not count, so a game server working
// under a folder such as "restart_games" still computes turns).
bool NamesNewGame(const std::string& firstName);

// Why a game file did not load: "Unable to open file" and its name when it
// is not there, that it is a folder, that it is larger than a game file may
// be, that it is of a version this program does not read (naming it, and
// what to do), else that it is damaged (bytes after its data, cut short or
// no game file). `refused` is the stream whose load failed.
std::string UnloadableFileText(const std::string& path, const TDataStream& refused);
// A refusal for the file's version as a clause: "is from a newer version of
// the game (Vorhelm-9-99) than this program (Vorhelm-3-10)", or from an
// older one than the oldest it reads; empty when the load failed otherwise.
std::string VersionRefusalText(const TDataStream& refused);
// The damage a refused load found, as a clause: "2 bytes follow the end of
// its data", else "it does not read as a game file".
std::string DamageText(const TDataStream& refused);
// The same for a file that could not be opened as a game file at all
// (missing, a folder, too large); empty for one that is there to be read.
std::string UnopenableFileText(const std::string& path);

// A version tag a player's program may ask its results in: "Vorhelm-" then
// two numbers, between the oldest version this program reads and its own.
bool IsAcceptedVersionTag(const std::string& tag);

// A text of a game file (a value of a player's record, a game id) as a
// message or the status text quotes it: by the rule of names from outside
// (QuotedGameText), so one line that cannot steer the reader's terminal.
std::string StatusValue(const std::string& value);

// The status text as its file holds it: each line made as safe as a line of
// the log, whatever a value in it was quoted with.
std::string StatusFileText(const std::string& text);

// The longest message a player's orders carry to the status text, in
// characters of the game's text: what the orders screen's box takes.
inline constexpr std::size_t kMaxStatusMessageLength = 300;

// The message of an orders request (the game's Windows-1252 text) as the
// status text carries it to the other player's mail: every control
// character a blank, the blanks around it dropped, cut to
// kMaxStatusMessageLength characters, in UTF-8 as the player's mail was.
std::string StatusMessageValue(const std::string& message);

// Unit type name ";" count, in ascending name order, ", " between entries.
std::string UnitCountText(const std::map<std::string, int32_t>& counts);

// A turn file's name taken apart: "results1_Gduel_T3.dvx" is kind
// "results1", game "duel", turn 3. False for any other name (a staged file,
// the lock, the caller's own files).
struct TTurnFileName {
  std::string kind;
  std::string game;
  int32_t turn = 0;
};
bool ParseTurnFileName(const std::string& name, TTurnFileName& parsed);

// The lock file a computation holds in its output folder while it works
// there, so that two runs never write one folder's files at once.
inline constexpr const char* kOutputFolderLock = ".dvx-output.lock";

// The files of one computation. Each is written under a temporary name in
// its folder (the final name + ".part"); Commit renames them all, the last
// staged one last: it is the set's commit mark (the server stages its status
// text last), so a reader that finds it finds every other file of the set.
// Whatever was not committed is removed when the object goes.
class TStagedFiles {
 public:
  TStagedFiles() = default;
  ~TStagedFiles();
  TStagedFiles(const TStagedFiles&) = delete;
  TStagedFiles& operator=(const TStagedFiles&) = delete;

  // The temporary name to write the final file under.
  std::string Stage(const std::string& finalPath);
  // Renames every staged file to its final name, the mark last, and makes
  // the renames durable. False when one rename failed; the files renamed
  // before it are removed again.
  bool Commit();
  void Discard();
  const std::vector<std::pair<std::string, std::string>>& Files() const { return files_; }

 private:
  // (temporary, final)
  std::vector<std::pair<std::string, std::string>> files_;
};

// What a killed computation left in a folder, set right by the next one
// that holds the folder: a set whose status text was staged had every file
// complete when its renames began, so its remaining staged files take their
// names (the status text last); staged files of a set that never reached
// its renames, and the temporaries of writes cut short, are removed.
void RecoverStagedFiles(const std::string& folder);
// The same by a program about to take up the game of the folder, when no
// computation holds the folder now (else the holder sets it right).
void RecoverStagedFilesOfIdleFolder(const std::string& folder);
