// A language's identity file is a player-editable text shown whole as the
// label of its row: any bytes must read back as at most what the file holds,
// with no line break left at its end, and the folder must list as one
// language.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_scratch_folder.h"
#include "fuzz_target.h"
#include "session/languages.h"

namespace fuzz_language_identity {

DVX_FUZZ_TARGET(language_identity, data, size) {
  static const bool ready = [] {
    fuzz::EnterScratchFolder("language_identity");
    return mkdir("Languages", 0700) == 0 && mkdir("Languages/XYZ", 0700) == 0;
  }();
  if (!ready) std::abort();
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::FILE* file = std::fopen("Languages/XYZ/Identity_XYZ.cfg", "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);

  const std::string name = LanguageIdentity("XYZ");
  if (name.size() > text.size() || text.compare(0, name.size(), name) != 0) std::abort();
  if (!name.empty() && (name.back() == '\n' || name.back() == '\r')) std::abort();
  if (ListLanguages() != std::vector<std::string>{"XYZ"}) std::abort();
  return 0;
}

}  // namespace fuzz_language_identity
