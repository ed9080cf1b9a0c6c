// What the tests of the screens that mail share: the program on the shipped
// interface sections with a complete account, SMTP servers on loopback that
// store or refuse what they are sent, and readers of the mails stored.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/data_stream.h"
#include "maillib/mail_codecs.h"
#include "session/game.h"
#include "session/mail_sender.h"
#include "session/smtp_session.h"
#include "support/loopback_mail.h"
#include "support/python_server.h"
#include "support/screen_harness.h"

namespace mail_screens {

inline constexpr const char* kPlayerName = "Ann Lee";
inline constexpr const char* kPlayerEmail = "ann@example.org";
inline constexpr uint32_t kEscape = 0x1B;
inline constexpr uint32_t kBackspace = 0x08;

inline std::string DataText(const std::string& relative) {
  std::ifstream in(std::filesystem::path(DVX_DATA_DIR) / relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The shipped sections and scripts, and the account of a player who has
// filled it in.
inline testing_screens::HarnessSetup ShippedScreens() {
  testing_screens::HarnessSetup setup;
  setup.interfaceText = DataText("Configs/Interface.cfg");
  setup.commandText = DataText("Configs/Command.cfg");
  setup.playerFile = testing_screens::AccountFile(kPlayerName, kPlayerEmail, "pw");
  return setup;
}

// Clicks into the message box and types the text; the box hands it on when
// the player's next click, on a button, ends the editing.
inline void TypeMessage(testing_screens::ScreenHarness& harness, const std::string& text) {
  ASSERT_TRUE(harness.ClickElement("Message"));
  harness.Type(text);
}

// An SMTP server on loopback whose mails land in a folder of the harness's
// copy of the data set; a refusing one takes no mail and notes each try.
class TLoopbackMail {
 public:
  TLoopbackMail(testing_screens::ScreenHarness& harness, const std::string& name, bool refuse)
      : folder_(Prepared(harness, name)), server_("smtp_capture_server.py", Arguments(folder_, refuse)) {}

  bool IsRunning() const { return server_.IsRunning(); }
  uint16_t Port() const { return server_.Port(); }
  int MailCount() const { return Count(".eml"); }
  int RefusalCount() const { return Count(".json", "refused-"); }
  // The n-th mail stored (from 1) as received; its envelope in Envelope.
  std::string Mail(int n) const { return Read(std::to_string(n) + ".eml"); }
  std::string Envelope(int n) const { return Read(std::to_string(n) + ".json"); }

 private:
  static std::filesystem::path Prepared(testing_screens::ScreenHarness& harness, const std::string& name) {
    std::filesystem::path folder = harness.Folder().Path(name);
    std::filesystem::create_directories(folder);
    return folder;
  }
  static std::vector<std::string> Arguments(const std::filesystem::path& folder, bool refuse) {
    std::vector<std::string> arguments = {folder.string()};
    if (refuse) arguments.push_back("--refuse");
    return arguments;
  }
  int Count(const std::string& extension, const std::string& prefix = std::string()) const {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() == extension && name.rfind(prefix, 0) == 0) ++count;
    }
    return count;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(folder_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::filesystem::path folder_;
  TPythonServer server_;
};

// The game's mail goes to the port given, as does the mail to a friend
// through "smtp.friends.test", the server the invitation tests' settings
// name.
inline void PointMailAt(uint16_t port) {
  TSmtpSession* mail = TGame::Instance()->GetMailSender();
  PointGameMailAt(*mail, TMailSender::kDefaultGameServerHost, port, "example.org");
  mail->SetServerEndpoint("smtp.friends.test", "127.0.0.1", port);
}

// The text between a part's head (ending in the line given) and the next
// blank line.
inline std::string PartAfter(const std::string& mail, const std::string& headEnd) {
  const std::size_t head = mail.find(headEnd);
  if (head == std::string::npos) return std::string();
  const std::size_t start = mail.find("\r\n\r\n", head);
  if (start == std::string::npos) return std::string();
  const std::size_t end = mail.find("\r\n\r\n", start + 4);
  return mail.substr(start + 4, end == std::string::npos ? std::string::npos : end - start - 4);
}

// The name the mail's attachment goes under; empty without one.
inline std::string AttachmentName(const std::string& mail) {
  const std::string mark = "Content-Disposition: attachment; filename=\"";
  const std::size_t start = mail.find(mark);
  if (start == std::string::npos) return std::string();
  const std::size_t end = mail.find('"', start + mark.size());
  return mail.substr(start + mark.size(), end == std::string::npos ? 0 : end - start - mark.size());
}

// A header line's value ("Subject", "Content-Type" ...); empty without it.
inline std::string HeaderValue(const std::string& mail, const std::string& name) {
  const std::size_t head = mail.find("\r\n\r\n");
  const std::string headers = "\r\n" + mail.substr(0, head);
  const std::size_t start = headers.find("\r\n" + name + ": ");
  if (start == std::string::npos) return std::string();
  const std::size_t from = start + name.size() + 4;
  return headers.substr(from, headers.find("\r\n", from) - from);
}

// The first string of the attached game file: the request to the server.
inline std::string AttachedRequest(const std::string& mail) {
  const std::vector<uint8_t> bytes =
      maillib::MailDecodeBase64(PartAfter(mail, "filename=\"" + AttachmentName(mail) + "\""));
  TDataStream stream;
  if (bytes.empty() || !stream.LoadFromBytes(bytes)) return std::string();
  return stream.ReadString();
}

// The plain text part of a mail, its line ends as sent, up to the boundary
// line that closes it.
inline std::string BodyText(const std::string& mail) {
  const std::string part = PartAfter(mail, "Content-Type: text/plain;");
  return part.substr(0, part.find("\r\n--BOUND-"));
}

}  // namespace mail_screens
