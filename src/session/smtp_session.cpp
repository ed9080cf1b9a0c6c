#include "session/smtp_session.h"

#include <algorithm>
#include <ctime>
#include <limits>

#include "app/files.h"
#include "app/log.h"
#include "app/text_utils.h"
#include "maillib/mail_compose.h"
#include "platform/text_encoding.h"
#include "session/mail_message.h"

namespace {

constexpr uint16_t kSmtpPort = 25;
constexpr uint16_t kGameServerPort = 443;
const char* const kCrLf = "\r\n";
const char* const kEndOfData = "\r\n.\r\n";
const char* const kDefaultSubject = "Drannoc Vorhelm game";
// The name an attachment goes under when its file's own name cannot stand
// in a header.
const char* const kDefaultAttachmentName = "game.dvx";
// Longer lines go quoted-printable: SMTP carries no line of more than 998
// characters.
constexpr std::size_t kLongestPlainLine = 998;

// The attached file's own name (the orders file of a game and turn says
// which), without its folders; quotes, backslashes and control characters
// would break the header's quoted name and are left out.
std::string AttachmentName(const std::string& path) {
  const std::size_t separator = path.find_last_of("/\\");
  const std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
  std::string clean;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') clean += c;
  }
  return clean.empty() ? kDefaultAttachmentName : clean;
}

// The domain a message id is made unique in: the sender's, without the
// sender's own name (an id holds one "@").
std::string MessageIdDomain(const std::string& from) {
  const std::size_t at = from.rfind('@');
  return at == std::string::npos ? from : from.substr(at + 1);
}

// The text part of a message: the game's text as text leaves the program
// (mail::MailBodyText), in the UTF-8 that mail readers expect, labelled so;
// a text that is not plain ASCII, or has lines too long for SMTP, goes
// quoted-printable so that the mail stays 7-bit throughout.
std::string TextPart(const std::string& body) {
  const std::string lines = mail::MailBodyText(body);
  bool plain = true;
  std::size_t lineLength = 0;
  for (const char c : lines) {
    lineLength = (c == '\n' || c == '\r') ? 0 : lineLength + 1;
    if (static_cast<unsigned char>(c) >= 0x80 || lineLength > kLongestPlainLine) plain = false;
  }
  std::string part = std::string("Content-Type: text/plain;") + kCrLf + "  charset=\"utf-8\"" + kCrLf;
  if (plain) return part + "Content-Transfer-Encoding: 7bit" + kCrLf + kCrLf + lines + kCrLf;
  part += std::string("Content-Transfer-Encoding: quoted-printable") + kCrLf + kCrLf;
  maillib::TLineMakerSettings settings;
  settings.format = maillib::kFormatQuoted;
  maillib::TMailLineMaker quoted(lines, settings);
  std::string line;
  while (quoted.Next(line)) part += line + kCrLf;
  return part;
}

// The command word that a trace shows ("MAIL", "RCPT" ...), never its
// arguments; the message text shows as "<message>".
std::string CommandVerb(const std::string& command) {
  const std::string verb = command.substr(0, command.find_first_of(" :\r\n"));
  for (const char c : verb) {
    if (c < 'A' || c > 'Z') return "<message>";
  }
  return verb;
}

}  // namespace

// ---------------------------------------------------------------- TSmtpSocket

TSmtpSocket::TSmtpSocket(const platform::TcpConnection::Timeouts& timeouts) {
  connection_.SetTimeouts(timeouts);
}

TSmtpSocket::~TSmtpSocket() { CloseSocket(); }

// The log says in words what failed, never a bare system code.
void TSmtpSocket::Fail(const std::string& text, const std::string& reason) {
  problem_ = reason;
  WriteLog(text + ": " + reason + "\n");
}

bool TSmtpSocket::Resolve(const std::string& server, uint16_t port) {
  int error = 0;
  if (platform::ResolveTcpHost(server, port, addresses_, error)) return true;
  Fail("Failed to get Host " + server, platform::LookupFailureText(error));
  return false;
}

bool TSmtpSocket::Open() {
  if (connection_.Connect(addresses_)) return true;
  const bool noSocket = connection_.LastFailure() == platform::TcpConnection::Failure::kSocket;
  Fail(noSocket ? "Failed to create the socket" : "Failed to connect to server",
       platform::SocketFailureText(connection_.LastError()));
  return false;
}

bool TSmtpSocket::SendBytes(const std::string& text) {
  if (connection_.SendAll(text)) return true;
  Fail("Failed to send data", platform::SocketFailureText(connection_.LastError()));
  return false;
}

long TSmtpSocket::Receive(char* buffer, std::size_t length, int timeoutMs) {
  const long received = connection_.Receive(buffer, length, timeoutMs);
  if (received < 0) Fail("Failed to receive data", platform::SocketFailureText(connection_.LastError()));
  return received;
}

