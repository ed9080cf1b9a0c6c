// The request to the game server read back by tests/support/
// read_request_mail.py, which knows nothing of the game's code: from a mail
// the capture server stored, or from a request file as saved.
#pragma once

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#ifndef DVX_TEST_SUPPORT
#define DVX_TEST_SUPPORT DVX_TEST_FIXTURES "/../support"
#endif

namespace request_reader {

// Key to value; empty when the script could not read the file.
inline std::map<std::string, std::string> Read(const std::string& path, bool requestFile) {
  std::string command = std::string("/usr/bin/python3 '") + DVX_TEST_SUPPORT + "/read_request_mail.py' " +
                        (requestFile ? "--file " : "") + "'" + path + "'";
  std::map<std::string, std::string> fields;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return fields;
  std::string output;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  if (pclose(pipe) != 0) return {};
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t tab = line.find('\t');
    if (tab != std::string::npos) fields[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return fields;
}

}  // namespace request_reader
