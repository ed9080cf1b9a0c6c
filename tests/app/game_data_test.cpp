/*
 * Checks the shared game data text, the version taken from it and the player record. The first
 * tests write config files into a temporary folder and read them through one process-wide buffer,
 * which is destroyed before and after each test so that no text carries over. The version test
 * passes its text in directly and needs no files. The player record tests fill a stream, and
 * rewind it before loading, because reading has to start again at the first field.
 */
#include "app/game_data.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "app/data_stream.h"
#include "app/files.h"
#include "support/temp_folder.h"

namespace {

const char* const kGameData =
    "# game data\n[Version Info]\n  Version = 3.10\n[Unit Data]\n[Marine]\n  Speed = 20\n";
const char* const kTestGameData = "# test data\n[Version Info]\nVersion = 0.5-test\n";

class GameDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.MakeFolder("Configs");
    // The shared text has to be gone before the test body runs, or the first read could answer
    // with an earlier test's text.
    DestroyGameDataConfig();
  }
  void TearDown() override { DestroyGameDataConfig(); }

  TTempFolder folder_;
};

TEST_F(GameDataTest, ReadersShareOneTextUntilTheTestDataReplacesIt) {
  folder_.Write("Configs/Drannoc Data.cfg", kGameData);
  folder_.Write("Configs/Test Drannoc Data.cfg", kTestGameData);

  const TTextBuffer& first = GetGameDataConfig();
  const TTextBuffer& second = GetGameDataConfig();
  // Comparing addresses, not contents, shows that both calls return the same object.
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(first.Text(), kGameData);

  // Read once: a changed file is not seen until the text is rebuilt.
  folder_.Write("Configs/Drannoc Data.cfg", "# changed\n");
  EXPECT_EQ(GetGameDataConfig().Text(), kGameData);

  EXPECT_TRUE(LoadTestGameDataConfig());
  EXPECT_EQ(GetGameDataConfig().Text(), kTestGameData);
  // The reference taken before the reload shows the new text too, so the reload has to refill the
  // same object; replacing it would leave callers with a dangling reference.
  EXPECT_EQ(second.Text(), kTestGameData);
}

TEST_F(GameDataTest, MissingFilesGiveAnEmptyText) {
  EXPECT_EQ(GetGameDataConfig().Text(), "");

  folder_.Write("Configs/Drannoc Data.cfg", kGameData);
  DestroyGameDataConfig();
  ASSERT_EQ(GetGameDataConfig().Text(), kGameData);
  EXPECT_FALSE(LoadTestGameDataConfig());  // no test file: emptied, not kept
  EXPECT_EQ(GetGameDataConfig().Text(), "");
}

TEST_F(GameDataTest, VersionComesFromVersionInfo) {
  struct Case {
    const char* text;
    const char* version;
  };
  // Only a Version inside [Version Info] counts: the 9 stands under [Unit Data] and the 7 before
  // any section, so both give an empty version.
  const Case cases[] = {
      {kGameData, "3.10"},
      {kTestGameData, "0.5-test"},
      {"# no version\n[Unit Data]\nVersion = 9\n", ""},
      {"Version = 7\n[Version Info]\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetGameDataVersion(c.text), c.version) << c.text;
  }
}

TEST(PlayerDataTest, RecordRoundTripsThroughAStream) {
  TPlayerData filled;
  filled.SetName("Commander Vale");
  filled.emailAddress = "vale@example.org";
  filled.SetPassword("s3cret");
  TPlayerData onlyMail;
  onlyMail.emailAddress = "x@y.z";
  const TPlayerData records[] = {TPlayerData(), filled, onlyMail};

  for (const TPlayerData& original : records) {
    TDataStream stream;
    ASSERT_TRUE(original.Save(stream));
    stream.Rewind();
    TPlayerData copy;
    // The stale name shows that an empty field is loaded too: for the first record the name must
    // end up empty, not keep its old value.
    copy.SetName("stale");
    EXPECT_TRUE(copy.Load(stream));
    EXPECT_EQ(copy.playerName, original.playerName);
    EXPECT_EQ(copy.emailAddress, original.emailAddress);
    EXPECT_EQ(copy.password, original.password);
    EXPECT_FALSE(stream.HasFailed());
  }
}

TEST(PlayerDataTest, EmptyRecordIsThreeZeroLengths) {
  TDataStream stream;
  ASSERT_TRUE(TPlayerData().Save(stream));
  // Three empty strings, each stored as a four-byte length of 0 and no characters, make 3 x 4 = 12
  // zero bytes.
  EXPECT_EQ(stream.Body(), std::vector<uint8_t>(12, 0));
}

// Each field one past its bound, as an earlier version whose boxes took
// more could write it: cut to the bound, and the fields after it read on.
TEST(PlayerDataTest, AFieldLongerThanItsBoundIsCutAndTheRecordReadsOn) {
  struct TCase {
    std::size_t field;
    std::size_t bound;
  };
  const TCase cases[] = {{0, 20}, {1, 64}, {2, 32}};
  for (const TCase& c : cases) {
    std::string fields[3] = {"Ann", "ann@example.org", "pw"};
    fields[c.field] = std::string(c.bound + 1, 'x');
    TDataStream stream;
    // The strings go straight into the stream in the record's order, name, address, password, so
    // the record's own setters and Save have no say in their lengths.
    for (const std::string& field : fields) ASSERT_TRUE(stream.WriteString(field));
    stream.Rewind();
    TPlayerData record;
    EXPECT_TRUE(record.Load(stream)) << c.field;
    fields[c.field] = std::string(c.bound, 'x');
    EXPECT_EQ(record.playerName, fields[0]);
    EXPECT_EQ(record.emailAddress, fields[1]);
    EXPECT_EQ(record.password, fields[2]);
  }
}

TEST(PlayerDataTest, TruncatedRecordFailsToLoad) {
  TDataStream stream;
  // The stream ends after the first of three strings, so Load fails at the address. The name
  // already read stays in the record: a failed load is not rolled back.
  stream.WriteString("only a name");
  stream.Rewind();
  TPlayerData record;
  EXPECT_FALSE(record.Load(stream));
  EXPECT_EQ(record.playerName, "only a name");
  EXPECT_EQ(record.emailAddress, "");
}

}  // namespace
