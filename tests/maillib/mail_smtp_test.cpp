// The mail library sending over SMTP to a loopback aiosmtpd, and what
// Python's email package reads in the mails that arrive.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "maillib/mail_codecs.h"
#include "maillib/mail_library.h"
#include "maillib/mail_states.h"
#include "support/python_server.h"
#include "support/scripted_server.h"
#include "support/temp_folder.h"

namespace {

using maillib::TMailLibrary;

// The address between the angle brackets supplies the envelope sender, and its domain the HELO
// name, so tests that look at the envelope depend on this value.
const char* const kFrom = "Sender <sender@sender.example>";

// Turns bytes into lower-case digits to compare with the payload column of the Parts lines; 0xE9
// gives "e9". The casts matter because char may be signed, and a negative value would index
// outside the digit table.
std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    hex += kDigits[static_cast<uint8_t>(c) >> 4];
    hex += kDigits[static_cast<uint8_t>(c) & 15];
  }
  return hex;
}

// The content types of a mail's parts in walk order, joined by blanks.
std::string Tree(const std::string& parts) {
  // Takes what follows each "TREE " up to the line end, so the lines "TREE a" and "TREE b" give "a
  // b".
  std::string tree;
  std::size_t start = 0;
  while ((start = parts.find("TREE ", start)) != std::string::npos) {
    const std::size_t end = parts.find('\n', start);
    tree += (tree.empty() ? "" : " ") + parts.substr(start + 5, end - start - 5);
    start = end;
  }
  return tree;
}

// What Python's email package reads in a mail file (see mail_parts.py).
std::string PythonParts(const std::string& path) {
  const std::string command = std::string("/usr/bin/python3 '") + DVX_TEST_FIXTURES "/../maillib/mail_parts.py' '" +
                              path + "'";
  // The deleter closes the pipe on leaving the function and is not run for a null pointer. If the
  // command can't be started the result is empty, and the searches of the tests fail on it.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
  std::string out;
  char chunk[4096];
  while (pipe && std::fgets(chunk, sizeof(chunk), pipe.get()) != nullptr) out += chunk;
  return out;
}

// 131 is odd, so 256 steps go through all byte values; the 1000 bytes of the attachment test hold
// each of them at least three times.
std::string BinaryBytes(std::size_t count) {
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i) bytes += static_cast<char>((i * 131 + 7) & 0xFF);
  return bytes;
}

// Fixture for one capture server and a library with two channels. The server starts in Start and
// not in SetUp, because tests pass it different options; a test must call Start before it uses the
// library.
class MailSmtpTest : public ::testing::Test {
 protected:
  void Start(std::vector<std::string> arguments = {}) {
    folder_.MakeFolder("mails");
    // The mail folder has to be the first argument, ahead of options such as "--auth".
    arguments.insert(arguments.begin(), folder_.Path("mails").string());
    server_ = std::make_unique<TPythonServer>("smtp_capture_server.py", arguments);
    ASSERT_TRUE(server_->IsRunning());
    ASSERT_EQ(library_.Attach(2), 1);
    // Failing cases end in seconds.
    library_.IntegerParam(0, 2, 5000);
    library_.IntegerParam(0, 3, 5000);
    library_.IntegerParam(0, 1, 1);
    library_.IntegerParam(0, 15, server_->Port());
    library_.StringParam(0, 20, folder_.Path("debug.log").string().c_str());
  }

  // Mails are numbered from 1 in the order they arrive. Each leaves an .eml file with the message
  // and a .json file with its envelope; Parts gives Python's reading of the .eml file.
  std::string Mail(int n) const { return folder_.Read("mails/" + std::to_string(n) + ".eml"); }
  std::string Envelope(int n) const { return folder_.Read("mails/" + std::to_string(n) + ".json"); }
  std::string Parts(int n) const { return PythonParts(folder_.Path("mails/" + std::to_string(n) + ".eml").string()); }

