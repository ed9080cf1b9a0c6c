// The command rows of the screen manager, the intro screen and the tutorial
// menu: each name builds the right kind of command against the real
// targets, and a screen command on a screen of another class is null.
#include "screens/commands/screen_rows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/log.h"
#include "screens/bounty_screen.h"
#include "screens/commands/game_command_table.h"
#include "screens/screen_manager.h"
#include "screens/send_screens.h"
#include "session/game.h"
#include "support/screen_harness.h"
#include "ui/commands/command.h"
#include "ui/commands/command_interpreter.h"

namespace {

using testing_screens::ScreenHarness;

// The three outcomes the tests tell apart for a built command; which row object made it is not
// checked.
enum class Kind { kCallback, kArgument, kNull };

// IsNull is asked first, so a null command counts as kNull whatever its AsArgumentCommand would
// give. The cast only allows the call on a const reference.
Kind KindOf(const TCommand& command) {
  if (command.IsNull()) return Kind::kNull;
  return const_cast<TCommand&>(command).AsArgumentCommand() != nullptr ? Kind::kArgument : Kind::kCallback;
}

// Wraps the line in a one-section script and runs that section with the given screen as its
// target. The interpreter ends with this call, while the returned command belongs to the caller. A
// command bound to the screen must not outlive it.
std::unique_ptr<TCommand> Build(TScreen& screen, const std::string& line) {
  TGameCommandInterpreter interpreter(GetGameCommandTable(), &screen, nullptr, "[Script]\n" + line + "\n");
  return interpreter.Run("Script");
}

// Whole lists are compared, so a missing row, an extra one or one in another place fails. A new
// row must therefore be added here too, where iteration over the rows meets it.
TEST(ScreenRowsTest, EachTargetGetsItsRows) {
  TCommandRows manager;
  TCommandRows intro;
  TCommandRows tutorial;
  AddScreenManagerRows(manager);
  AddIntroScreenRows(intro);
  AddTutorialMenuRows(tutorial);
  auto names = [](const TCommandRows& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(row.first);
    return out;
  };
  EXPECT_EQ(names(manager), (std::vector<std::string>{"Back", "LeaveBeforeBattle", "LeaveDesignerForm", "LeaveHandOver", "SetNextInterface"}));
  EXPECT_EQ(names(intro), (std::vector<std::string>{"AskQuitGame", "BountyScreen", "IssueChallenge", "QuitGame",
                                                    "SavePlayerInfo",
                                                    "SetPassword", "SetPlayerName", "SetPrimaryEmail",
                                                    "ValidateLeaveIntro"}));
  EXPECT_EQ(names(tutorial), std::vector<std::string>{"QuitTutorial"});
}

// One script line, with its arguments after the bar, and the kind expected on the intro screen and
// on a plain TScreen.
struct RowCase {
  const char* line;
  Kind onIntro;
  Kind elsewhere;
};

TEST(ScreenRowsTest, IntroCommandsBindOnlyToAnIntroScreen) {
  // The last three lines expect a command on both screens, since their rows do not depend on the
  // screen's class. The others must turn null on the plain screen.
  const std::vector<RowCase> cases = {
      {"QuitGame", Kind::kCallback, Kind::kNull},        {"AskQuitGame", Kind::kCallback, Kind::kNull},
      {"SetPlayerName", Kind::kArgument, Kind::kNull},
      {"SetPrimaryEmail", Kind::kArgument, Kind::kNull}, {"SetPassword", Kind::kArgument, Kind::kNull},
      {"ValidateLeaveIntro", Kind::kCallback, Kind::kNull}, {"SavePlayerInfo", Kind::kCallback, Kind::kNull},
      {"IssueChallenge", Kind::kCallback, Kind::kNull},  {"BountyScreen", Kind::kCallback, Kind::kNull},
      {"SetNextInterface | Start Screen", Kind::kArgument, Kind::kArgument},
      {"Back", Kind::kCallback, Kind::kCallback},         {"QuitTutorial", Kind::kCallback, Kind::kCallback},
  };
  ScreenHarness harness;
  // The first frame makes the switch to the intro screen; before it, Screen() would still be the
  // empty starting screen.
  harness.Frame();
  TScreen& intro = harness.Screen();
  // Bears a real screen's name but is of the base class, so the class and not the name decides
  // what binds. It is never handed to the manager.
  TScreen plain("Start Screen");
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.line);
    // The command Build returns lives until the end of the full expression, so the reference
    // KindOf takes stays valid.
    EXPECT_EQ(KindOf(*Build(intro, c.line)), c.onIntro);
    EXPECT_EQ(KindOf(*Build(plain, c.line)), c.elsewhere);
  }
}

