// What `dvx --help` prints: every form the command line takes.
#pragma once

#include <string>
#include <vector>

// The usage text, ending in a line break.
std::string ProgramUsage();

// What the arguments ask before anything starts: the usage (exit 0), the
// usage as a refusal of an option the program does not know (exit 2), or
// the program's run.
enum class EUsageRequest { kRun, kHelp, kUnknownOption };
EUsageRequest UsageRequestOf(const std::vector<std::string>& arguments, std::string& unknown);