  TTempFolder folder_;
  std::unique_ptr<TPythonServer> server_;
  TMailLibrary library_;
};

TEST_F(MailSmtpTest, HeloRecipientsAndDotLines) {
  Start();
  ASSERT_EQ(library_.SmtpConnect(0, "127.0.0.1", kFrom, "<replies@sender.example>"), 0);
  // The body has bare LF line ends, a lone dot, lines starting with dots and no line end at the
  // close. In the captured mail the lines end in CR LF, the dots are as typed and the last line is
  // ended as well.
  const std::string body = "First line\n.\n.hidden start\n..two dots\nlast";
  ASSERT_EQ(library_.SendEmail(0, "Ann <ann@to.example>, <bob@to.example>", "<carl@cc.example>",
                               "<dora@bcc.example>", "Greetings", body.c_str(), nullptr),
            0);
  EXPECT_EQ(library_.Close(0), 0);

  const std::string envelope = Envelope(1);
  EXPECT_NE(envelope.find("\"helo\": \"sender.example\""), std::string::npos) << envelope;
  EXPECT_NE(envelope.find("\"mail_from\": \"sender@sender.example\""), std::string::npos);
  // All recipients are in one envelope list, in the order To, CC, BCC, with the names left out.
  EXPECT_NE(envelope.find("[\"ann@to.example\", \"bob@to.example\", \"carl@cc.example\", \"dora@bcc.example\"]"),
            std::string::npos)
      << envelope;
  const std::string mail = Mail(1);
  EXPECT_NE(mail.find("\r\n\r\nFirst line\r\n.\r\n.hidden start\r\n..two dots\r\nlast\r\n"), std::string::npos)
      << mail;
  const std::string parts = Parts(1);
  EXPECT_NE(parts.find("HEADER To: Ann <ann@to.example>, <bob@to.example>\n"), std::string::npos) << parts;
  EXPECT_NE(parts.find("HEADER CC: <carl@cc.example>\n"), std::string::npos);
  EXPECT_NE(parts.find("HEADER Reply-To: <replies@sender.example>\n"), std::string::npos);
  EXPECT_NE(parts.find("HEADER Subject: Greetings\n"), std::string::npos);
  EXPECT_NE(parts.find("HEADER X-Mailer: DVX Mail Engine Version 3.4\n"), std::string::npos);
  EXPECT_NE(parts.find("DATE True\n"), std::string::npos);
  // The BCC address belongs in the envelope and nowhere in the message that the other recipients
  // get.
  EXPECT_EQ(parts.find("dora"), std::string::npos);
  EXPECT_NE(parts.find("DEFECTS 0\n"), std::string::npos);
  // Close returns the channel to mode 0 and gives up the memory slots of the message.
  EXPECT_EQ(library_.Channel(0)->mode, 0);
  EXPECT_FALSE(library_.Memory().InUse(0, maillib::kSlotTo));
}

