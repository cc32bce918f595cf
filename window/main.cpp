#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "platform/core/Version.h"
#include "platform/qt/Application.h"
#include "settings/SettingsFile.h"
#include "window/Unit1.h"

namespace {

constexpr const char* HelpText =
    "Usage: nametables [PATH]\n"
    "Show the name tables of data files and list them in LIST.TXT.\n"
    "\n"
    "Opens the window; with PATH, at PATH, as if it were picked in the browse panel.\n"
    "\n"
    "      --help     show this help and exit\n"
    "      --version  show the version and exit\n";

constexpr const char* VersionText = "nametables " NAMETABLES_VERSION "\nLicense: MIT\n";

// --help and --version are answered before Qt starts, so that they work without a display.
// Returns the text asked for, or nullptr.
const char* InformationAsked(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") break;
        if (arg == "--help") return HelpText;
        if (arg == "--version") return VersionText;
    }
    return nullptr;
}

int PrintToStandardOutput(const char* text) {
    if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0) return 0;
    const std::string message =
        std::string("nametables: standard output: ") + std::strerror(errno) + "\n";
    std::fputs(message.c_str(), stderr);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace nametables;
    if (const char* text = InformationAsked(argc, argv)) return PrintToStandardOutput(text);

    TApplication application(argc, argv);
    try {
        application.Initialize();
        TForm1Options options;
        options.settingsPath = SettingsPath(CurrentSettingsPlaceInputs());
        application.CreateForm<TForm1>(options);
        return application.Run();
    } catch (const std::exception& e) {
        application.ShowError(e.what());
        return 1;
    }
}
