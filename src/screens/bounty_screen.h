// The screen on which the player invites a friend to the game service: the
// friend's address and a personal message are typed in, and the invitation
// goes straight to the friend through the game's mail client, followed by
// the address of the service's sign-up form naming the player as referrer.
#pragma once

#include <string>
#include <string_view>

#include "screens/screen.h"

class TBountyScreen : public TScreen {
 public:
  static constexpr std::string_view kTypeName = "TBountyScreen";
  static const char* const kScreenName;
  // Says that the invitation went, not a challenge.
  static const char* const kSentScreen;
  // The sign-up form on the service's web server; the referrer follows.
  static const char* const kSignUpPath;

  TBountyScreen();
  ~TBountyScreen() override;

  std::string_view GetTypeName() const override { return kTypeName; }

  // Each 0; the texts go to the mail client as they are, unchecked.
  int SetBountyAddress(const std::string& text);
  int SetBountyMessage(const std::string& text);
  // Mails the invitation from the player's address; kSentScreen once it
  // went, else the player stays here with the reason in the message box.
  bool SendBountyChallenge();

  // The message, a line break, the sign-up address with the player's name.
  std::string InvitationBody() const;
  // The player's name is form-encoded, so that a blank or an "&" in it
  // neither cuts the link short nor adds keys to its query.
  static std::string InvitationAddress(const std::string& playerName);

  const std::string& GetAddress() const { return address_; }
  const std::string& GetMessage() const { return message_; }

 private:
  std::string address_;
  std::string message_;
};