// EHLO, with the method the server offers first in the order CRAM-MD5,
// LOGIN, PLAIN; the greeting runs step by step, the mail then blocking.
TEST_F(MailSmtpTest, AuthenticationMethodsAreChosenInOrder) {
  // The states are those after the common greeting. The log line proves which method was used and
  // also names the case when a check fails.
  struct Case {
    bool auth;
    std::vector<std::string> exclude;
    const char* logLine;
    std::vector<int> states;
  };
  // Connecting, then the EHLO exchange; these states come before the log-in whichever method
  // follows.
  const std::vector<int> greeting = {101, 104, 105, 106, 201, 202, 203};
  const Case cases[] = {
      {false, {}, "*** Sending", {0}},
      {true, {}, "AUTH CRAM-MD5 ok", {150, 151, 152, 153, 0}},
      {true, {"CRAM-MD5"}, "AUTH LOGIN ok", {160, 162, 163, 164, 0}},
      {true, {"CRAM-MD5", "LOGIN"}, "AUTH PLAIN ok", {170, 171, 0}},
  };
  for (const Case& test : cases) {
    // Each case has its own folder, server and library. With a shared debug log, a line left by an
    // earlier method could satisfy the search.
    TTempFolder folder;
    folder.MakeFolder("mails");
    std::vector<std::string> arguments = {folder.Path("mails").string()};
    if (test.auth) arguments.push_back("--auth");
    for (const std::string& mechanism : test.exclude) {
      arguments.push_back("--exclude");
      arguments.push_back(mechanism);
    }
    TPythonServer server("smtp_capture_server.py", arguments);
    ASSERT_TRUE(server.IsRunning());
    TMailLibrary library;
    ASSERT_EQ(library.Attach(1), 1);
    library.IntegerParam(0, 15, server.Port());
    // Turns on EHLO, which the log-in depends on: the server names its methods in the EHLO reply.
    library.IntegerParam(0, 29, 1);
    library.IntegerParam(0, 2, 5000);
    library.IntegerParam(0, 1, 1);
    library.IntegerParam(0, 9, 0);
    library.StringParam(0, 58, "tester");
    library.StringParam(0, 57, "s3cret");
    library.StringParam(0, 20, folder.Path("debug.log").string().c_str());
    ASSERT_EQ(library.SmtpConnect(0, "127.0.0.1", kFrom, nullptr), 0) << test.logLine;
    // Without AUTH on offer the list ends in 0 right after 203: the user and password are set, but
    // the session opens without a log-in.
    std::vector<int> expected = greeting;
    expected.insert(expected.end(), test.states.begin(), test.states.end());
    EXPECT_EQ(DriveStates(library, 0), expected) << test.logLine;
    // Blocking again, so that sending and closing each finish within their call.
    library.IntegerParam(0, 9, 1);
    ASSERT_EQ(library.SendEmail(0, "<ann@to.example>", nullptr, nullptr, "Auth", "body", nullptr), 0);
    EXPECT_EQ(library.Close(0), 0);
    EXPECT_NE(folder.Read("debug.log").find(test.logLine), std::string::npos) << test.logLine;
    // The server's own record of the user confirms the log-in independently of the library's log.
    EXPECT_NE(folder.Read("mails/1.json").find(test.auth ? "\"auth\": \"tester\"" : "\"auth\": null"),
              std::string::npos)
        << test.logLine;
    EXPECT_EQ(folder.Read("debug.log").find("s3cret"), std::string::npos);
  }
}

TEST_F(MailSmtpTest, WrongPasswordAndRefusalsFailWithTheirCodes) {
  // With CRAM-MD5 excluded the password is sent by AUTH LOGIN, and the server answers 535.
  Start({"--auth", "--exclude", "CRAM-MD5"});
  library_.IntegerParam(0, 29, 1);
  library_.StringParam(0, 58, "tester");
  library_.StringParam(0, 57, "wrong");
  EXPECT_EQ(library_.SmtpConnect(0, "127.0.0.1", kFrom, nullptr), -49);
  char text[256];
  library_.ErrorText(0, -49, text, sizeof(text));
  EXPECT_EQ(std::string(text).rfind("SMTP returned error. 535", 0), 0u) << text;
  EXPECT_EQ(library_.ChannelQuery(0, 3), 535);
  // The refused log-in has dropped the session, so sending fails with -44 before the mail is
  // looked at.
  EXPECT_EQ(library_.SendEmail(0, "<ann@to.example>", nullptr, nullptr, "x", "y", nullptr), -44);

  // Argument checks come before any traffic.
  EXPECT_EQ(library_.SmtpConnect(0, "", kFrom, nullptr), -50);
  EXPECT_EQ(library_.SmtpConnect(0, "127.0.0.1", nullptr, nullptr), -38);
  EXPECT_EQ(library_.SmtpConnect(0, "bad@host", kFrom, nullptr), -56);
  // An address must stand in angle brackets: without them the result is -41, and with the closing
  // one missing it is -43. The recipients below follow the same rule.
  EXPECT_EQ(library_.SmtpConnect(0, "127.0.0.1", "sender@x", nullptr), -41);
  EXPECT_EQ(library_.SmtpConnect(0, "127.0.0.1", "<sender@x", nullptr), -43);
  // Channel 1 is attached but was never connected, which gives -58 where a dropped session gives
  // -44.
  EXPECT_EQ(library_.SendEmail(1, "<a@b>", nullptr, nullptr, "x", "y", nullptr), -58);
  // With HELO there is no log-in, so the connection succeeds although the wrong password is still
  // set.
  library_.IntegerParam(0, 29, 0);
  ASSERT_EQ(library_.SmtpConnect(0, "127.0.0.1", kFrom, nullptr), 0);
  // Three bad recipient lists on one connection each get their own code, not -44, so a refused
  // argument leaves the session open.
  EXPECT_EQ(library_.SendEmail(0, "", nullptr, nullptr, "x", "y", nullptr), -45);
  EXPECT_EQ(library_.SendEmail(0, "<ann@to.example", nullptr, nullptr, "x", "y", nullptr), -43);
  EXPECT_EQ(library_.SendEmail(0, "<ann@to.example>", "carl@cc", nullptr, "x", "y", nullptr), -41);
}

