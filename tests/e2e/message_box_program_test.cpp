// The program's message boxes on an X server where SDL's own box cannot be
// drawn (an Xvfb without the core fonts it asks for), so that the X
// toolkit's message program stands in: a termination signal ends the run
// while such a box is open, and the box with it. The test starts an Xvfb of
// its own; it is skipped where there is none, or where SDL's box draws.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "support/headless_run.h"
#include "support/program_copy.h"
#include "support/temp_folder.h"
#include "support/x_server.h"

namespace {

namespace fs = std::filesystem;
using x_server::Runs;
using x_server::WaitFor;

// The child of the process that runs the program of the name; 0 for none.
pid_t ChildRunning(pid_t parent, const std::string& name) {
  DIR* processes = opendir("/proc");
  if (processes == nullptr) return 0;
  pid_t found = 0;
  while (const dirent* entry = readdir(processes)) {
    const pid_t process = static_cast<pid_t>(std::atoi(entry->d_name));
    if (process <= 0) continue;
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const std::size_t open = line.find('(');
    const std::size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 4 >= line.size()) continue;
    // "pid (comm) state ppid ..."
    const pid_t itsParent = static_cast<pid_t>(std::atoi(line.c_str() + line.find(' ', close + 2) + 1));
    if (itsParent == parent && line.substr(open + 1, close - open - 1) == name && line[close + 2] != 'Z') {
      found = process;
      break;
    }
  }
  closedir(processes);
  return found;
}

// The exit status of a child that has ended; -1 for one ended by a signal,
// -2 for one that runs on.
int ExitStatusOnceEnded(pid_t child) {
  int status = 0;
  const bool ended = WaitFor([&] { return waitpid(child, &status, WNOHANG) == child; });
  if (!ended) return -2;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class MessageBoxProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    if (access("/usr/bin/Xvfb", X_OK) != 0 || access("/usr/bin/xmessage", X_OK) != 0) {
      GTEST_SKIP() << "no Xvfb or no xmessage here";
    }
    program_ = test_program::CopyProgramWithData(folder_.Path());
    folder_.Write("bin/Configs/UserData.cfg", "# the player's settings\n[APP]\n  Language = ENG\n");
    x_ = std::make_unique<x_server::TXServer>();
    ASSERT_FALSE(x_->Display().empty()) << "the X server did not start";
  }

  void TearDown() override {
    for (const pid_t run : runs_) {
      if (Runs(run)) kill(run, SIGKILL);
      waitpid(run, nullptr, 0);
    }
  }

  // The program on the X server, windowed, running until it is ended. A
  // hang-up reaches it as it would a program started from a terminal, even
  // when the tests themselves were started to ignore one (StartHeadless),
  // unless prepareChild sets the signals otherwise.
  pid_t StartOnX(const std::vector<std::string>& arguments, const std::string& errors,
                 const std::function<void()>& prepareChild = {}) {
    const pid_t run = test_program::StartHeadless(program_.string(), arguments, folder_.Path(), folder_.Path() / errors,
                                                  x_->ProgramEnvironment(folder_.Path()), prepareChild);
    runs_.push_back(run);
    return run;
  }

  std::string OnX(const std::string& command) { return x_->OnX(command); }

  // The value of NAME=VALUE in xdotool's --shell output; -1 when absent.
  static int ShellValue(const std::string& shell, const std::string& name) {
    const std::size_t at = ("\n" + shell).find("\n" + name + "=");
    return at == std::string::npos ? -1 : std::atoi(shell.c_str() + at + name.size() + 1);
  }

  // The player's click at a point of the program's window, through the X
  // server as a mouse gives it.
  void ClickInWindow(const std::string& window, int x, int y) {
    OnX("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
        " sleep 0.2 click 1");
  }

  // The player's click on the OK button of the stand-in box (its only
  // button, at the box's lower left corner); false when no box is found.
  bool ClickBoxOK() {
    // The box's program runs a moment before its window is shown.
    std::string found;
    WaitFor([&] { return !(found = OnX("xdotool search --onlyvisible --name '^Drannoc Vorhelm$'")).empty(); });
    if (found.empty()) return false;
    const std::string box = found.substr(0, found.find('\n'));
    const std::string shell = OnX("xdotool getwindowgeometry --shell " + box);
    const int x = ShellValue(shell, "X");
    const int y = ShellValue(shell, "Y");
    const int height = ShellValue(shell, "HEIGHT");
    if (x < 0 || y < 0 || height <= 0) return false;
    OnX("xdotool mousemove " + std::to_string(x + 16) + " " + std::to_string(y + height - 14) +
        " sleep 0.2 click 1");
    return true;
  }

  // The stand-in box of the run once it is up; 0 when SDL drew its own box
  // (the test is then skipped) or the run ended without one.
  pid_t BoxOf(pid_t run) {
    pid_t box = 0;
    WaitFor([&] { return (box = ChildRunning(run, "xmessage")) != 0 || !Runs(run); });
    return box;
  }

  TTempFolder folder_;
  fs::path program_;
  std::unique_ptr<x_server::TXServer> x_;
  std::vector<pid_t> runs_;
};

