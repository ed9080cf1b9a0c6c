/*
 * Computes one step of a game from files: a new game from a set-up, or a turn from a gamestate and
 * two orders files. ProcessFile is the way in: it resets the run's state, locks the output folder,
 * runs NewGame or ProcessTurn, and gives the staged files their names once nothing has failed.
 * Both paths fill records_, one per player, write a results file for each, and end in
 * SaveGameState and WriteStatus. Failures go through Fail, whose false the callers pass up. The
 * clock must have moved to the next turn before a file is written, because file names take its
 * turn less one.
 */
#include "session/server_battle.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "app/config_parser.h"
#include "app/data_stream.h"
#include "app/files.h"
#include "app/save_failure.h"
#include "app/game_data.h"
#include "app/log.h"
#include "app/random.h"
#include "app/text_utils.h"
#include "app/version_info.h"
#include "display/bounding_box.h"
#include "platform/file_system.h"
#include "platform/folder_lock.h"
#include "platform/text_encoding.h"
#include "session/server_game_data.h"
#include "session/server_requests.h"
#include "session/turn_files.h"
#include "sim/action_resolver.h"
#include "sim/clock.h"
#include "sim/event.h"
#include "sim/event_list.h"
#include "sim/game_record.h"
#include "sim/scenario.h"
#include "sim/turn_simulator.h"
#include "sim/victory.h"
#include "sim/world.h"
#include "sim/world_events.h"
#include "units/reaction_manager.h"
#include "units/sight_resolver.h"
#include "world/game_query.h"
#include "world/id_mapper.h"
#include "world/map.h"
#include "world/sides.h"

