/*
 * Keeps one byte vector and one position that reads and writes share, and turns that body into
 * file bytes and back. Saving builds the header in a temporary stream, then appends the body,
 * packed when the compression flag is on. Loading parses the bytes through another temporary
 * stream, checks version and lengths, and hands tag, name and body to the stream only after the
 * last check passes. A stream can also be nested raw inside another and taken out again. Failed
 * reads give zeros and set one flag, so a caller may read several fields and test once.
 */
#include "app/data_stream.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "app/files.h"
#include "app/log.h"
#include "app/version_info.h"

namespace {

// Streams at or below this version carry only the tag before the body.
constexpr float kFullHeaderAbove = 1.079f;
// Slack of the version check on either side of the readable range.
constexpr double kVersionSlack = 0.001;
// No stored body may claim more than the largest file the game reads, nor
// more than zlib's best ratio allows for the compressed bytes at hand.
constexpr std::size_t kMaxBodyLength = kMaxDataFileBytes;
constexpr std::size_t kMaxInflateRatio = 1032;
// The output grows by at least this much as inflated data arrives.
constexpr std::size_t kInflateChunk = 64u * 1024u;
// Positions and stored lengths are uint32_t, so a body may hold at most 4294967295 bytes.
constexpr std::size_t kMaxStreamBytes = std::numeric_limits<uint32_t>::max();
// Stands in as the name when a loaded file has only a tag in its header.
const char* const kDefaultName = "GeneralDVX";

// Whether the number part of a tag reads whole as a decimal number.
bool HasVersionNumber(const std::string& tag) {
  const std::string text = VersionNumberText(tag);
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so "3.1z" would pass as 3.1 without the
  // test of end. It also accepts "inf" and "nan", which isfinite turns away.
  return !text.empty() && error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

}  // namespace

std::string CurrentVersionTag() {
  const TVersionInfo* info = GetVersionInfo()->Get();
  return info != nullptr ? info->GetVersionTag() : std::string(kVersionTag);
}

std::string OldestVersionTag() {
  const TVersionInfo* info = GetVersionInfo()->Get();
  return info != nullptr ? info->GetOldestVersionTag() : std::string(kOldestVersionTag);
}

TDataStream::TDataStream() : TDataStream(CurrentVersionTag()) {}

// version_ decides the header layout while tag_ is what gets written, so the two must change
// together, as they do here, in ExtractStream and in LoadFromBytes.
TDataStream::TDataStream(const std::string& tag) : tag_(tag), version_(ParseVersionTag(tag)) {}

// ---------------------------------------------------------------- writing

bool TDataStream::WriteBytes(const void* data, std::size_t count) {
  // Tested before the null check, because the data pointer of an empty vector may be null and
  // writing nothing is no error.
  if (count == 0) return true;
  if (data == nullptr || count > kMaxStreamBytes - body_.size()) return false;
  // Body() lets a caller shrink the vector directly, which can leave the position past the end;
  // inserting there would be undefined.
  if (position_ > body_.size()) position_ = static_cast<uint32_t>(body_.size());
  const auto* bytes = static_cast<const uint8_t*>(data);
  // Inserts and does not overwrite: with body 01 02 03 and position 1, writing 09 gives 01 09 02
  // 03 and position 2. To replace bytes, change them through Body().
  body_.insert(body_.begin() + position_, bytes, bytes + count);
  position_ += static_cast<uint32_t>(count);
  return true;
}

bool TDataStream::WriteByte(uint8_t value) { return WriteBytes(&value, 1); }

bool TDataStream::WriteShort(uint16_t value) {
  // Low byte first, whatever the machine's own order: 0x1234 is stored as 34 12.
  const uint8_t bytes[2] = {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)};
  return WriteBytes(bytes, sizeof bytes);
}

bool TDataStream::WriteInt(uint32_t value) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>((value >> 8) & 0xFF),
                            static_cast<uint8_t>((value >> 16) & 0xFF), static_cast<uint8_t>(value >> 24)};
  return WriteBytes(bytes, sizeof bytes);
}

bool TDataStream::WriteFloat(float value) {
  uint32_t pattern = 0;
  // Copies the bit pattern, not the number: 1.0f is 0x3F800000 and is stored as 00 00 80 3F.
  std::memcpy(&pattern, &value, sizeof pattern);
  return WriteInt(pattern);
}

bool TDataStream::WriteString(const std::string& text) {
  // Leaves room for the four length bytes, so a text too long even for an empty body is refused
  // before its length is written.
  if (text.size() > kMaxStreamBytes - sizeof(uint32_t)) return false;
  return WriteInt(static_cast<uint32_t>(text.size())) && WriteBytes(text.data(), text.size());
}

