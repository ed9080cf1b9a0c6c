/*
 * Collects what happens during one art generation and decides which file names it may use. Names
 * are judged as text, without touching the disk; PathOf only joins them to the root and checks
 * nothing, so a name taken from data has to pass Admit first. Progress and problems go to the
 * message stream and the optional echo, notes to the echo alone. Only problems are stored, and a
 * single one marks the run as failed.
 */
#include "display/arttools/art_run.h"

#include <utility>

#include "app/message_stream.h"
#include "app/text_utils.h"

TArtRun::TArtRun(std::string root, std::ostream* echo) : root_(std::move(root)), echo_(echo) {
  // Appended rather than assigned: GCC 12 warns falsely of an overlapping copy
  // when a moved-from string is assigned a literal.
  if (root_.empty()) root_.push_back('.');
}

bool TArtRun::IsDataRelativeName(const std::string& name) {
  if (name.empty()) return false;
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  if (name[0] == '/' || name[0] == '\\') return false;
  // A drive letter ("C:...") names a place of its own.
  if (name.size() >= 2 && name[1] == ':') return false;
  std::size_t start = 0;
  // Both slashes separate components. "a/../b" is refused at its second component, while "a..b"
  // passes, because only a component that is exactly two dots counts.
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

bool TArtRun::Admit(const std::string& name) {
  if (IsDataRelativeName(name)) return true;
  Fail("Refused the name \"" + name + "\": only names inside the data folder are used");
  return false;
}

std::string TArtRun::PathOf(const std::string& name) const { return root_ + "/" + name; }

void TArtRun::Progress(const std::string& text) {
  TMessageStream::Instance()->Write(text);
  if (echo_ != nullptr) *echo_ << text << std::flush;
}

void TArtRun::Note(const std::string& text) {
  if (echo_ != nullptr) *echo_ << text << "\n" << std::flush;
}

void TArtRun::Fail(const std::string& text) {
  problems_.push_back(text);
  TMessageStream::Instance()->Write(text + "\n");
  if (echo_ != nullptr) *echo_ << text << "\n" << std::flush;
}

std::vector<std::string> SplitDefinitionLines(const std::string& body) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < body.size()) {
    std::size_t end = body.find('\n', start);
    if (end == std::string::npos) end = body.size();
    std::string line = TrimText(body.substr(start, end - start));
    if (!line.empty()) lines.push_back(std::move(line));
    // After a last line without a newline this lands past the end, which stops the loop.
    start = end + 1;
  }
  return lines;
}
