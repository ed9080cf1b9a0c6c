#include "session/smtp_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "app/data_stream.h"
#include "app/message_stream.h"
#include "app/settings_store.h"
#include "support/python_server.h"
#include "support/scripted_server.h"
#include "support/temp_folder.h"

namespace {

const char* const kPlayer = "player@example.org";

std::vector<uint8_t> DecodeBase64(const std::string& text) {
  static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<uint8_t> bytes;
  uint32_t value = 0;
  int bits = 0;
  for (const char c : text) {
    const std::size_t index = alphabet.find(c);
    if (index == std::string::npos) continue;
    value = (value << 6) | static_cast<uint32_t>(index);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<uint8_t>(value >> bits));
    }
  }
  return bytes;
}

std::vector<uint8_t> SampleBytes(std::size_t count) {
  std::vector<uint8_t> bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>((i * 7919 + (i >> 3)) & 0xFF);
  return bytes;
}

// The parts of one received game mail, after its headers were checked.
struct TReceivedMail {
  std::string boundary;
  std::string rest;  // everything after the header block
};

// A mail that carries a file is "mixed": the file goes along with the
// text. A mail of text alone is "alternative".
constexpr const char* kWithFile = "mixed";
constexpr const char* kTextOnly = "alternative";

TReceivedMail CheckHeaders(const std::string& data, const std::string& from, const std::string& to,
                           const std::string& multipart, const std::string& subject = "Drannoc Vorhelm game") {
  const std::regex headers(
      "From: ([^\r\n]*)\r\n"
      "To: ([^\r\n]*)\r\n"
      "Date: [A-Z][a-z]{2}, [0-9]{2} [A-Z][a-z]{2} [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2} [+-][0-9]{4}\r\n"
      "Subject: ([^\r\n]*)\r\n"
      "MIME-Version: 1\\.0\r\n"
      "X-Mailer: Drannoc Vorhelm\r\n"
      "Message-Id: <[A-Za-z0-9]{40}@([^\r\n]*)>\r\n"
      "Content-Type: multipart/" + multipart + ";\r\n"
      "  boundary=(BOUND-[A-Za-z0-9]{40})\r\n"
      "Content-Transfer-Encoding: 7bit\r\n"
      "\r\n");
  std::smatch match;
  TReceivedMail mail;
  if (!std::regex_search(data, match, headers, std::regex_constants::match_continuous)) {
    ADD_FAILURE() << "headers do not match:\n" << data.substr(0, 600);
    return mail;
  }
  EXPECT_EQ(match[1].str(), from);
  EXPECT_EQ(match[2].str(), to);
  EXPECT_EQ(match[3].str(), subject);
  // The id is made unique in the sender's domain: one "@" in it.
  EXPECT_EQ(match[4].str(), from.substr(from.find('@') + 1));
  mail.boundary = match[5].str();
  mail.rest = match.suffix().str();
  return mail;
}

std::string TextPart(const std::string& boundary, const std::string& body) {
  return "--" + boundary + "\r\nContent-Type: text/plain;\r\n  charset=\"utf-8\"\r\n" +
         "Content-Transfer-Encoding: 7bit\r\n\r\n" + body + "\r\n";
}

std::string AttachmentHead(const std::string& name) {
  return "Content-Type: application/x-drannoc-vorhelm;\r\n name=\"" + name + "\"\r\n" +
         "Content-Transfer-Encoding: base64\r\n" + "Content-Disposition: attachment; filename=\"" + name +
         "\"\r\n\r\n";
}

// Checks the attachment part at the start of `rest` and returns what follows it.
std::string CheckAttachment(const std::string& rest, const std::string& boundary,
                            const std::vector<uint8_t>& expected, const std::string& name) {
  const std::string head = "--" + boundary + "\r\n" + AttachmentHead(name);
  EXPECT_EQ(rest.compare(0, head.size(), head), 0) << rest.substr(0, 300);
  const std::size_t start = head.size();
  const std::size_t end = rest.find("\r\n\r\n", start);
  EXPECT_NE(end, std::string::npos);
  const std::string encoded = rest.substr(start, end - start);
  for (std::size_t line = 0; line < encoded.size(); line += 78) {
    const std::size_t lineEnd = encoded.find("\r\n", line);
    if (lineEnd == std::string::npos) {
      EXPECT_LE(encoded.size() - line, 76u);
      break;
    }
    EXPECT_EQ(lineEnd - line, 76u);
  }
  EXPECT_TRUE(DecodeBase64(encoded) == expected);
  return rest.substr(end + 4);
}

class SmtpSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TMessageStream::Instance()->Clear();
    session_.SetGameServerHost("game.test");
    // Generous enough for a loaded machine; the tests that wait for a
    // silent server shorten the receive time-out.
    UseReceiveTimeout(10000);
    // The guesses from the player's address lead to a closed port unless a
    // test points them elsewhere.
    platform::TcpListener closed;
    if (closed.Listen("127.0.0.1")) closedPort_ = closed.Port();
    session_.SetServerEndpoint("smtp.example.org", "127.0.0.1", closedPort_);
    session_.SetServerEndpoint("mail.example.org", "127.0.0.1", closedPort_);
  }

  void UseReceiveTimeout(int milliseconds) {
    platform::TcpConnection::Timeouts timeouts;
    timeouts.connectMs = 5000;
    timeouts.sendMs = 20000;
    timeouts.receiveMs = milliseconds;
    session_.SetTimeouts(timeouts);
  }

  std::string Messages() const { return TMessageStream::Instance()->GetText(); }

  // Waits for the capture server's n-th stored mail.
  std::string StoredMail(int n) const {
    std::string data;
    for (int i = 0; i < 250 && data.empty(); ++i) {
      data = folder_.Read("store/" + std::to_string(n) + ".eml");
      if (data.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return data;
  }
  // The n-th stored mail as a mail reader shows it (Python's email package):
  // the value of `head`, a Python expression of the message `m` and its
  // text part `t`, on the first line, then the text part decoded by its own
  // labels, line ends as LF, without the last ones.
  void ReadAsAReader(int n, const std::string& head, std::string& read) const {
    const std::string mail = folder_.Path("store/" + std::to_string(n) + ".eml").string();
    const std::string text = folder_.Path("text.txt").string();
    const std::string command =
        "/usr/bin/python3 -c 'import email, email.policy, sys\n"
        "m = email.message_from_bytes(open(sys.argv[1], \"rb\").read(), policy=email.policy.default)\n"
        "t = [p for p in m.walk() if p.get_content_type() == \"text/plain\"][0]\n"
        "open(sys.argv[2], \"w\", encoding=\"utf-8\", newline=\"\").write(" +
        head + " + \"\\n\" + t.get_content())' '" + mail + "' '" + text + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    read = folder_.Read("text.txt");
    for (std::size_t at = read.find("\r\n"); at != std::string::npos; at = read.find("\r\n")) read.erase(at, 1);
    while (!read.empty() && read.back() == '\n') read.pop_back();
  }
  std::string StoredEnvelope(int n) const { return folder_.Read("store/" + std::to_string(n) + ".json"); }

  std::unique_ptr<TPythonServer> StartCaptureServer() {
    folder_.MakeFolder("store");
    auto server = std::make_unique<TPythonServer>("smtp_capture_server.py",
                                                  std::vector<std::string>{folder_.Path("store").string()});
    EXPECT_TRUE(server->IsRunning()) << "python3-aiosmtpd did not start";
    return server;
  }

  // A capture server in the game server's place, and "orders.dvx" to attach.
  std::unique_ptr<TPythonServer> StartGameServerWithFile() {
    auto server = StartCaptureServer();
    session_.SetServerEndpoint("game.test", "127.0.0.1", server->Port());
    folder_.WriteBytes("orders.dvx", SampleBytes(100));
    return server;
  }

  TTempFolder folder_;
  TSmtpSession session_;
  uint16_t closedPort_ = 1;
};

TEST_F(SmtpSessionTest, GameMailReachesARealServerByteForByte) {
  auto server = StartCaptureServer();
  ASSERT_TRUE(server->IsRunning());
  session_.SetServerEndpoint("game.test", "127.0.0.1", server->Port());

  const std::vector<uint8_t> file = SampleBytes(1000);
  folder_.WriteBytes("orders.dvx", file);
  session_.AttachFile("orders.dvx");
  session_.SetBody("Turn 3 orders.\n.hidden line\n..two dots");
  session_.SetSubject("Drannoc Vorhelm game pb, turn 3: orders of player 1");
  ASSERT_TRUE(session_.SendGameMail(kPlayer));
  EXPECT_EQ(Messages(),
            "Attempting to connect to mail server:\ngame.test\nConnection succeeded.\nMail sent successfully");

  const std::string data = StoredMail(1);
  const TReceivedMail mail = CheckHeaders(data, kPlayer, TMailSender::kDefaultOrdersMailbox, kWithFile,
                                          "Drannoc Vorhelm game pb, turn 3: orders of player 1");
  const std::string text = TextPart(mail.boundary, "Turn 3 orders.\r\n.hidden line\r\n..two dots");
  ASSERT_EQ(mail.rest.compare(0, text.size(), text), 0) << mail.rest.substr(0, 300);
  const std::string tail = CheckAttachment(mail.rest.substr(text.size()), mail.boundary, file, "orders.dvx");
  EXPECT_EQ(tail, "--" + mail.boundary + "--\r\n\r\n");

  const std::string envelope = StoredEnvelope(1);
  EXPECT_NE(envelope.find("\"mail_from\": \"player@example.org\""), std::string::npos) << envelope;
  EXPECT_NE(envelope.find("\"rcpt_tos\": [\"orders@vorhelm.example.net\"]"), std::string::npos) << envelope;
  EXPECT_NE(envelope.find("\"helo\": \"drannocvorhelm\""), std::string::npos) << envelope;

  // The parts belonged to that mail only.
  EXPECT_TRUE(session_.GetBody().empty());
  EXPECT_TRUE(session_.GetSubject().empty());
  EXPECT_TRUE(session_.GetAttachmentFile().empty());
}

// The attachment goes under its file's own name, without the folders it
// lies in; what would break the header's quoted name is left out, and a
// name left with nothing goes as "game.dvx". A subject stays one line.
TEST_F(SmtpSessionTest, TheAttachmentIsNamedAfterItsFileAndTheSubjectStaysOneLine) {
  folder_.MakeFolder("Games/pb/Orders");
  const struct {
    const char* path;
    const char* name;
  } cases[] = {{"Games/pb/Orders/orders1_Gpb_T2.dvx", "orders1_Gpb_T2.dvx"},
               {"Games\\pb\\Orders\\orders2_Gpb_T3.dvx", "orders2_Gpb_T3.dvx"},
               {"Games/a\"b\x01" "c.dvx", "abc.dvx"},
               {"Games/\"\"", "game.dvx"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string onDisk = c.path;
    for (char& ch : onDisk) ch = ch == '\\' ? '/' : ch;
    folder_.WriteBytes(onDisk, SampleBytes(10));
    session_.AttachFile(c.path);
    session_.SetSubject("Drannoc Vorhelm game pb\r\nBcc: someone@example.org");
    std::string message;
    ASSERT_TRUE(session_.BuildMessage(kPlayer, TMailSender::kDefaultOrdersMailbox, message));
    EXPECT_NE(message.find(AttachmentHead(c.name)), std::string::npos) << message.substr(0, 900);
    EXPECT_NE(message.find("\r\nSubject: Drannoc Vorhelm game pb  Bcc: someone@example.org\r\n"), std::string::npos)
        << message.substr(0, 400);
    EXPECT_NE(message.find("Content-Type: multipart/mixed;"), std::string::npos);
  }
}

TEST_F(SmtpSessionTest, AttachedStreamsAndTextMails) {
  auto server = StartCaptureServer();
  ASSERT_TRUE(server->IsRunning());
  session_.SetServerEndpoint("relay.test", "127.0.0.1", server->Port());
  folder_.Write("Configs/General.cfg", "# defaults\n[APP]\nSMTPServer = relay.test\n");
  TSettingsStore settings(folder_.Path("Configs/UserData.cfg").string(), folder_.Path("Configs/General.cfg").string());
  session_.UseSettings(&settings);

  TDataStream stream("1.09");
  stream.WriteString("DVX request text");
  ASSERT_TRUE(session_.AttachStream(stream, "DVX Game Request.dvx"));
  // Written only to be mailed: into the games folder, not the program's.
  EXPECT_FALSE(std::filesystem::exists("DVX Game Request.dvx"));
  const std::vector<uint8_t> saved = folder_.ReadBytes("Games/Mailed/DVX Game Request.dvx");
  ASSERT_FALSE(saved.empty());
  ASSERT_TRUE(session_.SendGameMail(kPlayer));
  TReceivedMail first = CheckHeaders(StoredMail(1), kPlayer, TMailSender::kDefaultOrdersMailbox, kWithFile);
  EXPECT_EQ(CheckAttachment(first.rest, first.boundary, saved, "DVX Game Request.dvx"),
            "--" + first.boundary + "--\r\n\r\n");

  // A text mail sent next carries only its own text.
  session_.SetBody("abc");
  ASSERT_TRUE(session_.SendTo(kPlayer, "friend@example.net"));
  TReceivedMail second = CheckHeaders(StoredMail(2), kPlayer, "friend@example.net", kTextOnly);
  EXPECT_EQ(second.rest, TextPart(second.boundary, "abc") + "--" + second.boundary + "--\r\n\r\n");
  EXPECT_NE(first.boundary, second.boundary);
  EXPECT_NE(StoredEnvelope(2).find("\"rcpt_tos\": [\"friend@example.net\"]"), std::string::npos);
}

TEST_F(SmtpSessionTest, ServersAreTriedInOrderUntilOneTakesTheMail) {
  auto good = StartCaptureServer();
  ASSERT_TRUE(good->IsRunning());
  TScriptedServer refusing({"554 no service here\r\n"});
  TScriptedServer untouched({"220 hello\r\n"});
  folder_.Write("Configs/General.cfg", "# defaults\n[APP]\nSMTPServer = mine.test\n");
  TSettingsStore settings(folder_.Path("Configs/UserData.cfg").string(), folder_.Path("Configs/General.cfg").string());
  session_.UseSettings(&settings);
  session_.SetServerEndpoint("mine.test", "127.0.0.1", closedPort_);
  session_.SetServerEndpoint("game.test", "127.0.0.1", refusing.Port());
  session_.SetServerEndpoint("smtp.example.org", "127.0.0.1", good->Port());
  session_.SetServerEndpoint("mail.example.org", "127.0.0.1", untouched.Port());

  folder_.WriteBytes("orders.dvx", SampleBytes(57));
  session_.AttachFile("orders.dvx");
  ASSERT_TRUE(session_.SendGameMail(kPlayer));
  EXPECT_EQ(Messages(),
            "Attempting to connect to mail server:\nmine.test\n"
            "Connection error: Couldn't connect to server mine.test: the connection was refused (nothing answers on "
            "that port)\n"
            "Attempting to connect to mail server:\ngame.test\n"
            "Connection succeeded.\n"
            "Sending error: Bad greeting received: 554 no service here\n"
            "Attempting to connect to mail server:\nsmtp.example.org\n"
            "Connection succeeded.\n"
            "Mail sent successfully");
  EXPECT_EQ(untouched.Connections(), 0);
  const TReceivedMail mail = CheckHeaders(StoredMail(1), kPlayer, TMailSender::kDefaultOrdersMailbox, kWithFile);
  // 57 bytes fill exactly one base64 line, which keeps its own line end
  // before the two that close the part.
  EXPECT_EQ(CheckAttachment(mail.rest, mail.boundary, SampleBytes(57), "orders.dvx"),
            "\r\n--" + mail.boundary + "--\r\n\r\n");
}

// Each failing server answer ends the send with its error, never "sent".
TEST_F(SmtpSessionTest, FailingServersGiveTheirErrors) {
  const std::string g = "220 ready\r\n";
  const std::string ok = "250 ok\r\n";
  const std::string go = "354 go on\r\n";
  struct TCase {
    std::vector<std::string> script;
    std::string error;
  };
  // The reason names the server's own answer, or why none came.
  const std::string timedOut = "Failed to receive data properly from server: there was no answer in time (timed out)";
  const std::string closed = "Failed to receive data properly from server: the server closed the connection";
  const TCase cases[] = {
      {{"421 busy\r\n"}, "Bad greeting received: 421 busy"},
      {{"<silent>"}, "Bad greeting received: " + timedOut},
      {{"<close>"}, "Bad greeting received: " + closed},
      {{g, "550 who are you\r\n"}, "Error response to HELO: 550 who are you"},
      {{g, "<close>"}, "Error response to HELO: " + closed},
      {{g, ok, "451 try later\r\n"}, "Error response to MAIL FROM: 451 try later"},
      {{g, ok, ok, "550 no such user\r\n"}, "Error response to RCPT TO: 550 no such user"},
      {{g, ok, ok, ok, "554 no data\r\n"}, "Error response to DATA: 554 no data"},
      {{g, ok, ok, ok, go, "552 too big\r\n"}, "Error sending DATA: 552 too big"},
      {{g, ok, ok, ok, go, "<silent>"}, "Error sending DATA: " + timedOut},
      {{g, ok, ok, ok, go, "250-queued\r\n<close>"}, "Error sending DATA: " + closed},
      {{g, ok, ok, ok, go, "250-first\r\n550 rejected after all\r\n"}, "Error sending DATA: 550 rejected after all"},
      {{"220 " + std::string(1020, 'x') + "\r\n"}, "Bad greeting received: Response length exceed 1024 bytes"},
      {{g, "250 " + std::string(1018, 'y') + "\r\n"}, "Error response to HELO: Response length exceed 1024 bytes"},
      {{g, std::string(5000, 'z')}, "Error response to HELO: Response length exceed 1024 bytes"},
      // Bytes that keep coming slowly do not stretch the time-out.
      {{g, "<trickle>250-" + std::string(3000, 's')}, "Error response to HELO: " + timedOut},
  };
  folder_.WriteBytes("orders.dvx", SampleBytes(10));
  for (const TCase& test : cases) {
    TScriptedServer server(test.script);
    const bool waits = test.script.back() == "<silent>" || test.script.back().rfind("<trickle>", 0) == 0;
    UseReceiveTimeout(waits ? 300 : 10000);
    session_.SetServerEndpoint("game.test", "127.0.0.1", server.Port());
    session_.AttachFile("orders.dvx");
    TMessageStream::Instance()->Clear();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(session_.SendGameMail(kPlayer));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    const std::string messages = Messages();
    // The first server's answer comes first; the guesses after it are named.
    EXPECT_EQ(messages.find("The mail did not go. game.test: " + test.error + "\n"
                            "The other servers tried did not take it either: smtp.example.org, mail.example.org.\n"),
              0u)
        << test.script.back().substr(0, 40) << "\n" << messages;
    EXPECT_EQ(messages.find("Mail sent successfully"), std::string::npos);
    EXPECT_NE(messages.find("Try again, or save the file and mail it yourself.\n"),
              std::string::npos);
  }
}

// One mail keeps the player waiting no longer than its time limit, however
// many servers are slow: each wait is cut to what is left, and the servers
// not tried by then are given up, with the reason.
TEST_F(SmtpSessionTest, ServersThatDoNotAnswerAreGivenUpAtTheMailsTimeLimit) {
  TScriptedServer first({"<silent>"});
  TScriptedServer second({"<trickle>220-" + std::string(3000, 's')});
  TScriptedServer third({"220 ready\r\n"});
  session_.SetServerEndpoint("game.test", "127.0.0.1", first.Port());
  session_.SetServerEndpoint("smtp.example.org", "127.0.0.1", second.Port());
  session_.SetServerEndpoint("mail.example.org", "127.0.0.1", third.Port());
  UseReceiveTimeout(30000);
  session_.SetTimeLimit(1500);
  folder_.WriteBytes("orders.dvx", SampleBytes(10));
  session_.AttachFile("orders.dvx");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(session_.SendGameMail(kPlayer));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
  const std::string messages = Messages();
  EXPECT_NE(messages.find("The mail did not go. game.test: Bad greeting received: Failed to receive data properly "
                          "from server: there was no answer in time (timed out)\n"),
            std::string::npos)
      << messages;
  EXPECT_NE(messages.find("No mail server took the mail within 2 seconds.\n"), std::string::npos) << messages;
  EXPECT_EQ(third.Connections(), 0);
  // The wait shown while the mail went is gone with it.
  EXPECT_EQ(messages.find("Please wait"), std::string::npos) << messages;
  EXPECT_NE(messages.find("Try again, or save the file and mail it yourself."), std::string::npos) << messages;
}

TEST_F(SmtpSessionTest, MultiLineRepliesAndCrLfCommands) {
  // The last line of the HELO reply is 1023 bytes long with its CR LF: the
  // longest a reply line may be.
  TScriptedServer server({"220-first greeting line\r\n220 second\r\n",
                          "250-hello\r\n250-SIZE 100\r\n250 " + std::string(1017, 'h') + "\r\n", "250 ok\r\n",
                          "250 ok\r\n", "354 go\r\n", "250 queued\r\n"});
  session_.SetServerEndpoint("game.test", "127.0.0.1", server.Port());
  session_.SetBody(".starts with a dot\nline\n.");
  ASSERT_TRUE(session_.SendGameMail(kPlayer));
  std::string received;
  for (int i = 0; i < 100 && received.find("QUIT\r\n") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    received = server.Received();
  }
  EXPECT_EQ(received.rfind("HELO drannocvorhelm\r\nMAIL FROM:<player@example.org>\r\n", 0), 0u);
  EXPECT_NE(received.find("\r\nRCPT TO:<orders@vorhelm.example.net>\r\nDATA\r\n"), std::string::npos);
  EXPECT_NE(received.find("\r\n\r\n..starts with a dot\r\nline\r\n..\r\n--BOUND-"), std::string::npos) << received;
  EXPECT_NE(received.find("--\r\n\r\n.\r\nQUIT\r\n"), std::string::npos);
  // No bare line feed anywhere in what was sent.
  for (std::size_t i = received.find('\n'); i != std::string::npos; i = received.find('\n', i + 1)) {
    ASSERT_GT(i, 0u);
    EXPECT_EQ(received[i - 1], '\r') << i;
  }
}

TEST_F(SmtpSessionTest, NothingIsSentForBadAddressesOrAMissingAttachment) {
  TScriptedServer server({"220 ready\r\n", "250 ok\r\n", "250 ok\r\n", "250 ok\r\n", "354 go\r\n", "250 ok\r\n"});
  session_.SetServerEndpoint("game.test", "127.0.0.1", server.Port());
  folder_.Write("Configs/General.cfg", "# defaults\n[APP]\nSMTPServer = game.test\n");
  TSettingsStore settings(folder_.Path("Configs/UserData.cfg").string(), folder_.Path("Configs/General.cfg").string());
  session_.UseSettings(&settings);

  session_.AttachFile("no such file.dvx");
  EXPECT_FALSE(session_.SendGameMail(kPlayer));
  EXPECT_NE(Messages().find("Couldn't read the attachment no such file.dvx"), std::string::npos);
  EXPECT_TRUE(session_.GetAttachmentFile().empty());

  for (const char* from : {"a b@example.org", "x@y>\r\nRCPT TO:<evil@example.org", "", "a@b\nDATA"}) {
    session_.SetBody("hello");
    EXPECT_FALSE(session_.SendGameMail(from)) << from;
    session_.SetBody("hello");
    EXPECT_FALSE(session_.SendTo(from, "friend@example.net")) << from;
  }
  session_.SetBody("hello");
  EXPECT_FALSE(session_.SendTo(kPlayer, "friend@example.net>\r\nRCPT TO:<evil@example.org"));
  EXPECT_EQ(session_.Send("bad address", "<orders@vorhelm.example.net>"), "Invalid sender address");
  EXPECT_EQ(server.Connections(), 0);

  // An attachment that disappears after the connection is made stops the
  // dialogue before any command goes out.
  ASSERT_EQ(session_.Connect("game.test", kPlayer), "");
  session_.AttachFile("gone.dvx");
  EXPECT_EQ(session_.Send(kPlayer, "<orders@vorhelm.example.net>"),
            "Couldn't read the attachment gone.dvx");
  session_.Close();
  for (int i = 0; i < 100 && server.Connections() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(server.Received(), "");
}

TEST_F(SmtpSessionTest, TraceShowsVerbsAndCodesOnly) {
  TScriptedServer server({"220 ready\r\n", "250 ok\r\n", "250 ok\r\n", "250 ok\r\n", "354 go\r\n", "250 ok\r\n"});
  session_.SetServerEndpoint("game.test", "127.0.0.1", server.Port());
  std::vector<std::string> trace;
  session_.SetTraceSink([&trace](const std::string& line) { trace.push_back(line); });
  folder_.Write("request.dvx", "password=hunter2");
  session_.AttachFile("request.dvx");
  session_.SetBody("my password is hunter2");
  ASSERT_TRUE(session_.SendGameMail(kPlayer));
  const std::vector<std::string> expected = {
      "received: 220", "def",           "sending HELO",  "received: 250", "sending MAIL", "received: 250",
      "sending RCPT",  "received: 250", "sending DATA",  "received: 354", "sending <message>",
      "received: 250", "sending QUIT"};
  EXPECT_EQ(trace, expected);
}

TEST_F(SmtpSessionTest, UnknownHostsAndPorts) {
  session_.SetServerEndpoint("nowhere.test", "", 25);
  EXPECT_EQ(session_.Connect("nowhere.test", kPlayer), "Couldn't get host nowhere.test: no host of that name was found");
  EXPECT_EQ(session_.ServerPort("game.test"), 443);
  EXPECT_EQ(session_.ServerPort("smtp.example.org"), 25);
  // A port written after the name is the one used, for any server.
  EXPECT_EQ(session_.ServerPort("relay.example.org:2525"), 2525);
  EXPECT_EQ(session_.ServerPort("[::1]:587"), 587);
  EXPECT_EQ(session_.ServerPort("game.test:25"), 25);
}

// The player's setting fails, the mail program's stored server takes the
// mail; a text mail tells the player nothing on the way.
TEST_F(SmtpSessionTest, TextMailsFailOverQuietly) {
  auto server = StartCaptureServer();
  ASSERT_TRUE(server->IsRunning());
  folder_.Write("Configs/General.cfg", "# defaults\n[APP]\nSMTPServer = dead.test\n");
  TSettingsStore settings(folder_.Path("Configs/UserData.cfg").string(), folder_.Path("Configs/General.cfg").string());
  session_.UseSettings(&settings);
  session_.SetServerEndpoint("dead.test", "127.0.0.1", closedPort_);
  session_.SetServerEndpoint("relay.test", "127.0.0.1", server->Port());
  TRegistryKey software{"Software", true, {}, {}};
  software.subKeys.push_back(TRegistryKey{"Mail Client", true, {{"SMTP Server", "Relay.Test"}}, {}});
  session_.SetRegistrySoftwareKey(software);

  session_.SetBody("See you on the field.");
  ASSERT_TRUE(session_.SendTo(kPlayer, "friend@example.net"));
  EXPECT_EQ(Messages(), "");
  const TReceivedMail mail = CheckHeaders(StoredMail(1), kPlayer, "friend@example.net", kTextOnly);
  EXPECT_EQ(mail.rest, TextPart(mail.boundary, "See you on the field.") + "--" + mail.boundary + "--\r\n\r\n");
  EXPECT_NE(StoredEnvelope(1).find("\"rcpt_tos\": [\"friend@example.net\"]"), std::string::npos);
}

// A text typed with letters beyond ASCII (Windows-1252 in the game) reads
// the same in a mail reader: Python's email package, which decodes by the
// part's own labels, gives back the text in UTF-8. Every line of the mail
// stays 7-bit and short.
TEST_F(SmtpSessionTest, TextsBeyondAsciiReadTheSameInAMailReader) {
  auto server = StartGameServerWithFile();
  ASSERT_TRUE(server->IsRunning());
  struct TCase {
    std::string typed;  // as the game holds it
    std::string read;   // UTF-8, as the reader shows it, lines joined by LF
    const char* encoding;
  };
  const std::string longLine(150, 'x');
  const TCase cases[] = {
      {"Gr\xFC\xDF" "e K\xF6ln", "Gr\xC3\xBC\xC3\x9F" "e K\xC3\xB6ln", "quoted-printable"},
      {"Komm spielen, J\xFCrgen\n= 5 \x80\n.", "Komm spielen, J\xC3\xBCrgen\n= 5 \xE2\x82\xAC\n.", "quoted-printable"},
      {longLine + "\xE9" + longLine, longLine + "\xC3\xA9" + longLine, "quoted-printable"},
      {"Plain words.", "Plain words.", "7bit"},
  };
  int stored = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.read);
    session_.AttachFile("orders.dvx");
    session_.SetBody(c.typed);
    ASSERT_TRUE(session_.SendGameMail(kPlayer)) << Messages();
    const std::string data = StoredMail(++stored);
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < data.size(); ++i) {
      ASSERT_LT(static_cast<unsigned char>(data[i]), 0x80u) << "byte " << i;
      if (data[i] != '\n') continue;
      EXPECT_LE(i - lineStart, 78u) << data.substr(lineStart, i - lineStart);
      lineStart = i + 1;
    }
    std::string read;
    ASSERT_NO_FATAL_FAILURE(
        ReadAsAReader(stored, "t.get_content_charset() + \" \" + t[\"Content-Transfer-Encoding\"]", read));
    EXPECT_EQ(read, std::string("utf-8 ") + c.encoding + "\n" + c.read);
  }
}

