// The start-up log (VorhelmDocs\DVX.log, one run's lines) and the battle log
// that standard error is sent to with the "logging" option.
#pragma once

#include <optional>
#include <string>

// Empties the log for a new run; false (and said on standard error) when the
// log cannot be written.
bool ResetLog();
// Appends the text (which carries its own line end, or none when a line is
// written in pieces) to the log file; false when it could not be written.
// The text is written as UTF-8 with every control character and every line
// end but a final one made a blank (platform::OutgoingText), so a text of
// several lines is written a line at a time.
bool WriteLog(const std::string& text);
// A text of the program's own of several lines (a box's text, a mail
// attempt's report): each line written as WriteLog writes one, the last
// ended too.
bool WriteLogLines(const std::string& text);
// Whether a line of this run's log was lost (a full disk, a file that went
// away): a run whose log is its only account must not pass as complete.
bool LogWasLost();
// A problem the player must hear of even when the log is lost: the line goes
// to the log and to standard error.
void ReportProblem(const std::string& line);
void StartBattleLog();
// The log file of this run: VorhelmDocs\DVX.log unless a caller chose another
// place; empty when the log goes to standard error.
std::string GetLogPath();
// A caller that runs many copies of the program on one installation (a game
// server) chooses where each run's log goes, so that the installation is
// only read: the named file (a path made absolute by the caller), or, for an
// empty name, standard error. For the rest of the run.
void SetLogDestination(const std::string& path);
// The place a caller chose (empty for standard error); none when the log is
// still the documents folder's. Whoever runs the server's entry inside a
// longer process reads it before and puts it back after.
std::optional<std::string> GetLogDestination();
// Sends the log back to the documents folder's DVX.log, as before any
// choice.
void ClearLogDestination();
