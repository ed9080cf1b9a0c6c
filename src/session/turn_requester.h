// Asking the game server again for the turns of a game, from the front end:
// the game id the player typed, the "lastTurn" and "allTurns" requests
// mailed or saved for manual sending, and the resend of the newest orders
// file of a game. The game object owns the one requester; the front end's
// buttons reach it through named commands.
#pragma once

#include <string>
#include <vector>

class TDataStream;
class TGameRecord;
struct TRequestRefusal;

class TTurnRequester {
 public:
  static constexpr const char* kLastTurnFile = "DVX Last Turn Request.dvx";
  static constexpr const char* kAllTurnsFile = "DVX All Turns Request.dvx";
  static constexpr const char* kSentScreen = "Game Manager Sent OK";
  // Says that orders went again, not a request for turns.
  static constexpr const char* kResentScreen = "Orders Resent Screen";
  // Orders that had not gone before are sent, not sent again.
  static constexpr const char* kFirstSentScreen = "Sent Orders Ok Screen";
  // The game server numbers the games it names itself with eight digits;
  // a game named from its start file keeps that name.
  static constexpr std::size_t kGameNumberLength = 8;
  // Longer names are no folder a game is kept in.
  static constexpr std::size_t kMaxGameIdLength = 64;
  // A turn number of more digits than this is no turn the game writes; such
  // a name would overflow the number it is read into.
  static constexpr std::size_t kMaxTurnDigits = 9;

  // The id as typed, blanks around it taken off; an empty text leaves no
  // id. 0.
  int SetGameID(const std::string& text);
  const std::string& GetGameID() const { return gameId_; }

  // Each mails its request from the player's address; "Game Manager Sent OK"
  // follows only a mail that went. A bad game id mails nothing and says so.
  bool RequestLastTurn();
  bool RequestAllTurns();
  // Save the request in the games folder for manual sending; the player is
  // told the path, whether it was saved or not.
  bool SaveLastTurnRequest();
  bool SaveAllTurnsRequest();
  // Mails the orders file of the newest turn of the game (again, when it
  // went before); the file is marked sent once the mail went.
  bool SendGameRequest();

  // The game the id names, as its folder in the games folder names it: the
  // id typed when a folder has that name, else, for a number of fewer than
  // eight digits, the eight-digit game number it pads to when that folder
  // exists, else the id typed. Empty when nothing was typed (the player is
  // asked for it) or when the id cannot name a folder, or names none and
  // `mustExist` (the player is told the game does not exist).
  std::string FindGame(bool mustExist) const;
  // The version, the account and the game in the game record of the game
  // shown; false when the current mode has no record.
  bool PrepareGameRecord(const std::string& gameId) const;
  // Of the names, the ".dvx" file with the highest turn number after "_T"
  // (the first listed of equal numbers; turn 0 never counts); empty when
  // none.
  static std::string FindLatestTurnFile(const std::vector<std::string>& names);
  // The same over the folder's listing.
  static std::string FindLatestTurnFileIn(const std::string& folder);

 private:
  struct TRequestKind {
    const char* fileName;
    const char* savedWords;
    std::string (*build)(const TGameRecord&, TRequestRefusal*);
  };
  static const TRequestKind kLastTurn;
  static const TRequestKind kAllTurns;

  bool WriteRequest(const TRequestKind& kind, const std::string& game, TDataStream& stream) const;
  bool MailRequest(const TRequestKind& kind);
  bool SaveRequest(const TRequestKind& kind);
  // Mails the attachment set on the game's mail client from the player; the
  // screen follows a mail that went.
  static bool MailFromPlayer(const char* sentScreen);
  // The mail alone, the player left where he is; and the screen that says
  // it went.
  static bool MailAttachmentFromPlayer();
  static void ShowSent(const char* sentScreen);

  std::string gameId_;
};
