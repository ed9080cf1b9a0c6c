/*
 * Checks the request texts built from a game record against texts spelled out in full, so a moved
 * key or a lost blank fails. The fixture fills one record, and the tests change it or a copy
 * before handing it to the builders. A value that a request cannot carry gives an empty text and
 * fills a TRequestRefusal, which RequestRefusalText turns into the sentence the player reads. Line
 * breaks in the message are the exception: they are replaced and the request is still built.
 */
#include "session/server_requests.h"

#include <gtest/gtest.h>

#include <string>

#include "app/version_info.h"
#include "sim/game_record.h"
#include "support/temp_folder.h"

namespace {

class ServerRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Version info is held for the whole process, so it is dropped before and after each test to
    // keep one test's copy from reaching the next.
    DestroyVersionInfo();
    record_.SetPlayerName("Anna");
    record_.SetPassword("pw");
    record_.SetPlayerEmail("anna@example.org");
    record_.SetOpponentName("Bors");
    record_.SetOpponentEmail("bors@example.org");
    record_.SetMatchType("Ranked");
    record_.SetScenarioType("HQ");
    // The leading blank is deliberate: it must survive into the request, where the line reads "map
    // =  Outpost" with two blanks.
    record_.SetMapName(" Outpost");
    record_.SetFP(40);
    record_.SetMaxCost(10);
    record_.SetTurns(20);
    record_.SetClock(30);
    record_.SetGameId("00000042");
    record_.SetMessage("hello");
  }

  void TearDown() override { DestroyVersionInfo(); }

  // The program's lines as every request writes them.
  static std::string Program(bool withLanguage) {
    // Platform, version and language are taken from the running program, so the expected texts
    // hold wherever the test is built. The three start requests carry the language line; orders,
    // lastTurn and allTurns do not.
    const TVersionInfo& info = *GetVersionInfo()->Get();
    std::string text = "gameName = dvx\nplatform = " + info.GetPlatform() + "\nversion = " + info.GetVersionTag() + "\n";
    if (withLanguage) text += "language = " + info.GetLanguage() + "\n";
    return text;
  }

  // No referral or bounty file in an empty folder.
  TTempFolder folder_;
  TGameRecord record_;
};

TEST_F(ServerRequestTest, TextsMatchTheirLayoutByteForByte) {
  // The second blank before the password belongs to the layout, since the record's password is
  // plain "pw".
  const std::string account = "playerName = Anna\npassword =  pw\nplayerEmail = anna@example.org\n";
  const std::string end = "~#{VISK}#~=";
  EXPECT_EQ(BuildStartRequest(record_),
            "\nmessage = hello\nactionReq = start\n" + Program(true) + account +
                "opponentName = Bors\nopponentEmail = bors@example.org\nfindOpponent = no\nmatchType = Ranked\n"
                "scenario = HQ\nmap =  Outpost\nforcePoints = 40\nmaxForcePointsPerUnit = 10\nturnLimit = 20\n"
                "timeLimit = 30\nreferral = 100\nbountyHunter = \n" + end);
  // Turn and player are passed counting from 0 and written counting from 1: turn 2 becomes "turn =
  // 3" and player 0 becomes "playerNum = 1".
  EXPECT_EQ(BuildOrdersRequest(record_, 3 - 1, 0),
            "\nmessage = hello\nactionReq = orders\n" + Program(false) + account +
                "playerNum = 1\ngame_id = 00000042\nturn = 3\nconceded = false\n" + end);
  // These two requests keep the playerNum and turn keys but leave their values empty, with the
  // blank after the equals sign still there.
  const std::string turnLines = "playerNum = \ngame_id = 00000042\nturn = \n" + end;
  EXPECT_EQ(BuildLastTurnRequest(record_), "\nmessage = hello\nactionReq = lastTurn\n" + Program(false) + account + turnLines);
  EXPECT_EQ(BuildAllTurnsRequest(record_), "\nmessage = hello\nactionReq = allTurns\n" + Program(false) + account + turnLines);
  // A free start identifies the player by e-mail address alone, without name or password.
  EXPECT_EQ(BuildFreeStartRequest(record_), "\nmessage = hello\nactionReq = freeStart\n" + Program(true) +
                                                "playerEmail = anna@example.org\nreferral = 100\n" + end);
  EXPECT_EQ(BuildBountyStartRequest(record_),
            "\nmessage = hello\nactionReq = bountyStart\n" + Program(true) + account + end);
}

