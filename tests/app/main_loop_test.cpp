#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "app/application.h"
#include "platform/window.h"

namespace {

// An application whose frames and finish are scripted by the test.
class TScriptedApplication : public TApplication {
 public:
  TScriptedApplication() : TApplication("scripted") {}
  void Frame() override {
    ++frames;
    if (frames == finishAfter) finished = true;
  }
  bool IsFinished() override { return finished; }
  bool RunsWhileInactive() override { return runsWhileInactive; }
  bool AllowsClose() override { return closeAllowed; }
  void OnCloseRequest() override { ++refusedCloses; }
  void SetInactive(bool inactive) { inactive_ = inactive; }

  int frames = 0;
  int finishAfter = -1;
  bool finished = false;
  bool runsWhileInactive = false;
  bool closeAllowed = true;
  int refusedCloses = 0;
};

// The loop starts on an empty queue, as a program's does: a message an
// earlier test of the process left behind (a quit posted by a window it
// closed) would end the loop before the test's own.
class MainLoopTest : public testing::Test {
 protected:
  void SetUp() override { DiscardMessages(); }
  void TearDown() override {
    DiscardMessages();
    DestroyApplication();
  }

  static void DiscardMessages() {
    platform::Message message;
    while (platform::PeekMessage(message)) platform::GetMessage(message);
  }
};

TEST_F(MainLoopTest, FramesRunWhileTheQueueIsEmptyUntilFinished) {
  TScriptedApplication application;
  application.finishAfter = 4;
  EXPECT_EQ(RunMainLoop(&application), 0);
  EXPECT_EQ(application.frames, 4);
}

TEST_F(MainLoopTest, QuitMessageEndsTheLoopWithItsExitCode) {
  TScriptedApplication application;
  platform::PostQuitMessage(5);
  EXPECT_EQ(RunMainLoop(&application), 5);
  EXPECT_EQ(application.frames, 0);
}

TEST_F(MainLoopTest, InactiveWindowRunsNoFramesAndStillReturnsOnQuit) {
  // The caller shuts down normally after the loop returns, whichever way it ended.
  TScriptedApplication application;
  application.SetInactive(true);
  platform::PostMessage(nullptr, platform::WM_NULL, 0, 0);
  platform::PostQuitMessage(3);
  EXPECT_EQ(RunMainLoop(&application), 3);
  EXPECT_EQ(application.frames, 0);
}

// An application at work while inactive (a turn being computed) goes on
// running frames.
TEST_F(MainLoopTest, AnInactiveApplicationThatAsksForFramesGetsThem) {
  TScriptedApplication application;
  application.SetInactive(true);
  application.runsWhileInactive = true;
  application.finishAfter = 3;
  EXPECT_EQ(RunMainLoop(&application), 0);
  EXPECT_EQ(application.frames, 3);
}

// The window closes only when the application allows it; a refused request
// is the application's to answer.
TEST_F(MainLoopTest, CloseRequestsAreTheApplicationsToAllow) {
  auto owned = std::make_unique<TScriptedApplication>();
  TScriptedApplication* application = owned.get();
  SetApplication(std::move(owned));
  ASSERT_EQ(GetApplication(), application);
  application->closeAllowed = false;
  WindowProc(nullptr, platform::WM_CLOSE, 0, 0);
  EXPECT_EQ(application->refusedCloses, 1);
  application->closeAllowed = true;
  WindowProc(nullptr, platform::WM_CLOSE, 0, 0);
  EXPECT_EQ(application->refusedCloses, 1);
}

// The program's entry makes the application; nothing makes one behind its
// back, so no window opens without one.
TEST_F(MainLoopTest, NoMainWindowOpensWithoutAnApplication) {
  DestroyApplication();
  EXPECT_FALSE(CreateMainWindow());
  EXPECT_EQ(GetApplication(), nullptr);
}

}  // namespace