// A run whose window is open and whose interface file holds no intro screen
// says so in the stand-in box; a termination signal then ends the run and
// closes the box, as it ends a run without a box. A run started to ignore a
// hang-up (under nohup) keeps ignoring it while the box is open: the run
// and its box stay until the termination signal.
TEST_F(MessageBoxProgramTest, ATerminationSignalEndsARunWhoseBoxIsOpen) {
  folder_.Write("bin/Configs/Interface.cfg", "# no interface\n");
  struct TCase {
    const char* name;
    bool hangUpIgnored;
  };
  const TCase cases[] = {{"started from a desktop", false}, {"started to ignore a hang-up", true}};
  const std::string log = "bin/VorhelmDocs/DVX.log";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(folder_.Path() / log);
    const pid_t run = StartOnX({}, "run.txt", c.hangUpIgnored ? [] { std::signal(SIGHUP, SIG_IGN); }
                                                               : std::function<void()>());
    ASSERT_GT(run, 0);
    const pid_t box = BoxOf(run);
    if (box == 0 && Runs(run)) GTEST_SKIP() << "SDL drew its own box on this X server";
    ASSERT_NE(box, 0) << folder_.Read("run.txt");
    ASSERT_NE(folder_.Read(log).find("Window Created"), std::string::npos) << folder_.Read(log);
    ASSERT_NE(folder_.Read(log).find("has no [Intro Screen] section"), std::string::npos) << folder_.Read(log);

    if (c.hangUpIgnored) {
      ASSERT_EQ(kill(run, SIGHUP), 0);
      // A hang-up the run answered would end it and its box well within
      // these two seconds.
      for (int wait = 0; wait < 80; ++wait) {
        ASSERT_TRUE(Runs(run)) << "the ignored hang-up ended the run\n" << folder_.Read("run.txt");
        ASSERT_TRUE(Runs(box)) << "the ignored hang-up closed the box";
        usleep(25000);
      }
      EXPECT_EQ(folder_.Read(log).find("Application Finished"), std::string::npos);
    }

    ASSERT_EQ(kill(run, SIGTERM), 0);
    EXPECT_NE(ExitStatusOnceEnded(run), -2) << "the run waits for its box";
    EXPECT_TRUE(WaitFor([&] { return !Runs(box); })) << "the box stays open";
    EXPECT_NE(folder_.Read(log).find("Application Finished"), std::string::npos);
  }
}

