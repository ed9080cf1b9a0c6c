/*
 * Exercises the file functions with real files in a temporary folder. Game paths may use either
 * separator and any letter case, and their names are Windows-1252; they are resolved component by
 * component to what the disk holds, and the calls for reading, listing, writing, removing and
 * sizing take such paths. Writes go through a writer that replaces the target only on commit, and
 * leftover temporaries of ended writers are swept separately. User paths are the exception, taken
 * exactly as the system spells them.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/ended_process.h"
#include "support/temp_folder.h"

namespace platform {
namespace {

// Every test runs inside its own fresh folder.
class FileSystemTest : public ::testing::Test {
 protected:
  // A failed read comes back as a marker text, so that a comparison shows it and does not take it
  // for an empty file.
  static std::string ReadText(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) {
      return "<unreadable>";
    }
    return std::string(bytes.begin(), bytes.end());
  }

  static std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    EXPECT_EQ(ListDirectory(folder, names), 0);
    return names;
  }

  // Paths in the tests are mostly relative, so this folder has to be the current one while a test
  // body runs.
  TTempFolder folder_;
};

struct ResolveCase {
  const char* gamePath;
  const char* resolved;
};

// GoogleTest finds this by its parameter type; without it a failing row would be shown as the raw
// bytes of its pointers.
void PrintTo(const ResolveCase& c, std::ostream* os) { *os << "\"" << c.gamePath << "\""; }

// WithParamInterface adds only the parameter; TestWithParam would bring in a second Test base
// beside the fixture's.
class ResolvePathTest : public FileSystemTest, public ::testing::WithParamInterface<ResolveCase> {};

TEST_P(ResolvePathTest, FindsEachComponentIgnoringCase) {
  folder_.Write("Configs/General.cfg", "#\n");
  folder_.Write("Map/Level1.map", "");
  EXPECT_EQ(ResolvePath(GetParam().gamePath), GetParam().resolved);
}

// Separators turn into / even in parts that match nothing. In the row Nowhere\configs the search
// stops at Nowhere, so configs keeps its small c although a folder Configs exists at the top.
INSTANTIATE_TEST_SUITE_P(
    Table, ResolvePathTest,
    ::testing::Values(ResolveCase{"Configs\\General.cfg", "Configs/General.cfg"},
                      ResolveCase{"configs\\GENERAL.CFG", "Configs/General.cfg"},
                      ResolveCase{"CONFIGS\\", "Configs/"},
                      ResolveCase{"map/level1.MAP", "Map/Level1.map"},
                      ResolveCase{".\\configs\\general.cfg", "./Configs/General.cfg"},
                      // Past the first missing component the rest stays as written.
                      ResolveCase{"configs\\Missing\\x.CFG", "Configs/Missing/x.CFG"},
                      ResolveCase{"Nowhere\\configs", "Nowhere/configs"},
                      ResolveCase{"", ""}));

TEST_F(FileSystemTest, CaseInsensitiveChoiceIsTheFirstInSortedOrder) {
  folder_.Write("abc", "lower");
  folder_.Write("ABC", "upper");
  EXPECT_EQ(ResolvePath("Abc"), "ABC");  // "ABC" sorts before "abc"
  EXPECT_EQ(ResolvePath("abc"), "abc");  // an exact match wins
}

TEST_F(FileSystemTest, AbsolutePathsResolveToo) {
  folder_.Write("Configs/General.cfg", "#\n");
  const std::string root = folder_.Path().string();
  EXPECT_EQ(ResolvePath(root + "\\CONFIGS\\general.cfg"), root + "/Configs/General.cfg");
  EXPECT_EQ(ReadText(root + "/configs/GENERAL.CFG"), "#\n");
}

TEST_F(FileSystemTest, EntryKinds) {
  folder_.Write("Configs/General.cfg", "#\n");
  EXPECT_EQ(GetEntryKind("configs"), EntryKind::Directory);
  EXPECT_EQ(GetEntryKind("configs\\general.cfg"), EntryKind::File);
  EXPECT_EQ(GetEntryKind("configs\\other.cfg"), EntryKind::Missing);
  EXPECT_EQ(GetEntryKind(""), EntryKind::Missing);
  EXPECT_EQ(GetEntryKind("/dev/null"), EntryKind::Other);
}

// The entry itself, a link not followed: a link is told as neither a file
// nor a folder, whatever it leads to, and a link to nothing is there all the
// same. The folders above the name are found as every path finds them.
TEST_F(FileSystemTest, OwnEntryKindsTellALinkWhereverItLeads) {
  folder_.Write("Saves/Letter.txt", "Dear Ann\n");
  std::filesystem::create_directory("Saves/Folder");
  // A relative target counts from the link's own folder, so this leads to Saves/Letter.txt.
  std::filesystem::create_symlink("Letter.txt", "Saves/ToFile");
  std::filesystem::create_directory_symlink("Folder", "Saves/ToFolder");
  std::filesystem::create_symlink("gone.txt", "Saves/ToNothing");
  const struct {
    const char* path;
    EntryKind own;
    EntryKind followed;
  } rows[] = {
      {"saves\\letter.TXT", EntryKind::File, EntryKind::File},
      {"SAVES\\folder", EntryKind::Directory, EntryKind::Directory},
      {"Saves\\ToFile", EntryKind::Other, EntryKind::File},
      {"saves\\tofolder", EntryKind::Other, EntryKind::Directory},
      {"Saves\\ToNothing", EntryKind::Other, EntryKind::Missing},
      {"Saves\\gone.txt", EntryKind::Missing, EntryKind::Missing},
      {"", EntryKind::Missing, EntryKind::Missing},
      {"/dev/null", EntryKind::Other, EntryKind::Other},
  };
  // Each path is asked both ways, so a link shows the difference: ToFile is Other by itself and
  // File when followed, and ToNothing is there by itself but Missing when followed.
  for (const auto& row : rows) {
    EXPECT_EQ(GetOwnEntryKind(row.path), row.own) << row.path;
    EXPECT_EQ(GetEntryKind(row.path), row.followed) << row.path;
  }
}

TEST_F(FileSystemTest, OpenForReadingRefusesFoldersAndMissingFiles) {
  folder_.Write("Configs/General.cfg", "data");
  std::FILE* file = OpenForReading("CONFIGS\\General.CFG");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  // On Linux fopen opens a folder for reading without an error, so the refusal needs a check of
  // its own.
  EXPECT_EQ(OpenForReading("Configs"), nullptr);
  EXPECT_EQ(OpenForReading("Configs\\none.cfg"), nullptr);
}

TEST_F(FileSystemTest, ListingIsSortedBytewiseWithDotEntries) {
  folder_.Write("Saves/b.sav", "");
  folder_.Write("Saves/A.sav", "");
  folder_.Write("Saves/a.sav", "");
  std::filesystem::create_directory("Saves/Zeta");
  // Byte order puts capitals (Z is 5A) before small letters (a is 61), so Zeta stands before
  // a.sav.
  const std::vector<std::string> expected = {".", "..", "A.sav", "Zeta", "a.sav", "b.sav"};
  EXPECT_EQ(Names("saves\\"), expected);
  EXPECT_EQ(Names("Saves"), expected);
}

// Game names are Windows-1252 bytes: "K\xe4rte_\xdf\xfc" is "Kärte_ßü".
TEST_F(FileSystemTest, GameNamesGoToDiskInUtf8AndListAsTheGameWroteThem) {
  const std::string gameName = "Map\\K\xe4rte_\xdf\xfc.map";
  const std::string bytes = "map";
  std::filesystem::create_directory("Map");
  ASSERT_TRUE(WriteWholeFile(gameName, bytes.data(), bytes.size()));
  // The byte E4 in the game's name is stored as C3 A4, and the check after this one rules out a
  // file under the raw bytes.
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::u8path("Map/K\u00e4rte_\u00df\u00fc.map")));
  EXPECT_FALSE(std::filesystem::exists("Map/K\xe4rte_\xdf\xfc.map"));
  EXPECT_EQ(Names("Map"), (std::vector<std::string>{".", "..", "K\xe4rte_\xdf\xfc.map"}));
  EXPECT_EQ(ReadText(gameName), "map");
  EXPECT_EQ(GetEntryKind("map\\K\xe4RTE_\xdf\xfc.MAP"), EntryKind::File);
}

struct DiskNameCase {
  const char* onDisk;   // the bytes of the name in the folder
  const char* listed;   // the name the game is given
  const char* spelled;  // the desktop's spelling of the listed name, UTF-8
};

// Bytes past ASCII are printed as escapes: test listings are read as UTF-8.
void PrintTo(const DiskNameCase& c, std::ostream* os) {
  static const char* const kDigits = "0123456789abcdef";
  *os << "\"";
  for (const char byte : std::string(c.onDisk)) {
    // char may be signed, and a negative value would pass for ASCII in the comparison with 0x80.
    // As unsigned, E4 picks the digits at 14 and 4, printed as e4.
    const auto value = static_cast<unsigned char>(byte);
    if (value < 0x80) {
      *os << byte;
    } else {
      *os << "\\x" << kDigits[value >> 4] << kDigits[value & 0xF];
    }
  }
  *os << "\"";
}

class DiskNames : public FileSystemTest, public ::testing::WithParamInterface<DiskNameCase> {};

// Every name a listing gives opens again under that name, and is spelled
// back in the characters the name on disk has (of an older build's name, the
// characters it meant).
TEST_P(DiskNames, ListAndOpenUnderTheListedName) {
  std::filesystem::create_directory("Map");
  folder_.Write(std::string("Map/") + GetParam().onDisk, "kept");
  EXPECT_EQ(Names("Map"), (std::vector<std::string>{".", "..", GetParam().listed}));
  EXPECT_EQ(ReadText(std::string("Map\\") + GetParam().listed), "kept");
  EXPECT_EQ(DiskSpelling(GetParam().listed), GetParam().spelled);
}

// In the row with a letter the set lacks, C3 B3 alone could become F3, but the name is converted
// whole or not at all, so it is listed with its disk bytes. The older build's name is not valid
// UTF-8 and is listed unchanged, while its spelling turns E4 into C3 A4.
INSTANTIATE_TEST_SUITE_P(
    Table, DiskNames,
    ::testing::Values(DiskNameCase{"plain.map", "plain.map", "plain.map"},
                      // UTF-8 letters the game's character set has.
                      DiskNameCase{"K\xc3\xa4rte \xe2\x82\xac.map", "K\xe4rte \x80.map",
                                   "K\xc3\xa4rte \xe2\x82\xac.map"},
                      // A letter it lacks: the name stays as the disk has it.
                      DiskNameCase{"\xc5\x81\xc3\xb3" "d\xc5\xba.map", "\xc5\x81\xc3\xb3" "d\xc5\xba.map",
                                   "\xc5\x81\xc3\xb3" "d\xc5\xba.map"},
                      // Saved in the game's own bytes by an older build.
                      DiskNameCase{"K\xe4rte_\xdf\xfc.map", "K\xe4rte_\xdf\xfc.map",
                                   "K\xc3\xa4rte_\xc3\x9f\xc3\xbc.map"}));

TEST_F(FileSystemTest, PathsTheSystemGaveInUtf8StandAsTheyAre) {
  folder_.Write("J\xc3\xbcrgen/Games/t.dvx", "turn");
  const std::string root = folder_.Path().string();
  // The two bytes C3 BC are also two valid Windows-1252 characters; converting them again would
  // name a folder that does not exist.
  EXPECT_EQ(ResolvePath(root + "/J\xc3\xbcrgen/Games/t.dvx"), root + "/J\xc3\xbcrgen/Games/t.dvx");
  EXPECT_EQ(ReadText(root + "/J\xc3\xbcrgen/Games/t.dvx"), "turn");
}

struct ListErrorCase {
  const char* path;
  int error;
};

void PrintTo(const ListErrorCase& c, std::ostream* os) { *os << "\"" << c.path << "\""; }

class ListErrors : public FileSystemTest, public ::testing::WithParamInterface<ListErrorCase> {};

TEST_P(ListErrors, ReportErrnoValues) {
  folder_.Write("Configs/General.cfg", "#\n");
  // A name already in the list shows whether a failed listing leaves the caller's list alone.
  std::vector<std::string> names = {"untouched"};
  EXPECT_EQ(ListDirectory(GetParam().path, names), GetParam().error);
  EXPECT_EQ(names, std::vector<std::string>{"untouched"});
}

// The empty path gives ENOTDIR, not the ENOENT that opendir reports for an empty name.
INSTANTIATE_TEST_SUITE_P(Table, ListErrors,
                         ::testing::Values(ListErrorCase{"Missing", ENOENT},
                                           ListErrorCase{"Configs\\General.cfg", ENOTDIR},
                                           ListErrorCase{"", ENOTDIR}));

TEST_F(FileSystemTest, AtomicWriterReplacesOnCommit) {
  folder_.Write("Configs/UserData.cfg", "old");
  {
    // The name is given in small letters, and the listing at the end must still show one file: the
    // writer replaces the existing entry and does not add a second beside it.
    AtomicFileWriter writer("configs\\userdata.cfg");
    ASSERT_TRUE(writer.IsOpen());
    EXPECT_TRUE(writer.Write("new ", 4));
    EXPECT_TRUE(writer.Write("text", 4));
    EXPECT_TRUE(writer.Commit());
    EXPECT_FALSE(writer.Commit());
  }
  EXPECT_EQ(ReadText("Configs/UserData.cfg"), "new text");
  EXPECT_EQ(Names("Configs"), (std::vector<std::string>{".", "..", "UserData.cfg"}));
}

TEST_F(FileSystemTest, AtomicWriterKeepsTheOldFileWhenAbandoned) {
  folder_.Write("Configs/UserData.cfg", "old");
  {
    // Two ways to give up are tried, the destructor here and Abandon below. Either must leave the
    // old text and no temporary in the folder.
    AtomicFileWriter writer("Configs\\UserData.cfg");
    ASSERT_TRUE(writer.IsOpen());
    EXPECT_TRUE(writer.Write("partial", 7));
  }  // destroyed without Commit
  {
    AtomicFileWriter writer("Configs\\UserData.cfg");
    EXPECT_TRUE(writer.Write("also partial", 12));
    writer.Abandon();
    // After Abandon the writer stays closed, so later data can't reach the target.
    EXPECT_FALSE(writer.Write("more", 4));
    EXPECT_FALSE(writer.Commit());
  }
  EXPECT_EQ(ReadText("Configs/UserData.cfg"), "old");
  EXPECT_EQ(Names("Configs"), (std::vector<std::string>{".", "..", "UserData.cfg"}));
}

TEST_F(FileSystemTest, AtomicWriterKeepsThePermissionsOfTheReplacedFile) {
  folder_.Write("Configs/UserData.cfg", "old");
  // 0600 differs from the mode a new file commonly gets, so it survives only if the writer carries
  // it over to the replacement.
  ASSERT_EQ(chmod("Configs/UserData.cfg", 0600), 0);
  ASSERT_TRUE(WriteWholeFile("Configs\\UserData.cfg", "new", 3));
  struct stat info {};
  ASSERT_EQ(stat("Configs/UserData.cfg", &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(FileSystemTest, WritingIntoAMissingFolderFailsAndCreatesNothing) {
  AtomicFileWriter writer("Missing\\file.dat");
  EXPECT_FALSE(writer.IsOpen());
  EXPECT_FALSE(writer.Write("x", 1));
  EXPECT_FALSE(writer.Commit());
  EXPECT_FALSE(WriteWholeFile("Missing\\file.dat", "x", 1));
  EXPECT_EQ(GetEntryKind("Missing"), EntryKind::Missing);
}

TEST_F(FileSystemTest, WholeFileRoundTripKeepsEveryByte) {
  // Zero bytes, at the end too, would be lost by string handling and the CR LF pair by text
  // conversion.
  const uint8_t bytes[] = {0, 1, 0xFF, '\r', '\n', 0x80, 0};
  ASSERT_TRUE(WriteWholeFile("blob.bin", bytes, sizeof(bytes)));
  // Starts with a byte of its own, since reading must replace what is in the vector and not
  // append.
  std::vector<uint8_t> read = {42};
  ASSERT_TRUE(ReadWholeFile("BLOB.BIN", read));
  EXPECT_EQ(read, std::vector<uint8_t>(bytes, bytes + sizeof(bytes)));
  EXPECT_FALSE(ReadWholeFile("absent.bin", read));
}

TEST_F(FileSystemTest, RemoveFileRemovesOnlyRegularFiles) {
  folder_.Write("Saves/game.sav", "x");
  folder_.Write("target.txt", "kept");
  ASSERT_EQ(symlink("target.txt", "link.txt"), 0);
  EXPECT_FALSE(RemoveFile("Saves"));
  EXPECT_FALSE(RemoveFile("saves\\"));
  // A link is refused though it leads to a regular file; the later read through it shows that link
  // and target both remain.
  EXPECT_FALSE(RemoveFile("link.txt"));
  EXPECT_FALSE(RemoveFile("absent.txt"));
  EXPECT_FALSE(RemoveFile(""));
  EXPECT_EQ(GetEntryKind("Saves"), EntryKind::Directory);
  EXPECT_EQ(ReadText("link.txt"), "kept");
  EXPECT_TRUE(RemoveFile("SAVES\\GAME.SAV"));
  EXPECT_EQ(GetEntryKind("Saves\\game.sav"), EntryKind::Missing);
}

TEST_F(FileSystemTest, MakeDirectoryResults) {
  folder_.Write("plain.txt", "");
  EXPECT_EQ(MakeDirectory("Games"), 0);
  EXPECT_EQ(GetEntryKind("Games"), EntryKind::Directory);
  EXPECT_EQ(MakeDirectory("games"), 0);  // already there, in another case
  EXPECT_EQ(MakeDirectory("Games\\Turn1\\"), 0);
  // An existing folder counts as success, but a plain file of that name does not.
  EXPECT_EQ(MakeDirectory("plain.txt"), EEXIST);
  // Only the last component is created, so a missing parent is an error.
  EXPECT_EQ(MakeDirectory("Missing\\Child"), ENOENT);
}

TEST_F(FileSystemTest, ChangeDirectoryFollowsCaseInsensitiveNames) {
  std::filesystem::create_directories("VorhelmDocs/Logs");
  ASSERT_TRUE(ChangeDirectory("vorhelmdocs\\LOGS"));
  // canonical resolves links in the temporary folder's path, so the comparison holds where that
  // folder is reached through one.
  EXPECT_EQ(GetCurrentDirectory(), std::filesystem::canonical(folder_.Path("VorhelmDocs/Logs")).string());
  EXPECT_FALSE(ChangeDirectory("nowhere"));
  EXPECT_FALSE(ChangeDirectory(""));
}

TEST_F(FileSystemTest, ExecutablePathNamesTheRunningProgram) {
  const std::string path = GetExecutablePath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(GetEntryKind(path), EntryKind::File);
  EXPECT_EQ(std::filesystem::path(path).filename(), "dvx_tests");
}

TEST_F(FileSystemTest, ExecutableFolderHoldsTheRunningProgram) {
  const std::string folder = GetExecutableFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(GetEntryKind(folder), EntryKind::Directory);
  EXPECT_EQ(GetEntryKind(folder + "/dvx_tests"), EntryKind::File);
}

TEST_F(FileSystemTest, FileSizesFollowGamePathsAndRefuseWhatIsNoFile) {
  ASSERT_TRUE(WriteWholeFile("Sizes.dat", "0123456789", 10));
  ASSERT_TRUE(WriteWholeFile("Empty.dat", "", 0));
  std::filesystem::create_directories("Maps/Inner");
  ASSERT_TRUE(WriteWholeFile("Maps/Inner/Big.dat", "abc", 3));
  const struct {
    const char* path;
    bool found;
    std::uintmax_t size;
  } cases[] = {
      {"Sizes.dat", true, 10},  {"SIZES.DAT", true, 10}, {"Empty.dat", true, 0},
      {"maps\\inner\\big.dat", true, 3}, {"Missing.dat", false, 77}, {"Maps", false, 77},
  };
  for (const auto& c : cases) {
    // 77 is a size none of the files has: it must still be there after a failure, while Empty.dat
    // has to succeed and set 0. The result, not the size, tells the two apart.
    std::uintmax_t size = 77;
    EXPECT_EQ(GetFileSize(c.path, size), c.found) << c.path;
    EXPECT_EQ(size, c.size) << c.path;
  }
}

TEST_F(FileSystemTest, UserPathsAreTakenAsTheSystemWritesThem) {
  std::filesystem::create_directories("Out/Deep");
  const std::string here = std::filesystem::current_path().string();
  EXPECT_EQ(AbsoluteUserPath("Out/Deep/../game.cfg"), here + "/Out/game.cfg");
  EXPECT_EQ(AbsoluteUserPath("/tmp/./a/../b"), "/tmp/b");
  // To the system a backslash is an ordinary character in a name, so it stays and is no separator.
  EXPECT_EQ(AbsoluteUserPath("Out\\Deep"), here + "/Out\\Deep");
  EXPECT_TRUE(IsUserPathFolder("Out/Deep"));
  EXPECT_TRUE(IsUserPathFolder(here));
  // No game-path rules: the exact case and "/" separators only.
  EXPECT_FALSE(IsUserPathFolder("out/deep"));
  EXPECT_FALSE(IsUserPathFolder("Out\\Deep"));
  ASSERT_TRUE(WriteWholeFile("Out/file.txt", "x", 1));
  EXPECT_FALSE(IsUserPathFolder("Out/file.txt"));
  EXPECT_FALSE(IsUserPathFolder(""));
}

// The sweep of dead writers' temporaries asks the rule of each one, naming
// the folder by the game path it was given and the names below it; it goes
// down the levels asked, into no link, and removes no link, whatever its
// name and whatever it leads to.
TEST_F(FileSystemTest, DeadWritersTemporariesGoByTheRuleAndNoLinkIsFollowed) {
  const pid_t gone = test_process::EndedProcessId();
  ASSERT_GT(gone, 0);
  // A temporary's name is the target's name, then .tmp, the writer's process number and a further
  // number, so game.sav gives game.sav.tmp4321.1 for process 4321.
  const std::string dead = ".tmp" + std::to_string(gone) + ".1";
  const std::string running = ".tmp" + std::to_string(getpid()) + ".1";
  namespace fs = std::filesystem;
  using namespace std::string_literals;
  folder_.Write("Saves/game.sav" + dead, "left");
  folder_.Write("Saves/Deep/game.sav" + dead, "left");
  folder_.Write("Saves/Deep/Deeper/game.sav" + dead, "below the levels asked");
  folder_.Write("Saves/game.sav" + running, "still being written");
  folder_.Write("Saves/letter.txt" + dead, "the player's");
  folder_.Write("Saves/game.sav.tmpX.1", "no temporary");
  folder_.Write("Elsewhere/game.sav" + dead, "behind a link");
  folder_.Write("Elsewhere/Deep/game.sav" + dead, "behind a link");
  folder_.Write("precious.txt", "behind a link");
  fs::create_directory_symlink(folder_.Path("Elsewhere"), folder_.Path("Saves/Linked"));
  fs::create_directory_symlink(folder_.Path("Elsewhere"), folder_.Path("Saves/Deep/Linked" + dead));
  fs::create_symlink(folder_.Path("precious.txt"), folder_.Path("Saves/kept.sav" + dead));
  std::set<std::string> asked;
  // The set records each question as folder and name, with the temporary's ending already taken
  // off; the rule then accepts names longer than .sav that end in it.
  const auto isSaved = [&asked](std::string_view folder, std::string_view name) {
    asked.insert(std::string(folder) + " : " + std::string(name));
    return name.size() > 4 && name.substr(name.size() - 4) == ".sav";
  };

  // Depth 1 covers Saves and Saves/Deep, which gives the two removals; Deeper lies one level too
  // far down.
  EXPECT_EQ(RemoveDeadWritersTemporaries("saves", 1, isSaved), 2);
  // kept.sav is missing from the questions: the link is passed over before the rule is asked. The
  // given folder keeps its spelling saves, and Deep comes as the disk has it.
  EXPECT_EQ(asked, (std::set<std::string>{"saves : game.sav", "saves : letter.txt", "saves/Deep : game.sav"}));
  for (const char* removed : {"Saves/game.sav", "Saves/Deep/game.sav"}) {
    EXPECT_EQ(GetEntryKind(removed + dead), EntryKind::Missing) << removed;
  }
  // The s suffix makes the plain names std::string too; a braced list in a range loop needs one
  // type throughout.
  for (const std::string& kept : {"Saves/Deep/Deeper/game.sav" + dead, "Saves/game.sav" + running,
                                  "Saves/letter.txt" + dead, "Saves/game.sav.tmpX.1"s, "Elsewhere/game.sav" + dead,
                                  "Elsewhere/Deep/game.sav" + dead, "precious.txt"s}) {
    EXPECT_EQ(GetEntryKind(kept), EntryKind::File) << kept;
  }
  EXPECT_TRUE(fs::is_symlink(folder_.Path("Saves/Linked")));
  EXPECT_TRUE(fs::is_symlink(folder_.Path("Saves/Deep/Linked" + dead)));
  EXPECT_TRUE(fs::is_symlink(folder_.Path("Saves/kept.sav" + dead)));
  EXPECT_EQ(RemoveDeadWritersTemporaries("Missing", 2, isSaved), 0);
}

}  // namespace
}  // namespace platform
