/*
 * Moves whole files between disk and memory and supplies the path names used for that. TFile does
 * the byte work: reading goes through a C file handle, writing through an atomic writer whose
 * result reaches the target only on Close. TTextBuffer builds on TFile, while TStringList works on
 * an already open data stream. The folder helpers call the platform layer directly and, apart from
 * CreateFolder, report failure only through their results, if at all.
 */
#include "app/files.h"

#include <algorithm>
#include <limits>

#include "app/data_stream.h"
#include "app/message_box.h"
#include "app/text_utils.h"
#include "platform/file_system.h"
#include "platform/text_encoding.h"

namespace {

constexpr int16_t kMaxStringListNames = std::numeric_limits<int16_t>::max();
constexpr std::size_t kReadChunk = 64 * 1024;

bool IsDotEntry(const std::string& name) { return name == "." || name == ".."; }

}  // namespace

// ---------------------------------------------------------------- TFile

TFile::TFile(std::string name, std::string mode) : name_(std::move(name)), mode_(std::move(mode)) {}

TFile::TFile(std::string name) : TFile(std::move(name), "in") {}

TFile::~TFile() {
  // An "out" file that was never closed is abandoned: its target keeps the old content.
  if (input_ != nullptr) std::fclose(input_);
}

// Opening a file that is still open closes it first, which commits pending output. The
// write-failure mark is cleared after that, so it covers only the new session.
bool TFile::Open() {
  if (open_) Close();
  writeFailed_ = false;
  if (mode_ == "in") {
    input_ = platform::OpenForReading(name_);
    open_ = input_ != nullptr;
  } else if (mode_ == "out") {
    output_ = std::make_unique<platform::AtomicFileWriter>(name_);
    open_ = output_->IsOpen();
    if (!open_) output_.reset();
  } else {
    open_ = false;
  }
  return open_;
}

bool TFile::WriteBytes(const std::vector<uint8_t>& bytes) { return WriteBytes(bytes.data(), bytes.size()); }

bool TFile::WriteBytes(const uint8_t* data, std::size_t size) {
  if (!open_ || !output_) return false;
  // Comes before the null test because an empty vector may give a null data pointer, and writing
  // nothing counts as success.
  if (size == 0) return true;
  if (data == nullptr || !output_->Write(data, size)) {
    // A write error ends the file at once; the target keeps its old content.
    output_->Abandon();
    output_.reset();
    open_ = false;
    // Close finds the file no longer open after this, so the mark is what makes it still return
    // false.
    writeFailed_ = true;
    return false;
  }
  return true;
}

bool TFile::ReadAll(std::vector<uint8_t>& bytes, std::size_t limit) {
  if (!open_ || input_ == nullptr) return false;
  // Bytes the caller already had do not count against the limit, and a failed read cuts the vector
  // back to this size.
  const std::size_t start = bytes.size();
  std::vector<uint8_t> chunk(kReadChunk);
  std::size_t count = 0;
  bool tooLarge = false;
  while (!tooLarge && (count = std::fread(chunk.data(), 1, chunk.size(), input_)) > 0) {
    // Subtracting cannot wrap, since the bytes kept so far never exceed the limit. With a limit of
    // 100000, a first chunk of 65536 leaves 34464, so a second chunk of 40000 is refused before it
    // is stored.
    tooLarge = count > limit - (bytes.size() - start);
    if (!tooLarge) bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(count));
  }
  // A zero count from fread means either the end or an error, so both flags are needed to tell a
  // complete read.
  const bool readWhole = !tooLarge && std::feof(input_) != 0 && std::ferror(input_) == 0;
  if (!readWhole) bytes.resize(start);
  // Close stands first so that the handle is released even when the read failed.
  return Close() && readWhole;
}

bool TFile::Close() {
  if (!open_) return !writeFailed_;
  open_ = false;
  bool ok = true;
  if (input_ != nullptr) {
    ok = std::fclose(input_) == 0;
    input_ = nullptr;
  }
  if (output_) {
    // The target is replaced here; dropping the writer without this call would leave the old
    // content.
    ok = output_->Commit();
    output_.reset();
  }
  return ok;
}

// ---------------------------------------------------------------- folders and files

bool CreateFolder(const std::string& path) {
  if (platform::MakeDirectory(path) == 0) return true;
  ShowMessageBox("%s", "Couldn't create directory");
  return false;
}

