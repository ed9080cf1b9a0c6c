#include "session/mail_sender.h"

#include "app/application.h"
#include "app/data_stream.h"
#include "app/files.h"
#include "app/log.h"
#include "app/message_stream.h"
#include "app/settings_store.h"
#include "app/text_utils.h"
#include "platform/end_signal_watch.h"
#include "session/mail_message.h"
#include "ui/box_text.h"

const char* const TMailSender::kDefaultGameServerHost = "vorhelm.example.net";
const char* const TMailSender::kDefaultOrdersMailbox = "<orders@vorhelm.example.net>";

namespace {

// Requests written only to be mailed, in the games folder.
constexpr const char* kMailedFolder = "Mailed\\";

// The limits of the stored-settings reader: names of 256 characters or
// more and data of more than 256 bytes end the enumeration at their level.
constexpr std::size_t kRegistryNameLimit = 256;
constexpr std::size_t kRegistryDataLimit = 256;
// Deeper trees are not walked (the stored settings never nest this deep).
constexpr int kRegistryDepthLimit = 512;

void ScanRegistryValues(const TRegistryKey& key, std::vector<std::string>& found) {
  for (const auto& [name, data] : key.values) {
    if (name.size() >= kRegistryNameLimit || data.size() > kRegistryDataLimit) return;
    if (!ContainsText(LowerCase(name), "smtp server")) continue;
    const std::string text = data.substr(0, data.find('\0'));
    found.insert(found.begin(), LowerCase(text));
  }
}

void WalkRegistryKeys(const TRegistryKey& key, int depth, std::vector<std::string>& found) {
  ScanRegistryValues(key, found);
  if (depth >= kRegistryDepthLimit) return;
  for (const TRegistryKey& subKey : key.subKeys) {
    if (subKey.name.size() >= kRegistryNameLimit) return;
    if (!subKey.readable) continue;
    WalkRegistryKeys(subKey, depth + 1, found);
  }
}

std::string ServerNames(const std::vector<std::string>& servers) {
  std::string names;
  for (const std::string& server : servers) names += (names.empty() ? "" : ", ") + server;
  return names;
}

bool CanReadFile(const std::string& path) {
  TFile file(path, "in");
  return file.Open();
}

}  // namespace

TMailSender::TMailSender()
    : ordersMailbox_(kDefaultOrdersMailbox), gameServerHost_(kDefaultGameServerHost) {}

TMailSender::~TMailSender() = default;

std::string TMailSender::MailedFilePath(const std::string& fileName) {
  if (fileName.find_first_of("\\/") != std::string::npos) return fileName;
  return GetGamesFolder() + kMailedFolder + fileName;
}

bool TMailSender::AttachStream(TDataStream& stream, const std::string& fileName) {
  attachmentFile_ = MailedFilePath(fileName);
  if (attachmentFile_ != fileName) {
    CreateFolder(GetGamesFolder());
    CreateFolder(GetGamesFolder() + kMailedFolder);
  }
  return stream.SaveToFile(attachmentFile_);
}

void TMailSender::ReadSmtpServerSetting() {
  if (settings_ == nullptr) return;
  std::string server;
  settings_->SelectSection("APP");
  if (!settings_->GetString("SMTPServer", server) || server == kNoSmtpServer) return;
  servers_.push_back(server);
  recipients_.push_back(ordersMailbox_);
}

void TMailSender::GuessSmtpServers(const std::string& address) {
  const std::size_t at = address.find('@');
  if (at == std::string::npos) return;
  const std::string domain = address.substr(at + 1);
  servers_.push_back("smtp." + domain);
  recipients_.push_back(ordersMailbox_);
  servers_.push_back("mail." + domain);
  recipients_.push_back(ordersMailbox_);
}

std::vector<std::string> TMailSender::FindRegistrySmtpServer() const {
  std::vector<std::string> found;
  if (registrySoftware_.readable) WalkRegistryKeys(registrySoftware_, 0, found);
  return found;
}

void TMailSender::AddRegistryServers() {
  for (const std::string& server : FindRegistrySmtpServer()) servers_.push_back(server);
}

void TMailSender::PadRecipients() {
  while (recipients_.size() < servers_.size()) recipients_.push_back(ordersMailbox_);
}

void TMailSender::BuildSmtpServerList(const std::string& from) {
  servers_.clear();
  recipients_.clear();
  ReadSmtpServerSetting();
  servers_.push_back(gameServerHost_);
  recipients_.push_back(ordersMailbox_);
  GuessSmtpServers(from);
  AddRegistryServers();
  PadRecipients();
}

void TMailSender::BuildTextMailServerList() {
  servers_.clear();
  recipients_.clear();
  ReadSmtpServerSetting();
  AddRegistryServers();
  PadRecipients();
}

// The body and the attachment belong to one mail: a later mail must not
// carry them again by accident.
void TMailSender::ClearMessage() {
  body_.clear();
  subject_.clear();
  attachmentFile_.clear();
}

void TMailSender::ForgetAttempts() {
  firstFailure_.clear();
  otherServersTried_.clear();
  timeLimitText_.clear();
  reported_.clear();
}

