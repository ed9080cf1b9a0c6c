/*
 * Holds the command line's help text and sorts the arguments into help, refusal or run. The two
 * functions share no state and can be called in any order. UsageRequestOf only classifies and
 * names the offending option; ProgramUsage supplies the text, taking the server's form from
 * ServerUsage so that it is worded in one place.
 */
#include "program/program_usage.h"

#include "app/text_utils.h"
#include "session/server_mode.h"

std::string ProgramUsage() {
  // The server's line must begin with the 7 characters "usage: ", because substr drops that many
  // by count without looking at them. The 7 blanks put before it line it up under the first form.
  // A text shorter than 7 characters would make substr throw.
  return "usage: dvx [SETTING...] [TURNFILE | hotseat | designer | buildgame<GAME>]\n"
         "       " +
         ServerUsage().substr(std::string("usage: ").size()) +
         "\n"
         "       dvx --arttool [DATAFOLDER]\n"
         "       dvx --help | -h\n"
         "\n"
         "  (nothing)            open the intro screen\n"
         "  /PATH/results1_G<game>_T<turn>.dvx\n"
         "                       open a turn file the game server mailed (an absolute\n"
         "                       path: the program works in its own folder); a packed\n"
         "                       game file rebuilds the game it holds\n"
         "  hotseat              a game for two players at this computer\n"
         "  designer             the map designer\n"
         "  buildgame<GAME>      rebuild a game from its results files in Games/\n"
         "  --server             compute a game as the game server does, without a window\n"
         "  --arttool            derive the 2D display's art from the 3D art\n"
         "\n"
         "Settings (commas or blanks between them):\n"
         "  noworkingdirectory   stay in the current folder, not the program's own\n"
         "  logging              standard error goes to Logs/BugSearch.log\n"
         "  seed=N               seed the game's random numbers\n"
         "  unitTest             run the program's self-tests\n"
         "  referral=NAME        write VorhelmDocs/referral.dat and exit\n"
         "  emailaddress=ADDRESS mail the game files to this orders mailbox\n"
         "\n"
         "Environment: DVX_HEADLESS=1 runs without a window, DVX_QUIT_AFTER_FRAMES=N\n"
         "closes it after N frames, DVX_SCREENSHOT=FILE.png saves the last frame.\n";
}

EUsageRequest UsageRequestOf(const std::vector<std::string>& arguments, std::string& unknown) {
  EUsageRequest request = EUsageRequest::kRun;
  for (const std::string& argument : arguments) {
    // A blank argument trims to the empty text, which the test below has to skip before it calls
    // front().
    const std::string option = TrimText(argument);
    // Help wins wherever it stands. For "--foo --help" the unknown option is already stored when
    // kHelp is returned, so that text has meaning only with kUnknownOption.
    if (option == "--help" || option == "-h") return EUsageRequest::kHelp;
    // The entry options are answered where they stand (first, or refused as
    // late); any other word of this form is no option the program knows.
    if (option.empty() || option.front() != '-' || option == "--server" || option == "--arttool") continue;
    // Only the first unknown option is kept, and the loop goes on because a later "--help" still
    // changes the answer.
    if (request == EUsageRequest::kRun) {
      unknown = option;
      request = EUsageRequest::kUnknownOption;
    }
  }
  return request;
}
