// The real program in a test's folder: the data set in the folder itself
// (where the test works) and a copy of the program with its own data set in
// "bin" (the program works in its own folder).
#pragma once

#include <filesystem>
#include <system_error>

namespace test_program {

// The program at `program`, where it works in that folder: a hard link where
// the folder lies on the build's file system (the sanitizer build's program
// is large, and hundreds of tests each wrote a copy of it), a copy elsewhere.
// No test writes the program, so a link shares nothing a test changes.
inline void PlaceProgram(const std::filesystem::path& program) {
  std::error_code error;
  std::filesystem::create_hard_link(DVX_PROGRAM, program, error);
  if (error) std::filesystem::copy_file(DVX_PROGRAM, program);
}

// Whether `path` is the build's program itself (a placed link to it): a test
// that changes the modes of its folder's files leaves that one alone.
inline bool IsTheBuildsProgram(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::equivalent(path, DVX_PROGRAM, error);
}

inline std::filesystem::path CopyProgramWithData(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  fs::copy(DVX_DATA_DIR, folder, fs::copy_options::recursive);
  fs::create_directories(folder / "bin");
  const fs::path program = folder / "bin" / "dvx";
  PlaceProgram(program);
  fs::copy(DVX_DATA_DIR, folder / "bin", fs::copy_options::recursive);
  return program;
}

}  // namespace test_program
