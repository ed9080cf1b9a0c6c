/*
 * Exercises file access, folder helpers, fixed path names, the text buffer and the string list.
 * Tests that touch the disk use the FilesTest fixture and relative paths, where backslash and
 * slash lead to the same tree; the others are plain tests without a folder. Output is written
 * apart from its target and takes the target's name only on Close, so several tests look for both
 * the old content and leftover files. The string list is saved to and loaded from a TDataStream in
 * memory, which has to be rewound between writing and reading.
 */
#include "app/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/data_stream.h"
#include "support/name_table.h"
#include "support/temp_folder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Each test works in a fresh folder of its own.
class FilesTest : public ::testing::Test {
 protected:
  TTempFolder folder_;
};

// ---------------------------------------------------------------- TFile

TEST_F(FilesTest, FileModes) {
  folder_.Write("present.bin", "abc");
  struct Case {
    const char* name;
    const char* mode;
    bool opens;
  };
  // The mode must match exactly: "in" needs an existing file, "out" may create one, and other
  // spellings such as "IN" or "rb" don't open.
  const Case cases[] = {
      {"present.bin", "in", true},   {"absent.bin", "in", false}, {"new.bin", "out", true},
      {"present.bin", "x", false},   {"present.bin", "", false},  {"present.bin", "IN", false},
      {"present.bin", "rb", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.mode);
    TFile file(c.name, c.mode);
    // The constructor only records name and mode; nothing is opened until Open.
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Open(), c.opens);
    EXPECT_EQ(file.IsOpen(), c.opens);
    EXPECT_EQ(file.GetName(), c.name);
  }
  TFile defaultMode("present.bin");
  EXPECT_TRUE(defaultMode.Open());
  Bytes bytes;
  EXPECT_TRUE(defaultMode.ReadAll(bytes));
  EXPECT_EQ(bytes, (Bytes{'a', 'b', 'c'}));
  // ReadAll closes the file once it has read it, so the caller need not.
  EXPECT_FALSE(defaultMode.IsOpen());
}

TEST_F(FilesTest, UnopenedFileNeitherReadsNorWrites) {
  TFile file("x.bin", "x");
  // The mode x makes Open fail, so both calls below meet a file that is not open. The last check
  // shows that the refused write left no empty file either.
  file.Open();
  Bytes bytes;
  EXPECT_FALSE(file.ReadAll(bytes));
  EXPECT_FALSE(file.WriteBytes(Bytes{1}));
  EXPECT_FALSE(FileExists("x.bin"));
}

TEST_F(FilesTest, OutFileReplacesOnlyWhenClosed) {
  folder_.Write("save.dat", "old content");
  {
    TFile file("save.dat", "out");
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(file.WriteBytes(Bytes{'n', 'e', 'w'}));
    // The new bytes are already written here, yet the target still holds its old content, so a
    // save broken off at this point loses nothing.
    EXPECT_EQ(folder_.Read("save.dat"), "old content");
    // Dropped without Close: abandoned.
  }
  EXPECT_EQ(folder_.Read("save.dat"), "old content");

  TFile file("save.dat", "out");
  ASSERT_TRUE(file.Open());
  ASSERT_TRUE(file.WriteBytes(Bytes{'n', 'e', 'w'}));
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(folder_.Read("save.dat"), "new");
  // Nothing but the target is left behind.
  std::vector<std::string> names;
  // A working file left over from the save would show up as a second name.
  for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"save.dat"});
}

TEST_F(FilesTest, FailedSavesReportFailureAndLeaveNoTrace) {
  TDataStream stream;
  stream.WriteInt(1);
  // A folder stands where the file should go: the commit fails, the folder stays.
  std::filesystem::create_directory("blocked");
  EXPECT_FALSE(stream.SaveToFile("blocked"));
  EXPECT_TRUE(std::filesystem::is_directory("blocked"));

  TTextBuffer text;
  text.Append("replacement");
  // The parent folder doesn't exist. The save has to fail without creating it, which the listing
  // below would reveal.
  EXPECT_FALSE(text.Save("missing\\game.cfg"));

  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename());
  // The log lives in this folder and may appear when a failure is reported. It is dropped so that
  // only leftovers of the saves count; std::erase does nothing if the name is absent.
  std::erase(names, "VorhelmDocs");
  EXPECT_EQ(names, std::vector<std::string>{"blocked"});
}

// ---------------------------------------------------------------- folders and files

TEST_F(FilesTest, CreateFolderNewAndExisting) {
  EXPECT_TRUE(CreateFolder("Games\\"));
  EXPECT_TRUE(FolderExists("Games\\"));
  // A folder that already exists counts as success and must not log the failure message.
  EXPECT_TRUE(CreateFolder("Games\\"));
  EXPECT_EQ(folder_.Read("VorhelmDocs/DVX.log").find("Couldn't create directory"), std::string::npos);
}

