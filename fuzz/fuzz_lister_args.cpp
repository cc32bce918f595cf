// The lister's command line: whatever the arguments, each PATH it lists is one of them, in
// their order; the output and list files are arguments or the values of options among
// them; a usage problem is one line of text.
//
// Input: the arguments, each ended by a NUL byte (the last may lack it).
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "cli/CommandLine.h"

namespace {

using nametables::fuzz::OneLine;

void Expect(bool holds, const char* what) {
    nametables::fuzz::Check(holds, "fuzz_lister_args", what);
}

// Whether `value` is an argument or ends one (as in "--output=FILE" or "-oFILE").
bool FromArguments(const std::vector<std::string>& arguments, const std::string& value) {
    return std::any_of(arguments.begin(), arguments.end(),
                       [&](const std::string& argument) { return argument.ends_with(value); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nametables::fuzz::FuzzInput input(data, size);
    std::vector<std::string> arguments;
    while (!input.Empty() && arguments.size() < 64) arguments.push_back(input.Until('\0'));

    std::vector<std::string> argv = {"nametables-list"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (std::string& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    nametables::ListerOptions options;
    try {
        options = nametables::ParseListerCommandLine(static_cast<int>(argv.size()), pointers.data());
    } catch (const nametables::UsageError& error) {
        Expect(*error.what() != '\0', "a usage problem without words");
        Expect(OneLine(error.what()), "a usage problem that is not one line");
        return 0;
    }
    // The paths are a subsequence of the arguments.
    auto from = arguments.begin();
    for (const std::string& path : options.paths) {
        from = std::find(from, arguments.end(), path);
        Expect(from != arguments.end(), "a PATH that is none of the arguments, or out of order");
        ++from;
    }
    if (options.output) {
        Expect(!options.output->empty(), "an empty output file name");
        Expect(FromArguments(arguments, *options.output), "an output file from nowhere");
    }
    Expect(!options.mask.empty(), "an empty mask");
    if (options.help || options.version) return 0;  // the rest is not looked at
    Expect(std::count(options.paths.begin(), options.paths.end(), "-") <= 1,
           "standard input named twice");
    if (options.files0From) {
        Expect(options.paths.empty(), "paths together with a list of paths");
        Expect(FromArguments(arguments, *options.files0From), "a list file from nowhere");
    }
    return 0;
}
