// The game object: the current game mode and a pending switch, the quit
// flags, and the singletons of the whole program.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/game_data.h"
#include "app/key_map.h"
#include "app/mouse.h"
#include "session/mail_games.h"
#include "session/screen_host.h"

class TBattleSession;
class TCommandLine;
class TDataStream;
class TGameMode;
class TGameRecord;
class TSmtpSession;
class TTurnRequester;

// The dialogue's box corner and extent corner, text corner and extent
// corner, button and button label.
using TDialogueLayout = TScreenHost::DialoguePositions;

// Hears every key and mouse event and hands it to the current mode, which
// hands it to the screens.
class TGame : private TKeyListener, private TMouseListener {
 public:
  static TGame* Instance();
  static void DestroyInstance();
  ~TGame() override;

  void Init(const TCommandLine* commandLine);
  void Update();
  void Render();
  void Redraw();

  void RequestQuit() { quitNow_ = true; }
  // Quits after the frame; the program then ends with the status (a
  // failure that leaves nothing to play ends it with a non-zero one).
  void RequestQuit(int exitStatus) {
    quitNow_ = true;
    if (exitStatus_ == 0) exitStatus_ = exitStatus;
  }
  int GetExitStatus() const { return exitStatus_; }
  bool IsQuitting() const { return quitNow_; }

  // The player's account record, read from "player.dat" when the game
  // object is made.
  TPlayerData& GetPlayerData() { return playerData_; }
  bool IsAccountIncomplete() const;
  // The one gate of every way that needs the account (the challenges, the
  // invitation, the account page and saving it): true when name, address
  // and password are all given, else the dialogue asking for them is shown.
  bool RequireAccount();
  void ShowAccountDialogue();
  // Reads "player.dat". A file that is there but does not read whole (cut
  // short, damaged, of a newer version) is left as it is: the fields that
  // could be read are kept, the problem is reported, and the account is
  // never written over in this run. A field that is no printable text
  // (platform::IsPrintableText) is left empty and the player told which,
  // in the language of the run; the others are kept.
  void LoadPlayerData();
  bool IsAccountFileUnreadable() const { return accountFileUnreadable_; }
  // What the player is told of an account file that could not be read.
  static std::string UnreadableAccountText();
  // What the player is told of a field of it (its label's reference) that
  // was left empty.
  static std::string UnusableAccountFieldText(const std::string& label);
  // Keys and mouse are refused while the tutorial's scripted second side
  // moves.
  bool AcceptsInput() const;
  bool RunsWhileInactive() const;
  // A turn is computed or a computer side moves.
  bool IsModeAtWork() const;
  // The account's texts, also on screens where no battle is shown.
  std::string GetPlayerName() const { return playerData_.playerName; }
  std::string GetPrimaryEmail() const { return playerData_.emailAddress; }
  std::string GetPassword() const { return playerData_.password; }
  // Writes the account as "player.dat"; a file that cannot be written, or
  // that could not be read at the start, is told in the log and the message
  // stream, and the old file stays whole.
  bool SavePlayerData();

  // A close request closes at once unless the current mode is in the middle
  // of work a close would cut short: a turn computed here, whose files are
  // being written. Then the first request is refused with a word to the
  // player (OnCloseRequest) and the next one closes; once the work is over a
  // close is refused again only by the next such work. The other side's
  // moves (the computer planning its turn) are no such work: nothing of
  // them is written before their orders are sent, and the game is taken up
  // again from the last turn's files.
  bool AllowsQuit() const;
  void OnCloseRequest();

  // The one mail client of the program.
  TSmtpSession* GetMailSender() const { return mailSender_.get(); }
  // Asks the game server again for the turns of a game.
  TTurnRequester* GetTurnRequester() const { return turnRequester_.get(); }

