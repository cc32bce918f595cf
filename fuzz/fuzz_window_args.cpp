// The window's command line: whatever the arguments, the PATH it opens is one of them, and
// a usage problem is one line of text.
//
// Input: the arguments, each ended by a NUL byte (the last may lack it).
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "window/CommandLine.h"

namespace {

using nametables::fuzz::OneLine;

void Expect(bool holds, const char* what) {
    nametables::fuzz::Check(holds, "fuzz_window_args", what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nametables::fuzz::FuzzInput input(data, size);
    std::vector<std::string> arguments;
    while (!input.Empty()) arguments.push_back(input.Until('\0'));

    using Action = nametables::CommandLine::Action;
    const nametables::CommandLine line = nametables::ParseCommandLine(arguments);
    if (line.path) {
        Expect(line.action == Action::Run, "a PATH with another action");
        Expect(std::find(arguments.begin(), arguments.end(), *line.path) != arguments.end(),
               "a PATH that is none of the arguments");
    }
    if (line.action == Action::Usage) {
        Expect(!line.problem.empty(), "a usage problem without words");
        Expect(OneLine(line.problem), "a usage problem that is not one line");
    }
    // No display is needed to say so, and the reason is one line too.
    Expect(OneLine(nametables::NoDisplayReason({}, arguments)), "a reason that is not one line");
    return 0;
}