void TMailSender::TakeBackAttempts() {
  if (reported_.empty()) return;
  WriteLogLines("The mail did not go:\n" + reported_);
  TMessageStream* messages = TMessageStream::Instance();
  const std::string text = messages->GetText();
  // Only while nothing came after them, and none of them was dropped.
  if (text.size() < reported_.size() || text.compare(text.size() - reported_.size(), std::string::npos, reported_) != 0) {
    return;
  }
  messages->Clear();
  messages->Write(text.substr(0, text.size() - reported_.size()));
}

void TMailSender::Report(const std::string& text) {
  reported_ += text;
  TMessageStream::Instance()->Write(text);
}

bool TMailSender::TryServer(std::size_t index, const std::string& from, const std::string& to, bool report) {
  if (report) Report("Attempting to connect to mail server:\n" + servers_[index] + "\n");
  std::string error = Connect(servers_[index], from);
  if (!error.empty()) {
    Close();
    NoteFailure(servers_[index], error);
    if (report) Report("Connection error: " + error + "\n");
    return false;
  }
  if (report) Report("Connection succeeded.\n");
  error = Send(from, to);
  if (error.empty()) {
    if (report) Report("Mail sent successfully");
    return true;
  }
  Close();
  NoteFailure(servers_[index], error);
  if (report) Report("Sending error: " + error + "\n");
  return false;
}

void TMailSender::NoteFailure(const std::string& server, const std::string& error) {
  if (firstFailure_.empty()) {
    firstFailure_ = server + ": " + error;
  } else {
    otherServersTried_.push_back(server);
  }
}

// The first server tried is the player's own choice, or the game server:
// its answer is the reason, and it comes first; the guesses tried after it
// are only named, their answers are in the log.
std::string TMailSender::NotSentText() const {
  std::string text = firstFailure_.empty() ? std::string() : "The mail did not go. " + firstFailure_ + "\n";
  if (!otherServersTried_.empty()) {
    text += "The other servers tried did not take it either: " + ServerNames(otherServersTried_) + ".\n";
  }
  return text + timeLimitText_ + "Try again, or save the file and mail it yourself.\n";
}

namespace {

constexpr int kLeastServerTimeMs = 250;

std::string SecondsText(int milliseconds) {
  const int seconds = (milliseconds + 999) / 1000;
  return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

}  // namespace

std::string TMailSender::WaitText(int timeLimitMs) {
  return "Sending the mail. Please wait: this takes " + SecondsText(timeLimitMs) + " at most.";
}

bool TMailSender::TryServers(const std::string& from, const std::string* to, bool report) {
  // A run told to end (a desktop that logs out gives it seconds) does not
  // wait for the mail: the connection's waits give up, no other server is
  // tried, and the mail fails as any failed mail does. The signal, given
  // again as the watch ends, then ends the run.
  const platform::EndSignalWatch endSignals;
  TMessageStream* messages = TMessageStream::Instance();
  const std::string wait = WaitText(timeLimitMs_);
  // Every write draws the screen again, so the player sees the wait, and
  // which server is tried, while the mail goes.
  if (report) messages->ShowTip(wait);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeLimitMs_);
  SetDeadline(deadline);
  ForgetAttempts();
  bool sent = false;
  for (std::size_t i = 0; i < servers_.size() && !sent && !endSignals.Ended(); ++i) {
    // A server given less than this is no real try.
    if (deadline - std::chrono::steady_clock::now() < std::chrono::milliseconds(kLeastServerTimeMs)) {
      timeLimitText_ = "No mail server took the mail within " + SecondsText(timeLimitMs_) + ".\n";
      if (report) Report("Sending error: no mail server took the mail within " + SecondsText(timeLimitMs_) + "\n");
      break;
    }
    sent = TryServer(i, from, to != nullptr ? *to : recipients_[i], report);
  }
  SetDeadline(std::nullopt);
  if (report) messages->HideTip(wait);
  return sent;
}

bool TMailSender::SendGameMail(const std::string& from) {
  TMessageStream* messages = TMessageStream::Instance();
  bool sent = false;
  ForgetAttempts();
  if (!CheckAddress(from)) {
    messages->Write("Sending error: invalid sender address\n");
  } else if (!attachmentFile_.empty() && !CanReadFile(attachmentFile_)) {
    messages->Write("Sending error: Couldn't read the attachment " + ShownPath(attachmentFile_) + "\n");
  } else {
    BuildSmtpServerList(from);
    sent = TryServers(from, nullptr, true);
  }
  if (!sent) {
    // The attempts as they went give way to what the player needs: the
    // reason first, and it stays in view with the end. They stay in the log.
    TakeBackAttempts();
    const std::string notSent = NotSentText();
    messages->Write(notSent);
    // Its first line names the server that refused: the box on show opens
    // on it, not on the newest lines.
    const std::size_t start = messages->GetText().rfind(notSent);
    if (auto* box = dynamic_cast<TBoxText*>(messages->GetView()); box != nullptr && start != std::string::npos) {
      box->ShowFrom(start);
    }
    Close();
  }
  reported_.clear();
  ClearMessage();
  return sent;
}

bool TMailSender::SendTo(const std::string& from, const std::string& to) {
  bool sent = false;
  if (CheckAddress(from) && CheckAddress(to) && (attachmentFile_.empty() || CanReadFile(attachmentFile_))) {
    BuildTextMailServerList();
    sent = TryServers(from, &to, false);
  }
  if (!sent) Close();
  ClearMessage();
  return sent;
}