bool TDataStream::AppendStream(TDataStream& other) {
  // Moves the other stream's position to its start, though its whole body is copied either way.
  // The bytes go in at this stream's position, which need not be its end.
  other.Rewind();
  if (&other == this) {
    // A vector cannot insert a range of its own elements, since growing it may move them. The
    // rewind above has put the position at 0, so the copy lands in front of the old bytes.
    const std::vector<uint8_t> copy = body_;
    return WriteBytes(copy.data(), copy.size());
  }
  return WriteBytes(other.body_.data(), other.body_.size());
}

bool TDataStream::WriteEmbedded(TDataStream& target) const {
  // Embedded bodies are always raw: readers refuse compressed ones.
  if (body_.size() > kMaxStreamBytes) return false;
  // ExtractStream reads these fields in the same order: tag, name, flag, length, body. Change both
  // together.
  return target.WriteString(tag_) && target.WriteString(name_) && target.WriteByte(0) &&
         target.WriteInt(static_cast<uint32_t>(body_.size())) && target.WriteBytes(body_.data(), body_.size());
}

// ---------------------------------------------------------------- reading

bool TDataStream::ReadBytes(void* data, std::size_t count) {
  // A request is met whole or not at all: asking for 4 bytes with 2 left gives four zeros, not two
  // real bytes and two zeros.
  if (count > Remaining()) {
    if (data != nullptr && count > 0) std::memset(data, 0, count);
    SeekEnd();
    failed_ = true;
    return false;
  }
  if (count > 0) {
    std::memcpy(data, body_.data() + position_, count);
    position_ += static_cast<uint32_t>(count);
  }
  return true;
}

uint8_t TDataStream::ReadByte() {
  uint8_t value = 0;
  ReadBytes(&value, 1);
  return value;
}

uint16_t TDataStream::ReadShort() {
  uint8_t bytes[2] = {};
  ReadBytes(bytes, sizeof bytes);
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

uint32_t TDataStream::ReadInt() {
  uint8_t bytes[4] = {};
  ReadBytes(bytes, sizeof bytes);
  // Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or more
  // would be shifted into the sign bit.
  return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
         (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

float TDataStream::ReadFloat() {
  const uint32_t pattern = ReadInt();
  float value = 0.0f;
  std::memcpy(&value, &pattern, sizeof value);
  return value;
}

std::string TDataStream::ReadString() {
  const uint32_t length = ReadInt();
  // The length is checked before the string is built, so a damaged prefix cannot ask for up to 4
  // GB of memory.
  if (length > Remaining()) {
    SeekEnd();
    failed_ = true;
    return std::string();
  }
  std::string text(reinterpret_cast<const char*>(body_.data() + position_), length);
  position_ += length;
  return text;
}

bool TDataStream::ExtractStream(TDataStream& target) {
  target.Clear();
  target.ClearFailure();
  // An earlier failure is set aside so that the result tells of this extraction alone; it is
  // merged back at the end, so the flag stays sticky for the caller.
  const bool failedBefore = failed_;
  failed_ = false;
  const std::string tag = ReadString();
  const std::string name = ReadString();
  const uint8_t flag = ReadByte();
  const uint32_t length = ReadInt();
  // One test covers all four reads: a failed read moves to the end, so the fields after it fail
  // too. The target then keeps its old tag and name, with an empty body.
  if (!failed_) {
    target.tag_ = tag;
    target.version_ = ParseVersionTag(tag);
    target.name_ = name;
    target.compressed_ = flag != 0;
    if (flag != 0) {
      // Nothing writes embedded streams compressed; such a header is damage.
      failed_ = true;
    } else if (length > Remaining()) {
      SeekEnd();
      failed_ = true;
    } else {
      target.body_.assign(body_.begin() + position_, body_.begin() + position_ + length);
      position_ += length;
    }
  }
  const bool ok = !failed_;
  failed_ = failed_ || failedBefore;
  return ok;
}

void TDataStream::Seek(uint32_t index) {
  // An index equal to the size is allowed: it is the end, where writes append.
  if (index > body_.size()) {
    SeekEnd();
    failed_ = true;
    return;
  }
  position_ = index;
}

void TDataStream::Clear() {
  // Tag, name, compression and the failure flag stay as they are; callers that start afresh reset
  // the flag themselves.
  body_.clear();
  position_ = 0;
}

// ---------------------------------------------------------------- files

bool TDataStream::FileBytes(std::vector<uint8_t>& bytes) {
  if (body_.size() > kMaxStreamBytes) return false;
  TDataStream header(tag_);
  header.WriteString(tag_);
  if (version_ > kFullHeaderAbove) {
    header.WriteString(name_);
    header.WriteByte(compressed_ ? 1 : 0);
    // This is the length before packing; DecompressData needs it to bound and check its output.
    header.WriteInt(static_cast<uint32_t>(body_.size()));
  } else {
    // A header with only a tag has no place for the flag, so the body must go out raw. The change
    // stays on the stream after the save.
    compressed_ = false;
  }

  std::vector<uint8_t> packed;
  if (compressed_ && !CompressData(body_, packed)) return false;
  const std::vector<uint8_t>& stored = compressed_ ? packed : body_;
  bytes = header.Body();
  bytes.insert(bytes.end(), stored.begin(), stored.end());
  return true;
}

namespace {

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  TFile file(path, "out");
  if (!file.Open()) return false;
  if (!file.WriteBytes(bytes)) return false;
  // The result of closing counts as well, so a save is reported as done only when the close
  // succeeded.
  return file.Close();
}

}  // namespace

bool TDataStream::SaveToFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  return FileBytes(bytes) && WriteWholeFile(path, bytes);
}

bool TDataStream::SaveToFileUnlessKept(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!FileBytes(bytes)) return false;
  TFile kept(path, "in");
  std::vector<uint8_t> keptBytes;
  // The comparison covers header and packed body. A file that is missing, cannot be read or
  // differs in one byte falls through to a normal write.
  if (kept.Open() && kept.ReadAll(keptBytes) && keptBytes == bytes) return true;
  kept.Close();
  return WriteWholeFile(path, bytes);
}

