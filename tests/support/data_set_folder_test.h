// A test that works in a copy of the shipped data set: the copy is the
// current folder, and the data and version singletons, which read that
// folder, are made afresh before and after the test so that none carries
// another test's files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "app/game_data.h"
#include "app/version_info.h"
#include "support/temp_folder.h"

class DataSetFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy(DVX_DATA_DIR, folder_.Path(), std::filesystem::copy_options::recursive);
    DestroyGameDataConfig();
    DestroyVersionInfo();
  }
  void TearDown() override {
    DestroyGameDataConfig();
    DestroyVersionInfo();
  }

  TTempFolder folder_;
};
