// The mark of mailed orders against the faults of the player's disk: a
// second set for a turn is mailed to a slow server, and while the mail
// hangs the Orders folder turns read-only or the disk fills; or it is saved
// over the mailed set. Whatever write fails, the next start of the program
// tells the file as it is: a set that did not go is told unsent, and as
// replacing the set that went. A mark damaged or crafted is trusted only
// where it reads right.
#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/message_stream.h"
#include "app/string_table.h"
#include "app/text_utils.h"
#include "mail_screen_support.h"
#include "platform/file_system.h"
#include "screens/message_dialogue.h"
#include "second_set_of_orders.h"
#include "session/battle_session.h"
#include "session/game.h"
#include "session/mail_message.h"
#include "session/orders_file.h"
#include "support/fixed_font.h"
#include "support/no_file_growth.h"
#include "support/scripted_server.h"

namespace {

namespace fs = std::filesystem;
using namespace mail_screens;

std::string Messages() { return TMessageStream::Instance()->GetText(); }

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

constexpr fs::perms kWrites = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;

// Every folder and file under the folder open to every user (links, to the
// shipped data, are left alone).
void OpenToEveryone(const fs::path& folder) {
  fs::permissions(folder, fs::perms::all, fs::perm_options::add);
  for (auto entry = fs::recursive_directory_iterator(folder); entry != fs::recursive_directory_iterator(); ++entry) {
    if (entry->is_symlink()) {
      entry.disable_recursion_pending();
      continue;
    }
    fs::permissions(entry->path(), fs::perms::all, fs::perm_options::add);
  }
}

// The files this thread writes, it writes as an unprivileged user: the
// superuser writes into a read-only folder as into any other, so a test of
// one run by it would test nothing.
class TUnprivilegedWrites {
 public:
  TUnprivilegedWrites() {
    if (geteuid() != 0) return;
    previous_ = setfsuid(kNobody);
    active_ = true;
  }
  ~TUnprivilegedWrites() {
    if (active_) setfsuid(previous_);
  }
  TUnprivilegedWrites(const TUnprivilegedWrites&) = delete;
  TUnprivilegedWrites& operator=(const TUnprivilegedWrites&) = delete;

