// Feeds arbitrary bytes to the WAV reader. A file it takes must describe a
// format the mixer plays and hold whole frames inside what was read; a file
// it refuses must leave nothing behind. Reads past the input are findings of
// the sanitizers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "fuzz_target.h"
#include "platform/sound_mixer.h"
#include "sound/wave_file.h"

namespace fuzz_wave_file {

namespace {

}  // namespace

DVX_FUZZ_TARGET(wave_file, data, size) {
  TWaveData wave;
  std::string reason;
  if (ParseWaveData(data, size, wave, reason)) {
    Check(wave.format != nullptr);
    Check(platform::IsPlayableFormat(*wave.format));
    Check(wave.dataSize > 0 && wave.dataSize == wave.data.size());
    Check(wave.dataSize % wave.format->blockAlign == 0);
    Check(wave.dataSize <= size);
  } else {
    Check(!reason.empty());
    Check(wave.data.empty() && wave.dataSize == 0 && wave.format == nullptr);
  }
  return 0;
}

}  // namespace fuzz_wave_file
