// A mission the runner plays in a copy of the shipped data set. The program
// it hosts opens its window and sound on the headless devices, whatever
// display the test run was started on, and the environment is as it was
// once the test ends.
#pragma once

#include "platform/window.h"
#include "support/game_folder_test.h"
#include "support/process_state.h"

class MissionFolderTest : public GameFolderTest {
 protected:
  MissionFolderTest() { platform::PreferHeadlessDevices(); }

 private:
  TProcessStateGuard kept_;
};