// The text of an edit box reaches the account through the argument.
TEST(ScreenRowsTest, TheSettersHandTheTextToTheAccount) {
  ScreenHarness harness;
  harness.Frame();
  // The pointer to member lets one loop read back a different account field for each command.
  struct Setter {
    const char* name;
    std::string TPlayerData::*field;
  };
  for (const Setter& setter : {Setter{"SetPlayerName", &TPlayerData::playerName},
                               Setter{"SetPrimaryEmail", &TPlayerData::emailAddress},
                               Setter{"SetPassword", &TPlayerData::password}}) {
    SCOPED_TRACE(setter.name);
    std::unique_ptr<TCommand> command = Build(harness.Screen(), setter.name);
    TArgumentCommand* argument = command->AsArgumentCommand();
    ASSERT_NE(argument, nullptr);
    argument->SetArgument(std::string("typed text"));
    argument->Execute();
    EXPECT_EQ(TGame::Instance()->GetPlayerData().*setter.field, "typed text");
    // Starts at -1 so that the 0 expected below can only have been written by GetResult.
    int32_t result = -1;
    argument->GetResult(result);
    EXPECT_EQ(result, 0);
  }
}

TEST(ScreenRowsTest, SetNextInterfaceRequestsTheScreenOfItsLine) {
  ScreenHarness harness;
  harness.Frame();
  // The second part of the line names the screen; the third must change nothing.
  std::unique_ptr<TCommand> command = Build(harness.Screen(), "SetNextInterface | Tutorial Menu | ignored");
  // Executing only records the request, so the name is checked before the frame that makes the
  // switch.
  command->Execute();
  EXPECT_EQ(harness.Manager().GetRequestedName(), "Tutorial Menu");
  harness.Frame();
  EXPECT_EQ(harness.ScreenName(), "Tutorial Menu");
  // Back finds the intro screen in the history, where the switch above left it.
  Build(harness.Screen(), "Back")->Execute();
  harness.Frame();
  EXPECT_EQ(harness.ScreenName(), "Intro Screen");
}

// A misplaced intro command on another screen's section builds as null: the
// click does nothing at all.
TEST(ScreenRowsTest, AMisplacedScreenCommandDoesNothing) {
  ScreenHarness harness;
  harness.Frame();
  harness.Manager().RequestScreen("Start Screen");
  harness.Frame();
  // The assertion proves that the element exists and was clicked, so the quiet that follows comes
  // from its null command and not from a missed click.
  ASSERT_TRUE(harness.ClickElement("Misplaced"));
  EXPECT_FALSE(harness.Manager().IsDialogueShown());
  EXPECT_FALSE(harness.Manager().IsSwitchPending());
  harness.Frame();
  EXPECT_EQ(harness.ScreenName(), "Start Screen");
}

// The send screens share their cancel, send and message commands; each of
// the others belongs to one screen class, as the invitation's do.
TEST(ScreenRowsTest, MailScreenCommandsBindOnlyToTheirScreens) {
  struct MailCase {
    const char* line;
    Kind onSend;
    Kind onSendOrders;
    Kind onBounty;
  };
  const std::vector<MailCase> cases = {
      {"CancelSend", Kind::kCallback, Kind::kCallback, Kind::kNull},
      {"Send", Kind::kCallback, Kind::kCallback, Kind::kNull},
      {"SetMessage", Kind::kArgument, Kind::kArgument, Kind::kNull},
      {"SetOrdersMessage", Kind::kArgument, Kind::kArgument, Kind::kNull},
      {"SaveChallenge", Kind::kCallback, Kind::kNull, Kind::kNull},
      {"SendOrdersEmail", Kind::kNull, Kind::kCallback, Kind::kNull},
      {"SaveOrders", Kind::kNull, Kind::kCallback, Kind::kNull},
      {"CancelSendOrders", Kind::kNull, Kind::kCallback, Kind::kNull},
      {"SendBountyChallenge", Kind::kNull, Kind::kNull, Kind::kCallback},
      {"SetBountyAddress", Kind::kNull, Kind::kNull, Kind::kArgument},
      {"SetBountyMessage", Kind::kNull, Kind::kNull, Kind::kArgument},
  };
  ScreenHarness harness;
  harness.Frame();
  // These screens are built directly, without the manager, because binding needs only an object of
  // the right class.
  TSendScreen send;
  TSendOrdersScreen orders;
  TBountyScreen bounty;
  for (const MailCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(KindOf(*Build(send, c.line)), c.onSend);
    EXPECT_EQ(KindOf(*Build(orders, c.line)), c.onSendOrders);
    EXPECT_EQ(KindOf(*Build(bounty, c.line)), c.onBounty);
    // The intro screen is a fourth target without a column of its own, as every line must be null
    // there.
    EXPECT_EQ(KindOf(*Build(harness.Screen(), c.line)), Kind::kNull);
  }
}

}  // namespace