  TGameMode* GetCurrentMode() const { return mode_.get(); }
  // Counts the modes made current: a new mode may take the address of the
  // one it replaced, its number never.
  uint64_t GetModeSerial() const { return modeSerial_; }
  // The campaign difficulty the player chose last in this run: a new visit
  // to the campaign menu makes a new single-player mode, which starts there.
  int32_t GetCampaignDifficulty() const { return campaignDifficulty_; }
  void SetCampaignDifficulty(int32_t difficulty) { campaignDifficulty_ = difficulty; }
  int GetModeNumber() const;
  bool IsComputingAsServer() const;
  int GetLocalPlayer() const;
  // Requests a switch of game mode, applied after the current frame (7: none).
  void SwitchMode(int modeNumber) {
    pendingMode_ = modeNumber;
    pendingModeScreen_.clear();
  }
  // The same, and once the new mode is made its screen is asked for and
  // shown: a screen whose commands bind to the mode's sessions must be made
  // in the new mode, not in the one that goes. The way back from a question
  // asked over a battle, whose answer cannot switch the mode at once.
  void SwitchModeWithScreen(int modeNumber, const std::string& screen) {
    pendingMode_ = modeNumber;
    pendingModeScreen_ = screen;
  }
  // Switches at once: the old mode goes before the new one is made and
  // entered. False (the old mode kept) for a number this build cannot make.
  bool SetMode(int modeNumber, const std::string& argument = std::string());
  // Makes a mode built elsewhere current and enters it, as SetMode does.
  void AdoptMode(std::unique_ptr<TGameMode> mode);
  // The current mode's report of the work it was entered for.
  std::string GetModeFailure() const;
  // The battle session shown to the player at this machine, and the game
  // record of the current mode (the front end's own in mode 0); null when
  // the mode has none.
  TBattleSession* GetSession() const;
  TGameRecord* GetGameRecord() const;

  // --- screens ----------------------------------------------------------------
  // Asks for the screen by name; the screens switch at their next switch.
  void RequestScreen(const std::string& screen);
  const std::string& GetRequestedScreen() const { return requestedScreen_; }
  // Puts the message dialogue with the text over the current screen.
  void ShowMessageDialogue(const std::string& text, const TDialogueLayout& layout);
  const std::string& GetDialogueText() const { return dialogueText_; }
  // The first screen once start-up found nothing to open: the language
  // choice on the first run, else the intro screen. After the first run's
  // choice it starts what the command line asked for instead.
  void StartFrontEnd();
  // A language chosen in this run ends the first-run question, even when the
  // settings could not be written.
  void SetLanguageChosen() { languageChosen_ = true; }
  bool IsLanguageChosen() const { return languageChosen_; }
  void ReturnToIntroScreen() { RequestScreen("Intro Screen"); }
  // Told to the player with an OK once a screen is up and no other
  // question stands there (what the start-up met before any screen).
  void AddNotice(std::string text) { notices_.push_back(std::move(text)); }
  // Orders mailed to the game server whose mark could not be written: the
  // player is told where the mark should stand and how the next send can
  // note it, for until then no start can tell that they went.
  void TellOrdersMarkUnwritten(const std::string& game, const std::string& ordersFile);
  // A second set of orders whose mail failed could not be taken back: the
  // file holds it, not the set that went. The player is told so and what
  // every start will tell of the file until it goes.
  void TellMailedOrdersNotPutBack(const std::string& game, const std::string& ordersFile);
  // Opens a game file received from the game server, as the program does
  // when it is run on one. A file that is refused leaves the player on the
  // intro screen with the reason over it, and the run ends with a failure
  // status whenever it ends; false then.
  bool OpenReceivedFile(const std::string& file);
  // Mode 0 after this frame, on the intro screen.
  void ReturnToFrontEnd();