TEST_F(FilesTest, CreateFolderFailureShowsTheMessage) {
  // A file stands where the parent folder would have to be, so the inner folder can't be made.
  folder_.Write("plain", "x");
  EXPECT_FALSE(CreateFolder("plain\\inner\\"));
  EXPECT_NE(folder_.Read("VorhelmDocs/DVX.log").find("Couldn't create directory"), std::string::npos);
}

TEST_F(FilesTest, ExistenceAndRemoval) {
  folder_.Write("a.txt", "1");
  std::filesystem::create_directory("Folder");
  EXPECT_TRUE(FileExists("a.txt"));
  EXPECT_FALSE(IsFileMissing("a.txt"));
  EXPECT_TRUE(IsFileMissing("b.txt"));
  EXPECT_FALSE(FileExists("Folder"));
  EXPECT_TRUE(FolderExists("Folder\\"));
  EXPECT_FALSE(FolderExists("a.txt"));
  EXPECT_FALSE(FolderExists("Nothing\\"));

  EXPECT_TRUE(RemoveFile("a.txt"));
  EXPECT_FALSE(FileExists("a.txt"));
  EXPECT_FALSE(RemoveFile("a.txt"));
  // The folder is empty, so the C library's remove() would delete it on POSIX; RemoveFile must
  // refuse it.
  EXPECT_FALSE(RemoveFile("Folder"));
  EXPECT_TRUE(std::filesystem::is_directory("Folder"));
}

TEST_F(FilesTest, DeleteFolderFilesLeavesSubFolders) {
  std::filesystem::create_directories("Games/Game1/Sub");
  folder_.Write("Games/Game1/a.dvx", "1");
  folder_.Write("Games/Game1/b.dvx", "2");
  folder_.Write("Games/Game1/Sub/c.dvx", "3");
  DeleteFolderFiles("Games\\Game1\\");
  EXPECT_FALSE(std::filesystem::exists("Games/Game1/a.dvx"));
  EXPECT_FALSE(std::filesystem::exists("Games/Game1/b.dvx"));
  EXPECT_TRUE(std::filesystem::exists("Games/Game1/Sub/c.dvx"));

  folder_.Write("Games/Game1/d.dvx", "4");
  // The same folder without its trailing separator: the file name must still be joined to the path
  // correctly.
  DeleteFolderFiles("Games\\Game1");
  EXPECT_FALSE(std::filesystem::exists("Games/Game1/d.dvx"));
  // A folder that doesn't exist is tolerated; the call simply has to return.
  DeleteFolderFiles("Nothing\\");
}

TEST_F(FilesTest, ListFolderAppendsTheListing) {
  std::filesystem::create_directory("Orders");
  folder_.Write("Orders/b.dvx", "");
  folder_.Write("Orders/a.dvx", "");
  std::vector<std::string> names = {"kept"};
  ListFolder("Orders\\", names);
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), "kept");
  // Names are searched for rather than compared as a whole list, so the test leaves open what else
  // the listing holds, such as dot entries.
  const auto a = std::find(names.begin(), names.end(), "a.dvx");
  const auto b = std::find(names.begin(), names.end(), "b.dvx");
  ASSERT_NE(a, names.end());
  ASSERT_NE(b, names.end());
  // Both iterators point into the same vector, so comparing them compares positions. b.dvx was
  // created first, which rules out creation order.
  EXPECT_LT(a, b);

  std::vector<std::string> none;
  ListFolder("Nothing\\", none);
  EXPECT_TRUE(none.empty());
}

