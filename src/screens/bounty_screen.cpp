/*
 * Takes a friend's address and a message and mails them as an invitation. The setters only store
 * the texts; SendBountyChallenge builds the body from the stored message and the player's name,
 * sends it, and then either asks for the next screen or reports a reason. Both texts must
 * therefore be set before the send.
 */
#include "screens/bounty_screen.h"

#include "app/game_data.h"
#include "app/log.h"
#include "app/message_stream.h"
#include "screens/screen_manager.h"
#include "session/game.h"
#include "session/mail_sender.h"
#include "session/smtp_session.h"
#include "session/web_interface.h"

const char* const TBountyScreen::kScreenName = "Bounty Screen";
const char* const TBountyScreen::kSentScreen = "Invitation Sent Screen";
const char* const TBountyScreen::kSignUpPath = "/ViskSubs/TrialSub/TrialSubForm?refer=";

namespace {

// Asked after the mail client refused, which tells no reason of its own.
std::string FailureReason(TSmtpSession& mail, const std::string& from, const std::string& to) {
  // The first failing check gives the reason: the friend's address, then the player's own, then
  // the missing server. The last text is what remains when none of them explains the refusal.
  if (!mail.CheckAddress(to)) return "\"" + to + "\" is not an e-mail address.";
  if (!mail.CheckAddress(from)) return "your own address \"" + from + "\" is not an e-mail address.";
  if (mail.ServerCount() == 0) return "no mail server is set (SMTPServer in your settings).";
  return "the mail server did not take it. Try again later.";
}

}  // namespace

TBountyScreen::TBountyScreen() : TScreen(kScreenName, kLoadLater) { LoadOwnSection(); }

TBountyScreen::~TBountyScreen() = default;

int TBountyScreen::SetBountyAddress(const std::string& text) {
  address_ = text;
  return 0;
}

int TBountyScreen::SetBountyMessage(const std::string& text) {
  message_ = text;
  return 0;
}

std::string TBountyScreen::InvitationAddress(const std::string& playerName) {
  // The name has to come last, since kSignUpPath ends in "refer=" and the name is that key's
  // value.
  return std::string("http://") + TMailSender::kDefaultGameServerHost + kSignUpPath + FormEncode(playerName);
}

std::string TBountyScreen::InvitationBody() const {
  // The name is read on each call, so a renamed player appears in the next invitation.
  return message_ + "\n" + InvitationAddress(TGame::Instance()->GetPlayerData().playerName);
}

bool TBountyScreen::SendBountyChallenge() {
  TGame* game = TGame::Instance();
  TSmtpSession* mail = game->GetMailSender();
  // SendTo is given only the two addresses, so the body must be set on the session first.
  mail->SetBody(InvitationBody());
  TMessageStream* messages = TMessageStream::Instance();
  if (mail->SendTo(game->GetPlayerData().emailAddress, address_)) {
    messages->Write("Invitation sent to " + address_ + "\n");
    TScreenManager::Instance()->RequestScreen(kSentScreen);
    return true;
  }
  // The mail client says nothing of a mail to a friend: the player hears
  // here that it did not go, and why where that can be told.
  WriteLog("The invitation could not be sent\n");
  // Uses the same session and addresses as the failed send. No screen is requested on this path
  // and the stored texts stay, so the player can correct one and send again.
  const std::string reason = FailureReason(*mail, game->GetPlayerData().emailAddress, address_);
  messages->Write("Your invitation could not be sent: " + reason + "\n");
  return false;
}