TEST_F(MailSmtpTest, BodyFormatsReadBackThroughPython) {
  Start();
  // Each piece is a difficult case for quoted-printable: 8-bit bytes, a literal "=", a leading
  // dot, a line too long for one row, a blank before a line end and a last line without one.
  const std::string text = "Caf\xE9 cr\xE8me = price.\n.dot line\n" + std::string(150, 'w') +
                           "\ntrailing blank \nend";
  struct Case {
    int format;
    const char* contentType;
    const char* encoding;
  };
  const Case cases[] = {
      {1, "text/plain", "quoted-printable"},
      {3, "text/enriched", "quoted-printable"},
      {4, "text/plain", "quoted-printable"},
      {9, "text/x-custom", "quoted-printable"},
  };
  // Supplies the header that format 9 sends; the other formats have their own content type.
  library_.StringParam(0, 54, "Content-Type: text/x-custom");
  ASSERT_EQ(library_.SmtpConnect(0, "127.0.0.1", kFrom, nullptr), 0);
  int n = 0;
  for (const Case& test : cases) {
    library_.IntegerParam(0, 8, test.format);
    ASSERT_EQ(library_.SendEmail(0, "<ann@to.example>", nullptr, nullptr, "Format", text.c_str(), nullptr), 0);
    const std::string parts = Parts(++n);
    // The fields of a PART line are type, file name, content id, encoding and payload in hex,
    // separated by tabs, with "-" for a missing one. The search stops after the last digit of the
    // text, so a line end added behind it does not matter.
    EXPECT_NE(parts.find(std::string("PART ") + test.contentType + "\t-\t-\t" + test.encoding + "\t" + Hex(text)),
              std::string::npos)
        << test.format << "\n" << parts;
    // Quoted-printable lines stay within 76 characters.
    const std::string mail = Mail(n);
    // Goes over the whole mail, so the header lines are held to the limit too. The CR LF is not
    // counted in the 76.
    std::size_t start = 0;
    while (start < mail.size()) {
      const std::size_t end = mail.find("\r\n", start);
      if (end == std::string::npos) break;
      EXPECT_LE(end - start, 76u) << test.format;
      start = end + 2;
    }
  }
  // Plain text: 8-bit bytes become "~" and long lines wrap at a blank.
  library_.IntegerParam(0, 8, 0);
  const std::string words = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi";
  ASSERT_EQ(library_.SendEmail(0, "<ann@to.example>", nullptr, nullptr, "Plain", ("\xE9t\xE9\n" + words).c_str(),
                               nullptr),
            0);
  const std::string plain = Mail(++n);
  // The line has 83 characters. The default wrap column is 61, and the break comes after the next
  // blank, at character 64 behind "lambda"; that blank stays at the end of the first line.
  EXPECT_NE(plain.find("\r\n\r\n~t~\r\nalpha beta gamma delta epsilon zeta eta theta iota kappa lambda \r\nmu nu"),
            std::string::npos)
      << plain;
  EXPECT_EQ(library_.Close(0), 0);
}

