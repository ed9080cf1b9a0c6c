// The real program run as the game server runs it, `dvx --server`, from a
// test that plays the players' side through the screens: a copy of the
// program with its own data set in a folder of the test, the files named
// by absolute paths.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/text_encoding.h"

namespace server_program {

struct TServerRun {
  // The exit status; -1 when the program did not end by itself.
  int status = -1;
  // What it wrote to standard output and standard error.
  std::string output;
};

// The copy of the program with its own data set in `folder/bin`, made on
// first use.
inline std::filesystem::path ProgramCopy(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  const fs::path program = folder / "bin" / "dvx";
  if (!fs::exists(program)) {
    fs::create_directories(program.parent_path());
    fs::copy(DVX_DATA_DIR, program.parent_path(), fs::copy_options::recursive);
    fs::copy_file(DVX_PROGRAM, program);
  }
  return program;
}

// `dvx --server` with the arguments, run by the copy in `folder/bin`.
inline TServerRun Serve(const std::filesystem::path& folder, const std::vector<std::string>& arguments) {
  namespace fs = std::filesystem;
  const fs::path program = ProgramCopy(folder);
  const fs::path outputFile = folder / "server-output.txt";
  std::vector<std::string> words = {program.string(), "--server"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  TServerRun run;
  const pid_t child = fork();
  if (child == 0) {
    if (std::freopen(outputFile.c_str(), "w", stdout) == nullptr) _exit(126);
    dup2(fileno(stdout), fileno(stderr));
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  std::ifstream in(outputFile, std::ios::binary);
  run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return run;
}

// Whether the text reaches a terminal as characters only: UTF-8 throughout,
// no control byte but the line end, no C1 control.
inline ::testing::AssertionResult SteersNoTerminal(const std::string& text) {
  if (!platform::IsUtf8(text)) return ::testing::AssertionFailure() << "not UTF-8";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F) {
      return ::testing::AssertionFailure() << "control byte " << static_cast<int>(byte) << " at " << i;
    }
    if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
      return ::testing::AssertionFailure() << "C1 control at " << i;
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace server_program