TEST(FileNamesTest, GameNumberText) {
  struct Case {
    const char* name;
    const char* number;
  };
  // The number is the text between "_G" and the next underscore, dot or end of the name. It is not
  // checked for digits, so b_G12x3.dvx gives 12x3. In x_T4_G5 another group comes before the G,
  // and the result is empty.
  const Case cases[] = {
      {"x_G123_T4.dvx", "123"}, {"a_G77.dvx", "77"},    {"x_T4_G5", ""},  {"none.dvx", ""},
      {"Game_G9_T10_R2.dvx", "9"}, {"a_G.dvx", ""},     {"a_G_T3", ""},   {"start_G42", "42"},
      {"b_G12x3.dvx", "12x3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GetGameNumberText(c.name), c.number);
  }
}

TEST(FileNamesTest, FixedPathNames) {
  struct Case {
    std::string value;
    const char* expected;
  };
  const Case cases[] = {
      {GetGamesFolder(), "Games\\"},
      {GetOrdersFolder(), "Orders\\"},
      {GetWorkingFolder(), ".\\"},
      {GetPathSeparator(), "\\"},
      {GetConfigsFolder(), "Configs\\"},
      {GetDocsFolder(), "VorhelmDocs\\"},
      {GetReferralFilePath(), "VorhelmDocs\\referral.dat"},
      {GetBountyFilePath(), "VorhelmDocs\\bounty.dat"},
      {GetLanguagesFolder(), "Languages\\"},
      {GetConfigExtension(), ".cfg"},
      {GetDataConfigName(), "Data.cfg"},
      {GetDisplayConfigName(), "Display.cfg"},
      {GetStartPrefix(), "start_"},
      {MakeGameFolderPath("Duel"), "Games\\Duel\\"},
      {GetUserDataConfigPath(), "Configs\\UserData.cfg"},
      {GetGeneralConfigPath(), "Configs\\General.cfg"},
      {GetFontStylesName(), "Configs\\FontStyles.cfg"},
      {GetTutorialMapPath(), "tutorialMaps\\"},
      {GetMapPath(), "Map\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value, c.expected);
  const std::string& login = GetWebLoginAddress();
  // Guards the subtraction below: size() is unsigned, so a shorter text would wrap around and make
  // substr throw. Ten is the length of the expected ending.
  ASSERT_GE(login.size(), 10u);
  EXPECT_EQ(login.substr(login.size() - 10), "/DVX/login");
}

// ---------------------------------------------------------------- TTextBuffer

TEST_F(FilesTest, TextBufferLoadSaveKeepsEveryByte) {
  // The explicit length carries the string past the zero byte, where construction from a plain C
  // string would stop. The line ending, the zero and the 0xff byte would each expose a conversion
  // on the way.
  const std::string content = std::string("[APP]\r\n  Name = Fred\n\0\xff end", 26);
  folder_.Write("in.cfg", content);
  TTextBuffer buffer;
  ASSERT_TRUE(buffer.Load("in.cfg"));
  EXPECT_EQ(buffer.Text(), content);
  EXPECT_EQ(buffer.Size(), content.size());
  ASSERT_TRUE(buffer.Save("out.cfg"));
  EXPECT_EQ(folder_.Read("out.cfg"), content);

  TTextBuffer missing;
  EXPECT_FALSE(missing.Load("absent.cfg"));
  EXPECT_TRUE(missing.Text().empty());
}

TEST_F(FilesTest, TextBufferLoadInsertsAtTheFront) {
  folder_.Write("part.txt", "head");
  TTextBuffer buffer;
  buffer.Append("-tail");
  // Load adds to what the buffer holds instead of replacing it. A caller who wants only the file's
  // text must start with an empty buffer.
  ASSERT_TRUE(buffer.Load("part.txt"));
  EXPECT_EQ(buffer.Text(), "head-tail");
}

// Text files beyond the cap are refused whole; data files have a cap of their own.
TEST_F(FilesTest, FilesBeyondTheirCapAreRefused) {
  // The cap is inclusive: a file of exactly kMaxTextFileBytes loads, one byte more is refused.
  folder_.Write("at_cap.cfg", std::string(kMaxTextFileBytes, 'x'));
  folder_.Write("over_cap.cfg", std::string(kMaxTextFileBytes + 1, 'x'));
  TTextBuffer atCap;
  EXPECT_TRUE(atCap.Load("at_cap.cfg"));
  EXPECT_EQ(atCap.Size(), kMaxTextFileBytes);
  TTextBuffer overCap;
  EXPECT_FALSE(overCap.Load("over_cap.cfg"));
  EXPECT_EQ(overCap.Size(), 0u);

  TFile file("over_cap.cfg", "in");
  ASSERT_TRUE(file.Open());
  // Filled beforehand to show that a refused read leaves the caller's bytes untouched.
  Bytes bytes{1, 2};
  EXPECT_FALSE(file.ReadAll(bytes, 100));
  EXPECT_EQ(bytes, (Bytes{1, 2}));

  // Resizing reaches one byte over the data cap without building a string of that size in memory.
  std::filesystem::resize_file(folder_.Path("over_cap.cfg"), kMaxDataFileBytes + 1);
  TDataStream raw;
  EXPECT_FALSE(raw.LoadRaw("over_cap.cfg"));
  EXPECT_TRUE(raw.Body().empty());
}

TEST_F(FilesTest, AbsentPathsAreToldFromUnreadableOnes) {
  // A folder takes the name of a config file, so the path can't be read as a file but still
  // exists. It must not be taken for absent.
  folder_.MakeFolder("Configs/UserData.cfg");
  folder_.Write("Configs/General.cfg", "# x\n");
  EXPECT_TRUE(IsPathAbsent("Configs\\Missing.cfg"));
  EXPECT_FALSE(IsPathAbsent("Configs\\UserData.cfg"));
  // The lookup ignores case, so this finds Configs/General.cfg.
  EXPECT_FALSE(IsPathAbsent("configs\\general.cfg"));
}

TEST(TextBufferTest, EditingOperations) {
  TTextBuffer buffer;
  buffer.Append("ac");
  buffer.Insert(1, "b");
  EXPECT_EQ(buffer.Text(), "abc");
  buffer.Insert(0, ">");
  // A position past the end is clamped to it: the text has four characters, so 99 appends.
  buffer.Insert(99, "<");
  EXPECT_EQ(buffer.Text(), ">abc<");

  TTextBuffer copy;
  copy.Append("old");
  copy.CopyFrom(buffer);
  EXPECT_EQ(copy.Text(), ">abc<");
  // Copying a buffer onto itself must keep the text; clearing the target first would lose it.
  copy.CopyFrom(copy);
  EXPECT_EQ(copy.Text(), ">abc<");

  copy.Clear();
  EXPECT_EQ(copy.Size(), 0u);
  EXPECT_EQ(buffer.Text(), ">abc<");
}

// ---------------------------------------------------------------- TStringList

TEST(StringListTest, IndexOfAppendsOnlyNewNames) {
  TStringList list;
  // IndexOf also adds: an unknown name is appended and gets the next index, a known one returns
  // its first index. Case matters, so tmarine becomes a third entry.
  EXPECT_EQ(list.IndexOf("TMarine"), 0);
  EXPECT_EQ(list.IndexOf("TDoor"), 1);
  EXPECT_EQ(list.IndexOf("TMarine"), 0);
  EXPECT_EQ(list.IndexOf("tmarine"), 2);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.At(1), "TDoor");
  // Indexes outside 0 to Count() - 1 give an empty name instead of reading out of bounds.
  EXPECT_EQ(list.At(3), "");
  EXPECT_EQ(list.At(-1), "");
}

TEST(StringListTest, RefusesMoreThanTheIndexCanHold) {
  // One name short of 32767, the largest signed 16-bit value, so exactly one more fits.
  TStringList list = name_table::Filled(32766);
  ASSERT_EQ(list.Count(), 32766);

  EXPECT_EQ(list.IndexOf("32766"), 32766);
  EXPECT_EQ(list.IndexOf("one too many"), -1);
  EXPECT_EQ(list.Count(), 32767);
  // A full list still finds the names it holds; only new ones get -1.
  EXPECT_EQ(list.IndexOf("32766"), 32766);
  EXPECT_EQ(list.IndexOf("0"), 0);
}

TEST(StringListTest, SaveLoadRoundTrip) {
  TStringList list;
  for (const char* name : {"TUnit", "TDoor", "", "TPowerCell"}) list.IndexOf(name);
  TDataStream stream("Vorhelm-3-10");
  ASSERT_TRUE(list.Save(stream));
  // The count comes first, as two bytes with the low one in front: 4, 0.
  EXPECT_EQ(stream.Body()[0], 4);
  EXPECT_EQ(stream.Body()[1], 0);

  stream.Rewind();
  TStringList loaded;
  // Load must replace the list's content, so this entry has to be gone afterwards.
  loaded.IndexOf("stale");
  ASSERT_TRUE(loaded.Load(stream));
  ASSERT_EQ(loaded.Count(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(loaded.At(i), list.At(i));
  EXPECT_EQ(stream.Remaining(), 0u);
}

TEST(StringListTest, BadCountsInTheStream) {
  struct Case {
    const char* what;
    uint16_t count;
    int strings;  // well-formed one-letter names after the count
    bool loads;
  };
  // The count is read as a signed 16-bit value: 0xFFFF is -1 and 0x8000 is -32768. Zero or less
  // loads as an empty list without an error, even if strings follow. A positive count fails when
  // the stream can't supply that many names.
  const Case cases[] = {
      {"zero", 0, 0, true},
      {"negative", 0xFFFF, 2, true},
      {"most negative", 0x8000, 0, true},
      {"more than the bytes could hold", 3, 1, false},
      {"truncated last name", 2, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TDataStream stream("Vorhelm-3-10");
    stream.WriteShort(c.count);
    for (int i = 0; i < c.strings; ++i) stream.WriteString("n");
    if (c.count == 2) stream.WriteInt(10);  // a length with no text behind it
    stream.Rewind();
    TStringList list;
    list.IndexOf("stale");
    EXPECT_EQ(list.Load(stream), c.loads);
    // Holds for failed loads too: neither the stale entry nor names read before the failure
    // remain.
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(stream.HasFailed(), !c.loads);
  }
  TDataStream empty("Vorhelm-3-10");
  TStringList list;
  EXPECT_FALSE(list.Load(empty));
}

}  // namespace