TEST_F(MailSmtpTest, AlternateTextImagesAndAttachments) {
  Start();
  folder_.Write("files/picture.gif", "GIF89a-not-really");
  folder_.Write("files/data.bin", BinaryBytes(1000));
  folder_.Write("files/notes.txt", "note one\nnote two\n");
  // Format 2 sends the body as HTML; index 60 at 0 sends attachments as base64.
  library_.IntegerParam(0, 8, 2);
  library_.IntegerParam(0, 60, 0);
  ASSERT_EQ(library_.StringParam(0, 59, "plain words"), 11);
  ASSERT_EQ(library_.SmtpConnect(0, "127.0.0.1", kFrom, nullptr), 0);
  // A comma separates the files, and "|" gives the name that the recipient sees, so data.bin
  // arrives as shown.bin.
  const std::string files = folder_.Path("files/picture.gif").string() + "," +
                            folder_.Path("files/data.bin").string() + "|shown.bin";
  // The cid must equal the content id that the library gives the first image, message-root.1, or a
  // mail program could not show the picture in the text.
  const char* html = "<html><body><img src=\"cid:message-root.1\"></body></html>";
  ASSERT_EQ(library_.SendEmail(0, "<ann@to.example>", nullptr, nullptr, "Rich", html, files.c_str()), 0);

  const std::string parts = Parts(1);
  // The two versions of the text form an inner multipart/alternative; the image and the file
  // follow it in the outer multipart/related.
  EXPECT_EQ(Tree(parts), "multipart/related multipart/alternative text/plain text/html image/gif "
                        "application/octet-stream");
  EXPECT_NE(parts.find("PART text/plain\t-\t-\t-\t" + Hex("plain words")), std::string::npos) << parts;
  EXPECT_NE(parts.find("PART text/html\t-\t-\t-\t" + Hex(html)), std::string::npos) << parts;
  EXPECT_NE(parts.find("PART image/gif\tpicture.gif\t<message-root.1>\tbase64\t" + Hex("GIF89a-not-really")),
            std::string::npos);
  EXPECT_NE(parts.find("PART application/octet-stream\tshown.bin\t-\tbase64\t" + Hex(BinaryBytes(1000))),
            std::string::npos);
  EXPECT_NE(parts.find("DEFECTS 0\n"), std::string::npos);
  // Base64 goes out in lines of 76 characters.
  const std::string mail = Mail(1);
  // 57 bytes are 19 groups of three, and each group becomes four characters: 76, one full line.
  // Finding it between two line ends shows where the library breaks.
  const std::string firstLine = maillib::MailEncodeBase64(BinaryBytes(57));
  EXPECT_NE(mail.find("\r\n" + firstLine + "\r\n"), std::string::npos);
  EXPECT_EQ(firstLine.size(), 76u);

  // Text attachments as quoted-printable text parts.
  library_.StringParam(0, 59, "");
  library_.IntegerParam(0, 8, 1);
  library_.IntegerParam(0, 60, 1);
  const std::string notes = folder_.Path("files/notes.txt").string();
  ASSERT_EQ(library_.SendEmail(0, "<ann@to.example>", nullptr, nullptr, "Notes", "see notes", notes.c_str()), 0);
  const std::string second = Parts(2);
  EXPECT_EQ(Tree(second), "multipart/mixed text/plain text/plain");
  EXPECT_NE(second.find("PART text/plain\t-\t-\tquoted-printable\t" + Hex("see notes")), std::string::npos);
  // With index 60 at 1 the text file goes out as quoted-printable text and keeps its file name.
  EXPECT_NE(second.find("PART text/plain\tnotes.txt\t-\tquoted-printable\t" + Hex("note one\nnote two\n")),
            std::string::npos)
      << second;
  // A missing attachment makes the call fail with -35.
  EXPECT_EQ(library_.SendEmail(0, "<ann@to.example>", nullptr, nullptr, "x", "y",
                               folder_.Path("files/missing.bin").string().c_str()),
            -35);
}

