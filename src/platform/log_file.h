// Appending text files and the redirection of standard error, for the logs.
// None of them follows a symbolic link at the last component: a link in a
// log's place makes the open fail.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Empties (or creates) the file.
bool TruncateFile(std::string_view gamePath);
// Appends the text in one write; the file is created when missing.
bool AppendToFile(std::string_view gamePath, std::string_view text);
// Points standard error at the file (appending). Standard error is left
// alone when the file cannot be opened.
bool RedirectStandardError(std::string_view gamePath);
// Prints a line on standard error, as OutgoingLine makes it safe: text that
// reaches the terminal cannot steer it or start a line of its own.
void PrintErrorLine(std::string_view text);
// Prints a line on standard output (used when standard error is redirected),
// made safe the same way.
void PrintLine(std::string_view text);
// Text that carries its own line end (or none, when a caller writes a line
// in pieces) made safe as OutgoingLine makes a line: only a final line end
// stays one, so that no name inside can start a line of its own.
std::string OutgoingText(std::string_view text);
// The lines of a text of several lines, each without its line end, for the
// writers that take a line at a time: a final line end ends the last line
// rather than starting an empty one, and an empty text is one empty line.
std::vector<std::string_view> TextLines(std::string_view text);

}  // namespace platform