 private:
  static constexpr uid_t kNobody = 65534;
  int previous_ = 0;
  bool active_ = false;
};

// Whether this thread can create a file in the folder now.
bool CanCreateIn(const fs::path& folder) {
  const fs::path probe = folder / "probe.tmp";
  const int file = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (file < 0) return false;
  close(file);
  unlink(probe.c_str());
  return true;
}

// An SMTP server that takes the mail to its end, then does what the test
// says (the player's machine changes meanwhile), waits, and answers the
// mail's end as the row says.
std::vector<std::string> SmtpScript(const std::string& answerToData) {
  return {"220 loopback.test ESMTP\r\n", "250 loopback.test\r\n", "250 sender ok\r\n", "250 recipient ok\r\n",
          "354 go on\r\n", answerToData};
}
constexpr std::size_t kAnswerToData = 5;

enum class EFault {
  // The Orders folder turns read-only while the mail hangs; the mail fails.
  kFolderReadOnlyWhileMailHangs,
  // The disk fills while the mail hangs; the mail fails.
  kDiskFullWhileMailHangs,
  // The disk fills as the server takes the mail: the mail went, its mark
  // cannot be written.
  kDiskFullAsMailIsTaken,
  // The Orders folder is read-only before the second set is written: a mark
  // of an older program cannot be made to name the set that went.
  kFolderReadOnlyBefore,
  // No fault: the disk takes every write.
  kNone,
};

// How the player ends the second set: Send mails it, Save only writes it.
enum class EEnding { kSend, kSave };

// The text of the language in use, as the program reads its files.
std::string LanguageText(const std::string& reference) {
  TStringTable* table = GetStringTable();
  table->EnsureSection("Interface");
  return table->TranslateIn("Interface", reference);
}

// The player's settings of a run in the language; none (the harness's) for
// English.
std::string LanguageSettings(const std::string& language) {
  if (language == "ENG") return std::string();
  return "[APP]\n  SMTPServer = NotSet\n  Language = " + language + "\n";
}

// The text with each placeholder filled, in the order given.
std::string Filled(std::string text, const std::vector<std::pair<std::string, std::string>>& values) {
  for (const auto& [placeholder, value] : values) text = ReplaceAll(text, placeholder, value);
  return text;
}

// A failed second send could not put the set that went back in the file.
constexpr const char* kNotPutBackText =
    "The mail did not go, and the orders mailed before could not be put back in the file %f: it holds these "
    "orders, which did not go. Every start tells them as not sent, replacing the orders mailed before, until they "
    "are sent. Allow writing there or make room on the disk, and send them again, here or with Turn Requests: type "
    "%g and press Resend Orders.";

class OrdersMarkFaultsTest : public SecondSetOfOrdersTest {
 protected:
  fs::path OrdersFolder() {
    return fs::path(platform::ResolvePath(TGame::Instance()->GetSession()->OrdersFileName())).parent_path();
  }
  std::string Log() { return H().Folder().Read("VorhelmDocs/DVX.log"); }
  // The message typed and Send pressed on the Send Orders screen, the
  // question asked first agreed to.
  void SendAgreeingToTheQuestion(const std::string& message) {
    TypeMessage(H(), message);
    ASSERT_TRUE(H().ClickElement("Send"));
    H().Frame(2);
    ASSERT_TRUE(H().Manager().IsQuestionShown());
    ASSERT_TRUE(H().ClickElement(ChoiceButtonName(0)));
    H().Frame(3);
  }
};

// Turn 2's first set was mailed. The turn is opened again, a second set
// given and Send or Save agreed to; the row's fault strikes. The file holds
// the set the row says, and the next plain start tells it as it is: unsent
// and replacing the first, or (where the first is still the file) nothing
// of unsent orders. The mark of the first set may be one this program wrote
// or one of an older program, which names no file.
TEST_F(OrdersMarkFaultsTest, TheNextStartTellsTheOrdersFileAsItIsWhateverWriteFails) {
  ASSERT_NO_FATAL_FAILURE(MailTheFirstSetAndComeBack());
  const std::string ordersFile = TGame::Instance()->GetSession()->OrdersFileName();
  const std::optional<TOrdersSentMark> first = ReadOrdersSentMark(ordersFile);
  ASSERT_TRUE(first.has_value() && first->when.has_value());
  ASSERT_TRUE(first->fileMailed);
  const fs::path mailed = KeepGames("mailed");
  const std::string turnFile = battle_screens::TwoTurnGame().ResultsFile(0, 1);
  const std::string unsent =
      "The orders of turn 2 of the game by e-mail \"infantry\" were not sent to the game server. Other orders for "
      "that turn were mailed on " +
      SentTimeText(*first->when) + "; these replace them once sent.";

  const struct {
    const char* name;
    EFault fault;
    EEnding ending;
    bool olderMark;
    // What the server answers to the mail's end.
    const char* answer;
    // The orders file afterwards, by its message.
    const char* fileHolds;
    // What the player's screen and the log say.
    const char* told;
    const char* logged;
    bool resend;
    // The window says the set that went could not be put back.
    bool notPutBack = false;
    const char* language = "ENG";
  } rows[] = {
      {"read-only folder while the mail hangs", EFault::kFolderReadOnlyWhileMailHangs, EEnding::kSend, false,
       "451 4.4.2 timed out\r\n", "Second", "The mail did not go.", "The orders mailed before could not be put back",
       false, true},
      {"read-only folder while the mail hangs, older mark", EFault::kFolderReadOnlyWhileMailHangs, EEnding::kSend,
       true, "451 4.4.2 timed out\r\n", "Second", "The mail did not go.",
       "The orders mailed before could not be put back", false, true},
      {"read-only folder while the mail hangs, in German", EFault::kFolderReadOnlyWhileMailHangs, EEnding::kSend,
       false, "451 4.4.2 timed out\r\n", "Second", "The mail did not go.",
       "The orders mailed before could not be put back", false, true, "DEU"},
      {"full disk while the mail hangs", EFault::kDiskFullWhileMailHangs, EEnding::kSend, false,
       "451 4.4.2 timed out\r\n", "Second", "The mail did not go.", nullptr, true, true},
      // The second set went, but only the first is named: it is told
      // unsent, and a Resend replaces it with itself, which loses nothing.
      {"full disk as the mail is taken", EFault::kDiskFullAsMailIsTaken, EEnding::kSend, false, "250 queued\r\n",
       "Second", nullptr, nullptr, false},
      {"older mark in a read-only folder", EFault::kFolderReadOnlyBefore, EEnding::kSend, true, "250 queued\r\n",
       "First", "The orders were not written: the mark ",
       "of the orders mailed before could not be written; the orders file was left as it was", false},
      // Saved, the second set goes nowhere: an older mark must first be
      // made to name the set that went, or it would tell the saved one as
      // mailed.
      {"saved over the set an older mark tells", EFault::kNone, EEnding::kSave, true, "250 queued\r\n", "Second",
       "Orders saved as: ", nullptr, false},
      {"saved over the set an older mark tells, read-only folder", EFault::kFolderReadOnlyBefore, EEnding::kSave,
       true, "250 queued\r\n", "First", "The orders were not written: the mark ",
       "of the orders mailed before could not be written; the orders file was left as it was", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    settings_ = LanguageSettings(row.language);
    Run(turnFile, mailed);
    ASSERT_NO_FATAL_FAILURE(OnToTheOrdersScreen());
    TMessageStream::Instance()->Clear();
    const fs::path orders = OrdersFolder();
    const fs::path markPath = platform::ResolvePath(OrdersSentMarkName(ordersFile));
    if (row.olderMark) std::ofstream(markPath, std::ios::binary) << OrdersSentMarkText(*first->when, first->address);
    const std::string markBefore = ReadText(markPath);
    TypeMessage(H(), "Second");

    std::unique_ptr<NoFileGrowth> full;
    const auto strike = [&](std::size_t step) {
      if (step != kAnswerToData) return;
      if (row.fault == EFault::kFolderReadOnlyWhileMailHangs) {
        fs::permissions(orders, kWrites, fs::perm_options::remove);
      }
      if (row.fault == EFault::kDiskFullWhileMailHangs || row.fault == EFault::kDiskFullAsMailIsTaken) {
        full = std::make_unique<NoFileGrowth>();
      }
      // A slow server: the answer comes a while after the fault.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    };
    std::optional<TScriptedServer> server(std::in_place, SmtpScript(row.answer), "127.0.0.1", strike);
    PointMailAt(server->Port());
    OpenToEveryone(H().Folder().Path());
    if (row.fault == EFault::kFolderReadOnlyBefore) fs::permissions(orders, kWrites, fs::perm_options::remove);
    const bool send = row.ending == EEnding::kSend;
    {
      TUnprivilegedWrites unprivileged;
      ASSERT_TRUE(H().ClickElement(send ? "Send" : "Save"));
      H().Frame(2);
      ASSERT_TRUE(H().Manager().IsQuestionShown());
      ASSERT_TRUE(H().ClickElement(ChoiceButtonName(0)));
      H().Frame(2);
      const bool readOnly = row.fault == EFault::kFolderReadOnlyWhileMailHangs ||
                            row.fault == EFault::kFolderReadOnlyBefore;
      if (readOnly) {
        ASSERT_FALSE(CanCreateIn(orders)) << "the folder did not turn read-only for the program";
      }
    }
    full.reset();
    fs::permissions(orders, kWrites, fs::perm_options::add);
    const bool reached = Contains(server->Received(), "\r\n.\r\n");
    server.reset();

    EXPECT_EQ(reached, send && row.fault != EFault::kFolderReadOnlyBefore);
    EXPECT_EQ(MessageOnDisk(), row.fileHolds);
    // Not only the log: the window tells the set not put back, and what
    // every start tells of the file now.
    const std::string shownFile = fs::canonical(orders / "orders1_Ginfantry_T2.dvx").string();
    const std::string notPutBack = Filled(std::string(row.language) == "ENG" ? kNotPutBackText : LanguageText("@3233"),
                                          {{"%g", "infantry"}, {"%f", shownFile}});
    const bool boxed = H().Manager().IsQuestionShown() && H().Manager().GetQuestionText() == notPutBack;
    EXPECT_EQ(boxed, row.notPutBack) << (H().Manager().IsQuestionShown() ? H().Manager().GetQuestionText() : "");
    if (row.told != nullptr) {
      EXPECT_TRUE(Contains(Messages(), row.told)) << Messages();
    }
    const std::string log = Log();
    if (row.logged != nullptr) {
      EXPECT_TRUE(Contains(log, row.logged)) << log;
    }
    EXPECT_FALSE(Contains(log, "it is removed")) << log;
    const std::optional<TOrdersSentMark> mark = ReadOrdersSentMark(ordersFile);
    ASSERT_TRUE(mark.has_value()) << "the mark of the set that went is kept";
    EXPECT_EQ(mark->when, first->when);
    EXPECT_EQ(mark->address, first->address);
    const bool toldUnsent = std::string(row.fileHolds) != "First";
    EXPECT_EQ(mark->fileMailed, !toldUnsent);
    if (!row.olderMark) {
      EXPECT_EQ(ReadText(markPath), markBefore) << "nothing rewrote the mark";
    }

    Run("", KeepGames(std::string("after ") + row.name));
    ASSERT_EQ(H().ScreenName(), "Intro Screen");
    // Orders that went wait for nothing: no notice then.
    ASSERT_EQ(H().Manager().IsQuestionShown(), toldUnsent);
    EXPECT_EQ(Contains(H().DrawnJoined(), unsent), toldUnsent) << H().DrawnJoined();
    if (!toldUnsent) {
      EXPECT_FALSE(Contains(H().DrawnJoined(), "were not sent")) << H().DrawnJoined();
    }
    if (!row.resend) continue;

    // Resend Orders mails the file as the set that replaces the first.
    const std::string mail = ResendFromTheNotice();
    ASSERT_FALSE(mail.empty());
    EXPECT_EQ(HeaderValue(mail, "Subject"),
              "Drannoc Vorhelm game infantry, turn 2: orders of player 1, replacing the orders sent before");
    EXPECT_EQ(RequestValue(AttachedRequest(mail), "message"), "Second");
  }
}

// What the next plain start tells of the orders file beside a mark.
enum class ENotice {
  // Nothing: the file is the set that went.
  kNothing,
  // Not sent, and replacing the set the mark tells went.
  kUnsentReplacing,
  // Not sent, nothing told of a set before it.
  kUnsent,
  // The mark does not read: the set may not have gone.
  kMayNotHaveGone,
};

// What the test leaves under the mark's name.
enum class EStands {
  // A file holding the row's text.
  kFile,
  // Entries no mark is: a start that opened a pipe to read it would wait
  // there for a writer that never comes.
  kFolder,
  kPipe,
  kSocket,
  // A symbolic link to nothing, and one to a player's letter beside it.
  kLinkToNothing,
  kLinkToLetter,
};

// Puts the row's entry in place of the mark; false when it could not.
bool PutInPlaceOfMark(const fs::path& mark, EStands stands, const std::string& text) {
  if (stands == EStands::kFile) {
    std::ofstream(mark, std::ios::binary | std::ios::trunc) << text;
    return fs::is_regular_file(mark);
  }
  fs::remove(mark);
  if (stands == EStands::kFolder) return fs::create_directory(mark);
  if (stands == EStands::kLinkToNothing || stands == EStands::kLinkToLetter) {
    const fs::path letter = mark.parent_path() / "letter to Ann.txt";
    if (stands == EStands::kLinkToLetter) std::ofstream(letter, std::ios::binary) << "Dear Ann,\nsee you soon.\n";
    fs::create_symlink(stands == EStands::kLinkToLetter ? letter.filename() : "gone.txt", mark);
    return fs::is_symlink(mark);
  }
  return mknod(mark.c_str(), (stands == EStands::kPipe ? S_IFIFO : S_IFSOCK) | 0644, 0) == 0;
}

// The box may cut a long word (a path) to wrap it: blanks do not count.
bool ShownIgnoringBlanks(const std::string& shown, std::string text) {
  std::string joined = shown;
  joined.erase(std::remove(joined.begin(), joined.end(), ' '), joined.end());
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return Contains(joined, text);
}

// The mark of the first set, damaged or crafted, lies beside the first set
// or beside a second one saved in its place. The next plain start trusts
// it only where it reads right and names the file; else the file is told
// unsent (and replacing the first, where the mark tells that one went),
// or, where the mark is of no form the program writes or is no file at
// all, as a set that may not have gone, with how to send it.
TEST_F(OrdersMarkFaultsTest, TheNextStartTrustsAMarkOnlyWhereItReadsRight) {
  ASSERT_NO_FATAL_FAILURE(MailTheFirstSetAndComeBack());
  const std::string ordersFile = TGame::Instance()->GetSession()->OrdersFileName();
  const fs::path markPath = platform::ResolvePath(OrdersSentMarkName(ordersFile));
  const std::string written = ReadText(markPath);
  const std::optional<TOrdersSentMark> first = ReadOrdersSentMark(ordersFile);
  ASSERT_TRUE(first.has_value() && first->when.has_value() && first->fileMailed);
  const fs::path firstSet = KeepGames("first set");
  TypeMessage(H(), "Second");
  ASSERT_TRUE(H().ClickElement("Save"));
  H().Frame(2);
  ASSERT_TRUE(H().ClickElement(ChoiceButtonName(0)));
  H().Frame(2);
  ASSERT_EQ(MessageOnDisk(), "Second");
  ASSERT_EQ(ReadText(markPath), written) << "the mark names the first set";
  const fs::path secondSet = KeepGames("second set");
  const fs::path markInGames =
      fs::relative(fs::weakly_canonical(markPath), fs::weakly_canonical(H().Folder().Path() / "Games"));

  const std::string title = written.substr(0, written.find('\n') + 1);
  const std::string size = RequestValue(written, "size");
  const std::string crc = RequestValue(written, "crc32");
  std::string upperCrc = crc;
  UpperCase(upperCrc);
  ASSERT_NE(upperCrc, crc) << "a CRC of digits only has no case to change";
  const std::string withUpperCrc = ReplaceAll(written, crc, upperCrc);
  const std::string cutInCrc = written.substr(0, written.size() - 5);
  const std::string crlf = ReplaceAll(written, "\n", "\r\n");
  const struct {
    const char* name;
    const fs::path& games;
    std::string mark;
    ENotice told;
    EStands stands = EStands::kFile;
    bool resend = false;
  } rows[] = {
      {"as written", secondSet, written, ENotice::kUnsentReplacing},
      {"empty", secondSet, "", ENotice::kMayNotHaveGone, EStands::kFile, true},
      // The first three lines are all a mark of an older program holds: it
      // names no file, so it is trusted whatever file lies beside it, as
      // the games that program stored need.
      {"without its size and CRC lines", secondSet, written.substr(0, written.find("size = ")), ENotice::kNothing},
      {"cut inside the CRC line", secondSet, cutInCrc, ENotice::kUnsentReplacing},
      {"cut inside the CRC line, beside the first set", firstSet, cutInCrc, ENotice::kUnsentReplacing},
      {"the CRC in upper case", secondSet, withUpperCrc, ENotice::kUnsentReplacing},
      {"the CRC in upper case, beside the first set", firstSet, withUpperCrc, ENotice::kNothing},
      {"a size of 13 digits", secondSet,
       ReplaceAll(written, "size = " + size, "size = " + std::string(13 - size.size(), '0') + size),
       ENotice::kUnsentReplacing},
      {"a NUL byte inside the CRC line", secondSet, ReplaceAll(written, crc, crc.substr(0, 4) + '\0' + crc.substr(4)),
       ENotice::kUnsentReplacing},
      {"over 4 KiB", secondSet, written + std::string(kMaxOrdersSentMarkBytes, '\n'), ENotice::kMayNotHaveGone},
      {"without its title", secondSet, written.substr(title.size()), ENotice::kMayNotHaveGone},
      {"naming another CRC", secondSet, ReplaceAll(written, crc, crc == "00000000" ? "00000001" : "00000000"),
       ENotice::kUnsentReplacing},
      {"with CRLF line ends", secondSet, crlf, ENotice::kUnsentReplacing},
      {"with CRLF line ends, beside the first set", firstSet, crlf, ENotice::kNothing},
      {"with its lines given twice", secondSet, written + written, ENotice::kUnsentReplacing},
      // Whatever stands there kept a mark from being written or lost it:
      // a set may have gone. A pipe or a socket is replaced by the mark of
      // the next mail; a folder stays in its way.
      {"made a folder", secondSet, "", ENotice::kMayNotHaveGone, EStands::kFolder},
      {"made a pipe", secondSet, "", ENotice::kMayNotHaveGone, EStands::kPipe, true},
      {"made a socket", secondSet, "", ENotice::kMayNotHaveGone, EStands::kSocket},
      // A link is not opened, wherever it leads: one to nothing stands there
      // as any other entry does, and is replaced by the mark of the next mail.
      {"made a link to nothing", secondSet, "", ENotice::kMayNotHaveGone, EStands::kLinkToNothing, true},
      {"made a link to a letter", secondSet, "", ENotice::kMayNotHaveGone, EStands::kLinkToLetter},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path games = keep_.Path() / (std::string("mark ") + row.name);
    fs::copy(row.games, games, fs::copy_options::recursive);
    ASSERT_TRUE(fs::is_regular_file(games / markInGames));
    changeGames_ = [&](const fs::path& copied) {
      ASSERT_TRUE(PutInPlaceOfMark(copied / markInGames, row.stands, row.mark)) << std::strerror(errno);
    };

    Run("", games);
    ASSERT_EQ(H().ScreenName(), "Intro Screen");
    const std::string shown = H().DrawnJoined();
    // The mark itself may be a link to nothing: only the folders above it
    // are found.
    const fs::path markHere = H().Folder().Path() / "Games" / markInGames;
    const std::string orders = fs::canonical(markHere.parent_path()).string() + "/";
    const std::string notSent = "The orders of turn 2 of the game by e-mail \"infantry\" were not sent to the game "
                                "server.";
    const std::string replacing = notSent + " Other orders for that turn were mailed on " +
                                  SentTimeText(*first->when) + "; these replace them once sent.";
    const std::string mayNotHaveGone =
        "The orders of turn 2 of the game by e-mail \"infantry\" may not have been sent to the game server: the file " +
        orders + "orders1_Ginfantry_T2.sent, which tells whether they were mailed, cannot be read. Send them with "
        "Turn Requests: type infantry and press Resend Orders. Or mail the file " + orders +
        "orders1_Ginfantry_T2.dvx as an attachment to orders@vorhelm.example.net yourself.";
    EXPECT_EQ(H().Manager().IsQuestionShown(), row.told != ENotice::kNothing) << shown;
    EXPECT_EQ(Contains(shown, notSent), row.told == ENotice::kUnsent || row.told == ENotice::kUnsentReplacing)
        << shown;
    EXPECT_EQ(Contains(shown, replacing), row.told == ENotice::kUnsentReplacing) << shown;
    EXPECT_EQ(ShownIgnoringBlanks(shown, mayNotHaveGone), row.told == ENotice::kMayNotHaveGone) << shown;
    if (!row.resend) continue;

    // Sent as the notice tells, the set is mailed, and the start after
    // tells nothing more of it.
    const std::string mail = ResendFromTheNotice();
    ASSERT_FALSE(mail.empty());
    EXPECT_EQ(RequestValue(AttachedRequest(mail), "message"), "Second");
    // Another set may have gone before: the mail says this one replaces it.
    EXPECT_EQ(HeaderValue(mail, "Subject"),
              "Drannoc Vorhelm game infantry, turn 2: orders of player 1, replacing the orders sent before");
    Run("", KeepGames(std::string("resent, ") + row.name));
    EXPECT_FALSE(H().Manager().IsQuestionShown()) << H().DrawnJoined();
  }
}

// Each text of the frame drawn inside the window.
void ExpectDrawnWithin(const testing_screens::ScreenHarness& harness, float width, float height) {
  for (const testing_fonts::DrawnText& drawn : harness.DrawnRuns()) {
    EXPECT_TRUE(drawn.x >= 0.0f && drawn.x < width && drawn.y >= 0.0f && drawn.y < height)
        << "\"" << drawn.text << "\" drawn at " << drawn.x << ", " << drawn.y;
  }
}

// A folder stands where the mark of the first set was, so no mark can be
// written there. Mailed from the Send Orders screen, or again by Resend
// Orders from Turn Requests after the next start told the set as one that
// may not have gone, the orders go, and the window says so together with
// the mark that could not be written and what to do, in the player's
// language and whole on a 1024 x 768 screen: no screen says they were
// plainly sent. The start after tells them again as a set that may not
// have gone; once the folder is removed as told, Resend Orders notes the
// mail, and the start after that tells nothing.
TEST_F(OrdersMarkFaultsTest, AMailWhoseMarkCannotBeWrittenIsToldNotShownAsSent) {
  ASSERT_NO_FATAL_FAILURE(MailTheFirstSetAndComeBack());
  const std::string ordersFile = TGame::Instance()->GetSession()->OrdersFileName();
  const fs::path markPath = platform::ResolvePath(OrdersSentMarkName(ordersFile));
  const fs::path markInGames =
      fs::relative(fs::weakly_canonical(markPath), fs::weakly_canonical(H().Folder().Path() / "Games"));
  const fs::path firstSet = KeepGames("first set");
  const auto told = [](const std::string& mark) {
    return "The orders were mailed to the game server, but the file " + mark +
           ", which tells that they were mailed, could not be written, so the next start cannot tell that they "
           "went. Remove what stands under that name (a folder, say) or make room on the disk, then send them "
           "again with Turn Requests: type infantry and press Resend Orders, so that the mail is noted.";
  };

  {
    SCOPED_TRACE("Send on the Send Orders screen");
    ASSERT_TRUE(PutInPlaceOfMark(markPath, EStands::kFolder, ""));
    TLoopbackMail taking(H(), "second", false);
    PointMailAt(taking.Port());
    // The mark tells nothing of a set before: the player is asked first.
    ASSERT_NO_FATAL_FAILURE(SendAgreeingToTheQuestion("Second"));
    ASSERT_EQ(taking.MailCount(), 1);
    EXPECT_EQ(RequestValue(AttachedRequest(taking.Mail(1)), "message"), "Second");
    EXPECT_EQ(H().ScreenName(), "Send Orders Screen");
    ASSERT_TRUE(H().Manager().IsQuestionShown());
    const std::string mark = fs::canonical(markPath).string();
    EXPECT_EQ(H().Manager().GetQuestionText(), told(mark));
    EXPECT_TRUE(ShownIgnoringBlanks(H().DrawnJoined(), told(mark))) << H().DrawnJoined();
    EXPECT_TRUE(Contains(Log(), "The orders went, but their mark ")) << Log();
  }

  const struct {
    const char* language;
    bool english;
  } rows[] = {{"ENG", true}, {"DEU", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.language);
    settings_ = std::string("[APP]\n  SMTPServer = NotSet\n  Language = ") + row.language +
                "\n  WindowWidth = 1024\n  WindowHeight = 768\n";
    const fs::path games = keep_.Path() / (std::string("folder for a mark, ") + row.language);
    fs::copy(firstSet, games, fs::copy_options::recursive);
    ASSERT_TRUE(PutInPlaceOfMark(games / markInGames, EStands::kFolder, ""));

    Run("", games);
    ASSERT_EQ(H().ScreenName(), "Intro Screen");
    const fs::path inGames = H().Folder().Path() / "Games" / markInGames;
    const std::string mark = fs::canonical(inGames).string();
    ASSERT_TRUE(H().Manager().IsQuestionShown());
    EXPECT_TRUE(Contains(H().Manager().GetQuestionText(), mark)) << H().Manager().GetQuestionText();
    const std::string mail = ResendFromTheNotice();
    ASSERT_FALSE(mail.empty());
    EXPECT_EQ(RequestValue(AttachedRequest(mail), "message"), "First");
    EXPECT_EQ(H().ScreenName(), "Game Manager");
    ASSERT_TRUE(H().Manager().IsQuestionShown());
    const std::string expected =
        row.english ? told(mark) : ReplaceAll(ReplaceAll(LanguageText("@3231"), "%g", "infantry"), "%m", mark);
    EXPECT_EQ(H().Manager().GetQuestionText(), expected);
    H().Frame();
    EXPECT_TRUE(ShownIgnoringBlanks(H().DrawnJoined(), expected)) << H().DrawnJoined();
    ExpectDrawnWithin(H(), 1024.0f, 768.0f);
    EXPECT_TRUE(Contains(Log(), "The orders went again, but their mark could not be written")) << Log();
    EXPECT_TRUE(fs::is_directory(inGames));

    Run("", KeepGames(std::string("resent, ") + row.language));
    const fs::path stillThere = H().Folder().Path() / "Games" / markInGames;
    ASSERT_TRUE(H().Manager().IsQuestionShown());
    EXPECT_TRUE(Contains(H().Manager().GetQuestionText(), fs::canonical(stillThere).string()))
        << H().Manager().GetQuestionText();
    if (row.english) {
      EXPECT_TRUE(Contains(H().Manager().GetQuestionText(), "may not have been sent"));
    }

    ASSERT_TRUE(fs::remove(stillThere));
    ASSERT_FALSE(ResendFromTheNotice().empty());
    EXPECT_EQ(H().ScreenName(), "Sent Orders Ok Screen");
    EXPECT_FALSE(H().Manager().IsQuestionShown()) << H().Manager().GetQuestionText();
    Run("", KeepGames(std::string("noted, ") + row.language));
    EXPECT_FALSE(H().Manager().IsQuestionShown()) << H().Manager().GetQuestionText();
  }
}

// The mark's name as the window shows it: the folders above it found as
// they are, the name itself not followed (it may be a link).
std::string ShownMark(const fs::path& mark) { return (fs::canonical(mark.parent_path()) / mark.filename()).string(); }

// Before any set of the turn was mailed, something stands under the mark's
// name that no mark is, or a mark that does not read: Send asks first, and
// the question says that the mark cannot be read, not that orders were
// sent, in the player's language. Agreed to, the orders go, and the mail
// says that they replace any sent before.
TEST_F(OrdersMarkFaultsTest, ASendBesideAMarkThatCannotBeReadAsksSo) {
  Run(battle_screens::ServerGame().ResultsFile(0));
  const fs::path unsent = KeepGames("none sent");
  const std::string english =
      "Orders for turn 2 may have been sent before: the file %m, which tells whether they were mailed, cannot be "
      "read. Send these orders? Their mail says that they replace any sent before.";
  const struct {
    const char* name;
    EStands stands;
    const char* language;
  } rows[] = {
      {"a link to nothing", EStands::kLinkToNothing, "ENG"},
      {"a link to a letter", EStands::kLinkToLetter, "ENG"},
      {"a folder", EStands::kFolder, "ENG"},
      {"a pipe", EStands::kPipe, "ENG"},
      {"an empty file", EStands::kFile, "ENG"},
      {"a link to nothing, in German", EStands::kLinkToNothing, "DEU"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    settings_ = LanguageSettings(row.language);
    Run(battle_screens::TwoTurnGame().ResultsFile(0, 1), unsent);
    ASSERT_NO_FATAL_FAILURE(OnToTheOrdersScreen());
    const fs::path markPath =
        platform::ResolvePath(OrdersSentMarkName(TGame::Instance()->GetSession()->OrdersFileName()));
    ASSERT_TRUE(PutInPlaceOfMark(markPath, row.stands, "")) << std::strerror(errno);
    TLoopbackMail taking(H(), "mails", false);
    PointMailAt(taking.Port());
    TypeMessage(H(), "First");
    ASSERT_TRUE(H().ClickElement("Send"));
    H().Frame(2);
    ASSERT_TRUE(H().Manager().IsQuestionShown()) << H().DrawnJoined();
    ASSERT_EQ(taking.MailCount(), 0);
    const std::string asked = std::string(row.language) == "ENG" ? english : LanguageText("@3232");
    EXPECT_EQ(H().Manager().GetQuestionText(), Filled(asked, {{"%t", "2"}, {"%m", ShownMark(markPath)}}));

    ASSERT_TRUE(H().ClickElement(ChoiceButtonName(0)));
    H().Frame(3);
    ASSERT_EQ(taking.MailCount(), 1);
    EXPECT_EQ(HeaderValue(taking.Mail(1), "Subject"),
              "Drannoc Vorhelm game infantry, turn 2: orders of player 1, replacing the orders sent before");
  }
}

// The first set for a turn is mailed while a folder stands in its mark's
// place: the window says the mark could not be written. The player removes
// the folder as told and sends again from the same screen: the mail goes,
// its mark is written, and the window says that the orders were sent.
TEST_F(OrdersMarkFaultsTest, ASendAfterTheMarksPlaceIsClearedIsShownAsSent) {
  Run(battle_screens::ServerGame().ResultsFile(0));
  Run(battle_screens::TwoTurnGame().ResultsFile(0, 1), KeepGames("none sent"));
  ASSERT_NO_FATAL_FAILURE(OnToTheOrdersScreen());
  const std::string ordersFile = TGame::Instance()->GetSession()->OrdersFileName();
  const fs::path markPath = platform::ResolvePath(OrdersSentMarkName(ordersFile));
  ASSERT_TRUE(PutInPlaceOfMark(markPath, EStands::kFolder, ""));
  TLoopbackMail taking(H(), "mails", false);
  PointMailAt(taking.Port());
  ASSERT_NO_FATAL_FAILURE(SendAgreeingToTheQuestion("First"));
  ASSERT_EQ(taking.MailCount(), 1);
  ASSERT_EQ(H().ScreenName(), "Send Orders Screen");
  ASSERT_TRUE(H().Manager().IsQuestionShown());
  ASSERT_TRUE(Contains(H().Manager().GetQuestionText(), "could not be written")) << H().Manager().GetQuestionText();
  ASSERT_TRUE(H().ClickElement(ChoiceButtonName(0)));
  H().Frame();

  ASSERT_TRUE(fs::remove(markPath));
  ASSERT_TRUE(H().ClickElement("Send"));
  H().Frame(3);
  ASSERT_EQ(taking.MailCount(), 2);
  EXPECT_EQ(H().ScreenName(), "Sent Orders Ok Screen");
  EXPECT_FALSE(H().Manager().IsQuestionShown()) << H().Manager().GetQuestionText();
  const std::optional<TOrdersSentMark> mark = ReadOrdersSentMark(ordersFile);
  ASSERT_TRUE(mark.has_value());
  EXPECT_TRUE(mark->fileMailed);
}

}  // namespace
