#pragma once

#include <string>
#include <string_view>

namespace nametables {

// What the programs write to standard error: lines a terminal shows as text and never acts
// on, whatever name or argument they quote.

// The message as standard error shows it: each C0 control (NUL included) and DEL, each
// UTF-8 C1 control (C2 80 to C2 9F) and each byte 0x80 to 0x9F that is not part of valid
// UTF-8 (a C1 control to a terminal that reads bytes) written as one "?". Every other
// byte stays, valid UTF-8 or not.
std::string StandardErrorText(std::string_view message);

// A name as a message quotes it, so that a shell would read it back as the same name:
// between apostrophes, each apostrophe of its own written as '\'' ("'a'\''b'", "''").
std::string QuoteName(std::string_view name);

// Writes "program: message" and a line end to standard error, the message as
// StandardErrorText shows it. One write per line, so that the lines of programs sharing a
// terminal do not mix; nothing is reported when standard error cannot be written.
void ReportToStandardError(std::string_view program, std::string_view message);

// Writes the program's own text (a usage line) to standard error as it is.
void WriteToStandardError(std::string_view text);

}  // namespace nametables