// A second run on the folder is turned away in a box of its own, before it
// has a window; a termination signal ends it and its box.
TEST_F(MessageBoxProgramTest, ATerminationSignalEndsARunTurnedAwayAndItsBox) {
  const pid_t first = test_program::StartHeadless(program_.string(), {}, folder_.Path(), folder_.Path() / "first.txt",
                                                  {"DVX_QUIT_AFTER_FRAMES=0"});
  runs_.push_back(first);
  ASSERT_TRUE(WaitFor([&] {
    return folder_.Read("bin/VorhelmDocs/DVX.log").find("First loop completed") != std::string::npos;
  })) << folder_.Read("first.txt");

  const pid_t second = StartOnX({}, "second.txt");
  ASSERT_GT(second, 0);
  const pid_t box = BoxOf(second);
  if (box == 0 && Runs(second)) GTEST_SKIP() << "SDL drew its own box on this X server";
  ASSERT_NE(box, 0) << folder_.Read("second.txt");

  ASSERT_EQ(kill(second, SIGTERM), 0);
  EXPECT_NE(ExitStatusOnceEnded(second), -2);
  EXPECT_TRUE(WaitFor([&] { return !Runs(box); })) << "the box outlives its run";
  EXPECT_TRUE(Runs(first));
}

// Hot Seat's set-up with no map to play on: a click on Continue in the
// game window opens a box. The window must not keep the pointer it took at
// the click's press, nor the keyboard, from the box: a click on the box's
// OK closes it, and the next time Return does, and the run goes on. A
// hang-up over the third box ends the run as a termination signal does:
// the settings are written, the folder's lock given back, the log closed.
TEST_F(MessageBoxProgramTest, ABoxOpenedByAClickInTheWindowAnswersItsOKAndReturn) {
  if (access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "no xdotool here";
  for (const fs::directory_entry& entry : fs::directory_iterator(folder_.Path() / "bin" / "Map")) {
    if (entry.path().extension() == ".map") fs::remove(entry.path());
  }
  folder_.Write("bin/Configs/maps.cfg", "# no map\n");
  const std::string log = "bin/VorhelmDocs/DVX.log";

  const pid_t run = StartOnX({"hotseat"}, "run.txt");
  ASSERT_GT(run, 0);
  ASSERT_TRUE(WaitFor([&] { return folder_.Read(log).find("First loop completed") != std::string::npos; }))
      << folder_.Read("run.txt");
  ASSERT_NE(folder_.Read(log).find("Screen shown: Scenario Screen"), std::string::npos) << folder_.Read(log);
  const std::string found = OnX("xdotool search --onlyvisible --name '^Drannoc: Vorhelm$'");
  ASSERT_FALSE(found.empty()) << "no window on the X server";
  const std::string window = found.substr(0, found.find('\n'));
  // The set-up's Continue, 90 left of the middle of a 1024 x 768 window and
  // 150 below it.
  const auto openBox = [&] {
    ClickInWindow(window, 512 - 90, 384 + 150 + 10);
    return BoxOf(run);
  };

  const pid_t first = openBox();
  if (first == 0 && Runs(run)) GTEST_SKIP() << "SDL drew its own box on this X server";
  ASSERT_NE(first, 0) << folder_.Read("run.txt");
  ASSERT_NE(folder_.Read(log).find("There is no map to play on"), std::string::npos) << folder_.Read(log);
  ASSERT_TRUE(ClickBoxOK());
  ASSERT_TRUE(WaitFor([&] { return !Runs(first); })) << "a click on the box's OK did not close it";
  ASSERT_TRUE(Runs(run));

  const pid_t second = openBox();
  ASSERT_NE(second, 0) << "a click on Continue after the first box opened none";
  OnX("xdotool key Return");
  ASSERT_TRUE(WaitFor([&] { return !Runs(second); })) << "Return did not close the box";
  ASSERT_TRUE(Runs(run));

  const pid_t third = openBox();
  ASSERT_NE(third, 0);
  ASSERT_EQ(kill(run, SIGHUP), 0);
  EXPECT_EQ(ExitStatusOnceEnded(run), 0) << "a hang-up ended the run by its default, not as a termination";
  EXPECT_TRUE(WaitFor([&] { return !Runs(third); })) << "the box outlives its run";
  const std::string finished = folder_.Read(log);
  EXPECT_NE(finished.find("Application Finished"), std::string::npos) << finished;
  EXPECT_FALSE(fs::exists(folder_.Path() / "bin" / kProgramFolderLock));
  EXPECT_NE(folder_.Read("bin/Configs/UserData.cfg").find("ScreenWidth"), std::string::npos)
      << "the settings were not written";
}

}  // namespace