void TSmtpSocket::CloseSocket() { connection_.Close(); }

// ---------------------------------------------------------------- TSmtpSession

TSmtpSession::TSmtpSession() : socket_(std::make_unique<TSmtpSocket>(timeouts_)), random_(std::random_device{}()) {}

TSmtpSession::~TSmtpSession() = default;

bool TSmtpSession::CheckAddress(const std::string& address) {
  return mail::IsPlainAddress(mail::WithoutAngleBrackets(address));
}

void TSmtpSession::SetServerEndpoint(const std::string& server, const std::string& host, uint16_t port) {
  endpoints_[server] = TEndpoint{host, port};
}

void TSmtpSession::SetTimeouts(const platform::TcpConnection::Timeouts& timeouts) {
  timeouts_ = timeouts;
  ResetSocket();
}

void TSmtpSession::ResetSocket() {
  socket_ = std::make_unique<TSmtpSocket>(TimeoutsLeft());
  pending_.clear();
}

platform::TcpConnection::Timeouts TSmtpSession::TimeoutsLeft() const {
  if (!deadline_) return timeouts_;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline_ - std::chrono::steady_clock::now());
  // A wait of 0 would be no time-out at all: the least is a millisecond.
  const int leftMs = static_cast<int>(std::clamp<int64_t>(left.count(), 1, std::numeric_limits<int>::max()));
  platform::TcpConnection::Timeouts cut = timeouts_;
  cut.connectMs = std::min(cut.connectMs, leftMs);
  cut.sendMs = std::min(cut.sendMs, leftMs);
  cut.receiveMs = std::min(cut.receiveMs, leftMs);
  return cut;
}

void TSmtpSession::Trace(const std::string& text) const {
  if (trace_) trace_(text);
}

uint16_t TSmtpSession::ServerPort(const std::string& server) const {
  const std::optional<TMailServerAddress> address = WrittenAddress(server);
  return address ? address->port : kSmtpPort;
}

std::optional<TMailServerAddress> TSmtpSession::AddressOf(const std::string& server) const {
  const auto endpoint = endpoints_.find(server);
  if (endpoint != endpoints_.end()) return TMailServerAddress{endpoint->second.host, endpoint->second.port};
  return WrittenAddress(server);
}

std::optional<TMailServerAddress> TSmtpSession::WrittenAddress(const std::string& server) const {
  const std::optional<TMailServerAddress> address = ParseMailServerAddress(server, kSmtpPort);
  if (!address) return std::nullopt;
  // Without a port of its own the game server's host is reached on its own port.
  if (address->host == GetGameServerHost() && TrimText(server) == address->host) {
    return TMailServerAddress{address->host, kGameServerPort};
  }
  return address;
}

std::string TSmtpSession::Connect(const std::string& server, const std::string& from) {
  (void)from;
  ResetSocket();
  const std::optional<TMailServerAddress> address = AddressOf(server);
  if (!address) {
    return "Couldn't read the mail server " + server + ": write host or host:port, the port a number from 1 to 65535";
  }
  if (!socket_->Resolve(address->host, address->port)) {
    return "Couldn't get host " + server + ": " + socket_->Problem();
  }
  if (!socket_->Open()) return "Couldn't connect to server " + server + ": " + socket_->Problem();
  return "";
}

// A reply line ends in LF (its CR, if any, is cut off). A line of 1024
// bytes or more, counting its line end, is refused.
bool TSmtpSession::ReadReplyLine(std::string& line, std::string& reply,
                                 std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    const std::size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      if (end + 1 >= kReplyLineLimit) {
        reply = "Response length exceed 1024 bytes";
        return false;
      }
      line = pending_.substr(0, end);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      pending_.erase(0, end + 1);
      return true;
    }
    if (pending_.size() >= kReplyLineLimit) {
      reply = "Response length exceed 1024 bytes";
      return false;
    }
    char buffer[kReplyLineLimit];
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    const int leftMs = left.count() <= 0 ? 0 : static_cast<int>(left.count());
    const long received = socket_->Receive(buffer, kReplyLineLimit - pending_.size(), leftMs);
    if (received <= 0) {
      reply = "Failed to receive data properly from server: " +
              (received == 0 ? std::string("the server closed the connection") : socket_->Problem());
      return false;
    }
    pending_.append(buffer, static_cast<std::size_t>(received));
  }
}