TEST_F(MailSmtpTest, NonBlockingStepsReturnTheStates) {
  Start();
  library_.IntegerParam(0, 9, 0);
  ASSERT_EQ(library_.SmtpConnect(0, "127.0.0.1", kFrom, nullptr), 0);
  EXPECT_EQ(DriveStates(library_, 0), (std::vector<int>{101, 104, 105, 106, 201, 202, 203, 0}));
  ASSERT_EQ(library_.SendEmail(0, "<ann@to.example>", nullptr, "<bob@to.example>", "Steps", "one\ntwo", nullptr), 0);
  // States 206 to 208 run once for each recipient, here twice, for the To and the BCC address. No
  // file is attached, so 245 leads straight to 252.
  EXPECT_EQ(DriveStates(library_, 0), (std::vector<int>{205, 206, 207, 208, 206, 207, 208, 209, 210, 221, 223, 224, 225, 227, 233, 238,
                                       240, 241, 245, 252, 0}));
  ASSERT_EQ(library_.Close(0), 0);
  EXPECT_EQ(DriveStates(library_, 0), (std::vector<int>{259, 0}));
  EXPECT_NE(Mail(1).find("Subject: Steps\r\n"), std::string::npos);
}

// Every header and part state in its place: HTML with an alternate text,
// Reply-To, CC, BCC, extra headers, an inline image and a binary file; then
// quoted-printable with a text attachment; then a body from a file with no
// subject and no "To:" header.
TEST_F(MailSmtpTest, NonBlockingStatesOfEveryMessageShape) {
  Start();
  folder_.Write("files/picture.gif", "GIF89a-not-really");
  folder_.Write("files/data.bin", BinaryBytes(100));
  folder_.Write("files/notes.txt", "note one\n");
  folder_.Write("files/body.txt", "body from a file\n");
  library_.IntegerParam(0, 9, 0);
  ASSERT_EQ(library_.SmtpConnect(0, "127.0.0.1", kFrom, "<replies@sender.example>"), 0);
  EXPECT_EQ(DriveStates(library_, 0), (std::vector<int>{101, 104, 105, 106, 201, 202, 203, 0}));

  library_.IntegerParam(0, 8, 2);
  ASSERT_EQ(library_.StringParam(0, 59, "plain words"), 11);
  // 12 characters and one more, as extra headers are counted.
  ASSERT_EQ(library_.StringParam(0, 51, "X-Extra: yes"), 13);
  const std::string files = folder_.Path("files/picture.gif").string() + "," + folder_.Path("files/data.bin").string();
  ASSERT_EQ(library_.SendEmail(0, "<ann@to.example>", "<carl@cc.example>", "<dora@bcc.example>", "Rich",
                               "<p>hi</p>", files.c_str()),
            0);
  // Three recipients give three rounds of 206 to 208, and two files give two rounds of 260 to 265.
  // The states 226, 228 and 400 to 402 appear for this mail alone of the three, the one with a CC,
  // extra headers and an alternate text.
  EXPECT_EQ(DriveStates(library_, 0),
            (std::vector<int>{205, 206, 207, 208, 206, 207, 208, 206, 207, 208, 209, 210, 221, 223, 224, 225, 226,
                              227, 228, 229, 230, 233, 234, 400, 401, 402, 236, 238, 240, 241, 245, 260, 261, 262,
                              263, 264, 265, 260, 261, 262, 263, 264, 265, 251, 252, 0}));
  EXPECT_NE(Mail(1).find("\r\nX-Extra: yes\r\n"), std::string::npos);
  EXPECT_EQ(Tree(Parts(1)), "multipart/related multipart/alternative text/plain text/html image/gif "
                            "application/octet-stream");

  // These texts last from mail to mail and are emptied so that the next state list shows none of
  // them.
  library_.StringParam(0, 59, "");
  library_.StringParam(0, 51, "");
  library_.StringParam(0, 50, "");
  library_.IntegerParam(0, 8, 1);
  library_.IntegerParam(0, 60, 1);
  ASSERT_EQ(library_.SendEmail(0, "<ann@to.example>", nullptr, nullptr, "Notes", "see notes",
                               folder_.Path("files/notes.txt").string().c_str()),
            0);
  // One recipient and one file make one round each. A text attachment ends its round in 267 where
  // a base64 file ends in 265.
  EXPECT_EQ(DriveStates(library_, 0), (std::vector<int>{205, 206, 207, 208, 209, 210, 221, 223, 224, 225, 227, 229,
                                                        230, 233, 234, 236, 237, 238, 240, 241, 245, 260, 261,
                                                        262, 263, 264, 267, 251, 252, 0}));

  library_.IntegerParam(0, 8, 0);
  // Switches the "To:" header off; the recipient is still given to the server in the envelope.
  library_.IntegerParam(0, 22, 1);
  // A message that begins with "@" names the file to read the body from.
  const std::string body = "@" + folder_.Path("files/body.txt").string();
  ASSERT_EQ(library_.SendEmail(0, "<ann@to.example>", nullptr, nullptr, nullptr, body.c_str(), nullptr), 0);
  // With neither Subject nor "To:" the states 224 and 227 are missing, and 244 replaces 240
  // because the body comes from a file.
  EXPECT_EQ(DriveStates(library_, 0),
            (std::vector<int>{205, 206, 207, 208, 209, 210, 221, 223, 225, 233, 238, 244, 241, 245, 252, 0}));
  const std::string third = Mail(3);
  EXPECT_EQ(third.find("Subject:"), std::string::npos) << third;
  // The search would also hit a "Reply-To:" line, so the mail must not have that either, although
  // a reply address was given on connecting.
  EXPECT_EQ(third.find("To:"), std::string::npos) << third;
  EXPECT_NE(third.find("\r\n\r\nbody from a file\r\n"), std::string::npos) << third;

  ASSERT_EQ(library_.VerifyUser(0, "<ann@to.example>"), 0);
  EXPECT_EQ(DriveStates(library_, 0), (std::vector<int>{271, 0}));
  // Query 24 gives the reply code of the verification; 252 is the SMTP answer of a server that
  // will take mail for the address without confirming it.
  EXPECT_EQ(library_.ChannelQuery(0, 24), 252);
  ASSERT_EQ(library_.Command(0, "NOOP"), 0);
  EXPECT_EQ(DriveStates(library_, 0), (std::vector<int>{299, 0}));
  EXPECT_EQ(library_.ChannelQuery(0, 3), 250);
  ASSERT_EQ(library_.Close(0), 0);
  EXPECT_EQ(DriveStates(library_, 0), (std::vector<int>{259, 0}));
}

