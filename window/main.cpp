#include <unistd.h>

#include <cstdio>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "platform/qt/Application.h"
#include "settings/SettingsFile.h"
#include "window/CommandLine.h"
#include "window/Unit1.h"

namespace {

std::map<std::string, std::string> Environment() {
    std::map<std::string, std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::size_t equals = text.find('=');
        if (equals != std::string::npos)
            environment.emplace(text.substr(0, equals), text.substr(equals + 1));
    }
    return environment;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace nametables;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const CommandLine line = ParseCommandLine(arguments);
    switch (line.action) {
        case CommandLine::Action::Usage:
            std::fprintf(stderr, "nametables: %s\n%s\n", line.problem.c_str(), UsageLine);
            return 2;
        case CommandLine::Action::Help:
            std::printf("%s\n", UsageLine);
            return 0;
        case CommandLine::Action::Version:
            std::printf("nametables %s\n", NAMETABLES_VERSION);
            return 0;
        case CommandLine::Action::Run:
            break;
    }
    if (const std::string reason = NoDisplayReason(Environment(), arguments); !reason.empty()) {
        std::fprintf(stderr, "nametables: %s\n", reason.c_str());
        return 1;
    }

    TApplication application(argc, argv);
    try {
        application.Initialize();
        TForm1Options options;
        options.settingsPath = SettingsPath(CurrentSettingsPlaceInputs());
        TForm1* form = application.CreateForm<TForm1>(options);
        // Opened as the user would pick it, after CONFIG.INI has placed the window.
        if (line.path) application.Dispatch([&] { form->OpenPath(*line.path); });
        return application.Run();
    } catch (const std::exception& e) {
        application.ShowError(e.what());
        return 1;
    }
}
