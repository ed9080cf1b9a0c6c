// The real program run as the game server runs it, `dvx --server`, from a
// test that plays the players' side through the screens: a copy of the
// program with its own data set in a folder of the test, the files named
// by absolute paths.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/text_encoding.h"
#include "support/program_copy.h"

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
    test_program::PlaceProgram(program);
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

// Whether the text reaches a terminal as characters only: UTF-8
// throughout, no control character but the line end and a tab (C0, DEL
// and C1 raw or in UTF-8 none), and none of the characters that reorder or
// break what a reader sees (the bidi embeddings, overrides, isolates and
// marks, U+2028 and U+2029).
inline ::testing::AssertionResult SteersNoTerminal(const std::string& text) {
  if (!platform::IsUtf8(text)) return ::testing::AssertionFailure() << "not UTF-8";
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    const bool control = (c < 0x20 && c != '\n' && c != '\t') || (c >= 0x7F && c <= 0x9F);
    const bool reorders = c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x2028 && c <= 0x202E) ||
                          (c >= 0x2066 && c <= 0x2069);
    if (control || reorders) {
      return ::testing::AssertionFailure() << "character U+" << std::hex << static_cast<uint32_t>(c) << std::dec
                                           << " at byte " << i << " of:\n" << text.substr(i > 200 ? i - 200 : 0, 400);
    }
    i += length;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace server_program
