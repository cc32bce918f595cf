/*
 * Starts the program. The command line is read first, and help, version or a usage error is
 * answered on the standard streams with exit code 0, 1 or 2. A run that NoDisplayReason gives a
 * reason against stops before Qt starts. Otherwise the application and main window are built with
 * their settings, catalogue and Find window state places, and any exception from startup or the
 * event loop shows as an error box and gives exit code 1.
 */
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "platform/core/StandardError.h"
#include "platform/core/Error.h"
#include "platform/core/Version.h"
#include "platform/qt/Application.h"
#include "settings/SettingsFile.h"
#include "settings/WindowState.h"
#include "window/FileCatalogue.h"
#include "window/CommandLine.h"
#include "window/Unit1.h"

namespace {

// The help starts with the usage line that a wrong command line gets.
const std::string HelpText =
    std::string(nametables::UsageLine) +
    "\n"
    "Show the name tables of data files and list them in LIST.TXT.\n"
    "\n"
    "Opens the window; with PATH, at PATH, as if it were picked in the browse panel.\n"
    "\n"
    "      --help     show this help and exit\n"
    "      --version  show the version and exit\n";

constexpr const char* VersionText = "nametables " NAMETABLES_VERSION "\nLicense: MIT\n";

// Gives 0 only when the text is written and flushed. A failure usually shows only at the flush,
// because fputs buffers. It then reports errno's message and gives 1, so a closed or full standard
// output shows in the exit status.
int PrintToStandardOutput(const char* text) {
    if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0) return 0;
    nametables::ReportToStandardError("nametables",
                                      std::string("standard output: ") + std::strerror(errno));
    return 1;
}

// Each entry is split at its first '=', so "A=b=c" gives A mapped to "b=c". Entries without '='
// are skipped, and emplace keeps the first of duplicate names.
std::map<std::string, std::string> Environment() {
    std::map<std::string, std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::size_t equals = text.find('=');
        if (equals != std::string::npos) {
            environment.emplace(text.substr(0, equals), text.substr(equals + 1));
        }
    }
    return environment;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace nametables;
    // Read before Qt starts, so that --help, --version and a usage error need no display.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const CommandLine line = ParseCommandLine(arguments);
    switch (line.action) {
        case CommandLine::Action::Usage:
            ReportToStandardError("nametables", line.problem);
            WriteToStandardError(std::string(UsageLine) + "\n");
            // Exit code 2 tells a usage error apart from a failed run, which exits with 1.
            return 2;
        case CommandLine::Action::Help:
            return PrintToStandardOutput(HelpText.c_str());
        case CommandLine::Action::Version:
            return PrintToStandardOutput(VersionText);
        case CommandLine::Action::Run:
            break;
    }
    if (const std::string reason = NoDisplayReason(Environment(), arguments); !reason.empty()) {
        ReportToStandardError("nametables", reason);
        return 1;
    }

    TApplication application(argc, argv);
    try {
        application.Initialize();
        TForm1Options options;
        options.settingsPath = SettingsPath(CurrentSettingsPlaceInputs());
        options.openCatalogue = OpenUsersCatalogue;
        options.findStatePath = CurrentFindWindowStatePath();
        TForm1* form = application.CreateForm<TForm1>(options);
        // Opened as the user would pick it, after CONFIG.INI has placed the window.
        if (line.path) application.Dispatch([&] { form->OpenPath(*line.path); });
        return application.Run();
    } catch (const std::bad_alloc&) {
        application.ShowError(MemoryExhausted);
        return 1;
    } catch (const std::exception& e) {
        application.ShowError(e.what());
        return 1;
    }
}