namespace {

// NewGameName looks for this in a set-up's file name, and NewGame refuses a game whose own name
// holds it.
constexpr const char* kNewGameMark = "start_";
constexpr const char* kGeneralInformation = "General Information";
constexpr const char* kEventsTag = "Events";
// First-turn files carry the game data text from this version on.
constexpr float kConfigTextAbove = 2.3099f;
// Gamestates carry the game data text from this version on.
constexpr float kDataTextAbove = 3.009f;
// A map's area file names one list per player; more than a battle can hold
// marks a damaged file.
constexpr int32_t kMaxAreaLists = 32;

// The number of sides comes from the side table, not from records_; LoadGameState refuses a
// gamestate whose record count differs from it.
int32_t SideCount() { return TSides::Instance()->GetSideCount(); }

// A file of the set-up's map as a message names it, with "/" as on this
// system: its path holds the map name as the set-up gives it, which is shown
// as any other piece of a set-up.
std::string ShownMapPath(const std::string& gamePath) {
  return TScenario::ShownSetUpText(ReplaceAll(gamePath, "\\", "/"));
}

// The game name of a set-up file "...start_<name>.<ext>": the prefix is
// skipped once, from its first place in the file name.
std::string NewGameName(const std::string& setupFile) {
  // The folder is cut off first, so a folder whose name holds the mark does not count.
  // "out/start_duel.txt" becomes "start_duel.txt", then "duel.txt", then "duel".
  const std::string file = FileNamePart(setupFile);
  const std::size_t mark = file.find(kNewGameMark);
  if (mark == std::string::npos) return std::string();
  std::string name = file.substr(mark + std::char_traits<char>::length(kNewGameMark));
  // The name ends at the first dot, not the last: "start_duel.v2.txt" gives "duel" as well.
  const std::size_t dot = name.find('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

// Whether a file there is larger than a text file may be.
bool TooLargeForText(const std::string& file) {
  std::uintmax_t size = 0;
  // A file whose size cannot be read counts as not too large, so that the load that follows
  // reports what is wrong with it.
  return platform::GetFileSize(file, size) && size > kMaxTextFileBytes;
}

// Why a file did not load: missing, a folder, too large, of a version this
// server does not read, or there but not a readable game file.
std::string Unreadable(const std::string& file, const std::string& kind, const TDataStream& refused) {
  // The reasons are tried in this order so that damage is what remains: a file that cannot be
  // opened, or one of another version, would otherwise be called damaged.
  const std::string unopenable = UnopenableFileText(file);
  if (!unopenable.empty()) return unopenable;
  const std::string version = VersionRefusalText(refused);
  if (!version.empty()) return "the " + kind + " " + ShownPath(file) + " " + version;
  return "the " + kind + " " + ShownPath(file) + " is damaged (" + DamageText(refused) + ")";
}

// Whether the set-up asks for the test game data ("testConfig") in place of
// the installation's; false, with what the refusal says of the set-up in
// `refusal`, for a value that reads as neither yes nor no.
bool AsksForTestGameData(TConfigParser& parser, std::string& refusal) {
  std::string value;
  // A missing section or key means no and leaves `refusal` empty. An unreadable value returns
  // false too, so the caller has to look at `refusal` before it uses the answer.
  if (!parser.SelectSection(std::string(TScenario::kSectionName)) || !parser.GetString("testConfig", value)) {
    return false;
  }
  const std::optional<bool> wanted = TConfigParser::YesNo(value);
  if (!wanted.has_value()) {
    refusal = "does not read: [GameStart] set-up text rejected: the key \"testConfig\" is \"" +
              TScenario::ShownSetUpText(value) + "\", not YES or NO (TRUE, FALSE, 1 and 0 read as well)";
    return false;
  }
  return *wanted;
}

}  // namespace

// The id tables exist from the start because WriteEvents, SaveGameState and LoadGameState use them
// without a null check.
TServerBattle::TServerBattle() : mappers_(std::make_unique<TIdMapperTable>()) {}

TServerBattle::~TServerBattle() {
  DeleteGameRecords();
  unitCounts_.clear();
}

void TServerBattle::DeleteGameRecords() { records_.clear(); }

bool TServerBattle::Fail(const std::string& message) {
  // An empty error_ means that nothing has failed yet. Later messages do not replace the first, so
  // the cause stays the verdict when a caller further up fails as well.
  const bool verdict = error_.empty();
  if (verdict) error_ = message;
  // The first failure is the run's verdict, which the server command says on
  // standard error: a log there would say it twice.
  const bool logOnStandardError = GetLogPath().empty();
  if (!verdict || !logOnStandardError) WriteLog("Server: " + message + "\n");
  // The constant false lets a caller write "return Fail(...)" in any function that answers with a
  // bool.
  return false;
}

void TServerBattle::SetOutputFolder(const std::string& folder) {
  outputFolder_ = folder;
  // Names are appended to the folder as they are, so "out" becomes "out/". An empty folder stays
  // empty: a slash there would turn the names into paths from the root.
  if (!outputFolder_.empty() && outputFolder_.back() != '/' && outputFolder_.back() != '\\') outputFolder_ += '/';
}

std::string TServerBattle::TurnFileSuffix() const {
  // The clock already stands on the next turn when files are written. With the clock on 4 the game
  // "duel" gives "_Gduel_T3.dvx"; a new game, with the clock on 1, gives "_T0.dvx".
  return "_G" + GetName() + "_T" + IntToString(GetSimulator().GetClock().GetTurn() - 1) + ".dvx";
}

bool TServerBattle::ProcessFile(const std::vector<std::string>& names) {
  // What an earlier run left in these would otherwise show: an old error_ would keep its place as
  // the verdict, and an old message would reach the new status file.
  error_.clear();
  dropped_.clear();
  messages_.clear();
  // Output files are written as temporaries held here and take their names in Commit, so a run
  // that fails before that leaves no new turn file under its final name.
  staged_ = std::make_unique<TStagedFiles>();
  // Every computation starts from the same generator state, so that a turn
  // computed in a fresh server process and in a long-running program agree.
  GetRandom()->Seed(kSeed);
  // The first name alone decides the form of the call. An empty list counts as a turn and is
  // refused by the count below, before names.back() would need an element.
  const bool newGame = !names.empty() && NamesNewGame(names[0]);
  if (newGame && names.size() != 2) return Fail("a new game takes a set-up file and an output folder");
  if (!newGame && names.size() != 4) return Fail("a turn takes a gamestate file, two orders files and an output folder");
  SetOutputFolder(names.back());
  // Lives until the function returns, so the comparison with the files already there and the
  // Commit happen under the same lock as the computation.
  platform::FolderLock lock;
  if (!TakeOutputFolder(lock)) return false;
  // Remembers whether the log was whole before the run: a log lost earlier is not held against
  // this one.
  const bool logWhole = !LogWasLost();
  const bool ok = newGame ? NewGame(names[0]) : ProcessTurn(names);
  if (!ok) {
    staged_->Discard();
    return false;
  }
  if (refuseLostLog_ && logWhole && LogWasLost()) {
    staged_->Discard();
    return Fail("the log could not be written; no file of the run was given its name");
  }
  // These checks need the game's name, turn and records, which are known once the run is computed,
  // and they must precede Commit, which puts the new files in place. The cheaper look at names
  // comes first, the comparison of contents second.
  if (refuseForeignFiles_) {
    std::string foreign = ForeignFilesReason();
    if (foreign.empty()) foreign = ReplacedFilesReason();
    if (!foreign.empty()) {
      staged_->Discard();
      return Fail(foreign);
    }
  }
  if (!staged_->Commit()) return Fail("the output files could not be given their names in " + ShownPath(outputFolder_));
  return true;
}

bool TServerBattle::TakeOutputFolder(platform::FolderLock& lock) {
  const std::string shown = outputFolder_.empty() ? std::string(".") : ShownPath(outputFolder_);
  switch (lock.TryTake(outputFolder_, kOutputFolderLock)) {
    case platform::FolderLock::ETake::kTaken:
      break;
    case platform::FolderLock::ETake::kBusy:
      return Fail("the output folder " + shown + " is in use by another run");
    case platform::FolderLock::ETake::kUnavailable:
      return Fail("the output folder " + shown + " cannot be written: its lock file " + kOutputFolderLock + " cannot be held, " +
                  lock.GetProblem());
  }
  // Has to follow the lock: before it is held, staged files in the folder could belong to another
  // run that is still at work.
  RecoverStagedFiles(outputFolder_);
  return true;
}

// Gives the reason for the first file that speaks against writing here, or an empty string when
// none does.
std::string TServerBattle::ForeignFilesReason() const {
  const std::string shown = outputFolder_.empty() ? std::string("./") : ShownPath(outputFolder_);
  std::vector<std::string> names;
  if (platform::ListDirectory(outputFolder_.empty() ? "." : outputFolder_, names) != 0) return std::string();
  // The turn this run's files are named by. With the clock on 5 it is 4: a file of turn 5 is
  // refused below, while one of turn 4 is left to ReplacedFilesReason, which compares contents.
  const int32_t written = GetSimulator().GetClock().GetTurn() - 1;
  for (const std::string& name : names) {
    TTurnFileName file;
    // Names that do not read as turn files say nothing about a game and are passed over.
    if (!ParseTurnFileName(name, file)) continue;
    if (file.game != GetName()) {
      return "the output folder " + shown + " holds the files of another game (" + QuotedListedName(name) +
             "); it is not written over";
    }
    if (file.turn > written) {
      return "the output folder " + shown + " holds a later turn of the game " + GetName() + " (" + name +
             ") than turn " + IntToString(written) + "; it is not written over";
    }
    // Two games can share a name, so a gamestate's records are compared too. One that does not
    // load counts as another game's, since IsSameGame answers false for it.
    if (file.kind == "gamestate" && !IsSameGame(outputFolder_ + name)) {
      return "the output folder " + shown + " holds the files of another game named " + GetName() + " (" + name +
             " has another map or other players); it is not written over";
    }
  }
  return std::string();
}

// Computing a turn again is allowed as long as it gives the same bytes, which is why ProcessFile
// seeds the generator alike for each run. Any difference refuses the whole run.
std::string TServerBattle::ReplacedFilesReason() const {
  const std::string shown = outputFolder_.empty() ? std::string("./") : ShownPath(outputFolder_);
  for (const auto& [temporary, target] : staged_->Files()) {
    if (IsPathAbsent(target)) continue;
    std::vector<uint8_t> computed;
    std::vector<uint8_t> there;
    const std::string name = FileNamePart(target);
    // A file that cannot be read counts against the run just as a differing one does: without the
    // comparison nobody knows what would be replaced.
    if (!platform::ReadWholeFile(temporary, computed) || !platform::ReadWholeFile(target, there)) {
      return "the output folder " + shown + " holds " + name + ", which could not be compared with this run's; " +
             "a turn already written is not replaced";
    }
    if (computed != there) {
      return "the output folder " + shown + " holds " + name + " with other contents than this run computed; " +
             "a turn already written is not replaced";
    }
  }
  return std::string();
}

// Reads just the front of the gamestate, the player count and the records, so it depends on
// SaveGameState writing those first. The records are compared by position: the same players in
// another order are another game.
bool TServerBattle::IsSameGame(const std::string& gamestateFile) const {
  TDataStream stream;
  if (!stream.LoadFromFile(gamestateFile)) return false;
  const auto count = static_cast<int32_t>(stream.ReadInt());
  // The failure flag is tested along with the count, as a number read past the end of the stream
  // means nothing.
  if (stream.HasFailed() || count != static_cast<int32_t>(records_.size())) return false;
  for (const auto& ours : records_) {
    TGameRecord theirs;
    if (!theirs.Load(stream) || theirs.GetMap() != ours->GetMap() || theirs.GetPlayerName() != ours->GetPlayerName()) {
      return false;
    }
  }
  return true;
}

bool TServerBattle::SaveStream(TDataStream& stream, const std::string& name) {
  // Stage gives the temporary's path for the final one; the message below names the final path,
  // the one the operator knows.
  if (!stream.SaveToFile(staged_->Stage(outputFolder_ + name))) {
    return Fail("could not write " + ShownPath(outputFolder_ + name) + LastSaveNoRoomReason());
  }
  return true;
}

std::string TServerBattle::MapPath(const std::string& extension) const {
  // Needs the scenario to be set. The result is empty when the scenario names no map of the game,
  // which NewGame tests on the ".map" path before it asks for the others.
  return MapFilePath(GetSimulator().GetScenario()->GetMapName(), extension);
}

// --- a new game -------------------------------------------------------------------

// A set-up is read leniently: what it gives that no reader asks for (a key
// of another case, a misspelt key, a key the form in use does not read, a
// section of its own) sets nothing, and the operator is told so.
void TServerBattle::TellUnreadSetUpParts(TConfigParser& parser, const std::string& setupFile) {
  // Goes by the keys the parser has noted as asked for, so this has to run after the last reader,
  // AsksForTestGameData included; a key still to be read would be reported as unread.
  const TScenario::TUnreadSetUp unread = TScenario::UnreadSetUpParts(parser);
  const std::string gives = "Server: the set-up " + ShownPath(setupFile) + " gives ";
  for (const std::string& part : unread.named) {
    ReportProblem(gives + part + ", which is not read and sets nothing (names match exactly, case included)");
  }
  if (unread.unnamed.empty()) return;
  std::string more;
  for (std::size_t i = 0; i < unread.unnamed.size(); ++i) {
    // Joins the parts as a sentence does: two give "a and b", three give "a, b and c".
    if (i > 0) more += i + 1 == unread.unnamed.size() ? " and " : ", ";
    more += unread.unnamed[i];
  }
  ReportProblem(gives + more + " besides, none of which is read or sets anything (only the first " +
                std::to_string(TScenario::kMostNamedUnread) + " of each kind are named)");
}

// Checks the name and the set-up first, then loads the map, gathers the opening events at turn 0,
// moves the clock to turn 1 and writes the files. Nothing is staged until the name, the set-up,
// the map and its areas have passed.
bool TServerBattle::NewGame(const std::string& setupFile) {
  TTurnSimulator& sim = GetSimulator();
  const std::string name = NewGameName(setupFile);
  const std::string shown = ShownPath(setupFile);
  // A game its players' programs would refuse to open must not be made:
  // they learn of it only once the first turn files reach them.
  if (!IsGameFolderName(name)) {
    return Fail("the game id \"" + QuotedName(name) + "\" of " + shown + " is not valid: " + GameIdRuleText());
  }
  // Every file of the game carries its name; one holding the prefix would
  // make its gamestate look like a new game's set-up, and no turn of it could
  // be computed.
  if (ContainsText(name, kNewGameMark)) {
    return Fail("the game name \"" + QuotedName(name) + "\" of " + shown + " holds \"" + kNewGameMark + "\"");
  }
  // Tested before the load, so that an oversized file is refused with its own message and is not
  // read into memory.
  if (TooLargeForText(setupFile)) {
    return Fail("the set-up " + shown + " is too large (more than " + IntToString(kMaxTextFileBytes >> 20) + " MiB)");
  }
  TTextBuffer text;
  if (!text.Load(setupFile)) return Fail("Unable to open file " + shown);
  // An operator's editor writes UTF-8; the game's own texts are
  // Windows-1252, and a set-up that is not UTF-8 is taken as such.
  std::size_t lacking = 0;
  TConfigParser parser(platform::TextFileToWindows1252(text.Text(), &lacking));
  if (lacking > 0) {
    ReportProblem("Server: the set-up " + shown + " holds " + std::to_string(lacking) +
                  (lacking == 1 ? " character" : " characters") +
                  " the game's Windows-1252 lacks; each reads as \"?\"");
  }
  // Has to be switched on before the first key is read, as TellUnreadSetUpParts later reports what
  // was not asked for.
  parser.KeepAskedKeys();
  std::string problem;
  std::unique_ptr<TScenario> scenario = TScenario::ParseGameStart(parser, &problem, SideCount());
  if (!scenario) return Fail("the set-up " + shown + " does not read: " + problem);
  // Each side gets a record filled from this scenario below, so a set-up with fewer players than
  // sides cannot be used.
  if (scenario->GetPlayerCount() < SideCount()) return Fail("the set-up " + shown + " names too few players");
  // From here on MapPath works, since it takes the map's name from the simulator's scenario.
  sim.SetScenario(std::move(scenario));
  std::string refusal;
  const bool testData = AsksForTestGameData(parser, refusal);
  if (!refusal.empty()) return Fail("the set-up " + shown + " " + refusal);
  // Comes before the map is loaded and the files are written: it reloads the world's rules from
  // the test data, and the first-turn files and the gamestate carry the text of the data then in
  // use.
  if (testData && !ComputeFromTestGameData("the set-up " + shown + " asks for")) return false;
  TellUnreadSetUpParts(parser, setupFile);

  const std::string mapFile = MapPath(".map");
  if (mapFile.empty()) {
    return Fail("the set-up names the map \"" + TScenario::ShownSetUpText(sim.GetScenario()->GetMapName()) +
                "\", not a map of the game");
  }

  TTurnClock& clock = sim.GetClock();
  // The opening events belong to turn 0; players give their first orders for turn 1.
  clock.SetTurn(0);
  TWorld& world = sim.GetWorld();
  // Asked separately so that a missing map is not reported as a damaged one.
  if (!FileExists(mapFile)) return Fail("Unable to open file " + ShownMapPath(mapFile));
  if (!world.LoadMapFileKeepView(mapFile)) {
    return Fail("the map " + ShownMapPath(mapFile) + " does not load: it is damaged or larger than " +
                IntToString(TMap::kMaxSize) + " x " + IntToString(TMap::kMaxSize) + " cells");
  }
  TMap& map = world.GetMap();
  for (int32_t i = 0; i < map.Count(); ++i) {
    for (int32_t side = 0; side < SideCount(); ++side) map.At(i)->SetFlag(side, true);
  }
  map.SetMapFlag(1);

  // Read once, so that the reveal events and the deployment event carry the same time.
  const float t = clock.GetTime();
  TEventVector start;
  // Both append to `start`, the reveal events ahead of the deployment, and the simulator's list
  // gets them together after both have succeeded.
  if (!LoadAreas(start, t) || !CreateDeployTiles(start, t)) return false;
  SetName(name);
  sim.GetEvents().AddAll(start);
  // Must come before the first file is written: the suffix then ends in "_T0.dvx" while the
  // gamestate holds turn 1, the turn to be ordered next.
  clock.NextTurn();

  const std::string tag = GetVersionInfo()->Get()->GetSaveVersionTag();
  for (int32_t side = 0; side < SideCount(); ++side) {
    TDataStream stream(tag);
    records_.push_back(std::make_unique<TGameRecord>());
    TGameRecord& record = *records_.back();
    record.SetPlayerNumber(side);
    record.SetGameId(name);
    record.FillFromScenario(*sim.GetScenario());
    record.SetFormatTag(tag);
    if (!record.Save(stream)) return Fail("the game record of player " + IntToString(side + 1) + " does not write");
    // Stands where ProcessTurn writes the number of its turn. A first-turn file then carries the
    // general information, the game data text and the map header ahead of its events, which a
    // later turn's file does not.
    stream.WriteInt(0);
    stream.WriteString(kGeneralInformation);
    // Follows the version of the stream, so a reader can tell from the file's own tag whether the
    // text is there.
    if (stream.GetVersion() > kConfigTextAbove) stream.WriteString(GetGameDataConfig().Text());
    world.WriteMapHeader(stream);
    if (!WriteResults(stream, side)) return false;
  }
  // The gamestate follows the results files because writing a player's events goes through the id
  // mappers that the gamestate then saves.
  return SaveGameState() && WriteStatus();
}

namespace {

bool HasFiniteCorners(const TBoundingBox& box) {
  // Comparisons with a value that is not a number are false, so a corner holding one could slip
  // through range tests; that is why this is asked before the squares are worked out.
  for (const TVector3* corner : {&box.Min(), &box.Max()}) {
    if (!std::isfinite(corner->x) || !std::isfinite(corner->y) || !std::isfinite(corner->z)) return false;
  }
  return true;
}

}  // namespace

// Every player's program lays the same areas from the first-turn file and
// refuses what it cannot lay: a game whose areas would be refused there is
// refused here, before anything is written.
std::string TServerBattle::ReadAreaLists(std::vector<std::unique_ptr<TAreaList>>& lists) const {
  // An empty string means success and any other is the reason for the refusal. After a refusal
  // `lists` may hold the sides read so far and is not to be used.
  lists.clear();
  TDataStream stream;
  const std::string path = MapPath(".ara");
  const std::string areas = "the deployment areas " + ShownMapPath(path);
  if (!stream.LoadFromFile(path)) return areas + " do not read";
  const auto count = static_cast<int32_t>(stream.ReadInt());
  // The count is read unsigned: one with its top bit set turns negative in the cast and is caught
  // by the test below zero.
  if (stream.HasFailed() || count < 0 || count > kMaxAreaLists) return areas + " do not read";
  if (count != SideCount()) {
    return areas + " hold " + IntToString(count) + " area lists for a game of " + IntToString(SideCount()) +
           " players";
  }
  const TMap& map = GetSimulator().GetWorld().GetMap();
  std::vector<TVector3> points;
  for (int32_t side = 0; side < count; ++side) {
    auto list = std::make_unique<TAreaList>();
    if (!list->Load(stream)) return areas + " do not read";
    const std::string player = "player " + IntToString(side + 1);
    if (list->Count() == 0) return areas + " give " + player + " no area";
    for (std::size_t i = 0; i < list->Count(); ++i) {
      const TBoundingBox& box = *list->At(i);
      if (!HasFiniteCorners(box)) return areas + " give " + player + " an area whose corner is not a finite number";
      // This bound holds for one area by itself; CreateDeployTiles applies the same bound to all
      // areas of all sides together.
      if (!TDeploymentEvent::AreaPoints(box, points)) {
        return areas + " lay more than " + IntToString(TDeploymentEvent::kMaxSquares) + " squares";
      }
      // Points are rounded before the test, and a single one off the map refuses the whole game,
      // not just its square or area.
      const auto off = std::find_if(points.begin(), points.end(),
                                    [&map](const TVector3& point) { return !map.ContainsPoint(RoundVector(point)); });
      if (off != points.end()) return areas + " lay an area of " + player + " off the map";
    }
    lists.push_back(std::move(list));
  }
  // Bytes left over mean that the file is not laid out as it was read, so the lists taken from it
  // are not relied on either.
  if (stream.Remaining() > 0) {
    return areas + " carry " + std::to_string(stream.Remaining()) +
           " bytes after the areas";
  }
  return std::string();
}

bool TServerBattle::LoadAreaLists(std::vector<std::unique_ptr<TAreaList>>& lists) {
  // Turns the reason into a Fail. LoadAreas and CreateDeployTiles each read the file for
  // themselves, as the second gives its lists away to the deployment event.
  const std::string problem = ReadAreaLists(lists);
  return problem.empty() || Fail(problem);
}

bool TServerBattle::LoadAreas(TEventVector& events, float time) {
  std::vector<std::unique_ptr<TAreaList>> deployment;
  if (!LoadAreaLists(deployment)) return false;
  TAreaList vision;
  const std::string visionFile = MapPath(".vsn");
  // The vision areas are optional: without the file the list stays empty and reveals nothing. A
  // file that is there but does not read refuses the game.
  if (FileExists(visionFile)) {
    TDataStream stream;
    if (!stream.LoadFromFile(visionFile) || !vision.Load(stream)) return Fail("the vision areas " + ShownMapPath(visionFile) + " do not read");
  }
  TWorld& world = GetSimulator().GetWorld();
  TMap& map = world.GetMap();
  // An object counts as inside from up to 1 outside an area, so one standing just past the edge is
  // revealed with it.
  const auto within = [](const TAreaList& areas, const TVector3& point) {
    for (std::size_t i = 0; i < areas.Count(); ++i) {
      if (areas.At(i)->ContainsWithRadius(point, 1.0f)) return true;
    }
    return false;
  };
  for (int32_t side = 0; side < SideCount(); ++side) {
    // The second mode reveals the whole map to each side but the first, so side 0 still sees just
    // its areas.
    const bool seesAll = revealMode_ == kRevealAll || (revealMode_ == kRevealSecondSide && side != 0);
    std::vector<std::string> names;
    std::vector<int32_t> ids;
    std::vector<TVector3> positions;
    for (int32_t i = 0; i < map.Count(); ++i) {
      TGameObject& object = *map.At(i);
      // An object is skipped when it lies neither in the side's own deployment areas nor in the
      // vision areas, which are the same for all sides.
      if (!seesAll && !within(*deployment[static_cast<std::size_t>(side)], object.Position()) &&
          !within(vision, object.Position())) {
        continue;
      }
      // Marks the object on the server's map for the same side that the event below tells of it.
      object.SetFlag(side, true);
      // The three lists run in step: entry n of each describes the same object, so all three must
      // grow together.
      names.push_back(object.SubtypeName());
      ids.push_back(object.GetId());
      positions.push_back(object.Position());
    }
    // A side gets its event even when nothing is revealed to it; its lists are then empty.
    events.push_back(std::make_unique<TRevealMapEvent>(time, std::move(names), std::move(ids), std::move(positions),
                                                       world, side));
  }
  return true;
}

bool TServerBattle::CreateDeployTiles(TEventVector& events, float time) {
  std::vector<std::unique_ptr<TAreaList>> areas;
  if (!LoadAreaLists(areas)) return false;
  // The players' programs would skip what lies beyond the bound; a game
  // whose squares are not what its map says is refused here instead.
  int64_t squares = 0;
  std::vector<TVector3> points;
  for (const auto& list : areas) {
    for (std::size_t i = 0; i < list->Count(); ++i) {
      // The left side fills `points` and the right side adds their number, so the order matters.
      // The sum runs over all sides: two areas of 60 percent of the bound each pass ReadAreaLists
      // and are refused here.
      if (!TDeploymentEvent::AreaPoints(*list->At(i), points) ||
          (squares += static_cast<int64_t>(points.size())) > TDeploymentEvent::kMaxSquares) {
        return Fail("the deployment areas " + ShownMapPath(MapPath(".ara")) + " lay more than " +
                    IntToString(TDeploymentEvent::kMaxSquares) + " squares");
      }
    }
  }
  // The event lays the squares as it is recorded: the server's world holds
  // each square once, as the players' worlds do.
  events.push_back(std::make_unique<TDeploymentEvent>(time, std::move(areas), GetSimulator().GetWorld()));
  return true;
}

// --- a turn ------------------------------------------------------------------------

bool TServerBattle::ProcessTurn(const std::vector<std::string>& names) {
  // Keeps the four names used by position in range, whoever calls this.
  if (names.size() < 4) return Fail("a turn takes a gamestate file, two orders files and an output folder");
  if (!LoadGameState(names[0])) return false;
  CrossOpponentNames();
  TTurnSimulator& sim = GetSimulator();
  // A campaign level lands units for its players at later turns too, on
  // the same squares as the first.
  const bool deploys = sim.GetClock().GetTurn() == 1 || RunningGameMode() == kSinglePlayerMode;
  // Comes after the gamestate is loaded, which supplies the turn tested above and the scenario
  // whose map is used.
  if (deploys && !LoadDeploySquares()) return false;
  // Emptied once, ahead of the loop that applies the orders of one player after another.
  sim.GetOrders().Clear();
  for (int32_t k = 0; k < static_cast<int32_t>(records_.size()); ++k) {
    // Orders files belong to players by position: record 0 takes names[1] and record 1 takes
    // names[2].
    const std::string& file = names[static_cast<std::size_t>(k) + 1];
    TDataStream stream;
    if (!stream.LoadFromFile(file)) return Fail(Unreadable(file, "orders file", stream));
    const std::string request = stream.ReadString();
    if (stream.HasFailed()) return Fail("the orders file " + ShownPath(file) + " holds no request");
    // A misrouted file must not decide a game: its request names the turn it
    // orders, which is the turn the gamestate stands on.
    const std::string turn = IntToString(sim.GetClock().GetTurn());
    // The turn is compared as text, so it has to be written as the program writes it: for turn 5,
    // "5" matches and "05" does not.
    const std::string asked = RequestValue(request, "turn");
    if (asked != turn) {
      return Fail("the orders file " + ShownPath(file) + " orders turn \"" + StatusValue(asked) +
                  "\", not the gamestate's turn " + turn);
    }
    if (!ApplyOrders(stream, k)) return false;
    // The orders mail's word to the opponent reaches him only through the
    // game server, which mails him the next turn.
    messages_.resize(records_.size());
    messages_[static_cast<std::size_t>(k)] = StatusMessageValue(RequestValue(request, "message"));
  }
  // Waits for all orders files but comes before the simulation; the message names the first order
  // dropped.
  if (refuseDropped_ && !dropped_.empty()) return Fail("orders refused: " + dropped_.front());

  TGameRecord scoreRecord;
  for (int32_t side = 0; side < SideCount(); ++side) scoreRecord.SetSideValue(-1.0f, side);
  // The resolver holds a pointer to a local record. It is set back to null after the simulation,
  // so no return may be added between the two calls without doing the same.
  sim.GetResolver().SetGameRecord(&scoreRecord);
  sim.GetSight().ResetMapPass(sim.GetClock().GetTime());
  Simulate();
  sim.GetResolver().SetGameRecord(nullptr);
  // Needs the simulated world for the scores and the end of the game, and has to run before the
  // records are saved into the results files and the gamestate.
  RecordGameOver();

  // Simulate has moved the clock on, so the turn just computed is one less: with the clock on 4
  // the files say 3.
  const int32_t turn = sim.GetClock().GetTurn() - 1;
  for (int32_t side = 0; side < static_cast<int32_t>(records_.size()); ++side) {
    TGameRecord& record = *records_[static_cast<std::size_t>(side)];
    // Each player's file is written in the version his own record names, while the gamestate uses
    // the server's own tag.
    TDataStream stream(record.GetVersionText());
    record.FillFromScenario(*sim.GetScenario());
    if (!record.Save(stream)) return Fail("the game record of player " + IntToString(side + 1) + " does not write");
    stream.WriteInt(static_cast<uint32_t>(turn));
    if (!WriteResults(stream, side)) return false;
  }
  return SaveGameState() && WriteStatus();
}

void TServerBattle::CrossOpponentNames() {
  // Each record's player name becomes what the other record calls its opponent; with fewer than
  // two records there is no other to ask.
  if (records_.size() < 2) return;
  records_[1]->SetPlayerName(records_[0]->GetOpponentName());
  records_[0]->SetPlayerName(records_[1]->GetOpponentName());
}

TServerBattle::TOutcome TServerBattle::Outcome() const {
  TTurnSimulator& sim = GetSimulator();
  const TWorld& world = sim.GetWorld();
  const int32_t turn = sim.GetClock().GetTurn();
  const TScenario& scenario = *sim.GetScenario();
  // At least two, whatever the number of records, because StatusText reads the reasons of sides 0
  // and 1 without a check.
  const int32_t sides = std::max<int32_t>(2, static_cast<int32_t>(records_.size()));
  TOutcome outcome;
  std::vector<bool> conceded(static_cast<std::size_t>(sides), false);
  int32_t conceding = 0;
  for (std::size_t i = 0; i < records_.size(); ++i) {
    conceded[i] = records_[i]->IsConceded();
    if (conceded[i]) ++conceding;
  }
  // Without a concession the scenario's victory rules decide; -1 stands for no winner.
  if (conceding == 0) {
    outcome.over = scenario.IsGameOver(world, turn);
    outcome.winner = outcome.over ? scenario.Winner(world) : -1;
    for (int32_t side = 0; side < sides; ++side) outcome.reasons.push_back(scenario.EndReason(world, side, turn));
    return outcome;
  }
  // A concession ends the game whatever the scenario says. If player 1 alone concedes, `conceding`
  // is 1, side 1 wins, and the reasons are conceded for side 0 and opponent conceded for side 1.
  // If both concede, the loop names no winner.
  outcome.over = true;
  for (int32_t side = 0; side < sides; ++side) {
    const bool gaveUp = conceded[static_cast<std::size_t>(side)];
    if (!gaveUp && conceding == 1) outcome.winner = side;
    outcome.reasons.push_back(gaveUp ? kReasonConceded : kReasonOpponentConceded);
  }
  return outcome;
}

void TServerBattle::RecordGameOver() {
  const TWorld& world = GetSimulator().GetWorld();
  const TOutcome outcome = Outcome();
  for (int32_t i = 0; i < static_cast<int32_t>(records_.size()); ++i) {
    TGameRecord& record = *records_[static_cast<std::size_t>(i)];
    // The scores are the game's own, never what a player's file claimed.
    for (int32_t side = 0; side < SideCount(); ++side) record.SetSideValue(world.GetScore(side), side);
    // The scores go into the records of a running game too; the winner and the reason are set just
    // for a finished one.
    if (!outcome.over) continue;
    record.SetGameOver(true);
    record.SetWinner(outcome.winner);
    // There are at least as many reasons as records, as Outcome sizes them by the larger of 2 and
    // the record count.
    record.SetEndReason(outcome.reasons[static_cast<std::size_t>(i)]);
  }
}

void TServerBattle::Simulate() {
  TTurnSimulator& sim = GetSimulator();
  TTurnClock& clock = sim.GetClock();
  // The results files are written from this list, so events of an earlier turn must be gone before
  // the first tick.
  sim.GetEvents().Clear();
  sim.GetResolver().StopAllUnits(clock.GetTime());
  sim.Start(TTurnSimulator::kSimulateWithMovement);
  clock.Start();
  // One tick at the starting time, before the clock first advances, lets what is due at that
  // moment happen ahead of the first step.
  Tick();
  int32_t count = 0;
  float progress = 0.0f;
  shownProgress_.clear();
  // The length of a turn is not counted here: the loop goes on until the clock is paused.
  while (!clock.IsPaused()) {
    clock.Advance(kStep);
    Tick();
    ++count;
    progress += kProgressPerStep;
    // Progress is noted after the first step and after each sixth: a run of 13 steps notes steps
    // 1, 6 and 12.
    if (count == 1 || count == 300 || count % 6 == 0) shownProgress_.push_back(progress);
  }
  stepCount_ = count;
  // Last, so that everything above ran under the turn being simulated. RecordGameOver and the file
  // names then count on the clock standing one further.
  clock.NextTurn();
}

// --- turn files --------------------------------------------------------------------

void TServerBattle::WriteEvents(TDataStream& stream, int32_t player) {
  stream.WriteString(kEventsTag);
  // The same event list is written for each player through that player's own id mapper, so the
  // files of two players are not interchangeable.
  GetSimulator().GetEvents().SaveForPlayer(stream, mappers_->GetMapper(player), player);
}

bool TServerBattle::WriteResults(TDataStream& stream, int32_t player) {
  WriteEvents(stream, player);
  // Players count from 0 here and from 1 in file names: player 0 after turn 3 of "duel" gets
  // "results1_Gduel_T3.dvx".
  return SaveStream(stream, "results" + IntToString(player + 1) + TurnFileSuffix());
}

// LoadGameState reads these parts in the same order, so a part added or moved here needs the same
// change there, along with a version test for gamestates already written.
bool TServerBattle::SaveGameState() {
  TTurnSimulator& sim = GetSimulator();
  TDataStream stream(kVersionTag);
  stream.WriteInt(static_cast<uint32_t>(records_.size()));
  for (const auto& record : records_) {
    if (!record->Save(stream)) return Fail("a game record does not write");
  }
  stream.WriteString(GetName());
  // The turn to be ordered next, not the one in the file's name: "gamestate_Gduel_T3.dvx" holds 4.
  stream.WriteInt(static_cast<uint32_t>(sim.GetClock().GetTurn()));
  mappers_->Save(stream);
  stream.WriteString(GetGameDataConfig().Text());
  if (!sim.GetWorld().Save(stream)) return Fail("the world does not write");
  if (!sim.GetScenario()->Save(stream)) return Fail("the scenario does not write");
  if (!sim.GetReactions().Write(stream)) return Fail("the reaction settings do not write");
  // Has to be the last thing written, because LoadGameState looks for the mark at the end of the
  // stream before it reads the rest.
  if (testGameData_) WriteTestGameDataMark(stream);
  return SaveStream(stream, "gamestate" + TurnFileSuffix());
}

// Reads what SaveGameState writes, part by part. A failure midway leaves the simulator partly
// filled, so the caller must give up the run, as ProcessTurn does.
bool TServerBattle::LoadGameState(const std::string& fileName) {
  TTurnSimulator& sim = GetSimulator();
  TDataStream stream;
  if (!stream.LoadFromFile(fileName)) return Fail(Unreadable(fileName, "gamestate", stream));
  const std::string shown = ShownPath(fileName);
  const float version = stream.GetVersion();
  // Asked before the first read, since the answer is needed at the game data text, long before
  // reading reaches the mark.
  const bool testData = version > kDataTextAbove && EndsWithTestGameDataMark(stream);
  const auto count = static_cast<int32_t>(stream.ReadInt());
  if (stream.HasFailed() || count != SideCount()) return Fail("the gamestate " + shown + " is damaged (player count)");
  for (int32_t i = 0; i < count; ++i) {
    auto record = std::make_unique<TGameRecord>();
    if (!record->Load(stream)) return Fail("the gamestate " + shown + " is damaged (game record)");
    records_.push_back(std::move(record));
  }
  const std::string name = stream.ReadString();
  // Checked before it is taken over, as the name becomes part of the file names this run writes.
  if (!IsGameFolderName(name)) {
    return Fail("the gamestate " + shown + " names no valid game (" + GameIdRuleText() + ")");
  }
  SetName(name);
  const auto turn = static_cast<int32_t>(stream.ReadInt());
  // Turn 0 is refused too: a new game's gamestate already stands on turn 1.
  if (stream.HasFailed() || turn < 1 || turn > 100000) return Fail("the gamestate " + shown + " is damaged (turn)");
  sim.GetClock().SetTurn(turn);
  if (!mappers_->Load(stream)) return Fail("the gamestate " + shown + " is damaged (id tables)");
  // The text is read out of the stream just for versions that carry it, so the read must stay
  // behind the version test. It comes before the world because test data reloads the rules that
  // the world's units are read under.
  if (version > kDataTextAbove && !TakeGameDataOf(stream.ReadString(), testData, shown)) return false;
  if (!sim.GetWorld().Load(stream)) return Fail("the gamestate " + shown + " is damaged (world)");
  // An older gamestate holds no scenario, so nothing is read for it and the default one stands in.
  std::unique_ptr<TScenario> scenario = version > 1.079f ? TScenario::Load(stream) : TScenario::CreateDefault();
  if (!scenario) return Fail("the gamestate " + shown + " is damaged (scenario)");
  sim.SetScenario(std::move(scenario));
  // Done whether or not reactions follow, so that an older gamestate without them starts from the
  // reset settings and not from those of an earlier game.
  sim.GetReactions().Reset();
  if (version > 2.089f) {
    TRawIdMapper raw;
    if (!sim.GetReactions().Read(stream, raw)) return Fail("the gamestate " + shown + " is damaged (reactions)");
  }
  if (stream.HasFailed()) return Fail("the gamestate " + shown + " is damaged");
  // Nothing this program writes follows the reactions but the test data
  // mark: more is not its file.
  const std::size_t mark = testGameData_ ? TestGameDataMarkBytes() : 0;
  if (stream.Remaining() > mark) return Fail("the gamestate " + shown + " holds bytes after its end");
  if (stream.Remaining() < mark) return Fail("the gamestate " + shown + " is damaged (reactions)");
  return true;
}

// A game of the installation's data is computed from it, even when it
// changed since the game was made (a program update must not stop the
// running games); one made from the test game data only from that same
// data, which no update changes.
bool TServerBattle::TakeGameDataOf(const std::string& made, bool testData, const std::string& shown) {
  // A difference from the installation's data is just logged here, and the turn is computed all
  // the same.
  if (!testData) {
    if (made != GetGameDataConfig().Text()) {
      WriteLog("Server: the gamestate was computed with other game data than this installation's\n");
    }
    return true;
  }
  const std::string madeFrom = "the gamestate " + shown + " is of a game made from";
  // Also sets testGameData_, which makes SaveGameState write the mark again, so the game stays on
  // the test data from turn to turn.
  if (!ComputeFromTestGameData(madeFrom)) return false;
  // The text kept in the gamestate is compared with the test data now held, so the data must be
  // loaded first.
  const std::string changed = ChangedTestGameDataText(made);
  if (changed.empty()) return true;
  DestroyGameDataConfig();
  return Fail(madeFrom + " the test game data (testConfig), and " + changed +
              "; its turns are computed from no other data");
}

bool TServerBattle::ComputeFromTestGameData(const std::string& asker) {
  std::string problem = HoldTestGameData();
  // The rules are reloaded once the test data is held, as they are built from it. If they cannot
  // be built, the data is let go again before the refusal.
  if (problem.empty() && !GetSimulator().GetWorld().ReloadRules()) {
    DestroyGameDataConfig();
    problem = "the file " + ShownPath(GetTestGameDataConfigPath()) + " gives no unit type the rules can field";
  }
  if (!problem.empty()) return Fail(asker + " the test game data (testConfig), which does not load: " + problem);
  // Set after both steps have succeeded; the gamestate's mark, written or expected, hangs on it.
  testGameData_ = true;
  return true;
}

bool TServerBattle::WriteStatus() {
  TTextBuffer text;
  text.Append(StatusFileText(StatusText()));
  const std::string name = "status" + TurnFileSuffix();
  // Staged like the turn files, so a status never gets its name ahead of Commit.
  if (!text.Save(staged_->Stage(outputFolder_ + name))) {
    return Fail("could not write " + ShownPath(outputFolder_ + name) + LastSaveNoRoomReason());
  }
  return true;
}

// The leading "::" picks the free function, which this method's own name hides. Asking for a
// player without counts adds an empty entry for him.
std::string TServerBattle::UnitCountText(int32_t player) { return ::UnitCountText(unitCounts_[player]); }

std::string TServerBattle::StatusText() const {
  TTurnSimulator& sim = GetSimulator();
  const TWorld& world = sim.GetWorld();
  const int32_t turn = sim.GetClock().GetTurn();
  // Worked out anew from the world and the records, so after a new game, where RecordGameOver does
  // not run, the status still has its reasons.
  const TOutcome outcome = Outcome();
  const bool over = outcome.over;
  std::string text = std::string("gameover = ") + (over ? "t" : "f") + "\n";
  if (over) {
    const int32_t winner = outcome.winner;
    text += "winner = " + (winner == -1 ? std::string(" d") : IntToString(winner + 1)) + "\n";
  } else {
    text += "winner = d\n";
  }
  // The clock has moved on, so 2 means that turn 1 was just computed: these lines appear in that
  // turn's status and in no later one.
  if (turn == 2 && records_.size() >= 2) {
    const auto units = [this](int32_t player) {
      // Looks the player up with find because this method is const and must not add an entry; a
      // player without counts gives an empty value.
      const auto found = unitCounts_.find(player);
      return found == unitCounts_.end() ? std::string() : ::UnitCountText(found->second);
    };
    text += "units1 = " + units(0) + "\n";
    text += "units2 = " + units(1) + "\n";
    text += "race1 = " + StatusValue(records_[0]->GetRace()) + "\n";
    text += "race2 = " + StatusValue(records_[1]->GetRace()) + "\n";
    text += "version1 = " + StatusValue(records_[0]->GetVersionText()) + "\n";
    text += "version2 = " + StatusValue(records_[1]->GetVersionText()) + "\n";
    text += "platform1 = " + StatusValue(records_[0]->GetPlatformText()) + "\n";
    text += "platform2 = " + StatusValue(records_[1]->GetPlatformText()) + "\n";
  }
  text += "dataVersion = " + StatusValue(GetGameDataVersion(GetGameDataConfig().Text())) + "\n";
  for (int32_t side = 0; side < 2; ++side) {
    // The cast drops the fraction: a score of 12.7 is written as 12.
    text += "score" + IntToString(side + 1) + " = " + IntToString(static_cast<int64_t>(world.GetScore(side))) + "\n";
  }
  for (int32_t side = 0; side < 2; ++side) {
    text += "reason" + IntToString(side + 1) + " = " + IntToString(outcome.reasons[static_cast<std::size_t>(side)]) + "\n";
  }
  // Player n's message goes into the mail of the other player's results.
  for (std::size_t player = 0; player < messages_.size(); ++player) {
    if (messages_[player].empty()) continue;
    text += "message" + IntToString(static_cast<int64_t>(player) + 1) + " = " + messages_[player] + "\n";
  }
  return text;
}
