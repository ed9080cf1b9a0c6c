// Command scripts: a script file of N scripts, every script built once and
// as many names looked up that the file does not hold, as the screens of a
// large interface set ask for them. Each look-up is answered from the index
// of the file's sections, so the fitted complexity ("BigO") must stay at
// N log N or below; 20,000 scripts is the size a whole interface set reaches.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/text_utils.h"
#include "ui/commands/command.h"
#include "ui/commands/command_interpreter.h"

namespace {

std::string ScriptName(int64_t i) { return "Script " + IntToString(static_cast<int32_t>(i)); }

// Each script a composite of two commands.
std::string ScriptFile(int64_t scripts) {
  std::string text = "# bench scripts\n";
  for (int64_t i = 0; i < scripts; ++i) {
    text += "[" + ScriptName(i) + "]\nComposite\nHold | 1\nUndo\nEnd\n";
  }
  return text;
}

void BM_CommandScriptsLookUpEveryName(benchmark::State& state) {
  const int64_t scripts = state.range(0);
  const std::string text = ScriptFile(scripts);
  std::vector<std::string> names;
  for (int64_t i = 0; i < scripts; ++i) {
    names.push_back(ScriptName(i));
    names.push_back("Missing " + IntToString(static_cast<int32_t>(i)));
  }
  for (auto _ : state) {
    TCommandInterpreter interpreter(text);
    interpreter.SetReporter([](const std::string&) {});
    int64_t built = 0;
    for (const std::string& name : names) {
      std::unique_ptr<TCommand> command = interpreter.Run(name);
      built += command != nullptr ? 1 : 0;
    }
    benchmark::DoNotOptimize(built);
  }
  state.SetComplexityN(scripts);
  state.counters["scripts"] = static_cast<double>(scripts);
}
BENCHMARK(BM_CommandScriptsLookUpEveryName)
    ->Arg(1250)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