TEST(MailSmtpFailures, ClosedSilentAndRefusingServers) {
  TMailLibrary library;
  ASSERT_EQ(library.Attach(1), 1);
  // Replies wait long enough for a loaded machine; only the silent server
  // is given a short wait, which it outlasts however slow the machine.
  constexpr int32_t kReplyWait = 5000;
  library.IntegerParam(0, 2, kReplyWait);
  library.IntegerParam(0, 3, 2000);
  library.IntegerParam(0, 13, 10);
  library.IntegerParam(0, 1, 1);
  {
    // The server greets and then closes instead of answering the next command, which gives -51.
    TScriptedServer server({"220 hi\r\n", "<close>"});
    library.IntegerParam(0, 15, server.Port());
    EXPECT_EQ(library.SmtpConnect(0, "127.0.0.1", kFrom, nullptr), -51);
  }
  {
    // This server keeps the connection open and says nothing, so the call ends through the reply
    // wait of 300 with -8. The longer wait is put back for the blocks that follow.
    TScriptedServer server({"220 hi\r\n", "<silent>"});
    library.IntegerParam(0, 15, server.Port());
    library.IntegerParam(0, 2, 300);
    EXPECT_EQ(library.SmtpConnect(0, "127.0.0.1", kFrom, nullptr), -8);
    library.IntegerParam(0, 2, kReplyWait);
  }
  {
    // The answer to HELO has two lines; "250-" says that more follows, and "250 " marks the last.
    // The next two replies are for the sender, accepted, and the first recipient, refused with
    // 451.
    TScriptedServer server({"220 hi\r\n", "250-first\r\n250 second\r\n", "250 ok\r\n", "451 try later\r\n"});
    library.IntegerParam(0, 15, server.Port());
    ASSERT_EQ(library.SmtpConnect(0, "127.0.0.1", kFrom, nullptr), 0);
    EXPECT_EQ(library.ChannelQuery(0, 3), 250);
    EXPECT_EQ(library.SendEmail(0, "<ann@to.example>", nullptr, nullptr, "x", "y", nullptr), -49);
    char text[128];
    library.ErrorText(0, -49, text, sizeof(text));
    EXPECT_EQ(std::string(text), "SMTP returned error. 451 try later");
    EXPECT_EQ(library.ChannelQuery(0, 27), -1);
  }
  // Listening and then leaving the block yields a port number that was free a moment ago and has
  // no listener now, so that connecting to it is refused.
  uint16_t port = 0;
  {
    platform::TcpListener closed;
    ASSERT_TRUE(closed.Listen("127.0.0.1"));
    port = closed.Port();
  }
  library.IntegerParam(0, 15, port);
  EXPECT_EQ(library.SmtpConnect(0, "127.0.0.1", kFrom, nullptr), -36);
  // The system's error number with its sign turned; 10061 is the Winsock code for a refused
  // connection.
  EXPECT_EQ(library.ChannelQuery(0, 4), -10061);
}

