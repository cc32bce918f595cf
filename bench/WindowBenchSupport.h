// What the window benchmarks share on top of BenchSupport.h: the offscreen application, the
// main window opened in a directory and closed again, and letting events through. Apart
// from BenchSupport.h because it needs the window and Qt, which the other benchmarks do not
// link.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "platform/core/Volumes.h"
#include "platform/qt/Application.h"
#include "window/Unit1.h"

namespace nametables::bench {

// Line-buffered output and Qt's offscreen platform, then the application, then `run` as
// RunBenchmark runs it.
template <typename Run>
int RunOffscreen(const char* name, int argc, char** argv, Run run) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TApplication application(argc, argv);
    return RunBenchmark(name, run);
}

// Opens the main window with `directory` as the current directory, so that its browse panel
// starts there, and its settings in `settingsPath`. "/" is the only drive, and an error
// report ends the benchmark instead of showing a message box.
inline TForm1& OpenWindow(const std::string& directory, const std::string& settingsPath) {
    Application().SetVolumeFactory(
        [] { return std::make_unique<FixedVolumes>(std::vector<std::string>{"/"}); });
    Application().SetErrorReport(
        [](const std::string& message) { Fail("error report: " + message); });
    if (::chdir(directory.c_str()) != 0) Fail("cannot enter " + directory);
    TForm1Options options;
    options.settingsPath = settingsPath;
    return *Application().CreateForm<TForm1>(options);
}

// Closes the window and leaves its directory, so that the temporary directories can go.
inline void CloseWindow() {
    Application().ReleaseMainForm();
    if (::chdir("/") != 0) Fail("cannot leave the corpus");
}

// Lets pending events through until none change the window any more.
inline void Settle() {
    for (int i = 0; i < 4; ++i) Application().ProcessMessages();
}

}  // namespace nametables::bench