bool TDataStream::LoadFromFile(const std::string& path) {
  Clear();
  failed_ = false;
  bytesAfterData_ = 0;
  TFile file(path, "in");
  if (!file.Open()) return false;
  std::vector<uint8_t> bytes;
  if (!file.ReadAll(bytes)) return false;
  return LoadFromBytes(bytes);
}

bool TDataStream::LoadFromBytes(const std::vector<uint8_t>& bytes) {
  // Empties the body first, so any refusal below leaves the stream without data. The bytes passed
  // in must therefore not be this stream's own Body().
  Clear();
  failed_ = false;
  bytesAfterData_ = 0;
  refusedTag_.clear();
  if (bytes.size() > kMaxStreamBytes) return false;

  // Serves only as a reading cursor over the bytes; the tag it is given plays no part in the
  // checks.
  TDataStream file(tag_);
  file.body_ = bytes;
  const std::string tag = file.ReadString();
  if (file.HasFailed()) return false;
  const float version = ParseVersionTag(tag);
  const EVersionCheck check = CheckVersionTag(tag);
  if (check == EVersionCheck::NoVersion) return false;
  if (check != EVersionCheck::Ok) {
    // Only the caller knows the file's name and whom to tell.
    refusedTag_ = tag;
    WriteLog("A file of version \"" + QuotedGameText(tag) + "\" is refused: this program reads " +
             OldestVersionTag() + " to " + CurrentVersionTag() + "\n");
    return false;
  }

  std::string name = kDefaultName;
  bool compressed = false;
  uint32_t length = 0;
  // Must branch on the same limit as FileBytes, or fields would be read as body or body as fields.
  if (version > kFullHeaderAbove) {
    name = file.ReadString();
    compressed = file.ReadByte() != 0;
    length = file.ReadInt();
    if (file.HasFailed()) return false;
  }

  const std::vector<uint8_t> rest(file.body_.begin() + file.position_, file.body_.end());
  // Bytes after the data are damage (a file cut and joined, a mail part
  // run on): the data would read while the file is not what was written.
  if (compressed) {
    std::vector<uint8_t> inflated;
    std::size_t unread = 0;
    if (!DecompressData(rest, inflated, length, &unread)) return false;
    if (unread > 0) {
      bytesAfterData_ = unread;
      return false;
    }
    body_ = std::move(inflated);
  } else {
    // A raw body shorter than its header says was cut: as damaged as one
    // with bytes after it.
    if (version > kFullHeaderAbove && rest.size() != length) {
      // With 10 bytes declared, 12 present report 2 extra, while 8 present report 0; both are
      // refused.
      bytesAfterData_ = rest.size() > length ? rest.size() - length : 0;
      return false;
    }
    body_ = rest;
  }
  tag_ = tag;
  version_ = version;
  name_ = name;
  compressed_ = compressed;
  position_ = 0;
  return true;
}

