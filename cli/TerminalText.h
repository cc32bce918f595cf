#pragma once

#include <string>
#include <string_view>

#include "platform/core/Text.h"

namespace nametables {

// What a data file or a file name holds must not act on the terminal that shows it: no
// escape sequence, bell or line break of theirs reaches it unless asked for.

// A name as a terminal gets it: each control byte written as "?". Keeps the length, so
// the columns of a record stay where they are.
std::string ControlsAsQuestionMarks(std::string_view name);

// A path as a terminal gets it: each control byte, and each UTF-8 C1 control (C2 80 to
// C2 9F, which terminals in UTF-8 act on as well), written as one "?".
std::string PathControlsAsQuestionMarks(std::string_view path);

}  // namespace nametables