// A QUIT that fails still ends the session: the message copies go and the
// channel takes no mail until it connects again.
TEST(MailSmtpFailures, FailedQuitStillEndsTheSession) {
  TMailLibrary library;
  ASSERT_EQ(library.Attach(1), 1);
  library.IntegerParam(0, 2, 5000);
  library.IntegerParam(0, 1, 1);
  // The third entry meets the QUIT: the server closes without a reply, and Close returns -51.
  TScriptedServer server({"220 hi\r\n", "250 hello\r\n", "<close>"});
  library.IntegerParam(0, 15, server.Port());
  ASSERT_EQ(library.SmtpConnect(0, "127.0.0.1", "<me@here.example>", nullptr), 0);
  // Both slots are filled on purpose, so that the checks after Close can see them given up.
  ASSERT_EQ(library.StringParam(0, 59, "alternate"), 9);
  ASSERT_EQ(library.StringParam(0, 51, "X-Header: 1"), 12);
  EXPECT_EQ(library.Close(0), -51);
  EXPECT_EQ(library.Channel(0)->mode, 0);
  EXPECT_FALSE(library.Memory().InUse(0, maillib::kSlotExtraHeaders));
  EXPECT_FALSE(library.Memory().InUse(0, maillib::kSlotAlternateText));
  // The code is -58, as for a channel that was never connected, and not the -44 of a session lost
  // on the way.
  EXPECT_EQ(library.SendEmail(0, "<a@b.example>", nullptr, nullptr, "s", "m", nullptr), -58);
}

}  // namespace
