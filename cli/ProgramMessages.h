#pragma once

#include <string>
#include <string_view>

#include "platform/core/Error.h"

namespace nametables {

// How the command-line programs talk: messages on standard error, each
// "PROGRAM: message" on one line written at once, so that lines from parallel runs sharing
// a terminal do not mix.

// Writes `text` to standard error; a failure is ignored, as there is nowhere left to complain.
void WriteToStandardError(std::string_view text);

// "PROGRAM: message" and a line end.
void ReportLine(std::string_view program, std::string_view message);

// "PROGRAM: 'PATH': reason", the file named as QuoteName shows it. Standard output is no
// file name and goes unquoted.
void ReportProblem(std::string_view program, const Error& error, bool aboutStandardOutput = false);

// Writes `text` (--help, --version) to standard output; returns 0, or 1 after reporting a
// write error (a reader that went away is not reported).
int PrintToStandardOutput(std::string_view program, const std::string& text);

}  // namespace nametables
