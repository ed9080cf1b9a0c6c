#include "sim/scenario.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/config_parser.h"
#include "app/data_stream.h"
#include "app/files.h"
#include "app/game_data.h"
#include "app/log.h"
#include "app/text_utils.h"
#include "platform/text_encoding.h"
#include "sim/game_record.h"
#include "sim/victory.h"
#include "world/game_data.h"
#include "world/unit_type.h"

namespace {

// Stream versions that added fields to the scenario.
constexpr float kReservedByteVersion = 1.1899f;
constexpr float kRaceVersion = 2.199f;
constexpr float kUnitLimitsVersion = 2.319f;
constexpr float kScenarioNameVersion = 3.0399f;

// The least bytes a player record takes: two integers and a string length.
constexpr std::size_t kMinPlayerBytes = 12;
// The least bytes a unit-limit entry takes: a string length and the count.
constexpr std::size_t kMinLimitBytes = 8;

int32_t FindOr(const TUnitLimits& limits, const std::string& name, int32_t absent) {
  const auto it = limits.find(name);
  return it == limits.end() ? absent : it->second;
}

int32_t ToInt32(int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

std::string PlayerKey(const char* stem, int32_t number) { return stem + IntToString(number); }

bool SaveLimits(TDataStream& stream, const TUnitLimits& limits) {
  bool ok = stream.WriteInt(static_cast<uint32_t>(limits.size()));
  for (const auto& [name, count] : limits) {
    ok = stream.WriteString(name) && ok;
    ok = stream.WriteInt(static_cast<uint32_t>(count)) && ok;
  }
  return ok;
}

bool LoadLimits(TDataStream& stream, TUnitLimits& limits) {
  const auto count = static_cast<int32_t>(stream.ReadInt());
  if (stream.HasFailed() || count < 0 || count > TScenario::kMaxUnitLimits ||
      static_cast<std::size_t>(count) > stream.Remaining() / kMinLimitBytes) {
    stream.SetFailed();
    return false;
  }
  limits.clear();
  for (int32_t i = 0; i < count && !stream.HasFailed(); ++i) {
    std::string name = stream.ReadString();
    const auto value = static_cast<int32_t>(stream.ReadInt());
    if (!stream.HasFailed()) limits[std::move(name)] = value;
  }
  return !stream.HasFailed();
}

bool SaveValues(TDataStream& stream, const TScenarioValues& values) {
  bool ok = stream.WriteInt(static_cast<uint32_t>(values.forcePoints));
  ok = stream.WriteInt(static_cast<uint32_t>(values.maxFPPerUnit)) && ok;
  ok = stream.WriteString(values.name) && ok;
  const float version = stream.GetVersion();
  if (version > kRaceVersion) ok = stream.WriteString(values.race) && ok;
  if (version > kUnitLimitsVersion) {
    ok = SaveLimits(stream, values.minUnits) && ok;
    ok = SaveLimits(stream, values.maxUnits) && ok;
  }
  return ok;
}

bool LoadValues(TDataStream& stream, TScenarioValues& values) {
  values.forcePoints = static_cast<int32_t>(stream.ReadInt());
  values.maxFPPerUnit = static_cast<int32_t>(stream.ReadInt());
  values.name = stream.ReadString();
  const float version = stream.GetVersion();
  if (version > kRaceVersion) values.race = stream.ReadString();
  if (version > kUnitLimitsVersion) {
    if (!LoadLimits(stream, values.minUnits) || !LoadLimits(stream, values.maxUnits)) return false;
  }
  return !stream.HasFailed();
}

// A caller that takes the message tells it in its own account of the
// refusal; the log would say it a second time.
bool Reject(const std::string& message, std::string* error) {
  if (error == nullptr) WriteLog(message + "\n");
  if (error != nullptr) *error = message;
  return false;
}

std::string MissingKeyMessage(const std::string& key) {
  return "[GameStart] set-up text rejected: the key \"" + key + "\" is missing";
}

// Whether the text is a whole number in decimal: a sign at most, then digits
// only, blanks around them allowed.
bool IsWholeNumber(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return false;
  const std::size_t last = text.find_last_not_of(" \t\r");
  std::size_t at = first;
  if (text[at] == '+' || text[at] == '-') ++at;
  if (at > last) return false;
  for (; at <= last; ++at) {
    if (text[at] < '0' || text[at] > '9') return false;
  }
  return true;
}

// Whether a whole number's text reads as an int32_t without being clamped.
bool FitsInt32(const std::string& text) {
  std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return false;
  if (text[first] == '+') ++first;
  int32_t value = 0;
  return std::from_chars(text.data() + first, text.data() + text.size(), value).ec == std::errc();
}

// Whether the selected section gives the key, even with no value.
bool GivesKey(const TConfigParser& parser, const std::string& key) {
  const std::vector<std::string> keys = parser.SectionKeys();
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Reads the key's value as a whole number from 1 to most; empty when it is
// one, else why the text is refused (missing, no whole number such as "nan"
// or "2.5", out of range).
std::string ReadCount(TConfigParser& parser, const std::string& key, int32_t most, int32_t& value) {
  std::string text;
  if (!parser.GetString(key, text)) return MissingKeyMessage(key);
  const std::string range = "1 to " + std::to_string(most);
  if (!IsWholeNumber(text)) {
    return "[GameStart] set-up text rejected: the key \"" + key + "\" is \"" + TScenario::ShownSetUpText(text) +
           "\", not a whole number from " + range;
  }
  value = StringToInt(text);
  if (value >= 1 && value <= most) return std::string();
  // A number beyond the integers is quoted as given: the value it is read
  // as is no number the author wrote.
  const std::string shown =
      FitsInt32(text) ? std::to_string(value) : "\"" + TScenario::ShownSetUpText(text) + "\"";
  return "[GameStart] set-up text rejected: the key \"" + key + "\" is " + shown + ", not " + range;
}

// Empty when the race is "any" or the race of a unit type of the game data,
// else why the text is refused.
std::string UnknownRaceMessage(const std::string& key, const std::string& race, const TUnitTypeList& unitTypes) {
  // Without unit data there is no race to judge the name by.
  if (race == TScenario::kAnyRace || unitTypes.Count() == 0) return std::string();
  std::string known(TScenario::kAnyRace);
  for (int32_t i = 0; i < unitTypes.Count(); ++i) {
    const TUnitType* type = unitTypes.At(i);
    if (type == nullptr) continue;
    if (type->GetRace() == race) return std::string();
    if (!ContainsText(" " + known + ",", " " + type->GetRace() + ",")) known += ", " + type->GetRace();
  }
  return "[GameStart] set-up text rejected: the key \"" + key + "\" is \"" + TScenario::ShownSetUpText(race) +
         "\", not a race of the game (" + known + ")";
}

// How the text's lines end, as its author's editor ends them: in a lone CR
// (old Mac line ends) when more of them end so than in LF (a CR LF counted
// as an LF), else in LF.
bool EndsLinesInCarriageReturn(const std::string& text) {
  std::size_t lone = 0;
  std::size_t feeds = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\n') ++feeds;
    if (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n')) ++lone;
  }
  return lone > feeds;
}

// The line holding the index as a refusal names it: its number as an editor
// counts the text's lines (by the line end they end in) and its text, shown
// as every piece of a set-up is.
std::string NamedLine(const std::string& text, std::size_t index) {
  const char ending = EndsLinesInCarriageReturn(text) ? '\r' : '\n';
  const std::size_t previous = index == 0 ? std::string::npos : text.rfind(ending, index - 1);
  const std::size_t first = previous == std::string::npos ? 0 : previous + 1;
  const std::size_t last = std::min(text.find(ending, index), text.size());
  const auto number = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(index), ending) + 1;
  return "line " + std::to_string(number) + " (\"" + TScenario::ShownSetUpText(text.substr(first, last - first)) +
         "\")";
}

// A "[" ends the section wherever it stands; one after text on its line (in
// a value, after a key, in a comment, whatever blank or control byte stands
// between) cuts the section short where its author sees none end. Empty
// when the selected section runs to a "[" with nothing a reader sees before
// it on its line, or to the end of the text, else why the text is refused,
// naming the line.
std::string CutSectionMessage(const TConfigParser& parser) {
  const std::string& text = parser.GetText();
  const std::size_t end = parser.GetSectionEnd();
  if (end >= text.size() || !parser.FollowsTextOnItsLine(end)) return std::string();
  return "[GameStart] set-up text rejected: " + NamedLine(text, end) +
         " holds a \"[\" that does not start the line: a \"[\" ends the section wherever it stands, so a value "
         "may not hold one";
}

// The first line end before `end` that is not the text's own: a CR with no
// LF after it in a text of LF line ends (CR LF ends a line there as well),
// an LF with no CR before it in a text of CR line ends; npos when none.
std::size_t FindStrayLineEnd(const std::string& text, std::size_t end, bool endsInCarriageReturn) {
  for (std::size_t at = 0; at < std::min(end, text.size()); ++at) {
    const bool stray = endsInCarriageReturn ? text[at] == '\n' && (at == 0 || text[at - 1] != '\r')
                                            : text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n');
    if (stray) return at;
  }
  return std::string::npos;
}

// The parser ends a line at a CR as well as at an LF, so that a set-up of
// old Mac line ends (a lone CR each) reads as well as one of LF or CR LF.
// An editor ends the lines of a text one way: a line end of the other way
// is one it shows inside a line, and what follows it (a key behind a
// comment, a second number after a value, a header behind a comment) would
// be read as a line of its own that its author never sees. One that ends
// the text hides nothing, yet it is no line end of the text's either, and
// is named as what it is. Only the text up to `end` (the selected section's
// end, or the text's when there is none) is read for a game; what stands
// after it sets nothing and is named as such. Empty when that text holds no
// such line end, else why the text is refused, naming the line.
std::string StrayLineEndMessage(const std::string& text, std::size_t end) {
  const bool endsInCarriageReturn = EndsLinesInCarriageReturn(text);
  const std::size_t at = FindStrayLineEnd(text, end, endsInCarriageReturn);
  if (at == std::string::npos) return std::string();
  const std::string own = endsInCarriageReturn ? "CR" : "LF";
  const std::string stray = endsInCarriageReturn ? "LF" : "CR";
  const std::string named = endsInCarriageReturn ? "a line feed (LF)" : "a carriage return (CR)";
  const std::string rule = "a set-up whose lines end in " + own + " may hold no other " + stray;
  if (at + 1 == text.size()) {
    return "[GameStart] set-up text rejected: " + NamedLine(text, at) + " ends the set-up in " + named +
           ", where its other lines end in " + own + ": " + rule;
  }
  const std::string missing = endsInCarriageReturn ? " with no CR before it" : " with no line feed (LF) after it";
  return "[GameStart] set-up text rejected: " + NamedLine(text, at) + " holds " + named + missing +
         ": the set-up is read as if a line ended there, where an editor shows the line go on, so " + rule;
}

// Empty when a player's name is printable text, as a map's must be
// (platform::IsPrintableText): both players' results carry the names, and
// each player's program shows the other's. Else why the text is refused,
// naming the key.
std::string UnprintableNameMessage(const std::string& key, const std::string& name) {
  if (platform::IsPrintableText(name)) return std::string();
  return "[GameStart] set-up text rejected: the key \"" + key + "\" is \"" + TScenario::ShownSetUpText(name) +
         "\", not a player's name: a name is printable text, with no control character and none that reorders a "
         "line";
}

}  // namespace

// ---------------------------------------------------------------- player values

TScenarioValues::TScenarioValues(int32_t forcePoints, int32_t maxFPPerUnit, std::string name, std::string race)
    : forcePoints(forcePoints), maxFPPerUnit(maxFPPerUnit), name(std::move(name)), race(std::move(race)) {}

int32_t TScenarioValues::Get(const std::string& typeName) const { return FindOr(minUnits, typeName, -1); }

int32_t TScenarioValues::GetSecond(const std::string& typeName) const { return FindOr(maxUnits, typeName, -1); }

void TScenarioValues::Set(const std::string& typeName, int32_t value, bool second) {
  (second ? maxUnits : minUnits)[typeName] = value;
}

void TScenarioValues::Clear() {
  minUnits.clear();
  maxUnits.clear();
}

void TScenarioValues::CopyInto(TUnitLimits& minimum, TUnitLimits& maximum) const {
  minimum = minUnits;
  maximum = maxUnits;
}

void TScenarioValues::MergeFrom(const TUnitLimits& minimum, const TUnitLimits& maximum) {
  for (const auto& [name, count] : minimum) minUnits[name] = count;
  for (const auto& [name, count] : maximum) maxUnits[name] = count;
}

// ---------------------------------------------------------------- making scenarios

TScenario::~TScenario() = default;

std::unique_ptr<TScenario> TScenario::CreateByType(std::string_view typeName) {
  if (typeName == TWipeOutScenario::StaticTypeName()) return std::make_unique<TWipeOutScenario>();
  if (typeName == THQScenario::StaticTypeName()) return std::make_unique<THQScenario>();
  return nullptr;
}

std::unique_ptr<TScenario> TScenario::CreateDefault() {
  auto scenario = std::make_unique<TWipeOutScenario>();
  for (const char* name : {"Player 1", "Player 2"}) {
    scenario->AddPlayer(std::make_unique<TScenarioValues>(kDefaultForcePoints, kDefaultMaxFPPerUnit, name,
                                                          std::string(kAnyRace)));
  }
  scenario->mapName_ = "default";
  scenario->turnLimit_ = kDefaultTurnLimit;
  return scenario;
}

std::unique_ptr<TScenario> TScenario::ParseGameStart(TConfigParser& parser, std::string* error,
                                                     int32_t playersRead) {
  const TUnitTypeList unitTypes(GetGameDataConfig().Text());
  return ParseGameStart(parser, unitTypes, error, playersRead);
}

std::unique_ptr<TScenario> TScenario::ParseGameStart(TConfigParser& parser, const TUnitTypeList& unitTypes,
                                                     std::string* error, int32_t playersRead) {
  // A stray line end may be what hides the header ("[Game<CR>Start]").
  const bool selected = parser.SelectSection(std::string(kSectionName));
  const std::size_t readUpTo = selected ? parser.GetSectionEnd() : parser.GetText().size();
  if (const std::string stray = StrayLineEndMessage(parser.GetText(), readUpTo); !stray.empty()) {
    Reject(stray, error);
    return nullptr;
  }
  if (!selected) {
    Reject("[GameStart] set-up text rejected: the section \"GameStart\" is missing", error);
    return nullptr;
  }
  // Two values for one thing leave the game to whichever the reader meets
  // first: the author meant one of them, and only he can say which.
  if (parser.RepeatsSection(std::string(kSectionName))) {
    Reject("[GameStart] set-up text rejected: the section \"GameStart\" is given twice", error);
    return nullptr;
  }
  if (const std::string cut = CutSectionMessage(parser); !cut.empty()) {
    Reject(cut, error);
    return nullptr;
  }
  const std::string repeated = parser.RepeatedKey();
  if (!repeated.empty()) {
    Reject("[GameStart] set-up text rejected: the key \"" + ShownSetUpText(repeated) + "\" is given twice", error);
    return nullptr;
  }
  std::string typeName;
  if (!parser.GetString("scenario", typeName)) {
    // "scenario =" with nothing after it makes no set-up of the older form:
    // its author meant rules of the newer one and named none.
    if (GivesKey(parser, "scenario")) {
      Reject("[GameStart] set-up text rejected: the key \"scenario\" is empty, not WipeOut or HQ", error);
      return nullptr;
    }
    std::string message;
    std::unique_ptr<TScenario> scenario = ParseOldForm(parser, message);
    if (!scenario) Reject(message, error);
    return scenario;
  }
  std::unique_ptr<TScenario> scenario = CreateByType(typeName);
  // A game of rules nobody asked for is no game of this set-up.
  if (!scenario) {
    Reject("[GameStart] set-up text rejected: the key \"scenario\" is \"" + ShownSetUpText(typeName) +
               "\", not WipeOut or HQ",
           error);
    return nullptr;
  }

  std::string message;
  if (!scenario->ParseNewForm(parser, unitTypes, playersRead, message)) {
    Reject(message, error);
    return nullptr;
  }
  return scenario;
}

std::string TScenario::ShownSetUpText(const std::string& text) {
  constexpr std::size_t kMostShown = 64;
  const std::string blanked = TrimText(BlankControlBytes(text));
  if (blanked.size() <= kMostShown) return platform::Windows1252ToUtf8(blanked);
  return platform::Windows1252ToUtf8(blanked.substr(0, kMostShown)) + "... (" + std::to_string(blanked.size()) +
         " characters)";
}

namespace {

// Names the first pieces of one kind, up to the most a set-up's notes name,
// and counts the rest: a set-up of many thousand such pieces must not bury
// the operator's terminal.
template <typename TPiece, typename TNamer>
void NameFirstOf(const std::vector<TPiece>& pieces, const TNamer& name, const std::string& one,
                 const std::string& many, TScenario::TUnreadSetUp& unread) {
  const std::size_t named = std::min(pieces.size(), TScenario::kMostNamedUnread);
  for (std::size_t i = 0; i < named; ++i) unread.named.push_back(name(pieces[i]));
  const std::size_t rest = pieces.size() - named;
  if (rest > 0) unread.unnamed.push_back(std::to_string(rest) + " more " + (rest == 1 ? one : many));
}

}  // namespace

TScenario::TUnreadSetUp TScenario::UnreadSetUpParts(TConfigParser& parser) {
  const std::string own(kSectionName);
  TUnreadSetUp unread;
  std::vector<std::pair<uint32_t, std::string>> others;
  for (const auto& [name, start] : parser.IndexSections()) {
    if (name != own) others.emplace_back(start, name);
  }
  std::sort(others.begin(), others.end());
  if (parser.SelectSection(own)) {
    NameFirstOf(
        parser.UnaskedKeys(),
        [&own](const std::string& key) { return "the key \"" + ShownSetUpText(key) + "\" of [" + own + "]"; },
        "key of [" + own + "]", "keys of [" + own + "]", unread);
  }
  NameFirstOf(
      parser.LinesSettingNothing(own),
      [](const TConfigParser::TLine& line) {
        return "line " + std::to_string(line.number) + " (\"" + ShownSetUpText(line.text) + "\")";
      },
      "line", "lines", unread);
  // A "[" inside a header's name starts no section of its own: the header
  // is one, named once.
  std::vector<std::string> sections;
  std::size_t headerEnd = 0;
  for (const auto& [start, name] : others) {
    if (start < headerEnd) continue;
    headerEnd = start + name.size() + 2;
    sections.push_back(name);
  }
  NameFirstOf(
      sections, [](const std::string& name) { return "the section [" + ShownSetUpText(name) + "]"; }, "section",
      "sections", unread);
  return unread;
}

std::unique_ptr<TScenario> TScenario::ParseOldForm(TConfigParser& parser, std::string& error) {
  auto scenario = std::make_unique<TWipeOutScenario>();
  parser.GetString("map", scenario->mapName_);
  parser.GetString("scenarioName", scenario->scenarioName_);
  for (int32_t number = 1; number <= 2; ++number) {
    std::string name;
    parser.GetString(PlayerKey("player", number), name);
    error = UnprintableNameMessage(PlayerKey("player", number), name);
    if (!error.empty()) return nullptr;
    scenario->AddPlayer(std::make_unique<TScenarioValues>(kDefaultForcePoints, kDefaultMaxFPPerUnit, name,
                                                          std::string(kAnyRace)));
  }
  scenario->turnLimit_ = kDefaultTurnLimit;
  return scenario;
}

bool TScenario::ParseNewForm(TConfigParser& parser, const TUnitTypeList& unitTypes, int32_t playersRead,
                             std::string& error) {
  // The writers always write these; a text without them describes no game.
  error = ReadCount(parser, "turnLimit", kMaxTurnLimit, turnLimit_);
  if (!error.empty()) return false;
  parser.GetString("map", mapName_);
  parser.GetString("scenarioName", scenarioName_);
  if (!ParsePlayers(parser, playersRead, error)) return false;
  for (std::size_t player = 0; player < players_.size(); ++player) {
    error = UnknownRaceMessage(PlayerKey("race", static_cast<int32_t>(player) + 1), players_[player]->race, unitTypes);
    if (!error.empty()) return false;
  }
  ParseUnitLimits(parser, unitTypes);
  return true;
}

bool TScenario::ParsePlayers(TConfigParser& parser, int32_t playersRead, std::string& error) {
  // A player beyond those read is not even asked for: his keys set nothing.
  for (int32_t number = 1; number <= playersRead; ++number) {
    const std::string playerKey = PlayerKey("player", number);
    auto values = std::make_unique<TScenarioValues>();
    if (!parser.GetString(playerKey, values->name)) break;
    if (number > kMaxPlayers) {
      error = "[GameStart] set-up text rejected: the key \"" + playerKey + "\" names more players than a game has";
      return false;
    }
    error = UnprintableNameMessage(playerKey, values->name);
    if (!error.empty()) return false;
    for (const auto& [stem, field] : {std::pair{"forcePoints", &values->forcePoints},
                                      std::pair{"maxFPPerUnit", &values->maxFPPerUnit}}) {
      error = ReadCount(parser, PlayerKey(stem, number), kMaxForcePoints, *field);
      if (!error.empty()) return false;
    }
    values->race = std::string(kAnyRace);
    parser.GetString(PlayerKey("race", number), values->race);
    AddPlayer(std::move(values));
  }
  if (players_.empty()) {
    // No one to deploy or to win.
    error = MissingKeyMessage("player1");
    return false;
  }
  return true;
}

void TScenario::ParseUnitLimits(TConfigParser& parser, const TUnitTypeList& unitTypes) {
  // Limits exist for the two players of a duel only.
  const int32_t limitedPlayers = std::min<int32_t>(2, GetPlayerCount());
  for (const bool isMax : {false, true}) {
    const char* suffix = isMax ? "Max" : "Min";
    for (int32_t i = 0; i < unitTypes.Count(); ++i) {
      const TUnitType* type = unitTypes.At(i);
      if (type == nullptr) continue;
      for (int32_t player = 0; player < limitedPlayers; ++player) {
        int32_t count = 0;
        if (parser.GetInt(type->GetName() + suffix + IntToString(player + 1), count)) {
          players_[player]->Set(type->GetName(), count, isMax);
        }
      }
    }
  }
}

std::unique_ptr<TScenario> TScenario::Load(TDataStream& stream) {
  const std::string typeName = stream.ReadString();
  std::unique_ptr<TScenario> scenario;
  if (!stream.HasFailed()) scenario = CreateByType(typeName);
  if (!scenario || !scenario->LoadCommon(stream)) {
    stream.SetFailed();
    return nullptr;
  }
  return scenario;
}

std::unique_ptr<TScenario> TScenario::FromGameRecord(const TGameRecord& record) {
  std::unique_ptr<TScenario> scenario = CreateByType(record.GetScenarioTypeName());
  if (!scenario) return nullptr;
  scenario->AddPlayer(std::make_unique<TScenarioValues>(record.GetForcePoints(), record.GetMaxFPPerUnit(),
                                                        record.GetPlayerName(), record.GetScenarioRace()));
  scenario->CopyUnitLimits(record.GetMinUnits(), record.GetMaxUnits());
  scenario->SetSharedForcePoints();
  scenario->turnLimit_ = record.GetTurnLimit();
  return scenario;
}

// ---------------------------------------------------------------- streams

bool TScenario::Save(TDataStream& stream) const {
  const bool ok = stream.WriteString(std::string(TypeName()));
  return SaveCommon(stream) && ok;
}

bool TScenario::SaveCommon(TDataStream& stream) const {
  bool ok = stream.WriteString(mapName_);
  ok = stream.WriteInt(static_cast<uint32_t>(players_.size())) && ok;
  for (const auto& player : players_) ok = SaveValues(stream, *player) && ok;
  ok = stream.WriteInt(static_cast<uint32_t>(turnLimit_)) && ok;
  const float version = stream.GetVersion();
  if (version > kReservedByteVersion) ok = stream.WriteByte(0) && ok;
  if (version > kScenarioNameVersion) ok = stream.WriteString(scenarioName_) && ok;
  return ok;
}

bool TScenario::LoadCommon(TDataStream& stream) {
  mapName_ = stream.ReadString();
  const auto count = static_cast<int32_t>(stream.ReadInt());
  if (stream.HasFailed() || count < 0 || count > kMaxPlayers ||
      static_cast<std::size_t>(count) > stream.Remaining() / kMinPlayerBytes) {
    stream.SetFailed();
    return false;
  }
  players_.clear();
  for (int32_t i = 0; i < count; ++i) {
    auto values = std::make_unique<TScenarioValues>();
    if (!LoadValues(stream, *values)) return false;
    players_.push_back(std::move(values));
  }
  turnLimit_ = static_cast<int32_t>(stream.ReadInt());
  const float version = stream.GetVersion();
  if (version > kReservedByteVersion) stream.ReadByte();
  if (version > kScenarioNameVersion) scenarioName_ = stream.ReadString();
  return !stream.HasFailed();
}

// ---------------------------------------------------------------- deployment

int32_t TScenario::CostOf(const TUnitType& unitType) {
  const double cost = unitType.GetCost();
  if (std::isnan(cost)) return 0;
  if (cost >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  if (cost <= static_cast<double>(INT32_MIN)) return INT32_MIN;
  return static_cast<int32_t>(cost);
}

bool TScenario::CanBuyUnit(int32_t unitTypeIndex, const std::string& race, const TGameData& gameData) const {
  return BuyRefusal(unitTypeIndex, race, gameData) == TBuyRefusal::kNone;
}

TBuyRefusal TScenario::BuyRefusal(int32_t unitTypeIndex, const std::string& race, const TGameData& gameData) const {
  const TUnitType* type = gameData.GetUnitType(unitTypeIndex);
  const TScenarioValues* first = GetPlayer(0);
  // A force is of one race: the turn's computation drops a unit of another.
  if (type == nullptr || first == nullptr || type->GetRace() != race) return TBuyRefusal::kOtherRace;
  const int32_t cost = CostOf(*type);
  // A free unit (or one that pays back) would make the force-point budget
  // meaningless.
  if (cost <= 0) return TBuyRefusal::kNotForSale;
  if (cost > first->maxFPPerUnit) return TBuyRefusal::kOverUnitCap;
  if (cost > forcePoints_) return TBuyRefusal::kOverPointsLeft;

  const std::string& name = type->GetName();
  const int32_t bought = GetUnitCount(name);
  const int32_t maximum = first->GetSecond(name);
  if (maximum != -1 && bought >= maximum) return TBuyRefusal::kLimitReached;
  const int32_t minimum = first->Get(name);
  if (minimum != -1 && bought < minimum) return TBuyRefusal::kNone;
  if (static_cast<int64_t>(cost) + MinimumReserve(race, gameData) > forcePoints_) return TBuyRefusal::kPointsReserved;
  return TBuyRefusal::kNone;
}

int32_t TScenario::MinimumReserve(const std::string& race, const TGameData& gameData) const {
  const TScenarioValues* first = GetPlayer(0);
  if (first == nullptr) return 0;
  int64_t reserve = 0;
  for (int32_t i = 0; i < gameData.GetUnitTypeCount(); ++i) {
    const TUnitType* type = gameData.GetUnitType(i);
    if (type == nullptr || type->GetRace() != race) continue;
    const int32_t minimum = first->Get(type->GetName());
    const int32_t bought = GetUnitCount(type->GetName());
    if (minimum == -1 || bought >= minimum) continue;
    reserve += static_cast<int64_t>(CostOf(*type)) * (static_cast<int64_t>(minimum) - bought);
    reserve = std::min<int64_t>(reserve, INT32_MAX);
  }
  return static_cast<int32_t>(reserve);
}

void TScenario::UnitBought(const TUnitType& unitType, bool bought) {
  const int64_t cost = CostOf(unitType);
  int32_t& count = unitCounts_[unitType.GetName()];
  forcePoints_ = ToInt32(bought ? forcePoints_ - cost : forcePoints_ + cost);
  count = ToInt32(static_cast<int64_t>(count) + (bought ? 1 : -1));
}

std::string TScenario::ObjectiveText(const std::string& /*race*/) const { return std::string(); }

int32_t TScenario::GetUnitCount(const std::string& typeName) const { return FindOr(unitCounts_, typeName, 0); }

void TScenario::SetSharedForcePoints() { forcePoints_ = GetForcePoints(0); }

// ---------------------------------------------------------------- players

const TScenarioValues* TScenario::GetPlayer(int32_t player) const {
  return player >= 0 && player < GetPlayerCount() ? players_[player].get() : nullptr;
}

TScenarioValues* TScenario::GetPlayer(int32_t player) {
  return player >= 0 && player < GetPlayerCount() ? players_[player].get() : nullptr;
}

bool TScenario::AddPlayer(std::unique_ptr<TScenarioValues> values) {
  if (!values || GetPlayerCount() >= kMaxPlayers) return false;
  players_.push_back(std::move(values));
  return true;
}

int32_t TScenario::GetForcePoints(int32_t player) const {
  const TScenarioValues* values = GetPlayer(player);
  return values != nullptr ? values->forcePoints : 0;
}

int32_t TScenario::GetMaxFPPerUnit(int32_t player) const {
  const TScenarioValues* values = GetPlayer(player);
  return values != nullptr ? values->maxFPPerUnit : 0;
}

std::string TScenario::GetPlayerName(int32_t player) const {
  const TScenarioValues* values = GetPlayer(player);
  return values != nullptr ? values->name : std::string();
}

std::string TScenario::GetRace(int32_t player) const {
  const TScenarioValues* values = GetPlayer(player);
  return values != nullptr ? values->race : std::string();
}

void TScenario::GetUnitLimits(int32_t player, TUnitLimits& minimum, TUnitLimits& maximum) const {
  minimum.clear();
  maximum.clear();
  if (const TScenarioValues* values = GetPlayer(player)) values->CopyInto(minimum, maximum);
}

void TScenario::CopyUnitLimits(const TUnitLimits& minimum, const TUnitLimits& maximum) {
  if (TScenarioValues* first = GetPlayer(0)) first->MergeFrom(minimum, maximum);
}

void TScenario::SetUnitLimit(const std::string& typeName, int32_t value, bool isMax, int32_t player) {
  if (TScenarioValues* values = GetPlayer(player)) values->Set(typeName, value, isMax);
}
