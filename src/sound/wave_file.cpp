/*
 * Reads the format and samples out of a RIFF WAVE image. LoadWaveFile fetches the bytes,
 * ParseWaveData walks the chunks in file order, and TakeData accepts the samples only when a
 * format was decoded before them. The walk ends at the first data chunk, and what follows is not
 * looked at. A refusal leaves the TWaveData cleared and gives a reason, which LoadWaveFile logs.
 */
#include "sound/wave_file.h"

#include <algorithm>
#include <cstring>

#include "app/files.h"
#include "app/log.h"
#include "app/message_box.h"
#include "platform/sound_mixer.h"

namespace {

constexpr std::size_t kRiffHeaderBytes = 12;
constexpr std::size_t kChunkHeaderBytes = 8;
constexpr std::size_t kMinFormatBytes = 16;

uint16_t Read16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }

uint32_t Read32(const uint8_t* at) {
  // Built byte by byte, so neither the host's byte order nor the alignment matters: 44 AC 00 00
  // reads as 44100. The casts come before the shifts because a high top byte would not fit a
  // signed int.
  return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) | (static_cast<uint32_t>(at[2]) << 16) |
         (static_cast<uint32_t>(at[3]) << 24);
}

// The format block as it is laid out in the file.
platform::SoundFormat DecodeFormat(const uint8_t* content, std::size_t size) {
  // Zero-filled because a plain 16-byte format chunk has no extra size field, which then reads as
  // 0.
  uint8_t block[kWaveFormatBlockBytes] = {};
  std::memcpy(block, content, std::min(size, kWaveFormatBlockBytes));
  platform::SoundFormat format;
  format.formatTag = Read16(block);
  format.channels = Read16(block + 2);
  format.samplesPerSecond = Read32(block + 4);
  format.bytesPerSecond = Read32(block + 8);
  format.blockAlign = Read16(block + 12);
  format.bitsPerSample = Read16(block + 14);
  format.extraSize = Read16(block + 16);
  return format;
}

bool Refuse(std::string& reason, const char* text) {
  reason = text;
  return false;
}

bool TakeData(const uint8_t* content, std::size_t size, TWaveData& wave, std::string& reason) {
  if (!wave.format) return Refuse(reason, "the data comes before the format");
  if (!platform::IsPlayableFormat(*wave.format)) return Refuse(reason, "unsupported sample format");
  // Only whole frames are played; a torn last frame is dropped.
  const std::size_t whole = size - size % wave.format->blockAlign;
  if (whole == 0) return Refuse(reason, "no samples");
  wave.data.assign(content, content + whole);
  wave.dataSize = static_cast<uint32_t>(whole);
  return true;
}

}  // namespace

void TWaveData::Clear() {
  format.reset();
  data.clear();
  // Clearing alone would keep the memory, which can be as much as 64 MB for one file.
  data.shrink_to_fit();
  dataSize = 0;
}

bool ParseWaveData(const uint8_t* bytes, std::size_t size, TWaveData& wave, std::string& reason) {
  wave.Clear();
  if (size < kRiffHeaderBytes) return Refuse(reason, "truncated header");
  if (size > kMaxWaveFileBytes) return Refuse(reason, "file too large");
  std::size_t offset = kRiffHeaderBytes;
  // The offset never passes the size, so this unsigned subtraction cannot wrap; each step below
  // has to keep it so.
  while (size - offset >= kChunkHeaderBytes) {
    const uint8_t* header = bytes + offset;
    const uint32_t length = Read32(header + 4);
    offset += kChunkHeaderBytes;
    // Compared with the bytes left instead of adding to the offset, because a huge length could
    // overflow the sum.
    if (length > size - offset) {
      wave.Clear();
      return Refuse(reason, "a chunk runs past the end of the file");
    }
    const uint8_t* content = bytes + offset;
    // A further format chunk ahead of the data replaces the earlier one.
    if (std::memcmp(header, "fmt ", 4) == 0) {
      if (length < kMinFormatBytes) {
        wave.Clear();
        return Refuse(reason, "format chunk too short");
      }
      // Bytes past the format block (an extended format) are not needed.
      wave.format = std::make_unique<platform::SoundFormat>(DecodeFormat(content, length));
    } else if (std::memcmp(header, "data", 4) == 0) {
      if (!TakeData(content, length, wave, reason)) {
        wave.Clear();
        return false;
      }
      return true;
    }
    // Chunks are word aligned: an odd one is followed by a pad byte, which
    // may be missing at the very end of a file.
    offset += length;
    // A chunk of 5 bytes is followed by 1 pad byte, so the next header starts 6 bytes after this
    // content.
    if ((length & 1u) != 0 && offset < size) ++offset;
  }
  // A format may have been read by now; it is dropped so that a refused file leaves nothing
  // behind.
  wave.Clear();
  return Refuse(reason, "no data chunk");
}

bool LoadWaveFile(TWaveData& wave, const std::string& fileName) {
  wave.Clear();
  TFile file(fileName, "in");
  std::vector<uint8_t> bytes;
  if (!file.Open() || !file.ReadAll(bytes, kMaxWaveFileBytes)) {
    ShowMessageText("Unable to load sound.");
    return false;
  }
  std::string reason;
  // An empty file is refused by its size before the pointer, which may be null, is read.
  if (!ParseWaveData(bytes.data(), bytes.size(), wave, reason)) {
    WriteLog("Sound file " + ShownPath(fileName) + " refused: " + reason + "\n");
    ShowMessageText("Unable to load sound.");
    return false;
  }
  return true;
}