bool FileExists(const std::string& path) {
  // Some systems let a folder be opened for reading, so folders are ruled out by kind first.
  if (platform::GetEntryKind(path) == platform::EntryKind::Directory) return false;
  std::FILE* file = platform::OpenForReading(path);
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

// Also true for a folder or a file that cannot be opened; IsPathAbsent is true only when nothing
// has that path.
bool IsFileMissing(const std::string& path) { return !FileExists(path); }

// A folder counts as existing only if it can be listed, so one without read permission gives
// false.
bool FolderExists(const std::string& path) {
  std::vector<std::string> names;
  return platform::ListDirectory(path, names) == 0;
}

bool EndsWithSeparator(const std::string& path) {
  return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

bool IsPathAbsent(const std::string& path) { return platform::GetEntryKind(path) == platform::EntryKind::Missing; }

bool RemoveFile(const std::string& path) { return platform::RemoveFile(path); }

void DeleteFolderFiles(const std::string& folder) {
  const std::string prefix = EndsWithSeparator(folder) ? folder : folder + GetPathSeparator();
  std::vector<std::string> names;
  if (platform::ListDirectory(prefix, names) != 0) return;
  // The names were collected beforehand, so removing files does not disturb the loop.
  for (const std::string& name : names) {
    if (IsDotEntry(name)) continue;
    const std::string path = prefix + name;
    // Sub-folders and anything else that is not a plain file stay.
    if (platform::GetEntryKind(path) == platform::EntryKind::File) platform::RemoveFile(path);
  }
}

// The listing is collected apart and then appended: names already held stay in front, and a failed
// listing adds nothing. "." and ".." are not filtered out here.
void ListFolder(const std::string& folder, std::vector<std::string>& names) {
  std::vector<std::string> listing;
  if (platform::ListDirectory(folder, listing) != 0) return;
  names.insert(names.end(), listing.begin(), listing.end());
}

// Takes the text between "_G" and "_T": in "Ann_G12_T3.dat" the number starts at 5 and "_T" is at
// 7, giving "12". Without "_T" it runs to the last digit of the name, so "Ann_G12.dat" also gives
// "12". A first "_T" that comes before the number, as in "Ann_T3_G12", gives an empty text.
std::string GetGameNumberText(const std::string& fileName) {
  const std::size_t game = fileName.find("_G");
  if (game == std::string::npos) return std::string();
  const std::size_t start = game + 2;
  const std::size_t turn = fileName.find("_T");
  if (turn != std::string::npos) {
    if (turn < start) return std::string();
    return fileName.substr(start, turn - start);
  }
  const std::size_t lastDigit = fileName.find_last_of("0123456789");
  if (lastDigit == std::string::npos || lastDigit < start) return std::string();
  return fileName.substr(start, lastDigit + 1 - start);
}

// ---------------------------------------------------------------- path names

const std::string& GetGamesFolder() {
  static const std::string value = "Games\\";
  return value;
}
const std::string& GetOrdersFolder() {
  static const std::string value = "Orders\\";
  return value;
}
const std::string& GetWorkingFolder() {
  static const std::string value = ".\\";
  return value;
}
const std::string& GetPathSeparator() {
  static const std::string value = "\\";
  return value;
}
const std::string& GetConfigsFolder() {
  static const std::string value = "Configs\\";
  return value;
}
const std::string& GetDocsFolder() {
  static const std::string value = "VorhelmDocs\\";
  return value;
}
const std::string& GetReferralFilePath() {
  // Built on the first call, when GetDocsFolder can build its own value, so the order in which
  // static objects are initialized does not matter.
  static const std::string value = GetDocsFolder() + "referral.dat";
  return value;
}
const std::string& GetBountyFilePath() {
  static const std::string value = GetDocsFolder() + "bounty.dat";
  return value;
}
const std::string& GetLanguagesFolder() {
  static const std::string value = "Languages\\";
  return value;
}
const std::string& GetConfigExtension() {
  static const std::string value = ".cfg";
  return value;
}
const std::string& GetDataConfigName() {
  static const std::string value = "Data.cfg";
  return value;
}
const std::string& GetDisplayConfigName() {
  static const std::string value = "Display.cfg";
  return value;
}
const std::string& GetWebLoginAddress() {
  static const std::string value = "http://vorhelm.example.net/DVX/login";
  return value;
}

std::string GetStartPrefix() { return "start_"; }
std::string ShownPath(const std::string& gamePath) {
  // A name on disk may hold any byte but "/": a control byte would steer
  // the terminal or the log reader that shows it.
  return platform::ShownName(platform::ResolvePath(gamePath));
}

namespace {

// Enough for any name a player or an installation gives; a crafted one is
// told by its start and its length.
constexpr std::size_t kMostQuoted = 64;

}  // namespace

std::string QuotedName(const std::string& name) { return platform::ShownName(name, kMostQuoted); }

std::string QuotedGameText(const std::string& text) { return platform::ShownGameText(text, kMostQuoted); }

std::string QuotedListedName(const std::string& name) { return QuotedName(platform::DiskSpelling(name)); }

std::string MakeGameFolderPath(const std::string& name) { return GetGamesFolder() + name + GetPathSeparator(); }
std::string GetUserDataConfigPath() { return GetConfigsFolder() + "UserData.cfg"; }
std::string GetGeneralConfigPath() { return GetConfigsFolder() + "General.cfg"; }
std::string GetFontStylesName() { return GetConfigsFolder() + "FontStyles" + GetConfigExtension(); }
std::string GetTutorialMapPath() { return "tutorialMaps\\"; }
std::string GetMapPath() { return "Map\\"; }

// ---------------------------------------------------------------- TTextBuffer

bool TTextBuffer::Load(const std::string& path) {
  TFile file(path, "in");
  if (!file.Open()) return false;
  std::vector<uint8_t> bytes;
  if (!file.ReadAll(bytes, kMaxTextFileBytes)) return false;
  // Goes in front of any text already held, so a caller that wants only the file's text must clear
  // the buffer first. A failed load returns earlier and leaves the text alone.
  text_.insert(0, reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return true;
}

bool TTextBuffer::Save(const std::string& path) const {
  TFile file(path, "out");
  if (!file.Open()) return false;
  // Returning here destroys the file without a commit, so the target keeps its old content.
  if (!file.WriteBytes(reinterpret_cast<const uint8_t*>(text_.data()), text_.size())) return false;
  // The save has succeeded only once Close has committed it, so its result is the answer.
  return file.Close();
}

void TTextBuffer::Append(const std::string& chars) { text_ += chars; }

void TTextBuffer::Insert(std::size_t position, const std::string& chars) {
  // A position past the end appends; std::string::insert would throw for it.
  text_.insert(std::min(position, text_.size()), chars);
}

void TTextBuffer::Clear() { text_.clear(); }

void TTextBuffer::CopyFrom(const TTextBuffer& other) {
  if (&other != this) text_ = other.text_;
}

// ---------------------------------------------------------------- TStringList

int16_t TStringList::IndexOf(const std::string& name) {
  const auto found = std::find(names_.begin(), names_.end(), name);
  if (found != names_.end()) return static_cast<int16_t>(found - names_.begin());
  // Keeps each index within int16_t: the last name accepted gets 32766, and names already in the
  // list are still found when it is full.
  if (names_.size() >= static_cast<std::size_t>(kMaxStringListNames)) return -1;
  names_.push_back(name);
  return static_cast<int16_t>(names_.size() - 1);
}

// The -1 that IndexOf gives for a full list also ends up here as an empty name.
std::string TStringList::At(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= names_.size()) return std::string();
  return names_[static_cast<std::size_t>(index)];
}

bool TStringList::Save(TDataStream& stream) const {
  bool ok = stream.WriteShort(static_cast<uint16_t>(names_.size()));
  // WriteString stands before "&& ok" so that it is called for each name even after an earlier
  // failure, which the result still remembers.
  for (const std::string& name : names_) ok = stream.WriteString(name) && ok;
  return ok;
}

bool TStringList::Load(TDataStream& stream) {
  // Emptied before anything is read, so no failure below can leave old names behind.
  names_.clear();
  const auto count = static_cast<int16_t>(stream.ReadShort());
  if (stream.HasFailed()) return false;
  if (count <= 0) return true;
  // Every name takes at least its four-byte length.
  if (static_cast<std::size_t>(count) * sizeof(uint32_t) > stream.Remaining()) {
    // A count of 100 needs at least 400 bytes. Failing the stream as well lets whoever reads on
    // from it see the bad count, and returning here keeps that count from reserving memory.
    stream.SetFailed();
    return false;
  }
  names_.reserve(static_cast<std::size_t>(count));
  for (int16_t i = 0; i < count; ++i) names_.push_back(stream.ReadString());
  // Checked once after the loop; names read before a failure are dropped, so the list is never
  // half filled.
  if (stream.HasFailed()) {
    names_.clear();
    return false;
  }
  return true;
}