// What a mail carries leaves the program as the log and the status file
// take a text: an OSC that would retitle a terminal, a right-to-left
// override and the C1 controls (a byte the code page leaves undefined, or
// a CSI written in UTF-8) reach the reader as blanks, in the subject and in
// the body, and the body keeps its own line ends. The byte 0x9B is a
// right angle quote in the game's code page, and reads as one.
TEST_F(SmtpSessionTest, ControlAndBidiCharactersReachTheMailBlanked) {
  auto server = StartGameServerWithFile();
  ASSERT_TRUE(server->IsRunning());
  struct TCase {
    std::string subject;  // as the game holds them
    std::string body;
    std::string readSubject;  // UTF-8, as the reader shows them, lines joined by LF
    std::string readBody;
  };
  const std::string osc = "\x1b]0;owned\x07";
  const TCase cases[] = {
      {"game " + osc + "pb", "Hold " + osc + "the bridge\nNow", "game  ]0;owned pb", "Hold  ]0;owned the bridge\nNow"},
      {"turn \xE2\x80\xAE" "3", "a\xE2\x80\xAE" "b\r\nc\x9D" "d\re\xC2\x9B" "f\n\ng\x9B", "turn  3",
       "a b\nc d\ne f\n\ng\xE2\x80\xBA"},
      {"K\xF6ln \x9D\xC2\x9B", "Gr\xFC\xDF" "e\x7F\x01", "K\xC3\xB6ln   ", "Gr\xC3\xBC\xC3\x9F" "e  "},
  };
  int stored = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.readBody);
    session_.AttachFile("orders.dvx");
    session_.SetSubject(c.subject);
    session_.SetBody(c.body);
    ASSERT_TRUE(session_.SendGameMail(kPlayer)) << Messages();
    const std::string data = StoredMail(++stored);
    for (std::size_t i = 0; i < data.size(); ++i) ASSERT_LT(static_cast<unsigned char>(data[i]), 0x80u) << i;
    std::string read;
    ASSERT_NO_FATAL_FAILURE(ReadAsAReader(stored, "str(m[\"Subject\"])", read));
    EXPECT_EQ(read, c.readSubject + "\n" + c.readBody);
  }
}