bool TDataStream::LoadRaw(const std::string& path) {
  Clear();
  failed_ = false;
  TFile file(path, "in");
  if (!file.Open()) return false;
  std::vector<uint8_t> bytes;
  if (!file.ReadAll(bytes)) return false;
  // No header is parsed, so the whole file becomes the body, and tag, version and name keep their
  // earlier values.
  body_ = std::move(bytes);
  return true;
}

bool TDataStream::IsFileReadable(const std::string& path) {
  TFile file(path, "in");
  return file.Open();
}

// ---------------------------------------------------------------- versions

float ParseVersionTag(const std::string& tag) {
  // One reading of a tag for every caller; a number no float holds is no version.
  const double value = VersionTextToNumber(tag);
  // Converting a double beyond float's range is undefined, so 1e39 becomes 0. NaN fails the
  // comparison and gives 0 as well.
  return std::fabs(value) <= std::numeric_limits<float>::max() ? static_cast<float>(value) : 0.0f;
}

EVersionCheck CheckVersion(float fileVersion) {
  const double current = VersionTextToNumber(CurrentVersionTag());
  const double oldest = VersionTextToNumber(OldestVersionTag());
  // The slack absorbs float rounding: 3.10 held as a float is about 3.0999999, which would
  // otherwise count as older than a limit of 3.1 held as a double.
  if (current + kVersionSlack < fileVersion) return EVersionCheck::TooNew;
  if (fileVersion < oldest - kVersionSlack) return EVersionCheck::TooOld;
  return EVersionCheck::Ok;
}

EVersionCheck CheckVersionTag(const std::string& tag) {
  return HasVersionNumber(tag) ? CheckVersion(ParseVersionTag(tag)) : EVersionCheck::NoVersion;
}

// ---------------------------------------------------------------- zlib

bool CompressData(const std::vector<uint8_t>& source, std::vector<uint8_t>& out) {
  const std::size_t start = out.size();
  // compressBound gives the worst-case size, so the output cannot run out of room; the resize
  // after success trims it to the real size. Bytes already in out stay in front.
  uLongf packedSize = compressBound(static_cast<uLong>(source.size()));
  out.resize(start + packedSize);
  const int result = compress(out.data() + start, &packedSize, source.data(), static_cast<uLong>(source.size()));
  if (result != Z_OK) {
    out.resize(start);
    return false;
  }
  out.resize(start + packedSize);
  return true;
}

bool DecompressData(const std::vector<uint8_t>& source, std::vector<uint8_t>& out, std::size_t size,
                    std::size_t* unread) {
  if (unread != nullptr) *unread = 0;
  // Ten packed bytes can support a claim of at most 10320; a larger one is refused before any
  // memory is taken.
  if (size > kMaxBodyLength || size > kMaxInflateRatio * source.size()) return false;
  if (source.size() > std::numeric_limits<uInt>::max()) return false;
  z_stream inflater{};
  if (inflateInit(&inflater) != Z_OK) return false;
  inflater.next_in = const_cast<Bytef*>(source.data());
  inflater.avail_in = static_cast<uInt>(source.size());

  // The declared size is only a claim: memory follows the data that really
  // inflates, and one byte beyond the claim already refuses the body.
  const std::size_t start = out.size();
  std::size_t produced = 0;
  int result = Z_OK;
  while (result == Z_OK && produced <= size) {
    // Doubles the output once past the first chunk, but stops one byte beyond the claim. For a
    // size of 100000 the rooms are 65536 and then 34465. The loop condition keeps this at 1 or
    // more.
    const std::size_t room = std::min(std::max(produced, kInflateChunk), size + 1 - produced);
    out.resize(start + produced + room);
    // Set anew in each round because the resize may have moved the vector; the input side carries
    // on where inflate left it.
    inflater.next_out = out.data() + start + produced;
    inflater.avail_out = static_cast<uInt>(room);
    result = inflate(&inflater, Z_NO_FLUSH);
    produced += room - inflater.avail_out;
    // Out of input before the end of the data: truncated.
    if (result == Z_BUF_ERROR && inflater.avail_out > 0) break;
    // With the output full, this code only means that more room is needed, so the loop goes on.
    if (result == Z_BUF_ERROR) result = Z_OK;
  }
  const std::size_t left = inflater.avail_in;
  inflateEnd(&inflater);
  // Both tests are needed: the end mark shows that the data are complete and their checksum
  // matched, and the count refuses a body shorter or longer than claimed.
  if (result != Z_STREAM_END || produced != size) {
    out.resize(start);
    return false;
  }
  if (unread != nullptr) *unread = left;
  out.resize(start + size);
  return true;
}