  // --- the front end's commands ------------------------------------------------
  // Each mode switch acts at once and is followed by the mode's first
  // screen; a mode this build cannot make keeps the current one and its
  // screen.
  void StartMapDesigner();
  void ExitDesigner();
  // A hot-seat game in progress in the game folder is offered to be
  // continued (or replaced by a new one, or left alone); without one the
  // set-up opens.
  void HotseatGame();
  // The answers of that offer.
  void ContinueHotSeatGame();
  void NewHotSeatGame();
  void TutorialMenu();
  void PlayMenu();
  // Whether single-player content is installed ("SinglePlayer" folder).
  bool CanPlay() const;
  // The single-player button's text; empty without the content.
  std::string PlayText() const;
  // Mode 2 after this frame, which rebuilds the first stored game.
  void RebuildGamesScreen();
  // The home screen of the current mode: "Play" in mode 6, "Tutorial Menu"
  // in mode 4, else "Intro Screen" (a hot-seat game ends first).
  void InitialScreen();
  // Opens the address of the docs folder's "Website.url"; the player is told
  // when the file holds none or no browser could be opened.
  void Website();
  // Opens the game server's account page for the player and quits once it
  // is open; an incomplete account or a browser that could not be opened
  // keeps the game, and the player is told.
  void WebInterface();
  // The free-challenge screen, or the dialogue asking for an address.
  void FreeChallenge();
  // Mails the free-start request; "Sent Ok Screen" once it went.
  bool SendFree();
  // Saves the free-start request in the games folder for manual sending.
  bool SaveFree();

 private:
  TGame();
  void OnKeyEvent() override;
  void OnMouseEvent() override;
  void ApplyPendingSwitch();
  void ShowScreenOfNewMode();
  // Makes the mode current and, when it could, asks for its first screen.
  void EnterModeWithScreen(int modeNumber, const std::string& screen);
  // Fills the current record from the account and writes the free-start
  // request built from it; false when the mode has no record.
  bool WriteFreeStart(TDataStream& stream);

  std::unique_ptr<TSmtpSession> mailSender_;
  std::unique_ptr<TTurnRequester> turnRequester_;
  std::unique_ptr<TGameMode> mode_;
  uint64_t modeSerial_ = 0;
  int32_t campaignDifficulty_ = 1;
  int pendingMode_ = 7;
  std::string pendingModeScreen_;
  TPlayerData playerData_;
  bool accountFileUnreadable_ = false;
  // The labels of the account's fields that "player.dat" held as no
  // printable text: left empty, each told once a screen is up.
  void LeaveUnprintableAccountFieldsEmpty();
  std::vector<std::string> unusableAccountFields_;
  bool quitNow_ = false;
  int exitStatus_ = 0;
  // Set by a refused close request while the mode is at work.
  bool quitAllowed_ = false;
  std::string requestedScreen_;
  std::string dialogueText_;
  bool languageChosen_ = false;
  // "hotseat" on the command line: the set-up, or the offer of the game in
  // progress over the home screen.
  void OpenHotSeatFromCommandLine();
  void OfferHotSeatGameOnStart();
  // Started with "hotseat": the hot-seat game opens once the home screen is
  // up, so that whatever it shows stands on a screen.
  bool hotSeatOnStart_ = false;
  // Notices and language files that could not be read, told one by one on
  // whatever screen is up.
  void TellNotices();
  std::vector<std::string> notices_;
  // Why a received file was refused, told once the intro screen is up.
  void TellRefusalOnIntro();
  std::string refusalToTell_;
  // Games by e-mail the intro screen tells of, one at a time: the game just
  // left, or at a plain start each whose orders are to be given or sent.
  void LeaveMailGame();
  void OfferMailGameOnIntro();
  // A game that is over: the player hears how it ended.
  void TellMailGameOver(const TMailGameState& game);
  // Orders written but never sent: the player hears how to send them.
  void TellUnsentOrders(const TMailGameState& game);
  // Orders still to give: the game is offered to be continued.
  void OfferGameAwaitingOrders(const TMailGameState& game);
  std::vector<TMailGameState> mailGamesToTell_;
  // A game file to open once the frame is over (the answer of a question)
  // and every notice of a game by e-mail was answered.
  std::string fileToOpen_;
  bool IsMailNoticeDone() const;
  // The command line's own start (the designer, a hot-seat game, a game
  // file); false when it asks for none.
  bool StartFromCommandLine(const TCommandLine& commandLine);
  // A first run asks the language before the start the command line asked
  // for, which waits here for the choice.
  std::unique_ptr<TCommandLine> startAfterLanguage_;
};

// Destroys every singleton of the program in its fixed order.
void DestroySingletons();