// A large file goes out in many partial sends and arrives whole.
TEST_F(SmtpSessionTest, LargeAttachmentArrivesWhole) {
  auto server = StartCaptureServer();
  ASSERT_TRUE(server->IsRunning());
  session_.SetServerEndpoint("game.test", "127.0.0.1", server->Port());
  const std::vector<uint8_t> file = SampleBytes((3u << 20) + 2);
  folder_.WriteBytes("big.dvx", file);
  session_.AttachFile("big.dvx");
  ASSERT_TRUE(session_.SendGameMail(kPlayer)) << Messages();
  const TReceivedMail mail = CheckHeaders(StoredMail(1), kPlayer, TMailSender::kDefaultOrdersMailbox, kWithFile);
  EXPECT_EQ(CheckAttachment(mail.rest, mail.boundary, file, "big.dvx"), "--" + mail.boundary + "--\r\n\r\n");
}

TEST_F(SmtpSessionTest, ServersOnIpv6) {
  TScriptedServer server({"220 ready\r\n", "250 ok\r\n", "250 ok\r\n", "250 ok\r\n", "354 go\r\n", "250 ok\r\n"},
                         "::1");
  if (server.Port() == 0) GTEST_SKIP() << "no IPv6 loopback";
  session_.SetServerEndpoint("game.test", "::1", server.Port());
  session_.SetBody("over IPv6");
  ASSERT_TRUE(session_.SendGameMail(kPlayer)) << Messages();
  std::string received;
  for (int i = 0; i < 100 && received.find("QUIT\r\n") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    received = server.Received();
  }
  EXPECT_NE(received.find("\r\n\r\nover IPv6\r\n"), std::string::npos) << received;
}