// Reads a whole reply: continuation lines ("250-...") up to the final one
// ("250 ..."); the final line's code decides. The receive time-out covers
// the whole reply, so a server that trickles its bytes one by one holds the
// game no longer than a silent one.
bool TSmtpSession::ReadReply(std::string& reply, const std::string& code) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutsLeft().receiveMs);
  for (int count = 0; count < kReplyLineCountLimit; ++count) {
    std::string line;
    if (!ReadReplyLine(line, reply, deadline)) return false;
    const bool continues = line.size() > 3 && line[3] == '-';
    if (continues) continue;
    Trace("received: " + line.substr(0, 3));
    if (line.compare(0, code.size(), code) == 0) return true;
    // The server's own words say why it refused, in whatever encoding it
    // speaks: read as the log reads a text from outside, in the game's
    // Windows-1252.
    reply = platform::WindowText(line);
    return false;
  }
  reply = "Response has too many lines";
  return false;
}

bool TSmtpSession::Command(std::string& reply, const std::string& command, const std::string& code) {
  if (!command.empty()) {
    Trace("sending " + CommandVerb(command));
    socket_->SetTimeouts(TimeoutsLeft());
    if (!socket_->SendBytes(command)) {
      reply = "Failed to send data";
      return false;
    }
  }
  return ReadReply(reply, code);
}

bool TSmtpSession::ReadAttachment(std::vector<uint8_t>& bytes) const {
  bytes.clear();
  TFile file(attachmentFile_, "in");
  if (!file.Open()) return false;
  if (!file.ReadAll(bytes)) return false;
  return bytes.size() <= kAttachmentSizeLimit;
}

bool TSmtpSession::BuildMessage(const std::string& from, const std::string& to, std::string& message) {
  message.clear();
  std::vector<uint8_t> attachment;
  if (!attachmentFile_.empty() && !ReadAttachment(attachment)) return false;

  const std::string messageId = "<" + mail::RandomMailChars(random_) + "@" + MessageIdDomain(from) + ">";
  const std::string boundary = "BOUND-" + mail::RandomMailChars(random_);
  const std::string delimiter = "--" + boundary + kCrLf;

  message += "From: " + from + kCrLf;
  message += "To: " + to + kCrLf;
  message += "Date: " + mail::FormatMailDate(std::time(nullptr)) + kCrLf;
  message += "Subject: " + mail::MailSubjectHeader(subject_.empty() ? std::string(kDefaultSubject) : subject_) + kCrLf;
  message += std::string("MIME-Version: 1.0") + kCrLf;
  message += std::string("X-Mailer: Drannoc Vorhelm") + kCrLf;
  message += "Message-Id: " + messageId + kCrLf;
  // A file goes along with the text, not as another form of it.
  message += std::string("Content-Type: multipart/") + (attachment.empty() ? "alternative;" : "mixed;") + kCrLf;
  message += "  boundary=" + boundary + kCrLf;
  // Every part is 7-bit: the text plain or quoted-printable, the file base64.
  message += std::string("Content-Transfer-Encoding: 7bit") + kCrLf;
  message += kCrLf;
  if (!body_.empty()) message += delimiter + TextPart(body_);
  if (!attachment.empty()) {
    const std::string name = AttachmentName(attachmentFile_);
    message += delimiter;
    message += std::string("Content-Type: application/x-drannoc-vorhelm;") + kCrLf;
    message += " name=\"" + name + "\"" + kCrLf;
    message += std::string("Content-Transfer-Encoding: base64") + kCrLf;
    message += "Content-Disposition: attachment; filename=\"" + name + "\"" + kCrLf;
    message += kCrLf;
    message += mail::EncodeBase64Lines(attachment) + kCrLf + kCrLf;
  }
  message += "--" + boundary + "--" + kCrLf;
  return true;
}

std::string TSmtpSession::Send(const std::string& from, const std::string& to) {
  const std::string recipient = mail::WithoutAngleBrackets(to);
  if (!mail::IsPlainAddress(from)) return "Invalid sender address";
  if (!mail::IsPlainAddress(recipient)) return "Invalid recipient address";
  std::string message;
  if (!BuildMessage(from, to, message)) return "Couldn't read the attachment " + ShownPath(attachmentFile_);

  std::string reply;
  if (!Command(reply, "", "220")) return "Bad greeting received: " + reply;
  Trace("def");
  if (!Command(reply, std::string("HELO drannocvorhelm") + kCrLf, "250")) return "Error response to HELO: " + reply;
  if (!Command(reply, "MAIL FROM:<" + from + ">" + kCrLf, "250")) return "Error response to MAIL FROM: " + reply;
  if (!Command(reply, "RCPT TO:<" + recipient + ">" + kCrLf, "250")) return "Error response to RCPT TO: " + reply;
  if (!Command(reply, std::string("DATA") + kCrLf, "354")) return "Error response to DATA: " + reply;
  if (!Command(reply, mail::DotStuff(message) + kEndOfData, "250")) return "Error sending DATA: " + reply;
  // The mail is accepted; the answer to QUIT changes nothing.
  Trace("sending QUIT");
  socket_->SendBytes(std::string("QUIT") + kCrLf);
  ResetSocket();
  return "";
}