TEST_F(ServerRequestTest, AChallengeOfTheBountyIsABountyRequest) {
  // The mixed case shows that the opponent's name is matched whatever its letter case.
  record_.SetOpponentName("BoUnTy");
  EXPECT_EQ(BuildStartRequest(record_), BuildBountyStartRequest(record_));
}

// The player is told which text was refused, quoted so that it cannot
// steer what shows it (a password is never shown), what in it a request
// cannot carry, and where to change it.
TEST_F(ServerRequestTest, ValuesThatWouldBreakTheLayoutAreRefused) {
  const std::string account = " of the Player account, on the screen the game opens with, press Save and try again.";
  // The setter is a member pointer, so one loop can put a bad value into a different field for
  // each case.
  struct Case {
    const char* what;
    void (TGameRecord::*set)(const std::string&);
    std::string value;
    std::string told;
  };
  // Control characters are shown as one blank each, so ESC and BEL in the address leave "a ]0;x
  // ~#{VISK}#~= @b". When a value has two faults, both are named. The message case also holds a
  // line break, but only its end marker is reported.
  const Case cases[] = {
      {"LF in a name", &TGameRecord::SetPlayerName, "Anna\nactionReq = start",
       "your name \"Anna actionReq = start\" holds a line break, which a request cannot carry. Change it in the box "
       "Name" + account},
      {"CR in a password", &TGameRecord::SetPassword, "p\rw",
       "your password holds a line break, which a request cannot carry. Change it in the box Password" + account},
      {"OSC and end marker in an address", &TGameRecord::SetPlayerEmail, "a\x1b]0;x\x07~#{VISK}#~=\n@b",
       "your e-mail address \"a ]0;x ~#{VISK}#~= @b\" holds a line break and the mark \"~#{VISK}#~=\" that ends a "
       "request, which a request cannot carry. Change it in the box E-mail" + account},
      {"end marker in an id", &TGameRecord::SetGameId, "1~#{VISK}#~=2",
       "the game's id \"1~#{VISK}#~=2\" holds the mark \"~#{VISK}#~=\" that ends a request, which "
       "a request cannot carry. Change it where it was given and try again."},
      {"end marker in a message", &TGameRecord::SetMessage, "x\n\x1b[2J~#{VISK}#~=",
       "the message \"x  [2J~#{VISK}#~=\" holds the mark \"~#{VISK}#~=\" that ends a request, which a request cannot "
       "carry. Change it in the message box and send again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case leaves exactly one bad value in the record, so the refusal can
    // only be about that one.
    TGameRecord record = record_;
    (record.*c.set)(c.value);
    TRequestRefusal orders;
    EXPECT_EQ(BuildOrdersRequest(record, 0, 0, &orders), "");
    EXPECT_EQ(RequestRefusalText(orders), c.told);
    // A separate refusal object shows that the second builder fills in its own, not one left over
    // from the orders request.
    TRequestRefusal lastTurn;
    EXPECT_EQ(BuildLastTurnRequest(record, &lastTurn), "");
    EXPECT_EQ(RequestRefusalText(lastTurn), c.told);
  }
}

TEST_F(ServerRequestTest, LineBreaksOfTheMessageBecomeBlanks) {
  // CR and LF are replaced one by one, so the pair becomes two blanks. The 30 characters compared
  // reach into the next key, which proves that no line break is left in between.
  record_.SetMessage("two\r\nlines");
  const std::string text = BuildOrdersRequest(record_, 0, 1);
  EXPECT_EQ(text.compare(0, 30, "\nmessage = two  lines\nactionRe"), 0) << text;
  EXPECT_NE(text.find("playerNum = 2\n"), std::string::npos);
}

}  // namespace
