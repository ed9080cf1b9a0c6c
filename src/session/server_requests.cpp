/*
 * Turns a game record into request texts, reads single values back out of such a text, and words a
 * refusal for the player. The builders gather groups of lines, put them in order with Join and
 * hand them to Compose, the one place where values are checked and the text is put together. The
 * first value that fails goes through Refuse into the caller's TRequestRefusal; RequestRefusalText
 * then turns its key and value into a message, with the wording kept in kRefusedTexts.
 */
#include "session/server_requests.h"

#include <vector>
#include <utility>

#include "app/files.h"
#include "app/text_utils.h"
#include "app/version_info.h"
#include "sim/game_record.h"

namespace {

using TLine = std::pair<const char*, std::string>;

// No request: the value given and the key of its line ("playerName = "
// gives "playerName") go to the refusal, when asked for.
std::string Refuse(TRequestRefusal* refusal, const std::string& line, const std::string& value) {
  // The key is cut at the first "="; a name without one, such as "message", makes find return npos
  // and is kept whole. The refusal is written only here, so after a success it still holds what it
  // held before.
  if (refusal != nullptr) *refusal = {TrimText(line.substr(0, line.find('='))), value};
  return std::string();
}

// The common head ("", message, action), the lines, the end marker. Empty
// when a value cannot stand on its line.
std::string Compose(const TGameRecord& record, const char* action, const std::vector<TLine>& lines,
                    TRequestRefusal* refusal) {
  // With its breaks turned to blanks, only the end marker can still fail the message. The refusal
  // gets the message as typed, which is why RequestRefusalText passes over line breaks for this
  // key.
  const std::string message = FlattenRequestMessage(record.GetMessage());
  if (!IsSafeRequestValue(message)) return Refuse(refusal, "message", record.GetMessage());
  std::string text = "\nmessage = " + message + "\nactionReq = " + action + "\n";
  // Values are checked in the order they are sent, and a bad one drops the text built so far. An
  // empty value passes, which TurnRequest relies on.
  for (const TLine& line : lines) {
    if (!IsSafeRequestValue(line.second)) return Refuse(refusal, line.first, line.second);
    text += line.first;
    text += line.second;
    text += "\n";
  }
  return text + server_request::kEndMarker;
}

const TVersionInfo& Version() { return *GetVersionInfo()->Get(); }

// Lines of one group after another.
std::vector<TLine> Join(std::vector<std::vector<TLine>> groups) {
  std::vector<TLine> lines;
  for (auto& group : groups) lines.insert(lines.end(), group.begin(), group.end());
  return lines;
}

// What every request says of the program; the language only where the
// server needs it.
std::vector<TLine> ProgramLines(bool withLanguage) {
  std::vector<TLine> lines = {{"gameName = ", server_request::kGameName},
                              {"platform = ", Version().GetPlatform()},
                              {"version = ", Version().GetVersionTag()}};
  if (withLanguage) lines.emplace_back("language = ", Version().GetLanguage());
  return lines;
}

std::vector<TLine> AccountLines(const TGameRecord& record) {
  return {{"playerName = ", record.GetPlayerName()},
          {"password =  ", record.GetPassword()},
          {"playerEmail = ", record.GetPlayerEmail()}};
}

// The lines of "lastTurn" and "allTurns": player number and turn are left
// for the server to fill.
std::string TurnRequest(const TGameRecord& record, const char* action, TRequestRefusal* refusal) {
  return Compose(record, action,
                 Join({ProgramLines(false), AccountLines(record),
                       {{"playerNum = ", ""}, {"game_id = ", record.GetGameId()}, {"turn = ", ""}}}),
                 refusal);
}

}  // namespace

// Splits each line at its first "=", so "map = a=b" gives "a=b". The key must match exactly,
// letter case included. A key with an empty value, such as the "turn" of a last-turn request,
// gives the same empty text as a missing key.
std::string RequestValue(const std::string& request, const std::string& key) {
  std::size_t start = 0;
  while (start < request.size()) {
    std::size_t end = request.find('\n', start);
    if (end == std::string::npos) end = request.size();
    const std::string line = request.substr(start, end - start);
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos && TrimText(line.substr(0, equals)) == key) return TrimText(line.substr(equals + 1));
    start = end + 1;
  }
  return std::string();
}

bool IsSafeRequestValue(const std::string& value) {
  // A name holding a line feed and then "turn = 9" would put a turn line of its own into the
  // request, and RequestValue takes the first it finds.
  return value.find('\r') == std::string::npos && value.find('\n') == std::string::npos &&
         value.find(server_request::kEndMarker) == std::string::npos;
}

std::string FlattenRequestMessage(const std::string& message) {
  std::string flat = message;
  // Each CR or LF becomes one blank, so the length stays the same. The end marker holds no blank,
  // so flattening neither makes nor hides one.
  for (char& c : flat) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return flat;
}