TEST(MailServerList, OrderOfTheServersTried) {
  TTempFolder folder;
  folder.Write("General.cfg", "# defaults\n[APP]\nSMTPServer = NotSet\n");
  TSettingsStore settings(folder.Path("UserData.cfg").string(), folder.Path("General.cfg").string());
  TSmtpSession session;
  session.UseSettings(&settings);

  TRegistryKey software{"Software", true, {}, {}};
  TRegistryKey client{"Mail Client", true, {{"SMTP Server", std::string("SMTP.First.Example\0junk", 23)}}, {}};
  TRegistryKey other{"Other", true,
                     {{"Default smtp SERVER name", "Second.Example"},
                      {"SMTPServer", "ignored.example"},
                      {"smtp server", std::string(257, 'x')},
                      {"smtp server", "after.the.long.value"}},
                     {}};
  TRegistryKey locked{"Locked", false, {{"SMTP Server", "locked.example"}}, {}};
  TRegistryKey longName{std::string(256, 'k'), true, {{"SMTP Server", "behind.long.name"}}, {}};
  TRegistryKey afterLong{"After", true, {{"SMTP Server", "never.reached"}}, {}};
  client.subKeys.push_back(other);
  software.subKeys = {client, locked, longName, afterLong};
  session.SetRegistrySoftwareKey(software);

  session.BuildSmtpServerList("me@Home.Example");
  const std::vector<std::string> expected = {"vorhelm.example.net", "smtp.Home.Example", "mail.Home.Example",
                                             "second.example", "smtp.first.example"};
  ASSERT_EQ(session.ServerCount(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(session.ServerAt(i), expected[i]);
    EXPECT_EQ(session.RecipientAt(i), "<orders@vorhelm.example.net>");
  }

  settings.SelectSection("APP");
  settings.GetUserFile().SetValue("SMTPServer", "my.relay");
  session.SetOrdersMailbox("other@example.net");
  session.BuildSmtpServerList("no-at-sign");
  ASSERT_EQ(session.ServerCount(), 4u);
  EXPECT_EQ(session.ServerAt(0), "my.relay");
  EXPECT_EQ(session.ServerAt(1), "vorhelm.example.net");
  EXPECT_EQ(session.RecipientAt(3), "<other@example.net>");

  session.BuildSmtpServerList("ends@");
  EXPECT_EQ(session.ServerAt(2), "smtp.");
  EXPECT_EQ(session.ServerAt(3), "mail.");

  session.BuildTextMailServerList();
  ASSERT_EQ(session.ServerCount(), 3u);
  EXPECT_EQ(session.ServerAt(0), "my.relay");
  EXPECT_EQ(session.ServerAt(1), "second.example");
}

}  // namespace
