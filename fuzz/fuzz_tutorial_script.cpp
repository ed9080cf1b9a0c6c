// Feeds arbitrary text to the tutorial as its script file and runs its
// directions, frame after frame, over screens that answer from the names
// they are asked about. Nothing may crash or read past a line's fields; the
// step never runs past the end of the directions.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_scratch_folder.h"
#include "../tests/support/quiet_screen_host.h"
#include "fuzz_target.h"
#include "session/screen_host.h"
#include "session/tutorial_mode.h"
#include "session/tutorial_script.h"

namespace fuzz_tutorial_script {

namespace {

// Each input runs this many times, as many frames would.
constexpr int32_t kCalls = 48;

// Screens whose elements exist and are on by the names' lengths, and whose
// element lines build up to the first that starts with "End".
class TFuzzHost final : public TQuietScreenHost {
 public:
  void RequestScreen(const std::string& name) override { screen_ = name; }
  std::string GetScreenName() const override { return screen_; }
  bool HasElement(const std::string& name) const override { return name.size() % 3 != 0; }
  bool IsElementOn(const std::string& name) const override { return name.size() % 2 == 0; }
  TVector3 GetElementExtent(const std::string& name) const override {
    return TVector3(static_cast<float>(name.size()), 0.0f, 0.0f);
  }
  std::size_t AddElementLines(const std::string&, const std::vector<std::string>& lines) override {
    std::size_t built = 0;
    while (built < lines.size() && lines[built].rfind("End", 0) != 0) ++built;
    return built;
  }

  // Every tutorial screen in turn, so that the directions run on each.
  void NextScreen(int32_t call) {
    static const char* const kScreens[] = {"Game Screen", "Deployment Screen", "Choose Race Screen", "Tutorial Menu"};
    screen_ = kScreens[call % 4];
  }

 private:
  std::string screen_ = "Game Screen";
};

TFuzzHost* g_host = nullptr;

void RemoveGameFiles() {
  std::error_code ignored;
  for (const char* name : {"Games", "Configs", "start_00000001.dvx"}) std::filesystem::remove_all(name, ignored);
}

}  // namespace

DVX_FUZZ_INITIALIZE(tutorial_script) {
  fuzz::EnterScratchFolder("tutorial_script");
  // Before the scratch folder goes: at exit the last registered runs first.
  std::atexit(RemoveGameFiles);
  if (mkdir("Configs", 0700) != 0) std::abort();
  auto host = std::make_unique<TFuzzHost>();
  g_host = host.get();
  InstallScreenHost(std::move(host));
  return 0;
}

DVX_FUZZ_TARGET(tutorial_script, data, size) {
  static TTutorialMode* mode = new TTutorialMode();
  const int32_t tutorial = 1 + static_cast<int32_t>(size % 4);
  {
    std::ofstream file(tutorial_script::ScriptFileName(tutorial).replace(7, 1, "/"), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  mode->Reset();
  mode->StartTutorial(tutorial);
  const auto lines = static_cast<int32_t>(mode->GetScriptLines().size());
  for (int32_t call = 0; call < kCalls; ++call) {
    g_host->NextScreen(call);
    mode->RunScript();
    Check(mode->GetStep() >= 0 && mode->GetStep() <= lines + 1);
  }
  return 0;
}

}  // namespace fuzz_tutorial_script