std::string BuildStartRequest(const TGameRecord& record, TRequestRefusal* refusal) {
  // The opponent name "bounty", in any letter case, asks for another action: the record's
  // opponent, map, force points and limits are then not sent.
  if (LowerCase(record.GetOpponentName()) == "bounty") return BuildBountyStartRequest(record, refusal);
  return Compose(record, "start",
                 Join({ProgramLines(true), AccountLines(record), {
                  {"opponentName = ", record.GetOpponentName()},
                  {"opponentEmail = ", record.GetOpponentEmail()},
                  {"findOpponent = ", record.GetFindOpponent() ? "yes" : "no"},
                  {"matchType = ", record.GetMatchType()},
                  {"scenario = ", record.GetScenarioTypeName()},
                  {"map = ", record.GetMap()},
                  {"forcePoints = ", IntToString(record.GetForcePoints())},
                  {"maxForcePointsPerUnit = ", IntToString(record.GetMaxFPPerUnit())},
                  {"turnLimit = ", IntToString(record.GetTurnLimit())},
                  {"timeLimit = ", IntToString(record.GetTimeLimit())},
                  {"referral = ", ReadReferral()},
                  {"bountyHunter = ", ReadBounty()}}}),
                 refusal);
}

// Player and turn are sent one higher than given: player 0 and turn 3 become "playerNum = 1" and
// "turn = 4". Widening to 64 bits before the addition keeps the largest int32_t from overflowing.
std::string BuildOrdersRequest(const TGameRecord& record, int32_t turn, int32_t player, TRequestRefusal* refusal) {
  return Compose(record, "orders",
                 Join({ProgramLines(false), AccountLines(record), {
                  {"playerNum = ", IntToString(static_cast<int64_t>(player) + 1)},
                  {"game_id = ", record.GetGameId()},
                  {"turn = ", IntToString(static_cast<int64_t>(turn) + 1)},
                  {"conceded = ", BoolToString(record.IsConceded())}}}),
                 refusal);
}

std::string BuildLastTurnRequest(const TGameRecord& record, TRequestRefusal* refusal) {
  return TurnRequest(record, "lastTurn", refusal);
}

std::string BuildAllTurnsRequest(const TGameRecord& record, TRequestRefusal* refusal) {
  return TurnRequest(record, "allTurns", refusal);
}

// Of the account only the e-mail address is sent, so a player name or password that cannot stand
// on a line does not refuse this request.
std::string BuildFreeStartRequest(const TGameRecord& record, TRequestRefusal* refusal) {
  return Compose(record, "freeStart",
                 Join({ProgramLines(true),
                       {{"playerEmail = ", record.GetPlayerEmail()}, {"referral = ", ReadReferral()}}}),
                 refusal);
}

std::string BuildBountyStartRequest(const TGameRecord& record, TRequestRefusal* refusal) {
  return Compose(record, "bountyStart", Join({ProgramLines(true), AccountLines(record)}), refusal);
}

namespace {

// The texts a player gives, by the key of their lines: what the player
// knows each as, and how it is changed.
struct TRefusedText {
  const char* key;
  const char* what;
  const char* change;
};

// The keys must equal what Refuse cuts from the builders' lines: "game_id = " gives "game_id". A
// key without an entry, such as "map", still gets a message, which names the line by its key.
constexpr TRefusedText kRefusedTexts[] = {
    {"message", "the message", "Change it in the message box and send again."},
    {"playerName", "your name",
     "Change it in the box Name of the Player account, on the screen the game opens with, press Save and try again."},
    {"password", "your password",
     "Change it in the box Password of the Player account, on the screen the game opens with, press Save and try "
     "again."},
    {"playerEmail", "your e-mail address",
     "Change it in the box E-mail of the Player account, on the screen the game opens with, press Save and try "
     "again."},
    {"opponentName", "your opponent's name", "Change it where you typed it for the challenge and send again."},
    {"opponentEmail", "your opponent's e-mail address",
     "Change it where you typed it for the challenge and send again."},
    {"game_id", "the game's id", "Change it where it was given and try again."},
};

bool HoldsLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

}  // namespace

std::string RequestRefusalText(const TRequestRefusal& refusal) {
  if (refusal.key.empty()) return "a name or the message holds text that a request cannot carry.";
  std::string what = "the text of the line \"" + refusal.key + "\"";
  std::string change = "Change it where it was given and try again.";
  for (const TRefusedText& known : kRefusedTexts) {
    if (refusal.key != known.key) continue;
    what = known.what;
    change = known.change;
  }
  // A password is not shown, not even in a message about it.
  const std::string quoted = refusal.key == "password" ? "" : " \"" + QuotedGameText(refusal.value) + "\"";
  // The message's line breaks become blanks: only the mark refuses it.
  const bool lineBreak = refusal.key != "message" && HoldsLineBreak(refusal.value);
  const bool mark = refusal.value.find(server_request::kEndMarker) != std::string::npos;
  const std::string markText = std::string("the mark \"") + server_request::kEndMarker + "\" that ends a request";
  // A value refused by a builder holds a break, the mark or both, so this text is not empty then;
  // " and " joins the two only when both are there.
  const std::string held =
      std::string(lineBreak ? "a line break" : "") + (lineBreak && mark ? " and " : "") + (mark ? markText : "");
  return what + quoted + " holds " + held + ", which a request cannot carry. " + change;
}
